#include "plugins/view/magnify_window.h"

#include <QBuffer>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/clipboard.h"
#include "imaging/handles.h"
#include "imaging/scaled_draw.h"
#include "plugins/image/image.h"

namespace plugins {
namespace {

// Above this a picture played at the power would not fit an int: such a page is not played.
constexpr double kMaxPlayedSide = 1 << 28;

// Moves the span [start, start + length) back inside [0, extent) where it runs past the end.
void MoveInside(int& start, int length, int extent) {
  if (start + int64_t(length) > extent) start = std::max(0, extent - length);
}

// One axis of the enlarged piece: what of the image shows where in the window.
struct Axis {
  int source = 0, sourceLength = 0;
  int target = 0, targetLength = 0;
};

// An image smaller than the area along this axis shows whole, centred; otherwise the area
// fills the window.
Axis PlaceAxis(int corner, int area, int extent, int window, double power) {
  if (extent < area) {
    const int shown = int(std::lround(extent * power));
    return Axis{0, extent, (window - shown) / 2, shown};
  }
  return Axis{corner, area, 0, window};
}

}  // namespace

MagnifyWindow::MagnifyWindow(QWidget* parent) : QWidget(parent), ui::Window(this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  SetWindowText("Zav Magnify Window");
  resize(0, 0);
  UpdateShape();
}

MagnifyWindow::~MagnifyWindow() = default;

MagnifyWindow* CreateMagnifyWindow(QWidget* parent) {
  auto* window = new MagnifyWindow(parent);
  window->hide();
  return window;
}

const ui::MessageMap& MagnifyWindow::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<MagnifyWindow>(ui::Window::BaseMap())
                              .Message(WM_MAGNIFY_SET_VIEW_ZOOM, &MagnifyWindow::OnSetViewZoom)
                              .Message(WM_MAGNIFY_SET_POINT, &MagnifyWindow::OnSetPoint)
                              .Message(WM_MAGNIFY_SET_SMOOTHING, &MagnifyWindow::OnSetSmoothing)
                              .Message(WM_MAGNIFY_SET_ROUND, &MagnifyWindow::OnSetRound)
                              .Message(WM_MAGNIFY_SET_IMAGE, &MagnifyWindow::OnSetImage)
                              .Message(WM_MAGNIFY_SET_SIZE, &MagnifyWindow::OnSetSize)
                              .Message(WM_MAGNIFY_SET_POWER, &MagnifyWindow::OnSetPower)
                              .Message(WM_MAGNIFY_SET_DOCKED, &MagnifyWindow::OnSetDocked)
                              .Message(WM_MAGNIFY_SET_RELATIVE, &MagnifyWindow::OnSetRelative);
  return map;
}

// ---- messages ------------------------------------------------------------------------------

LRESULT MagnifyWindow::OnSetViewZoom(WPARAM, LPARAM value) {
  if (const auto* z = reinterpret_cast<const double*>(value)) state_.viewZoom = *z;
  return 0;
}

LRESULT MagnifyWindow::OnSetPoint(WPARAM, LPARAM point) {
  if (const auto* p = reinterpret_cast<const POINT*>(point)) state_.centre = *p;
  update();
  return 0;
}

LRESULT MagnifyWindow::OnSetSmoothing(WPARAM, LPARAM value) {
  state_.smoothing = int(value);
  return 0;
}

LRESULT MagnifyWindow::OnSetRound(WPARAM, LPARAM flag) {
  // A docked magnifier sits in a bar, where a round window would leave holes.
  state_.round = flag && !state_.docked ? 1 : 0;
  UpdateShape();
  return 0;
}

LRESULT MagnifyWindow::OnSetImage(WPARAM, LPARAM image) {
  state_.image = reinterpret_cast<Image*>(image);
  update();
  return 0;
}

LRESULT MagnifyWindow::OnSetSize(WPARAM, LPARAM size) {
  if (const auto* s = reinterpret_cast<const SIZE*>(size)) {
    state_.size = SIZE{std::max<LONG>(0, s->cx), std::max<LONG>(0, s->cy)};
    resize(int(state_.size.cx), int(state_.size.cy));
    UpdateShape();
  }
  return 0;
}

LRESULT MagnifyWindow::OnSetPower(WPARAM, LPARAM value) {
  if (const auto* p = reinterpret_cast<const double*>(value)) state_.power = *p;
  return 0;
}

LRESULT MagnifyWindow::OnSetDocked(WPARAM, LPARAM flag) {
  state_.docked = flag ? 1 : 0;
  if (state_.docked) state_.round = 0;
  UpdateShape();
  return 0;
}

LRESULT MagnifyWindow::OnSetRelative(WPARAM, LPARAM flag) {
  state_.relative = flag ? 1 : 0;
  return 0;
}

// ---- shape and painting --------------------------------------------------------------------

void MagnifyWindow::UpdateShape() {
  const QRect region(0, 0, width() + 1, height() + 1);
  setMask(state_.round ? QRegion(region, QRegion::Ellipse) : QRegion(region));
  // Floating over the view, clicks and moves go to the view beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents, state_.docked == 0);
}

void MagnifyWindow::resizeEvent(QResizeEvent*) {
  UpdateShape();
}

void MagnifyWindow::paintEvent(QPaintEvent*) {
  const QImage picture = Render();
  QPainter dc(this);
  dc.drawImage(0, 0, picture);
}

QImage MagnifyWindow::Render() {
  QImage buffer(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  buffer.fill(Qt::black);
  PaintImage(buffer);
  QPainter dc(&buffer);
  dc.setPen(Qt::black);
  const QRect edge(0, 0, buffer.width() - 1, buffer.height() - 1);
  if (state_.round) {
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.drawEllipse(edge);
  } else {
    dc.drawRect(edge);
  }
  return buffer;
}

void MagnifyWindow::PaintImage(QImage& buffer) {
  Image* image = state_.image;
  if (!image) return;
  const double total = state_.relative ? state_.power * state_.viewZoom : state_.power;
  if (!(total > 0) || !std::isfinite(total)) return;
  const int cw = buffer.width(), ch = buffer.height();
  // The piece of the image the window shows: its size at the power, at least one pixel.
  const int aw = int(std::clamp(cw / total, 1.0, kMaxPlayedSide));
  const int ah = int(std::clamp(ch / total, 1.0, kMaxPlayedSide));
  int ax = std::max<int>(0, int(state_.centre.x) - aw / 2);
  int ay = std::max<int>(0, int(state_.centre.y) - ah / 2);

  std::unique_lock<std::mutex> guard;
  if (locker_) {
    guard = locker_();
    if (!guard.owns_lock()) return;
  }
  const imaging::HBITMAP bitmap = image->GetPageBitmap();
  const HMETAFILE metafile = image->GetPageMetafile();
  QPainter dc(&buffer);

  if (metafile && !bitmap) {
    const int iw = image->GetWidth(), ih = image->GetHeight();
    if (iw <= 0 || ih <= 0 || iw * total > kMaxPlayedSide || ih * total > kMaxPlayedSide) return;
    const std::string svg = metafile->svg;
    if (guard.owns_lock()) guard.unlock();
    MoveInside(ax, aw, iw);
    MoveInside(ay, ah, ih);
    const QSize played(int(std::lround(iw * total)), int(std::lround(ih * total)));
    // Where the played picture's corner lies in the window; centred where it is smaller.
    const QPoint origin(played.width() < cw ? (cw - played.width()) / 2 : -int(ax * total),
                        played.height() < ch ? (ch - played.height()) / 2 : -int(ay * total));
    const QRect shown = QRect(origin, played).intersected(buffer.rect());
    if (shown.isEmpty()) return;
    dc.fillRect(shown, Qt::white);
    QByteArray bytes(svg.data(), qsizetype(svg.size()));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly)) return;
    QImageReader reader(&device, "svg");
    reader.setScaledSize(played);
    // Only the part in the window is rendered, however large the picture at the power.
    reader.setScaledClipRect(shown.translated(-origin));
    const QImage piece = reader.read();
    if (!piece.isNull()) dc.drawImage(shown.topLeft(), piece);
    return;
  }

  // A reduced decode would show the wrong pixels at the power: wait for the full size.
  if (!bitmap || !image->IsPageAtFullSize()) return;
  imaging::DIBSECTION ds;
  if (!imaging::GetDibSection(bitmap, &ds)) return;
  const int iw = std::abs(ds.dsBmih.biWidth), ih = std::abs(ds.dsBmih.biHeight);
  if (iw <= 0 || ih <= 0) return;
  MoveInside(ax, aw, iw);
  MoveInside(ay, ah, ih);
  const Axis x = PlaceAxis(ax, aw, iw, cw, total);
  const Axis y = PlaceAxis(ay, ah, ih, ch, total);
  if (x.targetLength <= 0 || y.targetLength <= 0) return;
  if (cw < aw || ch < ah) {
    // Below a power of 1 the piece is stretched into the window, colour on colour.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    imaging::DrawStorageImage(&dc, QRect(x.target, y.target, x.targetLength, y.targetLength),
                              imaging::StorageImage(bitmap),
                              QRect(x.source, y.source, x.sourceLength, y.sourceLength));
    return;
  }
  if (total > 1.2 && state_.smoothing == 2) {
    imaging::DrawBitmapEnlargedCubic(&dc, x.target, y.target, x.targetLength, y.targetLength,
                                     bitmap, x.source, y.source, x.sourceLength, y.sourceLength, 1,
                                     nullptr);
  } else if (total > 1.2 && state_.smoothing == 1) {
    imaging::DrawBitmapEnlargedLinear(&dc, x.target, y.target, x.targetLength, y.targetLength,
                                      bitmap, x.source, y.source, x.sourceLength, y.sourceLength, 1,
                                      nullptr);
  } else {
    imaging::DrawBitmapEnlargedReplicated(
        &dc, x.target, y.target, x.targetLength, y.targetLength, bitmap, x.source, y.source,
        x.sourceLength, y.sourceLength, 1, imaging::ExposureWarnings{0, 0, 1, 254}, nullptr);
  }
}

}  // namespace plugins
