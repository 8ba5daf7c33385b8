#pragma once
// CHistogramMarker: the strip under the levels page's histogram with three triangular
// markers, the black point, the mid-tone (gamma) point and the white point. The user drags a
// marker or clicks on the strip to bring the nearest one there; the strip keeps the three in
// order, can keep the mid marker at the same relative place while the others move, converts
// between the mid marker's place and a gamma value, and tells its parent after every change
// made with the mouse.
#include <QWidget>

#include "ui/window.h"

namespace editor {

inline constexpr const char* kHistogramMarkerClassName = "CHistogramMarker";
// To the parent (sent): wParam keepMidRatio in the low word, midPoint in the high word;
// lParam the marker moved (1 black, 2 mid, 3 white) in the low word, its value in the high.
inline constexpr UINT WM_MARKER_CHANGED = ui::WM_USER + 256;

class CHistogramMarker : public QWidget, public ui::Window {
 public:
  enum Marker { kNone = 0, kBlack = 1, kMid = 2, kWhite = 3 };

  explicit CHistogramMarker(QWidget* parent = nullptr);

  // Takes the place of `placeholder` (a child of some window): the strip moves into the
  // placeholder's parent at its rectangle, with the id, and the placeholder is destroyed. A
  // dialog then finds the strip by the id. False without a placeholder or parent.
  bool ReplaceControl(QWidget* placeholder, UINT id);

  void SetMarker(int marker, int value);
  void SetGamma(double gamma);
  void SetRange(int black, int white, double gamma);
  double GetGamma() const;

  int BlackPoint() const { return blackPoint_; }
  int MidPoint() const { return midPoint_; }
  int WhitePoint() const { return whitePoint_; }
  int MaxValue() const { return maxValue_; }
  double MidRatio() const { return midRatio_; }
  bool KeepMidRatio() const { return keepMidRatio_; }
  void SetKeepMidRatio(bool keep) { keepMidRatio_ = keep; }
  int Dragging() const { return dragging_; }

  // Geometry: the x of a value and the value at an x.
  int ValueToX(int value) const;
  int XToValue(int x) const;
  int TrackLeft() const { return trackLeft_; }
  int TrackWidth() const { return trackWidth_; }
  int MarkerHeight() const { return markerHeight_; }
  // The first marker hit at (x, y) in the order white, mid, black; kNone when none.
  int HitTest(int x, int y) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int ValueOf(int marker) const;
  void ApplyConstraint(int marker);
  void UpdateMidRatio();
  void Notify(int marker);

  int trackLeft_ = 0, trackWidth_ = 1, markerHeight_ = 0, markerWidth_ = 0;
  int maxValue_ = 255;
  int blackPoint_ = 0, midPoint_ = 128, whitePoint_ = 255;
  int dragging_ = kNone;
  double midRatio_ = 128.0 / 255.0;
  bool keepMidRatio_ = true;
};

}  // namespace editor
