/*
 * Turns a picture's level counts into a painted graph and tracks the mouse over it. SetImage
 * refreshes the counts and SetChannels picks what is shown; both only schedule a repaint, and
 * paintEvent copies the frame that Render builds from the current fields. Render works out one x
 * table, strip height and divisor and hands them to DrawChannel and DrawOverlay, so curves and
 * overlay line up. The mouse handlers share the range fields with Render, which shades the span
 * during a drag.
 */
#include "editor/controls/histogram_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "ui/draw.h"

namespace editor {

namespace {

constexpr int kLevels = 256;
// The curves' power law: small counts stay visible beside a tall spike.
constexpr double kCurveExponent = 0.625;

// d darkens the colour. The grey starts at 128, so d must not exceed 128; DrawChannel's largest is
// 95.
QColor CurveColour(int channel, int d) {
  switch (channel) {
    case 0:
      return QColor(255 - d, 0, 0);
    case 1:
      return QColor(0, 0, 255 - d);
    case 2:
      return QColor(0, 255 - d, 0);
    default:
      return QColor(128 - d, 128 - d, 128 - d);
  }
}

QColor StripColour(int channel, int v) {
  switch (channel) {
    case 0:
      return QColor(v, 0, 0);
    case 1:
      return QColor(0, 0, v);
    case 2:
      return QColor(0, v, 0);
    default:
      return QColor(v, v, v);
  }
}

}  // namespace

CHistogramGraph::CHistogramGraph(QWidget* parent) : QWidget(parent), ui::Window(this) {
  setMouseTracking(true);
  // Qt no longer erases the background before painting, so the frame has to cover it, which
  // Render's white fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CHistogramGraph::SetImage(const imaging::Dib* image) {
  const bool ok = data_.Compute(image);
  update();
  return ok;
}

void CHistogramGraph::SetChannels(int activeChannel, int showRed, int showGreen, int showBlue,
                                  int showLuminance, const HistogramOverlay* overlay, int shaded) {
  activeChannel_ = activeChannel;
  showRed_ = showRed;
  showGreen_ = showGreen;
  showBlue_ = showBlue;
  showLuminance_ = showLuminance;
  hasOverlay_ = overlay != nullptr;
  if (overlay) overlay_ = *overlay;
  shaded_ = shaded != 0;
  update();
}

void CHistogramGraph::SetScaleHeight(int pixels) {
  scaleHeight_ = pixels;
  update();
}

int CHistogramGraph::StripHeight() const {
  const int s = scaleHeight_ == -1 ? width() / 30 : scaleHeight_;
  // With the automatic height, a width of 60 gives 2, raised to 3; 256 gives 8; 600 gives 20, cut
  // to 10.
  return std::clamp(s, 3, 10);
}

QImage CHistogramGraph::Render() const {
  const int L = 0, R = width(), H = height(), B = H;
  QImage frame(std::max(1, R), std::max(1, H), QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter p(&frame);
  if (border_) {
    p.setPen(QColor(200, 200, 200));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, R - 1, H - 1);
  }
  double xs[kLevels];
  xs[0] = L + 1;
  // Level 0 lands on L + 1 and level 255 on R - 1; at width 257 the step is exactly one pixel.
  for (int i = 1; i < kLevels; ++i) xs[i] = xs[i - 1] + double(R - L - 2) / 255.0;
  if (dragging_ && rangeEnd_ > rangeStart_) {
    const int x0 = L + int(xs[rangeStart_]), x1 = L + int(xs[rangeEnd_]);
    p.fillRect(x0, 0, x1 - x0, H, QColor(192, 192, 192));
  }
  const int s = StripHeight();
  // Without room above the strip there is nothing to plot, and H - s would be an unusable divisor
  // below.
  if (H <= s) return frame;
  const int m = data_.GetMax(showRed_, showGreen_, showBlue_, showLuminance_);
  // One divisor serves all curves, so their heights compare. With m = 5000 and 100 rows it is 50,
  // and the peak fills the plot. If m is below the row count it stays 1 and the curves are not
  // stretched to the top.
  const int a = std::max(1, m / (H - s));
  p.setPen(Qt::black);
  p.drawLine(L, B - s, R - 1, B - s);
  // The strip: GDI lines stop short of their end, so the baseline row stays the baseline's.
  for (int i = 0; i < R - L; ++i) {
    const int v = int(double(i) / double(R - L) * 255);
    p.fillRect(L + i, B - s + 1, 1, s - 1, StripColour(activeChannel_, v));
  }
  if (data_.valid) {
    // During a drag the curves are outlines only, which leaves the shaded range visible behind
    // them.
    const bool filled = !dragging_;
    if (showRed_) DrawChannel(p, data_.red, 0, m, a, filled, xs, s);
    if (showGreen_) DrawChannel(p, data_.green, 2, m, a, filled, xs, s);
    if (showBlue_) DrawChannel(p, data_.blue, 1, m, a, filled, xs, s);
    if (showLuminance_) DrawChannel(p, data_.luminance, 3, m, a, filled, xs, s);
    // The colour curves again as outlines, so they stay visible over the luminance fill.
    if (showRed_) DrawChannel(p, data_.red, 0, m, a, false, xs, s);
    if (showGreen_) DrawChannel(p, data_.green, 2, m, a, false, xs, s);
    if (showBlue_) DrawChannel(p, data_.blue, 1, m, a, false, xs, s);
  } else {
    p.fillRect(0, 0, R, H, ui::ToQColor(ui::GetSysColor(ui::COLOR_GRAYTEXT)));
  }
  if (hasOverlay_) DrawOverlay(p, xs, s);
  return frame;
}

void CHistogramGraph::DrawChannel(QPainter& p, const int* counts, int channel, int max, int divisor,
                                  bool filled, const double* xs, int s) const {
  // Guards the division by max, and keeps an empty channel from drawing a flat line.
  if (max <= 0 || std::all_of(counts, counts + kLevels, [](int c) { return c == 0; })) return;
  const int L = 0, R = width(), B = height();
  const int passes = shaded_ && filled ? 20 : 1;
  for (int j = 0; j < passes; ++j) {
    // The first pass uses the full colour; later ones start 95 darker and fade back to 5, each a
    // pixel lower, which shades the fill beneath the curve.
    const int d = j == 0 ? 0 : 100 - 5 * j;
    const QColor colour = CurveColour(channel, d);
    QPolygon points(kLevels + 2);
    for (int k = 0; k < kLevels; ++k) {
      const double ratio = double(counts[k]) / double(max);
      // For max 5000 and divisor 50, a count of 50 gives 5000 * 0.01^0.625 = 281, so 5 rows where
      // a linear scale gives 1.
      const int h = int(double(max) * std::pow(ratio, kCurveExponent)) / divisor;
      // The divisor is rounded down, so a peak can overshoot: max 199 over 100 rows has divisor 1
      // and height 199, cut here to the top row. The lower bound stops the shift by j from
      // entering the strip.
      const int y = std::clamp(B - s - h + j, 0, B - s);
      points[k] = QPoint(int(xs[k]), y);
    }
    points[kLevels] = QPoint(R - 1, B - s);
    points[kLevels + 1] = QPoint(L + 1, B - s);
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    if (j == 0 && filled)
      p.drawPolygon(points);
    else
      p.drawPolyline(points);
  }
  p.setPen(Qt::white);
  p.drawLine(L, B - s, R - 1, B - s);
}

void CHistogramGraph::DrawOverlay(QPainter& p, const double* xs, int s) const {
  const int H = height(), B = H;
  const HistogramOverlay& o = overlay_;
  // A degenerate record (no input range, no gamma) still draws a step, never NaN points.
  const double gamma = o.gamma > 0 ? o.gamma : 1e-3;
  QPolygon line(kLevels - 1);
  for (int x = 0; x < kLevels - 1; ++x) {
    double t;
    if (x > o.upper)
      t = 1;
    else if (x < o.lower)
      t = 0;
    else if (o.upper <= o.lower || o.upper == 0)
      t = 1;
    else
      t = std::pow(double(x - o.lower) / double(o.upper - o.lower) * o.outHigh / o.upper,
                   1.0 / gamma);
    const double value = std::min(o.outLow + t * std::abs(o.outHigh - o.outLow), double(o.outHigh));
    line[x] = QPoint(int(xs[x]), int(B - s - value * (H - s) / 255.0));
  }
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
}

void CHistogramGraph::paintEvent(QPaintEvent*) {
  if (height() <= StripHeight()) return;
  const QImage frame = Render();
  QPainter p(this);
  p.drawImage(0, 0, frame);
}

void CHistogramGraph::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !allowRange_) return;
  dragging_ = true;
  rangeStarted_ = false;
  // Capture keeps the moves coming when the drag leaves the graph; the press itself records no
  // level.
  SetCapture();
}

void CHistogramGraph::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !allowRange_) return;
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  dragging_ = false;
  update();
}

void CHistogramGraph::mouseMoveEvent(QMouseEvent* event) {
  const int L = 0, R = width();
  int x = event->position().toPoint().x();
  // A captured mouse can report positions beyond either edge, so they are pulled back to the graph
  // first.
  if (x < L + 1) x = L;
  if (x > R - 1) x = R;
  // A narrow graph could name a level outside the counts: keep it to them.
  const int span = std::max(1, R - L - 1);
  const int bin = std::clamp(int(double(x - 1) / span * 255 + 0.5), 0, kLevels - 1);
  if (dragging_) {
    // The first move after the press fixes the start; later moves shift only the end.
    if (!rangeStarted_) {
      rangeStart_ = bin;
      rangeStarted_ = true;
    } else {
      rangeEnd_ = bin;
    }
    update();
  } else {
    // Without a drag both ends hold the hovered level, so the first move after a release collapses
    // the dragged range.
    rangeStart_ = rangeEnd_ = bin;
  }
  QWidget::mouseMoveEvent(event);
  // Sent last, so the parent's handler reads the range this move has just set.
  if (ui::Window* parent = GetParent()) parent->SendMessage(WM_HISTOGRAM_TRACK, 0, 0);
}

}  // namespace editor
