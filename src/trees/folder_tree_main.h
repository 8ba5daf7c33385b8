#pragma once
// The folder tree window the Folders pane hosts. It stands in for the tree until the trees
// are built: it keeps the calls the pane forwards and answers as a tree with no selection.
#include <string>

#include "model/data_manager.h"
#include "trees/stand_in_wnd.h"

class IBrowser;

class CFolderTreeMain : public CStandInWnd {
 public:
  explicit CFolderTreeMain(IBrowser* host) : host_(host) {}

  // Makes the window a child of `parent` with control id `id`, shown.
  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }

  DirEntryRefCountPtr GetSelectedFolderItem();
  CDirRefTable* GetSelectedItems();
  void NewFolder();
  int NewShortcut(HWND owner);
  void AddToFavourites(CDirRefTable* table);
  int Cut();
  void Copy();
  void Paste();
  int CanPaste();
  int DeleteSelected();
  void RenameSelected();
  void ExcludeSelected();
  void ClearCutMarks();
  int IsEditingLabel();
  void AddPhotoDisc(const std::string& path);
  void ImportPhotoDiscFiles(const std::string& path);
  // The tree's one-time step on the pane's first show.
  void OnFirstShow();
  // Selects the folder of the path (opening the tree down to it).
  void SelectPath(const std::string& path);

 private:
  IBrowser* host_;
  CDirRefTable selected_;
};
