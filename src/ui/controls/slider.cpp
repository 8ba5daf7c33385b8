/*
 * Translates Qt slider actions into Windows scroll codes and sends them as scroll messages, and
 * gives a progress bar the classic position and step calls. In the slider, an action first leaves
 * its code in lastCode_, and the value change that follows sends it. Range and position calls
 * raise quiet_ so that they send nothing. The progress bar keeps its own copy of the range,
 * because marquee mode overwrites the one in the widget.
 */
#include "ui/controls/slider.h"

#include <QScrollBar>

#include "ui/messages.h"
#include "ui/window.h"

namespace ui {

int ScrollCodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
      return SB_THUMBTRACK;
    default:
      return -1;
  }
}

// The connection ends with `bar`, but `window` is kept as a bare pointer and must outlive it.
void ForwardVerticalScroll(QScrollBar* bar, Window* window, std::function<int()> position) {
  QObject::connect(bar, &QScrollBar::actionTriggered, bar,
                   [bar, window, position = std::move(position)](int action) {
                     const int code = ScrollCodeOf(action);
                     if (code < 0) return;
                     // When actionTriggered fires, Qt has moved the slider position but not yet
                     // the value, so this is where the action wants to go.
                     const int track = bar->sliderPosition();
                     window->SendMessage(WM_VSCROLL,
                                         WPARAM(WORD(code)) | (WPARAM(WORD(track)) << 16), 0);
                     // Must come after the message: the window has scrolled by then, and the bar
                     // takes up its real position.
                     bar->setSliderPosition(position());
                   });
}

SliderCtrl::SliderCtrl(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
  // Runs before valueChanged. A page step thus sends SB_PAGEDOWN and then SB_ENDSCROLL, while a
  // drag sends SB_THUMBTRACK until the release ends it.
  connect(this, &QSlider::actionTriggered, this, [this](int action) {
    const int code = ScrollCodeOf(action);
    lastCode_ = code < 0 ? SB_THUMBTRACK : code;
  });
  connect(this, &QSlider::valueChanged, this, [this] {
    if (quiet_) return;
    Send(lastCode_);
    if (lastCode_ != SB_THUMBTRACK) Send(SB_ENDSCROLL);
    lastCode_ = SB_THUMBTRACK;
  });
  connect(this, &QSlider::sliderReleased, this, [this] {
    Send(SB_THUMBPOSITION);
    Send(SB_ENDSCROLL);
  });
}

void SliderCtrl::SetRange(int lo, int hi) {
  // Narrowing the range can move the value, and that would look like a change by the user.
  ++quiet_;
  setRange(lo, hi);
  --quiet_;
}

void SliderCtrl::SetPos(int pos) {
  ++quiet_;
  setValue(pos);
  --quiet_;
}

void SliderCtrl::SetTicFreq(int freq) {
  setTickInterval(freq);
  setTickPosition(freq > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
}

void SliderCtrl::Send(int code) {
  const UINT msg = orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
  // The nearest ancestor that belongs to a Window gets the message; without one it is dropped.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) {
      window->SendMessage(msg, MAKELONG(WORD(code), WORD(value())),
                          LPARAM(static_cast<QWidget*>(this)));
      return;
    }
  }
}

ProgressCtrl::ProgressCtrl(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void ProgressCtrl::SetRange32(int lo, int hi) {
  lo_ = lo;
  hi_ = hi;
  setRange(lo, hi);
}

void ProgressCtrl::GetRange(int& lo, int& hi) const {
  lo = lo_;
  hi = hi_;
}

int ProgressCtrl::SetPos(int pos) {
  const int old = value();
  // std::clamp requires lo_ <= hi_, so the range must not be set upside down.
  setValue(std::clamp(pos, lo_, hi_));
  return old;
}

int ProgressCtrl::OffsetPos(int delta) {
  return SetPos(value() + delta);
}

int ProgressCtrl::SetStep(int step) {
  const int old = step_;
  step_ = step;
  return old;
}

int ProgressCtrl::StepIt() {
  const int old = value();
  int next = old + step_;
  // With range 0 to 100 and step 10, 95 goes to 105 and wraps to 5, while 90 goes to 100 and stays
  // there.
  if (next > hi_) next = lo_ + (next - hi_);  // wraps round as the control does
  setValue(std::clamp(next, lo_, hi_));
  return old;
}

void ProgressCtrl::SetMarquee(bool on) {
  // Qt shows a busy indicator when both limits are 0; lo_ and hi_ bring the real range back
  // afterwards.
  if (on)
    setRange(0, 0);
  else
    setRange(lo_, hi_);
}

}  // namespace ui
