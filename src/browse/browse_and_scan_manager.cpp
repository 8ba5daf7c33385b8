#include "browse/browse_and_scan_manager.h"

#include <algorithm>
#include <set>
#include <thread>

#include "browse/browse_target.h"
#include "browse/catalog_jobs.h"
#include "browse/metadata_import.h"
#include "browse/metadata_manager.h"
#include "catalog/client/client_codes.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/path_helpers.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_ref_table.h"
#include "model/image_metadata_io.h"
#include "model/rename_journal.h"
#include "platform/files.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

constexpr UINT kStringCannotBrowseFolder = 1252;
constexpr const char* kBrowserThreadName = "BrowserThreadFunc";
// The asset column of the stored file type, read with every sort field.
constexpr std::uint32_t kFileTypeColumn = 0x200000;
// Overlay columns, in the order of the four overlays.
constexpr std::uint32_t kOverlayColumns[4] = {0x10000000, 0x8000000, 0x200, 0x2000000};
// The manual order position: the view's own, never read from the catalog.
constexpr int kManualOrderField = 2;
constexpr int kWaitStepMs = 20;
// The columns every query result needs to become an item, with the view's own.
constexpr std::uint32_t kQueryColumns = 0x40208007;
constexpr int kWaitSteps = 100;

// The folder part of a path (without its last separator); empty for a bare name.
std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string WithoutTrailingSeparator(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Paths name files of Linux file systems, where "IMG_1.JPG" and "img_1.jpg" are two files.
bool SamePath(const std::string& a, const std::string& b) {
  return a == b;
}

}  // namespace

CBrowseAndScanManager::CBrowseAndScanManager(DataManager* hub) : hub_(hub) {}

CBrowseAndScanManager::~CBrowseAndScanManager() {
  // No worker may outlive the manager, its hub or the view filter it serves: cancel, then
  // wait for every browse thread started here however long it takes to reach its check.
  CancelAllJobs();
  std::vector<DWORD> threads;
  {
    std::lock_guard lock(threadsLock_);
    threads.swap(threads_);
  }
  for (DWORD id : threads) foundation::ThreadLib::WaitForThreadExit(id, -1);
  std::lock_guard lock(masterLock_);
  master_.clear();
}

// ---------------------------------------------------------------- requests

bool CBrowseAndScanManager::Browse(const CBrowseParam& request, HWND owner) {
  if (request.kind != CBrowseParam::kFolders && request.kind != CBrowseParam::kQuery &&
      request.kind != CBrowseParam::kSearch)
    return false;
  std::unique_ptr<CBrowserThreadParam> param = NewThreadParam(request.kind);
  param->viewFilter = request.viewFilter;
  param->viewFilterHold = request.viewFilterHold;
  ScanJob::Options options =
      JobOptions(ScanJob::kFullCatalogue, owner, ScanJob::kNotifyPostReady, true, true);
  if (request.kind == CBrowseParam::kFolders) {
    FinishCutRenames(request.items, owner);
    param->items = request.items;
    param->ignoreFolderTypeFlag = request.ignoreFolderTypeFlag;
    param->resetMasterList = request.resetMasterList;
    options.scanType = ScanJob::kFullCatalogue;
  } else {
    param->scopeFolders = request.scopeFolders;
    param->categoryIds = request.categoryIds;
    param->dateRanges = request.dateRanges;
    param->dateFieldId = request.dateFieldId;
    param->phrases = request.phrases;
    param->flags = request.flags;
    if (request.kind == CBrowseParam::kSearch) {
      param->namePatterns = request.namePatterns;
      param->searchWords = request.searchWords;
      param->textFieldIds = request.textFieldIds;
      param->lookupFieldId = request.lookupFieldId;
    }
    options.scanType = ScanJob::kUpdate;
    options.incremental = request.kind == CBrowseParam::kSearch;
  }
  param->job = ScanJob::Create(std::move(options));
  if (param->viewFilter) param->viewFilter->SetBusy(true);
  return StartBrowseThread(std::move(param));
}

void CBrowseAndScanManager::FinishCutRenames(const CDirRefTable& folders, HWND owner) {
  // A batch rename cut short left files under temporary names: they are put right before the
  // folder is listed, and the user hears what became of them.
  for (const DirEntryRefCountPtr& folder : folders) {
    if (!folder || !model::HasRenameJournal(folder->GetPath())) continue;
    const model::RenameRecovery recovery = model::RecoverRenameJournal(folder->GetPath(), hub_);
    const std::string text = model::RenameRecoveryText(folder->GetPath(), recovery);
    if (!text.empty()) ui::MessageBoxByHandle(owner, text, {}, ui::MB_ICONINFORMATION);
  }
}

bool CBrowseAndScanManager::CatalogFolders(const CBrowseParam& request,
                                           std::shared_ptr<const CScanParam> scan, HWND owner) {
  std::unique_ptr<CBrowserThreadParam> param = NewThreadParam(CBrowseParam::kCatalogFolders);
  param->scan = std::move(scan);
  param->items = request.items;
  param->recurse = request.recurse;
  param->includeArchives = request.includeArchives;
  param->imagesOnly = request.imagesOnly;
  param->foldersOnly = request.foldersOnly;
  param->ignoreFolderTypeFlag = request.ignoreFolderTypeFlag;
  param->resetMasterList = request.resetMasterList;
  ScanJob::Options options =
      JobOptions(ScanJob::kFullCatalogue, owner, ScanJob::kNotifySendAdded, true, false);
  options.deleteAfterBrowse = request.recurse;
  param->job = ScanJob::Create(std::move(options));
  return StartBrowseThread(std::move(param));
}

std::unique_ptr<CBrowserThreadParam> CBrowseAndScanManager::NewThreadParam(int kind) {
  CancelAllJobs();
  auto param = std::make_unique<CBrowserThreadParam>();
  param->manager = this;
  param->kind = kind;
  return param;
}

ScanJob::Options CBrowseAndScanManager::JobOptions(int type, HWND owner, int notifyMode,
                                                   bool registered, bool windowJob) const {
  ScanJob::Options options;
  options.hub = hub_;
  if (registered) options.list = jobs_;
  options.scanType = type;
  options.window = owner;
  options.notifyMode = notifyMode;
  options.windowJob = windowJob;
  return options;
}

bool CBrowseAndScanManager::StartBrowseThread(std::unique_ptr<CBrowserThreadParam> param) {
  PruneThreads();
  IBrowseTarget* filter =
      param->kind == CBrowseParam::kCatalogFolders ? nullptr : param->viewFilter;
  CBrowserThreadParam* raw = param.get();
  const DWORD id = foundation::ThreadLib::CreateThread(&BrowserThreadFunc, raw, 1);
  if (!id) {
    // The thread never runs: nothing else will clear the busy view or free the request.
    if (filter) filter->SetBusy(false);
    return false;
  }
  (void)param.release();  // the thread owns it now
  foundation::ThreadLib::SetThreadName(id, kBrowserThreadName);
  {
    std::lock_guard lock(threadsLock_);
    threads_.push_back(id);
  }
  return foundation::ThreadLib::ResumeThread(id) != 0;
}

void CBrowseAndScanManager::PruneThreads() {
  std::lock_guard lock(threadsLock_);
  std::erase_if(threads_, [](DWORD id) { return foundation::ThreadLib::WaitForThreadExit(id, 0); });
}

void CBrowseAndScanManager::CancelAllJobs() {
  std::vector<std::shared_ptr<ScanJob>> live;
  {
    std::lock_guard lock(jobs_->lock);
    live = jobs_->LiveLocked();
    for (const std::shared_ptr<ScanJob>& job : live) job->Cancel();
  }
  // `live` goes after the lock: a last handle among them unregisters its job.
}

bool CBrowseAndScanManager::HasActiveJobs() {
  std::vector<std::shared_ptr<ScanJob>> live;
  bool active = false;
  {
    std::lock_guard lock(jobs_->lock);
    live = jobs_->LiveLocked();
    for (const std::shared_ptr<ScanJob>& job : live)
      if (job->IsActive()) active = true;
  }
  return active;
}

bool CBrowseAndScanManager::CancelAllJobsAndWait() {
  CancelAllJobs();
  for (int step = 0; step < kWaitSteps && HasActiveJobs(); ++step)
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
  return !HasActiveJobs();
}

// ---------------------------------------------------------------- the browse thread

int CBrowseAndScanManager::BrowserThreadFunc(void* raw) {
  std::unique_ptr<CBrowserThreadParam> param(static_cast<CBrowserThreadParam*>(raw));
  if (!param || !param->job) return 0;
  const std::shared_ptr<ScanJob> job = param->job;
  job->BrowseStarted();
  if (param->manager && !job->IsCancelled()) {
    CBrowseAndScanManager& manager = *param->manager;
    switch (param->kind) {
      case CBrowseParam::kFolders:
        manager.FolderBrowse(*param);
        break;
      case CBrowseParam::kCatalogFolders:
        manager.CatalogRequestFolders(*param);
        break;
      case CBrowseParam::kQuery:
      case CBrowseParam::kSearch:
        manager.QueryBrowse(*param);
        break;
      default:
        break;
    }
    if (param->kind != CBrowseParam::kCatalogFolders && param->viewFilter)
      param->viewFilter->SetBusy(false);
  }
  job->BrowseDone(param->kind != CBrowseParam::kSearch);
  return 0;
}

void CBrowseAndScanManager::FolderBrowse(CBrowserThreadParam& param) {
  const std::shared_ptr<ScanJob>& job = param.job;
  CDirRefTable toEnumerate;
  {
    MasterList dropped;  // freed after the lock: its items may be the last of their kind
    std::lock_guard lock(masterLock_);
    if (param.resetMasterList) dropped.swap(master_);
    if (master_.empty() || !master_.front()->folderItem) {
      for (auto& entry : master_) dropped.push_back(std::move(entry));
      master_.clear();
      toEnumerate = param.items;
    } else {
      // Folders already shown keep their entries; only newly named ones are read.
      MasterList old;
      old.swap(master_);
      for (auto& entry : old) {
        const std::string shown = entry->folderItem->GetPath();
        const bool named = std::any_of(param.items.begin(), param.items.end(), [&](auto& item) {
          return item && item->GetPath() == shown;
        });
        if (named)
          master_.push_back(std::move(entry));
        else
          dropped.push_back(std::move(entry));
      }
      if (job->IsCancelled()) return;
      for (const DirEntryRefCountPtr& item : param.items) {
        if (!item) continue;
        const std::string path = item->GetPath();
        const bool shown = std::any_of(master_.begin(), master_.end(), [&](auto& entry) {
          return entry->folderItem->GetPath() == path;
        });
        if (!shown) toEnumerate.push_back(item);
      }
    }
  }

  // One folder shown alone, in the order it is listed: its first rows go to the view before
  // the rest is listed, so that a folder of a million files shows its first screen (and has
  // it catalogued) while the rest arrives.
  const bool firstRowsAhead = toEnumerate.size() == 1 && param.items.size() == 1 &&
                              param.viewFilter && param.viewFilter->SortsAsListed();
  for (const DirEntryRefCountPtr& folderItem : toEnumerate) {
    if (job->IsCancelled()) break;
    if (!folderItem) continue;
    FolderPtr folder = folderItem->GetFolder(false, true);
    if (!folder || !hub_) continue;  // not a folder: nothing to list
    auto entry = std::make_unique<MasterListItem>();
    entry->folderItem = folderItem;
    // A folder with a stored order of its own shows it, which only the whole list gives.
    if (firstRowsAhead && !(folderItem->GetFolderFlag() && !param.ignoreFolderTypeFlag))
      job->SetFirstItemsHandler(
          [this, &param](const CDirRefTable& first) { PublishFirstRows(param, first); });
    // A folder that cannot be read is shown with what was listed (nothing).
    browse::EnumerateFolderItems(*job, *hub_, folder, &folderItem->GetIDList(), entry->items, true);
    job->SetFirstItemsHandler({});  // it holds this call's parameter
    if (job->IsCancelled()) break;
    std::lock_guard lock(masterLock_);
    master_.push_back(std::move(entry));
  }
  if (job->IsCancelled() || !param.viewFilter) return;

  int sortField = -1;
  param.viewFilter->GetSortField(sortField);
  if (sortField >= 0 && !CMetadataManager::IsFileSystemField(sortField) &&
      !CMetadataManager::IsTypeOrKilobyteField(sortField) && sortField != kManualOrderField)
    LoadSortField(param, sortField);
  PublishMasterList(param.viewFilter, job, param.ignoreFolderTypeFlag);
}

void CBrowseAndScanManager::PublishFirstRows(CBrowserThreadParam& param,
                                             const CDirRefTable& first) {
  const std::shared_ptr<ScanJob>& job = param.job;
  CDirRefTable shown;
  param.viewFilter->FilterItems(first, shown);
  if (shown.empty() || job->IsCancelled()) return;
  param.viewFilter->SetItems(shown);
  param.viewFilter->SortItems(false, false, 0);
  CDirRefTable sorted;
  param.viewFilter->GetItems(sorted);
  // The rows' own scan, quiet about progress and its end: those are the whole list's, whose
  // scan starts once the listing is complete.
  ScanJob::Options options =
      JobOptions(ScanJob::kFullCatalogue, job->GetWindow(), ScanJob::kNotifyPostReady, true, true);
  options.reportsProgress = false;
  std::shared_ptr<ScanJob> rows = ScanJob::Create(std::move(options));
  rows->SetItems(sorted);
  // A browse cancelled meanwhile (a new one started) may have missed the rows' job.
  if (job->IsCancelled()) return;
  job->PostFirstRows(sorted.size(), std::move(rows));
}

void CBrowseAndScanManager::LoadSortField(CBrowserThreadParam& param, int sortField) {
  ViewFieldSet view;
  view.sortField = sortField;
  std::uint32_t mask = 0;
  std::vector<std::int64_t> ids;
  GetFieldsToLoad(mask, ids, view, MetadataManagerOf(hub_));
  mask |= kFileTypeColumn;
  std::lock_guard lock(masterLock_);
  for (const auto& entry : master_) {
    if (param.job->IsCancelled()) return;
    std::vector<CDirEntry*> items;
    items.reserve(entry->items.size());
    for (const DirEntryRefCountPtr& item : entry->items)
      if (item) items.push_back(item.get());
    // One request per folder; each record is merged back under its own item's lock.
    LoadAssetColumns(hub_, items, mask);
  }
}

void CBrowseAndScanManager::PublishMasterList(IBrowseTarget* filter,
                                              const std::shared_ptr<ScanJob>& job,
                                              bool ignoreFolderTypeFlag) {
  if (!filter) return;
  const auto cancelled = [&] { return job && job->IsCancelled(); };
  std::lock_guard lock(masterLock_);
  CDirRefTable shown;
  for (const auto& entry : master_) {
    if (cancelled()) return;
    filter->FilterItems(entry->items, shown);
  }
  if (cancelled()) return;
  filter->SetItems(shown);
  int folderFlag = 0;
  if (master_.size() == 1 && master_.front()->folderItem)
    folderFlag = master_.front()->folderItem->GetFolderFlag() ? 1 : 0;
  filter->SetFolderFlag(folderFlag);
  if (cancelled()) return;
  filter->SortItems(folderFlag != 0 && !ignoreFolderTypeFlag, false, 0);
  if (!job) return;
  CDirRefTable sorted;
  filter->GetItems(sorted);
  if (!cancelled()) job->SetItems(sorted);
}

void CBrowseAndScanManager::QueryBrowse(CBrowserThreadParam& param) {
  const std::shared_ptr<ScanJob>& job = param.job;
  {
    MasterList dropped;
    std::lock_guard lock(masterLock_);
    dropped.swap(master_);
  }
  if (job->IsCancelled()) return;

  auto context = std::make_shared<QueryContext>();
  context->manager = this;
  context->hub = hub_;
  context->viewFilter = param.viewFilter;
  context->viewFilterHold = param.viewFilterHold;
  context->job = job;
  context->pending = std::make_unique<MasterListItem>();

  std::uint32_t mask = 0;
  std::vector<std::int64_t> fieldIds;
  ViewFieldSet view;
  if (const auto& source = BrowseViewFields()) view = source(*hub_);
  if (param.viewFilter) param.viewFilter->GetSortField(view.sortField);
  GetFieldsToLoad(mask, fieldIds, view, MetadataManagerOf(hub_));
  const std::int32_t columnMask = std::int32_t(mask | kQueryColumns);

  CatalogQuery query;
  query.folders = &param.scopeFolders;
  query.categoryIds = param.categoryIds;
  query.dateRanges = param.dateRanges;
  query.dateFieldId = param.dateFieldId;
  query.phrases = param.phrases;
  query.flags = param.flags;
  if (job->IsIncremental()) {
    job->PostProgress(0);
    query.namePatterns = param.namePatterns;
    query.searchWords = param.searchWords;
    query.textFieldIds = param.textFieldIds;
    query.lookupFieldId = param.lookupFieldId;
  }
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  auto* handed = new std::shared_ptr<QueryContext>(context);
  if (!session || !session->StartQuery(&OnQueryResults, handed, query, fieldIds, &columnMask)) {
    // No callback will come: the browse ends here with what the master list holds (nothing),
    // and the window hears the job's end as after any query.
    delete handed;
    if (job->IsIncremental() && !job->IsCancelled()) {
      job->PostFinished();
      job->PostResults(std::make_unique<CDirRefTable>());
    }
    if (!job->IsIncremental()) PublishMasterList(param.viewFilter, job, false);
    return;
  }

  // Wait for the last callback; a cancel ends the wait at once and leaves the query to stop
  // at its next batch.
  {
    std::unique_lock lock(context->doneLock);
    while (!context->done) {
      if (context->doneSignal.wait_for(lock, std::chrono::milliseconds(kWaitStepMs),
                                       [&] { return context->done; }))
        break;
      if (job->IsCancelled()) break;
    }
  }
  {
    std::lock_guard lock(context->lock);
    context->abandoned = true;
  }
  if (!job->IsIncremental()) PublishMasterList(param.viewFilter, job, false);
}

std::int32_t CBrowseAndScanManager::OnQueryResults(
    void* raw, const catalog::AsyncQueryStatus* status,
    catalog::CollectionClass<catalog::CDBAssetRec>* batch, std::int32_t last) {
  std::unique_ptr<catalog::CollectionClass<catalog::CDBAssetRec>> results(batch);
  auto* handle = static_cast<std::shared_ptr<QueryContext>*>(raw);
  if (!handle) return 1;
  std::shared_ptr<QueryContext> context = *handle;
  bool stop = true;
  if (context) {
    std::lock_guard lock(context->lock);
    stop = context->abandoned ||
           !context->manager->TakeQueryResults(*context, status, std::move(results), last != 0);
  }
  if (stop || last) {
    // The query calls no more: free its handle and wake the browse thread.
    delete handle;
    if (context) {
      std::lock_guard lock(context->doneLock);
      context->done = true;
      context->doneSignal.notify_all();
    }
    return 1;
  }
  return 0;
}

bool CBrowseAndScanManager::TakeQueryResults(
    QueryContext& context, const catalog::AsyncQueryStatus* status,
    std::unique_ptr<catalog::CollectionClass<catalog::CDBAssetRec>> results, bool last) {
  const std::shared_ptr<ScanJob>& job = context.job;
  if (!context.hub || !job || !context.pending || job->IsCancelled()) return false;
  if (!status || status->code != catalog::kClientOk) return false;
  // A search shows its results as they come, so it needs a view to show them in.
  if (job->IsIncremental() && !context.viewFilter) return false;

  CDirRefTable batchItems;
  CDatabaseSession* session = context.hub->GetDatabase();
  std::vector<catalog::CDBAssetRec*> records;
  if (results) {
    const bool owned = results->OwnsRecords();
    records = results->DetachAll();
    if (!owned)
      for (catalog::CDBAssetRec*& record : records) record = new catalog::CDBAssetRec(*record);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::unique_ptr<catalog::CDBAssetRec> record(records[i]);
    if (job->IsCancelled()) {
      for (std::size_t rest = i + 1; rest < records.size(); ++rest) delete records[rest];
      return false;
    }
    if (!record) continue;
    std::string folderPath = NormalizeItemPath(record->fullPath);
    record->fullPath = foundation::CombinePath(folderPath, record->name);
    record->columnMask |= catalog::kAssetMaskFullPath;
    FolderPtr folder;
    if (auto it = context.folders.find(folderPath); it != context.folders.end()) {
      folder = it->second;
    } else {
      FolderPtr hint = session ? session->GetArchiveParentFolder(folderPath) : nullptr;
      folder = context.hub->GetFolder(folderPath, nullptr, hint);
      if (folder) context.folders.emplace(folderPath, folder);
    }
    if (!folder) continue;  // the record goes with its unique_ptr
    DirEntryRefCountPtr item = context.hub->GetItemForAsset(std::move(record), nullptr, folder);
    if (!item) continue;
    item->ComputeImageTypeFlags();
    context.pending->items.push_back(item);
    if (job->IsIncremental()) batchItems.push_back(std::move(item));
  }

  if (job->IsIncremental()) {
    // The view shows each batch as it comes; the window takes it in tables of bounded size.
    auto shown = std::make_unique<CDirRefTable>();
    context.viewFilter->FilterItems(batchItems, *shown);
    context.viewFilter->AddItems(*shown);
    if (!last) {
      job->PostProgress(status->progress);
      PostInBatches(*job, std::move(shown), false);
    } else {
      CDirRefTable all = context.pending->items;
      {
        std::lock_guard lock(masterLock_);
        master_.push_back(std::move(context.pending));
      }
      job->SetItems(all);
      job->PostFinished();
      PostInBatches(*job, std::move(shown), true);
    }
  } else if (last) {
    std::lock_guard lock(masterLock_);
    master_.push_back(std::move(context.pending));
  }
  return true;
}

void CBrowseAndScanManager::PostInBatches(ScanJob& job, std::unique_ptr<CDirRefTable> shown,
                                          bool last) {
  // Tables of at most kSearchBatchItems; the last table of the last call is the results.
  while (shown->size() > kSearchBatchItems) {
    auto part = std::make_unique<CDirRefTable>(shown->begin(), shown->begin() + kSearchBatchItems);
    shown->erase(shown->begin(), shown->begin() + kSearchBatchItems);
    job.PostPartialResults(std::move(part));
  }
  if (last)
    job.PostResults(std::move(shown));
  else
    job.PostPartialResults(std::move(shown));
}

void CBrowseAndScanManager::CatalogRequestFolders(CBrowserThreadParam& param) {
  const std::shared_ptr<ScanJob>& job = param.job;
  // One walk over every folder asked for: a folder reached again, through a link or as
  // another's sub-folder, is catalogued once.
  browse::FolderAncestry ancestry;
  for (const DirEntryRefCountPtr& item : param.items)
    if (item) ancestry.AddRoot(item->GetPath());
  for (const DirEntryRefCountPtr& item : param.items) {
    if (job->IsCancelled()) return;
    if (!item) continue;
    FolderPtr folder = item->GetFolder(false, true);
    if (!folder) continue;
    CatalogFolderTree(folder, param, param.scan, job, nullptr, true, &item->GetIDList(), ancestry);
  }
  if (!job->IsCancelled() && !job->IsWindowJob()) job->PostFinished();
}

// ---------------------------------------------------------------- the master list

std::size_t CBrowseAndScanManager::MasterListSize() {
  std::lock_guard lock(masterLock_);
  return master_.size();
}

std::size_t CBrowseAndScanManager::JobCount() {
  std::vector<std::shared_ptr<ScanJob>> live;
  {
    std::lock_guard lock(jobs_->lock);
    live = jobs_->LiveLocked();
  }
  return live.size();
}

bool CBrowseAndScanManager::LookupMasterList(const std::string& path, CDirRefTable& items,
                                             bool& anyFolder) {
  std::lock_guard lock(masterLock_);
  for (const auto& entry : master_) {
    if (!entry->folderItem) {
      items = entry->items;
      anyFolder = true;
      return true;
    }
    if (SamePath(entry->folderItem->GetPath(), path)) {
      items = entry->items;
      return true;
    }
  }
  return false;
}

void CBrowseAndScanManager::AddItemToMasterList(const DirEntryRefCountPtr& item) {
  if (!item) return;
  std::lock_guard lock(masterLock_);
  if (master_.size() == 1) {
    master_.front()->items.push_back(item);
    return;
  }
  const std::string parent = ParentPath(item->GetPath());
  for (const auto& entry : master_) {
    if (!entry->folderItem) break;
    if (SamePath(WithoutTrailingSeparator(entry->folderItem->GetPath()), parent))
      entry->items.push_back(item);
  }
}

void CBrowseAndScanManager::RemoveItemFromMasterList(const std::string& path) {
  DirEntryRefCountPtr removed;  // released after the lock
  std::lock_guard lock(masterLock_);
  const auto removeFrom = [&](CDirRefTable& items) {
    auto it = std::find_if(items.begin(), items.end(), [&](const DirEntryRefCountPtr& item) {
      return item && SamePath(item->GetPath(), path);
    });
    if (it == items.end()) return;
    removed = std::move(*it);
    items.erase(it);
  };
  if (master_.size() == 1) {
    removeFrom(master_.front()->items);
    return;
  }
  const std::string parent = ParentPath(path);
  for (const auto& entry : master_) {
    if (!entry->folderItem) break;
    if (SamePath(WithoutTrailingSeparator(entry->folderItem->GetPath()), parent)) {
      removeFrom(entry->items);
      return;
    }
  }
}

void CBrowseAndScanManager::ApplyMasterListToFilter(IBrowseTarget* filter) {
  PublishMasterList(filter, nullptr, false);
}

std::shared_ptr<ScanJob> CBrowseAndScanManager::RescanMasterList(
    std::shared_ptr<const CScanParam> scan, HWND owner, IBrowseTarget* filter) {
  std::shared_ptr<ScanJob> job =
      NewScanJob(ScanJob::kRefreshAndCatalogue, owner, ScanJob::kNotifyNone, true, true);
  PublishMasterList(filter, job, false);
  if (scan) StartScanForJob(scan.get(), job);
  return job;
}

// ---------------------------------------------------------------- synchronous listing

bool CBrowseAndScanManager::EnumerateFolder(const std::string& path, const PidlHolder* list,
                                            CDirRefTable& out, const std::atomic<bool>* quit,
                                            bool foldersOnly, bool recurse, bool includeArchives,
                                            bool quiet, const FolderPtr& parentHint,
                                            bool imagesOnly, bool keepEverything) {
  FolderPtr folder = hub_ ? hub_->GetFolder(path, list, parentHint) : nullptr;
  // The factory answers a path that names no folder with its placeholder, which lists
  // nothing: that is a folder not found, not an empty one.
  if (!folder || folder->GetKind() == CVirtualFolder::kNullFolder) {
    if (!quiet) {
      std::string text = resources::LoadString(kStringCannotBrowseFolder);
      const std::size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, path);
      ui::MessageBox(nullptr, text, "Picora", ui::MB_OK);
    }
    // A folder that cannot be opened lists nothing, and says so: a caller comparing the
    // listing with what it showed must not take every item for removed.
    return false;
  }
  CBrowseParam request;
  request.ignoreFolderTypeFlag = true;
  request.foldersOnly = foldersOnly;
  request.recurse = recurse;
  request.includeArchives = includeArchives;
  request.imagesOnly = imagesOnly;
  request.keepEverything = keepEverything;
  ScanJob::Options options;
  options.hub = hub_;
  options.scanType = ScanJob::kFullCatalogue;
  options.notifyMode = ScanJob::kNotifyPostReady;
  options.windowJob = true;
  std::shared_ptr<ScanJob> job = ScanJob::Create(std::move(options));
  job->SetQuitFlag(quit);
  return CatalogFolderTree(folder, request, nullptr, job, &out, true, list);
}

namespace {

// Whether the catalogue of folders keeps an item, by the request's filter flags.
bool KeptByFilter(CDirEntry& item, const CBrowseParam& request, bool windowJob) {
  if (request.keepEverything) return true;
  if (request.foldersOnly) return item.IsFolder(request.includeArchives);
  if (item.IsArchive()) return request.includeArchives;
  if (!request.imagesOnly) return true;
  // Only a window plays video and audio; other jobs keep still images alone.
  return item.IsImage() && (windowJob || !item.IsMedia());
}

}  // namespace

bool CBrowseAndScanManager::CatalogFolderTree(const FolderPtr& folder, const CBrowseParam& request,
                                              const std::shared_ptr<const CScanParam>& scan,
                                              const std::shared_ptr<ScanJob>& job,
                                              CDirRefTable* out, bool desktopThroughShell,
                                              const PidlHolder* list) {
  browse::FolderAncestry ancestry;
  return CatalogFolderTree(folder, request, scan, job, out, desktopThroughShell, list, ancestry);
}

bool CBrowseAndScanManager::CatalogFolderTree(const FolderPtr& folder, const CBrowseParam& request,
                                              const std::shared_ptr<const CScanParam>& scan,
                                              const std::shared_ptr<ScanJob>& job,
                                              CDirRefTable* out, bool desktopThroughShell,
                                              const PidlHolder* list,
                                              browse::FolderAncestry& ancestry) {
  if (!folder || !job || !hub_) return false;
  // A link back to a folder on the path would list the same tree again and again.
  if (!ancestry.Enter(*folder)) return !job->IsCancelled();
  CDirRefTable enumerated;
  const bool read =
      browse::EnumerateFolderItems(*job, *hub_, folder, list, enumerated, desktopThroughShell);

  CDirRefTable local;
  CDirRefTable& kept = out ? *out : local;
  for (const DirEntryRefCountPtr& item : enumerated) {
    if (job->IsCancelled()) break;
    if (item && KeptByFilter(*item, request, job->IsWindowJob())) kept.push_back(item);
  }
  // Without an output table the kept items are the job's to catalogue, now, on this thread.
  if (!job->IsCancelled() && !out && !local.empty() && !folder->IsExcluded(hub_, true)) {
    job->SetItems(local);
    if (scan) ScannerThreadFunc(new CScanThreadParam(*scan, this, job, hub_));
  }

  if (request.recurse) {
    for (const DirEntryRefCountPtr& item : enumerated) {
      if (job->IsCancelled()) break;
      if (!item || !item->IsFolder(request.includeArchives)) continue;
      // A link into the tree leads to a folder walked under its own path.
      if (ancestry.LinksInside(item->GetPath())) continue;
      FolderPtr child = hub_->GetFolder(item->GetPath(), &item->GetIDList(), folder);
      if (child)
        CatalogFolderTree(child, request, scan, job, out, false, &item->GetIDList(), ancestry);
    }
  }
  ancestry.Leave();
  return read && !job->IsCancelled();
}

// ---------------------------------------------------------------- fields to load

void CBrowseAndScanManager::GetFieldsToLoad(std::uint32_t& mask, std::vector<std::int64_t>& ids,
                                            const ViewFieldSet& view,
                                            const CMetadataManager* metadata) {
  mask = 0;
  ids.clear();
  std::vector<int> codes;
  const auto addCode = [&](int code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  };
  for (int code : view.codes) addCode(code);
  if (view.sortField != -1) addCode(view.sortField);

  const ClientFieldRow* rows = nullptr;
  int count = 0;
  if (metadata && metadata->GetRows(rows, count)) {
    const auto addField = [&](int code, const auto& self, int depth) -> void {
      if (code < 0 || code >= count || depth > 2) return;
      if (CMetadataManager::IsComputedField(code)) {
        std::vector<int> sources;
        CMetadataManager::GetSourceFields(code, sources);
        for (int source : sources) self(source, self, depth + 1);
        return;
      }
      const ClientFieldRow& row = rows[code];
      if (row.field && row.field->itemMask != 0) {
        mask |= std::uint32_t(row.field->itemMask);
      } else if (row.fieldSetFieldId > 0 &&
                 std::find(ids.begin(), ids.end(), row.fieldSetFieldId) == ids.end()) {
        ids.push_back(row.fieldSetFieldId);
      }
    };
    for (int code : codes) addField(code, addField, 0);
  }
  for (int i = 0; i < 4; ++i)
    if (view.overlays[i]) mask |= kOverlayColumns[i];
}

// ---------------------------------------------------------------- the hub's entries

std::function<ViewFieldSet(DataManager&)>& BrowseViewFields() {
  static std::function<ViewFieldSet(DataManager&)> source;
  return source;
}

void RegisterBrowseAndScanServices() {
  ImageMetadataWriterSlot() = [](const std::string& path, int code, const MetadataValue& value,
                                 ItemMetadata* manager) {
    return WriteMetadataToImage(path, &code, &value, 1, dynamic_cast<CMetadataManager*>(manager));
  };
  // A field read from the file for an item: reason 4 clears the field the file lacks, and
  // the values stay in memory (write mode 2) until the item writes its record.
  ImageMetadataReaderSlot() = [](plugins::Image* image, const DirEntryRefCountPtr& item, int group,
                                 int code, ItemMetadata* manager) {
    return ReadImageMetadataIntoItem(image, item, group, code,
                                     dynamic_cast<CMetadataManager*>(manager), 4, 2);
  };
  DataManagerServiceTable& table = DataManagerServices();
  table.fieldsToLoad = [](DataManager& hub, std::uint32_t& mask, std::vector<std::int64_t>& ids) {
    ViewFieldSet view;
    if (const auto& source = BrowseViewFields()) view = source(hub);
    std::uint32_t viewMask = 0;
    std::vector<std::int64_t> viewIds;
    CBrowseAndScanManager::GetFieldsToLoad(viewMask, viewIds, view, MetadataManagerOf(&hub));
    mask |= viewMask;
    for (std::int64_t id : viewIds)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  table.browseAndScanManager = [](DataManager& hub) {
    return std::make_shared<CBrowseAndScanManager>(&hub);
  };
  table.enumerateFolder = [](DataManager&, CBrowseAndScanManager* manager, const std::string& path,
                             const PidlHolder* list, CDirRefTable& out,
                             const EnumerateFolderArgs& args) {
    if (!manager) return -1;
    return manager->EnumerateFolder(path, list, out, args.quit, args.foldersOnly, args.recurse,
                                    args.includeArchives, args.quiet, args.parentHint,
                                    args.imagesOnly, args.keepEverything)
               ? 0
               : -1;
  };
}
