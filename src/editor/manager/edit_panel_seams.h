#pragma once
// What the edit manager drives of the edit panel's windows: the panel itself (which page it
// shows), the filter host dialog (its buttons, the open group's window, the preview timer and
// the preview-bar state), the group-selection pages and the preview bar with its "before" and
// "after" views. The windows implement these; the manager holds no window class of theirs.
#include "imaging/dib.h"
#include "platform/wintypes.h"

namespace editor {

class CEditDIBView;
class CEditMgr;
class IFilterBase;

// Posted to the filter host dialog by a page (the crop page, on a double-click in its
// rectangle): lParam is Apply's keepEditing.
inline constexpr UINT WM_FILTER_APPLY = 0x04C8;

// CFilterDlg: the page of the panel that hosts the open group.
class IFilterHostDlg {
 public:
  virtual void SetEditMgr(CEditMgr* manager) = 0;
  virtual void SetHostKind(int kind) = 0;
  // Creates the group's window inside the dialog.
  virtual int AttachFilter(IFilterBase* filter) = 0;
  virtual void DestroyFilterWindow() = 0;
  virtual void ShowDoneButton(int show) = 0;
  virtual void ShowCancelButton(int show) = 0;
  virtual void ShowApplyButton(int show) = 0;
  virtual void ShowUndoRedoButtons(int show) = 0;
  virtual void UpdateUndoRedoButtons() = 0;
  virtual void EnableApplyButton(int enable) = 0;
  virtual void ShowPreviewBarCheck(int show) = 0;
  // Sets the Preview Bar check box; with notify the dialog acts on it as on a click.
  virtual void SetPreviewBarCheck(int checked, int notify) = 0;
  virtual void SavePreviewBarState() = 0;
  // Answers the restored state (0 or 1).
  virtual int RestorePreviewBarState() = 0;
  // Timer 1: (re)starts it with the period, or stops it. Each expiry calls
  // CEditMgr::OnPreviewTimer.
  virtual void SetPreviewTimer(int periodMs) = 0;
  virtual void KillPreviewTimer() = 0;
  // A render or an apply that pumps the event queue runs (1) or has returned (0): the commands
  // that would wait for it are held back meanwhile.
  virtual void ShowManagerBusy(int /*busy*/) {}

 protected:
  ~IFilterHostDlg() = default;
};

// CSelectionDlg and CAltSelectionDlg: the panel's main menu of filter groups.
class IGroupSelectionPage {
 public:
  virtual void SetEditMgr(CEditMgr* manager) = 0;
  virtual void SetHostKind(int kind) = 0;
  // The DibPixelFormat of the image: the groups that refuse it are disabled.
  virtual void SetImageFormat(int format) = 0;
  virtual void UpdateGroupButtons() = 0;

 protected:
  ~IGroupSelectionPage() = default;
};

// CEditPanelDlg: the docked panel holding the filter host and the selection pages.
class IEditPanel {
 public:
  inline static constexpr int kModeFilterHost = 0;
  inline static constexpr int kModeSelection = 1;

  virtual IFilterHostDlg* GetFilterDlg() = 0;
  virtual IGroupSelectionPage* GetSelectionDlg() = 0;
  virtual IGroupSelectionPage* GetAltSelectionDlg() = 0;
  // 0: the filter host; 1: the selection page.
  virtual void SetMode(int mode) = 0;

 protected:
  ~IEditPanel() = default;
};

// CEditPreviewBar: the "before" and "after" views under the image.
class IEditPreviewBar {
 public:
  virtual CEditDIBView* GetBeforeView() = 0;
  virtual CEditDIBView* GetAfterView() = 0;
  // Both take the image shown (not owned); null takes it away.
  virtual void SetBeforeImage(imaging::Dib* image) = 0;
  virtual void SetAfterImage(imaging::Dib* image) = 0;
  virtual void SetSmoothReduce(int on) = 0;
  // The bar's pane is shown.
  virtual bool IsBarVisible() = 0;

 protected:
  ~IEditPreviewBar() = default;
};

}  // namespace editor
