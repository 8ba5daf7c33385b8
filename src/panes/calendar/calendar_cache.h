#pragma once
// CCalendarCache: how many catalogued items fall on each year, month, day and hour of the
// chosen date field, asked of the window's date manager on a worker thread of the cache's own
// and kept by the span asked for. The calendar controls observe it: events 22 (per month of a
// year request), 23 (per day of a month request) and 24 (per hour of a day request) carry the
// answer, 25 the catalog's dated span, found by a range thread after each reset.
//
// An answer is shared and never changed once posted: a receiver that keeps the event's
// pointer may paint from it as long as it likes, whatever the cache evicts or clears
// meanwhile. A query that fails is posted as a failure (no counts, not zeros) and not kept.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/storage/db_datetime.h"
#include "catalog/storage/records.h"
#include "foundation/containers/interlocked.h"
#include "foundation/threads/observer.h"
#include "foundation/threads/thread_store.h"
#include "foundation/util/date_time_fields.h"
#include "panes/calendar/calendar_cache_host.h"

class DataManager;

// One period's count as the catalog's date-count query gives it.
using DateCountEntry = catalog::CDBDateCountRec;

enum CalendarKind : int { kCalendarYear = 0, kCalendarMonth = 1, kCalendarDay = 2 };
inline constexpr int kCalendarKinds = 3;

enum CalendarCacheEvent : int {
  kCalendarYearCounts = 22,
  kCalendarMonthCounts = 23,
  kCalendarDayCounts = 24,
  kCalendarDateRangeFound = 25,
};

// One request: the span, its kind, and the date field selected when it was made.
struct CQueryDateCountSet {
  foundation::DateTimeFields start, end;
  int kind = kCalendarYear;
  int groupCode = 0;
  int fieldCode = 0;
  int useFileListFilters = 1;
};

// One answer. `answered` false: the catalog could not be asked or failed; there are no counts.
struct CCalDateCountSet {
  std::unique_ptr<DateCountEntry[]> entries;
  int count = 0;
  foundation::DateTimeFields start, end;
  bool answered = false;
};

// Events 22 to 24.
struct CalendarCountsEvent : foundation::ObserverEvent {
  std::shared_ptr<const CCalDateCountSet> answer;
};
// Event 25: the catalog's dated span widened to whole years; all zero when nothing is dated.
struct CalendarDateRangeEvent : foundation::ObserverEvent {
  foundation::DateTimeFields first, last;
};

class CCalendarCache;

// The start record of the cache's threads.
struct CalendarCacheThreadContext {
  CCalendarCache* cache = nullptr;
  foundation::CThreadStore::Token token;
};

class CCalendarCache : public foundation::Observer, public foundation::Observable {
 public:
  // The catalog question the worker asks: counts per `granularity` (1 month, 2 day, 3 hour)
  // between the two bounds; `entries` a new[] array the caller frees. FALSE when the catalog
  // did not answer. A long query may look at `quit` and give up.
  using CountQuery =
      std::function<BOOL(const CQueryDateCountSet& request, const catalog::DBDateTime& from,
                         const catalog::DBDateTime& to, int granularity, DateCountEntry** entries,
                         std::int32_t* count, const foundation::CThreadStore::CQuitThread& quit)>;

  static constexpr std::size_t kMaxWaitingRequests = 5;

  // Starts the worker. `query` replaces the date manager's count (tests); empty: the real one.
  CCalendarCache(DataManager* dataManager, CCalendarCacheHost* view, CountQuery query = {});
  // Empties the queue, tells the threads to quit and waits until they have ended.
  ~CCalendarCache();
  CCalendarCache(const CCalendarCache&) = delete;
  CCalendarCache& operator=(const CCalendarCache&) = delete;

  // Asks for the counts of [start, end] of a kind; the answer comes as event 22, 23 or 24.
  // A span the cache holds is answered at once on the caller's thread when the worker is
  // idle; otherwise the request is queued for the worker. False when start is after end or
  // the request could not be queued.
  bool RequestCounts(const foundation::DateTimeFields& start, const foundation::DateTimeFields& end,
                     int kind);
  void SetDateField(int groupCode, int fieldCode, int useFileListFilters);
  // The nearest date with items after (before) `date`, asked at once on the caller's thread.
  bool GetNextDate(const foundation::DateTimeFields& date, foundation::DateTimeFields* next);
  bool GetPreviousDate(const foundation::DateTimeFields& date,
                       foundation::DateTimeFields* previous);
  // Drops waiting requests and every answer, and finds the dated span again (event 25).
  void Reset();

  // The browser's events: 31 (catalog changed) asks the host for a refresh, 37 clears the
  // selection.
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // The key of a span: start then end, each year, month, day, hour, minute (seconds are
  // not part of it), e.g. 200403010000200403312359.
  static std::string MakeKey(const foundation::DateTimeFields& start,
                             const foundation::DateTimeFields& end);

  // Inspection.
  struct Window {
    foundation::DateTimeFields start, end;
  };
  Window GetPrefetchWindow(int kind) const;
  int GetCachedAnswerCount(int kind) const;
  // Worker and range threads alive.
  unsigned GetRunningThreadCount() const { return running_.Get(); }
  bool IsWorkerRunning() const { return workerId_ != 0; }
  // The worker has taken a request and not yet posted its answer.
  bool IsWorkerServing() const;

 private:
  using Answer = std::shared_ptr<CCalDateCountSet>;
  enum class DateStep { kNext, kPrevious };

  static int ThreadFunc(void* context);
  static int RangeThreadFunc(void* context);
  bool StartThread(int (*function)(void*), const char* name, foundation::CThreadStore::Token token,
                   DWORD* id);
  void StartRangeThread();

  void SetPrefetchWindow(const foundation::DateTimeFields& start,
                         const foundation::DateTimeFields& end, int kind);
  bool AnswerFromCache(const CQueryDateCountSet& request);
  bool PushRequest(std::unique_ptr<CQueryDateCountSet> request);
  // The next request; the worker counts as serving from then until FinishRequest.
  std::unique_ptr<CQueryDateCountSet> PopRequest(const foundation::CThreadStore::CQuitThread& quit);
  void FinishRequest();
  void ServeRequest(const CQueryDateCountSet& request,
                    const foundation::CThreadStore::CQuitThread& quit);
  BOOL RunDateCountQuery(const CQueryDateCountSet& request, const catalog::DBDateTime& from,
                         const catalog::DBDateTime& to, int granularity, DateCountEntry** entries,
                         std::int32_t* count);
  void AddToCache(const std::string& key, const Answer& answer, int kind);
  void Notify(int kind, std::shared_ptr<const CCalDateCountSet> answer);
  void ClearRequests();
  void ClearCache();

  bool ResolveField(int groupCode, int fieldCode, std::int64_t& fieldId) const;
  bool GetDateRange(foundation::DateTimeFields& first, foundation::DateTimeFields& last);
  bool NeighbourDate(DateStep step, const foundation::DateTimeFields& date,
                     foundation::DateTimeFields* out);

  DataManager* dataManager_;
  CCalendarCacheHost* view_;
  CountQuery query_;

  // The request queue and the worker's wake-up.
  mutable std::mutex queueLock_;
  std::condition_variable workSignal_;
  std::deque<std::unique_ptr<CQueryDateCountSet>> queue_;
  bool serving_ = false;  // the worker has popped a request and not yet posted its answer

  // The answers, one key space and one table (sorted by start) per kind. The worker holds
  // the lock while it serves a request, so a reset waits for the query in progress.
  mutable std::mutex cacheLock_;
  std::map<std::string, Answer> keys_[kCalendarKinds];
  std::vector<Answer> sets_[kCalendarKinds];

  // The date field and the prefetch windows: written on the caller's thread, read whole by
  // the worker.
  mutable std::mutex settingsLock_;
  int groupCode_ = 1;
  int fieldCode_ = 10;
  int useFileListFilters_ = 1;
  Window windows_[kCalendarKinds];

  // The last dated span found; overlapping range threads update it one at a time.
  std::mutex rangeLock_;
  foundation::DateTimeFields rangeFirst_, rangeLast_;

  foundation::CThreadStore rangeTokens_;
  foundation::CWhenZero<std::uint32_t> running_;
  foundation::CThreadStore::Token workerToken_;
  DWORD workerId_ = 0;
};
