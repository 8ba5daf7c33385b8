#pragma once
// CHistogramGraph: counts the channels of a picture and draws them as up to four curves (red,
// green, blue, luminance) scaled by a power law, an optional levels transfer curve over them
// and a gradient strip in the active channel's colour under the graph. It reports the level
// under the mouse to its parent after every move, and a drag marks out a range of levels the
// owner turns into statistics through GetHistogram().
#include <QImage>
#include <QWidget>

#include "imaging/histogram_data.h"
#include "ui/window.h"

namespace imaging {
class Dib;
}

namespace editor {

inline constexpr const char* kHistogramGraphClassName = "CHistogramGraph";
// To the parent after every mouse move over the graph (0, 0): it reads RangeStart/RangeEnd.
inline constexpr UINT WM_HISTOGRAM_TRACK = ui::WM_USER + 10;

// The levels transfer curve drawn over the histogram.
struct HistogramOverlay {
  double gamma = 1.0;
  int upper = 255;  // upper input level
  int lower = 0;    // lower input level
  int outHigh = 255;
  int outLow = 0;
};

class CHistogramGraph : public QWidget, public ui::Window {
 public:
  explicit CHistogramGraph(QWidget* parent = nullptr);

  // Counts the picture (null: an invalid, grey graph); repaints. The count's result.
  bool SetImage(const imaging::Dib* image);
  // Channel codes: 0 red, 1 blue, 2 green, 3 luminance. `overlay` null draws no transfer
  // curve; its values are copied.
  void SetChannels(int activeChannel, int showRed, int showGreen, int showBlue, int showLuminance,
                   const HistogramOverlay* overlay, int shaded);
  // Height of the gradient strip; -1 = a thirtieth of the width. Always kept to 3..10.
  void SetScaleHeight(int pixels);
  imaging::HistogramData* GetHistogram() { return &data_; }

  void SetAllowRange(bool allow) { allowRange_ = allow; }
  void SetBorder(bool border) { border_ = border; }
  int RangeStart() const { return rangeStart_; }
  int RangeEnd() const { return rangeEnd_; }
  bool IsDragging() const { return dragging_; }
  // The strip height for the present width.
  int StripHeight() const;

  // The graph as painted, at the present size.
  QImage Render() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void DrawChannel(QPainter& p, const int* counts, int channel, int max, int divisor, bool filled,
                   const double* xs, int s) const;
  void DrawOverlay(QPainter& p, const double* xs, int s) const;

  imaging::HistogramData data_;
  int showRed_ = 0, showGreen_ = 0, showBlue_ = 0, showLuminance_ = 0;
  bool hasOverlay_ = false;
  HistogramOverlay overlay_;
  bool allowRange_ = true;
  int activeChannel_ = 3;
  bool dragging_ = false;
  bool rangeStarted_ = false;
  int rangeStart_ = 0, rangeEnd_ = 0;
  int scaleHeight_ = -1;
  bool shaded_ = false;
  bool border_ = false;
};

}  // namespace editor
