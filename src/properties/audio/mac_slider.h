#pragma once
// CMyMacSliderCtrl: a horizontal slider that draws its own thumb and channel in soft 3-D
// shades of the button face, jumps to the clicked position (thumb-track messages while the
// left button drags, thumb-track then thumb-position at its release, to the parent window),
// and lets the right button drag a selection range (WM_USER+1 to the parent at its release).
#include <QColor>
#include <QRect>

#include "platform/wintypes.h"
#include "ui/controls/slider.h"

class CMyMacSliderCtrl : public ui::SliderCtrl {
 public:
  // The colours the control draws with, derived from the palette at construction.
  struct Shades {
    QColor face, light1, light2, dark1, dark2, shadowMid, faceMid, highlight;
    QColor selection, channel, frame;
  };
  static constexpr UINT kSelectionChanged = 0x401;  // WM_USER+1

  explicit CMyMacSliderCtrl(QWidget* parent = nullptr);

  // The right-button selection (start < end when there is one).
  int GetSelStart() const { return selStart_; }
  int GetSelEnd() const { return selEnd_; }
  void SetSelection(int start, int end);
  void ClearSel();
  const Shades& GetShades() const { return shades_; }

  // The rules of the shades: +51 per component unless that passes 255, -51 per component of
  // at least 51, and the midpoint rounded down.
  static QColor Lighten(const QColor& c);
  static QColor Darken(const QColor& c);
  static QColor Midpoint(const QColor& a, const QColor& b);
  static Shades MakeShades(const QPalette& palette);

  // Where the channel and the thumb are drawn.
  QRect ChannelRect() const;
  QRect ThumbRect() const;
  // The position under a client x: (max - min) / width * x + min, rounded to one decimal and
  // truncated (`nearest`: rounded to the nearest integer).
  int PositionFromX(int x, bool nearest) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Tell(UINT message, WPARAM wParam, bool post);
  void DrawChannel(QPainter& painter, const Shades& shades);
  void DrawThumb(QPainter& painter, const Shades& shades);

  Shades shades_;
  int selStart_ = 0, selEnd_ = 1;
  int leftDrag_ = 0, moved_ = 0;
  int rightDrag_ = 0, rightMoved_ = 0;
  int rightAnchor_ = 0;
};
