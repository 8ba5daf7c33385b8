#pragma once
// What the selective-browsing pane and its scope tree need of the browser window beyond the
// host interface, and what the file-list area asks of the pane. The browser frame answers
// the first; the pane answers the second. Both live here so the pane needs nothing of the
// frame's own headers.
#include "platform/wintypes.h"

class CFileListControllerBase;
class QWidget;

// What the wrapper asks of the selective-browsing pane.
class ISelectiveBrowsingPane {
 public:
  virtual QWidget* GetPaneWindow() = 0;
  virtual bool IsAutoHide() const = 0;
  virtual void SetAutoHide(bool autoHide) = 0;
  // The strip an auto-hidden pane keeps at the area's left edge.
  virtual int GetCollapsedWidth() const = 0;
  // The width of the docked pane.
  virtual int GetPaneWidth() const = 0;

 protected:
  ~ISelectiveBrowsingPane() = default;
};

// The window's side of the pane: the view filter's mode, the file list the tree selects in,
// and the file-list area the pane is placed over.
class ISelectiveBrowsingHost {
 public:
  // The view filter's mode word (which scope parts are in force).
  virtual unsigned GetScopeMode() = 0;
  virtual CFileListControllerBase* GetScopeFileList() = 0;
  // A tenth of a second later the file list takes the keyboard focus.
  virtual void FocusFileListSoon() = 0;
  // The file-list area's window; null once it is gone.
  virtual QWidget* GetAreaWindow() = 0;
  virtual void RelayoutFileListArea() = 0;
  // The info pane's button: auto-hide flips and the frame takes the focus.
  virtual void ToggleSelectiveAutoHide() = 0;

 protected:
  ~ISelectiveBrowsingHost() = default;
};
