#pragma once
// The spin (up-down) control. Each step first sends UDN_DELTAPOS (a handler answering
// non-zero refuses it), then moves the position within the range (wrapping with Wrap),
// writes it into the buddy edit when SetBuddyInt is on, and sends WM_VSCROLL with
// SB_THUMBPOSITION and the position to the parent window (lParam = this control).
#include <QWidget>

#include "ui/message_map.h"

class QToolButton;

namespace ui {

struct NMUPDOWN : NotifyHeader {
  int iPos = 0;
  int iDelta = 0;
};

class SpinButton : public QWidget {
 public:
  explicit SpinButton(QWidget* parent = nullptr);

  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  // Sets the position (clamped) and, with SetBuddyInt, the buddy's text; no notification.
  int SetPos(int pos);
  // The position; with SetBuddyInt a valid number in the buddy counts.
  int GetPos() const;
  void SetBuddy(QWidget* buddy);
  QWidget* GetBuddy() const { return buddy_; }
  void SetBuddyInt(bool on) { buddyInt_ = on; }
  void SetWrap(bool on) { wrap_ = on; }
  // One step up (+1) or down (-1), as a click on an arrow does.
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WriteBuddy();
  QToolButton* up_;
  QToolButton* down_;
  QWidget* buddy_ = nullptr;
  int lower_ = 0, upper_ = 100, pos_ = 0;
  bool buddyInt_ = false, wrap_ = false;
};

}  // namespace ui
