/*
 * Paints a percentage and a cycling icon in a small child of the status bar, and cancels the
 * browser's jobs on a left click. Start resets and shows it, SetProgress feeds it numbers, a timer
 * advances the icon and Stop hides it; paintEvent draws from the state these leave behind.
 * Progress has to come after Start, which sets the percentage back to 0.
 */
#include "browser/animate_control.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "browser/browser_frame.h"
#include "foundation/controls/alpha_icons.h"
#include "foundation/controls/theme.h"
#include "foundation/util/dialog_font.h"
#include "resources/bitmaps.h"
#include "ui/buffer_mem_dc.h"
#include "ui/draw.h"

namespace {

constexpr const char* kWidestText = "100%";

// The percentage drawn for done of total: truncated, within 0..100; nothing to do is 0 %.
int PercentOf(double done, double total) {
  // The negated test turns away a NaN total along with zero and negative ones. For 2 of 3 the
  // value 66.67 is cut to 66, not rounded to 67.
  if (!(total > 0.0) || !std::isfinite(done)) return 0;
  const double percent = done / total * 100.0;
  return int(std::clamp(percent, 0.0, 100.0));
}

}  // namespace

CAnimateControl::CAnimateControl(CBrowser* browser, QWidget* statusBar)
    : ui::Wnd(statusBar), browser_(browser) {
  setObjectName(QString("activity-%1").arg(kControlId));
  setCursor(Qt::ArrowCursor);
  hide();
}

const ui::MessageMap& CAnimateControl::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CAnimateControl>(ui::Window::BaseMap()).Timer(&CAnimateControl::OnTimer);
  return map;
}

void CAnimateControl::Start() {
  percent_ = 0;
  frame_ = 0;
  show();
  raise();
  SetTimer(kTimerId, kFrameMs);
  running_ = 1;
  update();
}

void CAnimateControl::SetProgress(double done, double total) {
  const int percent = PercentOf(done, total);
  if (percent == percent_) return;
  percent_ = percent;
  // Painted now: the scan's messages may arrive in one long run, and a paint left to the
  // event loop would show the new percentage only after the last of them.
  if (running_ && isVisible()) repaint();
}

void CAnimateControl::Stop() {
  hide();
  KillTimer(kTimerId);
  running_ = 0;
  update();
}

int CAnimateControl::GetWidth() {
  // -1 means not measured yet. Measuring the widest text keeps the size steady while the number
  // grows.
  if (width_ < 0) {
    const QFontMetrics metrics(foundation::DefaultGuiFont());
    width_ = metrics.horizontalAdvance(QString::fromLatin1(kWidestText)) + kFrameSize;
  }
  return width_;
}

void CAnimateControl::OnTimer(UINT id) {
  if (id != kTimerId) return;
  frame_ = (frame_ + 1) % kFrameCount;
  update();
}

void CAnimateControl::LoadFrames() {
  for (int i = 0; i < kFrameCount; ++i) {
    const std::string png = resources::LoadIconPng(kFirstFrameIcon + UINT(i));
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    // A picture that cannot be decoded leaves a null frame, which paintEvent skips; framesLoaded_
    // is set all the same, so loading is not tried again at every paint.
    frames_[std::size_t(i)] =
        image.isNull()
            ? QImage()
            : image.convertToFormat(QImage::Format_ARGB32)
                  .scaled(kFrameSize, kFrameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  framesLoaded_ = 1;
}

void CAnimateControl::paintEvent(QPaintEvent*) {
  QPainter window(this);
  const QRect client = rect();
  ui::CBufferMemDC dc(window, client, ui::ToQColor(foundation::GetPaneBackgroundColor()));
  if (!framesLoaded_) LoadFrames();
  if (!running_) return;
  QPainter& p = dc.Painter();
  p.save();
  p.setFont(foundation::DefaultGuiFont());
  p.setPen(palette().color(QPalette::WindowText));
  // The number ends where the icon begins: in a width of 50 the text gets the first 34 pixels and
  // the icon the last 16.
  const QRect text = client.adjusted(0, 0, -kFrameSize, 0);
  p.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
             QString("%1%").arg(percent_));
  const QImage& image = frames_[std::size_t(frame_)];
  if (!image.isNull())
    foundation::DrawBitmapAlphaBlend(p, 0, 0, kFrameSize, kFrameSize,
                                     client.right() + 1 - kFrameSize, 0, image, 0, false, 255);
  p.restore();
}

void CAnimateControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && browser_) {
    browser_->CancelJobsIfRunning();
    Stop();
  }
  ui::Wnd::mousePressEvent(event);
}
