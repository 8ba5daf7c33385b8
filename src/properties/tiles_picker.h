#pragma once
// CTilesPickerDialog: chooses the metadata lines shown under every item in the tiles view
// (tiles mode) or under every thumbnail (thumbnail-caption mode), and how many text lines
// each takes (template 102). The fields not shown wait in a tick tree on the left, grouped
// as the metadata manager groups them; the chosen ones stand in order in a two-column list
// on the right, whose line counts are edited in place. OK writes the table into the window's
// file-list options.
#include <memory>
#include <string>
#include <vector>

#include "browse/column_info.h"
#include "properties/field_list_picker.h"

class DataManager;
class CTilesPickerDialog;

// One field of the tree or the list with its line count, or one group node of the tree.
struct TilesData : ItemDataStruct {
  using ItemDataStruct::ItemDataStruct;
  int lines = 1;
};

// The chosen fields with their line counts; the count cells (column 1) are edited in place
// with a one-digit editor, the names (column 0) never.
class CTilesPropertyListCtrl : public ui::ListCtrl {
 public:
  CTilesPropertyListCtrl(CTilesPickerDialog* dialog, QWidget* parent);
  LRESULT Notify(int code, ui::NotifyHeader& header) override;
  // Starts editing the line count of `row`; the editor, or null.
  QLineEdit* EditLineCount(int row);
  int GetEditedColumn() const { return editColumn_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  CTilesPickerDialog* dialog_;
  int editRow_ = -1;
  int editColumn_ = 0;  // 0 when no count is edited
};

class CTilesPickerDialog : public CFieldListPicker {
 public:
  static constexpr UINT kTilesTitle = 1486;
  static constexpr UINT kCaptionsTitle = 1485;
  // The EXIF node and the range of its sub-groups.
  static constexpr int kExifGroup = 4;
  static constexpr int kFirstExifSubgroup = 6;
  static constexpr int kLastExifSubgroup = 17;
  static constexpr int kLinesColumnWidth = 40;
  // Modes.
  static constexpr int kCaptionsMode = 0;
  static constexpr int kTilesMode = 1;

  CTilesPickerDialog(DataManager* dataManager, app::COptions::Handle<app::CFileListOptions> options,
                     QWidget* parent, int mode);
  ~CTilesPickerDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  // Only a node without children: a field.
  bool IsCheckable(ui::HTREEITEM item) override { return tree_ && !tree_->GetChildItem(item); }

  CTilesPropertyListCtrl* GetList() const { return list_; }
  TilesData* RowData(int row) const;
  TilesData* DataOf(ui::HTREEITEM item) const;

  void OnAdd() override;
  void OnReset() override;
  void OnUp() override;
  void OnDown() override;
  void AddFromTree(ui::HTREEITEM item, int index);
  bool ReturnToTree(int row) override;
  // A line count typed into the row's cell: 1 to 9 is taken, anything else ignored.
  void SetRowLines(int row, const std::string& text);

 private:
  TilesData* NewData(int group, const MetadataField* field) override;
  bool SetAsideForList(ItemDataStruct* data) override;
  int ParentGroupOf(int group) const override;
  int InsertListRow(int at, ItemDataStruct* data) override;
  ui::ListCtrl* MakeList(QWidget* parent) override;
  int DefaultFlag() const;
  void FillList();
  int StoredIndex(const ItemDataStruct& data) const;
  int InsertRow(int at, TilesData* data);

  int mode_;
  CTilesPropertyListCtrl* list_ = nullptr;
  std::vector<browse::CTilesInfo> stored_;  // the layout stored when the dialog opened
  std::vector<TilesData*> setAside_;
  std::vector<std::unique_ptr<TilesData>> data_;  // every node's and row's data, owned here
};
