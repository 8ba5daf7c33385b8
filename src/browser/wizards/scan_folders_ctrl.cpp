/*
 * Lets folders be ticked in a tree and hands the result to the wizard's folder page through
 * AddFolderEntry. The tree is built by MakeTree, which also points the model's notify window at
 * it. OnInitDialog then asks the model to announce what it holds, so those answers reach the tree.
 * OnOK walks the tree with Collect. The former notify window is put back when the dialog is hidden
 * or destroyed, whichever comes first.
 */
#include "browser/wizards/scan_folders_ctrl.h"

#include "browser/wizards/catalog_files_wizard.h"
#include "browser/wizards/scan_wizard_data.h"
#include "foundation/util/item_id_list.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/folder_tree.h"
#include "platform/folders.h"
#include "ui/dialog_template.h"

namespace {

constexpr DWORD kTreeStyle =
    ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT | ui::TVS_HASLINES | ui::TVS_SHOWSELALWAYS;

ui::DialogTemplate AddFoldersTemplate() {
  using namespace ui::tpl;
  return Template(CScanWizardAddFoldersTreeDlg::kTemplateId, "新增資料夾")
      .Row(Tree(CScanWizardAddFoldersTreeDlg::kTreeId, kTreeStyle).Stretch())
      .MinWidth(40)
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

// ---------------------------------------------------------------- the tree

CScanFoldersCtrl::CScanFoldersCtrl(IBrowser* browser, CFolderTree* model, QWidget* parent)
    : CCheckBoxFolderTreeCtrl(browser, model, kStateChecked, kStateEmpty, kRootShowDesktop,
                              parent) {}

std::unique_ptr<CCheckBoxFolderTreeCtrl::CStateStorage> CScanFoldersCtrl::CreateStateStorage(
    HTREEITEM, const DirEntryRefCountPtr& entry) {
  auto storage = std::make_unique<CScanFolderStorage>(entry ? entry->GetPath() : std::string());
  // The state image index sits in bits 12 to 15 of a tree item's state, so an index of 1 is stored
  // as 0x1000.
  storage->SetState(UINT(GetUncheckedIndex()) << 12);
  return storage;
}

void CScanFoldersCtrl::SelectNodeItem(HTREEITEM item, bool) {
  if (!item) return;
  EnsureVisible(item);
  scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// Recurses depth first and stops at the first unticked folder. A null item or one without loaded
// children gives true, so a ticked leaf counts as complete.
bool CScanFoldersCtrl::IsAllCheckedBelow(HTREEITEM item) {
  for (int i = 0; item && i < item->childCount(); ++i) {
    HTREEITEM child = item->child(i);
    const DirEntryRefCountPtr entry = GetNodeItem(child);
    if (entry && entry->IsExcluded()) continue;  // never catalogued through its parent
    if (!IsItemChecked(child) || !IsAllCheckedBelow(child)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- the dialog

CScanWizardAddFoldersTreeDlg::CScanWizardAddFoldersTreeDlg(ScanWizardData& data,
                                                           CScanWiz2Tab1Dlg& folders,
                                                           QWidget* parent)
    : ui::Dialog(AddFoldersTemplate(), parent), data_(data), folders_(folders) {
  SetControlClass(kTreeId, [this](QWidget* p, const ui::ControlTemplate&) { return MakeTree(p); });
}

CScanWizardAddFoldersTreeDlg::~CScanWizardAddFoldersTreeDlg() {
  GiveBackNotifyWindow();
}

QWidget* CScanWizardAddFoldersTreeDlg::MakeTree(QWidget* parent) {
  DataManager* hub = data_.browser ? data_.browser->GetDataManager() : nullptr;
  model_ = hub ? hub->GetFolderTree() : nullptr;
  tree_ = new CScanFoldersCtrl(data_.browser, model_, parent);
  if (model_) {
    // The model's answers come to this tree while the dialog is open.
    previousNotify_ = model_->SetNotifyWindow(tree_->GetSafeHwnd());
    // A flag of its own is needed because previousNotify_ may rightly be null when no window was
    // set before.
    notifyTaken_ = true;
  }
  if (!tree_->Create(parent, kTreeId, kTreeStyle)) tree_->setParent(parent);
  tree_->setMinimumHeight(280);
  return tree_;
}

bool CScanWizardAddFoldersTreeDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (!model_) {
    EndDialog(-1);
    return false;
  }
  // The tree shows what the model holds already, and opens down to the user's pictures.
  model_->AnnounceSubtree(0);
  // A non-null model_ proves that MakeTree found both the browser and its data manager, so neither
  // is tested again.
  DataManager* hub = data_.browser->GetDataManager();
  const std::string pictures = platform::GetUserFolder(platform::UserFolder::kPictures);
  if (DirEntryRefCountPtr item = pictures.empty() ? nullptr : hub->GetItem(pictures))
    model_->RevealItem(item, 0);
  tree_->setFocus(Qt::OtherFocusReason);
  // False tells the dialog code that the focus has been set by hand and must not move to the first
  // control.
  return false;
}

void CScanWizardAddFoldersTreeDlg::OnOK() {
  for (int i = 0; tree_ && i < tree_->topLevelItemCount(); ++i) Collect(tree_->topLevelItem(i));
  EndDialog(ui::IDOK);
}

// With A ticked, its child B ticked and its child C not, A is added with 0 for sub-folders, B is
// then added by itself with 1, and C adds nothing. Unticked folders are still walked, since
// something below them may be ticked.
void CScanWizardAddFoldersTreeDlg::Collect(ui::HTREEITEM item) {
  const DirEntryRefCountPtr entry = tree_->GetNodeItem(item);
  if (entry && tree_->IsItemChecked(item)) {
    const bool all = tree_->IsAllCheckedBelow(item);
    auto* storage =
        dynamic_cast<CScanFoldersCtrl::CScanFolderStorage*>(tree_->FindStateStorage(entry));
    if (storage) storage->includeSubfolders = all ? 1 : 0;
    if (foundation::LPITEMIDLIST list = foundation::PathToPidl(entry->GetPath())) {
      folders_.AddFolderEntry(list, storage ? storage->rescan : 0, all ? 1 : 0);
      foundation::ShellFree(list);
    }
    // The entry just added covers the whole subtree; going on would add each sub-folder a second
    // time.
    if (all) return;
  }
  for (int i = 0; i < item->childCount(); ++i) Collect(item->child(i));
}

void CScanWizardAddFoldersTreeDlg::hideEvent(QHideEvent* e) {
  GiveBackNotifyWindow();
  ui::Dialog::hideEvent(e);
}

// Runs from both hideEvent and the destructor, so the flag makes the second call do nothing. The
// old window is restored only while the model still points at this tree; a window set by someone
// else in the meantime is left in place.
void CScanWizardAddFoldersTreeDlg::GiveBackNotifyWindow() {
  if (!notifyTaken_) return;
  notifyTaken_ = false;
  if (model_ && tree_ && model_->GetNotifyWindow() == tree_->GetSafeHwnd())
    model_->SetNotifyWindow(previousNotify_);
}
