// The calendar's question through the window's date manager: the count of assets per day over
// one year of a catalog of 100,000 assets dated over two years, with hidden items left out as
// a window that shows no hidden files asks. The peer is SQLite holding the same dates with an
// index, counting per day over the same year.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/date_manager.h"
#include "model/db_notification_handlers.h"
#include "support/asset_catalog.h"
#include "xbase/datetime.h"

namespace {

constexpr int kAssets = 100000;
constexpr int kDays = 730;
constexpr int kYearDays = 366;  // 2020

int DayOf(int i) {
  return (i * 7919) % kDays;
}

catalog::DBDateTime Date(int year, int month, int day, int hour) {
  SYSTEMTIME st{};
  st.wYear = WORD(year);
  st.wMonth = WORD(month);
  st.wDay = WORD(day);
  st.wHour = WORD(hour);
  catalog::DBDateTime d;
  d.FromSystemTime(st);
  return d;
}

// The catalog, the started client and a hub over it, made once.
struct Setup {
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::int64_t dateField = 0;
  Setup() {
    foundation::ThreadLib::Init();
    const std::string folder = bench::BenchDir("date-manager-bench") + "/catalog/";
    bench::AppendAssets(folder, true, kAssets, [](int i, xbase::Table& t) {
      t.GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t.GetField("FOLDER_ID")->AssignDouble(1 + i % 10);
      t.GetField("FILE_TP_ID")->AssignDouble(2);
      t.GetField("ZAVDATE")->AssignDateTime(
          xbase::DateTime{xbase::JulianDay(2020, 1, 1) + DayOf(i), (i * 977) % 86400000});
    });
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    InstallMetadataService();
    CDateManager::InstallServices();
    hub = std::make_unique<DataManager>(folder);
    auto* metadata = dynamic_cast<CMetadataManager*>(hub->GetMetadataManager());
    // The catalog's own date (ZAVDATE, written above) is client field 18.
    if (!metadata || !metadata->GetFieldSetFieldId(1, 18, dateField)) abort();
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_DateManagerYearByDay(benchmark::State& state) {
  Setup& s = TheSetup();
  CDateManager* dates = s.hub->GetDateManager();
  const catalog::DBDateTime from = Date(2020, 1, 1, 0), to = Date(2020, 12, 31, 23);
  for (auto _ : state) {
    catalog::CDBDateCountRec* rows = nullptr;
    std::int32_t count = 0;
    if (!dates->GetDateCount(s.dateField, from, to, 2, &rows, &count, false, nullptr)) abort();
    if (count != kYearDays) abort();
    delete[] rows;
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_DateManagerYearByDay)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SqliteYearByDay(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) abort();
  sqlite3_exec(db,
               "CREATE TABLE asset(id INTEGER PRIMARY KEY, hidden INTEGER, day REAL);"
               "CREATE INDEX asset_day ON asset(day);",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO asset(hidden, day) VALUES(0, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kAssets; ++i) {
    sqlite3_bind_double(insert, 1, 2458850.0 + DayOf(i) + ((i * 977) % 86400000) / 86400000.0);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT CAST(day AS INTEGER), COUNT(*) FROM asset WHERE day >= ?1 AND "
                     "day < ?2 AND hidden = 0 GROUP BY CAST(day AS INTEGER)",
                     -1, &query, nullptr);
  for (auto _ : state) {
    sqlite3_bind_double(query, 1, 2458850.0);
    sqlite3_bind_double(query, 2, 2458850.0 + kYearDays);
    int days = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++days;
    sqlite3_reset(query);
    if (days != kYearDays) abort();
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_SqliteYearByDay)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
