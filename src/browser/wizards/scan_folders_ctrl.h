#pragma once
// The Catalog Files wizard's folder picker: CScanFoldersCtrl, the check-box folder tree whose
// boxes say which folders to catalogue, and the Add Folders dialog that shows it and turns
// the ticks into entries of the wizard's folder set.
#include <memory>
#include <string>

#include "trees/check_box_folder_tree.h"
#include "ui/dialog.h"

struct ScanWizardData;
class CScanWiz2Tab1Dlg;

class CScanFoldersCtrl : public CCheckBoxFolderTreeCtrl {
 public:
  // What the scan keeps per folder whose box was changed: the state, the folder's path and
  // whether it is taken with its sub-folders.
  class CScanFolderStorage : public CStateStorage {
   public:
    explicit CScanFolderStorage(std::string path) : path_(std::move(path)) {}
    const std::string& GetPath() const { return path_; }
    int rescan = 0;
    int includeSubfolders = 1;

   private:
    std::string path_;
  };

  CScanFoldersCtrl(IBrowser* browser, CFolderTree* model, QWidget* parent = nullptr);

  std::unique_ptr<CStateStorage> CreateStateStorage(HTREEITEM item,
                                                    const DirEntryRefCountPtr& entry) override;
  // Opening the tree to a folder shows it at the top; nothing is selected.
  void SelectNodeItem(HTREEITEM item, bool add) override;

  // Every ticked item below `item` (loaded ones; those not loaded follow their ancestors).
  bool IsAllCheckedBelow(HTREEITEM item);
};

class CScanWizardAddFoldersTreeDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 113;
  static constexpr UINT kTreeId = 3617;

  CScanWizardAddFoldersTreeDlg(ScanWizardData& data, CScanWiz2Tab1Dlg& folders, QWidget* parent);
  ~CScanWizardAddFoldersTreeDlg() override;

  CScanFoldersCtrl* GetTree() const { return tree_; }
  bool OnInitDialog() override;
  void OnOK() override;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  QWidget* MakeTree(QWidget* parent);
  // A ticked folder becomes an entry; its sub-folders are walked only when not all of them
  // are ticked.
  void Collect(ui::HTREEITEM item);
  void GiveBackNotifyWindow();

  ScanWizardData& data_;
  CScanWiz2Tab1Dlg& folders_;
  CScanFoldersCtrl* tree_ = nullptr;
  CFolderTree* model_ = nullptr;
  HWND previousNotify_ = nullptr;
  bool notifyTaken_ = false;
};
