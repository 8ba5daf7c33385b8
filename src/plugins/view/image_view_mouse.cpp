// The interaction of the display control: panning, the selection rectangle with its eight
// handles, tool modes, cursors, auto-scrolling at the window edge and the animation timer.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "plugins/view/image_view_decode.h"
#include "plugins/view/magnify_window.h"
#include "ui/dialog.h"
#include "ui/messages.h"

namespace plugins {
namespace {

constexpr int kHandleSize = 8;

RECT Normalized(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// Right and bottom lie outside the rectangle. One with crossed sides counts as empty too, so a
// band still being dragged has to go through Normalized first.
bool IsEmptyRect(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// QRect takes both corner points as inside, hence the minus 1: left 10 and right 20 give a width
// of 10.
QRect ToQRect(const RECT& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

UINT KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

}  // namespace

UINT ImageView::KeysNow() const {
  return KeysOf(QApplication::mouseButtons(), QApplication::keyboardModifiers());
}

// ---- Qt's mouse events as the view's operations --------------------------------------------

void ImageView::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const UINT keys = KeysOf(e->buttons(), e->modifiers());
  switch (e->button()) {
    case Qt::LeftButton:
      OnButtonDown(p.x(), p.y(), keys);
      break;
    case Qt::RightButton:
      SendNotify(ui::NM_RCLICK);
      OnMouseMove(p.x(), p.y(), keys);
      break;
    default:
      OnMouseMove(p.x(), p.y(), keys);
      break;
  }
}

void ImageView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const UINT keys = KeysOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) {
    OnButtonUp(p.x(), p.y(), keys);
    return;
  }
  if (e->button() == Qt::RightButton) {
    // The host shows its context menu where the pointer is.
    if (auto* host = ui::Window::FromWidget(host_)) {
      const QPoint g = mapToGlobal(p);
      host->SendMessage(ui::WM_CONTEXTMENU, WPARAM(this),
                        LPARAM(MAKELONG(WORD(g.x()), WORD(g.y()))));
    }
  }
  OnMouseMove(p.x(), p.y(), keys);
}

void ImageView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FollowWithMagnifier(p);
  // OnMouseMove ends by choosing a cursor, so the pointer has to be hidden after it.
  OnMouseMove(p.x(), p.y(), KeysOf(e->buttons(), e->modifiers()));
  // The floating magnifier stands in for the pointer.
  if (magnifierWnd_ && !magnifier_.docked) SetCursorKind(CursorKind::None);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* e) {
  // A left double click starts no drag: OnButtonDown is not called and anchor_ keeps the 0x7FFF
  // set at the last release. Another button is taken as a plain press.
  if (e->button() == Qt::LeftButton)
    SendNotify(ui::NM_DBLCLK);
  else
    mousePressEvent(e);
}

void ImageView::leaveEvent(QEvent*) {
  // The magnifier hides the pointer while it follows it; leaving shows it again.
  if (cursorKind_ == CursorKind::None) SetCursorKind(CursorKind::Arrow);
}

void ImageView::SendNotify(int code) {
  auto* host = ui::Window::FromWidget(host_);
  if (!host) return;
  ui::NotifyHeader header;
  header.from = this;
  header.idFrom = GetDlgCtrlID();
  header.code = code;
  host->SendMessage(ui::WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
}

// ---- the operations ------------------------------------------------------------------------

void ImageView::OnButtonDown(int x, int y, UINT keys) {
  anchor_ = POINT{x, y};
  handle_ = handlesShown_ ? HandleAt(x, y) : 0;
  // A press may become either a pan or a selection. Panning is assumed here if the picture scrolls
  // and neither Shift, selection mode nor the zoom tool speaks against it; OnMouseMove takes it
  // back once a selection starts.
  if (IsScrollable() && !selectionMode_ && !(keys & MK_SHIFT) && tool_ != Tool::Zoom) {
    panning_ = true;
    last_ = POINT{x, y};
    SetCapture();
  }
  OnMouseMove(x, y, keys | MK_LBUTTON);
}

void ImageView::OnMouseMove(int x, int y, UINT keys) {
  // The pointer must travel this far on one axis before a press counts as a drag; with a start
  // distance of 10 that is 20 pixels. An anchor_.x of 0x7FFF means that no press is in progress.
  const int drag = 2 * QApplication::startDragDistance();
  const bool dragging = selectionEnabled_ && image_ && (keys & MK_LBUTTON) && anchor_.x != 0x7FFF &&
                        (std::abs(x - anchor_.x) >= drag || std::abs(y - anchor_.y) >= drag);
  const bool shift = keys & MK_SHIFT;
  // Where the picture scrolls, a plain drag pans, so a selection needs Shift, the selection mode
  // or the select tool. With the zoom tool it needs Shift.
  if (dragging && !selecting_ && (tool_ != Tool::Zoom || shift) &&
      (selectionMode_ || !IsScrollable() || shift || tool_ == Tool::Select)) {
    if (!handle_) {
      // The old frame is computed from selection_, so it is marked for repainting before
      // selection_ is emptied.
      EraseBand(GetSelectionRect(0));
      selection_ = RECT{};
      band_ = RECT{anchor_.x, anchor_.y, anchor_.x, anchor_.y};
    } else {
      // The handle moves by the whole motion since the button went down.
      band_ = GetSelectionRect(0);
      last_ = anchor_;
    }
    selectionMode_ = false;
    selecting_ = true;
    panning_ = false;
    SetCapture();
  }
  if (selecting_) {
    EraseBand(band_);
    if (handle_)
      MoveHandle(x - last_.x, y - last_.y);
    else
      band_ = RECT{anchor_.x, anchor_.y, x, y};
    // The margin of 5 covers the handles, which reach 4 pixels beyond the band, and one pixel
    // more.
    update(ToQRect(Normalized(band_)).adjusted(-5, -5, 5, 5));
  }
  const bool rightPan = (keys & MK_RBUTTON) && tool_ != Tool::None;
  // The picture follows the pointer: a move from x 100 to 90 scrolls by +10. The left button pans
  // without a tool, the right one with a tool.
  if (((panning_ && tool_ == Tool::None) || rightPan) && last_.x != 0x7FFF &&
      (x != last_.x || y != last_.y))
    ScrollBy(last_.x - x, last_.y - y);
  // Mouse moves stop coming while the pointer rests at the edge, so a timer goes on scrolling. The
  // autoScrolling_ flag keeps further moves from starting it again.
  if (IsScrollable() && selecting_ && !autoScrolling_ &&
      (x <= 1 || x >= width() - 2 || y <= 1 || y >= height() - 2)) {
    autoScrolling_ = true;
    SetTimer(kAutoScrollTimer, 30);
  }
  UpdateCursor(x, y, keys);
  // Stored last, because MoveHandle and ScrollBy above need the distance from the previous
  // position.
  last_ = POINT{x, y};
}

void ImageView::OnButtonUp(int x, int y, UINT keys) {
  if (panning_) {
    panning_ = false;
    if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
    UpdateCursor(x, y, keys);
  }
  if (!selecting_) {
    // No band was drawn, so this release acts on the existing selection. Outside it, a picture
    // that scrolls keeps the selection, since the press may have been a pan, unless Shift or the
    // select tool is in use.
    if (!IsEmptyRect(selection_)) {
      if (IsPointInSelection(x, y))
        OnClickInSelection();
      else if ((keys & MK_SHIFT) || !IsScrollable() || tool_ == Tool::Select)
        ClearSelection();
    }
  } else {
    if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
    EraseBand(band_);
    if (handle_)
      MoveHandle(x - last_.x, y - last_.y);
    else
      band_ = RECT{anchor_.x, anchor_.y, x, y};
    selecting_ = false;
    autoScrolling_ = false;
    KillTimer(kAutoScrollTimer);
    // The band in zoomed-image coordinates, kept inside the picture.
    const SIZE zoomed = GetZoomedSize();
    RECT r = Normalized(band_);
    // A band edge at 50 with scroll_.x at 200 lies at 250 in the zoomed picture; at zoom 2 that
    // becomes image column 125 below.
    r.left = std::clamp<LONG>(r.left + scroll_.x, 0, zoomed.cx);
    r.right = std::clamp<LONG>(r.right + scroll_.x, 0, zoomed.cx);
    r.top = std::clamp<LONG>(r.top + scroll_.y, 0, zoomed.cy);
    r.bottom = std::clamp<LONG>(r.bottom + scroll_.y, 0, zoomed.cy);
    // A band of at most 2 zoomed pixels both ways is taken as no selection; being larger in one
    // direction is enough.
    if (r.right - r.left > 2 || r.bottom - r.top > 2) {
      // Kept in image pixels, so that the selection stays on the same part of the picture when
      // zoom or scroll position changes.
      selection_ = RECT{LONG(std::lround(r.left / zoom_)), LONG(std::lround(r.top / zoom_)),
                        LONG(std::lround(r.right / zoom_)), LONG(std::lround(r.bottom / zoom_))};
      update();
      OnSelectionMade();
    } else {
      ClearSelection();
    }
    UpdateCursor(x, y, keys);
  }
  anchor_ = POINT{0x7FFF, 0x7FFF};
  handle_ = 0;
}

void ImageView::ClearSelection() {
  if (selecting_ || selectionMode_) {
    EraseBand(band_);
    selecting_ = false;
    selectionMode_ = false;
    RecomputeCursor();
  }
  EraseBand(GetSelectionRect(0));
  selection_ = RECT{};
  band_ = RECT{};
  anchor_ = POINT{0x7FFF, 0x7FFF};
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
}

// Mode 1 gives image pixels, 0 window pixels and other values zoomed pixels without the scroll
// offset. A left edge of 125 at zoom 2 with scroll_.x at 200 gives 125, 50 and 250.
RECT ImageView::GetSelectionRect(int mode) const {
  if (mode == 1) return selection_;
  RECT r{LONG(std::lround(selection_.left * zoom_)), LONG(std::lround(selection_.top * zoom_)),
         LONG(std::lround(selection_.right * zoom_)), LONG(std::lround(selection_.bottom * zoom_))};
  if (mode == 0) {
    r.left -= scroll_.x;
    r.right -= scroll_.x;
    r.top -= scroll_.y;
    r.bottom -= scroll_.y;
  }
  return r;
}

RECT ImageView::GetDragRect(int mode) const {
  if (anchor_.x == 0x7FFF) return RECT{};
  const SIZE zoomed = const_cast<ImageView*>(this)->GetZoomedSize();
  RECT r = Normalized(RECT{anchor_.x, anchor_.y, last_.x + scroll_.x, last_.y + scroll_.y});
  r.left = std::clamp<LONG>(r.left, 0, zoomed.cx);
  r.right = std::clamp<LONG>(r.right, 0, zoomed.cx);
  r.top = std::clamp<LONG>(r.top, 0, zoomed.cy);
  r.bottom = std::clamp<LONG>(r.bottom, 0, zoomed.cy);
  if (mode == 0) {
    r.right -= scroll_.x;
    r.bottom -= scroll_.y;
  } else if (mode == 1 && zoom_ > 0) {
    r = RECT{LONG(std::lround(r.left / zoom_)), LONG(std::lround(r.top / zoom_)),
             LONG(std::lround(r.right / zoom_)), LONG(std::lround(r.bottom / zoom_))};
  }
  return r;
}

bool ImageView::IsPointInSelection(int x, int y) const {
  if (IsEmptyRect(selection_)) return false;
  const RECT r = GetSelectionRect(0);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// ---- drawing the selection ------------------------------------------------------------------

RECT ImageView::HandleRect(const RECT& band, int handle) const {
  const RECT r = Normalized(band);
  const LONG xs[3] = {r.left, (r.left + r.right) / 2, r.right};
  const LONG ys[3] = {r.top, (r.top + r.bottom) / 2, r.bottom};
  // 1 2 3 / 4 . 5 / 6 7 8
  static constexpr int kColumn[9] = {0, 0, 1, 2, 0, 2, 0, 1, 2};
  static constexpr int kRow[9] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
  // Handle 5 takes column 2 and row 1, the middle of the right side. Entry 0 of the tables is a
  // filler, as handles count from 1.
  const LONG cx = xs[kColumn[handle]], cy = ys[kRow[handle]];
  return RECT{cx - kHandleSize / 2, cy - kHandleSize / 2, cx + kHandleSize / 2,
              cy + kHandleSize / 2};
}

// Handles of a small selection overlap; the lowest number then wins. 0 stands for no handle, which
// the callers use as false.
int ImageView::HandleAt(int x, int y) const {
  if (IsEmptyRect(selection_)) return 0;
  const RECT band = GetSelectionRect(0);
  for (int h = 1; h <= 8; ++h) {
    const RECT r = HandleRect(band, h);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return h;
  }
  return 0;
}

void ImageView::MoveHandle(int dx, int dy) {
  // Corner handles move two edges, side handles one.
  switch (handle_) {
    case 1:
      band_.left += dx;
      band_.top += dy;
      break;
    case 2:
      band_.top += dy;
      break;
    case 3:
      band_.right += dx;
      band_.top += dy;
      break;
    case 4:
      band_.left += dx;
      break;
    case 5:
      band_.right += dx;
      break;
    case 6:
      band_.left += dx;
      band_.bottom += dy;
      break;
    case 7:
      band_.bottom += dy;
      break;
    case 8:
      band_.right += dx;
      band_.bottom += dy;
      break;
    default:
      return;
  }
  // A rectangle turned inside out is normalised, and the handle renamed after the corner or
  // side of the normalised rectangle it now is, so that dragging on moves the right edges.
  const bool flipX = band_.left > band_.right, flipY = band_.top > band_.bottom;
  static constexpr int kMirrorX[9] = {0, 3, 2, 1, 5, 4, 8, 7, 6};
  static constexpr int kMirrorY[9] = {0, 6, 7, 8, 4, 5, 1, 2, 3};
  // Handle 5 on a band from 50 to 90, moved by -60, puts the right side at 30. The band becomes 30
  // to 50 and the handle 4, which moves the left side. Both flips together turn 8 into 6 and then
  // into 1.
  if (flipX) handle_ = kMirrorX[handle_];
  if (flipY) handle_ = kMirrorY[handle_];
  band_ = Normalized(band_);
}

// Draws nothing itself: it asks for a repaint of four strips along the sides, so the inside of a
// large band is not painted again on its account. With handles a strip is 10 pixels wide, enough
// for the 8 of a handle.
void ImageView::EraseBand(const RECT& band) {
  if (IsEmptyRect(Normalized(band))) return;
  const QRect r = ToQRect(Normalized(band));
  const int m = handlesShown_ ? kHandleSize / 2 + 1 : 1;
  update(QRect(r.left() - m, r.top() - m, r.width() + 2 * m, 2 * m));
  update(QRect(r.left() - m, r.bottom() - m, r.width() + 2 * m, 2 * m));
  update(QRect(r.left() - m, r.top() - m, 2 * m, r.height() + 2 * m));
  update(QRect(r.right() - m, r.top() - m, 2 * m, r.height() + 2 * m));
}

void ImageView::DrawSelection(QPainter& dc) {
  const RECT band = selecting_ ? Normalized(band_) : GetSelectionRect(0);
  if (IsEmptyRect(band)) return;
  const QRect r = ToQRect(band);
  dc.save();
  dc.setBrush(Qt::NoBrush);
  dc.setPen(QPen(Qt::black, 1));
  dc.drawRect(r);
  QPen dotted(Qt::white, 1, Qt::DotLine);
  dc.setPen(dotted);
  dc.drawRect(r);
  if (handlesShown_) {
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(QColor(255, 200, 0));
    // drawRect with a one pixel pen covers one pixel more to the right and below, so 1 is taken
    // off to keep a handle at 8 pixels.
    for (int h = 1; h <= 8; ++h) dc.drawRect(ToQRect(HandleRect(band, h)).adjusted(0, 0, -1, -1));
  }
  dc.restore();
}

// ---- cursors -------------------------------------------------------------------------------

void ImageView::SetCursorKind(CursorKind kind) {
  cursorKind_ = kind;
  switch (kind) {
    case CursorKind::None:
      setCursor(Qt::BlankCursor);
      break;
    case CursorKind::Arrow:
      setCursor(Qt::ArrowCursor);
      break;
    case CursorKind::Busy:
      setCursor(Qt::BusyCursor);
      break;
    case CursorKind::OpenHand:
      setCursor(openHand_);
      break;
    case CursorKind::ClosedHand:
      setCursor(closedHand_);
      break;
    case CursorKind::Cross:
      setCursor(cross_);
      break;
    case CursorKind::Magnifier:
      setCursor(magnifierCursor_);
      break;
    case CursorKind::SizeNWSE:
      setCursor(Qt::SizeFDiagCursor);
      break;
    case CursorKind::SizeNESW:
      setCursor(Qt::SizeBDiagCursor);
      break;
    case CursorKind::SizeWE:
      setCursor(Qt::SizeHorCursor);
      break;
    case CursorKind::SizeNS:
      setCursor(Qt::SizeVerCursor);
      break;
  }
}

void ImageView::UpdateCursor(int x, int y, UINT keys) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  const bool shift = keys & MK_SHIFT;
  // During a drag the grabbed handle decides, since the pointer may run ahead of its square;
  // otherwise the one under the pointer.
  const int handle = handlesShown_ ? (selecting_ ? handle_ : HandleAt(x, y)) : 0;
  CursorKind kind;
  if (selecting_ || selectionMode_ || (selectionEnabled_ && (shift || tool_ == Tool::Select))) {
    kind = CursorKind::Cross;
    switch (handle) {
      case 1:
      case 8:
        kind = CursorKind::SizeNWSE;
        break;
      case 3:
      case 6:
        kind = CursorKind::SizeNESW;
        break;
      case 4:
      case 5:
        kind = CursorKind::SizeWE;
        break;
      case 2:
      case 7:
        kind = CursorKind::SizeNS;
        break;
      default:
        break;
    }
  } else if (handle) {
    kind = handle == 1 || handle == 8   ? CursorKind::SizeNWSE
           : handle == 3 || handle == 6 ? CursorKind::SizeNESW
           : handle == 4 || handle == 5 ? CursorKind::SizeWE
                                        : CursorKind::SizeNS;
  } else if (IsPointInSelection(x, y) || tool_ == Tool::Zoom) {
    kind = CursorKind::Magnifier;
  } else if (hideCursor_ && IsEmptyRect(selection_) &&
             !(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_CONTROL | MK_SHIFT))) {
    kind = CursorKind::None;
  } else if (IsScrollable()) {
    kind = panning_ ? CursorKind::ClosedHand : CursorKind::OpenHand;
  } else {
    bool decoding = false;
    // The lock is tried without waiting, so that a pointer move is not held up here by a decode
    // step. If it is taken, the image is in use, and that counts as decoding.
    if (image_ && decode_->lock.try_lock()) {
      decoding = image_->IsDecoding();
      decode_->lock.unlock();
    } else if (image_) {
      decoding = true;
    }
    kind = decoding || ImageBusy() ? CursorKind::Busy : CursorKind::Arrow;
  }
  SetCursorKind(kind);
}

void ImageView::RecomputeCursor() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  UpdateCursor(p.x(), p.y(), KeysNow());
}

// ---- timers and animation ------------------------------------------------------------------

void ImageView::OnTimer(UINT id) {
  switch (id) {
    case kAnimationTimer: {
      if (!image_ || facts_.pageCount <= 0) {
        KillTimer(kAnimationTimer);
        return;
      }
      auto guard = decode_->LockWithin(std::chrono::milliseconds(20));
      if (!guard.owns_lock()) return;  // the timer ticks again
      const int count = image_->GetPageCount();
      // Wraps round: with 5 frames, frame 4 is followed by 0. Without pages the result is 0 rather
      // than a division by zero.
      const int next = count > 0 ? (frame_ + 1) % count : 0;
      const ImagePage* page = image_->GetPage(next);
      // A page with a bitmap may still be filling, so the one being decoded right now does not
      // count as ready.
      const bool ready = page && page->bitmap && image_->IsPageDecoded(next) &&
                         !(image_->IsDecoding() && next == image_->GetCurrentPage());
      if (!ready) {
        // The frame is still decoding: wait for the decode to say it has arrived.
        decode_->animationWaiting = true;
        // The flag above is set with the lock still held, so a Finish that takes the lock
        // afterwards finds it and can post the timer message that brings control back here.
        KillTimer(kAnimationTimer);
        return;
      }
      decode_->animationWaiting = false;
      if (count > 1) {
        // Read before the lock is released, since page belongs to the image that the decode thread
        // may change.
        const int delay = page->pageInfo.frameDelay;
        guard.unlock();
        // A delay of 0 or less becomes 100 ms. The timer is set anew for each frame, as delays may
        // differ.
        SetTimer(kAnimationTimer, UINT(delay > 0 ? delay : 100));
        frame_ = next;
        decode_->shownFrame = next;
        update();
      } else {
        KillTimer(kAnimationTimer);
      }
      return;
    }
    case kAutoScrollTimer: {
      const QPoint p = mapFromGlobal(QCursor::pos());
      // The width sets the step for both directions: 800 pixels give 20 per tick.
      const int step = width() / 40;
      const int dx = p.x() >= width() - 2 ? step : p.x() <= 1 ? -step : 0;
      const int dy = p.y() >= height() - 2 ? step : p.y() <= 1 ? -step : 0;
      if ((dx == 0 && dy == 0) || !selecting_) {
        autoScrolling_ = false;
        KillTimer(kAutoScrollTimer);
        return;
      }
      ScrollBy(dx, dy);
      // The pointer may be at rest while the picture moves under it, so the move is replayed to
      // bring the band up to date.
      OnMouseMove(p.x(), p.y(), KeysNow() | MK_LBUTTON);
      return;
    }
    case kStillnessTimer:
      KillTimer(kStillnessTimer);
      return;
    default:
      return;
  }
}

// Also false when the lock does not come free within 50 ms, so false does not prove that the image
// is a still one.
bool ImageView::StartAnimation() {
  if (!image_) return false;
  int delay = 0;
  {
    auto guard = decode_->LockWithin(std::chrono::milliseconds(50));
    if (!guard.owns_lock() || !image_->IsAnimated()) return false;
    const ImagePage* first = image_->GetPage(0);
    if (!first) return false;
    delay = first->pageInfo.frameDelay;
  }
  frame_ = 0;
  decode_->shownFrame = 0;
  decode_->animationWaiting = false;
  SetTimer(kAnimationTimer, UINT(delay > 0 ? delay : 100));
  return true;
}

void ImageView::StopAnimation() {
  // Cleared so that a later Finish posts no timer message for this animation.
  decode_->animationWaiting = false;
  KillTimer(kAnimationTimer);
}

bool ImageView::IsAnimationWaiting() const {
  return decode_->animationWaiting.load();
}

}  // namespace plugins
