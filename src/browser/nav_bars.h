#pragma once
// The Folders and Categories panes of the browser: docking bars (src/panes) that each host a
// tree window of src/trees, create it when the pane needs it, and forward the browser's
// operations to it once it exists (before that every operation does nothing and answers 0,
// null or empty).
#include <string>

#include "model/dir_entry.h"
#include "panes/pane_bars.h"
#include "trees/category_tree_main.h"
#include "trees/folder_tree_main.h"

class IBrowser;
class CCategoryTree;

// The base of the Folders and Categories bars: hosts a tree window and hands every command
// that reaches it (the trees' context menus) to the browser frame.
class CBaseNavBar : public CPicoraDockingControlBar {
 public:
  CBaseNavBar(UINT id, IBrowser* browser, QWidget* parent);

  IBrowser* GetBrowser() const { return browser_; }
  // Stores the hosted window and makes the bar its parent.
  void SetContentWindow(QWidget* window);
  QWidget* GetContentWindow() const { return contentWindow_; }

  bool OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly = false) override;

 protected:
  void OnSize(int cx, int cy) override;
  void OnSetFocus() override;

 private:
  IBrowser* browser_;
  QWidget* contentWindow_ = nullptr;
};

class CFolderTreeBar : public CBaseNavBar {
 public:
  CFolderTreeBar(IBrowser* browser, QWidget* parent);

  void CreateContents() override;
  CFolderTreeMain& GetTreeMain() { return tree_; }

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
  bool AddPhotoDisc(const std::string& path);
  void ImportPhotoDiscFiles(const std::string& path);
  void UpdatePhotoDisc();

 protected:
  void OnShowWindow(bool show) override;

 private:
  CFolderTreeMain tree_;
};

class CCategoryTreeBar : public CBaseNavBar {
 public:
  CCategoryTreeBar(IBrowser* browser, QWidget* parent);

  void CreateContents() override;
  // The tree, made first when the pane was never shown: commands and other panes reach the
  // categories through it whether or not the pane is on screen.
  CCategoryTreeMain& GetTreeMain();
  CCategoryTree* GetCategoryTree();
  int IsEditingLabel();

 protected:
  bool WaitsForItsTab() const override { return true; }

 private:
  CCategoryTreeMain tree_;
};
