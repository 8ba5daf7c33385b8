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

#include "app/settings/options.h"
#include "browse/column_info.h"
#include "browse/metadata_manager.h"
#include "properties/field_picker.h"
#include "ui/dialog.h"
#include "ui/views/list_ctrl.h"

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

class CTilesPickerDialog : public ui::Dialog,
                           public IMultiplePropertyPickerController,
                           public FieldListPickerIds {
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
  const ui::MessageMap& GetMessageMap() const override;

  void OnCheckCountChanged(bool) override { UpdateButtons(); }
  // Only a node without children: a field.
  bool IsCheckable(ui::HTREEITEM item) override { return tree_ && !tree_->GetChildItem(item); }
  void OnSelectionChanged(ui::HTREEITEM) override { UpdateButtons(); }

  CMultiplePropertyPickerDialogTree* GetTree() const { return tree_; }
  CTilesPropertyListCtrl* GetList() const { return list_; }
  TilesData* RowData(int row) const;
  TilesData* DataOf(ui::HTREEITEM item) const;

  void UpdateButtons();
  void OnAdd();
  void OnRemove();
  void OnReset();
  void OnUp();
  void OnDown();
  void AddFromTree(ui::HTREEITEM item, int index);
  bool RemoveRow(int row);
  // A line count typed into the row's cell: 1 to 9 is taken, anything else ignored.
  void SetRowLines(int row, const std::string& text);

 private:
  TilesData* NewData(int group, const MetadataField* field);
  int DefaultFlag() const;
  void BuildTree(ui::HTREEITEM parent, int group);
  void FillList();
  int StoredIndex(const TilesData& data) const;
  ui::HTREEITEM FindGroupItem(int group) const;
  ui::HTREEITEM MakeGroupItem(int group, ui::HTREEITEM parent);
  ui::HTREEITEM InsertLeaf(TilesData* data, ui::HTREEITEM groupItem);
  int InsertRow(int at, TilesData* data);
  QWidget* MakeList(QWidget* parent);

  DataManager* dataManager_;
  app::COptions::Handle<app::CFileListOptions> options_;
  int mode_;
  CMultiplePropertyPickerDialogTree* tree_ = nullptr;
  CTilesPropertyListCtrl* list_ = nullptr;
  std::vector<browse::CTilesInfo> stored_;  // the layout stored when the dialog opened
  std::vector<TilesData*> setAside_;
  const ClientFieldRow* fieldRows_ = nullptr;
  int fieldRowCount_ = 0;
  const MetadataGroupInfo* groups_ = nullptr;
  int groupCount_ = 0;
  std::vector<std::unique_ptr<TilesData>> data_;  // every node's and row's data, owned here
};
