/*
 * Holds three points on a scale from 0 to maxValue_, draws them as triangles and lets the mouse
 * move them. A press picks a marker and keeps it in dragging_; each move then turns the pointer's
 * x into a value, passes it through SetMarker and reports it with Notify, until the left button is
 * released. midRatio_ ties the mid point to the other two and is refreshed when the mid point is
 * dragged. resizeEvent sets the track measures that painting, hit tests and conversions share.
 */
#include "editor/controls/histogram_marker.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/controls/theme.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace editor {

namespace {

// Gamma values below this are taken as this: the mid marker's place is a logarithm of it.
constexpr double kSmallestGamma = 0.1;

}  // namespace

CHistogramMarker::CHistogramMarker(QWidget* parent) : QWidget(parent), ui::Window(this) {
  // Qt no longer clears the widget before painting, so paintEvent has to cover every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetWindowText("Test");
}

bool CHistogramMarker::ReplaceControl(QWidget* placeholder, UINT id) {
  if (!placeholder || !placeholder->parentWidget()) return false;
  QWidget* parent = placeholder->parentWidget();
  const QRect where = placeholder->geometry();
  setParent(parent);
  setGeometry(where);
  ui::SetControlId(this, id);
  // A placeholder laid out by a template gives its place in the layout over as well.
  if (QLayout* layout = parent->layout()) delete layout->replaceWidget(placeholder, this);
  for (QWidget* w = parent; w; w = w->parentWidget())
    if (auto* dialog = dynamic_cast<ui::Dialog*>(w)) {
      dialog->AddControl(id, this);
      break;
    }
  delete placeholder;
  // setParent hides a widget, so it must be shown again in its new place.
  show();
  return true;
}

// Leaves half a triangle's room at the left of the track. With a height of 12 and a width of 300
// the track starts at x 10 and is 280 wide, and the marker for value 0 spans x 0 to 20.
void CHistogramMarker::resizeEvent(QResizeEvent* event) {
  const int h = height(), w = width();
  markerHeight_ = h - 1;
  trackLeft_ = h - 2;
  trackWidth_ = std::max(1, w - 2 * h + 4);
  markerWidth_ = 2 * h - 3;
  QWidget::resizeEvent(event);
}

// Rounds towards zero, as XToValue does, so a round trip may lose one: on a track at 10, 280 wide,
// 128 gives x 150, and 150 gives 127.
int CHistogramMarker::ValueToX(int value) const {
  return int(double(value) / maxValue_ * trackWidth_ + trackLeft_);
}

int CHistogramMarker::XToValue(int x) const {
  const int v = int(double(x - trackLeft_) / trackWidth_ * maxValue_);
  return std::clamp(v, 0, maxValue_);
}

int CHistogramMarker::ValueOf(int marker) const {
  switch (marker) {
    case kBlack:
      return blackPoint_;
    case kMid:
      return midPoint_;
    case kWhite:
      return whitePoint_;
    default:
      return 0;
  }
}

int CHistogramMarker::HitTest(int x, int y) const {
  for (int marker : {kWhite, kMid, kBlack}) {
    const int dx = std::abs(x - ValueToX(ValueOf(marker)));
    // The triangle widens by one pixel a row on each side from its tip at y 1. For a tip at x 150,
    // (155, 6) hits and (155, 5) does not.
    if (dx < markerHeight_ && y - 1 >= dx) return marker;
  }
  return kNone;
}

// Limits only the marker that moved, against the others as they stand. Black and white stay at
// least 2 apart, which leaves one value between them for the mid point.
void CHistogramMarker::ApplyConstraint(int marker) {
  switch (marker) {
    case kBlack:
      blackPoint_ = std::max(blackPoint_, 0);
      blackPoint_ = std::min(blackPoint_, whitePoint_ - 2);
      break;
    case kMid:
      if (blackPoint_ >= midPoint_) midPoint_ = blackPoint_ + 1;
      if (midPoint_ >= whitePoint_) midPoint_ = whitePoint_ - 1;
      break;
    case kWhite:
      whitePoint_ = std::min(whitePoint_, maxValue_);
      whitePoint_ = std::max(whitePoint_, blackPoint_ + 2);
      break;
    default:
      break;
  }
}

void CHistogramMarker::SetMarker(int marker, int value) {
  switch (marker) {
    case kBlack:
      blackPoint_ = value;
      break;
    case kMid:
      midPoint_ = value;
      break;
    case kWhite:
      whitePoint_ = value;
      break;
    default:
      return;
  }
  ApplyConstraint(marker);
  if (keepMidRatio_ && (marker == kBlack || marker == kWhite)) {
    // The ratio is read but not recomputed here, so rounding does not build up over a drag. From
    // the initial state, moving white to 100 puts mid at int(50.2) = 50.
    midPoint_ = int((whitePoint_ - blackPoint_) * midRatio_ + blackPoint_);
    ApplyConstraint(kMid);
  }
  update();
}

void CHistogramMarker::UpdateMidRatio() {
  const int span = whitePoint_ - blackPoint_;
  midRatio_ = span != 0 ? double(midPoint_ - blackPoint_) / span : 0.5;
}

void CHistogramMarker::SetGamma(double gamma) {
  gamma = std::max(gamma, kSmallestGamma);
  // Gamma 0.1 falls on black + 1, and 10 on white - 1, on a logarithmic scale. For 0 and 255,
  // gamma 1 gives 253 * 0.5 + 1 = 127.5, cut to 127.
  midPoint_ =
      int((std::log10(gamma) + 1) * (whitePoint_ - blackPoint_ - 2) * 0.5 + blackPoint_ + 1);
  ApplyConstraint(kMid);
  UpdateMidRatio();
  update();
}

void CHistogramMarker::SetRange(int black, int white, double gamma) {
  gamma = std::max(gamma, kSmallestGamma);
  // Stored first because the mid formula reads both. They are taken as given, without
  // ApplyConstraint.
  blackPoint_ = black;
  whitePoint_ = white;
  midPoint_ =
      int((std::log10(gamma) + 1) * (whitePoint_ - blackPoint_ - 2) * 0.5 + blackPoint_ + 1);
  UpdateMidRatio();
  update();
}

double CHistogramMarker::GetGamma() const {
  const int span = whitePoint_ - blackPoint_;
  if (span < 2) return 1.0;
  // A span of 2 would make the divisor zero.
  const int d = span == 2 ? 1 : span - 2;
  return std::pow(10.0, 2.0 * (midPoint_ - blackPoint_ - 1) / d - 1);
}

void CHistogramMarker::Notify(int marker) {
  if (ui::Window* parent = GetParent())
    parent->SendMessage(WM_MARKER_CHANGED, MAKELONG(WORD(keepMidRatio_ ? 1 : 0), WORD(midPoint_)),
                        LPARAM(MAKELONG(WORD(marker), WORD(ValueOf(marker)))));
}

void CHistogramMarker::paintEvent(QPaintEvent*) {
  QImage frame(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  {
    QPainter p(&frame);
    if (foundation::ThemeApi::DrawThemeParentBackground(this, p, nullptr) < 0)
      p.fillRect(frame.rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
    p.setPen(Qt::black);
    p.drawLine(trackLeft_, 0, trackLeft_ + trackWidth_, 0);
    const QColor fills[] = {QColor(0, 0, 0), QColor(0x7F, 0x7F, 0x7F), QColor(255, 255, 255)};
    const int markers[] = {kBlack, kMid, kWhite};
    // White is painted last and so lies on top, which is why HitTest tries it first.
    for (int i = 0; i < 3; ++i) {
      const int x = ValueToX(ValueOf(markers[i]));
      QPolygon triangle;
      triangle << QPoint(x, 1) << QPoint(x - markerWidth_ / 2, markerHeight_)
               << QPoint(x + markerWidth_ / 2, markerHeight_);
      p.setPen(Qt::black);
      p.setBrush(fills[i]);
      p.drawPolygon(triangle);
    }
  }
  QPainter p(this);
  p.drawImage(0, 0, frame);
}

void CHistogramMarker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SetCapture();
  const QPoint at = event->position().toPoint();
  const int v = XToValue(at.x());
  dragging_ = HitTest(at.x(), at.y());
  if (dragging_ == kNone) {
    // The nearest in value; ties go to white, then mid, then black.
    int best = -1;
    for (int marker : {kWhite, kMid, kBlack}) {
      const int distance = std::abs(v - ValueOf(marker));
      if (best < 0 || distance < best) {
        best = distance;
        dragging_ = marker;
      }
    }
  }
  // Returns with dragging_ still set, so a press that changes nothing can still start a drag.
  if (ValueOf(dragging_) == v) return;
  SetMarker(dragging_, v);
  if (dragging_ == kMid) UpdateMidRatio();
  Notify(dragging_);
  update();
}

void CHistogramMarker::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ == kNone) return;
  const int v = XToValue(event->position().toPoint().x());
  SetMarker(dragging_, v);
  if (dragging_ == kMid) UpdateMidRatio();
  Notify(dragging_);
  update();
}

void CHistogramMarker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragging_ == kNone) return;
  dragging_ = kNone;
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
}

}  // namespace editor
