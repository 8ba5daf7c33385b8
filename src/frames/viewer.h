#pragma once
// The viewer window as the application and the browsers see it: its first show, folder
// following, automatic advance, the open-files request, its idle step, the browser it goes
// back to, and the factory slot the viewer subsystem fills at start-up.
#include <string>
#include <vector>

#include "frames/browser.h"

// WM_USER+10, lParam the address of a ViewerOpenRequest: opens the listed files; answers
// non-zero when something opened.
inline constexpr UINT WM_VIEWER_OPEN_FILES = 0x0400 + 10;

struct ViewerOpenRequest {
  // Option bits.
  static constexpr int kViewFolder = 1;  // also list the other images of each file's folder
  static constexpr int kOpenVerb = 2;    // set by the open verb; no meaning to the viewer
  static constexpr int kEdit = 4;        // open the image in the editor

  std::vector<std::string> files;
  int focus = 0;  // index in `files` of the file to show first
  // The mode: 0 replaces the list, 1 appends to it, 2 inserts before the current item, 3
  // inserts after it.
  int addToList = 0;
  int options = 0;
};

// The viewer as the application holds it in its viewer table and a browser pairs with it.
class ViewerWindow : public IBrowser {
 public:
  // Full screen when "ViewerFullScreenMode" asks, else the saved placement; focused.
  virtual void ShowInitial() = 0;
  // Before a list arrives: no save counts as running, the floating bars hidden on the way
  // back come again, the window comes to the front with the focus and the external editors
  // are read again.
  virtual void Activate() {}
  // false hides the visible floating bars and remembers them; true shows those again.
  virtual void ShowFloatingBars(bool /*show*/) {}
  // Starts following a folder; non-zero on success.
  virtual int SyncToFolder(const std::string& folder) = 0;
  virtual void ToggleAutoAdvance() = 0;
  // Starts the automatic advance (the slide show of the window's list) unless it runs.
  virtual void StartAutoAdvance() {}
  virtual bool OnIdle(LONG count) = 0;
  // A browser's items, shown from `startIndex` (in edit mode when asked); the list is emptied
  // first with `replace`. True when the start item shows (or the list is empty).
  virtual bool SetItems(const CDirRefTable& /*items*/, int /*startIndex*/, bool /*openInEditMode*/,
                        bool /*replace*/) {
    return false;
  }
  // The browser the viewer goes back to when it closes; null: it closes for good.
  virtual void SetPairedBrowser(BrowserWindow* /*browser*/) {}
};

class ViewerFactory {
 public:
  virtual ~ViewerFactory() = default;
  // A viewer frame loaded from its resources, not shown; it deletes itself when its window is
  // destroyed, after telling the application.
  virtual ViewerWindow* NewViewer(const WindowParts& parts) = 0;
};

// The viewer windows' maker of the state owner, as the browsers' is.
inline ViewerFactory*& ViewerFactorySlot() {
  return platform::ProcessState::Current().Slot<ViewerFactory>();
}
