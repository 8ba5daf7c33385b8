/*
 * Shows a borrowed bitmap stretched over a widget and driven by window messages. The set messages
 * store pointers to the header and rows and repaint at once; painting and fitting then read
 * through those pointers. Nothing is copied, so the sender must keep the picture alive until
 * another replaces it or the view is gone.
 */
#include "foundation/controls/dib_view.h"

#include <QPainter>
#include <cstdlib>

#include "imaging/dib.h"
#include "imaging/scaled_draw.h"
#include "ui/dialog_template.h"
#include "ui/draw.h"

namespace foundation {

DibViewWnd::DibViewWnd(QWidget* parent) : QWidget(parent), ui::Window(this) {}

const ui::MessageMap& DibViewWnd::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<DibViewWnd>(ui::Window::BaseMap())
                              .Message(WM_DIBVIEW_SETDIB, &DibViewWnd::OnSetDib)
                              .Message(WM_DIBVIEW_SETPACKED, &DibViewWnd::OnSetPacked)
                              .Message(WM_DIBVIEW_FIT, &DibViewWnd::OnFit);
  return map;
}

// A null header or null rows empties the view, which then paints as plain button face.
LRESULT DibViewWnd::OnSetDib(WPARAM wParam, LPARAM lParam) {
  header_ = reinterpret_cast<const imaging::BITMAPINFOHEADER*>(wParam);
  bits_ = reinterpret_cast<const BYTE*>(lParam);
  repaint();
  return 1;
}

LRESULT DibViewWnd::OnSetPacked(WPARAM, LPARAM lParam) {
  auto block = reinterpret_cast<imaging::HGLOBAL>(lParam);
  // The block may come from anyone: its header and sizes are checked as any packed bitmap's
  // are before a row is read, and the block stays the sender's.
  imaging::Dib checked;
  checked.FromGlobal(block);
  // A refused block leaves the picture shown before in place.
  if (checked.IsEmpty()) return 0;
  header_ = checked.header;
  bits_ = checked.bits;
  checked.hGlobal = nullptr;  // not ours to free
  checked.header = nullptr;
  checked.bits = nullptr;
  repaint();
  return 1;
}

LRESULT DibViewWnd::OnFit(WPARAM, LPARAM lParam) {
  const auto* rect = reinterpret_cast<const RECT*>(lParam);
  if (!header_ || !rect) return 0;
  const int w = std::min<int>(rect->right - rect->left, header_->biWidth);
  // Height is negative for top-down bitmaps, hence abs. Width and height are limited separately: a
  // 120 by 300 picture in a 200 by 100 rectangle gives 120 by 100, so the window is 124 by 104 at
  // 38, -2.
  const int h = std::min<int>(rect->bottom - rect->top, std::abs(header_->biHeight));
  // Two pixels on each side are left for the border.
  setGeometry((rect->left + rect->right - w - 4) / 2, (rect->top + rect->bottom - h - 4) / 2, w + 4,
              h + 4);
  return 1;
}

void DibViewWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!header_ || !bits_) {
    p.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
    return;
  }
  const int height = std::abs(header_->biHeight);
  // The local height is the picture's, this->height() the widget's. The last argument follows the
  // sign of biHeight: 1 for bottom-up rows, 0 for top-down.
  imaging::DrawDibScaled(&p, 0, 0, width(), this->height(), header_, bits_, 0, 0, header_->biWidth,
                         height, header_->biHeight > 0 ? 1 : 0);
}

bool RegisterDibViewClass() {
  ui::RegisterControlClass(kDibViewClassName, [](QWidget* parent, const ui::ControlTemplate&) {
    return new DibViewWnd(parent);
  });
  return true;
}

}  // namespace foundation
