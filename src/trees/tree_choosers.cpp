#include "trees/tree_choosers.h"

#include "frames/tree_choosers.h"
#include "trees/category_dialogs.h"
#include "trees/folder_tree_chooser.h"

namespace {

class DialogChoosers : public TreeChoosers {
 public:
  int ChooseCategory(IBrowser* host, QWidget* owner, std::optional<CCategory>& chosen) override {
    CCategoryTreeChooserDlg chooser(host, owner);
    const int result = chooser.DoModal();
    chosen.reset();
    if (result == ui::IDOK && chooser.GetChosenCategory()) chosen = *chooser.GetChosenCategory();
    return result;
  }
  int ChooseFolder(IBrowser* host, QWidget* owner, DirEntryRefCountPtr& chosen) override {
    CFolderTreeChooserDlg chooser(host, owner);
    const int result = chooser.DoModal();
    chosen = result == ui::IDOK ? chooser.GetResultItem() : DirEntryRefCountPtr();
    return result;
  }
};

}  // namespace

void RegisterTreeChoosers() {
  static DialogChoosers choosers;
  TreeChoosersSlot() = &choosers;
}
