#pragma once
// The slider (track bar) and the progress bar. A slider moved by the user sends
// WM_HSCROLL (WM_VSCROLL when vertical) to its parent window with the scroll code in the
// low word of wParam, the position in the high word and the control as lParam; setting
// the position by code sends nothing.
#include <QProgressBar>
#include <QSlider>
#include <functional>

class QScrollBar;

namespace ui {

class Window;

// The scroll code (SB_LINEUP ... SB_THUMBTRACK) of a slider's or scroll bar's action, or -1
// for an action that does not scroll.
int ScrollCodeOf(int action);

// Each scrolling action of vertical `bar` becomes WM_VSCROLL to `window` (the code in the low
// word, the bar's position in the high word); then the bar goes back to `position()`, where
// the window really scrolled.
void ForwardVerticalScroll(QScrollBar* bar, Window* window, std::function<int()> position);

class SliderCtrl : public QSlider {
 public:
  explicit SliderCtrl(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
  void SetRange(int lo, int hi);
  int GetRangeMin() const { return minimum(); }
  int GetRangeMax() const { return maximum(); }
  void SetPos(int pos);
  int GetPos() const { return value(); }
  void SetTicFreq(int freq);
  void SetPageSize(int size) { setPageStep(size); }
  void SetLineSize(int size) { setSingleStep(size); }

 private:
  void Send(int code);
  int quiet_ = 0;
  int lastCode_ = 5;  // SB_THUMBTRACK
};

class ProgressCtrl : public QProgressBar {
 public:
  explicit ProgressCtrl(QWidget* parent = nullptr);
  void SetRange32(int lo, int hi);
  void GetRange(int& lo, int& hi) const;
  int SetPos(int pos);  // answers the previous position
  int GetPos() const { return value(); }
  int OffsetPos(int delta);
  int SetStep(int step);
  // Advances by the step; past the upper end it starts again at the lower end.
  int StepIt();
  void SetMarquee(bool on);
  void SetSmooth(bool on) { smooth_ = on; }
  bool IsSmooth() const { return smooth_; }

 private:
  int step_ = 10;
  int lo_ = 0, hi_ = 100;
  bool smooth_ = false;
};

}  // namespace ui
