#include "filelist/file_list_controller.h"

#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"

CFileListController::CFileListController(IBrowser* host)
    : CFileListControllerBase(host, kListKind) {
  // The browser catalogues what it lists; the list never decodes files itself.
  SetDecodeFlag(false);
}

CFileListController::~CFileListController() {
  delete list_.data();
}

bool CFileListController::Create(QWidget* parent, UINT id) {
  if (list_) return false;
  auto* list = new CFileListCtrl(parent);
  if (!list->Create(parent, id, this, false)) {
    delete list;
    return false;
  }
  list_ = list;
  dropTarget_.Register(list, this);
  return true;
}

int CFileListController::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 1;
  switch (event->code) {
    case kBrowserEventFolderScope:
      Empty();
      break;
    case kBrowserEventBrowseResultsPartial:
      AppendBatch(static_cast<BrowserItemsEvent*>(event)->items, false);
      break;
    case kBrowserEventBrowseResults:
      AppendBatch(static_cast<BrowserItemsEvent*>(event)->items, true);
      break;
    case kBrowserEventItemsChanged:
    case kBrowserEventItemAttributesChanged:
      RedrawItems(static_cast<BrowserItemsEvent*>(event)->items);
      break;
    case kBrowserEventBrowseCompleted:
      RequestVisibleThumbnails();
      break;
    default:
      break;
  }
  return 1;
}

void CFileListController::Empty() {
  batchSeen_ = false;
  CancelThumbnailRequests();
  ClearItems();
  ReloadList(-1);
}

void CFileListController::AppendBatch(const CDirRefTable& batch, bool last) {
  // The first batch of a browse replaces what the list showed before; later ones extend it
  // without moving the focus.
  const bool first = !batchSeen_;
  CDirRefTable items = first ? CDirRefTable{} : GetItems();
  items.insert(items.end(), batch.begin(), batch.end());
  SetItems(std::move(items));
  batchSeen_ = !last;
  if (CFileListCtrl* list = list_.data()) {
    if (first) {
      list->ReloadItems(0);
    } else {
      RebuildIdMap();
      list->SyncItemCount();
    }
  } else {
    RebuildIdMap();
  }
  RequestVisibleThumbnails();
}

void CFileListController::RedrawItems(const CDirRefTable& items) {
  for (const DirEntryRefCountPtr& item : items)
    if (item) RedrawItem(item->GetSerial());
}

int CFileListController::IndexOfFocused(const CDirRefTable& selection,
                                        const DirEntryRefCountPtr& focused) {
  if (!focused) return 0;
  for (std::size_t i = 0; i < selection.size(); ++i)
    if (selection[i] && selection[i]->GetSerial() == focused->GetSerial()) return int(i);
  return 0;
}

void CFileListController::OnItemActivate() {
  IBrowser* host = GetHost();
  if (!host) return;
  const DirEntryRefCountPtr focused = GetFocusedItem();
  // A folder, or an archive that opens as one, is browsed into.
  if (focused && (focused->IsFolder() || IsBrowsableArchive(focused))) {
    host->BrowseFolders(CDirRefTable{focused}, 0);
    return;
  }
  CDirRefTable selection;
  GetSelection(selection);
  if (selection.empty()) return;
  host->ViewItems(selection, IndexOfFocused(selection, focused), selection.size() > 1, 0, false);
}

void CFileListController::ApplyThumbnailSize() {
  if (list_) list_->ApplyOptions();
}

void CFileListController::RebuildColumns(bool deleteColumns) {
  if (!list_) return;
  list_->UpdateHeader(deleteColumns);
  if (deleteColumns && GetColumnCount() > 0) list_->SetColumnOrder(GetColumnOrder());
  list_->viewport()->update();
}

void CFileListController::ShowItems(const CDirRefTable& items) {
  batchSeen_ = false;
  AppendBatch(items, true);
}
