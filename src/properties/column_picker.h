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

#include "properties/field_list_picker.h"

class DataManager;
class CPropertyPickerDialog;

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

class CPropertyPickerDialog : public CFieldListPicker {
 public:
  static constexpr UINT kCaptionString = 1383;
  // The fixed column.
  static constexpr int kFixedGroup = 1;
  static constexpr int kFixedField = 4;
  // Where groups that the manager calls fixed come back to.
  static constexpr int kFixedParentGroup = 4;
  static constexpr int kNewColumnWidth = 100;

  CPropertyPickerDialog(DataManager* dataManager,
                        app::COptions::Handle<app::CFileListOptions> options, QWidget* parent);
  ~CPropertyPickerDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool IsCheckable(ui::HTREEITEM item) override;

  CPropertyPickerListCtrl* GetList() const { return list_; }

  // ---- the moves between the two panes
  void MoveToList(ui::HTREEITEM item, int position);
  bool ReturnToTree(int row) override;
  // Fewer than two rows, or the fixed column among the selected, stay.
  bool CanRemove() const override;
  void OnAdd() override;
  void OnReset() override;
  void OnUp() override;
  void OnDown() override;

 private:
  ItemDataStruct* NewData(int group, const MetadataField* field) override;
  bool SetAsideForList(ItemDataStruct* data) override;
  int ParentGroupOf(int group) const override;
  int InsertListRow(int at, ItemDataStruct* data) override;
  ui::ListCtrl* MakeList(QWidget* parent) override;
  ItemDataStruct* RowData(int row) const;
  bool IsFixed(const ItemDataStruct* data) const;
  void FillList();
  void CollectDefaultItems(std::vector<ui::HTREEITEM>& out) const;
  void ResetList();
  void MoveRow(int from, int to);
  LRESULT OnHelp(WPARAM, LPARAM info);

  CPropertyPickerListCtrl* list_ = nullptr;
  std::vector<ItemDataStruct*> shownItems_;
  std::vector<std::pair<int, int>> columnFields_;       // (group, tag) of each column at the start
  std::vector<std::unique_ptr<ItemDataStruct>> items_;  // every item's data, owned here
};
