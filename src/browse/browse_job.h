#pragma once
// One browse-or-scan job: the items a browse listed and a scan catalogues, the state the
// workers share with the window, and the messages that tell the owner window how it goes.
//
// Jobs are shared (std::shared_ptr): every thread working on a job holds it, and so does a
// WM_BROWSE_COMPLETED on its way to the window, so a job lives exactly as long as someone
// may still use it. A registered job is listed in its manager's job list while it lives.
//
// Locks: the job-list lock is always taken before any job's lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "browse/folder_enumeration.h"
#include "foundation/threads/thread_store.h"
#include "model/dir_entry.h"
#include "platform/messages.h"

class DataManager;
class ScanJob;

// The jobs of one manager; weak entries, so that the list never keeps a job alive.
struct ScanJobList {
  std::mutex lock;
  std::vector<std::weak_ptr<ScanJob>> jobs;
  // The live jobs, taken under the lock. Drop them after leaving the lock: the last handle
  // of a job unregisters it, which takes the lock.
  std::vector<std::shared_ptr<ScanJob>> LiveLocked();
};

class ScanJob : public browse::EnumerationJob, public std::enable_shared_from_this<ScanJob> {
 public:
  enum State : int {
    kNew = 0,
    kBrowsing = 1,
    kBrowseDone = 2,
    kScanning = 3,
    kScanDone = 4,
    kCancelled = 101,
  };
  // Per-item notification of the scan.
  enum NotifyMode : int { kNotifyNone = 0, kNotifyPostReady = 1, kNotifySendAdded = 2 };
  // What a scan of the job does.
  enum ScanType : int { kRebuild = 0, kFullCatalogue = 1, kUpdate = 2, kRefreshAndCatalogue = 3 };

  struct Options {
    DataManager* hub = nullptr;
    std::shared_ptr<ScanJobList> list;  // null: an unregistered (synchronous) job
    int scanType = kFullCatalogue;
    HWND window = nullptr;
    int notifyMode = kNotifyNone;
    foundation::CThreadStore::Token quit;  // may be empty
    bool deleteAfterBrowse = false;
    bool incremental = false;
    bool windowJob = false;
    // Clear for a scan of a list's first rows ahead of its whole listing: it tells the
    // window of each thumbnail it made, never of its progress or its end, which are the
    // whole list's.
    bool reportsProgress = true;
  };
  static std::shared_ptr<ScanJob> Create(Options options);
  ~ScanJob() override;
  ScanJob(const ScanJob&) = delete;
  ScanJob& operator=(const ScanJob&) = delete;

  // ---- the items
  void SetItems(const CDirRefTable& items);
  DirEntryRefCountPtr GetItem(std::size_t index) const;
  std::size_t GetItemCount() const;
  CDirRefTable GetItems() const;
  std::size_t GetRemaining() const;

  // ---- state
  // True once cancelled; a quit token or quit flag that says quit cancels the job here.
  bool IsCancelled() override;
  // Cancels from any state; the threads working on the job are raised so that they reach
  // their next check soon.
  void Cancel();
  int GetState() const;
  // True while the job is in a state before its end (0 to 3) or a thread still works on it.
  bool IsActive() const;
  // A further stop signal a synchronous caller passes (checked like the quit token).
  void SetQuitFlag(const std::atomic<bool>* quit) { quitFlag_ = quit; }

  // ---- the messages to the owner window
  void PostProgress(int done);
  void PostFinished();
  void PostPartialResults(std::unique_ptr<CDirRefTable> batch);
  void PostResults(std::unique_ptr<CDirRefTable> batch);
  // The first rows of a folder still being listed are in the view: the window hears
  // WM_BROWSE_FIRST_ROWS with `scan`, a job of those rows for it to catalogue first.
  void PostFirstRows(std::size_t rows, std::shared_ptr<ScanJob> scan);
  // Who hears of the first items of the listing (EnumerationJob::FirstItemsListed); set by
  // the browse thread before it lists, called on that thread.
  void SetFirstItemsHandler(std::function<void(const CDirRefTable&)> handler) {
    firstItems_ = std::move(handler);
  }
  void FirstItemsListed(const CDirRefTable& out) override {
    if (firstItems_) firstItems_(out);
  }
  // Called by the scan for every visited item (see NotifyMode); then counts it done. The
  // window hears the count only when the whole percentage it shows changes, and at the end:
  // one message per item flooded its queue on a long listing, so the indicator was never
  // painted between two of them and showed 0 % until the scan ended.
  void ItemDone(const DirEntryRefCountPtr& item, bool notify);
  // An item the scan passes over: counted done without a message.
  void ItemSkipped();

  // ---- the workers' start and end
  void BrowseStarted();
  // With `notify` (and not cancelled) the window receives WM_BROWSE_COMPLETED with the job.
  void BrowseDone(bool notify);
  void ScanStarted();
  void ScanDone();

  // ---- what the job was made with
  DataManager* GetHub() const { return options_.hub; }
  HWND GetWindow() const { return options_.window; }
  int GetNotifyMode() const { return options_.notifyMode; }
  int GetScanType() const { return scanType_.load(); }
  void SetScanType(int type) override { scanType_.store(type); }
  bool IsIncremental() const { return options_.incremental; }
  bool IsWindowJob() const override { return options_.windowJob; }
  bool DeletesAfterBrowse() const { return options_.deleteAfterBrowse; }
  bool IsRegistered() const { return options_.list != nullptr; }

 private:
  explicit ScanJob(Options options);
  bool WindowExists() const;
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

  const Options options_;
  std::atomic<int> scanType_;
  const std::atomic<bool>* quitFlag_ = nullptr;
  std::function<void(const CDirRefTable&)> firstItems_;  // the browse thread's own

  mutable std::mutex lock_;  // state and thread ids
  int state_ = kNew;
  DWORD browseThread_ = 0;
  DWORD scanThread_ = 0;

  mutable std::mutex itemsLock_;
  CDirRefTable items_;
  std::size_t remaining_ = 0;
  int postedPercent_ = 0;  // the percentage of the last progress message
};
