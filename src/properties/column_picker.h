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

class CPropertyPickerDialog : public ui::Dialog,
                              public IMultiplePropertyPickerController,
                              public FieldListPickerIds {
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
  ui::HTREEITEM FindGroupItem(int group) const;
  ui::HTREEITEM MakeGroupItem(int group, ui::HTREEITEM parent);
  void InsertField(ItemDataStruct* data, ui::HTREEITEM groupItem);
  void CollectDefaultItems(std::vector<ui::HTREEITEM>& out) const;
  void ResetList();
  void MoveRow(int from, int to);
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
