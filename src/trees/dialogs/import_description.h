#pragma once
// CImportDescriptionDlg: imports the descriptions of "descript.ion" lists into the catalog as
// the captions of the files they name, for the list's own folder or for it and every folder
// below it (template 167 "匯入 Descript.ion 檔案"). The dialog is the modeless progress
// window of the import and carries the two operations; its owner, the browser, is disabled
// while it runs, and the browser is told of every item whose caption changed.
//
// A recursive import walks the folders itself, from the list's folder down, and never follows
// a symbolic link to a folder (each folder, by device and inode, once): the process's working
// folder is shared with the browse, scan and thumbnail workers and stays untouched.
#include <string>
#include <vector>

#include "model/item_fwd.h"
#include "ui/dialog.h"

class DataManager;
class IBrowser;
class QEventLoop;

class CImportDescriptionDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 167;
  static constexpr UINT kProgressId = 3412;
  static constexpr UINT kResultId = 3413;

  explicit CImportDescriptionDlg(QWidget* parent = nullptr);

  // The list's own folder, progress per file. Answers the number of items that got a
  // caption; after the run the dialog waits for Close (Cancel stops at once).
  int ImportFolder(IBrowser* owner, DataManager* hub, const std::string& listPath);
  // The list's folder and all folders below it, each importing its own list of the same
  // name, sub-folders before their folder, progress per folder. Answers the folders done.
  int ImportTree(IBrowser* owner, DataManager* hub, const std::string& listPath);

  bool IsCancelled() const { return cancelled_ != 0; }
  int GetFoldersDone() const { return foldersDone_; }

  void OnCancel() override;

 private:
  // Shows the dialog over the owner's window, disabled meanwhile, with the bar's range.
  void Begin(IBrowser* owner, DataManager* hub, int range);
  // Shows the result line, renames Cancel to Close and waits for it; enables the owner.
  void Finish(const std::string& result);
  void End();
  // The folder's items; false when it cannot be listed.
  bool ListFolder(const std::string& folder, CDirRefTable& items) const;
  // One folder's list over its items: the captions written, or -1 once cancelled. With
  // `stepPerItem` the bar steps for every item.
  int ImportItems(const std::string& folder, const CDirRefTable& items, bool stepPerItem);
  // The same for a folder listed now; a folder that cannot be listed is skipped.
  int ImportList(const std::string& folder);
  // Every folder below `top` (not itself), children before their parent.
  std::vector<std::string> FoldersBelow(const std::string& top) const;
  void StepBar();

  int cancelled_ = 0;
  int foldersDone_ = 0;
  std::string listFileName_;  // the list's name, looked up in every folder
  DataManager* hub_ = nullptr;
  IBrowser* owner_ = nullptr;
  QWidget* ownerWindow_ = nullptr;
  bool ownerWasEnabled_ = false;
  QEventLoop* waiting_ = nullptr;  // the wait for Close, while it runs
};

// The writer beside the importer: the non-empty captions of the items listed in the folder
// of `listPath` go into the list at that path (entries of other names stay), written in
// UTF-8 through a temporary file in the folder that then replaces the list, so a failed
// write loses nothing. Answers the captions written, 0 when no item has one (the list is
// then neither made nor changed), -1 when the folder cannot be listed or the list not
// written.
int ExportDescriptionList(DataManager* hub, const std::string& listPath);
