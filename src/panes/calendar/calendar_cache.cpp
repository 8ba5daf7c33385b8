#include "panes/calendar/calendar_cache.h"

#include <algorithm>
#include <charconv>

#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/date_manager.h"
#include "model/item_metadata.h"
#include "model/metadata_field.h"
#include "platform/sync.h"
#include "platform/trace.h"

using foundation::CThreadStore;
using foundation::DateTimeFields;
using foundation::DateTimeSpan;
using foundation::DaysInMonth;

namespace {

// The catalog change bits that make the counts stale.
constexpr DWORD kCatalogChangeBits = 0xF;
// Dates a sound catalog holds; anything else comes from a damaged row.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

// Days since 1970-01-01 of a civil date.
std::int64_t DayNumber(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The number of units of a kind the span covers, both ends included.
int UnitCount(const DateTimeFields& start, const DateTimeFields& end, int kind) {
  switch (kind) {
    case kCalendarYear:
      return end.year - start.year + 1;
    case kCalendarMonth:
      return 12 * (end.year - start.year) + (end.month - start.month) + 1;
    case kCalendarDay:
      return int(DayNumber(end.year, end.month, end.day) -
                 DayNumber(start.year, start.month, start.day) + 1);
    default:
      return 0;
  }
}

// `fields` moved by whole months, its day kept: the caller knows the day fits.
DateTimeFields MovedByMonths(DateTimeFields fields, int months) {
  const int index = fields.year * 12 + (fields.month - 1) + months;
  fields.year = index / 12;
  fields.month = index % 12 + 1;
  return fields;
}

// The month window's start moved back `steps` times one day and then the days of the month
// it reached less one. From a month's first day, as the controls ask, each step lands on the
// first of the month before, so the steps are whole months.
DateTimeFields MonthWindowStart(DateTimeFields start, int steps) {
  if (start.day == 1 && start.year * 12 + start.month - 1 >= steps)
    return MovedByMonths(start, -steps);
  for (int i = 0; i < steps; ++i) {
    start -= DateTimeSpan(1);
    start -= DateTimeSpan(DaysInMonth(start.year, start.month) - 1);
  }
  return start;
}

// The month window's end moved on `steps` times one day and then the days of the month it
// reached less one; from a month's last day each step lands on the last of the next month.
DateTimeFields MonthWindowEnd(DateTimeFields end, int steps) {
  if (end.day == DaysInMonth(end.year, end.month) && end.year >= 0) {
    end = MovedByMonths(DateTimeFields(end.year, end.month, 1, end.hour, end.minute, end.second),
                        steps);
    end.day = DaysInMonth(end.year, end.month);
    return end;
  }
  for (int i = 0; i < steps; ++i) {
    end += DateTimeSpan(1);
    end += DateTimeSpan(DaysInMonth(end.year, end.month) - 1);
  }
  return end;
}

catalog::DBDateTime ToDBDateTime(const DateTimeFields& fields) {
  FILETIME ft{};
  if (!fields.ToFileTime(ft)) return {};
  return catalog::DBDateTime(ft);
}

// False for an empty date and for one a sound catalog cannot hold.
bool ToFields(const catalog::DBDateTime& value, DateTimeFields& out) {
  if (value.IsEmpty()) return false;
  DateTimeFields fields;
  if (!fields.FromFileTime(value.ToFileTime()) || fields.day == 0) return false;
  if (fields.year < kFirstYear || fields.year > kLastYear) return false;
  out = fields;
  return true;
}

int EventCode(int kind) {
  return kCalendarYearCounts + kind;
}

}  // namespace

CCalendarCache::CCalendarCache(DataManager* dataManager, CCalendarCacheHost* view, CountQuery query)
    : dataManager_(dataManager), view_(view), query_(std::move(query)) {
  workerToken_ = CThreadStore::Token(new CThreadStore::CQuitThread);
  if (!StartThread(&CCalendarCache::ThreadFunc, "CalendarCache", workerToken_, &workerId_))
    workerId_ = 0;
}

CCalendarCache::~CCalendarCache() {
  ClearRequests();
  {
    // Under the queue lock, so that the worker cannot miss the wake-up between its look at
    // the flag and its wait.
    std::lock_guard lock(queueLock_);
    workerToken_->SetQuit(1);
  }
  workSignal_.notify_all();
  rangeTokens_.QuitAll(false);
  running_.WaitUntilZero();
  ClearCache();
}

// ---------------------------------------------------------------- threads

bool CCalendarCache::StartThread(int (*function)(void*), const char* name,
                                 CThreadStore::Token token, DWORD* id) {
  auto* context = new CalendarCacheThreadContext{this, std::move(token)};
  // Counted before it can run, so the destructor's wait covers it; a thread that could not
  // be made is taken off the count again at once.
  running_.Increment();
  const DWORD thread = foundation::ThreadLib::CreateThread(function, context, 1);
  if (thread == 0) {
    delete context;
    running_.Decrement();
    return false;
  }
  foundation::ThreadLib::SetThreadName(thread, name);
  if (id) *id = thread;
  if (function == &CCalendarCache::RangeThreadFunc) rangeTokens_.Add(context->token, thread);
  foundation::ThreadLib::ResumeThread(thread);
  return true;
}

int CCalendarCache::ThreadFunc(void* raw) {
  std::unique_ptr<CalendarCacheThreadContext> context(
      static_cast<CalendarCacheThreadContext*>(raw));
  CCalendarCache* cache = context->cache;
  const CThreadStore::CQuitThread& quit = *context->token;
  while (std::unique_ptr<CQueryDateCountSet> request = cache->PopRequest(quit)) {
    cache->ServeRequest(*request, quit);
    cache->FinishRequest();
  }
  context.reset();
  cache->running_.Decrement();  // the last touch of the cache
  return 0;
}

void CCalendarCache::StartRangeThread() {
  // Earlier range threads finish anyway; they only lose their hurry.
  rangeTokens_.QuitAll(false);
  StartThread(&CCalendarCache::RangeThreadFunc, "CalendarRange",
              CThreadStore::Token(new CThreadStore::CQuitThread), nullptr);
}

int CCalendarCache::RangeThreadFunc(void* raw) {
  std::unique_ptr<CalendarCacheThreadContext> context(
      static_cast<CalendarCacheThreadContext*>(raw));
  CCalendarCache* cache = context->cache;
  CalendarDateRangeEvent event;
  event.code = kCalendarDateRangeFound;
  {
    // One range thread at a time finds and stores the span; the event carries what is stored.
    std::lock_guard lock(cache->rangeLock_);
    cache->GetDateRange(event.first, event.last);
    event.first = cache->rangeFirst_;
    event.last = cache->rangeLast_;
  }
  cache->NotifyObservers(&event);
  context->token->Unregister();
  context.reset();
  cache->running_.Decrement();
  return 0;
}

// ---------------------------------------------------------------- requests

bool CCalendarCache::RequestCounts(const DateTimeFields& start, const DateTimeFields& end,
                                   int kind) {
  if (start.IsAfter(end)) return false;
  if (kind < kCalendarYear || kind > kCalendarDay) return true;
  SetPrefetchWindow(start, end, kind);
  const int units = UnitCount(start, end, kind);
  auto request = std::make_unique<CQueryDateCountSet>();
  request->start = start;
  request->kind = kind;
  switch (kind) {
    case kCalendarYear:
      request->end = end;
      break;
    case kCalendarMonth: {
      DateTimeFields running = start;
      if (start.day == 1 && start.year >= 0 && units > 0) {
        // Days of N months added to a month's first day: the first of the month after them.
        running = MovedByMonths(start, units);
      } else {
        for (int i = 0; i < units; ++i)
          running += DateTimeSpan(DaysInMonth(running.year, running.month));
      }
      request->end = running - DateTimeSpan(0, 0, 0, 1);
      break;
    }
    default:
      request->end =
          DateTimeFields(start.year, start.month, start.day, end.hour, end.minute, end.second) +
          DateTimeSpan(units - 1);
      break;
  }
  {
    std::lock_guard lock(settingsLock_);
    request->groupCode = groupCode_;
    request->fieldCode = fieldCode_;
    request->useFileListFilters = useFileListFilters_;
  }
  if (AnswerFromCache(*request)) return true;
  return PushRequest(std::move(request));
}

bool CCalendarCache::AnswerFromCache(const CQueryDateCountSet& request) {
  std::shared_ptr<const CCalDateCountSet> answer;
  {
    // Only while the worker is idle: answers then still reach the observers in the order
    // they were asked, and the worker, which holds the cache lock only while it serves a
    // request, cannot keep this thread waiting behind a query.
    std::lock_guard queue(queueLock_);
    if (serving_ || !queue_.empty()) return false;
    std::lock_guard cache(cacheLock_);
    const auto& keys = keys_[request.kind];
    const auto found = keys.find(MakeKey(request.start, request.end));
    if (found == keys.end()) return false;
    answer = found->second;
  }
  Notify(request.kind, std::move(answer));
  return true;
}

void CCalendarCache::SetPrefetchWindow(const DateTimeFields& start, const DateTimeFields& end,
                                       int kind) {
  const int units = UnitCount(start, end, kind);
  Window window{start, end};
  switch (kind) {
    case kCalendarYear:
      window.start.year -= 4 * units;
      window.end.year += 4 * units;
      break;
    case kCalendarMonth:
      window.start = MonthWindowStart(start, 8 * units);
      window.end = MonthWindowEnd(end, 8 * units);
      break;
    case kCalendarDay:
      window.start -= DateTimeSpan(32 * units);
      window.end += DateTimeSpan(32 * units);
      break;
    default:
      return;
  }
  std::lock_guard lock(settingsLock_);
  windows_[kind] = window;
}

CCalendarCache::Window CCalendarCache::GetPrefetchWindow(int kind) const {
  if (kind < 0 || kind >= kCalendarKinds) return {};
  std::lock_guard lock(settingsLock_);
  return windows_[kind];
}

bool CCalendarCache::PushRequest(std::unique_ptr<CQueryDateCountSet> request) {
  if (!request || !IsWorkerRunning()) return false;
  {
    std::lock_guard lock(queueLock_);
    queue_.push_back(std::move(request));
    // A burst keeps its newest requests: the oldest ones are for spans already scrolled away.
    while (queue_.size() > kMaxWaitingRequests) queue_.pop_front();
  }
  workSignal_.notify_one();
  return true;
}

std::unique_ptr<CQueryDateCountSet> CCalendarCache::PopRequest(
    const CThreadStore::CQuitThread& quit) {
  std::unique_lock lock(queueLock_);
  workSignal_.wait(lock, [&] { return !queue_.empty() || quit.IsQuitRequested(); });
  if (quit.IsQuitRequested()) return nullptr;
  std::unique_ptr<CQueryDateCountSet> request = std::move(queue_.front());
  queue_.pop_front();
  serving_ = true;
  return request;
}

void CCalendarCache::FinishRequest() {
  std::lock_guard lock(queueLock_);
  serving_ = false;
}

bool CCalendarCache::IsWorkerServing() const {
  std::lock_guard lock(queueLock_);
  return serving_;
}

void CCalendarCache::ClearRequests() {
  std::lock_guard lock(queueLock_);
  queue_.clear();
}

void CCalendarCache::ServeRequest(const CQueryDateCountSet& request,
                                  const CThreadStore::CQuitThread& quit) {
  const int kind = request.kind;
  std::shared_ptr<const CCalDateCountSet> posted;
  {
    std::lock_guard lock(cacheLock_);
    const std::string key = MakeKey(request.start, request.end);
    if (auto found = keys_[kind].find(key); found != keys_[kind].end()) {
      posted = found->second;
    } else {
      auto answer = std::make_shared<CCalDateCountSet>();
      answer->start = request.start;
      answer->end = request.end;
      DateCountEntry* entries = nullptr;
      std::int32_t count = 0;
      const catalog::DBDateTime from = ToDBDateTime(request.start), to = ToDBDateTime(request.end);
      const int granularity = kind + 1;
      BOOL ok = FALSE_;
      if (!from.IsEmpty() && !to.IsEmpty())
        ok = query_ ? query_(request, from, to, granularity, &entries, &count, quit)
                    : RunDateCountQuery(request, from, to, granularity, &entries, &count);
      answer->entries.reset(entries);
      if (ok) {
        answer->count = entries ? std::max(count, 0) : 0;
        answer->answered = true;
        AddToCache(key, answer, kind);
      }
      posted = std::move(answer);
    }
  }
  Notify(kind, std::move(posted));
}

BOOL CCalendarCache::RunDateCountQuery(const CQueryDateCountSet& request,
                                       const catalog::DBDateTime& from,
                                       const catalog::DBDateTime& to, int granularity,
                                       DateCountEntry** entries, std::int32_t* count) {
  std::int64_t field = 0;
  if (!ResolveField(request.groupCode, request.fieldCode, field)) return FALSE_;
  CDateManager* dates = dataManager_->GetDateManager();
  if (!dates) return FALSE_;
  return dates->GetDateCount(field, from, to, granularity, entries, count,
                             request.useFileListFilters == 0,
                             view_ ? view_->GetBrowser() : nullptr);
}

void CCalendarCache::Notify(int kind, std::shared_ptr<const CCalDateCountSet> answer) {
  CalendarCountsEvent event;
  event.code = EventCode(kind);
  event.answer = std::move(answer);
  NotifyObservers(&event);
}

// ---------------------------------------------------------------- the answers

namespace {

// `value` in decimal, with a "0" in front of a value below 10 when `pad` (the "%02d" of the
// key's format, also for a negative value).
char* PutNumber(char* out, char* last, int value, bool pad) {
  if (pad && value >= 0 && value < 10) *out++ = '0';
  return std::to_chars(out, last, value).ptr;
}

char* PutFields(char* out, char* last, const DateTimeFields& fields) {
  out = PutNumber(out, last, fields.year, false);
  for (const int value : {fields.month, fields.day, fields.hour, fields.minute})
    out = PutNumber(out, last, value, true);
  return out;
}

}  // namespace

std::string CCalendarCache::MakeKey(const DateTimeFields& start, const DateTimeFields& end) {
  // Asked on every request, also for a held span: written without the printf machinery.
  char text[128];
  char* const last = text + sizeof text;
  char* out = PutFields(text, last, start);
  out = PutFields(out, last, end);
  return std::string(text, out);
}

void CCalendarCache::AddToCache(const std::string& key, const Answer& answer, int kind) {
  const Window window = GetPrefetchWindow(kind);
  keys_[kind][key] = answer;
  std::vector<Answer>& table = sets_[kind];
  const auto at = std::upper_bound(
      table.begin(), table.end(), answer,
      [](const Answer& a, const Answer& b) { return a->start.IsBefore(b->start); });
  table.insert(at, answer);
  // Answers outside the window of the latest request of the kind go, the new one too when the
  // window moved away from it meanwhile. A receiver still holding one keeps it alive.
  for (std::size_t i = table.size(); i-- > 0;) {
    const Answer& set = table[i];
    if (!set->start.IsBefore(window.start) && !set->end.IsAfter(window.end)) continue;
    keys_[kind].erase(MakeKey(set->start, set->end));
    table.erase(table.begin() + std::ptrdiff_t(i));
  }
}

void CCalendarCache::ClearCache() {
  std::lock_guard lock(cacheLock_);
  for (int kind = 0; kind < kCalendarKinds; ++kind) {
    keys_[kind].clear();
    sets_[kind].clear();
  }
}

int CCalendarCache::GetCachedAnswerCount(int kind) const {
  if (kind < 0 || kind >= kCalendarKinds) return 0;
  std::lock_guard lock(cacheLock_);
  return int(sets_[kind].size());
}

void CCalendarCache::Reset() {
  ClearRequests();
  ClearCache();
  StartRangeThread();
}

void CCalendarCache::SetDateField(int groupCode, int fieldCode, int useFileListFilters) {
  std::lock_guard lock(settingsLock_);
  groupCode_ = groupCode;
  fieldCode_ = fieldCode;
  useFileListFilters_ = useFileListFilters;
}

// ---------------------------------------------------------------- catalog questions

bool CCalendarCache::ResolveField(int groupCode, int fieldCode, std::int64_t& fieldId) const {
  ItemMetadata* metadata = dataManager_ ? dataManager_->GetMetadataManager() : nullptr;
  const MetadataField* field = metadata ? metadata->GetField(groupCode, fieldCode) : nullptr;
  if (!field || field->fieldSetFieldId == 0) return false;
  fieldId = field->fieldSetFieldId;
  return true;
}

bool CCalendarCache::GetDateRange(DateTimeFields& first, DateTimeFields& last) {
  int group, code, useFilters;
  {
    std::lock_guard lock(settingsLock_);
    group = groupCode_, code = fieldCode_, useFilters = useFileListFilters_;
  }
  std::int64_t field = 0;
  if (!ResolveField(group, code, field)) return false;
  CDateManager* dates = dataManager_->GetDateManager();
  catalog::DBDateTime from, to;
  if (!dates || !dates->GetDateRange(field, {}, {}, &from, &to, useFilters == 0,
                                     view_ ? view_->GetBrowser() : nullptr))
    return false;
  if (from.IsEmpty() || to.IsEmpty()) {
    first = last = DateTimeFields();
    rangeFirst_ = rangeLast_ = DateTimeFields();
    return false;
  }
  DateTimeFields a, b;
  if (!ToFields(from, a) || !ToFields(to, b)) return false;
  a = DateTimeFields(a.year, 1, 1, 0, 0, 0);
  b = DateTimeFields(b.year, 12, 31, 23, 59, 59);
  if (a.IsEqual(rangeFirst_) && b.IsEqual(rangeLast_)) return false;
  first = rangeFirst_ = a;
  last = rangeLast_ = b;
  return true;
}

bool CCalendarCache::GetNextDate(const DateTimeFields& date, DateTimeFields* next) {
  return NeighbourDate(DateStep::kNext, date, next);
}

bool CCalendarCache::GetPreviousDate(const DateTimeFields& date, DateTimeFields* previous) {
  return NeighbourDate(DateStep::kPrevious, date, previous);
}

bool CCalendarCache::NeighbourDate(DateStep step, const DateTimeFields& date, DateTimeFields* out) {
  int group, code, useFilters;
  {
    std::lock_guard lock(settingsLock_);
    group = groupCode_, code = fieldCode_, useFilters = useFileListFilters_;
  }
  std::int64_t field = 0;
  if (!out || !ResolveField(group, code, field)) return false;
  CDateManager* dates = dataManager_->GetDateManager();
  const catalog::DBDateTime from = ToDBDateTime(date);
  if (!dates || from.IsEmpty()) return false;
  catalog::DBDateTime found;
  IBrowser* browser = view_ ? view_->GetBrowser() : nullptr;
  const BOOL ok = step == DateStep::kNext
                      ? dates->GetNextDate(field, from, &found, useFilters == 0, browser)
                      : dates->GetPreviousDate(field, from, &found, useFilters == 0, browser);
  DateTimeFields fields;
  if (!ok || !ToFields(found, fields)) return false;
  *out = fields;
  return true;
}

// ---------------------------------------------------------------- the browser's events

int CCalendarCache::OnNotify(foundation::Observable* /*source*/, foundation::ObserverEvent* event) {
  if (!event) return 0;
  switch (event->code) {
    case kBrowserEventCatalogChanged:
      if (static_cast<BrowserCatalogChangeEvent*>(event)->flags & kCatalogChangeBits) {
        if (view_) view_->StartRefreshTimer();
        return 1;
      }
      return 0;
    case kBrowserEvent37:
      if (view_) view_->ClearSelection();
      return 1;
    case kBrowserEventDateRange:
      if (const auto* range = static_cast<BrowserDateRangeEvent*>(event)->range; view_ && range)
        view_->DropDateRange(*range);
      return 1;
    default:
      return 0;
  }
}
