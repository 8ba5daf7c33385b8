#pragma once
// The window the browser's Folders pane holds: the browser's folder tree with the
// easy-select strip at its left (20 pixels, when "ShowFolderTreeEasySelect" is on). While it
// lives its tree is the window's folder model's notify window (the one that gets the model's
// answers and reveals); it gives that role back when it goes.
#include <string>

#include "model/data_manager.h"
#include "trees/easy_select_pane.h"

class IBrowser;
class CFolderTree;
class CFolderTreeCtrl;

class CFolderTreeMain : public CEasySelectPane {
 public:
  explicit CFolderTreeMain(IBrowser* host);
  ~CFolderTreeMain() override;

  // Makes the window a child of `parent` with control id `id`, shown, with its strip and
  // tree. A window without a folder model (no hub) stays empty.
  bool Create(QWidget* parent, UINT id);
  CFolderTreeCtrl* GetTree() const { return tree_; }

  // The folder of the caret (or drop-highlighted) item; empty when none.
  DirEntryRefCountPtr GetSelectedFolderItem();
  // The folders of the multi-selection, in the tree's order.
  CDirRefTable* GetSelectedItems();
  // Each file-system item of the table gets its shortcut in Favorites, as the tree's own
  // command makes them (one item is named in the add-to-favourites dialog first); the
  // folders among them also become the desktop's folder bookmarks (those not there yet).
  void AddToFavourites(CDirRefTable* table);
  // The folder commands, run by the tree on its selected folder; without a tree they do
  // nothing and answer 0.
  void NewFolder();
  int NewShortcut(HWND owner);
  int Cut();
  void Copy();
  void Paste();
  int CanPaste();
  int DeleteSelected();
  void ExcludeSelected();
  // ---- photo discs (folder_tree_photo_discs.cpp)
  // Catalogues the disc in the drive at `path` (any drive when empty) as a photo disc, which
  // the tree then shows and browses.
  // True when the disc was added.
  bool AddPhotoDisc(const std::string& path);
  // Imports the photo-disc catalogue files ("*.ddf") the user picks, in the dialog's order;
  // `initialFolder` empty starts in the program's own photo-disc folder.
  void ImportPhotoDiscFiles(const std::string& initialFolder);
  // Catalogues again the photo disc in a drive and selects it.
  void UpdatePhotoDisc();
  // Adds the disc's item under the tree's photo-disc node; `browseIt` browses and selects it.
  void InsertPhotoDisc(const DirEntryRefCountPtr& disc, bool browseIt);
  // The folder the import dialog starts in: <application data>/Zav Systems/<string 1368>.
  static std::string PhotoDiscImportFolder();
  // Starts editing the caret item's name.
  void RenameSelected();
  void ClearCutMarks();
  // True while the tree's label editor has the keyboard.
  int IsEditingLabel();
  // The tree's one-time build on the pane's first show.
  void OnFirstShow();
  // Opens the tree down to the folder of the path and selects it.
  void SelectPath(const std::string& path);

 protected:
  void focusInEvent(QFocusEvent* e) override;

 private:
  CFolderTreeCtrl* tree_ = nullptr;
  IBrowser* host_;
  CFolderTree* model_ = nullptr;
  HWND previousNotify_ = nullptr;
  CDirRefTable selected_;
};
