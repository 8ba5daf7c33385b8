#pragma once
// Watches the folders a browser window shows and tells the window when files in them
// appear, disappear or change, so that it can read them again. One thread serves every
// folder of a monitor over inotify; it wakes on a change or on an eventfd that Stop raises.
//
// Each change posts WM_FOLDER_CHANGED (model/browse_messages.h) to the target window with
// wParam 0 and lParam a heap std::string holding the watched folder's path, through
// ui::PostOwned: the window takes the string over, and a window that is gone before delivery
// never leaks it. The changes one read of the kernel's queue brings are posted once per
// folder, so a copy of many files does not flood the window's queue; the window coalesces
// further on its own timer.
#include <memory>
#include <string>
#include <vector>

#include "model/browse_messages.h"
#include "platform/messages.h"

class FolderChangeMonitor {
 public:
  FolderChangeMonitor();
  ~FolderChangeMonitor();  // stops watching
  FolderChangeMonitor(const FolderChangeMonitor&) = delete;
  FolderChangeMonitor& operator=(const FolderChangeMonitor&) = delete;

  // Watches `folders` (empty paths skipped, each path at most once) for `target`, in place
  // of whatever was watched before. A folder that cannot be watched (missing, unreadable)
  // is left out; false when none could be watched or the thread did not start.
  bool Start(const std::vector<std::string>& folders, HWND target);

  // Stops watching; when it returns, the thread has ended and posts nothing more. Messages
  // posted before may still arrive: the window accepts paths it no longer shows.
  void Stop();

  bool IsWatching() const;
  // The folders watched now (a folder removed from disk drops out).
  std::vector<std::string> WatchedFolders() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
