/*
 * Animates a band over a track of max_ units, one tick per call of Step, and scales it to pixels
 * only when painting. In each run the head first goes ahead alone, then both ends move together,
 * and at the end of the track the head waits while the tail catches up. Once the tail has arrived,
 * the direction flips and the same phases run the other way.
 */
#include "foundation/controls/snake_ctrl.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "ui/draw.h"

namespace foundation {

namespace {

// Strips of colour from `left` to `right`, one per step of the largest component change;
// equal colours give no strips.
void PaintBandGradient(QPainter& p, int left, int right, int height, COLORREF from, COLORREF to) {
  const int dr = int(GetRValue(to)) - GetRValue(from);
  const int dg = int(GetGValue(to)) - GetGValue(from);
  const int db = int(GetBValue(to)) - GetBValue(from);
  const int n = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  if (n == 0) return;
  const double width = double(right - left) / n;
  for (int i = 1; i <= n; ++i) {
    // Each strip starts where the one before it ended, as both edges come from the same formula,
    // so truncation leaves no gaps. Strips narrower than a pixel can come out empty and draw
    // nothing.
    const int x0 = int(left + (i - 1) * width);
    const int x1 = int(left + i * width);
    if (x0 < left || x1 > right) break;
    const QColor colour(int(GetRValue(from) + (i - 1) * double(dr) / n),
                        int(GetGValue(from) + (i - 1) * double(dg) / n),
                        int(GetBValue(from) + (i - 1) * double(db) / n));
    p.fillRect(x0, 0, x1 - x0, height, colour);
  }
}

}  // namespace

CEZSnakeCtrl::CEZSnakeCtrl(QWidget* parent) : QWidget(parent) {}

void CEZSnakeCtrl::Reset() {
  backward_ = false;
  head_ = 0;
  tail_ = 0;
}

void CEZSnakeCtrl::AdvanceTail() {
  // With the default length 40 and step 1, the tail first moves on the tick that brings the head
  // to 40. tailMoving_ overrides the distance test, so the tail also catches up when the snake is
  // longer than the track.
  const bool headFarEnough = backward_ ? max_ - head_ >= snakeLength_ : head_ >= snakeLength_;
  if (!tailMoving_ && !headFarEnough) return;
  tail_ = backward_ ? std::max(0, tail_ - step_) : std::min(max_, tail_ + step_);
}

void CEZSnakeCtrl::Step() {
  // This only schedules the repaint; painting happens later and sees the positions set below.
  update();
  if (backward_) {
    if (head_ > 0) {
      head_ = std::max(0, head_ - step_);
    } else {
      head_ = 0;
      if (!tailMoving_) {
        tailMoving_ = true;
        return;
      }
      if (tail_ <= 0) {
        tailMoving_ = false;
        backward_ = false;
        head_ = step_;
        return;
      }
    }
  } else {
    if (head_ < max_) {
      head_ = std::min(max_, head_ + step_);
    } else {
      head_ = max_;
      // The first tick at the end only sets the flag. With the defaults the tail then stands at 61
      // and needs 39 more ticks to reach 100.
      if (!tailMoving_) {
        tailMoving_ = true;
        return;
      }
      if (tail_ >= max_) {
        tailMoving_ = false;
        backward_ = true;
        head_ = max_ - step_;
        return;
      }
    }
  }
  AdvanceTail();
}

void CEZSnakeCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  // A track of zero or less counts as 1, which keeps the divisions below defined.
  const double track = max_ > 0 ? max_ : 1;
  const int headPx = int(double(w) * head_ / track);
  const int tailPx = int(double(w) * tail_ / track);
  const int left = backward_ ? headPx : tailPx;
  const int right = backward_ ? tailPx : headPx;
  const QColor background = ui::ToQColor(background_);
  p.fillRect(0, 0, std::max(0, left), h, background);
  p.fillRect(right, 0, std::max(0, w - right), h, background);
  // The head keeps its colour whichever way the snake runs.
  PaintBandGradient(p, left, right, h, backward_ ? headColour_ : tailColour_,
                    backward_ ? tailColour_ : headColour_);
}

}  // namespace foundation
