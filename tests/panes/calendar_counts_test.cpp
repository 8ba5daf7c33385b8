// The calendar's date-count cache in the real browser window over a real catalog: four JPEGs
// made by ImageMagick, dated by exiftool and catalogued by the window. The counts per month,
// day and hour, the dated span, the next and previous dates, the window's kind filters, a
// closed catalog, and a burst of catalog changes that resets the counts once.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dated_catalog.h"
#include "display_host.h"
#include "filelist/file_list_controller.h"
#include "model/data_manager_host.h"
#include "model/date_manager.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_view.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using foundation::DateTimeFields;
using picora::test::PumpUntil;
using namespace std::chrono_literals;

// Picked for the edges: two pictures on one day but in different hours, one alone in its month,
// and one in the very last second of a year.
constexpr const char* kTaken[] = {"1998:07:04 10:15:00", "1998:07:04 22:40:00",
                                  "2003:02:10 12:00:00", "2003:12:31 23:59:59"};

// This pair names the date field to count. It goes into the calendar settings before the window is
// built and again into SetDateField, and both must name the same field.
constexpr int kTakenGroup = 8;
constexpr int kTakenCode = 61;

std::string Text(const DateTimeFields& d) {
  return d.FormatDigits();
}

class Recorder : public foundation::Observer {
 public:
  // Codes outside the range event and the three counts events are ignored, so the casts apply only
  // to the event types they fit. An answer is stored with its code because the code is what tells
  // its kind.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    std::lock_guard lock(mutex_);
    if (event->code == kCalendarDateRangeFound)
      ranges.push_back(*static_cast<CalendarDateRangeEvent*>(event));
    else if (event->code >= kCalendarYearCounts && event->code <= kCalendarDayCounts)
      counts.push_back({event->code, static_cast<CalendarCountsEvent*>(event)->answer});
    changed_.notify_all();
    return -1;
  }
  // The first answer after the `after` first ones for the span of that kind: the calendar
  // window asks the cache for its own spans meanwhile.
  std::shared_ptr<const CCalDateCountSet> AwaitCounts(std::size_t after,
                                                      const DateTimeFields& start,
                                                      const DateTimeFields& end, int kind) {
    // The predicate searches again from the given index at each wake-up, since several unrelated
    // answers may arrive before the right one. Kind, start and end must all match, the dates
    // compared to the second. Null is returned after 20 seconds without a match.
    std::unique_lock lock(mutex_);
    std::shared_ptr<const CCalDateCountSet> found;
    changed_.wait_for(lock, 20s, [&] {
      for (std::size_t i = after; i < counts.size() && !found; ++i)
        if (counts[i].first == kCalendarYearCounts + kind && counts[i].second &&
            Text(counts[i].second->start) == Text(start) &&
            Text(counts[i].second->end) == Text(end))
          found = counts[i].second;
      return found != nullptr;
    });
    return found;
  }
  std::size_t CountCount() {
    std::lock_guard lock(mutex_);
    return counts.size();
  }
  std::size_t RangeCount() {
    std::lock_guard lock(mutex_);
    return ranges.size();
  }
  CalendarDateRangeEvent LastRange() {
    std::lock_guard lock(mutex_);
    return ranges.back();
  }
  std::vector<std::pair<int, std::shared_ptr<const CCalDateCountSet>>> counts;
  std::vector<CalendarDateRangeEvent> ranges;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// Date fields to counts, as a control would paint them.
std::map<std::string, int> Cells(const CCalDateCountSet& answer, int digits) {
  // Cuts each date to the given number of digits: 6 for a month, 8 for a day, 10 for an hour. The
  // date 19980704224000 cut to 10 lands in 1998070422. Entries that fall into the same cell are
  // added up.
  std::map<std::string, int> cells;
  for (int i = 0; i < answer.count; ++i) {
    DateTimeFields d;
    d.FromFileTime(answer.entries[i].date.ToFileTime());
    cells[Text(d).substr(0, std::size_t(digits))] += answer.entries[i].count;
  }
  return cells;
}

class CalendarCountsTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    CDateManager::InstallServices();  // as the program does
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // The slot is global to the process, so the former host is remembered here and put back in
    // TearDown.
    previousHost_ = DataManagerHostSlot();
    DataManagerHostSlot() = &displayHost_;
    OpenCatalog();
    folder = picora::test::MakeTempDir("calendar") / "Dated";
    fs::create_directories(folder);
    // Files d0.jpg to d3.jpg get the dates in the order of the table. They must exist before the
    // browser is sent to the folder.
    for (int i = 0; i < int(std::size(kTaken)); ++i)
      panes_test::MakeDatedJpeg(folder / ("d" + std::to_string(i) + ".jpg"), kTaken[i], i);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    {
      // The calendar counts the date the pictures were taken.
      auto calendar = options.GetCalendarViewOptions();
      calendar.Access()->groupName = kTakenGroup;
      calendar.Access()->tagName = kTakenCode;
    }
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    // Four items in the list are not enough: each must also have a scan value other than zero,
    // otherwise the counts could be asked before the dates are in the catalog.
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (list->GetItemCount(false) != int(std::size(kTaken))) return false;
          for (int i = 0; i < list->GetItemCount(false); ++i)
            if (list->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
    browser->ShowPane(browser->GetCalendarBar(), true);
    // The view, its cache and its visibility may come at different moments, so all three are
    // awaited before the raw cache pointer is taken.
    ASSERT_TRUE(PumpUntil([&] { return View() && View()->GetCache() && View()->isVisible(); }));
    cache = View()->GetCache();
    // Observing starts here, and the window's first reset may still post its span afterwards. One
    // running thread means that the range thread has ended and just the worker is left.
    cache->AddObserver(&recorder);
    // The window's own first reset is over: every span recorded is the test's.
    ASSERT_TRUE(PumpUntil([&] { return cache->GetRunningThreadCount() == 1; }, 20000));
    ASSERT_TRUE(panes_test::AwaitCatalogDates(*cache, {std::begin(kTaken), std::end(kTaken)}));
    // Tests count spans from zero, as the burst test does. The recorded counts are not cleared,
    // which is why Ask starts its search from an index.
    recorder.ranges.clear();
  }
  void TearDown() override {
    // The recorder is declared after the browser and would be destroyed before it, so it is
    // detached while both exist. The pointer is still null if SetUp stopped early.
    if (cache) cache->RemoveObserver(&recorder);
    CloseWindow(browser);
    ShowKinds(true, true);  // the settings outlive the test in the registry
    DataManagerHostSlot() = previousHost_;
    BrowserWindowFixture::TearDown();
  }
  CCalendarView* View() { return browser->GetCalendarBar()->GetCalendar(); }
  std::shared_ptr<const CCalDateCountSet> Ask(const DateTimeFields& start,
                                              const DateTimeFields& end, int kind) {
    // Taken before the request, so an earlier answer for the same span cannot be mistaken for the
    // new one. The burst test asks for 1998 twice and depends on this.
    const std::size_t before = recorder.CountCount();
    EXPECT_TRUE(cache->RequestCounts(start, end, kind));
    return recorder.AwaitCounts(before, start, end, kind);
  }
  // A reset, waited for: the dated span it posts.
  CalendarDateRangeEvent ResetAndAwaitSpan() {
    // Counted before the reset, so the span of an earlier reset does not end the wait. After a
    // timeout the test is marked as failed and gets an empty event rather than a stale one.
    const std::size_t before = recorder.RangeCount();
    cache->Reset();
    EXPECT_TRUE(PumpUntil([&] { return recorder.RangeCount() > before; }, 20000));
    return recorder.RangeCount() > before ? recorder.LastRange() : CalendarDateRangeEvent{};
  }
  // The first argument governs images alone and the second the other four switches together.
  // ShowKinds(false) therefore turns off all five, and ShowKinds(true, true) turns all on.
  void ShowKinds(bool images, bool all = false) {
    auto list = options.GetFileListOptions();
    list.Access()->showAllFiles = all ? 1 : 0;
    list.Access()->showImageFiles = images ? 1 : 0;
    list.Access()->showMediaFiles = all ? 1 : 0;
    list.Access()->showArchiveFiles = all ? 1 : 0;
    list.Access()->showFolders = all ? 1 : 0;
  }

  app::COptions options{"Software\\PicoraTest\\CalendarCounts"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  CCalendarCache* cache = nullptr;
  Recorder recorder;

 private:
  panes_test::DisplayHost displayHost_;
  DataManagerHost* previousHost_ = nullptr;
};

TEST_F(CalendarCountsTest, CountsSpanAndNeighbourDatesOfTheCatalog) {
  const CalendarDateRangeEvent span = ResetAndAwaitSpan();
  // The span is given in whole years: the earliest picture is from 4 July 1998, yet the span
  // begins on 1 January.
  EXPECT_EQ(Text(span.first), "19980101000000");
  EXPECT_EQ(Text(span.last), "20031231235959");

  const auto year =
      Ask(DateTimeFields(1998, 1, 1), DateTimeFields(1998, 12, 31, 23, 59, 59), kCalendarYear);
  ASSERT_TRUE(year && year->answered);
  // Each kind of request counts in the next smaller unit: a year by month, a month by day and a
  // day by hour. Both pictures of 4 July share one cell here and one for the month, and part into
  // hours 10 and 22 for the day.
  EXPECT_EQ(Cells(*year, 6), (std::map<std::string, int>{{"199807", 2}}));

  const auto july =
      Ask(DateTimeFields(1998, 7, 1), DateTimeFields(1998, 7, 31, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(july && july->answered);
  EXPECT_EQ(Cells(*july, 8), (std::map<std::string, int>{{"19980704", 2}}));

  const auto day =
      Ask(DateTimeFields(1998, 7, 4), DateTimeFields(1998, 7, 4, 23, 59, 59), kCalendarDay);
  ASSERT_TRUE(day && day->answered);
  EXPECT_EQ(Cells(*day, 10), (std::map<std::string, int>{{"1998070410", 1}, {"1998070422", 1}}));

  const auto december =
      Ask(DateTimeFields(2003, 12, 1), DateTimeFields(2003, 12, 31, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(december && december->answered);
  EXPECT_EQ(Cells(*december, 8), (std::map<std::string, int>{{"20031231", 1}}))
      << "the last second of the year is inside the month";

  DateTimeFields next, previous;
  // Searching on from the last second of 4 July skips both pictures of that day and goes straight
  // to 2003. Searching back from midnight on 10 February passes over the noon picture of that day
  // and finds the later of the two from 1998.
  ASSERT_TRUE(cache->GetNextDate(DateTimeFields(1998, 7, 4, 23, 59, 59), &next));
  EXPECT_EQ(Text(next).substr(0, 8), "20030210");
  ASSERT_TRUE(cache->GetPreviousDate(DateTimeFields(2003, 2, 10), &previous));
  EXPECT_EQ(Text(previous), "19980704224000");
  // No picture is dated after 2003, so the call returns false and must leave the output as it was,
  // year 1.
  DateTimeFields untouched(1, 1, 1);
  EXPECT_FALSE(cache->GetNextDate(DateTimeFields(2004, 1, 1), &untouched));
  EXPECT_EQ(untouched.year, 1);
}

TEST_F(CalendarCountsTest, NoKindSelectedCountsNothing) {
  // A third argument of 1 ties the counts to the kinds the list shows. With all of them off the
  // answer is a true zero, answered with no entries, unlike the failure of a closed catalog.
  cache->SetDateField(kTakenGroup, kTakenCode, 1);  // count what the list shows
  ShowKinds(false);
  const auto none =
      Ask(DateTimeFields(1998, 7, 1), DateTimeFields(1998, 7, 31, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->answered);
  EXPECT_EQ(none->count, 0);
  cache->SetDateField(kTakenGroup, kTakenCode, 0);  // all kinds, whatever the list shows
  // The zero answer for July is still kept under the same span and kind, so without a reset the
  // next request could get it back. The list filters stay off, which shows that the counts now
  // ignore them.
  ResetAndAwaitSpan();  // as the window does when the date field changes
  const auto all =
      Ask(DateTimeFields(1998, 7, 1), DateTimeFields(1998, 7, 31, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(all && all->answered);
  EXPECT_EQ(Cells(*all, 8), (std::map<std::string, int>{{"19980704", 2}}));
}

TEST_F(CalendarCountsTest, ABurstOfCatalogChangesResetsOnce) {
  // This answer is held to the end of the test. The old object stays alive, so a new answer cannot
  // reuse its address and the comparison of pointers below is sound.
  const DateTimeFields start(1998, 1, 1), end(1998, 12, 31, 23, 59, 59);
  const auto before = Ask(start, end, kCalendarYear);
  ASSERT_TRUE(before);
  ASSERT_GE(cache->GetCachedAnswerCount(kCalendarYear), 1);
  BrowserCatalogChangeEvent changed;
  changed.code = kBrowserEventCatalogChanged;
  changed.flags = 1;
  for (int i = 0; i < 3; ++i) {
    browser->NotifyObservers(&changed);
    // A condition that is never true keeps the event loop running for the full 50 ms, so the timer
    // could fire between two changes if they did not push it back.
    PumpUntil([] { return false; }, 50);
  }
  EXPECT_EQ(recorder.RangeCount(), 0u) << "nothing before the burst is over";

  ASSERT_TRUE(PumpUntil([&] { return recorder.RangeCount() == 1; }, 60000));
  // One span alone could be the first of several. With no refresh timer pending, none of the three
  // changes is still waiting to cause another reset.
  EXPECT_FALSE(View()->HasTimer(CCalendarView::kRefreshTimer)) << "no second reset to come";
  EXPECT_EQ(recorder.RangeCount(), 1u);
  // The counts were dropped: the same span is counted afresh (the pane's hidden year view
  // may have asked for its own years meanwhile).
  const auto after = Ask(start, end, kCalendarYear);
  ASSERT_TRUE(after);
  EXPECT_NE(after.get(), before.get()) << "the counts were dropped";
}

TEST_F(CalendarCountsTest, AClosedCatalogPostsAFailure) {
  ASSERT_TRUE(
      Ask(DateTimeFields(1998, 7, 1), DateTimeFields(1998, 7, 31, 23, 59, 59), kCalendarMonth));
  // The first request proved that the catalog answers, so the failure below comes from closing it.
  // February 2003 is asked next because the test already has an answer for July 1998, which could
  // come from the cache.
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  const auto failed =
      Ask(DateTimeFields(2003, 2, 1), DateTimeFields(2003, 2, 28, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->answered) << "no counts, not zero counts";
  // The catalog has to be open again both for the second request and for the fixture's own
  // shutdown.
  ASSERT_EQ(catalog::DBClientStartup(&handlers), 1);  // the fixture stops it again
  // A kept answer would be handed out again; the failure is asked anew.
  const auto again =
      Ask(DateTimeFields(2003, 2, 1), DateTimeFields(2003, 2, 28, 23, 59, 59), kCalendarMonth);
  ASSERT_TRUE(again);
  // The failed answer is still held, so a different pointer means a new answer, and the flag below
  // shows that this one came from the reopened catalog.
  EXPECT_NE(again, failed) << "the failure is not kept";
  EXPECT_TRUE(again->answered);
}

}  // namespace
