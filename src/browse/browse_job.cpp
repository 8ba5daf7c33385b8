/*
 * Tracks one browse or scan from creation to its end: which thread runs it, how many items remain,
 * whether it was cancelled, and which messages the owner window gets. A worker brackets its run
 * with BrowseStarted and BrowseDone, or ScanStarted and ScanDone, and between them polls
 * IsCancelled and counts items through ItemDone or ItemSkipped. State and thread ids sit under one
 * lock, items and their counters under another. The shared job list holds weak entries, so listing
 * a job doesn't keep it alive.
 */
#include "browse/browse_job.h"

#include <algorithm>

#include "foundation/threads/thread_lib.h"
#include "model/browse_messages.h"
#include "ui/window.h"

namespace {
// Raised so that a cancelled worker reaches its next check soon ("above normal").
constexpr int kCancelledPriority = 3;
}  // namespace

// The caller holds the list's lock and must let go of it before the returned handles die: if one
// is the last, the job's destructor takes that same lock and would deadlock.
std::vector<std::shared_ptr<ScanJob>> ScanJobList::LiveLocked() {
  std::vector<std::shared_ptr<ScanJob>> live;
  live.reserve(jobs.size());
  for (const std::weak_ptr<ScanJob>& entry : jobs)
    if (std::shared_ptr<ScanJob> job = entry.lock()) live.push_back(std::move(job));
  return live;
}

std::shared_ptr<ScanJob> ScanJob::Create(Options options) {
  std::shared_ptr<ScanJob> job(new ScanJob(std::move(options)));
  if (job->options_.list) {
    std::lock_guard lock(job->options_.list->lock);
    job->options_.list->jobs.push_back(job);
  }
  return job;
}

// The scan type is read from the member because the parameter has been moved from by then, so
// options_ must be declared before scanType_.
ScanJob::ScanJob(Options options) : options_(std::move(options)), scanType_(options_.scanType) {}

ScanJob::~ScanJob() {
  if (!options_.list) return;
  // Our own entry has expired by now; dropping every expired entry removes it.
  std::lock_guard lock(options_.list->lock);
  std::erase_if(options_.list->jobs, [](const std::weak_ptr<ScanJob>& e) { return e.expired(); });
}

// ---------------------------------------------------------------- items

void ScanJob::SetItems(const CDirRefTable& items) {
  std::lock_guard lock(itemsLock_);
  items_ = items;
  remaining_ = items_.size();
  postedPercent_ = 0;
}

DirEntryRefCountPtr ScanJob::GetItem(std::size_t index) const {
  std::lock_guard lock(itemsLock_);
  // An index past the end gives a null item, which covers a list replaced by a shorter one since
  // the caller asked for the count.
  return index < items_.size() ? items_[index] : DirEntryRefCountPtr{};
}

std::size_t ScanJob::GetItemCount() const {
  std::lock_guard lock(itemsLock_);
  return items_.size();
}

CDirRefTable ScanJob::GetItems() const {
  std::lock_guard lock(itemsLock_);
  return items_;
}

std::size_t ScanJob::GetRemaining() const {
  std::lock_guard lock(itemsLock_);
  return remaining_;
}

// ---------------------------------------------------------------- state

bool ScanJob::IsCancelled() {
  std::lock_guard lock(lock_);
  if (state_ == kCancelled) return true;
  const bool quit = (options_.quit && options_.quit->IsQuitRequested()) ||
                    (quitFlag_ && quitFlag_->load(std::memory_order_acquire));
  // A quit request is stored as the cancelled state, so the job stays cancelled even if the flag
  // is later cleared.
  if (quit) state_ = kCancelled;
  return quit;
}

void ScanJob::Cancel() {
  std::lock_guard lock(lock_);
  state_ = kCancelled;
  if (browseThread_) foundation::ThreadLib::SetPriority(browseThread_, kCancelledPriority);
  if (scanThread_) foundation::ThreadLib::SetPriority(scanThread_, kCancelledPriority);
}

int ScanJob::GetState() const {
  std::lock_guard lock(lock_);
  return state_;
}

bool ScanJob::IsActive() const {
  std::lock_guard lock(lock_);
  // A cancelled job still counts as active until its thread reports its end and clears its id,
  // which lets a waiter see when the worker has really left.
  return (state_ >= kNew && state_ <= kScanning) || browseThread_ != 0 || scanThread_ != 0;
}

// ---------------------------------------------------------------- messages

bool ScanJob::WindowExists() const {
  return options_.window && platform::IsWindow(options_.window);
}

void ScanJob::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (WindowExists()) platform::PostMessage(options_.window, message, wParam, lParam);
}

void ScanJob::PostProgress(int done) {
  // The total is fixed at 100, so `done` is a percentage here, whereas ItemDone sends item counts.
  if (options_.reportsProgress) Post(WM_JOB_PROGRESS, WPARAM(done), 100);
}

void ScanJob::PostFinished() {
  if (options_.reportsProgress) Post(WM_JOB_FINISHED, 0, 0);
}

void ScanJob::PostFirstRows(std::size_t rows, std::shared_ptr<ScanJob> scan) {
  if (options_.window)
    ui::PostOwned(options_.window, WM_BROWSE_FIRST_ROWS, WPARAM(rows),
                  std::make_unique<std::shared_ptr<ScanJob>>(std::move(scan)));
}

// Takes over the batch in either case: without a window it is freed on return.
void ScanJob::PostPartialResults(std::unique_ptr<CDirRefTable> batch) {
  if (options_.window)
    ui::PostOwned(options_.window, WM_BROWSE_RESULTS_PARTIAL, 0, std::move(batch));
}

void ScanJob::PostResults(std::unique_ptr<CDirRefTable> batch) {
  if (options_.window) ui::PostOwned(options_.window, WM_BROWSE_RESULTS, 0, std::move(batch));
}

void ScanJob::ItemDone(const DirEntryRefCountPtr& item, bool notify) {
  if (item && WindowExists() && !IsCancelled()) {
    if (options_.notifyMode == kNotifyPostReady && notify) {
      platform::PostMessage(options_.window, kScanThumbnailReady, 0, LPARAM(item->GetSerial()));
    } else if (options_.notifyMode == kNotifySendAdded) {
      // Sent, so the receiver has it before the scan goes on; it answers non-zero when it
      // took the handle, else (or when the window went meanwhile) the handle is ours again.
      auto handle = std::make_unique<DirEntryRefCountPtr>(item);
      if (platform::SendMessage(options_.window, WM_SCAN_ITEM_ADDED, 0, LPARAM(handle.get())) != 0)
        (void)handle.release();
    }
  }
  std::size_t count = 0, remaining = 0;
  {
    std::lock_guard lock(itemsLock_);
    if (remaining_ > 0) --remaining_;
    count = items_.size();
    remaining = remaining_;
    const int percent = count ? int((count - remaining) * 100 / count) : 100;
    // Posts only when the whole percentage rises, or at the end. With 200 items the first gives 1
    // * 100 / 200 = 0 and stays silent; the second gives 1 and posts 2 of 200.
    if (remaining != 0 && percent <= postedPercent_) return;
    postedPercent_ = percent;
  }
  if (options_.reportsProgress) Post(WM_JOB_PROGRESS, WPARAM(count - remaining), LPARAM(count));
}

// Posts nothing itself; the next ItemDone includes the skip. Of 10 items, 4 skipped and one done
// leave 5, reported as 50 percent.
void ScanJob::ItemSkipped() {
  std::lock_guard lock(itemsLock_);
  if (remaining_ > 0) --remaining_;
}

// ---------------------------------------------------------------- start and end

void ScanJob::BrowseStarted() {
  std::lock_guard lock(lock_);
  // A cancel that came before the thread started must survive; the thread id is recorded
  // regardless.
  if (state_ != kCancelled) state_ = kBrowsing;
  browseThread_ = foundation::ThreadLib::CurrentThreadId();
}

void ScanJob::BrowseDone(bool notify) {
  bool post = false;
  {
    std::lock_guard lock(lock_);
    if (state_ != kCancelled) {
      state_ = kBrowseDone;
      post = notify;
    }
    browseThread_ = 0;
  }
  // The message carries a handle of its own: the job lives until the window has taken it,
  // and is freed with the message when the window is gone.
  if (post && options_.window)
    ui::PostOwned(options_.window, WM_BROWSE_COMPLETED, 1,
                  std::make_unique<std::shared_ptr<ScanJob>>(shared_from_this()));
}

void ScanJob::ScanStarted() {
  // The job-list lock first, as everywhere.
  std::unique_lock listLock =
      options_.list ? std::unique_lock(options_.list->lock) : std::unique_lock<std::mutex>();
  bool post = false;
  {
    std::lock_guard lock(lock_);
    if (state_ != kCancelled) {
      state_ = kScanning;
      post = true;
    }
    scanThread_ = foundation::ThreadLib::CurrentThreadId();
  }
  if (post && options_.reportsProgress) Post(WM_JOB_PROGRESS, 0, LPARAM(GetItemCount()));
}

void ScanJob::ScanDone() {
  std::vector<std::shared_ptr<ScanJob>> others;
  {
    std::unique_lock listLock =
        options_.list ? std::unique_lock(options_.list->lock) : std::unique_lock<std::mutex>();
    {
      std::lock_guard lock(lock_);
      if (state_ != kCancelled) state_ = kScanDone;
      scanThread_ = 0;
    }
    bool anotherScanning = false;
    if (options_.list) {
      others = options_.list->LiveLocked();
      for (const std::shared_ptr<ScanJob>& job : others)
        if (job.get() != this && job->GetState() == kScanning) anotherScanning = true;
    }
    // Of several scans running together, only one that finds no other scanning may announce the
    // finish. A scan that stopped with items left stays silent.
    if (GetRemaining() == 0 && options_.windowJob && !anotherScanning) PostFinished();
  }
  // `others` goes here, outside the list lock: a last handle among them unregisters its job.
}
