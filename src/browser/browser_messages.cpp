// The browser's background messages: browse results and job progress from the browse and
// scan manager, thumbnails, changed folders, drive and media events, devices, the disc
// wizard's request, the news client, the print dialog's colour question, catalog changes,
// the rating pop-up and the total size. Every heap payload is taken over by a unique_ptr on
// entry, so it is freed in every branch.
#include "browser/browser_messages.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
#include "browser/drive_watcher.h"
#include "browser/total_size_worker.h"
#include "browser/viewfilter/view_filter.h"
#include "browser/wizard_entry_points.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/records.h"
#include "filelist/file_list_controller.h"
#include "filelist/scan_settings.h"
#include "frames/acquire_wizard.h"
#include "frames/disc_wizard.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/folder_change_monitor.h"
#include "model/folder_tree.h"
#include "model/metadata_value.h"
#include "model/photo_disc_folder.h"
#include "panes/pane_bars.h"
#include "platform/disc_burner.h"
#include "platform/last_error.h"
#include "platform/mounts.h"
#include "platform/named_sync.h"
#include "platform/test_hooks.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

constexpr UINT IDS_DISC_WIZARD_OPEN = 1510;
constexpr UINT IDS_MEDIA_PACK_NEEDED = 45;
constexpr UINT IDS_MEDIA_PACK_CAPTION = 46;
constexpr const char* kDiscWizardMutex = "Picora7CreateDiscWizard";
constexpr const char* kDiscWizardTitle = "Create Disc Wizard";
constexpr int kDetailsStyle = 1;
constexpr UINT DRIVE_CDROM = 5;
constexpr int kRatingFieldCode = 21;  // the catalog's rating column

// One acquire wizard at a time in the whole process (tested and set on the UI thread).
bool g_acquireWizardRunning = false;

// The news client every browser shares, until the client library says to forget it.

// The first visible index of each window's list, for the scanner threads' priority
// callback: the callback runs on a worker and must never touch the list itself, and a
// window that is gone answers 0.
std::mutex g_firstVisibleLock;
std::unordered_map<HWND, int> g_firstVisible;

int FirstVisibleIndexOf(void* context) {
  std::lock_guard lock(g_firstVisibleLock);
  auto it = g_firstVisible.find(static_cast<HWND>(context));
  return it == g_firstVisible.end() ? 0 : it->second;
}

template <class T>
std::unique_ptr<T> Take(LPARAM lParam) {
  return std::unique_ptr<T>(reinterpret_cast<T*>(lParam));
}

}  // namespace

struct CBrowser::Background {
  explicit Background(foundation::CThreadStore& store) : totalSize(store) {}
  TotalSizeWorkers totalSize;
  int jobDone = 0, jobTotal = 0;  // what the activity indicator shows
  bool closing = false;           // the close began: nothing queued is worked off
  bool firstScreenTraced = false;
  // The scan of a folder's first rows while the rest is listed; cancelled once the whole
  // list's scan takes over.
  std::shared_ptr<ScanJob> firstRowsScan;
};

void CBrowser::BackgroundDeleter::operator()(Background* background) const {
  delete background;
}

CBrowser::Background& CBrowser::Bg() {
  if (!background_) background_.reset(new Background(totalSizeThreads_));
  return *background_;
}

const ui::MessageMap& CBrowser::BackgroundMap() {
  static const auto map = ui::MessageMap::For<CBrowser>(HostMap())
                              .Message(WM_BROWSE_COMPLETED, &CBrowser::OnBrowseCompleted)
                              .Message(kScanThumbnailReady, &CBrowser::OnThumbnailReady)
                              .Message(WM_FOLDER_CHANGED, &CBrowser::OnFolderChangedMessage)
                              .Message(WM_JOB_FINISHED, &CBrowser::OnJobFinished)
                              .Message(WM_JOB_PROGRESS, &CBrowser::OnJobProgress)
                              .Message(WM_DEVICE_ARRIVED, &CBrowser::OnDeviceArrived)
                              .Message(WM_BROWSE_RESULTS_PARTIAL, &CBrowser::OnBrowseResultsPartial)
                              .Message(WM_BROWSE_RESULTS, &CBrowser::OnBrowseResults)
                              .Message(WM_BROWSE_FIRST_ROWS, &CBrowser::OnBrowseFirstRows)
                              .Message(WM_SHELL_DRIVE_CHANGE, &CBrowser::OnShellDriveChange)
                              .Message(WM_MEDIA_INSERTED, &CBrowser::OnMediaInserted)
                              .Message(WM_CREATE_DISC_FROM_PATH, &CBrowser::OnCreateDiscFromPath)
                              .Message(WM_NEWSGATE_RESET, &CBrowser::OnNewsgateReset)
                              .Message(WM_NEWSGATE_OPEN_PAGE, &CBrowser::OnNewsgateOpenPage)
                              .Message(WM_TOTAL_SIZE_TEXT, &CBrowser::OnTotalSizeText)
                              .Message(WM_COLOR_PROFILE_CHANGED, &CBrowser::OnColorProfileChanged)
                              .Message(WM_DATABASE_CHANGED, &CBrowser::OnDatabaseChanged)
                              .Registered(kRatingChangedMessage, &CBrowser::OnRatingChanged)
                              .Timer(&CBrowser::OnBrowserTimer);
  return map;
}

// ---- browse results

void CBrowser::RefreshEmptyListText() {
  if (fileList_ && viewFilter_) fileList_->SetEmptyTextId(UINT(viewFilter_->GetEmptyListTextId()));
}

void CBrowser::PublishFirstVisibleIndex() {
  const int first = fileList_ ? fileList_->GetFirstVisibleIndex(false) : 0;
  std::lock_guard lock(g_firstVisibleLock);
  g_firstVisible[GetSafeHwnd()] = first < 0 ? 0 : first;
}

void CBrowser::FillScanParam(CScanParam& scan, bool importMetadata) {
  PublishFirstVisibleIndex();
  scan.priorityCallback = &FirstVisibleIndexOf;
  scan.callbackContext = GetSafeHwnd();
  FillListScanSettings(*options_, scan, importMetadata);
}

void CBrowser::StartFolderScan() {
  if (!dataManager_ || !viewFilter_) return;
  CBrowseAndScanManager* manager = dataManager_->GetBrowseAndScanManager();
  if (!manager) return;
  CScanParam scan;
  FillScanParam(scan, false);
  CDirRefTable items;
  viewFilter_->GetItems(items);
  manager->StartRescan(scan, GetSafeHwnd(), items, false);
}

void CBrowser::StartTotalSizeThread() {
  if (!viewFilter_) return;
  CDirRefTable items;
  viewFilter_->GetItems(items);
  Bg().totalSize.Start(GetSafeHwnd(), std::move(items));
}

void CBrowser::QuitTotalSizeWorkers() {
  // The window closes: nothing queued is worked off any more, no timer fires into a
  // half-closed window, and no worker outlives the data hub.
  Bg().closing = true;
  for (UINT timer : {kClipboardWatchTimer, kRebrowseDelayTimer, kFocusFileListTimer})
    KillTimer(timer);
  DropChangedFolders();
  Bg().totalSize.QuitAndJoin();
  // The list's thumbnail thread reads the window's options through the hub.
  if (fileList_) fileList_->StopThumbnailThread(2000);
  std::lock_guard lock(g_firstVisibleLock);
  g_firstVisible.erase(GetSafeHwnd());
}

LRESULT CBrowser::OnBrowseFirstRows(WPARAM rows, LPARAM lParam) {
  auto job = Take<std::shared_ptr<ScanJob>>(lParam);
  if (!job || !*job || (*job)->IsCancelled() || !fileList_) return 0;
  ReloadFileList();
  if (platform::testhooks::EventLogActive())
    platform::testhooks::Log("browse first rows: " + std::to_string(rows));
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (!manager) return 0;
  CScanParam scan;
  FillScanParam(scan, true);
  Bg().firstRowsScan = manager->StartScanForJob(&scan, *job);
  return 0;
}

LRESULT CBrowser::OnBrowseCompleted(WPARAM completed, LPARAM lParam) {
  auto job = Take<std::shared_ptr<ScanJob>>(lParam);
  platform::OutputDebugString("Completed the browse\n");
  // The whole list's scan takes over from the first rows' own.
  if (const std::shared_ptr<ScanJob> rows = std::move(Bg().firstRowsScan)) rows->Cancel();
  // The list is filled again from the whole result; what the user selected among the items
  // shown while the folder was still being listed stays selected.
  const std::vector<std::int32_t> picked =
      fileList_ ? fileList_->GetSelectedSerials() : std::vector<std::int32_t>{};
  ReloadFileList();
  if (completed && platform::testhooks::EventLogActive() && fileList_)
    platform::testhooks::Log("browse listed: " + std::to_string(fileList_->GetItemCount(true)));
  BrowserEvent done;
  done.code = kBrowserEventBrowseCompleted;
  BroadcastEvent(&done);
  RefreshEmptyListText();

  if (fileList_) {
    if (rememberedIds_.empty() && !picked.empty()) fileList_->SelectItemsById(picked);
    SelectRememberedItems();
    rememberedIds_.clear();
    rememberedItems_.clear();
    PublishFirstVisibleIndex();
  }

  if (completed) {
    UpdateTitle();
    CScanParam scan;
    FillScanParam(scan, true);
    CBrowseAndScanManager* manager =
        dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
    if (job && *job && manager)
      manager->StartScanForJob(&scan, *job);
    else
      StartFolderScan();
    if (options_->GetFileListOptions().Access()->autoRefresh) RestartFolderWatch();
    UpdateStatusBar({});
    StartTotalSizeThread();
  }

  if (fileList_) {
    CDirRefTable selection;
    fileList_->GetSelection(selection);
    UpdateSelectionProperties(selection);
    fileList_->GetListCtrl()->viewport()->update();
  }
  return 0;
}

void CBrowser::BroadcastSearchBatch(int code, LPARAM lParam) {
  auto table = Take<CDirRefTable>(lParam);
  BrowserItemsEvent batch;
  batch.code = code;
  if (table) batch.items = std::move(*table);
  BroadcastEvent(&batch);
}

LRESULT CBrowser::OnBrowseResultsPartial(WPARAM, LPARAM lParam) {
  BroadcastSearchBatch(kBrowserEventBrowseResultsPartial, lParam);
  return 0;
}

LRESULT CBrowser::OnBrowseResults(WPARAM, LPARAM lParam) {
  BroadcastSearchBatch(kBrowserEventBrowseResults, lParam);
  UpdateStatusBar({});
  StartTotalSizeThread();
  if (activity_) activity_->Stop();
  StartFolderScan();
  RefreshEmptyListText();
  return 0;
}

LRESULT CBrowser::OnThumbnailReady(WPARAM, LPARAM serial) {
  if (!fileList_) return 0;
  fileList_->RedrawItem(std::int32_t(serial));
  if (!Bg().firstScreenTraced && platform::testhooks::EventLogActive()) TraceFirstScreen();
  return 0;
}

// The start-up benchmark's mark: the first time every cell on the list's first screen has
// its thumbnail, once the list painted them. A cell of a file that is no picture shows its
// icon and waits for nothing.
void CBrowser::TraceFirstScreen() {
  ui::ListCtrl* list = fileList_->GetListCtrl();
  if (!list || fileList_->GetItemCount(false) == 0) return;
  const int first = list->GetTopIndex();
  const int last = std::min(first + list->GetCountPerPage(), fileList_->GetItemCount(true));
  for (int i = first; i < last; ++i) {
    const DirEntryRefCountPtr item = fileList_->GetItem(i);
    if (!item || !item->IsImage()) continue;
    imaging::SharedDib* thumbnail = fileList_->GetItemThumbnail(i, false);
    if (!thumbnail) return;
    thumbnail->Release();
  }
  Bg().firstScreenTraced = true;
  list->viewport()->repaint();
  platform::testhooks::Log("first screen of thumbnails drawn: " + std::to_string(last - first));
}

LRESULT CBrowser::OnJobProgress(WPARAM done, LPARAM total) {
  if (!activity_) return 0;
  if (done != 0 && WPARAM(total) != done) {
    Bg().jobDone = int(done);
    Bg().jobTotal = int(total);
    activity_->SetProgress(double(done), double(total));
  } else if (done == 0 && total != 0) {
    Bg().jobDone = 0;
    Bg().jobTotal = int(total);
    activity_->SetProgress(0, double(total));
    activity_->Start();
  } else {
    Bg().jobDone = Bg().jobTotal = 0;
    activity_->Stop();
  }
  return 0;
}

LRESULT CBrowser::OnJobFinished(WPARAM, LPARAM) {
  if (activity_) activity_->Stop();
  platform::testhooks::Log("job finished");
  if (scanAfterJob_) {
    StartFolderScan();
    scanAfterJob_ = false;
  }
  if (fileList_ && fileList_->IsDetailsView() &&
      options_->GetFileListOptions().Access()->columnAutoWidth)
    fileList_->AutoSizeColumns();
  return 0;
}

// ---- folder watching

LRESULT CBrowser::OnFolderChangedMessage(WPARAM, LPARAM lParam) {
  auto path = Take<std::string>(lParam);
  if (Bg().closing || !path) return 0;  // a closing window works nothing off
  KillTimer(kChangedFoldersTimer);
  if (std::find(changedFolders_.begin(), changedFolders_.end(), *path) == changedFolders_.end())
    changedFolders_.push_back(*path);
  SetTimer(kChangedFoldersTimer, kChangedFoldersMs);
  return 0;
}

void CBrowser::DropChangedFolders() {
  KillTimer(kChangedFoldersTimer);
  changedFolders_.clear();
}

void CBrowser::OnFolderChanged(const std::string& path) {
  if (!dataManager_ || !viewFilter_) return;
  DirEntryRefCountPtr item = dataManager_->GetItem(path);
  (void)item;  // makes sure the hub knows the folder before it is read again
  CDirRefTable folders;
  viewFilter_->GetFolders(folders, false);
  for (const DirEntryRefCountPtr& folder : folders) {
    // File names compare with case here.
    if (folder && folder->GetPath() == path) {
      if (CBrowseAndScanManager* manager = dataManager_->GetBrowseAndScanManager())
        manager->CancelAllJobs();
      // Read from disk again, not from the browse manager's cache.
      viewFilter_->Browse(false, true);
      return;
    }
  }
}

void CBrowser::RestartFolderWatch() {
  if (!folderMonitor_) return;
  if (!watchedFolders_.empty()) {
    folderMonitor_->Stop();
    watchedFolders_.clear();
  }
  if (!options_->GetFileListOptions().Access()->autoRefresh || !viewFilter_) return;
  CDirRefTable folders;
  viewFilter_->GetFolders(folders, false);
  for (const DirEntryRefCountPtr& folder : folders)
    if (folder) watchedFolders_.push_back(folder->GetPath());
  if (!watchedFolders_.empty()) folderMonitor_->Start(watchedFolders_, GetSafeHwnd());
}

// ---- drives, media and devices

LRESULT CBrowser::OnShellDriveChange(WPARAM, LPARAM lParam) {
  auto record = Take<DriveChangeRecord>(lParam);
  if (!record || record->path.empty() || !dataManager_) return 0;
  const std::string& drive = record->path;
  // A window asking for a disc looks at once rather than at its next check.
  if (record->eventCode == SHCNE_MEDIAINSERTED) NotifyDiscMediaInserted();
  switch (record->eventCode) {
    case SHCNE_MEDIAINSERTED:
    case SHCNE_MEDIAREMOVED: {
      DirEntryRefCountPtr driveItem = dataManager_->LookupItem(drive);
      if (FolderPtr folder = dataManager_->GetFolder(drive, nullptr, {})) {
        folder->RefreshDisplayName();
        if (driveItem) driveItem->SetDisplayName(folder->GetDisplayName());
      }
      bool inScope = false;
      if (viewFilter_) {
        CDirRefTable folders;
        viewFilter_->GetFolders(folders, false);
        for (const DirEntryRefCountPtr& f : folders)
          if (f && f->GetPath().starts_with(drive)) inScope = true;
      }
      if (inScope) {
        Rebrowse();
      } else {
        if (CFolderTree* tree = dataManager_->GetFolderTree()) {
          const CFolderTree::Settings settings = tree->GetSettings();
          tree->Refresh(settings.includeArchives, settings.includeHidden);
        }
        if (driveItem) ItemsChanged({driveItem});
      }
      break;
    }
    case SHCNE_DRIVEADD: {
      DirEntryRefCountPtr driveItem = dataManager_->LookupItem(drive);
      DirEntryRefCountPtr parent;
      if (driveItem && driveItem->GetParentItem(parent) && parent)
        AddItemsToScope(parent, {driveItem}, 0);
      break;
    }
    case SHCNE_DRIVEREMOVED:
      RemoveFoldersFromScope({drive});
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CBrowser::OnMediaInserted(WPARAM, LPARAM lParam) {
  auto record = Take<DeviceArrivalRecord>(lParam);
  if (!record || record->kind != 0 || record->text.empty()) return 0;
  if (platform::GetDriveType(record->text) != DRIVE_CDROM) return 0;
  const int version = catalog::CDBCatalog::GetPhotoDiscVersion(record->text);
  if (version != 0 && dataManager_) {
    if (DirEntryRefCountPtr disc = dataManager_->GetItem(record->text)) {
      BrowseFolders({disc}, 0);
      return 0;
    }
  }
  ShowPathInFolders(record->text);
  return 0;
}

LRESULT CBrowser::OnDeviceArrived(WPARAM kind, LPARAM lParam) {
  auto record = Take<DeviceArrivalRecord>(lParam);
  AcquireWizards* wizards = AcquireWizardsSlot();
  if (!wizards || g_acquireWizardRunning) return 0;  // one acquire wizard in the process
  g_acquireWizardRunning = true;
  const AcquireWizardResult result = wizards->RunAcquireWizard(this, kind != 0, record.get());
  g_acquireWizardRunning = false;
  if (result.result != wizards::kWizardFinish || !result.browseImages ||
      result.destination.empty() || !dataManager_)
    return 0;
  if (DirEntryRefCountPtr destination = dataManager_->GetItem(result.destination)) {
    BrowseFolders({destination}, 0);
    // The list selects the new files once the folder is shown.
    rememberedIds_.clear();
    for (const DirEntryRefCountPtr& item : result.takenItems)
      if (item) rememberedIds_.push_back(std::uint32_t(item->GetSerial()));
    rememberedItems_ = result.takenItems;
    if (isMinimized()) showNormal();
  }
  return 0;
}

bool CBrowser::IsAcquireWizardRunning() {
  return g_acquireWizardRunning;
}

LRESULT CBrowser::OnCreateDiscFromPath(WPARAM, LPARAM lParam) {
  auto path = Take<std::string>(lParam);
  DiscWizards* wizards = DiscWizardsSlot();
  if (!wizards || !path || !dataManager_) return 0;
  if (!platform::IsDiscBurningAvailable()) {
    ui::MessageBox(this, IDS_MEDIA_PACK_NEEDED, IDS_MEDIA_PACK_CAPTION);
    return 0;
  }
  std::unique_ptr<platform::NamedMutex> guard =
      platform::NamedMutex::Create(kDiscWizardMutex, true);
  if (!guard || platform::GetLastError() == ERROR_ALREADY_EXISTS) {
    guard.reset();
    ui::MessageBox(this, IDS_DISC_WIZARD_OPEN);
    return 0;
  }
  if (const DirEntryRefCountPtr item = dataManager_->GetItem(*path))
    wizards->RunBurnWizardForItem(kDiscWizardTitle, this, item);
  guard->Release();
  return 0;
}

// ---- the news client

// The client is the program's, asked for afresh on every page request: nothing is kept here
// to forget.
LRESULT CBrowser::OnNewsgateReset(WPARAM, LPARAM) {
  return 0;
}

LRESULT CBrowser::OnNewsgateOpenPage(WPARAM, LPARAM) {
  if (application_) application_->OpenNewsPage();
  return 0;
}

// ---- settings, catalog and rating

LRESULT CBrowser::OnColorProfileChanged(WPARAM parent, LPARAM lParam) {
  auto* record = reinterpret_cast<ColorProfileRecord*>(lParam);  // the sender's
  auto* owner = reinterpret_cast<QWidget*>(parent);
  // The program's colour-management dialog over the sender's window; its OK applies it.
  if (application_ && colorManager_ &&
      application_->RunColorManagementDialog(owner ? owner : this, options_) == ui::IDOK) {
    colorManager_->SetOptions(options_);
    if (colorManager_->IsEnabledForPreview()) {
      BrowserOptionsChangedEvent changed;
      changed.code = kBrowserEventOptionsChanged;
      changed.mask = 0x10000;
      changed.options = options_;
      changed.browser = this;
      BroadcastEvent(&changed);
    } else if (colorManager_->IsEnabled()) {
      DirEntryRefCountPtr focused;
      GetFocusedItem(focused, kSelectionActivePart);
      if (focused)
        if (plugins::Image* image = focused->GetImage(false, 0))
          colorManager_->CreateImageColorSpace(image);
    }
  }
  if (record && colorManager_) {
    record->enabled = colorManager_->IsEnabled();
    record->proofing = colorManager_->IsProofing();
    record->intent = options_->GetColorMgtOptions().Access()->basicIntent;
    record->monitorProfile = colorManager_->GetMonitorProfile();
    record->proofProfile = colorManager_->GetProofProfile();
    record->printerProfile = colorManager_->GetPrinterProfile();
  }
  return 1;
}

LRESULT CBrowser::OnDatabaseChanged(WPARAM flags, LPARAM) {
  BrowserCatalogChangeEvent changed;
  changed.code = kBrowserEventCatalogChanged;
  changed.flags = DWORD(flags);
  BroadcastEvent(&changed);
  return 0;
}

LRESULT CBrowser::OnRatingChanged(WPARAM, LPARAM lParam) {
  auto change = Take<RatingChange>(lParam);
  // Escape or a click outside the pop-up changes nothing; a choice rates the item the
  // pop-up was opened on, not whatever is selected by now.
  if (!change || !change->changed || !change->item) return 0;
  const int value = std::clamp(change->value, 0, 5);
  // A value reads as a number only through its field: without it the rating would be
  // stored as 0 and still reported as changed.
  CMetadataManager* metadata = MetadataManagerOf(dataManager_);
  const MetadataField* field = metadata ? metadata->GetField(0, kRatingFieldCode) : nullptr;
  if (!field) return 0;
  if (change->item->SetFieldValue(0, kRatingFieldCode, MetadataValue(std::int32_t(value), field),
                                  1))
    ItemsChanged({change->item});
  return 0;
}

void CBrowser::ShowRatingPopup(const DirEntryRefCountPtr& item, int screenX, int screenY) {
  if (!ratingPopup_ || !item) return;
  int rating = 0;
  item->ReadRecord([&](const catalog::CDBAssetRec& record) { rating = int(record.rating); });
  ratingItem_ = item;
  const QPoint client = mapFromGlobal(QPoint(screenX, screenY));
  ratingPopup_->SetRating(std::clamp(rating, 0, 5));
  ratingPopup_->MoveTo(client.x() + 5, client.y());
  ratingPopup_->Show();
}

void CBrowser::OnRatingPopupChosen() {
  // Only a choice reaches here (a cancel closes the pop-up silently), and it rates the item
  // the pop-up was opened on.
  auto change = std::make_unique<RatingChange>();
  change->item = std::exchange(ratingItem_, nullptr);
  change->value = ratingPopup_->GetRating();
  change->changed = change->item != nullptr;
  ratingPopup_->Hide();
  ui::PostOwned(GetSafeHwnd(), platform::RegisterWindowMessage(kRatingChangedMessage), 0,
                std::move(change));
}

LRESULT CBrowser::OnTotalSizeText(WPARAM, LPARAM lParam) {
  auto text = Take<TotalSizeText>(lParam);
  if (!text || !Bg().totalSize.IsCurrent(*text)) return 0;  // from a sum since replaced
  totalSizeText_ = text->text;
  CDirRefTable selection;
  if (fileList_) fileList_->GetSelection(selection);
  UpdateStatusBar(selection);
  return 0;
}
