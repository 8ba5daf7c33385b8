/*
 * Turns mouse input into slider positions and a separate right-button range, and paints the
 * control from a precomputed set of shades. The mouse handlers map x to a position through
 * PositionFromX, store the result and then report it through Tell to the nearest enclosing window.
 * Painting reads the stored value, the range and the left-drag flag, so a change to these is
 * followed by a repaint. ChannelRect is the base of the drawn geometry: thumb, tics and range are
 * all placed along it.
 */
#include "properties/audio/mac_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/messages.h"
#include "ui/window.h"

namespace {

using ui::SB_THUMBPOSITION;
using ui::SB_THUMBTRACK;
using ui::WM_HSCROLL;

constexpr int kStep = 51;
constexpr int kThumbWidth = 11;
constexpr int kChannelHeight = 4;

}  // namespace

// A component that would pass 255 keeps its value instead of stopping there: 204 becomes 255, but
// 205 stays 205. Components are judged one by one, so a bright colour can shift in hue.
QColor CMyMacSliderCtrl::Lighten(const QColor& c) {
  auto up = [](int v) { return v + kStep > 255 ? v : v + kStep; };
  return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

QColor CMyMacSliderCtrl::Darken(const QColor& c) {
  auto down = [](int v) { return v >= kStep ? v - kStep : v; };
  return QColor(down(c.red()), down(c.green()), down(c.blue()));
}

QColor CMyMacSliderCtrl::Midpoint(const QColor& a, const QColor& b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// light2 and dark2 are a second step from light1 and dark1, so those come first. Naming the Active
// group keeps the colours the same in an inactive window.
CMyMacSliderCtrl::Shades CMyMacSliderCtrl::MakeShades(const QPalette& palette) {
  Shades s;
  s.face = palette.color(QPalette::Active, QPalette::Button);
  s.light1 = Lighten(s.face);
  s.light2 = Lighten(s.light1);
  s.dark1 = Darken(s.face);
  s.dark2 = Darken(s.dark1);
  s.shadowMid = Midpoint(palette.color(QPalette::Active, QPalette::Dark),
                         palette.color(QPalette::Active, QPalette::Shadow));
  s.faceMid = Midpoint(s.face, palette.color(QPalette::Active, QPalette::Dark));
  s.highlight = palette.color(QPalette::Active, QPalette::Light);
  s.selection = palette.color(QPalette::Active, QPalette::Highlight);
  s.channel = palette.color(QPalette::Active, QPalette::Base);
  s.frame = palette.color(QPalette::Active, QPalette::WindowText);
  return s;
}

CMyMacSliderCtrl::CMyMacSliderCtrl(QWidget* parent) : ui::SliderCtrl(Qt::Horizontal, parent) {
  shades_ = MakeShades(palette());
  setMinimumHeight(22);
}

// Stores the ends as given, neither ordered nor clamped: the mouse handlers sort them beforehand,
// and DrawChannel paints no range unless start is below end.
void CMyMacSliderCtrl::SetSelection(int start, int end) {
  selStart_ = start;
  selEnd_ = end;
  update();
}

void CMyMacSliderCtrl::ClearSel() {
  SetSelection(0, 0);
}

// Leaves half a thumb plus one pixel free at both sides, so the thumb fits at either end: a width
// of 112 gives a channel 100 pixels wide from x = 6.
QRect CMyMacSliderCtrl::ChannelRect() const {
  const int half = kThumbWidth / 2 + 1;
  const int y = height() / 2 - kChannelHeight / 2;
  return QRect(half, y, std::max(0, width() - 2 * half), kChannelHeight);
}

// Centres the thumb on its value along the channel. With that channel and a range of 0 to 49,
// value 49 puts the centre at 106 and the thumb on 101 to 111. The span of at least 1 avoids
// dividing by zero for an empty range.
QRect CMyMacSliderCtrl::ThumbRect() const {
  const QRect channel = ChannelRect();
  const int span = std::max(1, maximum() - minimum());
  const int x =
      channel.left() + int(std::lround(double(value() - minimum()) * channel.width() / span));
  const int h = std::min(height() - 2, 19);
  return QRect(x - kThumbWidth / 2, (height() - h) / 2, kThumbWidth, h);
}

// Measures over the whole control, not the channel. With a range of 0 to 49 and a width of 100, x
// = 59 gives 28.91 and so 28, or 29 with `nearest`; x = 2 gives 0.98, which the rounding to one
// decimal lifts to 1. The clamp is needed because a drag can leave the control.
int CMyMacSliderCtrl::PositionFromX(int x, bool nearest) const {
  const int w = std::max(1, width());
  const double at = double(maximum() - minimum()) / w * x + minimum();
  const int pos = nearest ? int(std::lround(at)) : int(std::round(at * 10.0) / 10.0);
  return std::clamp(pos, minimum(), maximum());
}

// Only the nearest ancestor with a window gets the message; if there is none, it is dropped.
void CMyMacSliderCtrl::Tell(UINT message, WPARAM wParam, bool post) {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (ui::Window* window = ui::Window::FromWidget(w)) {
      // The pointer becomes a QWidget pointer before it becomes an integer, so the receiver must
      // read it back as one.
      const LPARAM self = LPARAM(static_cast<QWidget*>(this));
      if (post)
        window->PostMessage(message, wParam, self);
      else
        window->SendMessage(message, wParam, self);
      return;
    }
  }
}

void CMyMacSliderCtrl::mousePressEvent(QMouseEvent* event) {
  const int x = int(event->position().x());
  if (event->button() == Qt::LeftButton) {
    leftDrag_ = 1;
    moved_ = 0;
    SetPos(PositionFromX(x, false));
    // Reads value() again, so the message carries what the slider has stored. The position travels
    // in the high word and has 16 bits.
    Tell(WM_HSCROLL, MAKELONG(WORD(SB_THUMBTRACK), WORD(value())), false);
    update();
  } else if (event->button() == Qt::RightButton) {
    rightDrag_ = 1;
    rightMoved_ = 0;
    rightAnchor_ = PositionFromX(x, false);
  }
  event->accept();  // the middle button does nothing
}

void CMyMacSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
  const int x = int(event->position().x());
  if (leftDrag_) {
    moved_ = 1;
    SetPos(PositionFromX(x, false));
    Tell(WM_HSCROLL, MAKELONG(WORD(SB_THUMBTRACK), WORD(value())), false);
    update();
  } else if (rightDrag_) {
    rightMoved_ = 1;
    // The moving end is rounded where the anchor was truncated: with a range of 0 to 49 and a
    // width of 100, a press at x = 59 and a move to 61 select 28 to 30.
    const int end = PositionFromX(x, true);
    SetSelection(std::min(rightAnchor_, end), std::max(rightAnchor_, end));
  }
  event->accept();
}

void CMyMacSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const int x = int(event->position().x());
  if (event->button() == Qt::LeftButton && leftDrag_) {
    leftDrag_ = 0;
    moved_ = 0;
    SetPos(PositionFromX(x, false));
    Tell(WM_HSCROLL, MAKELONG(WORD(SB_THUMBTRACK), WORD(value())), true);
    Tell(WM_HSCROLL, MAKELONG(WORD(SB_THUMBPOSITION), WORD(value())), true);
    update();
  } else if (event->button() == Qt::RightButton && rightDrag_) {
    rightDrag_ = 0;
    // Without a move the end is where the button came up: a click gives an empty selection.
    const int end = PositionFromX(x, !rightMoved_ ? false : true);
    rightMoved_ = 0;
    SetSelection(std::min(rightAnchor_, end), std::max(rightAnchor_, end));
    // Comes after the range is stored, since the message carries no ends: the receiver has to ask
    // GetSelStart and GetSelEnd.
    Tell(kSelectionChanged, 0, true);
  }
  event->accept();
}

void CMyMacSliderCtrl::wheelEvent(QWheelEvent* event) {
  event->accept();  // the wheel does not move the thumb
}

void CMyMacSliderCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Tics are the platform's; thumb and channel are ours.
  if (tickPosition() != NoTicks && tickInterval() > 0) {
    const QRect channel = ChannelRect();
    const int span = std::max(1, maximum() - minimum());
    painter.setPen(shades_.frame);
    // The test for an interval above 0 keeps this loop finite.
    for (int v = minimum(); v <= maximum(); v += tickInterval()) {
      const int x = channel.left() + (v - minimum()) * channel.width() / span;
      if (tickPosition() & TicksAbove) painter.drawLine(x, 0, x, 2);
      if (tickPosition() & TicksBelow) painter.drawLine(x, height() - 3, x, height() - 1);
    }
  }
  DrawChannel(painter, shades_);
  Shades thumb = shades_;
  if (leftDrag_) {
    // The pressed thumb is drawn one step darker.
    QPalette darker = palette();
    // MakeShades derives the whole set from the darker face: a component of 200 becomes 149, with
    // light1 at 200 and dark1 at 98. shades_ is left alone, so the channel does not change.
    darker.setColor(QPalette::Active, QPalette::Button, Darken(shades_.face));
    thumb = MakeShades(darker);
  }
  DrawThumb(painter, thumb);
}

void CMyMacSliderCtrl::DrawChannel(QPainter& painter, const Shades& s) {
  const QRect channel = ChannelRect();
  if (channel.width() <= 3) return;
  // Stays off for DrawThumb too, which gets the same painter.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(s.faceMid);
  painter.drawLine(channel.left() - 1, channel.top() - 1, channel.right(), channel.top() - 1);
  painter.drawLine(channel.left() - 1, channel.top() - 1, channel.left() - 1, channel.bottom());
  painter.setPen(s.highlight);
  painter.drawLine(channel.left(), channel.bottom() + 1, channel.right() + 1, channel.bottom() + 1);
  painter.drawLine(channel.right() + 1, channel.top(), channel.right() + 1, channel.bottom() + 1);
  painter.setPen(s.shadowMid);
  painter.setBrush(isEnabled() ? s.channel : s.face);
  painter.drawRoundedRect(channel.adjusted(0, 0, -1, -1), 2, 2);
  if (selStart_ < selEnd_) {
    const int span = std::max(1, maximum() - minimum());
    auto scaled = [&](int v) { return channel.left() + (v - minimum()) * channel.width() / span; };
    const int left = scaled(selStart_) + 1;
    // At the maximum the fill must stop inside the outline: with a channel of 100 pixels from x =
    // 6, the usual rule would give 107, past the last channel pixel at 105; this gives 104.
    const int right = selEnd_ == maximum() ? scaled(selEnd_) - 2 : scaled(selEnd_) + 1;
    if (right > left)
      painter.fillRect(
          QRect(QPoint(left, channel.top() + 2 - 1), QPoint(right, channel.bottom() - 1)),
          s.selection);
  }
}

void CMyMacSliderCtrl::DrawThumb(QPainter& painter, const Shades& s) {
  const QRect r = ThumbRect();
  const TickPosition ticks = tickPosition();
  if (ticks == TicksBothSides) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.face);
    painter.drawRoundedRect(r, 2, 2);
    painter.setPen(s.light1);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(s.dark1);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    // The corners come last, over the lines that meet there: lightest at top left, darkest at
    // bottom right, and the plain face where light and dark join.
    painter.setPen(s.light2);
    painter.drawPoint(r.topLeft());
    painter.setPen(s.dark2);
    painter.drawPoint(r.bottomRight());
    painter.setPen(s.face);
    painter.drawPoint(r.topRight());
    painter.drawPoint(r.bottomLeft());
  } else {
    // A shape pointing up with tics on top, else down.
    const bool up = ticks == TicksAbove;
    // Both the point's offset from the left and its height, so its sides slope at 45 degrees; a
    // width of 11 gives 5.
    const int tip = r.width() / 2;
    QPainterPath path;
    if (up) {
      path.moveTo(r.left() + tip, r.top());
      path.lineTo(r.right(), r.top() + tip);
      path.lineTo(r.right(), r.bottom());
      path.lineTo(r.left(), r.bottom());
      path.lineTo(r.left(), r.top() + tip);
    } else {
      path.moveTo(r.left(), r.top());
      path.lineTo(r.right(), r.top());
      path.lineTo(r.right(), r.bottom() - tip);
      path.lineTo(r.left() + tip, r.bottom());
      path.lineTo(r.left(), r.bottom() - tip);
    }
    path.closeSubpath();
    painter.setPen(s.frame);
    painter.setBrush(s.face);
    painter.drawPath(path);
    if (r.width() > 5) {
      painter.setPen(s.light1);
      painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
      painter.setPen(s.dark1);
      painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - tip);
    }
  }
  if (isEnabled() && r.width() > 5) {
    // Grip lines.
    const int top = r.top() + 5, bottom = r.bottom() - 5;
    std::vector<int> lightAt = {1, 3};
    std::vector<int> darkAt = {2, 4};
    if (r.width() > 9) {
      lightAt.insert(lightAt.end(), {5, 7});
      darkAt.push_back(6);
    }
    // Light and dark lines alternate, at 1, 3, 5, 7 and 2, 4, 6 for the 11-pixel thumb, which
    // makes the grip look ridged.
    for (int dx : lightAt) {
      painter.setPen(s.light1);
      painter.drawLine(r.left() + dx, top, r.left() + dx, bottom);
      painter.setPen(s.light2);
      painter.drawPoint(r.left() + dx, top - 1);
    }
    painter.setPen(s.dark2);
    for (int dx : darkAt) painter.drawLine(r.left() + dx, top, r.left() + dx, bottom + 1);
  }
}
