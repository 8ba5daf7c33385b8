// Thumbnails and category links: storing 10,000 thumbnails of about 6 KB (each add tests
// for the asset's thumbnail first), reading them back in one batch, linking 10,000 assets to
// a category, and rebuilding a table of 100,000 thumbnails (of 1 KB, to keep the files of
// the run small). The peer is SQLite with the same rows, a unique index where the catalog
// tests for a duplicate, one transaction per thumbnail stored, one per list of links, and
// the rebuild as a copy into a new table swapped in within one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "support/asset_catalog.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

constexpr int kAssets = 10000;
// A count of its own means a catalog of its own, so the rebuild never touches the thumbnails of
// the smaller benchmarks.
constexpr int kRebuildAssets = 100000;
constexpr std::size_t kThumbBytes = 6 * 1024;
constexpr std::size_t kRebuildBytes = 1024;

// Removed when the run ends (the rebuild's tables alone take a gigabyte).
const std::string& BenchDir() {
  return ::bench::BenchDir("thumb-bench");
}

// The same seed and size give the same bytes. Seed 1 starts 131, 138, 145; the pattern repeats
// after 256 bytes, and the seed shifts where it begins.
std::string Image(int seed, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char((seed * 131 + int(i) * 7) & 0xff);
  return bytes;
}

// Does nothing and answers true wherever an answer is due, so BM_ThumbRebuild times the work on
// the table without any display.
class SilentProgress : public QueueProgress {
 public:
  void Start(int, int, int, int) override {}
  bool SetText(const std::string&) override { return true; }
  bool SetTextAndStep(const std::string&, int) override { return true; }
  bool Step(int) override { return true; }
  void Finish() override {}
};

// A catalog of `count` assets, made once per count; the connection stays open.
CDBConnectionCore& Catalog(int count) {
  static std::map<int, std::unique_ptr<CDBConnectionCore>> made;
  // A reference to the map's own slot, empty on the first call for a count, so the assignment
  // below stores the connection in the map. References into a std::map stay valid when another
  // count is added later.
  std::unique_ptr<CDBConnectionCore>& core = made[count];
  if (core) return *core;
  core = std::make_unique<CDBConnectionCore>(nullptr);
  const std::string folder = BenchDir() + "/catalog" + std::to_string(count) + "/";
  if (core->CreateCatalog(folder, true, false) != kDbOk) abort();
  auto* assets = static_cast<CDBAssetTable*>(core->GetCatalog()->GetTable(TableSlot::kAsset));
  // The rows are written straight to the data table and not through AddRecord, inside one
  // optimisation bracket, as this is preparation and not what is measured.
  xbase::Table* t = assets->GetDataHandle();
  core->StartOptimization(kOptimizeAssets);
  for (int i = 0; i < count; ++i) {
    t->AppendStart();
    // Clears the new row before its fields are assigned; the assignments must lie between
    // AppendStart and Append, which writes the row.
    t->Blank();
    t->GetField("NAME")->AssignString("IMG_" + std::to_string(i) + ".JPG");
    // 500 assets share a folder id: rows 0 to 499 get 1, and row 9,999 gets 20.
    t->GetField("FOLDER_ID")->AssignDouble(1 + i / 500);
    if (t->Append() != 0) abort();
  }
  core->EndOptimization();
  return *core;
}

// The width, height and quality are the same numbers that InsertThumbs writes into the peer's
// rows.
CDBThumbnailRec Thumb(std::int64_t assetId, const std::string& bytes) {
  CDBThumbnailRec rec;
  rec.assetId = assetId;
  rec.width = 160;
  rec.height = 120;
  rec.quality = 80;
  rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
  return rec;
}

void BM_ThumbStore(benchmark::State& state) {
  CDBConnectionCore& core = Catalog(kAssets);
  const std::string bytes = Image(1, kThumbBytes);
  // Raised before each use, so the first table is for definition 1001 and no iteration meets a
  // table that is already filled. Definition 1 belongs to the read and rebuild benchmarks.
  static std::int64_t definition = 1000;
  for (auto _ : state) {
    // Creating and opening the table is not timed. The timed part is building each record and
    // adding it, and also the destruction of the table object at the end of the iteration.
    state.PauseTiming();
    CDBThumbTable table(&core);
    if (table.CreateForDefinition(++definition) != kDbOk) abort();
    if (table.OpenForDefinition(definition, false) != kDbOk) abort();
    state.ResumeTiming();
    for (int i = 1; i <= kAssets; ++i) {
      CDBThumbnailRec rec = Thumb(i, bytes);
      if (table.AddRecord(rec) != kDbOk) abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
// Three iterations store 30,000 thumbnails, about 61 MB of image data for each table. The fixed
// count keeps the library from adding more tables to reach a minimum time.
BENCHMARK(BM_ThumbStore)->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Filled on the first call only; a repetition gets the same table and adds nothing twice. The
// pointer comes from the catalog, which stays open in Catalog, and is not deleted here.
CDBThumbTable& Filled() {
  static CDBThumbTable* table = [] {
    CDBConnectionCore& core = Catalog(kAssets);
    auto* t = core.GetCatalog()->GetThumbTable(1);
    const std::string bytes = Image(2, kThumbBytes);
    for (int i = 1; i <= kAssets; ++i) {
      CDBThumbnailRec rec = Thumb(i, bytes);
      if (t->AddRecord(rec) != kDbOk) abort();
    }
    return t;
  }();
  return *table;
}

void BM_ThumbGetBatch(benchmark::State& state) {
  CDBThumbTable& table = Filled();
  std::vector<CDBThumbnailRec> batch(kAssets);
  // The asset ids are the keys of the request, 1 to 10,000 as stored by Filled. GetBatch fills in
  // the rest, and the same records are reused by each iteration.
  for (int i = 0; i < kAssets; ++i) batch[std::size_t(i)].assetId = i + 1;
  if (table.GetBatch(batch.data(), kAssets) != kDbOk) abort();  // warm
  for (auto _ : state) {
    if (table.GetBatch(batch.data(), kAssets) != kDbOk) abort();
    benchmark::DoNotOptimize(batch.back().GetSize());
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_ThumbGetBatch)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_AddAssetsToCategory(benchmark::State& state) {
  CDBConnectionCore& core = Catalog(kAssets);
  auto* roots =
      static_cast<CDBCategoryRootTable*>(core.GetCatalog()->GetTable(TableSlot::kCategoryRoot));
  auto* cats = static_cast<CDBCategoryTable*>(core.GetCatalog()->GetTable(TableSlot::kCategory));
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(
      core.GetCatalog()->GetTable(TableSlot::kJoinCategoryAsset));
  // The first link list entry is asset 1, the last asset 10,000; it is built once, outside the
  // timing.
  std::vector<std::int64_t> ids(kAssets);
  for (int i = 0; i < kAssets; ++i) ids[std::size_t(i)] = i + 1;
  static int n = 0;  // a new tree for every run, repetitions included
  for (auto _ : state) {
    state.PauseTiming();
    // The order is fixed by the ids: the category needs the id of the root just added, and the
    // links need the id of the category. A new category each time means no asset is linked to it
    // yet, so every iteration adds the full number of links.
    CDBCategoryRootRec root;
    root.name = "Tree " + std::to_string(++n);
    if (roots->AddRecord(root) != kDbOk) abort();
    CDBCategoryRec cat;
    cat.name = root.name;
    cat.rootId = root.id;
    if (cats->AddRecord(0, cat, false) != kDbOk) abort();
    state.ResumeTiming();
    if (links->AddAssetsToCategory(cat.id, ids.data(), kAssets) != kDbOk) abort();
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_AddAssetsToCategory)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ThumbRebuild(benchmark::State& state) {
  CDBConnectionCore& core = Catalog(kRebuildAssets);
  CDBThumbTable* table = core.GetCatalog()->GetThumbTable(1);
  // Filled once: a repetition rebuilds the same 100,000 thumbnails.
  static const bool filled = [&] {
    const std::string bytes = Image(3, kRebuildBytes);
    xbase::Table* t = table->GetDataHandle();
    // One lock is held over the whole fill, and UnlockAll must follow with the result once the
    // last record is appended.
    t->LockAll();
    for (int i = 1; i <= kRebuildAssets; ++i)
      if (table->AppendRecord(Thumb(i, bytes)) != kDbOk) abort();
    table->UnlockAll(kDbOk);
    return true;
  }();
  benchmark::DoNotOptimize(filled);
  SilentProgress progress;
  for (auto _ : state) {
    // The table keeps its 100,000 thumbnails, so the item count below holds for each rebuild.
    if (table->Rebuild(0, &progress) != kDbOk) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRebuildAssets);
}
BENCHMARK(BM_ThumbRebuild)->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- peer

sqlite3* Peer() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &d) != SQLITE_OK) abort();
    // UNIQUE(cat, asset) creates the index that INSERT OR IGNORE checks when links are added.
    sqlite3_exec(d,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE link (id INTEGER PRIMARY KEY, cat INTEGER, asset INTEGER,"
                 " sort INTEGER, UNIQUE(cat, asset));",
                 nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// The name is joined into the SQL because a table name cannot be a bound parameter. UNIQUE on the
// asset gives an index that serves both the duplicate test on insert and the lookups of
// BM_SqliteThumbGetBatch. A name already in use makes the statement fail and the run abort.
void CreateThumbTable(sqlite3* db, const std::string& name) {
  const std::string sql = "CREATE TABLE " + name +
                          " (id INTEGER PRIMARY KEY, asset INTEGER UNIQUE, image BLOB, crc "
                          "INTEGER, size INTEGER, width INTEGER, height INTEGER, quality INTEGER)";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// With eachInTransaction no BEGIN is sent, and SQLite commits each INSERT by itself; otherwise the
// whole fill is one transaction. The table must exist before the call, as the statement is
// prepared against it.
void InsertThumbs(sqlite3* db, const std::string& name, int count, const std::string& bytes,
                  bool eachInTransaction) {
  sqlite3_stmt* ins = nullptr;
  const std::string sql = "INSERT INTO " + name +
                          " (asset, image, crc, size, width, height, quality) VALUES (?, ?, 0, ?, "
                          "160, 120, 80)";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &ins, nullptr);
  if (!eachInTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i <= count; ++i) {
    sqlite3_bind_int64(ins, 1, i);
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so they must stay
    // unchanged until the loop is done.
    sqlite3_bind_blob(ins, 2, bytes.data(), int(bytes.size()), SQLITE_STATIC);
    sqlite3_bind_int(ins, 3, int(bytes.size()));
    if (sqlite3_step(ins) != SQLITE_DONE) abort();
    sqlite3_reset(ins);
  }
  if (!eachInTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(ins);
}

void BM_SqliteThumbStore(benchmark::State& state) {
  sqlite3* db = Peer();
  const std::string bytes = Image(1, kThumbBytes);
  static int n = 0;  // a new table for every run, repetitions included
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = "thumb" + std::to_string(++n);
    CreateThumbTable(db, name);
    state.ResumeTiming();
    // Preparing and finalizing the INSERT falls inside the timing, but just once for 10,000 rows.
    InsertThumbs(db, name, kAssets, bytes, true);
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_SqliteThumbStore)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_SqliteThumbGetBatch(benchmark::State& state) {
  sqlite3* db = Peer();
  static const bool filled = [&] {
    CreateThumbTable(db, "thumbread");
    InsertThumbs(db, "thumbread", kAssets, Image(2, kThumbBytes), false);
    // Read from the database file, not through the log the stores before left behind.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    return true;
  }();
  benchmark::DoNotOptimize(filled);
  sqlite3_stmt* q = nullptr;
  // One prepared query is run per asset, where the catalog answers all 10,000 in a single GetBatch
  // call.
  sqlite3_prepare_v2(db,
                     "SELECT id, image, width, height, quality, crc FROM thumbread WHERE asset = ?",
                     -1, &q, nullptr);
  std::vector<std::string> images(kAssets);
  for (auto _ : state) {
    for (int i = 1; i <= kAssets; ++i) {
      sqlite3_bind_int64(q, 1, i);
      if (sqlite3_step(q) != SQLITE_ROW) abort();
      // The blob has to be copied before the reset, since SQLite's pointer is valid only until
      // then. The strings keep their storage between iterations, so later passes need no new
      // allocation for the same size.
      images[std::size_t(i - 1)].assign(static_cast<const char*>(sqlite3_column_blob(q, 1)),
                                        std::size_t(sqlite3_column_bytes(q, 1)));
      sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(images.back().size());
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_SqliteThumbGetBatch)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SqliteAddAssetsToCategory(benchmark::State& state) {
  sqlite3* db = Peer();
  sqlite3_stmt* ins = nullptr;
  // A pair already present would be skipped and still end in SQLITE_DONE. As the category number
  // is new in each iteration, all 10,000 rows are really inserted.
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO link (cat, asset, sort) VALUES (?, ?, 0)", -1, &ins,
                     nullptr);
  static int cat = 0;  // a new category for every run, repetitions included
  for (auto _ : state) {
    ++cat;
    // Takes the write lock at once instead of at the first INSERT; the whole list is then one
    // commit.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 1; i <= kAssets; ++i) {
      sqlite3_bind_int(ins, 1, cat);
      sqlite3_bind_int64(ins, 2, i);
      if (sqlite3_step(ins) != SQLITE_DONE) abort();
      sqlite3_reset(ins);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(ins);
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_SqliteAddAssetsToCategory)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_SqliteThumbRebuild(benchmark::State& state) {
  sqlite3* db = Peer();
  // The fill happens once, before the timed loop, and a repetition goes on with the table the last
  // rebuild left.
  static const bool filled = [&] {
    CreateThumbTable(db, "big");
    InsertThumbs(db, "big", kRebuildAssets, Image(3, kRebuildBytes), false);
    return true;
  }();
  benchmark::DoNotOptimize(filled);
  for (auto _ : state) {
    // The new table is created inside the timing but before the transaction. Its name is free
    // again in each pass, because the rename at the end has turned the previous one into big.
    CreateThumbTable(db, "bignew");
    // Rows are copied in asset order without their id, so they are numbered afresh from 1. The old
    // table must be dropped before the rename, as two tables cannot share a name.
    const char* sql =
        "BEGIN IMMEDIATE;"
        "INSERT INTO bignew (asset, image, crc, size, width, height, quality)"
        " SELECT asset, image, crc, size, width, height, quality FROM big ORDER BY asset;"
        "DROP TABLE big; ALTER TABLE bignew RENAME TO big; COMMIT;";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRebuildAssets);
}
BENCHMARK(BM_SqliteThumbRebuild)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
