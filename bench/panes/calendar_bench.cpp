// The calendar's date-count cache over a catalog of 10,000 assets dated over ten years
// (2010-2019): a month view's request, one year of counts per day, asked through the cache on
// a miss (each iteration another span), a round trip from the request to the event on the
// cache's worker, and on a hit (the same span again), which the idle cache answers on the
// asking thread without its worker. The peer is SQLite holding the same dates with an index,
// counting per day over one year: SELECT date(d), count(*) ... GROUP BY 1.
//
// And the month view painted whole at 1920 x 1080 with its counts in, against a
// QCalendarWidget of the same size painted in the same run (goal: 8 ms per repaint): once
// with nothing changed since the last paint, so that every month's kept picture is placed,
// and once with every month drawn again.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QCalendarWidget>
#include <QImage>
#include <QPainter>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/date_manager.h"
#include "model/db_notification_handlers.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_month_ctrl.h"
#include "panes/calendar/calendar_view.h"
#include "support/asset_catalog.h"
#include "support/pump_events.h"
#include "ui/draw.h"
#include "xbase/datetime.h"

namespace {

constexpr int kAssets = 10000;
constexpr int kDays = 3652;  // 2010-01-01 .. 2019-12-31
// Years of days starting in each month of 2012-2017: every one inside the dated decade.
constexpr int kMissIterations = 72;
// The catalog's own date of an asset (ZAVDATE), the column the assets are dated in.
constexpr int kCatalogDateCode = 18;

int DayOf(int i) {
  return int((std::int64_t(i) * 7919) % kDays);
}
int MillisecondOf(int i) {
  return (i * 977) % 86400000;
}

struct Host : CCalendarCacheHost {
  IBrowser* GetBrowser() override { return nullptr; }
  void StartRefreshTimer() override {}
  void ClearSelection() override {}
};

// Waits for the next counts event.
class Waiter : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code < kCalendarYearCounts || event->code > kCalendarDayCounts) return -1;
    std::lock_guard lock(mutex_);
    answer_ = static_cast<CalendarCountsEvent*>(event)->answer;
    ++received_;
    changed_.notify_all();
    return -1;
  }
  std::shared_ptr<const CCalDateCountSet> Await(long n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return received_ >= n; });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  long received_ = 0;
  std::shared_ptr<const CCalDateCountSet> answer_;
};

// The catalog, the started client, a hub and a cache over it, made once.
struct Setup {
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  Host host;
  Waiter waiter;
  long asked = 0;
  std::unique_ptr<CCalendarCache> cache;
  Setup() {
    foundation::ThreadLib::Init();
    const std::string folder = bench::BenchDir("calendar-bench") + "/catalog/";
    bench::AppendAssets(folder, true, kAssets, [](int i, xbase::Table& t) {
      t.GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t.GetField("FOLDER_ID")->AssignDouble(1 + i % 10);
      t.GetField("FILE_TP_ID")->AssignDouble(2);
      t.GetField("ZAVDATE")->AssignDateTime(
          xbase::DateTime{xbase::JulianDay(2010, 1, 1) + DayOf(i), MillisecondOf(i)});
    });
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    InstallMetadataService();
    CDateManager::InstallServices();
    hub = std::make_unique<DataManager>(folder);
    // An open window has its catalog's fields and date manager long before its calendar
    // asks: made here, so that the first miss does not carry their one-time opening.
    if (!hub->GetMetadataManager() || !hub->GetDateManager()) abort();
    cache = std::make_unique<CCalendarCache>(hub.get(), &host);
    cache->SetDateField(1, kCatalogDateCode, 1);
    cache->AddObserver(&waiter);
  }
  ~Setup() {
    cache->RemoveObserver(&waiter);
    cache.reset();
  }
  struct Span {
    foundation::DateTimeFields start, end;
  };
  // A month view's year from the first of the month `offset` months after January 2012.
  static Span YearOfDays(int offset) {
    const int month = offset % 12 + 1, year = 2012 + offset / 12;
    const foundation::DateTimeFields start(year, month, 1);
    foundation::DateTimeFields end = start;
    for (int i = 0; i < 12; ++i)
      end += foundation::DateTimeSpan(foundation::DaysInMonth(end.year, end.month));
    end -= foundation::DateTimeSpan(0, 0, 0, 1);
    return {start, end};
  }
  std::shared_ptr<const CCalDateCountSet> Ask(const Span& span) {
    if (!cache->RequestCounts(span.start, span.end, kCalendarMonth)) abort();
    return waiter.Await(++asked);
  }
  std::shared_ptr<const CCalDateCountSet> AskYearOfDays(int offset) {
    return Ask(YearOfDays(offset));
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_CalendarCacheYearOfDaysMiss(benchmark::State& state) {
  Setup& s = TheSetup();
  int offset = 0;
  for (auto _ : state) {
    const auto answer = s.AskYearOfDays(offset++);
    if (!answer || !answer->answered || answer->count < 360) abort();
  }
  state.SetItemsProcessed(state.iterations() * kAssets / 10);
}
BENCHMARK(BM_CalendarCacheYearOfDaysMiss)
    ->MeasureProcessCPUTime()
    ->Iterations(kMissIterations)
    ->Unit(benchmark::kMillisecond);

void BM_CalendarCacheYearOfDaysHit(benchmark::State& state) {
  Setup& s = TheSetup();
  // The span is the asking control's own arithmetic, done once: the loop times the cache.
  const Setup::Span span = Setup::YearOfDays(0);
  const auto first = s.Ask(span);
  for (auto _ : state) {
    if (s.Ask(span) != first) abort();
  }
}
BENCHMARK(BM_CalendarCacheYearOfDaysHit)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_SqliteYearOfDays(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) abort();
  sqlite3_exec(db,
               "CREATE TABLE asset(id INTEGER PRIMARY KEY, d TEXT);"
               "CREATE INDEX asset_d ON asset(d);",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO asset(d) VALUES(datetime(julianday('2010-01-01') + ?1 + ?2))",
                     -1, &insert, nullptr);
  for (int i = 0; i < kAssets; ++i) {
    sqlite3_bind_int(insert, 1, DayOf(i));
    sqlite3_bind_double(insert, 2, MillisecondOf(i) / 86400000.0);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT date(d), count(*) FROM asset WHERE d >= '2012-01-01' AND "
                     "d < '2013-01-01' GROUP BY 1",
                     -1, &query, nullptr);
  for (auto _ : state) {
    int days = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++days;
    sqlite3_reset(query);
    if (days < 300) abort();
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kAssets / 10);
}
BENCHMARK(BM_SqliteYearOfDays)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The window the calendar pane belongs to, as far as the pane asks it: the hub and the
// calendar options.
struct PaneBrowser : IBrowser {
  DataManager* hub = nullptr;
  app::COptions* options = nullptr;
  DataManager* GetDataManager() override { return hub; }
  app::COptions* GetOptions() override { return options; }
};

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// The month view at the screen's size, January 2015 among its months, their counts in.
struct MonthView {
  app::COptions options{"Software\\PicoraBench\\Calendar"};
  PaneBrowser browser;
  std::unique_ptr<CCalendarView> view;
  CCalendarMonthCtrl* month = nullptr;
  explicit MonthView(Setup& s) {
    {
      auto calendar = options.GetCalendarViewOptions();
      calendar.Access()->groupName = 1;
      calendar.Access()->tagName = kCatalogDateCode;
      calendar.Access()->useFileListFilters = 1;
    }
    browser.hub = s.hub.get();
    browser.options = &options;
    view = std::make_unique<CCalendarView>(&browser, 0);
    view->Create(nullptr, 1);
    view->resize(kScreenWidth, kScreenHeight);
    view->SetViewMode(1);
    month = view->GetMonthCtrl();
    if (!bench::PumpUntil([&] { return month->IsSpanKnown() && month->GetColumns() > 0; },
                          std::chrono::seconds(60)))
      abort();
    month->ShowDate(foundation::DateTimeFields(2015, 1, 1), false);
    const auto counted = [&] {
      for (int day = 1; day <= 31; ++day)
        if (month->LookupCount(foundation::DateTimeFields(2015, 1, day)) > 0) return true;
      return false;
    };
    if (!bench::PumpUntil(counted, std::chrono::seconds(60))) abort();
  }
};

// A repaint of the whole view with nothing changed since the last one (the window exposed
// again, a tip hidden): every month's kept picture is placed.
void BM_CalendarMonthViewPaint(benchmark::State& state) {
  MonthView shown(TheSetup());
  CCalendarMonthCtrl* month = shown.month;
  QImage target(month->size(), QImage::Format_RGB32);
  {
    // The first paint draws the pictures.
    QPainter painter(&target);
    month->PaintAll(painter);
  }
  for (auto _ : state) {
    QPainter painter(&target);
    month->PaintAll(painter);
  }
  state.counters["blocks"] = month->GetRows() * month->GetColumns();
}
BENCHMARK(BM_CalendarMonthViewPaint)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same repaint with every month drawn again into its picture, as after new counts for
// all of them or another look: each time another window colour.
void BM_CalendarMonthViewPaintAnew(benchmark::State& state) {
  MonthView shown(TheSetup());
  CCalendarMonthCtrl* month = shown.month;
  QImage target(month->size(), QImage::Format_RGB32);
  bool white = false;
  for (auto _ : state) {
    white = !white;
    ui::SetSysColorOverride(ui::COLOR_WINDOW, white ? RGB(255, 255, 255) : RGB(250, 250, 250));
    QPainter painter(&target);
    month->PaintAll(painter);
  }
  ui::SetSysColorOverride(ui::COLOR_WINDOW, 0, true);
  state.counters["blocks"] = month->GetRows() * month->GetColumns();
}
BENCHMARK(BM_CalendarMonthViewPaintAnew)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_QCalendarWidgetPaint(benchmark::State& state) {
  QCalendarWidget calendar;
  calendar.resize(kScreenWidth, kScreenHeight);
  calendar.setSelectedDate(QDate(2015, 1, 10));
  QImage target(calendar.size(), QImage::Format_RGB32);
  for (auto _ : state) calendar.render(&target);
}
BENCHMARK(BM_QCalendarWidgetPaint)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
