// The metadata manager as a window opens it: construction (every field and group) and the
// join with a catalog (field sets, types, lookup lists and the cached image types), warm;
// and the text of the three caption values of one thumbnail cell (size in KB, modified
// date, image content). Peers in the same run: SQLite reading the same field-set rows and
// image types from an in-memory table, and snprintf/QLocale formatting the same values.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QDateTime>
#include <QLocale>
#include <cstdio>
#include <string>

#include "browse/metadata_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "foundation/threads/thread_lib.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"

namespace {

const std::string& CatalogFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/metadata-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    const std::string f = templ + "/catalog/";
    catalog::CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != catalog::kDbOk) abort();
    foundation::ThreadLib::Init();
    if (catalog::DBClientStartup(nullptr) != 1) abort();
    return f;
  }();
  return folder;
}

void BM_ManagerConstruction(benchmark::State& state) {
  for (auto _ : state) {
    CMetadataManager m;
    benchmark::DoNotOptimize(m.GetField(0, 235));
  }
}
BENCHMARK(BM_ManagerConstruction)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ManagerConstructionAndInit(benchmark::State& state) {
  catalog::CLocalDatabase db(CatalogFolder());
  {
    CMetadataManager warm(nullptr, &db);
    warm.Init();
  }
  for (auto _ : state) {
    CMetadataManager m(nullptr, &db);
    m.Init();
    benchmark::DoNotOptimize(m.GetFieldType(0, 28));
  }
}
BENCHMARK(BM_ManagerConstructionAndInit)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Peer: the same rows (one per stored client field and the image types) from SQLite.
void BM_Peer_SqliteFieldRows(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE f(client INTEGER PRIMARY KEY, id INTEGER, type INTEGER, list "
               "INTEGER); CREATE TABLE i(id INTEGER PRIMARY KEY, list INTEGER, k TEXT, v TEXT);",
               nullptr, nullptr, nullptr);
  for (int c = 1; c < 236; ++c)
    sqlite3_exec(
        db,
        ("INSERT INTO f VALUES(" + std::to_string(c) + "," + std::to_string(c + 100) + ",5,0)")
            .c_str(),
        nullptr, nullptr, nullptr);
  for (int k = 0; k < 6; ++k)
    sqlite3_exec(db,
                 ("INSERT INTO i VALUES(" + std::to_string(k + 1) + ",1,'" +
                  std::to_string(4673610 + k) + "','T')")
                     .c_str(),
                 nullptr, nullptr, nullptr);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const char* sql : {"SELECT client, id, type, list FROM f ORDER BY client",
                            "SELECT id, list, k, v FROM i WHERE list = 1"}) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 1);
        benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
      }
      sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_Peer_SqliteFieldRows)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

FILETIME SampleTime() {
  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 5;
  st.wHour = 14;
  st.wMinute = 7;
  st.wSecond = 9;
  FILETIME ft{};
  platform::SystemTimeToFileTime(&st, &ft);
  return ft;
}

// The thumbnail cell's lines: size in KB (text), modified date, image content (text).
void BM_FormatCaptionValues(benchmark::State& state) {
  CMetadataManager m;
  m.GetField(0, 10)->SetType(kMetaDateTime);
  const MetadataValue values[] = {
      MetadataValue(std::string("2,345 KB"), m.GetField(0, 9)),
      MetadataValue(SampleTime(), m.GetField(0, 10)),
      MetadataValue(std::string("3008 x 2000 x 24 位元"), m.GetField(0, 31))};
  std::string text;
  for (auto _ : state) {
    for (const MetadataValue& v : values) {
      v.FormatExifValue(text);
      benchmark::DoNotOptimize(text.data());
    }
  }
}
BENCHMARK(BM_FormatCaptionValues)->MeasureProcessCPUTime();

// Peer: the same three texts by snprintf and QLocale's short date and time.
void BM_Peer_QLocaleCaptionValues(benchmark::State& state) {
  const QLocale locale;
  const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
  const std::string kb = "2,345 KB", content = "3008 x 2000 x 24 位元";
  std::string text;
  char buffer[64];
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%s", kb.c_str());
    text = buffer;
    benchmark::DoNotOptimize(text.data());
    text = locale.toString(when, QLocale::ShortFormat).toStdString();
    benchmark::DoNotOptimize(text.data());
    text = content;
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_Peer_QLocaleCaptionValues)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
