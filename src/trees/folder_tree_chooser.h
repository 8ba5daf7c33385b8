#pragma once
// CFolderTreeChooserDlg: picks one folder from the window's folder tree (dialog 226). The
// tree is a plain folder tree, no strip, no commands; while the dialog is open it is the
// folder model's notify window, and the role goes back to the browser's tree however the
// dialog ends. After IDOK, GetResult names the folder.
#include "model/data_manager.h"
#include "ui/dialog.h"

class IBrowser;
class CFolderTree;
class CBaseFolderTreeCtrl;

class CFolderTreeChooserDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 226;
  static constexpr UINT kTreeId = 1692;
  static constexpr UINT kPromptId = 3777;

  CFolderTreeChooserDlg(IBrowser* browser, QWidget* parent);
  ~CFolderTreeChooserDlg() override;

  // The chosen folder; empty until OK.
  const DirEntryRefCountPtr& GetResultItem() const { return result_; }
  CBaseFolderTreeCtrl* GetTree() const { return tree_; }

  bool OnInitDialog() override;
  void OnOK() override;
  const ui::MessageMap& GetMessageMap() const override;

 protected:
  // However the dialog ends (OK, Cancel, closed, destroyed) it is hidden first.
  void hideEvent(QHideEvent* e) override;

 private:
  QWidget* MakeTree(QWidget* parent);
  void OnTreeSelChanged(ui::NotifyHeader& header, LRESULT& result);
  void GiveBackNotifyWindow();

  IBrowser* browser_;
  CBaseFolderTreeCtrl* tree_ = nullptr;
  CFolderTree* model_ = nullptr;
  HWND previousNotify_ = nullptr;
  bool notifyTaken_ = false;
  DirEntryRefCountPtr result_;
};
