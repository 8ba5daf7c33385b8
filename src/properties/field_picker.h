#pragma once
// The program's one chooser of metadata fields: a modal dialog (template 225) with a tree of
// metadata groups whose fields the user ticks. After IDOK the two result lists name every
// ticked field, its group and its field id, in tree order; after Cancel both are empty.
//
// The tick tree is shared with the column picker and any other dialog that lets the user
// tick fields: it reports to its owner through IMultiplePropertyPickerController. A tick is
// the item's state image (2 ticked, 3 not ticked), set only by a click on that image or by
// Space on an item the owner calls checkable; a click elsewhere on a row neither ticks nor
// selects it.
#include <memory>
#include <string>
#include <vector>

#include "model/metadata_field.h"
#include "ui/dialog.h"
#include "ui/views/image_list.h"
#include "ui/views/tree_ctrl.h"

class DataManager;

class IMultiplePropertyPickerController {
 public:
  virtual ~IMultiplePropertyPickerController() = default;
  // The number of ticked items went up or down.
  virtual void OnCheckCountChanged(bool anyChecked) = 0;
  // May the Space key tick this item.
  virtual bool IsCheckable(ui::HTREEITEM item) = 0;
  // The tree's selection changed.
  virtual void OnSelectionChanged(ui::HTREEITEM item) = 0;
};

class CMultiplePropertyPickerDialogTree : public ui::TreeCtrl {
 public:
  static constexpr UINT kStateBitmap = 518;
  static constexpr int kTicked = 2;
  static constexpr int kUnticked = 3;

  explicit CMultiplePropertyPickerDialogTree(QWidget* parent = nullptr);

  // Loads the tick images, forgets every tick counted so far and reports to `controller`.
  void Init(IMultiplePropertyPickerController* controller);
  // Sets the tick without looking at the old state, as the count does.
  void SetCheck(ui::HTREEITEM item, bool ticked);
  bool IsTicked(ui::HTREEITEM item) const;
  int GetCheckedCount() const { return checkedCount_; }

  // Pre-order: first child, else next sibling, else the next sibling of the nearest ancestor
  // that has one; null at the end.
  ui::HTREEITEM GetNextItem(ui::HTREEITEM item) const;
  ui::HTREEITEM GetFirstChecked() const;
  ui::HTREEITEM GetNextChecked(ui::HTREEITEM item) const;
  void GetCheckedItems(std::vector<ui::HTREEITEM>& out) const;

  // Selection changes are answered here: the mouse and code never move the selection (the
  // keyboard's caret moves, so that Space reaches every item); a change is told to the
  // controller.
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Toggle(ui::HTREEITEM item);

  ui::ImageList stateImages_{16, 16};
  int checkedCount_ = 0;
  IMultiplePropertyPickerController* controller_ = nullptr;
};

class CMultiplePropertyPickerDialog : public ui::Dialog, public IMultiplePropertyPickerController {
 public:
  static constexpr UINT kTemplateId = 225;
  static constexpr UINT kTreeId = 3774;
  static constexpr UINT kLabelId = 3776;
  static constexpr UINT kCaptionString = 1376;
  static constexpr UINT kLabelString = 1375;
  // The field no caller may pick.
  static constexpr int kHiddenField = 16;

  // `fieldMask` chooses the fields offered (0: every field; the manager's flags otherwise);
  // `captionId` replaces the caption when not 0.
  CMultiplePropertyPickerDialog(DataManager* dataManager, QWidget* parent, int fieldMask = 0,
                                UINT captionId = 0);
  ~CMultiplePropertyPickerDialog() override;

  // The results: entry i of both describes the i-th ticked field in tree order.
  std::vector<int> groups;
  std::vector<int> tags;

  CMultiplePropertyPickerDialogTree* GetTree() const { return tree_; }

  bool OnInitDialog() override;
  void OnOK() override;

  void OnCheckCountChanged(bool anyChecked) override;
  bool IsCheckable(ui::HTREEITEM item) override;
  void OnSelectionChanged(ui::HTREEITEM) override {}

 private:
  void FillTree(ui::HTREEITEM parent, CTree::Node* node);
  void CollectChecked();

  DataManager* dataManager_;
  int fieldMask_;
  UINT captionId_;
  std::unique_ptr<MetadataFieldTree> fieldTree_;
  CMultiplePropertyPickerDialogTree* tree_ = nullptr;
};

// The look of every picker's tree of metadata groups and their fields.
inline constexpr DWORD kFieldTreeStyle =
    ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS;

// The template 225 shares with the single-field picker.
ui::DialogTemplate FieldPickerTemplate();

// Pop-up help of a picker's control: the program's help file with the dialog's table of
// (control id, topic id) pairs, ended by two zeros.
void ShowPickerHelp(const ui::HELPINFO* help, const DWORD* ids, QWidget* dialog);

// ---------------------------------------------------------------- the two-pane pickers
// The column picker and the tiles picker share template 102: the fields not shown wait in a
// tick tree on the left, the chosen ones stand in a list on the right.

// One field of such a picker's tree or list, or one group item of the tree (no field).
struct ItemDataStruct {
  ItemDataStruct(int g, const MetadataField* f) : group(g), field(f) {}
  virtual ~ItemDataStruct() = default;
  // By the fields' order numbers; false when either side has no field.
  virtual bool Less(const ItemDataStruct& other) const;
  virtual bool Equal(const ItemDataStruct& other) const;

  int group;
  const MetadataField* field;
  std::string text;  // "group: ...: field", the list's text
};

struct FieldListPickerIds {
  static constexpr UINT kTemplateId = 102;
  static constexpr UINT kTreeId = 3010;
  static constexpr UINT kListId = 52;
  static constexpr UINT kAddId = 3005;
  static constexpr UINT kRemoveId = 3006;
  static constexpr UINT kResetId = 3004;
  static constexpr UINT kUpId = 3016;
  static constexpr UINT kDownId = 3017;
  static constexpr UINT kAvailableLabelId = 3011;
  static constexpr UINT kShownLabelId = 3012;
  static constexpr UINT kAvailableString = 1384;
  static constexpr UINT kShownString = 1385;
  // Fields never offered: the embedded-profile flag and the categories.
  static constexpr bool IsHiddenField(int code) { return code == 16 || code == 23; }
};

// Template 102 with the list's style and width.
ui::DialogTemplate FieldListPickerTemplate(DWORD listStyle, int listChars);
// "group: ...: name" for a field under `groupItem`, the group names read from the tree.
std::string GroupPathText(const ui::TreeCtrl& tree, ui::HTREEITEM groupItem,
                          const std::string& name);
// Deletes `item` when it has no children, and so on up its ancestors.
void DeleteEmptyGroupItems(ui::TreeCtrl& tree, ui::HTREEITEM item);
