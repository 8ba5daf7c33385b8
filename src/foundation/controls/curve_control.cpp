/*
 * Edits a tone curve through nodes, draws a natural cubic spline through them and samples it into
 * a table of integers. Mouse and message handlers change the nodes and then rebuild the spline,
 * which both drawing and sampling read through CurveAt. The nodes must stay in rising x order: the
 * spline refuses anything else, and the selected node is an index whose neighbours limit a drag.
 * The parent gets a change message without data and asks for the table itself. The histogram is
 * borrowed, so its owner must keep it alive while it is set here.
 */
#include "foundation/controls/curve_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <map>

#include "ui/dialog_template.h"
#include "ui/draw.h"

namespace foundation {

// Clears the old coefficients first, so a refused set leaves an empty spline that evaluates to 0
// and never a stale one.
bool NaturalSpline::Compute(const std::vector<double>& xs, const std::vector<double>& ys) {
  x_.clear();
  y_.clear();
  b_.clear();
  c_.clear();
  d_.clear();
  const std::size_t n = xs.size();
  if (n < 2 || n > std::size_t(kCurveMaxNodes) || ys.size() != n) return false;
  for (std::size_t i = 1; i < n; ++i)
    if (!(xs[i] > xs[i - 1])) return false;
  // The zeros at index 0 of mu and z stand for c = 0 at the left end. With two nodes the inner
  // loops do nothing and the result is a straight line.
  std::vector<double> h(n - 1), alpha(n, 0.0), l(n, 1.0), mu(n, 0.0), z(n, 0.0);
  for (std::size_t i = 0; i + 1 < n; ++i) h[i] = xs[i + 1] - xs[i];
  for (std::size_t i = 1; i + 1 < n; ++i)
    alpha[i] = 3.0 * (ys[i + 1] - ys[i]) / h[i] - 3.0 * (ys[i] - ys[i - 1]) / h[i - 1];
  // Forward sweep of the tridiagonal system; the ends keep c = 0 (natural spline).
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // Stays above zero because x strictly increases and each mu is below 1, so the divisions below
    // are defined. For (0,0), (1,1), (2,0): alpha is -6, l is 4, mu is 0.25 and z is -1.5.
    l[i] = 2.0 * (xs[i + 1] - xs[i - 1]) - h[i - 1] * mu[i - 1];
    mu[i] = h[i] / l[i];
    z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
  }
  x_ = xs;
  y_ = ys;
  c_.assign(n, 0.0);
  b_.assign(n - 1, 0.0);
  d_.assign(n - 1, 0.0);
  // Runs from right to left because each c needs its right neighbour; the test before the
  // decrement lets the unsigned index reach 0 without wrapping. The points above give c = 0, -1.5,
  // 0, b = 1.5, 0 and d = -0.5, 0.5.
  for (std::size_t j = n - 1; j-- > 0;) {
    c_[j] = z[j] - mu[j] * c_[j + 1];
    b_[j] = (y_[j + 1] - y_[j]) / h[j] - h[j] * (c_[j + 1] + 2.0 * c_[j]) / 3.0;
    d_[j] = (c_[j + 1] - c_[j]) / (3.0 * h[j]);
  }
  c_[0] = 0.0;
  return true;
}

double NaturalSpline::Evaluate(double x) const {
  const std::size_t n = x_.size();
  if (n < 2 || x < x_.front() || x > x_.back()) return 0.0;
  // The interval with x[i] <= x < x[i+1]; the last node belongs to the interval ending there.
  std::size_t i = std::size_t(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin());
  // With nodes at 0, 10 and 20, x = 10 finds index 2 and uses interval 1; x = 20 finds 3, steps
  // back to 2 and is limited to 1 below.
  i = i == 0 ? 0 : i - 1;
  if (i >= n - 1) i = n - 2;
  const double dx = x - x_[i];
  return y_[i] + b_[i] * dx + c_[i] * dx * dx + d_[i] * dx * dx * dx;
}

namespace {

constexpr int kNodeHalf = 3;
constexpr int kHitMargin = 5;  // a press within this many pixels of a node's box takes it
constexpr int kLevels = 256;

// Blue is 1 and green is 2, in the same numbering as ChannelCounts; the two must be changed
// together.
QColor ChannelColour(int channel) {
  switch (channel) {
    case 0:
      return QColor(215, 0, 0);
    case 1:
      return QColor(0, 0, 215);
    case 2:
      return QColor(0, 215, 0);
    default:
      return QColor(128, 128, 128);
  }
}

const int* ChannelCounts(const imaging::HistogramData& h, int channel, int* maxCount) {
  switch (channel) {
    case 0:
      *maxCount = h.GetMax(true, false, false, false);
      return h.red;
    case 1:
      *maxCount = h.GetMax(false, false, true, false);
      return h.blue;
    case 2:
      *maxCount = h.GetMax(false, true, false, false);
      return h.green;
    default:
      *maxCount = h.GetMax(false, false, false, true);
      return h.luminance;
  }
}

}  // namespace

CurveControl::CurveControl(QWidget* parent) : QWidget(parent), ui::Window(this) {
  setMouseTracking(true);
  ResetNodes();
}

const ui::MessageMap& CurveControl::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CurveControl>(ui::Window::BaseMap())
                              .Message(WM_CURVE_GETTABLE, &CurveControl::OnGetTable)
                              .Message(WM_CURVE_SETNODES, &CurveControl::OnSetNodes)
                              .Message(WM_CURVE_GETNODES, &CurveControl::OnGetNodes)
                              .Message(WM_CURVE_RESET, &CurveControl::OnReset)
                              .Message(WM_CURVE_SETHISTOGRAM, &CurveControl::OnSetHistogram)
                              .Message(WM_CURVE_SETCHANNEL, &CurveControl::OnSetChannel)
                              .Message(WM_CURVE_SHOWHISTOGRAM, &CurveControl::OnShowHistogram);
  return map;
}

// With y growing downwards, these two corners give a rising straight line. Clearing userMoved_
// lets later resizes place the corners again.
void CurveControl::ResetNodes() {
  nodes_.clear();
  nodes_.push_back({0, height(), true, false});
  nodes_.push_back({width(), 0, true, false});
  selected_ = -1;
  dragging_ = false;
  userMoved_ = false;
  Recompute();
}

void CurveControl::Recompute() {
  std::vector<double> xs, ys;
  for (const CurveNode& n : nodes_) {
    xs.push_back(n.x);
    ys.push_back(n.y);
  }
  spline_.Compute(xs, ys);
}

void CurveControl::NotifyChanged() {
  if (ui::Window* parent = GetParent()) parent->SendMessage(WM_CURVE_CHANGED, 0, 0);
}

double CurveControl::CurveAt(double x) const {
  if (nodes_.empty()) return 0.0;
  // Evaluate answers 0 outside the nodes, which is the top edge and thus the brightest output;
  // clamping carries the end node's height on instead.
  x = std::clamp(x, double(nodes_.front().x), double(nodes_.back().x));
  return spline_.Evaluate(x);
}

// The box is half open with a reach of 8: a node at x = 100 is hit from 92 to 107. Where boxes
// overlap, the leftmost node wins.
int CurveControl::HitTest(int x, int y) const {
  const int reach = kNodeHalf + kHitMargin;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const CurveNode& n = nodes_[i];
    if (x >= n.x - reach && x < n.x + reach && y >= n.y - reach && y < n.y + reach) return int(i);
  }
  return -1;
}

LRESULT CurveControl::OnGetTable(WPARAM wParam, LPARAM lParam) {
  auto* table = reinterpret_cast<int*>(lParam);
  const auto n = static_cast<long long>(wParam);
  if (!table || n <= 0 || n > (1 << 24)) return 0;
  Recompute();
  const double left = 0, right = width(), top = 0, bottom = height();
  // Avoids dividing by zero while the control has no height.
  const double span = bottom - top > 0 ? bottom - top : 1.0;
  for (long long i = 0; i < n; ++i) {
    const double y = CurveAt(left + double(i) * (right - left) / double(n));
    // Turns y over and scales it to n, rounding to nearest. In a 256 x 256 area with n = 256, the
    // identity has y = 192 at x = 64 and stores 64; a curve at the top edge stores n itself.
    table[i] = int(double(n) - double(n) * (y - top) / span + 0.5);
  }
  return 1;
}

LRESULT CurveControl::OnSetNodes(WPARAM wParam, LPARAM lParam) {
  const auto* pairs = reinterpret_cast<const int*>(lParam);
  const auto count = static_cast<unsigned long long>(wParam);
  if (!pairs || count < 2 || count > unsigned(kCurveMaxNodes)) return 0;
  // Ordered by x; the first pair given for an x wins.
  std::map<int, int> byX;
  for (unsigned long long i = 0; i < count; ++i) byX.emplace(pairs[2 * i], pairs[2 * i + 1]);
  // Refusals come before nodes_ is touched, so the old curve stays. The pairs (10,5), (10,9),
  // (0,7) become (0,7), (10,5).
  if (byX.size() < 2) return 0;
  nodes_.clear();
  for (const auto& [x, y] : byX) nodes_.push_back({x, y, false, false});
  nodes_.front().fixed = true;
  nodes_.back().fixed = true;
  // An index into the old nodes means nothing now, so a drag in progress ends here.
  selected_ = -1;
  dragging_ = false;
  userMoved_ = true;
  Recompute();
  update();
  return 1;
}

// A null buffer only asks for the count. With room for 2 and 5 nodes, two pairs are copied, and 5
// is both stored and answered, so the caller can tell that some are missing.
LRESULT CurveControl::OnGetNodes(WPARAM wParam, LPARAM lParam) {
  auto* room = reinterpret_cast<int*>(wParam);
  auto* pairs = reinterpret_cast<int*>(lParam);
  const int count = int(nodes_.size());
  if (room && pairs) {
    const int fit = std::min(std::max(*room, 0), count);
    for (int i = 0; i < fit; ++i) {
      pairs[2 * i] = nodes_[std::size_t(i)].x;
      pairs[2 * i + 1] = nodes_[std::size_t(i)].y;
    }
  }
  if (room) *room = count;
  return count;
}

LRESULT CurveControl::OnReset(WPARAM, LPARAM) {
  ResetNodes();
  update();
  return 1;
}

LRESULT CurveControl::OnSetHistogram(WPARAM, LPARAM lParam) {
  histogram_ = reinterpret_cast<const imaging::HistogramData*>(lParam);
  update();
  return 1;
}

LRESULT CurveControl::OnSetChannel(WPARAM, LPARAM lParam) {
  if (lParam < 0 || lParam > 3) return 0;
  channel_ = int(lParam);
  update();
  return 1;
}

LRESULT CurveControl::OnShowHistogram(WPARAM, LPARAM lParam) {
  showHistogram_ = lParam != 0;
  update();
  return 1;
}

void CurveControl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A dialog sizes its controls after making them: a curve nobody has shaped yet follows the
  // client area's corners.
  if (!userMoved_) ResetNodes();
}

void CurveControl::PaintHistogram(QPainter& p) const {
  if (!showHistogram_ || !histogram_ || !histogram_->valid) return;
  int channelMax = 0;
  const int* counts = ChannelCounts(*histogram_, channel_, &channelMax);
  const int m = *std::max_element(counts, counts + 256);
  if (m <= 0) return;
  const int left = 0, bottom = height(), right = width();
  // Counts are shrunk to the height but never enlarged, as the divisor is at least 1.
  const double a = std::max(1.0, double(channelMax) / double(std::max(1, height())));
  QPolygon polygon;
  for (int i = 0; i < 256; ++i) {
    const int x = left + 1 + i * (right - left - 2) / 255;
    const double c = std::max(0, counts[i]);
    // The power lifts small bins. With height 100 and both maxima 1000, a count of 1000 rises 100
    // pixels and one of 500 rises 64 instead of 50.
    const int y = bottom - int(double(int(m * std::pow(c / m, 0.625))) / a);
    polygon << QPoint(x, y);
  }
  polygon << QPoint(right - 1, bottom - 1) << QPoint(left + 1, bottom - 1);
  const QColor colour = ChannelColour(channel_);
  p.setPen(colour);
  p.setBrush(colour);
  p.drawPolygon(polygon);
  // Otherwise the node boxes that paintEvent draws later would be filled with the channel's
  // colour.
  p.setBrush(Qt::NoBrush);
}

void CurveControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), Qt::black);
  p.setPen(QColor(100, 100, 100));
  for (int i = 0; i < 8; ++i) {
    p.drawLine(0, i * h / 8, w, i * h / 8);
    p.drawLine(i * w / 8, 0, i * w / 8, h);
  }
  PaintHistogram(p);
  QPolygon curve;
  // Up to 256 pixels wide the curve is sampled at each pixel; at 512 the step is 2.
  const double step = std::max(1.0, double(w) / kLevels);
  for (double x = w; x >= 0; x -= step) curve << QPoint(int(x + 0.5), int(CurveAt(x) + 0.5));
  p.setPen(QPen(Qt::white, 1));
  p.drawPolyline(curve);
  for (const CurveNode& n : nodes_) {
    const QColor colour = n.dragging ? QColor(0, 0, 255)
                          : n.fixed  ? QColor(255, 255, 0)
                                     : QColor(255, 255, 255);
    p.setPen(colour);
    // The outline adds a pixel, so a size of 5 covers 6 pixels, from 3 left of the node to 2 right
    // of it.
    p.drawRect(n.x - kNodeHalf, n.y - kNodeHalf, 2 * kNodeHalf - 1, 2 * kNodeHalf - 1);
  }
}

// Takes the node under the pointer or inserts one, then starts a drag. Both refusals give back the
// capture taken at the start.
void CurveControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  SetCapture();
  const QPoint pt = e->position().toPoint();
  int hit = HitTest(pt.x(), pt.y());
  if (hit < 0) {
    if (int(nodes_.size()) >= kCurveMaxNodes) {
      ReleaseCapture();
      return;
    }
    auto at = std::find_if(nodes_.begin(), nodes_.end(),
                           [&](const CurveNode& n) { return n.x > pt.x(); });
    // A new node never shares an x with another (no zero-width interval).
    if (at != nodes_.begin() && std::prev(at)->x == pt.x()) {
      ReleaseCapture();
      return;
    }
    // Worked out before the insert, which invalidates the iterator. With nodes at 0, 100 and 200,
    // a press at 150 gets index 2, and the order by x holds.
    hit = int(at - nodes_.begin());
    nodes_.insert(at, CurveNode{pt.x(), pt.y(), false, false});
    Recompute();
  }
  selected_ = hit;
  nodes_[std::size_t(hit)].dragging = true;
  dragging_ = true;
  userMoved_ = true;
  NotifyChanged();
  update();
}

void CurveControl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (!dragging_ || selected_ < 0) {
    setCursor(HitTest(pt.x(), pt.y()) >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
    return;
  }
  setCursor(Qt::CrossCursor);
  const std::size_t i = std::size_t(selected_);
  // A node stays at least one pixel from its neighbours: between 40 and 60 it can move from 41 to
  // 59. Fixed nodes can be dragged too; they just cannot be removed.
  int low = 0, high = width();
  if (i > 0) low = nodes_[i - 1].x + 1;
  if (i + 1 < nodes_.size()) high = nodes_[i + 1].x - 1;
  CurveNode& node = nodes_[i];
  // std::clamp needs low <= high, which fails when the left neighbour of the last node is at or
  // beyond the right edge; the node then goes to low.
  node.x = std::clamp(pt.x(), low, std::max(low, high));
  node.y = std::clamp(pt.y(), 0, height());
  Recompute();
  update();
  NotifyChanged();
}

void CurveControl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  ReleaseCapture();
  if (!dragging_ || selected_ < 0) return;
  const int y = e->position().toPoint().y();
  nodes_[std::size_t(selected_)].dragging = false;
  // Tests the raw pointer position, because the node's own y was clamped during the drag. At
  // height 200, releasing at 201 or -1 removes the node and 200 keeps it. The fixed nodes remain,
  // so the spline never loses its two ends.
  if ((y < 0 || y > height()) && !nodes_[std::size_t(selected_)].fixed) {
    nodes_.erase(nodes_.begin() + selected_);
    Recompute();
    // Only a removal is reported here, since the press and the moves have already told the parent.
    NotifyChanged();
  }
  dragging_ = false;
  selected_ = -1;
  update();
}

bool RegisterCurveControlClass() {
  ui::RegisterControlClass(kCurveControlClassName, [](QWidget* parent, const ui::ControlTemplate&) {
    return new CurveControl(parent);
  });
  return true;
}

}  // namespace foundation
