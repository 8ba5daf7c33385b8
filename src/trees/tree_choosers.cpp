#include "trees/tree_choosers.h"

#include "frames/browser.h"
#include "frames/catalog_category_tree.h"
#include "frames/tree_choosers.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "trees/category_dialogs.h"
#include "trees/category_tree_ctrl.h"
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

// The catalog page's tree: check boxes over the categories, a fresh model of its own.
class CheckBoxCategoryTree : public CatalogCategoryTree {
 public:
  static constexpr UINT kTreeId = 3594;
  static constexpr int kFlags =
      kCategoryTreeCategories | kCategoryTreeDiscs | kCategoryTreeCheckBoxes;

  CheckBoxCategoryTree(IBrowser* host, QWidget* parent) {
    DataManager* hub = host ? host->GetDataManager() : nullptr;
    CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
    if (!manager) return;
    std::unique_ptr<CCategoryTree> model = manager->BuildFreshCategoryTree();
    if (!model) return;
    tree_ = new CCategoryTreeCtrl(host, model.release(), nullptr, true, kFlags, parent);
    if (!tree_->Create(parent, kTreeId,
                       ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_SHOWSELALWAYS) ||
        !tree_->Initialize()) {
      delete tree_;
      tree_ = nullptr;
    }
  }
  QWidget* GetWindow() override { return tree_; }
  void SetItemsRating(int rating, const CDirRefTable& items) override {
    if (tree_) tree_->SetItemsRating(rating, items);
  }

 private:
  // A child of the page: it goes with the page's window.
  CCategoryTreeCtrl* tree_ = nullptr;
};

}  // namespace

void RegisterTreeChoosers() {
  static DialogChoosers choosers;
  TreeChoosersSlot() = &choosers;
  CatalogCategoryTreeSlot() = [](IBrowser* host, QWidget* parent) {
    return std::make_unique<CheckBoxCategoryTree>(host, parent);
  };
}
