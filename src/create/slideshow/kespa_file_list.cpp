#include "create/slideshow/kespa_file_list.h"

#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

namespace create {

namespace {

// The longest side of a drag image.
constexpr int kDragImageSize = 80;

}  // namespace

CKespaFileList::CKespaFileList(IBrowser* host, QWidget* owner, const QRect& rect, bool reorder,
                               UINT listId)
    : CThumbnailsOnlyController(host, 0), owner_(owner) {
  SetReorderable(reorder);
  SetFullPathsInTips(true);
  auto* list = new CFileListCtrl(owner);
  if (!list->Create(owner, listId, this, true)) {
    delete list;
    return;
  }
  list_ = list;
  // No renaming in place.
  list_->ModifyStyle(ui::LVS_EDITLABELS, 0);
  list_->setGeometry(rect);
  dropTarget_.Register(list_, this);
  list_->show();
}

CKespaFileList::~CKespaFileList() {
  dropTarget_.Revoke();
  // The list goes first: it calls back into its controller while it goes.
  delete list_;
  list_ = nullptr;
  SetListCtrl(nullptr, nullptr);
}

void CKespaFileList::TellOwner() {
  if (ui::Window* owner = ui::Window::FromWidget(owner_))
    owner->SendMessage(WM_FILELIST_SELCHANGED, 0, 0);
}

void CKespaFileList::OnSelectionChangedDelayed() {
  TellOwner();
}

void CKespaFileList::OnItemsChanged() {
  // A move or a removal changes the selection without the list's delayed notice.
  TellOwner();
}

void CKespaFileList::OnItemActivate() {
  if (!list_ || GetSelectedCount() != 1) return;
  const int mark = list_->GetSelectionMark();
  const DirEntryRefCountPtr item = GetItem(mark >= 0 ? mark : GetFirstSelectedIndex());
  if (item && item->IsFolder(false))
    if (IBrowser* host = GetHost()) host->BrowseFolders(CDirRefTable{item}, 0);
}

void CKespaFileList::OnBeginDrag(int item) {
  RunOwnDrag(item, kDragImageSize);
}

}  // namespace create
