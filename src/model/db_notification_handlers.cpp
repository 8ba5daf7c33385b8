/*
 * Windows register from the front of one locked list, each with the frame handle read at that
 * moment, and a change is posted to the handles the list holds when Notify copies them.
 */
#include "model/db_notification_handlers.h"

#include <algorithm>

#include "model/hub_window.h"
#include "ui/frame/frame_wnd.h"

void CDBNotificationHandlers::AddHandler(HubWindow* window) {
  if (!window) return;
  ui::FrameWnd* frame = window->GetFrameWnd();
  // A window without a frame is still listed with a null handle: HandlerCount counts it and Notify
  // skips it. A frame made later is not picked up.
  const HWND handle = frame ? frame->GetSafeHwnd() : nullptr;
  std::lock_guard guard(lock_);
  entries_.insert(entries_.begin(), Entry{window, handle});
}

void CDBNotificationHandlers::RemoveHandler(HubWindow* window) {
  std::lock_guard guard(lock_);
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [window](const Entry& e) { return e.window == window; });
  if (found != entries_.end()) entries_.erase(found);
}

int CDBNotificationHandlers::Notify(catalog::CDBNotification& notification) {
  if (notification.GetKind() != catalog::CDBNotification::kChange || notification.GetMask() == 0)
    return 1;
  const WPARAM mask = WPARAM(std::uint32_t(notification.GetMask()));
  // The handles are copied so that the posts run after the lock is released and hold up no window
  // that is registering.
  std::vector<HWND> frames;
  {
    std::lock_guard guard(lock_);
    frames.reserve(entries_.size());
    for (const Entry& e : entries_) frames.push_back(e.frame);
  }
  // A window destroyed meanwhile is no window any more: its handle is never reused, and
  // the post fails without harm.
  for (HWND frame : frames)
    if (frame) platform::PostMessage(frame, WM_DATABASE_CHANGED, mask, 0);
  return 1;
}

int CDBNotificationHandlers::HandlerCount() const {
  std::lock_guard guard(lock_);
  return int(entries_.size());
}
