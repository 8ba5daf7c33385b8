// The browser's side of the selective-browsing pane: the pane is made with the file-list
// area, answers the scope tree's questions (the mode, the list, the area) and tells the scope
// commands which node of the tree their menu was opened on.
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/file_list_area.h"
#include "browser/selective/selective_browsing_pane.h"
#include "browser/selective/selective_browsing_tree.h"
#include "filelist/file_list_controller.h"

void CBrowser::CreateSelectivePane() {
  selectivePane_ = new CSelectiveBrowsingPane(this, this);
  selectivePane_->Create(this);
  SetSelectiveContextSource([this] {
    SelectiveContextNode node;
    CSelectiveBrowsingTree* tree = selectivePane_ ? selectivePane_->GetTree() : nullptr;
    const CSelectiveBrowsingTree::NodeRecord* record = tree ? tree->GetContextRecord() : nullptr;
    if (!record || record->kind < ITEM_FOLDER) return node;
    node.kind = record->kind;
    node.folder = record->folder;
    node.rating = record->rating;
    if (record->category) node.categoryId = record->category->GetCategoryID();
    if (record->range) node.range = *record->range;
    return node;
  });
}

void CBrowser::DestroySelectivePane() {
  if (fileListArea_) fileListArea_->SetSelectivePane(nullptr);
  SetSelectiveContextSource({});
  delete selectivePane_;
  selectivePane_ = nullptr;
}

CFileListControllerBase* CBrowser::GetScopeFileList() {
  return fileList_.get();
}

void CBrowser::FocusFileListSoon() {
  SetTimer(kFocusFileListTimer, 100);
}

QWidget* CBrowser::GetAreaWindow() {
  return fileListArea_;
}

void CBrowser::ToggleSelectiveAutoHide() {
  if (fileListArea_) fileListArea_->ToggleSelectiveBrowsingAutoHide();
}
