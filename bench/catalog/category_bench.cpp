// The category pane follows the selection: the status of every category for 1,000 selected
// assets, on a catalog of 100,000 assets with 300,000 links to 200 categories (goal: 20 ms
// a call). Measured through the client entry point (connection from the pool, rows copied
// out) and on the service alone; the peer is SQLite with the same links, the selection in a
// temporary table and a GROUP BY over the join.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/category_interface.h"
#include "catalog/services/connection.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/join_tables.h"
#include "foundation/threads/thread_lib.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

constexpr int kAssets = 100000;
constexpr int kCategories = 200;
constexpr int kLinksPerAsset = 3;
constexpr int kSelected = 1000;

const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/category-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    // Gone when the run ends; the name outlives the handler, being made before it.
    static std::string made;
    made = templ;
    std::atexit([] { std::filesystem::remove_all(made); });
    return templ;
  }();
  return dir;
}

// The categories of asset `i` (1-based): three distinct ones, spread over all 200.
int CategoryOf(int asset, int k) {
  return 1 + (asset * 7 + k * 67) % kCategories;
}

// The selection: 1,000 assets spread over the catalog, as a rubber band over a sorted list
// would not pick them, so the links come from all over the table.
const std::vector<std::int64_t>& Selection() {
  static const std::vector<std::int64_t> ids = [] {
    std::vector<std::int64_t> out;
    for (int i = 0; i < kSelected; ++i) out.push_back(1 + (std::int64_t(i) * 99991) % kAssets);
    return out;
  }();
  return ids;
}

// The catalog with its links, made once; the client started on it.
const std::string& Catalog() {
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != kDbOk) abort();
    auto* joins = static_cast<CDBJoinCategoryAssetTable*>(
        core.GetCatalog()->GetTable(TableSlot::kJoinCategoryAsset));
    xbase::Table* t = joins->GetDataHandle();
    core.StartOptimization(kOptimizeCategories);
    for (int a = 1; a <= kAssets; ++a) {
      for (int k = 0; k < kLinksPerAsset; ++k) {
        t->AppendStart();
        t->Blank();
        t->GetField("CAT_ID")->AssignDouble(CategoryOf(a, k));
        t->GetField("ASSET_ID")->AssignDouble(a);
        if (t->Append() != 0) abort();
      }
    }
    core.EndOptimization();
    foundation::ThreadLib::Init();
    if (DBClientStartup(nullptr) != 1) abort();
    return f;
  }();
  return folder;
}

void BM_DBGetCategoryStatusList(benchmark::State& state) {
  CLocalDatabase db(Catalog());
  const std::vector<std::int64_t>& ids = Selection();
  std::int32_t rows = 0;
  for (auto _ : state) {
    CategoryStatusEntry* out = nullptr;
    std::int32_t count = 0;
    if (DBGetCategoryStatusList(&db, 0, ids.data(), kSelected, &out, &count) != kClientOk) abort();
    rows = count;
    delete[] out;
  }
  if (rows == 0) abort();
  state.counters["categories"] = rows;
}
BENCHMARK(BM_DBGetCategoryStatusList)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ServiceGetCategoryStatusList(benchmark::State& state) {
  CDBConnection conn;
  if (conn.Connect(Catalog(), kConnNormal) != kDbOk) abort();
  CDBCategoryInterface* categories = conn.GetCategoryInterface();
  const std::vector<std::int64_t>& ids = Selection();
  for (auto _ : state) {
    CategoryStatusMap out;
    if (categories->GetCategoryStatusList(0, kSelected, ids.data(), &out) != kDbOk) abort();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ServiceGetCategoryStatusList)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

sqlite3* PeerDatabase() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "PRAGMA journal_mode=WAL; CREATE TABLE link(id INTEGER PRIMARY KEY, cat INTEGER, "
                 "asset INTEGER, sort INTEGER); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO link(cat, asset, sort) VALUES(?, ?, 0)", -1, &ins, nullptr);
    for (int a = 1; a <= kAssets; ++a) {
      for (int k = 0; k < kLinksPerAsset; ++k) {
        sqlite3_bind_int64(ins, 1, CategoryOf(a, k));
        sqlite3_bind_int64(ins, 2, a);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d,
                 "COMMIT; CREATE INDEX link_asset ON link(asset); CREATE INDEX link_cat ON "
                 "link(cat); CREATE TEMP TABLE sel(id INTEGER PRIMARY KEY);",
                 nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void BM_Peer_CategoryStatusGroupBy(benchmark::State& state) {
  sqlite3* db = PeerDatabase();
  const std::vector<std::int64_t>& ids = Selection();
  sqlite3_stmt* fill = nullptr;
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO sel(id) VALUES(?)", -1, &fill, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT link.cat, COUNT(*) FROM sel CROSS JOIN link ON link.asset = sel.id "
                     "GROUP BY link.cat ORDER BY link.cat",
                     -1, &query, nullptr);
  int rows = 0;
  for (auto _ : state) {
    // As the catalog does: the selection emptied and filled, then the grouped join, walked
    // from the selection (the planner would otherwise walk every link by category).
    sqlite3_exec(db, "BEGIN; DELETE FROM sel;", nullptr, nullptr, nullptr);
    for (std::int64_t id : ids) {
      sqlite3_bind_int64(fill, 1, id);
      sqlite3_step(fill);
      sqlite3_reset(fill);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    std::vector<std::pair<std::int64_t, int>> out;
    while (sqlite3_step(query) == SQLITE_ROW)
      out.emplace_back(sqlite3_column_int64(query, 0),
                       sqlite3_column_int(query, 1) == kSelected ? 2 : 1);
    sqlite3_reset(query);
    rows = int(out.size());
  }
  sqlite3_finalize(fill);
  sqlite3_finalize(query);
  if (rows == 0) abort();
  state.counters["categories"] = rows;
}
BENCHMARK(BM_Peer_CategoryStatusGroupBy)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
