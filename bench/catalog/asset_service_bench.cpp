// The asset service over a catalog of 100,000 assets in folders of 10,000: one folder read
// as records (every column and five field values) and as browse rows (eleven named
// columns), all of it and its first screen of 500; 10,000 scanned records written back in
// an optimisation bracket; and a folder of 10,000 assets deleted with two thumbnails, three
// keywords and a category each. The peer is SQLite with the same rows and indexes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/services/connection.h"
#include "catalog/services/interfaces.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "photo_fields.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

// kPerFolder has to divide kAssets, so that each of the ten folders holds exactly 10,000 assets;
// the benchmarks abort on any other count.
constexpr int kAssets = 100000;
constexpr int kPerFolder = 10000;
constexpr int kFolders = kAssets / kPerFolder;
// The read folder and the deleted folder are different ones, and only the deleted one is given
// thumbnails, keywords and category links. The reads are therefore of assets without any of these.
constexpr int kReadFolder = 3;
constexpr int kDeleteFolder = 5;
constexpr int kFirstScreen = 500;
constexpr std::size_t kThumbBytes = 4 * 1024;

// The first call makes the directory and points both environment variables into it. Catalog() and
// PeerPath() build their paths from it, so the variables are in place before either opens
// anything.
const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    // The old TMPDIR value has to be copied here, before the setenv below replaces it.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/asset-service-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

// Neighbouring assets go to different folders: indexes 4, 14 and 24 belong to folder 5. Reading or
// deleting a folder thus touches records spread over the whole table.
int FolderOf(int i) {
  return 1 + i % kFolders;
}

// The cast is not checked, so the caller has to name the record table that belongs to the slot.
template <class T>
T* TableOf(CDBConnectionCore& core, TableSlot slot) {
  return static_cast<T*>(core.GetCatalog()->GetTable(slot));
}

// The content depends on the seed alone, which gives both engines identical images. Seed 4 starts
// with 524 & 0xff = 12, then 531 & 0xff = 19.
std::string ThumbImage(int seed) {
  std::string bytes(kThumbBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((seed * 131 + int(i) * 7) & 0xff);
  return bytes;
}

// The catalog, made once: the assets, and for the folder that is deleted its thumbnails,
// keywords and category links.
const std::string& Catalog() {
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != kDbOk) abort();
    // The keyword field and the keyword IDs taken from here are what the value rows further down
    // refer to, so this has to come before them.
    const bench::Photo photo = bench::PhotoFields(core);
    auto* assets = TableOf<CDBAssetTable>(core, TableSlot::kAsset);
    xbase::Table* t = assets->GetDataHandle();
    // One bracket covers both the asset appends and the category links, hence the two flags. It
    // stays open until everything below has been added.
    core.StartOptimization(kOptimizeAssets | kOptimizeCategories);
    for (int i = 0; i < kAssets; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t->GetField("FOLDER_ID")->AssignDouble(FolderOf(i));
      t->GetField("FILE_TP_ID")->AssignDouble(2);
      t->GetField("WIDTH")->AssignDouble(4000);
      t->GetField("HEIGHT")->AssignDouble(3000);
      // Ratings run through 0 to 5 in turn, and the peer's rows get the same ones.
      t->GetField("RATING")->AssignDouble(i % 6);
      if (t->Append() != 0) abort();
    }
    auto* values = TableOf<CDBLookupValueItemTable>(core, TableSlot::kLookupValueItem);
    auto* links = TableOf<CDBJoinCategoryAssetTable>(core, TableSlot::kJoinCategoryAsset);
    // The records are added from the top down, as each needs the ID of the one before: the root's
    // ID goes into the category, and the category's ID into every link.
    CDBCategoryRootRec root;
    root.name = "Bench";
    if (TableOf<CDBCategoryRootTable>(core, TableSlot::kCategoryRoot)->AddRecord(root) != kDbOk)
      abort();
    CDBCategoryRec category;
    category.name = "Bench";
    category.rootId = root.id;
    if (TableOf<CDBCategoryTable>(core, TableSlot::kCategory)->AddRecord(0, category, false) !=
        kDbOk)
      abort();
    std::vector<CDBThumbTable*> thumbs;
    // There is one thumbnail table for each definition, and each needs an optimisation bracket of
    // its own besides the core's.
    for (const CDBThumbDefnRec& d : core.GetCatalog()->ThumbDefinitions()) {
      thumbs.push_back(core.GetCatalog()->GetThumbTable(d.id));
      if (thumbs.back()->StartOptimization(true) != kDbOk) abort();
    }
    for (int i = 0; i < kAssets; ++i) {
      if (FolderOf(i) != kDeleteFolder) continue;
      // An asset's ID is its index plus one, as the assets were appended in order to a new table.
      // FolderIds() and the peer count on the same rule.
      const std::int64_t id = i + 1;
      for (CDBThumbTable* table : thumbs) {
        CDBThumbnailRec rec;
        rec.assetId = id;
        // The string is kept alive until AppendRecord has returned, because SetData is given just
        // a pointer and a length.
        const std::string image = ThumbImage(i);
        rec.SetData(image.data(), std::uint32_t(image.size()));
        if (table->AppendRecord(rec) != kDbOk) abort();
      }
      for (std::int64_t word : photo.keywords) {
        CDBLookupValueItemRec v;
        v.assetId = id;
        v.fieldSetFieldId = photo.keywordField;
        v.lookupItemId = word;
        if (values->AddRecord(v) != kDbOk) abort();
      }
      CDBJoinCategoryAssetRec link;
      link.assetId = id;
      link.categoryId = category.id;
      if (links->AddRecord(link, false) != kDbOk) abort();
    }
    // The thumbnail tables' brackets are closed first, inside the core's.
    for (CDBThumbTable* table : thumbs) table->EndOptimization();
    core.EndOptimization();
    return f;
  }();
  return folder;
}

// This connects through the service layer, not through the bare core that Catalog() uses to fill
// the tables. A failed connect ends the run, so the benchmarks need not check for it.
struct Open {
  CDBConnection conn;
  explicit Open(const std::string& folder) {
    if (conn.Connect(folder, kConnNormal) != kDbOk) abort();
  }
  CDBAssetInterface* Assets() const { return conn.GetAssetInterface(); }
};

// The IDs are worked out from FolderOf() without asking the catalog, so the lookup is no part of a
// measurement. Folder 3 gives 3, 13, 23 and so on up to 99,993, in ascending order; its first
// screen of 500 ends at 4,993.
std::vector<std::int64_t> FolderIds(int folder) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < kAssets; ++i)
    if (FolderOf(i) == folder) ids.push_back(i + 1);
  return ids;
}

// Five metadata fields of a photo, and the eleven browse columns by field ID.
std::vector<std::int64_t> FiveFields(CDBConnection& conn) {
  const bench::Photo photo = bench::PhotoFields(*conn.Core());
  std::vector<std::int64_t> ids;
  // The field list has to hold at least five entries, since the index is not checked.
  for (std::size_t i = 0; i < 5; ++i) ids.push_back(photo.fields[i].first);
  return ids;
}

std::vector<std::int64_t> BrowseColumns(CDBConnection& conn) {
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  if (conn.GetFieldSetInterface()->GetFieldSetFieldList(0, &all) != kDbOk) abort();
  // A column is found by its name, and the test for side table 0 keeps out a field of the same
  // name that lives in a side table. GetFirst starts the shared list again on each call, so the
  // order of the lookups does not matter. An unknown name ends the run instead of giving a wrong
  // ID.
  auto byColumn = [&](const char* column) -> std::int64_t {
    for (auto* f = all.GetFirst(); f; f = all.GetNext())
      if (f->columnName == column && f->sideTableId == 0) return f->id;
    abort();
  };
  return {byColumn("SIZE"),      byColumn("FTMODIFIED"), byColumn("EXIFDATE"), byColumn("NOTES"),
          byColumn("RATING"),    byColumn("WIDTH"),      byColumn("HEIGHT"),   byColumn("BPP"),
          byColumn("NUM_PAGES"), byColumn("ATTRS"),      byColumn("CRC")};
}

void ReadRecords(benchmark::State& state, int count) {
  Open c(Catalog());
  const std::vector<std::int64_t> ids = FolderIds(kReadFolder);
  const std::vector<std::int64_t> fields = FiveFields(c.conn);
  auto run = [&] {
    // The collection is local to the lambda, so building and releasing the records are both timed.
    // Only the first count IDs are passed, which is how one function serves the full folder and
    // the first screen.
    AssetCollection out;
    if (c.Assets()->GetAssetInfo(ids.data(), count, fields.data(), int(fields.size()), &out) !=
        kDbOk)
      abort();
    // A single missing asset would make the run look faster, so the count is checked each time.
    if (out.GetCount() != count) abort();
  };
  run();  // warm
  for (auto _ : state) run();
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_GetAssetInfoFolder(benchmark::State& state) {
  ReadRecords(state, kPerFolder);
}
BENCHMARK(BM_GetAssetInfoFolder)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_GetAssetInfoFirstScreen(benchmark::State& state) {
  ReadRecords(state, kFirstScreen);
}
BENCHMARK(BM_GetAssetInfoFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void ReadBrowseRows(benchmark::State& state, int count) {
  Open c(Catalog());
  const std::vector<std::int64_t> ids = FolderIds(kReadFolder);
  const std::vector<std::int64_t> columns = BrowseColumns(c.conn);
  auto run = [&] {
    RecordPtrVector<CDBAssetBasicRec> rows;
    // This marks the vector as the owner of its rows. As it is made anew for each run, their
    // release falls within the measured time.
    rows.ownsRecords = true;
    if (c.Assets()->GetAssetBasicInfo(ids.data(), count, columns.data(), int(columns.size()),
                                      &rows) != kDbOk)
      abort();
    if (rows.GetCount() != count) abort();
  };
  run();  // warm
  for (auto _ : state) run();
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_GetAssetBasicInfoFolder(benchmark::State& state) {
  ReadBrowseRows(state, kPerFolder);
}
BENCHMARK(BM_GetAssetBasicInfoFolder)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_GetAssetBasicInfoFirstScreen(benchmark::State& state) {
  ReadBrowseRows(state, kFirstScreen);
}
BENCHMARK(BM_GetAssetBasicInfoFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What a rescan of a folder writes back for each file.
void BM_UpdateAssetsScanned(benchmark::State& state) {
  Open c(Catalog());
  const std::vector<std::int64_t> ids = FolderIds(kReadFolder);
  // The records are allocated once and filled again in every round; filling them is timed, as the
  // peer's binding of values is.
  std::vector<CDBAssetRec> records(ids.size());
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CDBAssetRec& r = records[i];
      r.id = ids[i];
      // Adding the round changes the value each time: the first asset gets 3,000,001 in round 1
      // and 3,000,002 in round 2. No round writes back the size that the one before it stored.
      r.size = 3'000'000 + double(i) + round;
      r.width = 4000;
      r.height = 3000;
      r.bpp = 24;
      r.ftModified.SetToNow();
      r.lastScanComplete = r.ftModified;
      // The mask names exactly the six columns set above. A further field assigned here needs its
      // flag as well.
      r.columnMask = kAssetMaskSize | kAssetMaskWidth | kAssetMaskHeight | kAssetMaskBpp |
                     kAssetMaskFtModified | kAssetMaskLastScanComplete;
    }
    // Opening and closing the bracket are timed too, so work put off until its end is counted.
    if (c.conn.StartOptimization(kOptimizeAssets) != kDbOk) abort();
    int missing = 0;
    // This writes to the shared catalog and not to a copy. Later benchmarks still find what they
    // expect, as IDs and folders stay the same and the deleted folder is not touched.
    if (c.Assets()->UpdateAssets(records.data(), int(records.size()), &missing, false) != kDbOk)
      abort();
    // A count of missing assets other than zero would mean that some IDs were not found and less
    // work was done than reported.
    if (c.conn.EndOptimization() != kDbOk || missing != 0) abort();
  }
  state.SetItemsProcessed(state.iterations() * kPerFolder);
}
BENCHMARK(BM_UpdateAssetsScanned)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_DeleteAssetsByFolderID(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Deleting uses up the data, so each iteration works on a fresh copy, and Catalog() itself
    // stays whole for the next one.
    const std::string to = BenchDir() + "/delete" + std::to_string(round++) + "/";
    std::filesystem::copy(Catalog(), to);
    {
      Open c(to);
      // Copying and connecting are done by now, so the time covers the delete call alone.
      state.ResumeTiming();
      if (c.Assets()->DeleteAssetsByFolderID(kDeleteFolder) != kDbOk) abort();
      state.PauseTiming();
      AssetCollection left;
      // With the timer stopped, the folder is listed again and has to be empty.
      if (TableOf<CDBAssetTable>(*c.conn.Core(), TableSlot::kAsset)
                  ->GetAssetsInFolder(kDeleteFolder, true, left) != kDbOk ||
          left.GetCount() != 0)
        abort();
    }
    // The block above has ended, so the connection is closed before its files are removed.
    std::filesystem::remove_all(to);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPerFolder);
}
// Two fixed iterations: left to itself the library would go by the timed part and repeat the
// untimed copying as often as it liked.
BENCHMARK(BM_DeleteAssetsByFolderID)
    ->MeasureProcessCPUTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

void Exec(sqlite3* d, const char* sql) {
  if (sqlite3_exec(d, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// The file is built once, committed and closed before its path is handed out. That lets PeerDb()
// open it and BM_SqliteDeleteFolder copy it as a complete database.
const std::string& PeerPath() {
  static const std::string path = [] {
    const std::string p = BenchDir() + "/peer.db";
    sqlite3* d = nullptr;
    if (sqlite3_open(p.c_str(), &d) != SQLITE_OK) abort();
    // Thumbnails are split into two tables, as the catalog keeps one table per definition. The
    // closing BEGIN puts all the inserts below into one transaction.
    Exec(d,
         "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
         " filetype INTEGER, size REAL, ftmodified REAL, exifdate REAL, notes TEXT,"
         " rating INTEGER, width INTEGER, height INTEGER, bpp INTEGER, pages INTEGER,"
         " attrs INTEGER, crc INTEGER, lastscan REAL, f1 INTEGER, f2 INTEGER, f3 REAL,"
         " f4 TEXT, f5 INTEGER, ts REAL);"
         "CREATE INDEX asset_folder ON asset(folder);"
         "CREATE INDEX asset_name ON asset(folder, name);"
         "CREATE TABLE thumb1(id INTEGER PRIMARY KEY, asset INTEGER, image BLOB);"
         "CREATE INDEX thumb1_asset ON thumb1(asset);"
         "CREATE TABLE thumb2(id INTEGER PRIMARY KEY, asset INTEGER, image BLOB);"
         "CREATE INDEX thumb2_asset ON thumb2(asset);"
         "CREATE TABLE value(id INTEGER PRIMARY KEY, asset INTEGER, field INTEGER,"
         " item INTEGER);"
         "CREATE INDEX value_asset ON value(asset);"
         "CREATE TABLE link(id INTEGER PRIMARY KEY, asset INTEGER, category INTEGER,"
         " sortorder INTEGER);"
         "CREATE INDEX link_asset ON link(asset);"
         "BEGIN;");
    sqlite3_stmt* ins = nullptr;
    // The ID is given explicitly as i + 1 to match FolderIds(). Columns not named here, such as
    // notes and f1 to f5, stay NULL.
    sqlite3_prepare_v2(d,
                       "INSERT INTO asset(id, name, folder, filetype, width, height, rating)"
                       " VALUES(?, ?, ?, 2, 4000, 3000, ?)",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const std::string name = "IMG_" + std::to_string(100000 + i) + ".JPG";
      sqlite3_bind_int64(ins, 1, i + 1);
      // SQLite takes a copy of the name, because the binding lasts beyond the reset and the string
      // does not.
      sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 3, FolderOf(i));
      sqlite3_bind_int64(ins, 4, i % 6);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_stmt* th1 = nullptr;
    sqlite3_stmt* th2 = nullptr;
    sqlite3_stmt* val = nullptr;
    sqlite3_stmt* lnk = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO thumb1(asset, image) VALUES(?, ?)", -1, &th1, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO thumb2(asset, image) VALUES(?, ?)", -1, &th2, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO value(asset, field, item) VALUES(?, 22, ?)", -1, &val,
                       nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO link(asset, category, sortorder) VALUES(?, 1, 0)", -1, &lnk,
                       nullptr);
    for (int i = 0; i < kAssets; ++i) {
      if (FolderOf(i) != kDeleteFolder) continue;
      const std::string image = ThumbImage(i);
      // Both tables have the same parameters in the same order, so one loop fills them with the
      // same image.
      for (sqlite3_stmt* s : {th1, th2}) {
        sqlite3_bind_int64(s, 1, i + 1);
        sqlite3_bind_blob(s, 2, image.data(), int(image.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
      // Three rows with the items 1, 2 and 3 stand against the catalog's three keywords per asset.
      for (int w = 0; w < 3; ++w) {
        sqlite3_bind_int64(val, 1, i + 1);
        sqlite3_bind_int64(val, 2, w + 1);
        sqlite3_step(val);
        sqlite3_reset(val);
      }
      sqlite3_bind_int64(lnk, 1, i + 1);
      sqlite3_step(lnk);
      sqlite3_reset(lnk);
    }
    // sqlite3_close refuses to close a connection that still has statements, so all four are
    // finalized first.
    for (sqlite3_stmt* s : {th1, th2, val, lnk}) sqlite3_finalize(s);
    Exec(d, "COMMIT;");
    sqlite3_close(d);
    return p;
  }();
  return path;
}

// The read and update benchmarks share this handle, which stays open until the process ends. The
// delete benchmark opens a copy of its own.
sqlite3* PeerDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open(PeerPath().c_str(), &d) != SQLITE_OK) abort();
    return d;
  }();
  return db;
}

// The peer reads each asset by its ID with the same columns.
void SqliteReadRecords(benchmark::State& state, int count, const char* sql) {
  sqlite3* db = PeerDb();
  const std::vector<std::int64_t> ids = FolderIds(kReadFolder);
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) abort();
  auto run = [&] {
    std::vector<CDBAssetRec> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      sqlite3_bind_int64(q, 1, ids[std::size_t(i)]);
      if (sqlite3_step(q) != SQLITE_ROW) abort();
      // The ID and the name are stored in a record as the service would do; the text has to be
      // taken before the reset, which ends the life of SQLite's pointer.
      CDBAssetRec& r = out[std::size_t(i)];
      r.id = sqlite3_column_int64(q, 0);
      r.name = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      const int columns = sqlite3_column_count(q);
      // Asking the statement for its column count lets one loop serve both queries, 22 columns for
      // a record and 16 for a browse row. NULL columns read as 0.
      for (int col = 2; col < columns; ++col)
        benchmark::DoNotOptimize(sqlite3_column_int64(q, col));
      sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(out.back().id);
  };
  run();  // warm
  for (auto _ : state) run();
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations() * count);
}

// All 22 columns of the table, with f1 to f5 in the place of the five field values.
constexpr const char* kPeerRecord =
    "SELECT id, name, folder, filetype, size, ftmodified, exifdate, notes, rating, width,"
    " height, bpp, pages, attrs, crc, lastscan, f1, f2, f3, f4, f5, ts FROM asset WHERE id = ?";
// Five basic columns followed by the eleven that BrowseColumns() asks for.
constexpr const char* kPeerBrowse =
    "SELECT id, name, folder, filetype, ts, size, ftmodified, exifdate, notes, rating, width,"
    " height, bpp, pages, attrs, crc FROM asset WHERE id = ?";

void BM_SqliteReadRecordsFolder(benchmark::State& state) {
  SqliteReadRecords(state, kPerFolder, kPeerRecord);
}
BENCHMARK(BM_SqliteReadRecordsFolder)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SqliteReadRecordsFirstScreen(benchmark::State& state) {
  SqliteReadRecords(state, kFirstScreen, kPeerRecord);
}
BENCHMARK(BM_SqliteReadRecordsFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SqliteReadBrowseRowsFolder(benchmark::State& state) {
  SqliteReadRecords(state, kPerFolder, kPeerBrowse);
}
BENCHMARK(BM_SqliteReadBrowseRowsFolder)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SqliteReadBrowseRowsFirstScreen(benchmark::State& state) {
  SqliteReadRecords(state, kFirstScreen, kPeerBrowse);
}
BENCHMARK(BM_SqliteReadBrowseRowsFirstScreen)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_SqliteUpdateScanned(benchmark::State& state) {
  sqlite3* db = PeerDb();
  const std::vector<std::int64_t> ids = FolderIds(kReadFolder);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE asset SET size = ?, width = 4000, height = 3000, bpp = 24,"
                     " ftmodified = ?, lastscan = ? WHERE id = ?",
                     -1, &q, nullptr);
  int round = 0;
  for (auto _ : state) {
    ++round;
    // One transaction holds all 10,000 updates, as the service writes them in one bracket. The
    // size follows the same formula as on the catalog's side, so it too changes with every round.
    Exec(db, "BEGIN;");
    for (std::size_t i = 0; i < ids.size(); ++i) {
      sqlite3_bind_double(q, 1, 3'000'000 + double(i) + round);
      sqlite3_bind_double(q, 2, double(round));
      sqlite3_bind_double(q, 3, double(round));
      sqlite3_bind_int64(q, 4, ids[i]);
      if (sqlite3_step(q) != SQLITE_DONE) abort();
      sqlite3_reset(q);
    }
    Exec(db, "COMMIT;");
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations() * kPerFolder);
}
BENCHMARK(BM_SqliteUpdateScanned)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The peer deletes each asset with its rows in the other tables, one asset at a time.
void BM_SqliteDeleteFolder(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = BenchDir() + "/peer-delete" + std::to_string(round++) + ".db";
    // The source is the finished file from PeerPath(). The update benchmark may have changed the
    // read folder in it, but the rows of the folder deleted here are as they were built.
    std::filesystem::copy_file(PeerPath(), path, std::filesystem::copy_options::overwrite_existing);
    sqlite3* d = nullptr;
    if (sqlite3_open(path.c_str(), &d) != SQLITE_OK) abort();
    // The catalog tables are not synced to the disk after each change either.
    Exec(d, "PRAGMA synchronous = OFF;");
    state.ResumeTiming();
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(d, "SELECT id FROM asset WHERE folder = ?", -1, &list, nullptr);
    sqlite3_bind_int64(list, 1, kDeleteFolder);
    // All IDs are collected and the query is finalized before the first delete, so no read is open
    // on the table while its rows go.
    std::vector<std::int64_t> ids;
    while (sqlite3_step(list) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(list, 0));
    sqlite3_finalize(list);
    // The rows in the other tables go first and the asset itself last. For one asset that makes
    // two thumbnails, three keywords, one link and the asset, seven rows in all, or 70,000 for the
    // folder.
    const char* deletes[] = {"DELETE FROM thumb1 WHERE asset = ?",
                             "DELETE FROM thumb2 WHERE asset = ?",
                             "DELETE FROM value WHERE asset = ?",
                             "DELETE FROM link WHERE asset = ?", "DELETE FROM asset WHERE id = ?"};
    // The five statements are prepared once and used for every asset, so parsing the SQL is not
    // paid 10,000 times.
    std::vector<sqlite3_stmt*> stmts;
    for (const char* sql : deletes) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(d, sql, -1, &s, nullptr);
      stmts.push_back(s);
    }
    for (std::int64_t id : ids) {
      // Each asset in a transaction of its own, as each service delete stands alone.
      Exec(d, "BEGIN;");
      for (sqlite3_stmt* s : stmts) {
        sqlite3_bind_int64(s, 1, id);
        if (sqlite3_step(s) != SQLITE_DONE) abort();
        sqlite3_reset(s);
      }
      Exec(d, "COMMIT;");
    }
    // The statements have to be finalized before sqlite3_close below, which would otherwise refuse
    // and leave the file open.
    for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
    state.PauseTiming();
    // Checked with the timer stopped: an empty or partial list would have made the loop above
    // short and the time too good.
    if (ids.size() != std::size_t(kPerFolder)) abort();
    sqlite3_close(d);
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPerFolder);
}
BENCHMARK(BM_SqliteDeleteFolder)
    ->MeasureProcessCPUTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// This expands to main(), so the file has to be built as a program of its own.
BENCHMARK_MAIN();
