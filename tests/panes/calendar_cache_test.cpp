// The date-count cache's own rules with a scripted catalog question: the spans it asks for and
// the prefetch windows it keeps, answers reused by span and kind, a burst that keeps the newest
// requests, eviction that leaves a held answer intact, failures posted as failures and never
// kept, the browser's events, and a destructor that stops a query in progress.
#include "panes/calendar/calendar_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"

namespace {

using foundation::DateTimeFields;
using namespace std::chrono_literals;

// Fourteen digits, year to second, so dates compare as text: 31 May 2004 at 23:59:59 gives
// 20040531235959.
std::string Text(const DateTimeFields& d) {
  return d.FormatDigits();
}

// Stands in for the pane that owns the cache. It offers no browser, and therefore no catalog, and
// it counts the two calls that browser events lead to.
struct Host : CCalendarCacheHost {
  IBrowser* GetBrowser() override { return nullptr; }
  void StartRefreshTimer() override { ++refreshes; }
  void ClearSelection() override { ++clears; }
  std::atomic<int> refreshes{0}, clears{0};
};

// What the cache posts, collected from its threads.
class Recorder : public foundation::Observer {
 public:
  // Runs on whichever thread posts: the cache's worker, a range thread, or the test's own thread
  // when a kept answer is posted at once. Each code other than the range code is taken for a
  // counts event, so the cast relies on the cache posting nothing else. Keeping the shared pointer
  // keeps the answer alive after the event is gone.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    std::lock_guard lock(mutex_);
    if (event->code == kCalendarDateRangeFound)
      ranges.push_back(*static_cast<CalendarDateRangeEvent*>(event));
    else
      counts.push_back({event->code, static_cast<CalendarCountsEvent*>(event)->answer});
    changed_.notify_all();
    return -1;
  }
  // Takes the total recorded since the start of the test, not the number still to come. The
  // predicate is checked before waiting, so an answer that arrived earlier is not missed. False
  // means ten seconds went by.
  bool AwaitCounts(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return counts.size() >= n; });
  }
  bool AwaitRanges(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return ranges.size() >= n; });
  }
  struct Counts {
    int code;
    std::shared_ptr<const CCalDateCountSet> answer;
  };
  std::vector<Counts> counts;
  std::vector<CalendarDateRangeEvent> ranges;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// The catalog question, scripted: each answer holds one entry dated at the span's start whose
// count is the granularity asked; it can fail, or hold the worker until released or told to
// quit.
class ScriptedQuery {
 public:
  // The returned function holds a pointer to this object, so the script must outlive the cache
  // that calls it. The entry array is made with new[] and handed over through the out parameter,
  // the script keeping no pointer to it.
  CCalendarCache::CountQuery Function() {
    return [this](const CQueryDateCountSet& request, const catalog::DBDateTime& from,
                  const catalog::DBDateTime&, int granularity, DateCountEntry** entries,
                  std::int32_t* count, const foundation::CThreadStore::CQuitThread& quit) {
      // Held for the whole call except inside wait_for, which lets go of it. That gap is what
      // allows the test to call AwaitAsked or Release while a query is being held.
      std::unique_lock lock(mutex_);
      asked.push_back(request);
      granularities.push_back(granularity);
      // Signalled before the hold begins, so AwaitAsked returns with the query still in progress.
      // The wait that follows looks again every 5 ms because a quit request does not signal this
      // condition.
      changed_.notify_all();
      while (holding_ && !quit.IsQuitRequested()) changed_.wait_for(lock, 5ms);
      if (quit.IsQuitRequested()) sawQuit = true;
      // Leaves before the out parameters are written, so a failure hands over no entries and no
      // count.
      if (fail) return FALSE_;
      *entries = new DateCountEntry[1];
      (*entries)[0].date = from;
      (*entries)[0].count = granularity;
      *count = 1;
      return TRUE_;
    };
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Counts the calls that reached the script, not the requests made to the cache: a span answered
  // from kept counts does not raise it.
  bool AwaitAsked(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return asked.size() >= n; });
  }
  std::size_t AskedCount() {
    std::lock_guard lock(mutex_);
    return asked.size();
  }

  std::vector<CQueryDateCountSet> asked;
  std::vector<int> granularities;
  std::atomic<bool> fail{false};
  std::atomic<bool> sawQuit{false};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
};

class CalendarCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { foundation::ThreadLib::Init(); }
  void SetUp() override {
    cache = std::make_unique<CCalendarCache>(nullptr, &host, query.Function());
    ASSERT_TRUE(cache->IsWorkerRunning());
    cache->AddObserver(&recorder);
  }
  void TearDown() override {
    // Released first, so a worker still held can finish its query. The cache is then destroyed
    // while the script, the recorder and the host that it points to still exist.
    query.Release();
    cache.reset();
  }
  // Asks and waits for the answer; the answer posted.
  std::shared_ptr<const CCalDateCountSet> Ask(const DateTimeFields& start,
                                              const DateTimeFields& end, int kind) {
    // Usable only when no other request is pending, since the answer at this index is taken to be
    // the one asked for. A test that queues several requests calls RequestCounts itself and waits
    // for a total.
    const std::size_t before = recorder.counts.size();
    EXPECT_TRUE(cache->RequestCounts(start, end, kind));
    EXPECT_TRUE(recorder.AwaitCounts(before + 1));
    // A failed EXPECT does not stop the function, so without this check a timeout would read past
    // the end of the list.
    if (recorder.counts.size() <= before) return nullptr;
    EXPECT_EQ(recorder.counts[before].code, kCalendarYearCounts + kind);
    return recorder.counts[before].answer;
  }

  Host host;
  ScriptedQuery query;
  Recorder recorder;
  std::unique_ptr<CCalendarCache> cache;
};

// The asked end is rounded up to whole units counted from the start: three months from 15 December
// end on 14 March. The prefetch window reaches out on both sides by a multiple of the span, eight
// times for months, four for years and 32 for days. Three months thus give 24 months each way,
// three years 12 years, and 42 days 1344 days. A day the target month lacks is cut back, 29
// February 2004 plus 24 months giving 28 February 2006.
TEST_F(CalendarCacheTest, SpansAskedAndPrefetchWindowsFollowTheRequestKind) {
  struct Case {
    const char* name;
    DateTimeFields start, end;
    int kind;
    const char* askedEnd;
    int granularity;
    const char* windowStart;
    const char* windowEnd;
  } cases[] = {
      {"months to a day inside the third", DateTimeFields(2004, 3, 1),
       DateTimeFields(2004, 5, 15, 10, 0, 0), kCalendarMonth, "20040531235959", 2, "20020301000000",
       "20060515100000"},
      {"three whole months", DateTimeFields(2004, 3, 1), DateTimeFields(2004, 5, 31, 23, 59, 59),
       kCalendarMonth, "20040531235959", 2, "20020301000000", "20060531235959"},
      {"months from mid-month to a leap month's end", DateTimeFields(2003, 12, 15),
       DateTimeFields(2004, 2, 29, 23, 59, 59), kCalendarMonth, "20040314235959", 2,
       "20011215000000", "20060228235959"},
      {"three years", DateTimeFields(1999, 1, 1), DateTimeFields(2001, 12, 31, 23, 59, 59),
       kCalendarYear, "20011231235959", 1, "19870101000000", "20131231235959"},
      {"42 days", DateTimeFields(2004, 3, 1), DateTimeFields(2004, 4, 11, 23, 59, 59), kCalendarDay,
       "20040411235959", 3, "20000626000000", "20071216235959"},
      {"one leap day", DateTimeFields(2004, 2, 29), DateTimeFields(2004, 2, 29, 23, 59, 59),
       kCalendarDay, "20040229235959", 3, "20040128000000", "20040401235959"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Ask(c.start, c.end, c.kind));
    const CQueryDateCountSet& asked = query.asked.back();
    EXPECT_EQ(Text(asked.start), Text(c.start));
    EXPECT_EQ(Text(asked.end), c.askedEnd);
    EXPECT_EQ(asked.kind, c.kind);
    EXPECT_EQ(query.granularities.back(), c.granularity);
    const CCalendarCache::Window window = cache->GetPrefetchWindow(c.kind);
    EXPECT_EQ(Text(window.start), c.windowStart);
    EXPECT_EQ(Text(window.end), c.windowEnd);
  }

  // Refused and unknown requests ask nothing and move no window.
  const std::size_t asked = query.AskedCount();
  const CCalendarCache::Window before = cache->GetPrefetchWindow(kCalendarDay);
  // A span that ends before it starts is refused with false. An unknown kind, 7 on the next line,
  // is accepted with true yet leads to no query, so the return value alone does not promise an
  // answer.
  EXPECT_FALSE(
      cache->RequestCounts(DateTimeFields(2004, 3, 2), DateTimeFields(2004, 3, 1), kCalendarDay));
  EXPECT_TRUE(cache->RequestCounts(DateTimeFields(2004, 3, 1), DateTimeFields(2004, 3, 2), 7));
  ASSERT_TRUE(Ask(DateTimeFields(2004, 2, 29), DateTimeFields(2004, 2, 29, 23, 59, 59),
                  kCalendarDay));  // answered from the cache: nothing else was queued
  EXPECT_EQ(query.AskedCount(), asked);
  EXPECT_EQ(Text(cache->GetPrefetchWindow(kCalendarDay).start), Text(before.start));
}

TEST_F(CalendarCacheTest, ASpanIsAskedOncePerKindAndItsAnswerShared) {
  const DateTimeFields start(2004, 1, 1), end(2004, 12, 31, 23, 59, 59);
  // The key is start and end joined, each cut to the minute: 2004 03 01 00 00 and 2004 03 31 23
  // 59. The seconds are left out, so two spans that differ only there share a key.
  EXPECT_EQ(
      CCalendarCache::MakeKey(DateTimeFields(2004, 3, 1), DateTimeFields(2004, 3, 31, 23, 59, 59)),
      "200403010000200403312359");
  EXPECT_EQ(CCalendarCache::MakeKey(DateTimeFields(987, 10, 9, 7, 45),
                                    DateTimeFields(10000, 1, 31, 12, 0)),
            "987100907451000001311200")
      << "the year as it stands, the other fields two digits";
  const auto year = Ask(start, end, kCalendarYear);
  const auto months = Ask(start, end, kCalendarMonth);  // the same key, another kind
  ASSERT_TRUE(year && months);
  // The key does not hold the kind, so answers have to be kept apart by kind as well. The scripted
  // counts, 1 for years and 2 for months, show that neither was handed out for the other.
  EXPECT_NE(year, months);
  EXPECT_EQ(year->entries[0].count, 1);
  EXPECT_EQ(months->entries[0].count, 2);
  EXPECT_EQ(query.AskedCount(), 2u);
  const auto again = Ask(start, end, kCalendarYear);
  EXPECT_EQ(again, year) << "the same answer, entries and all";
  EXPECT_EQ(query.AskedCount(), 2u);
}

// Two paths lead to a kept answer. With an idle worker it is posted inside RequestCounts, and with
// a busy one it joins the queue. The wait for idleness below matters because an answer can be
// recorded while the worker still counts as serving.
TEST_F(CalendarCacheTest, AHeldSpanIsAnsweredAtOnceUnlessTheWorkerIsBusy) {
  const DateTimeFields start(2004, 1, 1), end(2004, 12, 31, 23, 59, 59);
  const auto year = Ask(start, end, kCalendarYear);
  ASSERT_TRUE(year);
  // The worker lets go of the request just after posting its answer.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (cache->IsWorkerServing() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  // Idle worker: posted on this thread before RequestCounts returns.
  ASSERT_TRUE(cache->RequestCounts(start, end, kCalendarYear));
  ASSERT_EQ(recorder.counts.size(), 2u);
  EXPECT_EQ(recorder.counts[1].answer, year);

  // A query in progress: the held span waits its turn, so answers keep the order asked.
  query.Hold();
  ASSERT_TRUE(cache->RequestCounts(DateTimeFields(2005, 1, 1),
                                   DateTimeFields(2005, 12, 31, 23, 59, 59), kCalendarYear));
  ASSERT_TRUE(query.AwaitAsked(2));
  // The worker is held inside the 2005 query, so this kept year is queued behind it. After the
  // release the order is 2005, then 2004, and the script has still been asked only twice.
  ASSERT_TRUE(cache->RequestCounts(start, end, kCalendarYear));
  EXPECT_EQ(recorder.counts.size(), 2u) << "not answered ahead of the query in progress";
  query.Release();
  ASSERT_TRUE(recorder.AwaitCounts(4));
  EXPECT_EQ(recorder.counts[2].answer->start.year, 2005);
  EXPECT_EQ(recorder.counts[3].answer, year);
  EXPECT_EQ(query.AskedCount(), 2u);
}

// The query for 2000 is already with the worker and no longer takes up a place in the queue. Of
// the six requests that follow, 2001 to 2006, the oldest is dropped, leaving 2000 and the five
// newest: six answers in all.
TEST_F(CalendarCacheTest, ABurstKeepsTheNewestFiveRequests) {
  query.Hold();
  ASSERT_TRUE(cache->RequestCounts(DateTimeFields(2000, 1, 1),
                                   DateTimeFields(2000, 12, 31, 23, 59, 59), kCalendarYear));
  // Without this wait the request for 2000 could still be in the queue when the burst starts, and
  // it would be the one dropped.
  ASSERT_TRUE(query.AwaitAsked(1));
  for (int year = 2001; year <= 2006; ++year)
    ASSERT_TRUE(cache->RequestCounts(DateTimeFields(year, 1, 1),
                                     DateTimeFields(year, 12, 31, 23, 59, 59), kCalendarYear));
  query.Release();
  ASSERT_TRUE(recorder.AwaitCounts(6));
  std::vector<int> years;
  for (const CQueryDateCountSet& asked : query.asked) years.push_back(asked.start.year);
  EXPECT_EQ(years, (std::vector<int>{2000, 2002, 2003, 2004, 2005, 2006}));
}

TEST_F(CalendarCacheTest, WanderingMonthsKeepOnlyTheWindowAndAHeldAnswerStaysWhole) {
  const auto first =
      Ask(DateTimeFields(2001, 1, 1), DateTimeFields(2001, 1, 31, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(first);
  DateTimeFields month(2001, 2, 1);
  // Thirty-nine more months, one at a time, bring the walk from January 2001 to April 2004. Each
  // request moves the window along and lets the months behind it go.
  for (int i = 1; i < 40; ++i) {
    const DateTimeFields last(month.year, month.month,
                              foundation::DaysInMonth(month.year, month.month), 23, 59, 59);
    ASSERT_TRUE(Ask(month, last, kCalendarMonth));
    // One second past the last second of a month is the first of the next, with the year carried
    // over: 31 December 2001 at 23:59:59 becomes 1 January 2002.
    month = last + foundation::DateTimeSpan(0, 0, 0, 1);
  }
  // One month asked: eight months on either side stay, those before them went.
  EXPECT_EQ(cache->GetCachedAnswerCount(kCalendarMonth), 9);
  // The answer a control still holds is intact, after eviction and after a reset.
  const auto check = [&] {
    ASSERT_EQ(first->count, 1);
    EXPECT_EQ(first->entries[0].count, 2);
    EXPECT_EQ(first->entries[0].date.ToSystemTime().wYear, 2001);
    EXPECT_EQ(Text(first->start), "20010101000000");
  };
  check();
  cache->Reset();
  EXPECT_EQ(cache->GetCachedAnswerCount(kCalendarMonth), 0);
  check();
  ASSERT_TRUE(recorder.AwaitRanges(1));
  EXPECT_EQ(Text(recorder.ranges[0].first), "00000000000000") << "no catalog: no dated span";
}

TEST_F(CalendarCacheTest, AFailedQueryIsPostedAsAFailureAndNotKept) {
  query.fail = true;
  const DateTimeFields start(2003, 2, 1), end(2003, 2, 28, 23, 59, 59);
  const auto failed = Ask(start, end, kCalendarMonth);
  ASSERT_TRUE(failed);
  // The flag is what tells a failure from a span without pictures, as both carry a count of zero.
  EXPECT_FALSE(failed->answered);
  EXPECT_EQ(failed->count, 0);
  EXPECT_EQ(failed->entries, nullptr);
  EXPECT_EQ(Text(failed->end), "20030228235959") << "the receiver knows which span failed";
  EXPECT_EQ(cache->GetCachedAnswerCount(kCalendarMonth), 0);

  // The same span is asked again once the script works. Had the failure been kept, it would be
  // posted again and the script would stay at one call.
  query.fail = false;
  const auto answered = Ask(start, end, kCalendarMonth);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(answered->answered);
  EXPECT_EQ(query.AskedCount(), 2u) << "asked again, not answered from a cached failure";
}

TEST_F(CalendarCacheTest, TheBrowsersEventsReachTheHost) {
  BrowserCatalogChangeEvent changed;
  changed.code = kBrowserEventCatalogChanged;
  // The flags decide whether a catalog change matters: 0x2 starts the refresh timer and returns 1,
  // while 0x10 is ignored with 0. The single refresh checked below proves that the second event
  // did nothing.
  changed.flags = 0x2;
  EXPECT_EQ(cache->OnNotify(nullptr, &changed), 1);
  changed.flags = 0x10;  // nothing the counts depend on
  EXPECT_EQ(cache->OnNotify(nullptr, &changed), 0);
  EXPECT_EQ(host.refreshes, 1);
  BrowserEvent clear;
  clear.code = kBrowserEvent37;
  EXPECT_EQ(cache->OnNotify(nullptr, &clear), 1);
  EXPECT_EQ(host.clears, 1);
  // A null event is tolerated and reported as not handled.
  EXPECT_EQ(cache->OnNotify(nullptr, nullptr), 0);
}

TEST_F(CalendarCacheTest, DestroyingTheCacheMidQueryStopsTheQuery) {
  // The hold is not released before the cache is destroyed, so only the quit request can end the
  // script's loop. If the destructor merely waited for the query, this test would hang.
  query.Hold();
  cache->Reset();  // a range thread too
  ASSERT_TRUE(cache->RequestCounts(DateTimeFields(2000, 1, 1),
                                   DateTimeFields(2000, 12, 31, 23, 59, 59), kCalendarYear));
  ASSERT_TRUE(query.AwaitAsked(1));
  // TearDown resets the pointer once more, which does nothing on an empty one.
  cache.reset();  // returns once both threads have ended
  EXPECT_TRUE(query.sawQuit) << "the query in progress was told to quit, not waited for";
}

}  // namespace
