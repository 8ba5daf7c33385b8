// The asynchronous asset list over a generated catalog of 100,000 assets: the time from the
// request to its first batch of 500 at the callback, for a category search (with the
// category's descendants), a file-mask search and a folder search (with the folder's
// descendants), each of some ten to twenty thousand results. The peer is SQLite holding
// the same assets, folders and category links, timed to its first 500 rows of the
// comparable query in the faster of its equivalent forms (for the category set EXISTS or
// IN, chosen before the run), every column of each row taken out. Both report the whole process's
// CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/connection.h"
#include "catalog/storage/result_codes.h"
#include "foundation/threads/thread_lib.h"
#include "search_catalog.h"

using namespace catalog;
using namespace catalog::searchgen;

namespace {

constexpr int kAssets = 100000;
constexpr int kBatch = 500;
using Clock = std::chrono::steady_clock;

const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/query-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    // The catalog and the peer's file take some 170 MB: gone when the run ends (after the
    // connections, made later, have closed).
    static std::string made;  // outlives the handler, being made before it is registered
    made = templ;
    std::atexit([] { std::filesystem::remove_all(made); });
    return templ;
  }();
  return dir;
}

// The generated catalog and the three searches chosen from its model.
struct BenchCatalog {
  std::string folder;
  SearchModel model;
  std::int64_t category = 0, folderId = 0;
  std::set<std::int64_t> categoryTree, folderTree;
  std::string mask = "*.png";
  std::size_t categoryHits = 0, folderHits = 0, maskHits = 0;
};

// The member whose count lies nearest `target`.
template <class Count>
std::int64_t Nearest(const std::vector<std::int64_t>& ids, std::size_t target, Count count,
                     std::size_t& hits) {
  std::int64_t best = 0;
  std::size_t bestGap = ~std::size_t(0);
  for (std::int64_t id : ids) {
    const std::size_t n = count(id);
    const std::size_t gap = n > target ? n - target : target - n;
    if (gap < bestGap) {
      bestGap = gap;
      best = id;
      hits = n;
    }
  }
  return best;
}

const BenchCatalog& Catalog() {
  static const BenchCatalog made = [] {
    BenchCatalog c;
    c.folder = BenchDir() + "/catalog/";
    {
      CDBConnection conn;
      if (conn.CreateCatalog(c.folder, true, false) != kDbOk) abort();
      GenerateOptions options;
      options.seed = 43;
      options.assets = kAssets;
      if (Generate(conn, options, c.model) != kDbOk) abort();
    }
    std::vector<std::int64_t> categories, folders;
    for (const auto& [id, parent] : c.model.categoryParent) categories.push_back(id);
    for (const auto& [id, parent] : c.model.folderParent) folders.push_back(id);
    c.category = Nearest(
        categories, 20000,
        [&](std::int64_t id) {
          const std::set<std::int64_t> tree = c.model.CategoryTree(id);
          std::size_t n = 0;
          for (const auto& [assetId, a] : c.model.assets)
            for (std::int64_t cat : a.categories)
              if (tree.count(cat)) {
                ++n;
                break;
              }
          return n;
        },
        c.categoryHits);
    c.folderId = Nearest(
        folders, 10000,
        [&](std::int64_t id) {
          const std::set<std::int64_t> tree = c.model.FolderTree(id);
          std::size_t n = 0;
          for (const auto& [assetId, a] : c.model.assets) n += tree.count(a.folderId);
          return n;
        },
        c.folderHits);
    c.categoryTree = c.model.CategoryTree(c.category);
    c.folderTree = c.model.FolderTree(c.folderId);
    const std::vector<std::string> masks = CDBSearch::SplitFileMasks(c.mask);
    for (const auto& [assetId, a] : c.model.assets)
      c.maskHits += CDBSearch::MatchFileMasks(masks, a.name);
    foundation::ThreadLib::Init();
    if (DBClientStartup(nullptr) != 1) abort();
    return c;
  }();
  return made;
}

// One request's first batch: the time it reached the callback, and a stop answered there.
struct FirstBatch {
  std::mutex lock;
  std::condition_variable arrived;
  bool done = false;
  int rows = 0;
  Clock::time_point at;

  static std::int32_t Callback(void* self, const AsyncQueryStatus* status,
                               CollectionClass<CDBAssetRec>* batch, std::int32_t) {
    auto* f = static_cast<FirstBatch*>(self);
    const Clock::time_point now = Clock::now();
    std::lock_guard g(f->lock);
    if (!f->done) {
      f->done = true;
      f->at = now;
      f->rows = status->code == kClientOk && batch ? batch->GetCount() : -1;
    }
    delete batch;
    f->arrived.notify_all();
    return 1;  // the first batch is all a screen needs
  }
};

enum Kind { kCategory = 0, kMask = 1, kFolder = 2 };

// One request to its first batch: the seconds from the request to the callback. The
// cancelled query gives its connection back before this returns.
double TimeFirstBatch(const BenchCatalog& c, Kind kind) {
  CConnectionManager& manager = CConnectionManager::Instance();
  const std::int64_t category = c.category, folder = c.folderId;
  FirstBatch first;
  const Clock::time_point start = Clock::now();
  int rc = kClientOk;
  auto* db = new CLocalDatabase(c.folder);
  switch (kind) {
    case kCategory:
      rc = DBAsyncGetAssetList(db, &FirstBatch::Callback, &first, nullptr, nullptr, 0, &category, 1,
                               nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                               kSearchCategoryDescendants, nullptr, 0, nullptr);
      break;
    case kMask:
      rc = DBAsyncGetAssetList(db, &FirstBatch::Callback, &first, c.mask.c_str(), nullptr, 0,
                               nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                               nullptr, 0, nullptr);
      break;
    case kFolder:
      rc = DBAsyncGetAssetList(db, &FirstBatch::Callback, &first, nullptr, &folder, 1, nullptr, 0,
                               nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                               kSearchFolderDescendants, nullptr, 0, nullptr);
      break;
  }
  if (rc != kClientOk) abort();
  std::unique_lock g(first.lock);
  first.arrived.wait(g, [&] { return first.done; });
  if (first.rows != kBatch) abort();
  const double seconds = std::chrono::duration<double>(first.at - start).count();
  g.unlock();
  // Polled at rest: the bench's own thread spinning would count as the program's CPU time.
  while (manager.LiveCount() != manager.IdleCount())
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  return seconds;
}

void BM_AsyncFirstBatch(benchmark::State& state) {
  const BenchCatalog& c = Catalog();
  const Kind kind = Kind(state.range(0));
  // The first request of the run opens the catalog's connection, which every later one
  // takes from the pool: that opening is not a query's time, and is left out.
  static const bool opened = (TimeFirstBatch(c, kind), true);
  (void)opened;
  for (auto _ : state) state.SetIterationTime(TimeFirstBatch(c, kind));
  state.counters["results"] = double(kind == kCategory ? c.categoryHits
                                     : kind == kMask   ? c.maskHits
                                                       : c.folderHits);
}
BENCHMARK(BM_AsyncFirstBatch)
    ->MeasureProcessCPUTime()
    ->ArgName("category0_mask1_folder2")
    ->Arg(kCategory)
    ->Arg(kMask)
    ->Arg(kFolder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

sqlite3* PeerDb() {
  static sqlite3* db = [] {
    const BenchCatalog& c = Catalog();
    sqlite3* d = nullptr;
    if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
                 " filetype INTEGER, crc INTEGER);"
                 "CREATE INDEX asset_folder ON asset(folder);"
                 "CREATE TABLE catjoin(cat INTEGER, asset INTEGER);"
                 "CREATE INDEX catjoin_cat ON catjoin(cat, asset);"
                 "CREATE INDEX catjoin_asset ON catjoin(asset, cat);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* asset = nullptr;
    sqlite3_stmt* link = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO asset VALUES(?, ?, ?, ?, ?)", -1, &asset, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO catjoin VALUES(?, ?)", -1, &link, nullptr);
    for (const auto& [id, a] : c.model.assets) {
      sqlite3_bind_int64(asset, 1, id);
      sqlite3_bind_text(asset, 2, a.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(asset, 3, a.folderId);
      sqlite3_bind_int64(asset, 4, a.fileTypeId);
      sqlite3_bind_int64(asset, 5, a.crc);
      sqlite3_step(asset);
      sqlite3_reset(asset);
      for (std::int64_t cat : a.categories) {
        sqlite3_bind_int64(link, 1, cat);
        sqlite3_bind_int64(link, 2, id);
        sqlite3_step(link);
        sqlite3_reset(link);
      }
    }
    sqlite3_finalize(asset);
    sqlite3_finalize(link);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

std::string IdList(const std::set<std::int64_t>& ids) {
  std::string out;
  for (std::int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

// The peer's first batch of `sql`: every column of each row taken out, as the catalog fills
// its records.
void PeerFirstBatch(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) abort();
  int rows = 0;
  while (rows < kBatch && sqlite3_step(stmt) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
    benchmark::DoNotOptimize(
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                    std::size_t(sqlite3_column_bytes(stmt, 1))));
    for (int column = 2; column < 5; ++column)
      benchmark::DoNotOptimize(sqlite3_column_int64(stmt, column));
    ++rows;
  }
  sqlite3_finalize(stmt);
  if (rows != kBatch) abort();
}

// Of equivalent forms of one query, the one SQLite answers soonest (timed before the run).
std::string FasterForm(sqlite3* db, const std::vector<std::string>& forms) {
  std::string best;
  double bestSeconds = 0;
  for (const std::string& sql : forms) {
    PeerFirstBatch(db, sql);  // warm
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 5; ++i) PeerFirstBatch(db, sql);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (best.empty() || seconds < bestSeconds) best = sql, bestSeconds = seconds;
  }
  return best;
}

void BM_SqliteFirstBatch(benchmark::State& state) {
  const BenchCatalog& c = Catalog();
  sqlite3* db = PeerDb();
  const Kind kind = Kind(state.range(0));
  const std::string columns = "SELECT a.id, a.name, a.folder, a.filetype, a.crc FROM asset a";
  const std::string categories = IdList(c.categoryTree), folders = IdList(c.folderTree);
  const std::string sql =
      kind == kCategory
          ? FasterForm(db, {columns +
                                " WHERE EXISTS (SELECT 1 FROM catjoin j WHERE j.asset = a.id"
                                " AND j.cat IN (" +
                                categories + "))",
                            columns + " WHERE a.id IN (SELECT asset FROM catjoin WHERE cat IN (" +
                                categories + "))"})
      : kind == kMask ? columns + " WHERE a.name LIKE '%.png'"
                      : columns + " WHERE a.folder IN (" + folders + ")";
  state.SetLabel(kind == kCategory && sql.find("EXISTS") != std::string::npos ? "EXISTS" : "");
  for (auto _ : state) PeerFirstBatch(db, sql);
}
BENCHMARK(BM_SqliteFirstBatch)
    ->MeasureProcessCPUTime()
    ->ArgName("category0_mask1_folder2")
    ->Arg(kCategory)
    ->Arg(kMask)
    ->Arg(kFolder)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
