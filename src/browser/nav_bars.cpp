#include "browser/nav_bars.h"

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "frames/browser.h"
#include "ui/frame/frame_wnd.h"

namespace {

int StartInLastDir(IBrowser* browser) {
  app::COptions* options = browser ? browser->GetOptions() : nullptr;
  if (!options) return 0;
  auto handle = options->GetBrowserOptions();
  return handle.Access()->startInLastDir;
}

}  // namespace

// ---------------------------------------------------------------- CBaseNavBar

CBaseNavBar::CBaseNavBar(UINT id, IBrowser* browser, QWidget* parent)
    : CPicoraDockingControlBar(id, PaneBarTitle(id), parent), browser_(browser) {
  ApplyPaneBarDefaultSize(this);
}

void CBaseNavBar::SetContentWindow(QWidget* window) {
  contentWindow_ = window;
  if (!window) return;
  window->setParent(GetClient());
  window->setGeometry(ClientRect());
  window->show();
}

bool CBaseNavBar::OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly) {
  // The trees' context menus send their commands here; the browser frame handles them.
  ui::FrameWnd* frame = browser_ ? browser_->GetFrameWnd() : nullptr;
  return frame && frame->OnCmdMsg(id, code, cmdUI, queryOnly);
}

void CBaseNavBar::OnSize(int, int) {
  if (IsContentCreated() && contentWindow_) {
    contentWindow_->setGeometry(ClientRect());
    contentWindow_->show();
  }
}

void CBaseNavBar::OnSetFocus() {
  if (contentWindow_) contentWindow_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- CFolderTreeBar

CFolderTreeBar::CFolderTreeBar(IBrowser* browser, QWidget* parent)
    : CBaseNavBar(VIEW_FOLDERTREE, browser, parent), tree_(browser) {
  // A browser opened on a folder needs its tree at once; one that starts in the last folder
  // with nothing to show yet makes it when the pane is first shown.
  if ((browser && browser->GetScopeFolderCount() > 0) || StartInLastDir(browser) == 0)
    EnsureContents();
}

void CFolderTreeBar::CreateContents() {
  if (tree_.Create(GetClient(), kPaneHostedWindowId)) SetContentWindow(&tree_);
}

void CFolderTreeBar::OnShowWindow(bool show) {
  CBaseNavBar::OnShowWindow(show);
  if (show && IsContentCreated()) tree_.OnFirstShow();
}

DirEntryRefCountPtr CFolderTreeBar::GetSelectedFolderItem() {
  return IsContentCreated() ? tree_.GetSelectedFolderItem() : DirEntryRefCountPtr();
}
CDirRefTable* CFolderTreeBar::GetSelectedItems() {
  return IsContentCreated() ? tree_.GetSelectedItems() : nullptr;
}
void CFolderTreeBar::NewFolder() {
  if (IsContentCreated()) tree_.NewFolder();
}
int CFolderTreeBar::NewShortcut(HWND owner) {
  return IsContentCreated() ? tree_.NewShortcut(owner) : 0;
}
void CFolderTreeBar::AddToFavourites(CDirRefTable* table) {
  // Favourites need no tree: the pane takes them also before it was first shown.
  tree_.AddToFavourites(table);
}
int CFolderTreeBar::Cut() {
  return IsContentCreated() ? tree_.Cut() : 0;
}
void CFolderTreeBar::Copy() {
  if (IsContentCreated()) tree_.Copy();
}
void CFolderTreeBar::Paste() {
  if (IsContentCreated()) tree_.Paste();
}
int CFolderTreeBar::CanPaste() {
  return IsContentCreated() ? tree_.CanPaste() : 0;
}
int CFolderTreeBar::DeleteSelected() {
  return IsContentCreated() ? tree_.DeleteSelected() : 0;
}
void CFolderTreeBar::RenameSelected() {
  if (IsContentCreated()) tree_.RenameSelected();
}
void CFolderTreeBar::ExcludeSelected() {
  if (IsContentCreated()) tree_.ExcludeSelected();
}
void CFolderTreeBar::ClearCutMarks() {
  if (IsContentCreated()) tree_.ClearCutMarks();
}
int CFolderTreeBar::IsEditingLabel() {
  return IsContentCreated() ? tree_.IsEditingLabel() : 0;
}
bool CFolderTreeBar::AddPhotoDisc(const std::string& path) {
  // The disc is catalogued without a tree too; only the insertion waits for the tree.
  return tree_.AddPhotoDisc(path);
}
void CFolderTreeBar::ImportPhotoDiscFiles(const std::string& path) {
  // The import needs no tree: what it brings in joins the tree when the tree is made.
  tree_.ImportPhotoDiscFiles(path);
}
void CFolderTreeBar::UpdatePhotoDisc() {
  tree_.UpdatePhotoDisc();
}

// ---------------------------------------------------------------- CCategoryTreeBar

// The tree (its icons drawn, the categories read) waits for the pane's first show or the
// first use of the tree: the pane starts as a hidden tab, and the window maps without it.
CCategoryTreeBar::CCategoryTreeBar(IBrowser* browser, QWidget* parent)
    : CBaseNavBar(VIEW_CATEGORYTREE, browser, parent), tree_(browser) {}

void CCategoryTreeBar::CreateContents() {
  // The tree is made under the frame and then moved into the bar.
  QWidget* frame = GetBrowser() ? static_cast<QWidget*>(GetBrowser()->GetFrameWnd()) : nullptr;
  if (tree_.Create(frame ? frame : GetClient(), kPaneHostedWindowId)) SetContentWindow(&tree_);
}

CCategoryTreeMain& CCategoryTreeBar::GetTreeMain() {
  EnsureContents();
  return tree_;
}

CCategoryTree* CCategoryTreeBar::GetCategoryTree() {
  EnsureContents();
  return IsContentCreated() ? tree_.GetCategoryTree() : nullptr;
}
int CCategoryTreeBar::IsEditingLabel() {
  return IsContentCreated() ? tree_.IsEditingLabel() : 0;
}
