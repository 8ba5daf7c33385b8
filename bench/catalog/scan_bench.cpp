// Adding assets as a scan does: 1,000 folders made by path below one root, and per photo
// its scan columns, 30 EXIF values over three side tables and three keywords, each added
// with its duplicate-name test; on a normal connection (every add stands alone) and inside
// an optimisation bracket. Then the full path of every asset from the folder path cache.
// The peer is SQLite with the same rows, indexes, name test and writes: one transaction per
// asset on a normal connection (WAL, synchronous NORMAL), one for the whole scan in a bracket.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/storage/folder_caches.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "photo_fields.h"
#include "support/asset_catalog.h"

using namespace catalog;
using namespace catalog::bench;

namespace {

// With 100,000 assets this gives 100 photos to a folder. The folder count is exact only when the
// asset count is a multiple of 1,000: 500 assets give 500 folders of one photo.
constexpr int kFolders = 1000;

// Removed when the run ends; each scan's catalog goes as soon as nothing reads it, since a
// run of several repetitions would otherwise leave gigabytes behind.
const std::string& BenchDir() {
  // The leading :: picks the global bench namespace. The using directives above also make
  // catalog::bench visible, so a plain bench:: would be ambiguous.
  return ::bench::BenchDir("scan-bench");
}

// Takes a catalog folder or a single database file, since remove_all handles both. The companion
// names matter for the SQLite peer, whose log files sit beside the database. A path that is not
// there is no error, because the error_code overloads do not throw for it.
void Remove(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  for (const char* companion : {"-wal", "-shm", "-journal"})
    std::filesystem::remove(path + companion, ignored);
}

// A fresh name below the bench folder for each run: repetitions never meet the catalog or
// database an earlier one left.
std::string RunPath(const std::string& stem, int assets, bool bracket, const char* ending) {
  // One counter serves the scans and the peer, so the number alone makes a name unique within the
  // process: a first plain scan gives scan-100000-1/, a bracketed one after it scan-100000-opt-2/.
  static int run = 0;
  return BenchDir() + "/" + stem + "-" + std::to_string(assets) + (bracket ? "-opt" : "") + "-" +
         std::to_string(++run) + ending;
}

// Three levels, with the upper ones shared: folder 257 is \Pictures\2002\Day 057\, and 1,000
// folders spread over ten years of 100 days. The peer cuts the path at its backslashes and needs
// the one at the end to finish the last name.
std::string FolderPath(int folder) {
  char path[64];
  std::snprintf(path, sizeof path, "\\Pictures\\%04d\\Day %03d\\", 2000 + folder / 100,
                folder % 100);
  return path;
}

// Each index gives a different name, so within one scan the duplicate-name test runs for every
// photo and finds nothing. Index 0 is IMG_100000.JPG, and the length stays the same up to index
// 899,999.
std::string NameOf(int i) {
  return "IMG_" + std::to_string(100000 + i) + ".JPG";
}

DBDateTime When(int i) {
  return DBDateTime::FromValue(132000000000000000ull + std::uint64_t(i) * 10000000ull);
}

// The columns a scan fills for a photo.
void ScanColumns(CDBAssetRec& rec, int i) {
  namespace c = asset_column;
  rec.fileTypeId = 2;
  rec.name = NameOf(i);
  // The product is taken before the remainder, so sizes run from 2,000,000 to at most 2,999,982.
  // Index 99,999 gives 1,299,987, less 999,983, so 2,300,004. The peer binds the same expression.
  rec.size = 2000000 + i * 13 % 999983;
  rec.width = 6000;
  rec.height = 4000;
  rec.bpp = 24;
  rec.numPages = 1;
  rec.attrs = 0x20;
  rec.ftModified = rec.ftCreated = rec.ftAccessed = rec.lastScanComplete = When(i);
  rec.hasExifScan = 1;
  // The mask also names columns not set here: the folder, which ScanInto fills before the call,
  // and the read-only and hidden flags, which keep the values of a new record.
  rec.columnMask = c::kFolder | c::kFileType | c::kName | c::kSize | c::kWidth | c::kHeight |
                   c::kBpp | c::kPages | c::kAttrs | c::kModified | c::kCreated | c::kAccessed |
                   c::kLastScan | c::kExifScanned | c::kReadOnly | c::kHidden;
}

// An empty folder means that no bracketed scan has finished yet. assetFolders has one entry per
// asset in the order of adding, so the id of a folder with 100 photos stands there 100 times in a
// row.
struct Scanned {
  std::string folder;
  std::vector<std::int64_t> assetFolders;
};
Scanned g_scanned;  // the catalog of the last bracketed scan, for the path benchmark

// One scan into a fresh catalog in `folder`; the folder of each asset added goes to `assetFolders`.
void ScanInto(benchmark::State& state, const std::string& folder,
              std::vector<std::int64_t>& assetFolders) {
  const int assets = int(state.range(0));
  const bool bracket = state.range(1) != 0;
  {
    // The connection that creates the catalog is destroyed at the end of this block, before the
    // scan opens the same folder with a connection of its own.
    CDBConnectionCore maker(nullptr);
    if (maker.CreateCatalog(folder, false, false) != kDbOk) abort();
  }
  CDBConnectionCore core(nullptr);
  if (core.Connect(folder, kConnNormal, false) != kDbOk) abort();
  CDBCatalog* catalog = core.GetCatalog();
  // The casts are unchecked, so the slot and the table class on each line must belong together.
  auto* table = static_cast<CDBAssetTable*>(catalog->GetTable(TableSlot::kAsset));
  auto* folders = static_cast<CDBFolderTable*>(catalog->GetTable(TableSlot::kFolder));
  auto* roots = static_cast<CDBFolderRootTable*>(catalog->GetTable(TableSlot::kFolderRoot));
  CDBFolderRootRec root;
  root.name = "/";
  root.rootType = kRootTypeLocal;
  std::int64_t rootFolder = 0;
  // The root has to exist before the loop, since FindByPath starts from root.id for every folder.
  // This happens once and outside the timing.
  if (roots->AddRecordWithRootFolder(folders, &root, &rootFolder) != kDbOk) abort();
  // Looked up once before the timed loop; FillValues then uses the same description for all
  // photos.
  const Photo photo = PhotoFields(core);
  for (auto _ : state) {
    // Opening and closing the bracket both lie inside the timed loop, so whatever work is left to
    // EndOptimization counts towards the scan.
    if (bracket && core.StartOptimization(kOptimizeAssets | kOptimizeFolders) != kDbOk) abort();
    // The lower bound of 1 keeps the remainder below from dividing by zero when there are fewer
    // assets than folders.
    const int perFolder = std::max(1, assets / kFolders);
    std::int64_t folderId = 0;
    for (int i = 0; i < assets; ++i) {
      // True for index 0, so folderId is set before the first photo uses it. At 100 photos per
      // folder, index 200 asks for folder 2, \Pictures\2000\Day 002\, and the id found serves the
      // photos up to index 299.
      if (i % perFolder == 0) {
        bool created = false;
        if (folders->FindByPath(root.id, FolderPath(i / perFolder), true, false, created, folderId,
                                table) != kDbOk)
          abort();
      }
      CDBAssetRec rec;
      rec.folderId = folderId;
      ScanColumns(rec, i);
      // The record starts without a value set here, and FillValues writes through the reference,
      // so the set must be allocated first. The record owns it and frees it at the end of each
      // pass.
      rec.fieldValues = std::make_unique<FieldValueSet>();
      FillValues(photo, *rec.fieldValues, i);
      if (table->AddRecord(rec) != kDbOk) abort();
      assetFolders.push_back(folderId);
    }
    if (bracket && core.EndOptimization() != kDbOk) abort();
  }
}

void BM_ScanAddAssets(benchmark::State& state) {
  const int assets = int(state.range(0));
  const bool bracket = state.range(1) != 0;
  const std::string folder = RunPath("scan", assets, bracket, "/");
  std::vector<std::int64_t> assetFolders;
  ScanInto(state, folder, assetFolders);  // the catalog is closed when it returns
  state.SetItemsProcessed(std::int64_t(assets) * state.iterations());
  // Nothing reads the catalog of a plain scan later, so it goes at once. This and the removal
  // below come after the loop and are not timed.
  if (!bracket) {
    Remove(folder);
    return;
  }
  // The path benchmark reads the last bracketed scan's catalog: the one before it goes.
  if (!g_scanned.folder.empty()) Remove(g_scanned.folder);
  // The old folder has to be removed before this assignment, which overwrites the one place where
  // its name is kept.
  g_scanned = {folder, std::move(assetFolders)};
}
// The arguments are the asset count and the bracket switch. One iteration per run is needed: a
// second pass would add the same names to the same folders of the same catalog.
// MeasureProcessCPUTime counts the CPU time of all threads of the process, not just the calling
// one.
BENCHMARK(BM_ScanAddAssets)
    ->MeasureProcessCPUTime()
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Every asset of the scan gets its full path, as a list request fills its records.
void BM_FillAssetPath(benchmark::State& state) {
  // Benchmarks run in the order they are registered, so the bracketed scan normally comes first. A
  // filter that leaves it out ends here with a message instead of opening an empty path.
  if (g_scanned.folder.empty()) {
    state.SkipWithError("runs after the bracketed scan");
    return;
  }
  CDBConnectionCore core(nullptr);
  if (core.Connect(g_scanned.folder, kConnNormal, false) != kDbOk) abort();
  for (auto _ : state) {
    // A new cache for every iteration, so each pass also pays for filling it. One kept across
    // iterations would already know the folders from the second pass on.
    FolderPathCache cache(&core);
    CDBAssetRec rec;
    for (std::int64_t folderId : g_scanned.assetFolders) {
      rec.folderId = folderId;
      if (cache.FillAssetPath(rec) != kDbOk) abort();
      benchmark::DoNotOptimize(rec.fullPath.data());
    }
  }
  state.SetItemsProcessed(std::int64_t(g_scanned.assetFolders.size()) * state.iterations());
}
BENCHMARK(BM_FillAssetPath)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

void Exec(sqlite3* db, const char* sql) {
  // sqlite3_exec runs all statements of the string in order and stops at the first that fails.
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void BM_SqliteScanAddAssets(benchmark::State& state) {
  const int assets = int(state.range(0));
  const bool bracket = state.range(1) != 0;
  sqlite3* db = nullptr;
  const std::string path = RunPath("peer", assets, bracket, ".db");
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) abort();
  // Row 1 is the root folder, where every path walk below starts. The indexes on upper(...) help a
  // query only if it spells the same expression, so these and the two SELECT statements below must
  // change together. The journal mode is set first because it cannot switch to WAL inside a
  // transaction.
  Exec(db,
       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
       "CREATE TABLE folder(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT);"
       "CREATE INDEX folder_parent ON folder(parent, upper(name));"
       "INSERT INTO folder VALUES(1, 0, '\\');"
       "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
       " filetype INTEGER, width INTEGER, height INTEGER, bpp INTEGER, pages INTEGER,"
       " size REAL, attrs INTEGER, readonly INTEGER, hidden INTEGER, scanned INTEGER,"
       " modified REAL, created REAL, accessed REAL, lastscan REAL, reccreated REAL, ts REAL);"
       "CREATE INDEX asset_name ON asset(upper(substr(name, 1, 240)));"
       "CREATE INDEX asset_folder ON asset(folder);"
       "CREATE TABLE exif(asset INTEGER PRIMARY KEY, v1, v2, v3, v4, v5, v6, v7, v8,"
       " v9, v10, v11, v12, v13, v14, v15);"
       "CREATE TABLE image(asset INTEGER PRIMARY KEY, v1, v2, v3, v4, v5, v6, v7, v8,"
       " v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19, v20, v21, v22, v23);"
       "CREATE TABLE gps(asset INTEGER PRIMARY KEY, v1, v2, v3, v4);"
       "CREATE TABLE item(id INTEGER PRIMARY KEY, field INTEGER, asset INTEGER,"
       " item INTEGER); CREATE INDEX item_asset ON item(asset, field);");
  sqlite3_stmt *findFolder, *addFolder, *findName, *addAsset, *item;
  sqlite3_prepare_v2(db, "SELECT id FROM folder WHERE parent = ? AND upper(name) = upper(?)", -1,
                     &findFolder, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO folder(parent, name) VALUES(?, ?)", -1, &addFolder, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT id FROM asset WHERE upper(substr(name, 1, 240)) = upper(?1)"
                     " AND folder = ?2 LIMIT 1",
                     -1, &findName, nullptr);
  // The constants repeat what ScanColumns sets (32 is its 0x20), and ?4 fills four date columns
  // from one binding.
  sqlite3_prepare_v2(db,
                     "INSERT INTO asset(name, folder, filetype, width, height, bpp, pages, size,"
                     " attrs, readonly, hidden, scanned, modified, created, accessed, lastscan,"
                     " reccreated, ts) VALUES(?1, ?2, 2, 6000, 4000, 24, 1, ?3, 32, 0, 0, 1,"
                     " ?4, ?4, ?4, ?4, julianday('now'), julianday('now'))",
                     -1, &addAsset, nullptr);
  sqlite3_stmt* side[3] = {};
  // These must match the table definitions above, because an INSERT without a column list needs a
  // value for every column. The asset id is one more, so gps with 4 becomes VALUES(?, ?, ?, ?, ?).
  const int widths[3] = {15, 23, 4};  // 42 columns for 30 values and their companions
  const char* tables[3] = {"exif", "image", "gps"};
  for (int s = 0; s < 3; ++s) {
    std::string sql = std::string("INSERT INTO ") + tables[s] + " VALUES(?";
    for (int c = 0; c < widths[s]; ++c) sql += ", ?";
    sql += ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &side[s], nullptr);
  }
  sqlite3_prepare_v2(db, "INSERT INTO item(field, asset, item) VALUES(?, ?, ?)", -1, &item,
                     nullptr);
  // A folder (and its placeholder asset) by parent and name, made when missing.
  auto folderOf = [&](sqlite3_int64 parent, const std::string& name) {
    sqlite3_bind_int64(findFolder, 1, parent);
    sqlite3_bind_text(findFolder, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    // Zero can mean not found, since SQLite numbers the rows of this table from 1 upwards.
    sqlite3_int64 id = 0;
    if (sqlite3_step(findFolder) == SQLITE_ROW) id = sqlite3_column_int64(findFolder, 0);
    sqlite3_reset(findFolder);
    if (id != 0) return id;
    sqlite3_bind_int64(addFolder, 1, parent);
    sqlite3_bind_text(addFolder, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(addFolder);
    sqlite3_reset(addFolder);
    // Read before the placeholder asset is inserted, as that insert replaces the last row id with
    // its own.
    id = sqlite3_last_insert_rowid(db);
    sqlite3_bind_text(addAsset, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(addAsset, 2, parent);
    sqlite3_bind_double(addAsset, 3, 0);
    sqlite3_bind_double(addAsset, 4, 0);
    sqlite3_step(addAsset);
    sqlite3_reset(addAsset);
    return id;
  };
  for (auto _ : state) {
    if (bracket) Exec(db, "BEGIN");
    const int perFolder = std::max(1, assets / kFolders);
    sqlite3_int64 folderId = 0;
    for (int i = 0; i < assets; ++i) {
      // The transaction opens before the folder step, so a new folder is committed together with
      // its first photo.
      if (!bracket) Exec(db, "BEGIN");
      if (i % perFolder == 0) {
        sqlite3_int64 parent = 1;
        std::string path = FolderPath(i / perFolder), part;
        // The first backslash is skipped and each later one ends a name: Pictures is looked up
        // below row 1, 2000 below the id that returns, Day 002 below that. The last id is the
        // folder of the photos.
        for (char ch : path.substr(1)) {
          if (ch != '\\') {
            part += ch;
            continue;
          }
          parent = folderOf(parent, part);
          part.clear();
        }
        folderId = parent;
      }
      const std::string name = NameOf(i);
      sqlite3_bind_text(findName, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(findName, 2, folderId);
      // A row here would mean a duplicate name, which the generated names rule out.
      if (sqlite3_step(findName) == SQLITE_ROW) abort();
      sqlite3_reset(findName);
      sqlite3_bind_text(addAsset, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(addAsset, 2, folderId);
      sqlite3_bind_double(addAsset, 3, 2000000 + i * 13 % 999983);
      sqlite3_bind_double(addAsset, 4, 43000.5 + i % 1500);
      if (sqlite3_step(addAsset) != SQLITE_DONE) abort();
      sqlite3_reset(addAsset);
      // Kept in a variable because the keyword rows inserted below change the last row id.
      const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
      for (int s = 0; s < 3; ++s) {
        sqlite3_bind_int64(side[s], 1, id);
        // Parameter 1 is the asset id and parameters count from 1, so value column c is bound at c
        // + 2. Every third column is text: 5 of 15, 8 of 23 and 2 of 4.
        for (int c = 0; c < widths[s]; ++c)
          if (c % 3 == 0)
            sqlite3_bind_text(side[s], c + 2, "Camera maker text", -1, SQLITE_STATIC);
          else
            sqlite3_bind_int(side[s], c + 2, i % 1000);
        if (sqlite3_step(side[s]) != SQLITE_DONE) abort();
        sqlite3_reset(side[s]);
      }
      for (int k = 0; k < 3; ++k) {
        sqlite3_bind_int(item, 1, 22);
        sqlite3_bind_int64(item, 2, id);
        sqlite3_bind_int(item, 3, k + 1);
        sqlite3_step(item);
        sqlite3_reset(item);
      }
      if (!bracket) Exec(db, "COMMIT");
    }
    if (bracket) Exec(db, "COMMIT");
  }
  // All statements must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY
  // while one is left, and the file would still be open when it is removed.
  for (auto* s : {findFolder, addFolder, findName, addAsset, item, side[0], side[1], side[2]})
    sqlite3_finalize(s);
  sqlite3_close(db);
  Remove(path);
  state.SetItemsProcessed(std::int64_t(assets) * state.iterations());
}
// One iteration, as for the catalog: a second pass over the same database would find its own names
// and abort.
BENCHMARK(BM_SqliteScanAddAssets)
    ->MeasureProcessCPUTime()
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
