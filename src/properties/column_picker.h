#pragma once
// CPropertyPickerDialog: chooses the columns of the file list's details view and their order
// (template 102). The fields not shown wait in a tick tree on the left, grouped as the
// metadata manager groups them; the shown columns stand in display order in a list on the
// right. OK writes the column table, its display order and the widths into the window's
// file-list options, all under one hold of their lock, so a reader never sees the table
// between the three steps. The column of group 1, field 4 is fixed: it cannot be removed and
// always becomes column 0, keeping its display position.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "properties/field_picker.h"
#include "ui/dialog.h"
#include "ui/views/list_ctrl.h"

class DataManager;
class CPropertyPickerDialog;

// One field of the tree or the list, or one group item of the tree (no field).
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

class CPropertyPickerListCtrl : public ui::ListCtrl {
 public:
  CPropertyPickerListCtrl(CPropertyPickerDialog* dialog, QWidget* parent);
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  CPropertyPickerDialog* dialog_;
};

class CPropertyPickerDialog : public ui::Dialog, public IMultiplePropertyPickerController {
 public:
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
  static constexpr UINT kCaptionString = 1383;
  static constexpr UINT kAvailableString = 1384;
  static constexpr UINT kShownString = 1385;
  // The fixed column.
  static constexpr int kFixedGroup = 1;
  static constexpr int kFixedField = 4;
  // Where groups that the manager calls fixed come back to.
  static constexpr int kFixedParentGroup = 4;
  // A column the picker never offers.
  static constexpr bool IsHiddenField(int code) { return code == 16 || code == 23; }
  static constexpr int kNewColumnWidth = 100;

  CPropertyPickerDialog(DataManager* dataManager,
                        app::COptions::Handle<app::CFileListOptions> options, QWidget* parent);
  ~CPropertyPickerDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  const ui::MessageMap& GetMessageMap() const override;

  void OnCheckCountChanged(bool) override { UpdateButtons(); }
  bool IsCheckable(ui::HTREEITEM item) override;
  void OnSelectionChanged(ui::HTREEITEM) override { UpdateButtons(); }

  CMultiplePropertyPickerDialogTree* GetTree() const { return tree_; }
  CPropertyPickerListCtrl* GetList() const { return list_; }

  // ---- the moves between the two panes
  void MoveToList(ui::HTREEITEM item, int position);
  bool MoveToTree(int row);
  bool CanRemove() const;
  void UpdateButtons();
  void OnAdd();
  void OnRemove();
  void OnReset();
  void OnUp();
  void OnDown();

 private:
  ItemDataStruct* NewItem(int group, const MetadataField* field);
  ItemDataStruct* DataOf(ui::HTREEITEM item) const;
  ItemDataStruct* RowData(int row) const;
  bool IsFixed(const ItemDataStruct* data) const;
  void FillTree(ui::HTREEITEM parent, int group);
  void FillList();
  bool IsColumnShown(const ItemDataStruct& item) const;
  std::string PathText(ui::HTREEITEM groupItem, const std::string& name) const;
  ui::HTREEITEM FindGroupItem(int group) const;
  ui::HTREEITEM MakeGroupItem(int group, ui::HTREEITEM parent);
  void InsertField(ItemDataStruct* data, ui::HTREEITEM groupItem);
  void CollectDefaultItems(std::vector<ui::HTREEITEM>& out) const;
  void ResetList();
  void MoveRow(int from, int to);
  void DeleteEmptyGroups(ui::HTREEITEM item);
  QWidget* MakeList(QWidget* parent);
  LRESULT OnHelp(WPARAM, LPARAM info);

  DataManager* dataManager_;
  app::COptions::Handle<app::CFileListOptions> options_;
  CMultiplePropertyPickerDialogTree* tree_ = nullptr;
  CPropertyPickerListCtrl* list_ = nullptr;
  std::vector<ItemDataStruct*> shownItems_;
  std::vector<std::pair<int, int>> columnFields_;  // (group, tag) of each column at the start
  const ClientFieldRow* fieldRows_ = nullptr;
  int fieldRowCount_ = 0;
  const MetadataGroupInfo* groups_ = nullptr;
  int groupCount_ = 0;
  std::vector<std::unique_ptr<ItemDataStruct>> items_;  // every item's data, owned here
};
