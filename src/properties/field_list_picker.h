#pragma once
// CFieldListPicker: what the column picker and the tiles picker share on template 102. The
// fields not shown wait in a tick tree on the left, grouped as the metadata manager groups
// them; the chosen ones stand in a list on the right. The base makes the tree, reads the
// manager's tables, builds the tree (setting aside what the list shows at the start), finds
// and remakes group items, and runs the five buttons' map and their enabling; each picker
// keeps its list, what it stores and how its rows move.
#include <string>

#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "properties/field_picker.h"
#include "ui/dialog.h"
#include "ui/views/list_ctrl.h"

class DataManager;

class CFieldListPicker : public ui::Dialog,
                         public IMultiplePropertyPickerController,
                         public FieldListPickerIds {
 public:
  ~CFieldListPicker() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void OnCheckCountChanged(bool) override { UpdateButtons(); }
  void OnSelectionChanged(ui::HTREEITEM) override { UpdateButtons(); }

  CMultiplePropertyPickerDialogTree* GetTree() const { return tree_; }

  // Add and the arrows follow the ticks and the list's selection; Remove follows CanRemove.
  void UpdateButtons();
  virtual void OnAdd() = 0;
  // The selected rows go back to the tree; the row at the last one's place is selected.
  void OnRemove();
  virtual void OnReset() = 0;
  virtual void OnUp() = 0;
  virtual void OnDown() = 0;

 protected:
  // `insertAfter`: where the tree puts a new item among its siblings (TVI_SORT or TVI_LAST).
  CFieldListPicker(DWORD listStyle, int listChars, ui::HTREEITEM insertAfter,
                   DataManager* dataManager, app::COptions::Handle<app::CFileListOptions> options,
                   QWidget* parent);

  // The picker's list control, made when the dialog makes its controls.
  virtual ui::ListCtrl* MakeList(QWidget* parent) = 0;
  // Whether the selected rows may go back to the tree.
  virtual bool CanRemove() const;
  // A new item's data, owned by the picker.
  virtual ItemDataStruct* NewData(int group, const MetadataField* field) = 0;
  // True when `data` stands in the list at the start: the picker keeps it for its list (its
  // text already set) and the tree leaves it out.
  virtual bool SetAsideForList(ItemDataStruct* data) = 0;
  // The group a group item is made under when a field of `group` comes back to a tree
  // without it; -1: at the root.
  virtual int ParentGroupOf(int group) const = 0;
  // Puts `data` into the list at `at`; the row.
  virtual int InsertListRow(int at, ItemDataStruct* data) = 0;
  // Moves list row `row` back into the tree; false when it stays.
  virtual bool ReturnToTree(int row) = 0;

  // The caption, the panes' labels and the manager's tables; false (buttons disabled) when
  // there is no manager, control or option group to fill them from.
  bool LoadFieldTables(const std::string& caption);
  // The tree of `group`'s fields and sub-groups under `parent`; a group left without
  // children is not shown.
  void BuildTree(ui::HTREEITEM parent, int group);
  ui::HTREEITEM InsertLeaf(ItemDataStruct* data, ui::HTREEITEM groupItem);
  ui::HTREEITEM FindGroupItem(int group) const;
  ui::HTREEITEM MakeGroupItem(int group, ui::HTREEITEM parent);
  // The item of `group`, made (under its parent group's) when the tree has none.
  ui::HTREEITEM GroupItemFor(int group);
  // Field `item` of the tree into the list at `position` (-1 or past the end: at the end),
  // selected; its group goes when it is left empty.
  void MoveLeafToList(ui::HTREEITEM item, ItemDataStruct* data, int position);
  ItemDataStruct* ItemOf(ui::HTREEITEM item) const;

  DataManager* dataManager_;
  app::COptions::Handle<app::CFileListOptions> options_;
  CMultiplePropertyPickerDialogTree* tree_ = nullptr;
  const ClientFieldRow* fieldRows_ = nullptr;
  int fieldRowCount_ = 0;
  const MetadataGroupInfo* groups_ = nullptr;
  int groupCount_ = 0;

 private:
  ui::HTREEITEM insertAfter_;
  ui::ListCtrl* fieldList_ = nullptr;
};
