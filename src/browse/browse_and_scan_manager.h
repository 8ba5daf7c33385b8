#pragma once
// The per-window browse manager: lists folders (or runs a catalog query) on a background
// thread named "BrowserThreadFunc", hands the items to the window's view filter, tells the
// owner window by messages (browse_messages.h), and keeps the master list: the items of
// every folder shown, so that a browse of several folders reads only the folders not shown
// before, and single items can be added or removed while the window stays open.
//
// One manager per hub (DataManager::GetBrowseAndScanManager). Its destruction cancels every
// job and waits for the browse threads it started, so no worker outlives it.
//
// Locks: the master-list lock guards the master list and its entries (the view filter's own
// list lock is taken inside it while publishing); the job-list lock is taken before any
// job's lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "browse/browse_job.h"
#include "catalog/client/protocols.h"
#include "catalog/storage/calendar_date_range.h"
#include "catalog/storage/records.h"
#include "model/dir_entry.h"
#include "model/pidl_holder.h"
#include "model/virtual_folder.h"
#include "platform/messages.h"

namespace imaging {
class SharedDib;
}  // namespace imaging
namespace browse {
struct ScanSettings;
}  // namespace browse

class IBrowseTarget;
class CMetadataManager;
class CScanParam;  // the scan's parameters (catalog_jobs.h)
class CScanThreadParam;
class DataManager;

// A browse request, filled by the caller; the manager copies what it needs.
struct CBrowseParam {
  enum Kind : int { kFolders = 0, kQuery = 1, kCatalogFolders = 2, kSearch = 3 };

  CDirRefTable items;  // kinds 0 and 2: the folders to list or catalogue
  bool ignoreFolderTypeFlag = false;
  int kind = kFolders;
  IBrowseTarget* viewFilter = nullptr;  // receives the results; null for kind 2
  // Keeps the receiver alive while a job still calls it (null: the caller outlives the job).
  std::shared_ptr<void> viewFilterHold;
  // ---- a query (kinds 1 and 3)
  CDirRefTable scopeFolders;
  std::vector<std::int64_t> categoryIds;
  std::vector<catalog::CCalendarDateRange> dateRanges;
  std::int64_t dateFieldId = 0;
  std::vector<catalog::CDBQueryPhraseRec> phrases;
  // 0x10 use the search words, 0x40 every search word must match, 0x400 leave out records
  // whose file-type id is 1.
  std::uint16_t flags = 0;
  // ---- a search (kind 3 only)
  std::string namePatterns;
  std::vector<std::string> searchWords;
  std::vector<std::int64_t> textFieldIds;
  std::int64_t lookupFieldId = 0;
  // ---- what a catalogue of folders keeps (kind 2) and the folder browse's reset (kind 0)
  bool recurse = false;
  bool includeArchives = false;
  bool imagesOnly = false;
  bool foldersOnly = false;
  bool resetMasterList = false;
  bool keepEverything = false;
};

class CBrowseAndScanManager;

// What a browse thread runs on: the request's copy with the manager, the job and the scan
// parameters of a catalogue of folders.
struct CBrowserThreadParam : CBrowseParam {
  CBrowseAndScanManager* manager = nullptr;
  std::shared_ptr<ScanJob> job;
  std::shared_ptr<const CScanParam> scan;
};

// What the view shows, for the fields a catalog read loads: the client field codes of the
// file list's columns and its two tile-text line lists (in that order), the sort field
// (-1: none) and the four overlays shown.
struct ViewFieldSet {
  std::vector<int> codes;
  int sortField = -1;
  bool overlays[4] = {false, false, false, false};
};

class CBrowseAndScanManager {
 public:
  // The items of one folder shown (no folder item: the results of a catalog query).
  struct MasterListItem {
    DirEntryRefCountPtr folderItem;
    CDirRefTable items;
  };

  explicit CBrowseAndScanManager(DataManager* hub);
  ~CBrowseAndScanManager();
  CBrowseAndScanManager(const CBrowseAndScanManager&) = delete;
  CBrowseAndScanManager& operator=(const CBrowseAndScanManager&) = delete;

  // ---- browsing
  // Cancels every job and starts a browse of kind 0, 1 or 3 for the request's view filter
  // (busy meanwhile). False when the browse could not start (the view filter is not busy).
  bool Browse(const CBrowseParam& request, HWND owner);
  // The catalogue wizard's browse (kind 2): lists the request's folders with its filter
  // flags on a browse thread; the window hears WM_JOB_FINISHED at the end.
  bool CatalogFolders(const CBrowseParam& request, std::shared_ptr<const CScanParam> scan,
                      HWND owner);
  void CancelAllJobs();
  bool HasActiveJobs();
  // Cancels and waits (20 ms steps, at most 100): false when jobs are still active then.
  bool CancelAllJobsAndWait();

  // ---- the master list
  bool LookupMasterList(const std::string& path, CDirRefTable& items, bool& anyFolder);
  void AddItemToMasterList(const DirEntryRefCountPtr& item);
  void RemoveItemFromMasterList(const std::string& path);
  // Republishes the master list through a view filter whose settings changed.
  void ApplyMasterListToFilter(IBrowseTarget* filter);
  // Publishes the master list to the view filter with a new refresh job for the window and
  // answers that job; its scan starts from the window like any browse job's.
  std::shared_ptr<ScanJob> RescanMasterList(std::shared_ptr<const CScanParam> scan, HWND owner,
                                            IBrowseTarget* filter);

  // ---- cataloguing (catalog_jobs.cpp). Each entry copies the scan parameters it is given.
  // Starts the scanner thread on a browse job the window handed back (its scan type: 1 after
  // a folder browse, 2 after a query, 3 after a rescan of the master list). Answers the job,
  // or null when either argument is null or the thread could not start.
  std::shared_ptr<ScanJob> StartScanForJob(const CScanParam* scan, std::shared_ptr<ScanJob> job);
  // Cancels every job and catalogues the items on a new scanner thread for the window:
  // fully when `full` is set, else only what changed. False when the thread did not start.
  bool StartRescan(const CScanParam& scan, HWND owner, const CDirRefTable& items, bool full);
  // Cancels every job and makes the items' thumbnails again on a new scanner thread.
  bool RebuildThumbnails(const CScanParam& scan, HWND owner, const CDirRefTable& items);
  // Catalogues what changed among the items now, on the caller's thread; with `sendAdded`
  // the window is sent WM_SCAN_ITEM_ADDED per item. False when stopped by `quit`.
  bool StartScan(const CScanParam& scan, HWND owner, const CDirRefTable& items, bool sendAdded,
                 const std::atomic<bool>* quit = nullptr);
  // Makes the items' thumbnails again now, on the caller's thread.
  bool RebuildThumbnailsNow(const CScanParam& scan, HWND owner, const CDirRefTable& items,
                            bool sendAdded, const std::atomic<bool>* quit = nullptr);
  // Catalogues the request's folders (with its filter flags, recursively when asked) now, on
  // the caller's thread. False when stopped.
  bool CatalogFoldersNow(const CBrowseParam& request, const CScanParam& scan, HWND owner,
                         const std::atomic<bool>* quit = nullptr);
  // Makes the thumbnails of catalogued records again, by their asset ids, now.
  bool RebuildCatalogFolderThumbnails(const std::int64_t* assetIds, std::size_t count,
                                      const CScanParam& scan,
                                      const std::atomic<bool>* quit = nullptr);
  // Catalogues records again by their asset ids, now, on the caller's thread: each file is
  // read from the disk again and, where the catalog's check finds its record or thumbnail out
  // of date, decoded, its metadata read and its thumbnail stored. False when the records
  // could not be read or the run was stopped by `quit`.
  bool RescanAssets(const std::int64_t* assetIds, std::size_t count, const CScanParam& scan,
                    const std::atomic<bool>* quit = nullptr);
  // Re-reads the item's file facts (size, times, read-only, hidden) into its record in
  // memory. False when the file is not there.
  static bool RefreshFileData(CDirEntry& item);
  // The scanner thread's entry ("ScannerThreadFunc"); takes over the parameter. The
  // synchronous entries call it directly.
  static int ScannerThreadFunc(void* param);
  // The per-item step: decode, image facts, metadata, catalog date, the record's write and
  // the thumbnail. False when the item could not be catalogued (or the job was cancelled).
  bool CatalogItem(const DirEntryRefCountPtr& item, const CScanThreadParam& param, bool addAsNew,
                   bool nearFocus, bool fullDecode);
  // The composite thumbnail of a folder item (its first four images on a folder-coloured
  // ground) as a new holder with one reference; null for an item that gets none.
  imaging::SharedDib* MakeFolderThumbnail(const DirEntryRefCountPtr& item,
                                          const CScanThreadParam& param);

  // ---- synchronous listing
  // Lists (and filters, recursively when asked) a folder's items into `out` without
  // cataloguing. False when the folder is missing or cannot be read, or on a quit; a
  // missing folder is told in a message box unless `quiet`.
  bool EnumerateFolder(const std::string& path, const PidlHolder* list, CDirRefTable& out,
                       const std::atomic<bool>* quit, bool foldersOnly, bool recurse,
                       bool includeArchives, bool quiet, const FolderPtr& parentHint,
                       bool imagesOnly, bool keepEverything);
  // Enumerates a folder, keeps what passes the request's filter (into `out`, else into the
  // job's items), and descends into subfolders when the request recurses. False when the
  // job was cancelled or the folder itself could not be read.
  bool CatalogFolderTree(const FolderPtr& folder, const CBrowseParam& request,
                         const std::shared_ptr<const CScanParam>& scan,
                         const std::shared_ptr<ScanJob>& job, CDirRefTable* out,
                         bool desktopThroughShell, const PidlHolder* list);
  // The fields a catalog read loads for what the view shows: an asset-column mask and
  // field-set-field ids. Without a metadata manager only the overlays count.
  static void GetFieldsToLoad(std::uint32_t& mask, std::vector<std::int64_t>& ids,
                              const ViewFieldSet& view, const CMetadataManager* metadata);

  // The browse thread's entry ("BrowserThreadFunc"); takes over the parameter.
  static int BrowserThreadFunc(void* param);

  // What a query browse shares with the catalog's query worker. The worker holds it while a
  // callback runs (under `lock`); the browse thread abandons it (under the same lock) when
  // its job is cancelled, after which a late callback only answers stop. So neither side
  // ever meets the other's freed state, whichever ends first.
  struct QueryContext {
    std::mutex lock;
    bool abandoned = false;
    CBrowseAndScanManager* manager = nullptr;
    DataManager* hub = nullptr;
    IBrowseTarget* viewFilter = nullptr;
    std::shared_ptr<void> viewFilterHold;
    std::shared_ptr<ScanJob> job;
    std::unordered_map<std::string, FolderPtr> folders;  // by folder path
    std::unique_ptr<MasterListItem> pending;  // the results so far; null once handed over
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
  };
  // The query's callback: one call per batch, `last` on the final one. The context is a
  // heap std::shared_ptr<QueryContext> the query owns; the call that ends it frees it.
  // Answers 1 (stop) or 0 (go on).
  static std::int32_t OnQueryResults(void* context, const catalog::AsyncQueryStatus* status,
                                     catalog::CollectionClass<catalog::CDBAssetRec>* batch,
                                     std::int32_t last);
  // The query batches of a search travel in tables of this many items at most.
  static constexpr std::size_t kSearchBatchItems = 500;

  DataManager* GetHub() const { return hub_; }
  std::size_t MasterListSize();
  // The number of jobs alive now (each lives while a thread or a message holds it).
  std::size_t JobCount();

 private:
  using MasterList = std::vector<std::unique_ptr<MasterListItem>>;

  // A browse request of `kind` for this manager, once every job it runs was cancelled.
  std::unique_ptr<CBrowserThreadParam> NewThreadParam(int kind);
  // Finishes or undoes a batch rename a kill cut short in any of the folders (user-interface
  // thread, before they are listed), and tells the user.
  void FinishCutRenames(const CDirRefTable& folders, HWND owner);
  // A job of this manager's hub, on its job list when `registered`.
  ScanJob::Options JobOptions(int type, HWND owner, int notifyMode, bool registered,
                              bool windowJob) const;
  bool StartBrowseThread(std::unique_ptr<CBrowserThreadParam> param);
  // ---- cataloguing (catalog_jobs.cpp)
  // The items of catalogued records, by their asset ids. False without a catalog session or
  // when the records could not be read.
  bool ItemsForAssets(const std::int64_t* assetIds, std::size_t count, CDirRefTable& items);
  bool StartScanThread(std::unique_ptr<CScanThreadParam> param);
  std::shared_ptr<ScanJob> NewScanJob(int type, HWND owner, int notifyMode, bool registered,
                                      bool windowJob);
  // Runs the scanner for the job on the caller's thread; false when it was stopped.
  bool RunScanNow(const CScanParam& scan, const std::shared_ptr<ScanJob>& job,
                  const std::atomic<bool>* quit);
  void RebuildLoop(CScanThreadParam& param, const browse::ScanSettings& settings);
  void CatalogueLoop(CScanThreadParam& param, const browse::ScanSettings& settings);
  // The record check of one visited item by scan type, then its per-item step (or the
  // rebuild of its small thumbnail). Runs on a worker.
  void CheckAndCatalog(const DirEntryRefCountPtr& item, const CScanThreadParam& param,
                       const browse::ScanSettings& settings, int type, std::uint32_t mask,
                       const std::vector<std::int64_t>& fieldIds, bool nearFocus);
  bool CatalogItem(const DirEntryRefCountPtr& item, const CScanThreadParam& param,
                   const browse::ScanSettings& settings, bool addAsNew, bool nearFocus,
                   bool fullDecode);
  void FolderBrowse(CBrowserThreadParam& param);
  void QueryBrowse(CBrowserThreadParam& param);
  void CatalogRequestFolders(CBrowserThreadParam& param);
  // Puts the first items a folder listed into the view filter, sorted, and hands the window
  // a job to catalogue them with.
  void PublishFirstRows(CBrowserThreadParam& param, const CDirRefTable& first);
  // Loads the sort field of every shown item from the catalog, one request per folder.
  void LoadSortField(CBrowserThreadParam& param, int sortField);
  // Filters the master list into the view filter, sorts it and gives the job the result;
  // `job` null publishes without cancellation checks.
  void PublishMasterList(IBrowseTarget* filter, const std::shared_ptr<ScanJob>& job,
                         bool ignoreFolderTypeFlag);
  // The folder tree's walk; `ancestry` holds the folders on the path down to this one.
  bool CatalogFolderTree(const FolderPtr& folder, const CBrowseParam& request,
                         const std::shared_ptr<const CScanParam>& scan,
                         const std::shared_ptr<ScanJob>& job, CDirRefTable* out,
                         bool desktopThroughShell, const PidlHolder* list,
                         browse::FolderAncestry& ancestry);
  // One batch of a query into the pending entry (and, for a search, into the view and the
  // window). False: stop the query.
  bool TakeQueryResults(QueryContext& context, const catalog::AsyncQueryStatus* status,
                        std::unique_ptr<catalog::CollectionClass<catalog::CDBAssetRec>> results,
                        bool last);
  static void PostInBatches(ScanJob& job, std::unique_ptr<CDirRefTable> shown, bool last);
  // Forgets the threads that have ended.
  void PruneThreads();

  DataManager* hub_;
  std::mutex masterLock_;
  MasterList master_;
  std::shared_ptr<ScanJobList> jobs_ = std::make_shared<ScanJobList>();
  std::mutex threadsLock_;
  std::vector<DWORD> threads_;
};

// Where the browse learns what the window's view shows (its columns, tile lines and
// overlays) for the fields a catalog read loads; the browser fills it. Empty: nothing but
// the sort field.
std::function<ViewFieldSet(DataManager&)>& BrowseViewFields();

// The browse manager's entries of the hub's creation table; the program calls this once at
// start-up.
void RegisterBrowseAndScanServices();
