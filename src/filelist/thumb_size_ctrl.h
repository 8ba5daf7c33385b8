#pragma once
// The thumbnail-size control at the right end of the file list's tool bar: a minus icon, a
// slider and a plus icon, with the size "%dx%d" shown while the mouse moves over it. Moving
// the slider writes the thumbnail width into the window's options at once and lets the
// window relayout its list; half a second after a change ends the window applies the size
// fully.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/wintypes.h"

class IBrowser;

// A plain horizontal slider drawn by itself: a rounded track and a small thumb.
class CThumbSliderCtrl : public QWidget {
 public:
  // The codes of Notify.
  static constexpr int kThumbTrack = 5;  // the position moves under the mouse
  static constexpr int kEndScroll = 8;   // a change is complete
  static constexpr int kThumbWidth = 9;
  static constexpr int kThumbHeight = 12;
  static constexpr int kTrackHeight = 5;

  explicit CThumbSliderCtrl(QWidget* parent);

  // Stores both ends and pulls the position into the range.
  void SetRange(int minimum, int maximum);
  // A position outside the range is ignored; with `notify` the end notification follows.
  void SetPos(int position, bool notify);
  int GetPos() const { return position_; }
  int GetRangeMin() const { return minimum_; }
  int GetRangeMax() const { return maximum_; }
  bool IsDragging() const { return dragging_; }
  // Tells the owner (code, position).
  void Notify(int code);

  // Geometry in client coordinates.
  RECT GetTrackRect() const;
  RECT GetThumbRect() const;
  int PositionFromX(int x) const;

  // The owner's handlers: scroll notifications, and every mouse move over the slider.
  std::function<void(int code, int position)> onScroll;
  std::function<void()> onMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  COLORREF background_;
  COLORREF thumbColour_;
  COLORREF dragColour_;
  QImage thumbBitmap_;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  POINT dragStart_{};
  bool dragging_ = false;
  bool trackClick_ = false;
  int dragOffset_ = 0;
};

class CThumbSizeCtrl : public QWidget {
 public:
  static constexpr int kSliderId = 1924;
  static constexpr int kPreferredWidth = 150;
  static constexpr int kMinimumSize = 25;
  static constexpr int kCaptionMs = 1000;  // the caption stays after the last move
  static constexpr int kApplyMs = 500;     // the full application after the last change

  // `host` gives the options and applies the size; the control lives inside `parent`.
  CThumbSizeCtrl(IBrowser* host, QWidget* parent);

  int GetPreferredWidth() const { return kPreferredWidth; }
  void Increase(int step);
  void Decrease(int step);

  CThumbSliderCtrl* GetSlider() { return slider_; }
  bool IsCaptionShown() const { return hover_; }
  QString GetCaption() const { return caption_; }
  RECT GetPlusRect() const { return plusRect_; }
  RECT GetMinusRect() const { return minusRect_; }
  bool IsApplyPending() const { return applyTimer_.isActive(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The slider's notification: the width goes into the options, the window relayouts.
  void OnSliderScroll(int code, int position);
  void OnMouseMoved();
  void UpdateCaption();
  int MaxSize() const;

  IBrowser* host_;
  CThumbSliderCtrl* slider_;
  QImage plus_;
  QImage minus_;
  QString caption_;
  RECT captionRect_{};
  RECT minusRect_{};
  RECT plusRect_{};
  bool hover_ = false;
  QTimer captionTimer_;
  QTimer applyTimer_;
};
