#pragma once
// "CurveControl": edits a tone curve. The user places, drags and removes nodes in the client
// area; the control draws a natural cubic spline through them over an optional histogram of
// one channel, and samples the curve into a lookup table when its parent asks. Node
// coordinates are client coordinates: y grows downwards, so the top of the area is the
// brightest output.
#include <QWidget>
#include <vector>

#include "imaging/histogram_data.h"
#include "ui/window.h"

namespace foundation {

inline constexpr const char* kCurveControlClassName = "CurveControl";
// To the parent: the curve changed (0, 0).
inline constexpr UINT WM_CURVE_CHANGED = ui::WM_USER + 12;
// wParam n, lParam int[n]: fills the lookup table. Answers 1, or 0 for no buffer or n <= 0.
inline constexpr UINT WM_CURVE_GETTABLE = ui::WM_USER + 14;
// wParam the count, lParam int pairs (x, y): replaces the nodes. The pairs are taken in x
// order and a repeated x is dropped (a zero interval has no slope); counts outside 2..256 and
// sets left with fewer than two distinct x are refused. Answers 1, or 0 when refused.
inline constexpr UINT WM_CURVE_SETNODES = ui::WM_USER + 15;
// wParam an int* holding the buffer's room in pairs, lParam the buffer of int pairs: copies
// out as many nodes as fit, in x order, and stores the node count in *wParam. Answers the
// node count.
inline constexpr UINT WM_CURVE_GETNODES = ui::WM_USER + 16;
// Resets to the identity: fixed nodes at the lower-left and upper-right corners.
inline constexpr UINT WM_CURVE_RESET = ui::WM_USER + 17;
// lParam a HistogramData* (kept, not owned; null forgets it).
inline constexpr UINT WM_CURVE_SETHISTOGRAM = ui::WM_USER + 18;
// lParam the channel: 0 red, 1 blue, 2 green, 3 luminance. Answers 0 for another value.
inline constexpr UINT WM_CURVE_SETCHANNEL = ui::WM_USER + 19;
// lParam 1 shows the histogram, 0 hides it.
inline constexpr UINT WM_CURVE_SHOWHISTOGRAM = ui::WM_USER + 20;

inline constexpr int kCurveMaxNodes = 256;

// A natural cubic spline (zero second derivative at both ends) through points of strictly
// increasing x.
class NaturalSpline {
 public:
  // False (and an empty spline) unless 2..256 points with strictly increasing x.
  bool Compute(const std::vector<double>& xs, const std::vector<double>& ys);
  // S(x) on the interval holding x; 0 outside the nodes or for an empty spline.
  double Evaluate(double x) const;
  int Count() const { return int(x_.size()); }

 private:
  std::vector<double> x_, y_, b_, c_, d_;
};

struct CurveNode {
  int x = 0;
  int y = 0;
  bool fixed = false;     // end nodes are never removed
  bool dragging = false;  // drawn in blue meanwhile
};

class CurveControl : public QWidget, public ui::Window {
 public:
  explicit CurveControl(QWidget* parent = nullptr);
  const ui::MessageMap& GetMessageMap() const override;

  const std::vector<CurveNode>& Nodes() const { return nodes_; }
  const NaturalSpline& Spline() const { return spline_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  LRESULT OnGetTable(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetNodes(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetNodes(WPARAM wParam, LPARAM lParam);
  LRESULT OnReset(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetHistogram(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetChannel(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowHistogram(WPARAM wParam, LPARAM lParam);

  void ResetNodes();
  // Called after every change of the nodes so the drawing never shows a stale curve.
  void Recompute();
  void NotifyChanged();
  int HitTest(int x, int y) const;
  double CurveAt(double x) const;  // the spline at x clamped to the first and last node
  void PaintHistogram(QPainter& p) const;

  std::vector<CurveNode> nodes_;
  NaturalSpline spline_;
  int selected_ = -1;
  bool dragging_ = false;
  bool userMoved_ = false;  // the nodes still sit where the last reset put them
  const imaging::HistogramData* histogram_ = nullptr;
  int channel_ = 3;
  bool showHistogram_ = false;
};

// Registers the class with the dialog templates; true.
bool RegisterCurveControlClass();

}  // namespace foundation
