// The Asset table on 100,000 assets: finding an asset by folder and name, reading a whole
// row by ID, and writing a typical photo's metadata (30 EXIF values over three side tables
// and three keywords) inside an optimisation bracket. The peer is SQLite with the same rows,
// indexes and writes in one transaction per batch, in WAL mode with synchronous NORMAL as a
// program keeping a catalog in it would run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "photo_fields.h"
#include "support/asset_catalog.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::bench;

namespace {

// Zero-based index i runs from 0 to 99,999; the row IDs looked up below are i + 1.
constexpr int kAssets = 100000;
// Folder IDs are 1 + i / 500, so 100,000 assets fill folders 1 to 200; asset 1234 lies in folder
// 3.
constexpr int kPerFolder = 500;
// Photos written in one run: one optimisation bracket, or one transaction of the peer.
constexpr int kPhotos = 5000;

const std::string& BenchDir() {
  // The leading :: is needed: with both using directives above, a plain bench would be ambiguous
  // between ::bench and catalog::bench.
  return ::bench::BenchDir("asset-bench");
}

std::string NameOf(int i) {
  // Adding 100000 keeps the number at six digits, so names have equal length and differ for each
  // i: 42 gives IMG_100042.JPG.
  return "IMG_" + std::to_string(100000 + i) + ".JPG";
}

CDBAssetTable* Assets(CDBConnectionCore& core) {
  return ::bench::AssetTable(core);
}

// The catalog with 100,000 assets, made once.
const std::string& Catalog() {
  // Built on the first call and then shared, so the benchmarks that only read it do not pay for
  // the 100,000 appends in their timed loops.
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    ::bench::AppendAssets(f, true, kAssets, [](int i, xbase::Table& t) {
      t.GetField("NAME")->AssignString(NameOf(i));
      // Integer division groups consecutive assets. The lookups recompute this same expression
      // from the index, so the two must change together.
      t.GetField("FOLDER_ID")->AssignDouble(1 + i / kPerFolder);
      ::bench::FillPhotoColumns(i, t);
    });
    return f;
  }();
  return folder;
}

std::vector<int> RandomPicks() {
  // The fixed seed gives the same picks on every call, so the catalog and the peer look up the
  // same assets in the same order.
  std::mt19937 random(11);
  std::vector<int> picks(4096);
  for (int& p : picks) p = int(random() % kAssets);
  return picks;
}

void BM_AssetFindByName(benchmark::State& state) {
  CDBConnectionCore core(nullptr);
  if (core.Connect(Catalog(), kConnNormal, false) != kDbOk) abort();
  CDBAssetTable* assets = Assets(core);
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    // The 4,096 picks are reused in a circle, since the library decides how many iterations to
    // run.
    const int pick = picks[i++ % picks.size()];
    // The name as stored: the tag folds case to find candidates, the stored name decides.
    const std::string name = NameOf(pick);
    std::int64_t id = 0;
    // A miss aborts the program, so a failed lookup can't be timed as a fast one.
    if (assets->FindByName(1 + pick / kPerFolder, name, id) != kDbOk) abort();
    benchmark::DoNotOptimize(id);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetFindByName)->MeasureProcessCPUTime();

void BM_AssetReadColumns(benchmark::State& state) {
  CDBConnectionCore core(nullptr);
  if (core.Connect(Catalog(), kConnNormal, false) != kDbOk) abort();
  CDBAssetTable* assets = Assets(core);
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    // Picks start at 0 and asset IDs at 1, hence the shift. The seek comes first because
    // ReadColumns takes no ID and reads the row the table stands on.
    if (assets->SeekAsset(1 + picks[i++ % picks.size()]) != kDbOk) abort();
    // A new record for each iteration, so no value carries over from the previous asset; making it
    // is part of the timed work.
    CDBAssetRec rec;
    if (assets->ReadColumns(rec, asset_column::kAllColumns, 0) != kDbOk) abort();
    benchmark::DoNotOptimize(rec.size);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetReadColumns)->MeasureProcessCPUTime();

void BM_AssetWriteFieldValues(benchmark::State& state) {
  // A fresh catalog for each run: repetitions never meet the one an earlier run left.
  static int run = 0;
  // The first run with argument 0 writes to write-0-1/, the next to write-0-2/.
  const std::string folder =
      BenchDir() + "/write-" + std::to_string(state.range(0)) + "-" + std::to_string(++run) + "/";
  {
    // The scope destroys the creating connection before the one being measured connects to the
    // same folder.
    CDBConnectionCore maker(nullptr);
    if (maker.CreateCatalog(folder, false, false) != kDbOk) abort();
  }
  CDBConnectionCore core(nullptr);
  if (core.Connect(folder, kConnNormal, false) != kDbOk) abort();
  CDBAssetTable* assets = Assets(core);
  auto* values = static_cast<CDBLookupValueItemTable*>(
      core.GetCatalog()->GetTable(TableSlot::kLookupValueItem));
  (void)values;
  // Prepared once, ahead of the timed loop; each photo then only fills its values from it.
  const Photo photo = PhotoFields(core);
  // The raw handle of the same table: rows are appended through it, and assets then works on the
  // row just added.
  xbase::Table* t = assets->GetDataHandle();
  if (core.StartOptimization(kOptimizeAssets) != kDbOk) abort();
  int n = 0;
  // The bracket's end (the writes it held back) is the last photo's work, as the peer's
  // COMMIT is: both sides are timed until their writes are handed to the files.
  for (auto _ : state) {
    t->AppendStart();
    t->Blank();
    t->GetField("NAME")->AssignString(NameOf(n));
    t->GetField("FOLDER_ID")->AssignDouble(1);
    if (t->Append() != 0) abort();
    // Nothing here assigns ASSET_ID, so it is read back after Append; AddListValues needs it to
    // tie the keywords to this photo.
    const std::int64_t id = assets->GetInt64("ASSET_ID");
    FieldValueSet set;
    // The increment turns n from the photo's index into the count of photos so far, which the
    // check at the end of the loop relies on.
    FillValues(photo, set, n++);
    // Starts empty for each photo and passes through WriteFieldValues before AddListValues uses
    // it, so those two calls must keep their order.
    CDBIDVector lists;
    if (assets->WriteFieldValues(set, lists) != kDbOk) abort();
    if (assets->AddListValues(id, lists, set) != kDbOk) abort();
    if (n == kPhotos) core.EndOptimization();
  }
  state.SetItemsProcessed(state.iterations());
}
// The iteration count must equal kPhotos: with fewer, the loop would never close the bracket, and
// with more, the later photos would be written after it had closed. The argument only goes into
// the folder's name.
BENCHMARK(BM_AssetWriteFieldValues)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Iterations(kPhotos)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

sqlite3* PeerDb() {
  // One connection, opened and filled on first use and shared by the three peer benchmarks.
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &d) != SQLITE_OK) abort();
    // The journal mode is set before BEGIN because SQLite can't switch to WAL inside a
    // transaction. The closing BEGIN puts all the inserts below into one transaction.
    sqlite3_exec(d,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
                 " filetype INTEGER, width INTEGER, height INTEGER, bpp INTEGER, pages INTEGER,"
                 " imagetype INTEGER, size REAL, crc INTEGER, sortorder INTEGER, attrs INTEGER,"
                 " rating INTEGER, readonly INTEGER, hidden INTEGER, audio INTEGER,"
                 " profile INTEGER, scanned INTEGER, modified REAL, created REAL, accessed REAL,"
                 " zavdate REAL, exifdate REAL, lastscan REAL, reccreated REAL, caption TEXT,"
                 " author TEXT, notes TEXT, ts REAL);"
                 "CREATE INDEX asset_name ON asset(upper(substr(name, 1, 240)));"
                 "CREATE INDEX asset_folder ON asset(folder);"
                 "CREATE TABLE exif(asset INTEGER PRIMARY KEY, v1, v2, v3, v4, v5, v6, v7, v8,"
                 " v9, v10, v11, v12, v13, v14, v15);"
                 "CREATE TABLE image(asset INTEGER PRIMARY KEY, v1, v2, v3, v4, v5, v6, v7, v8,"
                 " v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19, v20, v21, v22, v23);"
                 "CREATE TABLE gps(asset INTEGER PRIMARY KEY, v1, v2, v3, v4);"
                 "CREATE TABLE item(id INTEGER PRIMARY KEY, field INTEGER, asset INTEGER,"
                 " item INTEGER); CREATE INDEX item_asset ON item(asset, field);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d,
                       "INSERT INTO asset(name, folder, filetype, width, height, size, modified,"
                       " caption) VALUES(?, ?, 2, 6000, 4000, ?, ?, ?)",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const std::string name = NameOf(i), caption = "Caption " + std::to_string(i);
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 2, 1 + i / kPerFolder);
      // The remainder is taken before the sum: for i = 99,999, 1,299,987 % 999,983 is 300,004,
      // giving a size of 2,300,004.
      sqlite3_bind_double(ins, 3, 2000000 + i * 13 % 999983);
      sqlite3_bind_double(ins, 4, 43000.5 + i % 1500);
      // Every third asset has a caption. The others need an explicit NULL, because sqlite3_reset
      // keeps bindings and row 1 would otherwise repeat the caption of row 0.
      if (i % 3 == 0)
        sqlite3_bind_text(ins, 5, caption.c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(ins, 5);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void BM_SqliteFindByName(benchmark::State& state) {
  sqlite3* db = PeerDb();
  sqlite3_stmt* q = nullptr;
  // The left side repeats the expression of the asset_name index exactly; SQLite uses an
  // expression index only on such a match. The folder then decides among the rows found.
  sqlite3_prepare_v2(db,
                     "SELECT id FROM asset WHERE upper(substr(name, 1, 240)) = upper(?1)"
                     " AND folder = ?2 LIMIT 1",
                     -1, &q, nullptr);
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    const int pick = picks[i++ % picks.size()];
    const std::string name = NameOf(pick);
    sqlite3_bind_text(q, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(q, 2, 1 + pick / kPerFolder);
    if (sqlite3_step(q) != SQLITE_ROW) abort();
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    // A statement that has returned a row must be reset before it can be bound again, and the ID
    // is taken out before that.
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteFindByName)->MeasureProcessCPUTime();

void BM_SqliteReadRow(benchmark::State& state) {
  sqlite3* db = PeerDb();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM asset WHERE id = ?", -1, &q, nullptr);
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(q, 1, 1 + picks[i++ % picks.size()]);
    if (sqlite3_step(q) != SQLITE_ROW) abort();
    // Every column taken out, as the catalog fills its record.
    for (int c = 0; c < sqlite3_column_count(q); ++c) {
      // The type is asked before any value is fetched, since a conversion may change it. NULL
      // columns take the numeric branch and read as 0.
      if (sqlite3_column_type(q, c) == SQLITE_TEXT)
        benchmark::DoNotOptimize(std::string(
            reinterpret_cast<const char*>(sqlite3_column_text(q, c)), sqlite3_column_bytes(q, c)));
      else
        benchmark::DoNotOptimize(sqlite3_column_double(q, c));
    }
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteReadRow)->MeasureProcessCPUTime();

void BM_SqliteWritePhoto(benchmark::State& state) {
  sqlite3* db = PeerDb();
  sqlite3_stmt* asset = nullptr;
  sqlite3_stmt* side[3] = {};
  sqlite3_stmt* item = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO asset(name, folder) VALUES(?, 1)", -1, &asset, nullptr);
  // Each width must equal the number of v columns in its table, as the INSERT names no columns and
  // needs a value for each.
  const int widths[3] = {15, 23, 4};  // 42 columns for 30 values and their companions
  const char* tables[3] = {"exif", "image", "gps"};
  for (int s = 0; s < 3; ++s) {
    std::string sql = std::string("INSERT INTO ") + tables[s] + " VALUES(?";
    // One placeholder for the asset ID, then one per value: gps becomes VALUES(?, ?, ?, ?, ?).
    for (int c = 0; c < widths[s]; ++c) sql += ", ?";
    sql += ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &side[s], nullptr);
  }
  sqlite3_prepare_v2(db, "INSERT INTO item(field, asset, item) VALUES(?, ?, ?)", -1, &item,
                     nullptr);
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  int n = 0;
  for (auto _ : state) {
    const std::string name = NameOf(n++);
    sqlite3_bind_text(asset, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(asset);
    sqlite3_reset(asset);
    // Read before the next insert on this connection replaces it. The new ID is also the side
    // tables' primary key, so their rows can't collide.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    for (int s = 0; s < 3; ++s) {
      sqlite3_bind_int64(side[s], 1, id);
      // Parameter 1 holds the ID, so value c goes to c + 2. Every third value is text: for gps, c
      // = 0 and 3 are text, 1 and 2 integers.
      for (int c = 0; c < widths[s]; ++c)
        if (c % 3 == 0)
          sqlite3_bind_text(side[s], c + 2, "Camera maker text", -1, SQLITE_STATIC);
        else
          sqlite3_bind_int(side[s], c + 2, n % 1000);
      if (sqlite3_step(side[s]) != SQLITE_DONE) abort();
      sqlite3_reset(side[s]);
    }
    // Three keyword rows per photo, items 1 to 3 under the same field number, to match the three
    // keywords on the catalog's side.
    for (int k = 0; k < 3; ++k) {
      sqlite3_bind_int(item, 1, 22);
      sqlite3_bind_int64(item, 2, id);
      sqlite3_bind_int(item, 3, k + 1);
      sqlite3_step(item);
      sqlite3_reset(item);
    }
    // Committing inside the last iteration counts the commit in the measured time; n already
    // includes this photo.
    if (n == kPhotos) sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  }
  for (auto* s : side) sqlite3_finalize(s);
  sqlite3_finalize(asset);
  sqlite3_finalize(item);
  state.SetItemsProcessed(state.iterations());
}
// As on the catalog's side, the count must stay equal to kPhotos, or the COMMIT would not fall on
// the last photo.
BENCHMARK(BM_SqliteWritePhoto)
    ->MeasureProcessCPUTime()
    ->Iterations(kPhotos)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The shared catalog and the peer database are made on first use, so a run filtered to one side
// does not build the other's data.
BENCHMARK_MAIN();
