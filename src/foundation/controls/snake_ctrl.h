#pragma once
// CEZSnakeCtrl: a busy indicator. A coloured band (the "snake") runs back and forth across the
// control; its owner advances it from its own timer with Step().
#include <QWidget>

#include "platform/wintypes.h"

namespace foundation {

class CEZSnakeCtrl : public QWidget {
 public:
  explicit CEZSnakeCtrl(QWidget* parent = nullptr);

  void SetSnakeLength(int n) { snakeLength_ = n; }
  void SetBkColor(COLORREF colour) { background_ = colour; }
  void SetStep(int n) { step_ = n; }
  void SetMax(int trackLength) { max_ = trackLength; }
  void SetColors(COLORREF tail, COLORREF head) {
    tailColour_ = tail;
    headColour_ = head;
  }
  void Reset();
  // One tick of the owner's timer: repaints and advances the head, then the tail.
  void Step();

  int GetHead() const { return head_; }
  int GetTail() const { return tail_; }
  bool IsBackward() const { return backward_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Moves the tail one step the way the head runs.
  void AdvanceTail();

  bool tailMoving_ = false;
  bool backward_ = false;
  int step_ = 1;
  int head_ = 0;
  int tail_ = 0;
  int snakeLength_ = 40;
  int max_ = 100;
  COLORREF background_ = 0xFFFFFF;
  COLORREF tailColour_ = 255;
  COLORREF headColour_ = 0xFFFF00;
};

}  // namespace foundation
