/*
 * Draws a slider between a minus and a plus icon and turns its position into the thumbnail width.
 * Dragging, the wheel and presses on the icons reach OnSliderScroll through Notify and the
 * onScroll handler; it stores the width, rebuilds the caption and calls ApplyThumbSize(false) on
 * the host. An end code also starts a timer whose timeout calls ApplyThumbSize(true). Mouse moves
 * over either widget restart a second timer that keeps the caption visible.
 */
#include "filelist/thumb_size_ctrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

#include "app/settings/options.h"
#include "foundation/controls/alpha_icons.h"
#include "foundation/controls/theme.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/window.h"

namespace {

constexpr int kGradientWidth = 700;

// The bar's gradient continues under the control: it starts at the window's left edge.
void PaintBackground(QWidget* self, QPainter& dc, COLORREF pane) {
  const RECT client{0, 0, self->width(), self->height()};
  // Without the themed look the background is one flat system colour and `pane` is not used.
  if (!foundation::IsThemedLook()) {
    foundation::FillSolidRect(dc, client, ui::GetSysColor(ui::COLOR_BTNFACE));
    return;
  }
  foundation::FillSolidRect(dc, client, pane);
  // The window's left edge in this widget's coordinates. A control 500 pixels into the window gets
  // a gradient from -500 to 200, so it shows the part that belongs at its place.
  const int left = -self->mapTo(self->window(), QPoint(0, 0)).x();
  const RECT gradient{left, 0, left + kGradientWidth, self->height()};
  foundation::FillGradientRect(dc, gradient, foundation::GetThemedCaptionColor(), pane, true);
}

}  // namespace

// ------------------------------------------------------------------ CThumbSliderCtrl

CThumbSliderCtrl::CThumbSliderCtrl(QWidget* parent)
    : QWidget(parent),
      background_(foundation::GetPaneBackgroundColor()),
      thumbColour_(foundation::GetSelectionColor()),
      dragColour_(ui::GetSysColor(ui::COLOR_ACTIVECAPTION)),
      thumbBitmap_(ui::LoadAlphaIconImage(360, kThumbWidth, kThumbHeight)) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
  // area; PaintBackground does that first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt delivers moves only while a button is down, and onMouseMove would miss
  // plain hovering.
  setMouseTracking(true);
}

void CThumbSliderCtrl::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // The minimum is applied last, so it wins if the two ends are ever crossed.
  if (position_ > maximum_) position_ = maximum_;
  if (position_ < minimum_) position_ = minimum_;
  update();
}

void CThumbSliderCtrl::SetPos(int position, bool notify) {
  if (position < minimum_ || position > maximum_) return;
  position_ = position;
  update();
  if (notify) Notify(kEndScroll);
}

void CThumbSliderCtrl::Notify(int code) {
  if (onScroll) onScroll(code, position_);
}

RECT CThumbSliderCtrl::GetTrackRect() const {
  const int h = height();
  // Centres the track: a height of 15 puts it from 5 to 10. A control no taller than the track
  // starts it at 0.
  const int top = h <= kTrackHeight ? 0 : (h - kTrackHeight) / 2;
  return RECT{0, top, width(), top + kTrackHeight};
}

RECT CThumbSliderCtrl::GetThumbRect() const {
  const RECT track = GetTrackRect();
  const int span = track.right - kThumbWidth - track.left;
  const int range = maximum_ - minimum_;
  // The thumb's left edge travels over the track less the thumb's own width. With width 100, range
  // 25 to 160 and position 100, the span is 91 and x is int(75 / 135 * 91) = 50. An empty range
  // parks the thumb at the left instead of dividing by zero.
  const int x =
      range > 0 ? int(double(position_ - minimum_) / double(range) * double(span)) : track.left;
  const int top = (track.top + track.bottom) / 2 - kThumbHeight / 2;
  return RECT{track.left + x, top, track.left + x + kThumbWidth, top + kThumbHeight};
}

// Takes the x of the thumb's left edge, not of the pointer, so callers subtract dragOffset_ first.
// With width 100 and range 25 to 160, x 45 gives 25 + int(45 / 91 * 135) = 91, and from x 91 on
// the result is the maximum.
int CThumbSliderCtrl::PositionFromX(int x) const {
  const RECT track = GetTrackRect();
  if (x >= track.right - kThumbWidth) return maximum_;
  if (x <= track.left) return minimum_;
  const int span = track.right - kThumbWidth - track.left;
  if (span <= 0) return minimum_;
  return minimum_ + int(double(x) / double(span) * double(maximum_ - minimum_));
}

void CThumbSliderCtrl::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  PaintBackground(this, dc, background_);
  const RECT track = GetTrackRect();
  dc.setRenderHint(QPainter::Antialiasing, false);
  dc.setPen(QPen(ui::ToQColor(foundation::GetThemedHotTextColor()), 1));
  dc.setBrush(
      ui::ToQColor(foundation::BlendColor(background_, ui::GetSysColor(ui::COLOR_WINDOW), 0.5)));
  // The one-pixel outline is drawn one pixel beyond the rectangle's right and bottom edges, hence
  // the -1 in both sizes.
  dc.drawRoundedRect(
      QRect(track.left, track.top, track.right - track.left - 1, track.bottom - track.top - 1), 2,
      2);
  const RECT thumb = GetThumbRect();
  const RECT inner{thumb.left + 1, thumb.top + 2, thumb.right - 1, thumb.bottom - 2};
  // The fill lies under the thumb image and carries the colour that shows a drag; it also marks
  // the thumb when the image could not be loaded.
  foundation::FillSolidRect(dc, inner, dragging_ ? dragColour_ : thumbColour_);
  if (!thumbBitmap_.isNull())
    foundation::DrawBitmapAlphaBlend(dc, 0, 0, kThumbWidth, kThumbHeight, thumb.left, thumb.top,
                                     thumbBitmap_, foundation::kLookNormal, false, 255);
}

void CThumbSliderCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const RECT thumb = GetThumbRect();
  dragging_ = true;
  // The grab keeps moves and the release coming here when the pointer leaves the slider;
  // mouseReleaseEvent gives it back.
  grabMouse();
  dragStart_ = POINT{p.x(), p.y()};
  if (p.x() >= thumb.left && p.x() < thumb.right && p.y() >= thumb.top && p.y() < thumb.bottom) {
    // Keeping the distance from the thumb's left edge to the pointer stops the thumb from jumping
    // when the drag begins.
    dragOffset_ = p.x() - thumb.left;
    update();
    return;
  }
  // A click on the track jumps there, the thumb grabbed at its middle.
  dragOffset_ = kThumbWidth / 2;
  const int position = std::clamp(PositionFromX(p.x() - dragOffset_), minimum_, maximum_);
  if (position != position_) {
    position_ = position;
    update();
    Notify(kThumbTrack);
    // The position has already changed, so the release must send the end code even if the pointer
    // has not moved since the press.
    trackClick_ = true;
  }
}

void CThumbSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const int position = std::clamp(PositionFromX(event->position().toPoint().x() - dragOffset_),
                                    minimum_, maximum_);
    // Several pixels can map to the same position; the owner hears only of real changes.
    if (position != position_) {
      position_ = position;
      update();
      Notify(kThumbTrack);
    }
  }
  if (onMouseMove) onMouseMove();
}

void CThumbSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  releaseMouse();
  const QPoint p = event->position().toPoint();
  // A plain click on the thumb changes nothing and sends no end code.
  if (p.x() != dragStart_.x || p.y() != dragStart_.y || trackClick_) Notify(kEndScroll);
  // Repaints the thumb in its normal colour now that dragging_ is cleared.
  update();
  trackClick_ = false;
}

void CThumbSliderCtrl::wheelEvent(QWheelEvent* event) {
  event->accept();  // the wheel stops here
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  // One wheel event moves one step, whatever the size of its delta; a step past either end is
  // dropped.
  const int position = position_ + (delta < 0 ? -1 : 1);
  if (position < minimum_ || position > maximum_) return;
  position_ = position;
  update();
  Notify(kEndScroll);
}

// ------------------------------------------------------------------ CThumbSizeCtrl

CThumbSizeCtrl::CThumbSizeCtrl(IBrowser* host, QWidget* parent)
    : QWidget(parent), host_(host), slider_(new CThumbSliderCtrl(this)) {
  setObjectName("ThumbSizeCtrl");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  ui::SetControlId(slider_, kSliderId);
  slider_->setGeometry(0, 0, 100, 15);
  int width = 100;
  int maximum = 160;
  if (app::COptions* options = host_ ? host_->GetOptions() : nullptr) {
    auto thumbs = options->GetThumbnailOptions();
    width = thumbs.Access()->thumbWidth;
    maximum = thumbs.Access()->maxDisplayThumbSize;
  }
  // The range must come before the position, because SetPos ignores values outside it: a width of
  // 120 would be lost against the initial 0 to 100. A stored width outside the range leaves the
  // slider at the minimum, where SetRange pulled it.
  slider_->SetRange(kMinimumSize, maximum);
  slider_->SetPos(width, false);
  slider_->onScroll = [this](int code, int position) { OnSliderScroll(code, position); };
  slider_->onMouseMove = [this] { OnMouseMoved(); };
  plus_ = ui::LoadAlphaIconImage(362, 16, 16);
  minus_ = ui::LoadAlphaIconImage(361, 16, 16);
  UpdateCaption();

  captionTimer_.setSingleShot(true);
  captionTimer_.setInterval(kCaptionMs);
  connect(&captionTimer_, &QTimer::timeout, this, [this] {
    hover_ = false;
    update();
  });
  applyTimer_.setSingleShot(true);
  applyTimer_.setInterval(kApplyMs);
  connect(&applyTimer_, &QTimer::timeout, this, [this] {
    if (host_) host_->ApplyThumbSize(true);
  });
}

int CThumbSizeCtrl::MaxSize() const {
  return slider_->GetRangeMax();
}

void CThumbSizeCtrl::UpdateCaption() {
  // The square size is the starting value and stands when there are no options: position 120 then
  // reads 120x120.
  SIZE size{slider_->GetPos(), slider_->GetPos()};
  if (app::COptions* options = host_ ? host_->GetOptions() : nullptr)
    options->GetThumbnailOptions().Access()->GetThumbSize(&size, false);
  caption_ = QString::asprintf("%dx%d", int(size.cx), int(size.cy));
}

void CThumbSizeCtrl::Increase(int step) {
  const int position = slider_->GetPos();
  if (position >= MaxSize()) return;
  applyTimer_.stop();
  // The last step is cut to the end of the range: from 158 with step 5 and a maximum of 160 the
  // slider stops at 160. The position is set silently, then Notify reports it once as a finished
  // change.
  slider_->SetPos(std::min(position + step, MaxSize()), false);
  slider_->Notify(CThumbSliderCtrl::kEndScroll);
}

void CThumbSizeCtrl::Decrease(int step) {
  const int position = slider_->GetPos();
  // At the minimum there is nothing to take away, so no notification is sent and a pending apply
  // keeps running.
  if (position < kMinimumSize + 1) return;
  applyTimer_.stop();
  slider_->SetPos(std::max(position - step, kMinimumSize), false);
  slider_->Notify(CThumbSliderCtrl::kEndScroll);
}

void CThumbSizeCtrl::OnSliderScroll(int code, int position) {
  // A new change cancels the pending full apply; only an end code starts the wait again, so a drag
  // in progress is not interrupted by it.
  applyTimer_.stop();
  // The width is stored before UpdateCaption runs, since the caption asks the options for the
  // size.
  if (app::COptions* options = host_ ? host_->GetOptions() : nullptr)
    options->GetThumbnailOptions().Access()->thumbWidth = position;
  UpdateCaption();
  update();
  if (host_) host_->ApplyThumbSize(false);
  if (code == CThumbSliderCtrl::kEndScroll) applyTimer_.start();
}

void CThumbSizeCtrl::OnMouseMoved() {
  // Starting a running timer restarts it, so the caption goes one interval after the last move.
  // The repaint is needed only when the caption first appears.
  captionTimer_.start();
  if (!hover_) {
    hover_ = true;
    update();
  }
}

void CThumbSizeCtrl::resizeEvent(QResizeEvent*) {
  const int cx = width();
  const int cy = height();
  // The icons are 16 pixels high and centred. A control of 150 by 20 gets m = 2, minus from 50 to
  // 68, the slider from 68 to 130 and plus from 132 to 148.
  const int m = (cy - 16) / 2;
  captionRect_ = RECT{0, 0, 50, cy};
  minusRect_ = RECT{50, m, 68, m + 16};
  plusRect_ = RECT{cx - 18, m, cx - 2, m + 16};
  // In a very small control the sizes stop at 0 instead of turning negative.
  slider_->setGeometry(68, 2, std::max(cx - 88, 0), std::max(cy - 4, 0));
}

void CThumbSizeCtrl::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  PaintBackground(this, dc, foundation::GetPaneBackgroundColor());
  if (hover_) {
    dc.setFont(QApplication::font());
    dc.setPen(palette().color(QPalette::WindowText));
    dc.drawText(QRect(captionRect_.left, captionRect_.top, captionRect_.right - captionRect_.left,
                      captionRect_.bottom - captionRect_.top),
                Qt::AlignCenter | Qt::TextSingleLine, caption_);
  }
  if (!plus_.isNull())
    foundation::DrawBitmapAlphaBlend(dc, 0, 0, 16, 16, plusRect_.left, plusRect_.top, plus_,
                                     foundation::kLookNormal, false, 255);
  if (!minus_.isNull())
    foundation::DrawBitmapAlphaBlend(dc, 0, 0, 16, 16, minusRect_.left, minusRect_.top, minus_,
                                     foundation::kLookNormal, false, 255);
}

// Moves over the slider go to that child widget and arrive through its onMouseMove handler; both
// ways end in OnMouseMoved.
void CThumbSizeCtrl::mouseMoveEvent(QMouseEvent*) {
  OnMouseMoved();
}

void CThumbSizeCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Right and bottom edges are exclusive, so the minus area ends where the slider begins.
  auto in = [&](const RECT& r) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
  };
  if (in(plusRect_))
    Increase(1);
  else if (in(minusRect_))
    Decrease(1);
}
