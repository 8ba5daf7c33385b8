#pragma once
// CFilterDlg: the edit panel's page that hosts the open filter group's window with the
// commands acting on it: Apply (keep editing), Done, Cancel, Help, Undo, Redo, the Preview
// Bar check box and the hold-to-compare button (also the Z key held down). Every command goes
// to the edit manager; the dialog holds no image state. Per group it remembers in the registry
// whether the preview bar was shown and at which zoom. It scrolls its contents itself, in
// steps of 4 pixels, when it is shorter than it was first made or than its contents need.
//
// The template's places are in dialog units of its font; a control whose text or icon needs
// more (a taller or wider interface font) takes what it needs and pushes what follows it to
// the right or below. The group's window is as wide as the dialog and as tall as its shown
// page needs, and the command rows stand below it.
#include <QPointer>
#include <string>

#include "editor/manager/edit_panel_seams.h"
#include "editor/panels/push_button.h"
#include "platform/wintypes.h"
#include "ui/controls/buttons.h"
#include "ui/dialog.h"

class QScrollBar;

namespace editor {

class CEditMgr;

class CFilterDlg : public ui::Dialog, public IFilterHostDlg {
 public:
  static constexpr UINT kTemplateId = 26000;
  static constexpr UINT kPlaceholder = 26307;
  static constexpr UINT kCompareButton = 8756;
  static constexpr UINT kPreviewBarCheck = 26411;
  static constexpr UINT kApplyButton = 26499;
  static constexpr UINT kDoneButton = 26311;
  static constexpr UINT kCancelButton = 26312;
  static constexpr UINT kHelpButton = 26410;
  static constexpr UINT kUndoButton = 26391;
  static constexpr UINT kRedoButton = 26392;
  static constexpr UINT kPreviewTimer = 1;
  // The registry key of a group's preview-bar state: this string, then the group's name.
  static constexpr UINT kIdsStateKey = 26729;
  static constexpr const char* kStateValue = "PreviewBarState";
  static constexpr const char* kZoomValue = "PreviewBarZoomLevel";
  // The tool tip buffer of Undo and Redo: texts of this many characters or more show none.
  static constexpr int kTipCharacters = 80;
  static constexpr int kScrollUnit = 4;

  explicit CFilterDlg(QWidget* parent = nullptr);
  ~CFilterDlg() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnCancel() override;

  // ---- IFilterHostDlg
  void SetEditMgr(CEditMgr* manager) override;
  void SetHostKind(int kind) override { hostKind = kind; }
  int AttachFilter(IFilterBase* group) override;
  void DestroyFilterWindow() override;
  void ShowDoneButton(int show) override;
  void ShowCancelButton(int show) override;
  void ShowApplyButton(int show) override;
  void ShowUndoRedoButtons(int show) override;
  void UpdateUndoRedoButtons() override;
  void EnableApplyButton(int enable) override;
  void ShowPreviewBarCheck(int show) override;
  void SetPreviewBarCheck(int checked, int notify) override;
  void SavePreviewBarState() override;
  int RestorePreviewBarState() override;
  void SetPreviewTimer(int periodMs) override;
  void KillPreviewTimer() override;
  void ShowManagerBusy(int busy) override;

  void SetCancelShown(int show);
  void ApplyStoredZoom();
  // "編輯控制台 : " and the group's description on the manager's caption window.
  void UpdateCaption();

  // ---- commands
  void OnApply();
  void OnDone();
  void OnUndo();
  void OnRedo();
  void OnHelp();
  void OnPreviewBar();

  // The tip of a control of the dialog; empty when it gets none.
  std::string ToolTipText(const QWidget* control) const;

  // ---- state the tests read
  CPushButton* GetCompareButton() const { return compareButton; }
  ui::CheckBox* GetPreviewBarCheck() const { return previewBarCheck; }
  ui::Button* GetButton(UINT id) const;
  QWidget* GetFilterWindow() const { return filterWindow; }
  RECT GetPlaceholderRect() const { return placeholderRect; }
  RECT GetInitialClientRect() const { return initialClientRect; }
  int GetScrollPos() const { return scrollPos; }
  int GetScrollMax() const { return scrollMax; }
  int GetOverflowUnits() const { return overflowUnits; }
  int IsRegistryWriteEnabled() const { return registryWritesEnabled; }
  int IsBusyShown() const { return busyShown; }
  // The least width that shows the open group's page and the commands whole (with the
  // scroll bar beside them when they are taller than the dialog); the pane holding the dialog
  // widens to it where the page cannot narrow to the pane.
  QSize minimumSizeHint() const override { return {neededWidth, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LRESULT OnFilterApplyRequest(WPARAM, LPARAM keepEditing);
  LRESULT OnHelpMessage(WPARAM, LPARAM) { return 1; }
  LRESULT OnVScroll(WPARAM code, LPARAM);
  void OnTimer(UINT id);
  void OnSize();
  void UpdateScrollRange();
  void ScrollContents(int deltaUnits);
  // Dialog units of the template's font, in pixels.
  int Dx(int du) const;
  int Dy(int du) const;
  // Places the group's window and the command rows for the current size and shown page,
  // keeping the scroll position where it can, and sets the scroll range to what they need.
  void LayOutContents();
  // Places everything at scroll position 0 within `room` pixels of width; answers the
  // height the contents need and sets `right` to the least width they need.
  int PlaceContents(int room, int& right);
  // The Z key held down over the dialog: true when it was taken.
  bool PreTranslateKey(QKeyEvent* key);
  void EnableCommandButtons();
  std::string GroupKey() const;

  // ---- fields, in the order of the design
  int overflowUnits = 0;
  int scrollMax = 0;
  int scrollPos = 0;
  RECT initialClientRect{};
  int initialised = 0;
  CEditMgr* editMgr = nullptr;
  IFilterBase* filter = nullptr;
  QPointer<QWidget> filterWindow;
  RECT placeholderRect{};
  int cancelShown = 1;
  int registryWritesEnabled = 1;
  ui::CheckBox* previewBarCheck = nullptr;
  int hostKind = 0;
  CPushButton* compareButton = nullptr;
  ui::Button* undoButton = nullptr;
  ui::Button* redoButton = nullptr;
  ui::Button* applyButton = nullptr;
  ui::Button* doneButton = nullptr;
  ui::Button* cancelButton = nullptr;
  ui::Button* helpButton = nullptr;
  QWidget* placeholder = nullptr;
  QScrollBar* scrollBar = nullptr;
  // What the manager last asked of Apply; the busy state holds it back meanwhile.
  int applyWanted = 0;
  int busyShown = 0;
  // The Z key went down here: its release is ours too.
  bool compareKeyDown = false;
  // LayOutContents is running: the sizes it sets must not start it again.
  bool layingOut = false;
  int neededWidth = 0;
};

}  // namespace editor
