/*
 * Builds a reorderable thumbnail list inside a host widget and reports its changes to the page
 * around it. The controller owns the list control and passes itself to it, so the two stay tied
 * until the destructor takes them apart. Delayed selection changes and item changes both end in
 * TellPage, which sends one message without details, so the receiver has to read the list's state
 * for itself.
 */
#include "acquire/twain/twain_file_list.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "filelist/file_list_ctrl.h"
#include "foundation/util/format_helpers.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

namespace acquire {

QWidget* CTwainFileList::MakeHost(QWidget* parent, const ui::ControlTemplate&) {
  auto* host = new QWidget(parent);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  host->setMinimumSize(360, 220);
  return host;
}

CTwainFileList::CTwainFileList(IBrowser* browser, QWidget* host, QWidget* page, UINT listId,
                               int listKind)
    : CThumbnailsOnlyController(browser, listKind), page_(page) {
  SetReorderable(true);
  SetFullPathsInTips(true);
  auto* list = new CFileListCtrl(host);
  // When Create fails the control is deleted at once and list_ stays null, so GetList can answer
  // null after construction.
  if (!list->Create(host, listId, this, true)) {
    delete list;
    return;
  }
  list_ = list;
  list_->ModifyStyle(ui::LVS_EDITLABELS, 0);
  if (host->layout()) host->layout()->addWidget(list_);
  list_->show();
}

CTwainFileList::~CTwainFileList() {
  // The list goes first: it calls back into its controller while it goes.
  delete list_;
  list_ = nullptr;
  SetListCtrl(nullptr, nullptr);
}

void CTwainFileList::AddImage(const DirEntryRefCountPtr& item) {
  if (item) AddItemsAndReload(CDirRefTable{item});
}

bool CTwainFileList::GetItemDisplayName(int item, std::string& text) {
  if (!numbered_) return CThumbnailsOnlyController::GetItemDisplayName(item, text);
  // Indexes are zero based and names one based: with three items, index 2 becomes page 3 and index
  // 3 is refused.
  if (item < 0 || item >= GetItemCount(true)) return false;
  text = foundation::FormatResString(kStringPageNumber, item + 1);
  return true;
}

imaging::SharedDib* CTwainFileList::QueryItemThumbnail(int item, bool flag) {
  if (imaging::SharedDib* thumbnail = CThumbnailsOnlyController::QueryItemThumbnail(item, flag))
    return thumbnail;
  return CThumbnailsOnlyController::QueryItemThumbnail(item, flag);
}

void CTwainFileList::TellPage() {
  if (ui::Window* page = ui::Window::FromWidget(page_))
    page->SendMessage(WM_FILELIST_SELCHANGED, 0, 0);
}

void CTwainFileList::OnSelectionChangedDelayed() {
  TellPage();
}

void CTwainFileList::OnItemsChanged() {
  // A move or a removal changes the selection without the list's delayed notice.
  TellPage();
}

}  // namespace acquire
