#pragma once
// CSelectionDlg: the main menu of the viewer's edit panel. A column of link buttons, one per
// filter group, a link to more editing tools and Undo and Redo links that name the step they
// would take back or do again; under them the description of the group under the pointer, or
// a warning when the image's pixel format rules some groups out. A click on a group opens it
// through the edit manager (the panel then shows the filter host). The panel scrolls itself
// when its window is shorter than the column.
#include <array>
#include <string>

#include "editor/controls/hyperlink_btn.h"
#include "editor/manager/edit_panel_seams.h"
#include "editor/panels/group_support_cache.h"
#include "platform/wintypes.h"
#include "ui/dialog.h"

class QScrollBar;

namespace editor {

class CEditMgr;

class CSelectionDlg : public ui::Dialog, public IGroupSelectionPage {
 public:
  static constexpr UINT kTemplateId = 26012;
  static constexpr UINT kFirstGroupButton = 26438;  // .. 26447
  static constexpr UINT kMoreEditingButton = 26447;
  static constexpr UINT kUndoButton = 26436;
  static constexpr UINT kRedoButton = 26437;
  static constexpr int kGroupCount = 9;
  // The help file of more editing tools, beside the program.
  static constexpr const char* kMoreEditingHelpFile = "Brushmill3_CS.chm";

  explicit CSelectionDlg(QWidget* parent = nullptr);
  ~CSelectionDlg() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;

  // ---- IGroupSelectionPage
  void SetEditMgr(CEditMgr* manager) override;
  void SetHostKind(int kind) override { hostKind = kind; }
  void SetImageFormat(int format) override;
  void UpdateGroupButtons() override;

  void UpdateUndoRedoLabels();
  // "編輯控制台 : 主功能表" on the edit manager's caption window.
  void UpdateCaption();
  void ShowDescription(const std::string& text);
  void OnMoreEditing();

  // ---- state the tests read
  CHyperlinkBtn* GetGroupButton(int index) { return &groupButtons[std::size_t(index)]; }
  CHyperlinkBtn* GetUndoButton() { return &undoButton; }
  CHyperlinkBtn* GetRedoButton() { return &redoButton; }
  const std::string& GetDescription() const { return description; }
  int IsUnsupportedShown() const { return unsupportedShown; }
  int GetScrollPos() const { return scrollPos; }
  int GetContentHeight() const { return contentHeight; }
  int GetPageHeight() const { return pageHeight; }
  RECT GetTextRect() const { return textRect; }
  COLORREF GetPanelColor() const { return panelColor; }
  COLORREF GetAccentColor() const { return accentColor; }
  const GroupSupportCache& GetSupportCache() const { return supportCache; }
  QScrollBar* GetScrollBar() const { return scrollBar; }

  // The filter group of a group button's id; null for the other buttons.
  static const char* GroupOfButton(UINT id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  struct ButtonRow;
  void OnGroupCommand(UINT id);
  void OnUndo();
  void OnRedo();
  LRESULT OnHyperlinkHover(WPARAM, LPARAM button);
  LRESULT OnHyperlinkLeave(WPARAM, LPARAM);
  LRESULT OnVScroll(WPARAM code, LPARAM scrollBarWindow);
  void OnSize();
  void OnWindowPosChanged();
  CHyperlinkBtn* ButtonOfId(UINT id);
  void UpdateLink(CHyperlinkBtn& button, bool available, const std::string& label,
                  const std::string& description);
  int ClientWidth() const;
  void ApplyScrollInfo();
  void ScrollContents(int delta);
  void ShowDefaultDescription();

  std::array<CHyperlinkBtn, 10> groupButtons;
  CHyperlinkBtn undoButton;
  CHyperlinkBtn redoButton;
  std::string description;
  std::string redoLabel, undoLabel;
  CEditMgr* editMgr = nullptr;
  int pixelFormat = 0;
  int unsupportedShown = 0;
  COLORREF panelColor;
  COLORREF accentColor;
  RECT textRect{};
  int lastTextHeight = 0;
  int scrollPos = 0;
  int pageHeight = 0;
  // The column's full height: the template's height in pixels.
  int contentHeight = 0;
  int hostKind = 0;
  bool initialised = false;
  QScrollBar* scrollBar = nullptr;
  GroupSupportCache supportCache;
};

}  // namespace editor
