/*
 * Shows the browser's folder model in a tree of its own and returns the selected folder. MakeTree
 * borrows the model's notify window for that tree, and GiveBackNotifyWindow returns it when the
 * dialog is hidden or destroyed. OK follows the tree's selection.
 */
#include "trees/folder_tree_chooser.h"

#include "frames/browser.h"
#include "model/folder_tree.h"
#include "resources/strings.h"
#include "trees/folder_tree_ctrl.h"
#include "ui/dialog_template.h"

namespace {

constexpr DWORD kTreeStyle = ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS;

ui::DialogTemplate ChooserTemplate() {
  using namespace ui::tpl;
  return Template(CFolderTreeChooserDlg::kTemplateId, "選取資料夾")
      .Row(Label(resources::LoadString(CFolderTreeChooserDlg::kPromptId),
                 CFolderTreeChooserDlg::kPromptId))
      .Row(Tree(CFolderTreeChooserDlg::kTreeId, kTreeStyle).Stretch())
      .MinWidth(40)
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CFolderTreeChooserDlg::CFolderTreeChooserDlg(IBrowser* browser, QWidget* parent)
    : ui::Dialog(ChooserTemplate(), parent), browser_(browser) {
  // Makes the template's tree control come from MakeTree, which needs the browser and its model.
  SetControlClass(kTreeId, [this](QWidget* p, const ui::ControlTemplate&) { return MakeTree(p); });
}

// The tree is a child widget and still exists in this body, so its handle can still be compared.
CFolderTreeChooserDlg::~CFolderTreeChooserDlg() {
  GiveBackNotifyWindow();
}

QWidget* CFolderTreeChooserDlg::MakeTree(QWidget* parent) {
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  model_ = hub ? hub->GetFolderTree() : nullptr;
  tree_ = new CBaseFolderTreeCtrl(browser_, model_, nullptr, kRootShowAll, parent);
  if (model_) {
    // The model's answers (children listed, reveals) come to this tree while it is open.
    previousNotify_ = model_->SetNotifyWindow(tree_->GetSafeHwnd());
    notifyTaken_ = true;
  }
  // If Create fails the tree is still made a child of `parent`, which then owns and deletes it.
  if (!tree_->Create(parent, kTreeId, kTreeStyle)) tree_->setParent(parent);
  tree_->setMinimumHeight(240);
  return tree_;
}

bool CFolderTreeChooserDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Without a browser, hub or folder model there is nothing to choose from; -1 tells this apart
  // from OK and Cancel.
  if (!model_) {
    EndDialog(-1);
    return false;
  }
  EnableDlgItem(ui::IDOK, false);
  tree_->setFocus(Qt::OtherFocusReason);
  return false;
}

const ui::MessageMap& CFolderTreeChooserDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CFolderTreeChooserDlg>(ui::Dialog::BaseMap())
          .Notify(kTreeId, ui::TVN_SELCHANGED, &CFolderTreeChooserDlg::OnTreeSelChanged);
  return map;
}

void CFolderTreeChooserDlg::OnTreeSelChanged(ui::NotifyHeader& header, LRESULT&) {
  const auto& nm = static_cast<const ui::NMTREEVIEW&>(header);
  // OK needs a new item that is really selected; losing the selection greys it again.
  EnableDlgItem(ui::IDOK, nm.itemNew.hItem && (nm.itemNew.state & ui::TVIS_SELECTED));
}

void CFolderTreeChooserDlg::OnOK() {
  if (tree_) result_ = tree_->GetNodeItem(tree_->GetSelectedItem());
  EndDialog(ui::IDOK);
}

void CFolderTreeChooserDlg::hideEvent(QHideEvent* e) {
  GiveBackNotifyWindow();
  ui::Dialog::hideEvent(e);
}

// Can run twice, on hiding and on destruction; the flag lets only the first call act. The previous
// window is restored only if the model still names this tree, so a window set by someone else
// since then is not overwritten.
void CFolderTreeChooserDlg::GiveBackNotifyWindow() {
  if (!notifyTaken_) return;
  notifyTaken_ = false;
  if (model_ && tree_ && model_->GetNotifyWindow() == tree_->GetSafeHwnd())
    model_->SetNotifyWindow(previousNotify_);
}
