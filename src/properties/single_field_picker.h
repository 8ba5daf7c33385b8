#pragma once
// CSinglePropertyPickerDialog: chooses exactly one metadata field from the tree of metadata
// groups (template 225, without ticks): the browser's "More..." sort field. After IDOK
// `group` and `tag` name the chosen field; after Cancel both stay -1. OK is enabled only while
// a field is selected; a double click on a field ends the dialog with it, on a group it
// opens or closes the group.
#include <memory>
#include <unordered_map>

#include "model/metadata_field.h"
#include "ui/dialog.h"
#include "ui/views/tree_ctrl.h"

class DataManager;
class CSinglePropertyPickerDialog;

class CSinglePropertyPickerDialogTree : public ui::TreeCtrl {
 public:
  CSinglePropertyPickerDialogTree(CSinglePropertyPickerDialog* dialog, QWidget* parent);
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  CSinglePropertyPickerDialog* dialog_;
};

class CSinglePropertyPickerDialog : public ui::Dialog {
 public:
  static constexpr UINT kTreeId = 3774;
  static constexpr UINT kLabelId = 3776;
  static constexpr UINT kCaptionString = 1378;
  static constexpr UINT kLabelString = 1377;
  static constexpr bool IsHiddenField(int code) { return code == 16 || code == 23; }

  CSinglePropertyPickerDialog(DataManager* dataManager, QWidget* parent, int fieldMask = 0,
                              UINT captionId = 0);
  ~CSinglePropertyPickerDialog() override;

  int group = -1;
  int tag = -1;

  bool OnInitDialog() override;
  void OnOK() override;
  const ui::MessageMap& GetMessageMap() const override;

  CSinglePropertyPickerDialogTree* GetTree() const { return tree_; }
  // The field of a tree item; null for a group.
  const MetadataField* FieldOf(ui::HTREEITEM item) const;
  // Whether the selected item is a field.
  bool IsFieldSelected() const;
  void StoreSelection();

 private:
  void FillTree(ui::HTREEITEM parent, CTree::Node* node);
  LRESULT OnHelp(WPARAM, LPARAM info);

  DataManager* dataManager_;
  int fieldMask_;
  UINT captionId_;
  std::unique_ptr<MetadataFieldTree> fieldTree_;
  CSinglePropertyPickerDialogTree* tree_ = nullptr;
  // Field items and their fields: a group without fields is no field either.
  std::unordered_map<ui::HTREEITEM, const MetadataField*> fields_;
};
