/*
 * Joins the folder model of the browser window to a tree control inside an easy-select pane.
 * Create sets up the strip, then the tree, and makes the tree the model's notify window; the
 * destructor undoes this before the tree goes. The pane's commands are handed on to the tree,
 * while SelectPath goes to the model, whose reveal comes back to the tree through the notify
 * window. Without a host, hub or model there is no tree, and the commands then do nothing or
 * answer 0.
 */
#include "trees/folder_tree_main.h"

#include <QResizeEvent>

#include "app/settings/options.h"
#include "frames/browser.h"
#include "model/folder_tree.h"
#include "platform/desktop_bookmarks.h"
#include "resources/strings.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/tree_selector.h"
#include "ui/frame/frame_wnd.h"

namespace {

constexpr UINT kTreeId = 1;
constexpr UINT kEasySelectTipString = 1381;
constexpr DWORD kFolderOptionsMask = 0x20;
constexpr DWORD kTreeStyle =
    ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS;

}  // namespace

CFolderTreeMain::CFolderTreeMain(IBrowser* host)
    : CEasySelectPane(
          host, kEasySelectTipString, kFolderOptionsMask,
          [](app::COptions& options) { return StripOptionsOf(options.GetFolderTreeOptions()); }),
      host_(host) {}

CFolderTreeMain::~CFolderTreeMain() {
  // The model's answers go back to whoever had them, unless someone took them since.
  if (model_ && tree_ && model_->GetNotifyWindow() == tree_->GetSafeHwnd())
    model_->SetNotifyWindow(previousNotify_);
  // The tree has to live up to here, because the comparison above asks it for its window handle.
  // Deleting a child widget also takes it off its Qt parent, so it is not deleted a second time.
  delete tree_;
}

bool CFolderTreeMain::Create(QWidget* parent, UINT id) {
  CreateStrip(parent, id);
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  model_ = hub ? hub->GetFolderTree() : nullptr;
  if (model_) {
    tree_ = new CFolderTreeCtrl(host_, model_, GetSelector(), this);
    // Taken before the tree's own Create, so the destructor gives the role back even when that
    // call fails and the pane never opens.
    previousNotify_ = model_->SetNotifyWindow(tree_->GetSafeHwnd());
    if (!tree_->Create(this, kTreeId, kTreeStyle)) return false;
  }
  return FinishCreate(tree_);
}

void CFolderTreeMain::focusInEvent(QFocusEvent*) {
  if (GetSelector()) GetSelector()->update();
  if (tree_) tree_->setFocus(Qt::OtherFocusReason);
}

DirEntryRefCountPtr CFolderTreeMain::GetSelectedFolderItem() {
  if (!tree_) return {};
  return tree_->GetNodeItem(tree_->GetSelectedOrDropItem());
}

// The answer is never null, but it points to a member that the next call clears and fills again: a
// caller that needs the items longer must copy them.
CDirRefTable* CFolderTreeMain::GetSelectedItems() {
  selected_.clear();
  if (tree_) tree_->CollectSelection(selected_);
  return &selected_;
}

void CFolderTreeMain::RenameSelected() {
  if (tree_) tree_->RenameSelected();
}

void CFolderTreeMain::NewFolder() {
  if (tree_) tree_->NewFolder();
}

// The 1 says that a tree was there to take the command, not that a shortcut was made.
int CFolderTreeMain::NewShortcut(HWND /*owner*/) {
  if (tree_) tree_->NewShortcut();
  return tree_ ? 1 : 0;
}

int CFolderTreeMain::Cut() {
  return tree_ && tree_->CutOrCopy(true) ? 1 : 0;
}

void CFolderTreeMain::Copy() {
  if (tree_) tree_->CutOrCopy(false);
}

void CFolderTreeMain::Paste() {
  if (tree_) tree_->Paste();
}

int CFolderTreeMain::CanPaste() {
  return tree_ && tree_->CanPaste() ? 1 : 0;
}

int CFolderTreeMain::DeleteSelected() {
  return tree_ && tree_->DeleteSelected() ? 1 : 0;
}

void CFolderTreeMain::ExcludeSelected() {
  if (tree_) tree_->ExcludeSelected();
}

void CFolderTreeMain::ClearCutMarks() {
  if (tree_) tree_->ClearCutState();
}

int CFolderTreeMain::IsEditingLabel() {
  return tree_ && tree_->IsEditingLabel() ? 1 : 0;
}

void CFolderTreeMain::OnFirstShow() {
  if (tree_) tree_->BuildFromModel();
}

void CFolderTreeMain::SelectPath(const std::string& path) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  if (!model_ || !hub || path.empty()) return;
  if (DirEntryRefCountPtr item = hub->GetItem(path)) model_->RevealItem(item, 0);
}

// Null entries and items outside the file system are passed over. A folder goes into both lists:
// `items` for its shortcut and `folders` for its bookmark.
void CFolderTreeMain::AddToFavourites(CDirRefTable* table) {
  if (!table) return;
  CDirRefTable items;
  std::vector<std::string> folders;
  for (const DirEntryRefCountPtr& item : *table) {
    if (!item || !item->IsFileSystem()) continue;
    items.push_back(item);
    if (item->IsFolder()) folders.push_back(item->GetPath(true));
  }
  if (items.empty()) return;
  // A shortcut in Favorites for each item (one item is named in the dialog first), as the
  // tree's own command makes; the folders are offered to the desktop's file managers too.
  QWidget* owner = host_ && host_->GetFrameWnd() ? static_cast<QWidget*>(host_->GetFrameWnd())
                                                 : static_cast<QWidget*>(this);
  // Bookmarks follow the shortcuts: when the tree's command answers false, the desktop's bookmarks
  // stay as they are.
  if (!CFolderTreeCtrl::AddToFavourites(host_, owner, items)) return;
  platform::AddFolderBookmarks(folders);
}
