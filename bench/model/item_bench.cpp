// Binding item records to a catalog of 100,000 assets as a folder scan does: items made from
// the listing of a folder of 10,000 files, then their asset IDs found (mode 1, the files are
// catalogued), rows added (mode 2, a second folder of 10,000 new files) and every column
// read (LoadColumns). Each request goes through the catalog client on its pooled
// connections. The peer is SQLite with the same 100,000 rows, finding and reading the same
// names through a prepared statement over an index on folder and name.
// items_per_second is items per second of wall time (the client works on its own threads); the
// goals are 5,000 (mode 1), 1,000 (adding) and 5,000 (all columns).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/storage/tables/folder_root_table.h"
#include "support/asset_catalog.h"
#include "support/client_hub.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAssets = 100000;
constexpr int kFiles = 10000;
constexpr int kPerFolder = 500;

std::string FileName(int i) {
  return "IMG_" + std::to_string(10000 + i) + ".JPG";
}
std::string NewName(int i) {
  return "NEW_" + std::to_string(10000 + i) + ".JPG";
}

// The catalog, the two folders on disk and a hub bound to the catalog, made once.
struct World {
  World()
      : top(bench::BenchDir("item-bench") + "/disk"),
        catalogFolder(bench::BenchDir("item-bench") + "/catalog/"),
        client(catalogFolder, top) {
    bench::MakeEmptyFiles(top + "/files", kFiles, FileName);
    bench::MakeEmptyFiles(top + "/new", kFiles, NewName);
    const std::int64_t filesId = client.FolderId("\\files\\");
    client.FolderId("\\new\\");
    catalog::DBCloseIdleConnections(client.db.get());
    // The folder's files first, then 90,000 assets of other folders.
    const xbase::DateTime scanned{xbase::JulianDay(2024, 5, 1), 0};
    bench::AppendAssets(catalogFolder, false, kAssets, [&](int i, xbase::Table& t) {
      const bool ours = i < kFiles;
      t.GetField("NAME")->AssignString(ours ? FileName(i) : "OTHER_" + std::to_string(i));
      t.GetField("FOLDER_ID")->AssignDouble(ours ? double(filesId) : 100000.0 + i / kPerFolder);
      t.GetField("LMTSCNCMPL")->AssignDateTime(scanned);
      bench::FillPhotoColumns(i, t);
    });
    filesFolder = filesId;
    files = bench::ListFiles(top + "/files");
    fresh = bench::ListFiles(top + "/new");
    if (files.size() != std::size_t(kFiles) || fresh.size() != std::size_t(kFiles)) abort();
  }

  std::string top, catalogFolder;
  bench::ClientHub client;
  std::int64_t filesFolder = 0;
  std::vector<platform::FindData> files, fresh;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// An item made from one entry of the listing, as the folder's enumeration makes it.
DirEntryRefCountPtr Listed(World& w, const std::string& folder, const platform::FindData& data) {
  return std::make_shared<CDirEntry>(data, &w.client.hub,
                                     w.client.hub.GetFolder(folder, nullptr, {}));
}

void BM_AssetIdOfCataloguedFiles(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t i = 0;
  for (auto _ : state) {
    DirEntryRefCountPtr item = Listed(w, w.top + "/files", w.files[i++ % w.files.size()]);
    if (item->GetAssetId(1) == 0) state.SkipWithError("a catalogued file was not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetIdOfCataloguedFiles)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_AssetIdAddingRows(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t i = 0;
  for (auto _ : state) {
    DirEntryRefCountPtr item = Listed(w, w.top + "/new", w.fresh[i++]);
    if (item->GetAssetId(2) == 0) state.SkipWithError("no row was added");
  }
  state.SetItemsProcessed(state.iterations());
}
// Every iteration adds one of the new folder's files, so the run is that many items.
BENCHMARK(BM_AssetIdAddingRows)
    ->MeasureProcessCPUTime()
    ->Iterations(kFiles)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_LoadAllColumns(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t i = 0;
  for (auto _ : state) {
    DirEntryRefCountPtr item = Listed(w, w.top + "/files", w.files[i++ % w.files.size()]);
    if (!item->LoadColumns(catalog::kAssetMaskAllColumns))
      state.SkipWithError("a catalogued file read no columns");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadAllColumns)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the peer

sqlite3* PeerDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    const std::string path = bench::BenchDir("item-bench") + "/peer.db";
    if (sqlite3_open(path.c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, folder_id INTEGER, name TEXT,"
                 " file_type INTEGER, width INTEGER, height INTEGER, size REAL, modified REAL,"
                 " caption TEXT, last_scan REAL);"
                 "CREATE INDEX by_name ON asset(folder_id, name COLLATE NOCASE);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO asset VALUES(?,?,?,2,6000,4000,?,?,?,?)", -1, &insert,
                       nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const bool ours = i < kFiles;
      const std::string name = ours ? FileName(i) : "OTHER_" + std::to_string(i);
      sqlite3_bind_int64(insert, 1, i + 1);
      sqlite3_bind_int64(insert, 2, ours ? 1 : 100000 + i / kPerFolder);
      sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 4, 2000000 + i * 13 % 999983);
      sqlite3_bind_double(insert, 5, 45000.0 + i % 1500);
      if (i % 3 == 0)
        sqlite3_bind_text(insert, 6, ("Caption " + std::to_string(i)).c_str(), -1,
                          SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(insert, 6);
      sqlite3_bind_double(insert, 7, 45413.0);
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// One lookup per listed name, answering the columns of `select`.
void PeerLookups(benchmark::State& state, const char* select) {
  World& w = TheWorld();
  sqlite3_stmt* find = nullptr;
  if (sqlite3_prepare_v2(PeerDb(), select, -1, &find, nullptr) != SQLITE_OK) abort();
  std::size_t i = 0;
  for (auto _ : state) {
    const platform::FindData& data = w.files[i++ % w.files.size()];
    sqlite3_bind_int64(find, 1, 1);
    sqlite3_bind_text(find, 2, data.name.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("a name was not found");
    for (int c = 0; c < sqlite3_column_count(find); ++c)
      benchmark::DoNotOptimize(sqlite3_column_value(find, c));
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
  state.SetItemsProcessed(state.iterations());
}

void BM_PeerFindByName(benchmark::State& state) {
  PeerLookups(state, "SELECT id FROM asset WHERE folder_id=? AND name=? COLLATE NOCASE");
}
BENCHMARK(BM_PeerFindByName)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PeerReadAllColumns(benchmark::State& state) {
  PeerLookups(state, "SELECT * FROM asset WHERE folder_id=? AND name=? COLLATE NOCASE");
}
BENCHMARK(BM_PeerReadAllColumns)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
