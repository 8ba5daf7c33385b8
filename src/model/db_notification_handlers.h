#pragma once
// The program's receiver of catalog change notifications: it keeps the browser and viewer
// windows that want to hear of changes and posts each change to every one of them as
// WM_DATABASE_CHANGED, so each window refreshes on its own thread. Notify runs on whichever
// thread ends a catalog request; the list is guarded, so windows may register and
// unregister meanwhile.
#include <mutex>
#include <vector>

#include "catalog/client/notifications.h"
#include "platform/messages.h"

class HubWindow;

// wParam: the change mask; lParam: 0.
inline constexpr UINT WM_DATABASE_CHANGED = 20147;

class CDBNotificationHandlers : public catalog::CNotificationHandlers {
 public:
  CDBNotificationHandlers() = default;
  ~CDBNotificationHandlers() override = default;

  // Puts the window at the head; a window added twice hears each change twice. The frame's
  // handle is kept now: posting never touches the window from another thread.
  void AddHandler(HubWindow* window);
  // Removes the first entry of the window; an unknown window changes nothing.
  void RemoveHandler(HubWindow* window);
  // A change (kind 1) with a mask other than 0 goes to every registered frame, head to tail.
  // Always 1.
  int Notify(catalog::CDBNotification& notification) override;

  int HandlerCount() const;

 private:
  struct Entry {
    HubWindow* window;
    HWND frame;
  };
  mutable std::mutex lock_;
  std::vector<Entry> entries_;  // newest first
};
