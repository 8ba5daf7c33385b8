// The Options dialog as the browser runs it, and what a change of settings asks of the
// window: the title, the tray icon, the filmstrip's layout, the previews, a rebrowse for a
// new thumbnail look (at most one per 500 ms), the thumbnail cache's capacity, a new
// thumbnail size, rebuilt thumbnails and the event the panes follow.
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/viewfilter/view_filter.h"
#include "filelist/file_list_controller.h"
#include "frames/viewer.h"
#include "model/data_manager.h"
#include "model/thumbnail_cache.h"
#include "panes/pane_bars.h"

namespace {

void UpdateThumbnailCacheCapacity(DataManager* hub) {
  if (CThumbnailCache* cache = hub ? hub->GetThumbnailCache() : nullptr)
    cache->UpdateCapacity(false);
}

}  // namespace

// The reactions ApplyChangedOptions shares with the dialog's OK: true when the thumbnail
// look made the window browse again.
bool CBrowser::ApplyOptionChanges(DWORD mask) {
  bool rebrowsed = false;
  if (mask & options_mask::kBrowser)
    if (application_) application_->UpdateTrayIcon();
  if (mask & options_mask::kFilmstrip) RelayoutIfFilmstrip();
  if (mask & options_mask::kUserInterface) {
    if (previewBar_) previewBar_->ReloadPreview();
    if (fileList_) fileList_->ReloadLargePreview();
    if (fileList_) fileList_->RequestVisibleThumbnails();
  }
  if (mask & options_mask::kThumbnailLook) {
    if (rebrowseAllowed_) {
      rebrowseAllowed_ = false;
      Rebrowse();
      SetTimer(kRebrowseDelayTimer, kRebrowseDelayMs);
      rebrowsed = true;
    }
    UpdateThumbnailCacheCapacity(dataManager_);
  }
  return rebrowsed;
}

void CBrowser::ApplyChangedOptions(DWORD mask) {
  ApplyOptionChanges(mask);
  if (previewBar_) previewBar_->ReloadPreview();
}

void CBrowser::OnThumbnailSizeChanged(bool rescan) {
  if (fileList_) fileList_->ApplyThumbnailSize();
  if (!rescan) return;
  UpdateThumbnailCacheCapacity(dataManager_);
  StartFolderScan();
  if (fileList_) fileList_->RequestVisibleThumbnails();
}

void CBrowser::RebuildThumbnails() {
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (!manager || !viewFilter_) return;
  manager->CancelAllJobs();
  CDirRefTable selection;
  if (fileList_) fileList_->GetSelection(selection);
  CScanParam scan;
  FillScanParam(scan, false);
  CDirRefTable items;
  viewFilter_->GetItems(items);
  manager->RebuildThumbnails(scan, GetSafeHwnd(), items);
  BrowserEvent rebuilt;
  rebuilt.code = kBrowserEventThumbnailsRebuilt;
  BroadcastEvent(&rebuilt);
  if (fileList_ && !selection.empty()) SelectItems(selection);
}

void CBrowser::ShowOptionsDialog(int startPage) {
  if (!application_) return;
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  const bool jobsWereRunning = CancelJobsIfRunning();

  std::vector<std::int32_t> selectedIds;
  if (fileList_) {
    fileList_->StoreColumnLayout();
    CDirRefTable selection;
    fileList_->GetSelection(selection);
    for (const DirEntryRefCountPtr& item : selection)
      if (item) selectedIds.push_back(item->GetSerial());
  }
  options_->SaveAll();

  OptionsDialogRequest request;
  request.parent = this;
  request.options = options_;
  request.dataManager = dataManager_;
  request.fromBrowser = true;
  request.startPage = startPage;
  const OptionsDialogResult answer = application_->RunOptionsDialog(request);
  const bool ok = answer.answer == ui::IDOK;
  const DWORD mask = answer.mask;
  bool rebrowsed = false;

  if (ok) {
    // The window's own viewer is made again, with the new settings, when next needed.
    // Closing would only send the paired viewer back to this window: it is deleted.
    if (ViewerWindow* own = GetOwnViewer()) {
      ui::FrameWnd* frame = own->GetFrameWnd();
      viewer_ = nullptr;
      delete frame;
    }
    UpdateTitle();
    rebrowsed = ApplyOptionChanges(mask);
    if ((mask & options_mask::kReselect) && fileList_) fileList_->SelectItemsById(selectedIds);
  }
  // The dialog's pages carry no thumbnail-size or rebuild request yet; when they do, both
  // take effect here after Cancel too (OnThumbnailSizeChanged(false), RebuildThumbnails).
  // The columns and the filters were stored by their own dialogs, whatever the Options
  // dialog's answer.
  if (answer.detailsChanged && fileList_) fileList_->RebuildColumns(true);
  if (answer.filtersChanged && !rebrowsed) {
    Rebrowse();
    rebrowsed = true;
  }
  if (ok) {
    BrowserOptionsChangedEvent changed = MakeOptionsChangedEvent(mask);
    BroadcastEvent(&changed);
    options_->SaveAll();
  }

  const bool scanNeeded = jobsWereRunning || (mask & options_mask::kNoScanNeeded) != 0;
  if (scanNeeded && !rebrowsed && manager) StartFolderScan();
}
