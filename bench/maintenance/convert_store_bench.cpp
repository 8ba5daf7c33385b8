// The conversion of an older catalog store as the conversion request runs it: a synthetic
// store of 50,000 files in 2,000 folders of one volume converted into a fresh catalog on an
// exclusive connection (roots, folders, folder assets, file assets and their file types),
// beside its peer in the same run: sqlite3 inserting the same folder and file rows, with an
// index on the folder's parent and name and on the asset's folder and name, in one
// transaction (goal: <= 4x). Each round runs both once, their order turning every round
// (PICORA_BENCH_ROUNDS, default 3); the fresh catalog and database are made outside the
// timing. PICORA_BENCH_CONVERT_FILES sets another number of files (25 a folder).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../tests/maintenance/ddf_fixture.h"
#include "catalog/services/connection.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "maintenance/convert/converter_jobs.h"
#include "support/asset_catalog.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "xbase/context.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace ddf_fixture;

// Sets the folder count from the file count: 50,000 files make 2,000 folders.
constexpr int kFilesPerFolder = 25;

// An unset variable and an empty one both give the fallback; other text is read by atoi.
int FromEnv(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// What one file of the store was given, kept so that the sqlite3 side inserts the same values the
// conversion reads.
struct Row {
  int folder;  // index into the folders, -1 for the volume
  std::string name;
  uint64_t size;
  int width, height;
  uint64_t time;
};

// The store in both its forms: the file at `path`, which Convert reads, and the same folders and
// files as plain lists, which SqliteInsert reads. A folder's parent stands before it in `folders`.
struct Store {
  std::string path;
  std::vector<std::pair<int, std::string>> folders;  // (parent folder or -1, name)
  std::vector<Row> files;
};

// One local volume with 40 folders at its top and the rest below them, 25 files each.
Store MakeStore(const std::string& dir, int files) {
  Store s;
  s.path = dir + "/ImageDB.ddf";
  // At least one folder, so that a count below 25 still has a place for its files and the modulo
  // by folderCount below never divides by zero.
  const int folderCount = std::max(1, files / kFilesPerFolder);
  Tree t;
  // The root, the groups and the volume carry both flags; the folders below the volume are added
  // with the in-use flag alone.
  const uint32_t container = kDdfNodeInUse | kDdfNodeContainer;
  t.root = t.Add(-1, {container, -1, -1, -1, -1, "Root", "", "", kDdfRootNode, 0});
  const int local = t.Add(t.root, {container, -1, -1, -1, -1, "Local", "", "", kDdfLocalGroup, 0});
  t.Add(t.root, {container, -1, -1, -1, -1, "Remote", "", "", kDdfRemoteGroup, 0});
  t.Add(t.root, {container, -1, -1, -1, -1, "Removable", "", "", kDdfRemovableGroup, 0});
  const int volume =
      t.Add(local, {container, -1, -1, -1, -1, "C", "C:\\", "", kDdfLocalVolume, 0x1234});
  // nodes[i] is the tree node of folder i, which turns a folder index into the key of `entries`.
  std::vector<int> nodes;
  // By tree node, the entries its list will hold: its subfolders first, then its files, since the
  // folder loop runs before the file loop.
  std::map<int, std::vector<std::vector<uint8_t>>> entries;
  for (int i = 0; i < folderCount; ++i) {
    // Folders 0 to 39 lie on the volume and the others are dealt out in turn below those 40:
    // folder 40 goes under 0, 81 under 1 and 1999 under 39. The tree is thus two levels deep, and
    // a parent's node is in `nodes` before a child asks for it.
    const int parentFolder = i < 40 ? -1 : (i - 40) % 40;
    const int parentNode = parentFolder < 0 ? volume : nodes[static_cast<size_t>(parentFolder)];
    const std::string name = "Folder " + std::to_string(i);
    nodes.push_back(t.Add(parentNode, {kDdfNodeInUse, -1, -1, -1, -1, name, "", "", 0, 0}));
    s.folders.push_back({parentFolder, name});
    FileSpec f = Named(name);
    f.fileTime = 0x01C4000000000000ull + static_cast<uint64_t>(i);
    // A folder is recorded twice, as a node of the tree and as an entry in its parent's list.
    entries[parentNode].push_back(FileEntry(f));
  }
  for (int k = 0; k < files; ++k) {
    // Runs of 25 files share a folder, and the modulo wraps what is left over: 60 files make 2
    // folders, and files 50 to 59 go back to folder 0.
    const int folder = k / kFilesPerFolder % folderCount;
    FileSpec f = Named("IMG_" + std::to_string(k) + ".JPG");
    f.size = 2000000 + static_cast<uint64_t>(k);
    f.width = 3072;
    f.height = 2048;
    f.bits = 24;
    f.fileTime = 0x01C4100000000000ull + static_cast<uint64_t>(k) * 10000000ull;
    entries[nodes[static_cast<size_t>(folder)]].push_back(FileEntry(f));
    s.files.push_back({folder, f.name, f.size, f.width, f.height, f.fileTime});
  }
  std::vector<std::pair<int, std::vector<uint8_t>>> lists;
  lists.push_back({volume, FileList(0, entries[volume])});
  // A node without entries still gets a list, an empty one, because operator[] creates it.
  for (int n : nodes) lists.push_back({n, FileList(0, entries[n])});
  WriteStore(s.path, t, lists);
  return s;
}

// Connects, converts and disconnects on each call, so a timed run includes all three. It needs the
// catalog to exist already and to be free for an exclusive connection.
bool Convert(const std::string& catalogFolder, const std::string& store) {
  catalog::CDBConnection conn;
  if (conn.Connect(catalogFolder, catalog::kConnExclusive) != catalog::kDbOk) return false;
  catalog::CDBConvertParamsRec params;
  catalog::CDBConvertRequest request;
  request.kind = 1;
  // The request holds bare pointers to the path, the parameters and the message list, so all three
  // must outlive the ConvertDatabase call.
  request.sourcePath = store.c_str();
  request.params = &params;
  std::vector<std::string> lines;
  request.messages = &lines;
  const int rc = conn.GetMaintenanceInterface()->ConvertDatabase(&request);
  conn.Disconnect();
  return rc == catalog::kDbOk;
}

// For SQL that has to work: an error ends the process, while a failed row insert makes
// SqliteInsert return false.
void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// Creates the tables and indexes and inserts all the rows within the timed span; the preparation
// before it only removes the old files. Folder ids are given out here: 1 is the root, and folder i
// of the store gets i + 2.
bool SqliteInsert(const std::string& path, const Store& s) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // The closing BEGIN puts every insert below into one transaction; without it each row would
  // commit by itself. The journal mode comes first because it cannot change to WAL inside a
  // transaction.
  Exec(db,
       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
       "CREATE TABLE folder(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT);"
       "CREATE INDEX folder_parent ON folder(parent, upper(name));"
       "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
       " filetype INTEGER, width INTEGER, height INTEGER, bpp INTEGER, pages INTEGER,"
       " size REAL, caption TEXT, notes TEXT, author TEXT, zavdate INTEGER);"
       "CREATE INDEX asset_name ON asset(upper(substr(name, 1, 240)));"
       "CREATE INDEX asset_folder ON asset(folder);"
       "BEGIN;");
  sqlite3_stmt *addFolder = nullptr, *addAsset = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO folder(id, parent, name) VALUES(?, ?, ?)", -1, &addFolder,
                     nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO asset(name, folder, filetype, width, height, bpp, pages, size,"
                     " caption, notes, author, zavdate) VALUES(?, ?, ?, ?, ?, 24, 1, ?, '', '',"
                     " '', ?)",
                     -1, &addAsset, nullptr);
  // The root folder, then each folder with its folder row and its folder asset.
  sqlite3_bind_int(addFolder, 1, 1);
  sqlite3_bind_int(addFolder, 2, 0);
  sqlite3_bind_text(addFolder, 3, "\\", -1, SQLITE_STATIC);
  bool ok = sqlite3_step(addFolder) == SQLITE_DONE;
  // A statement that has been stepped must be reset before new values can be bound to it.
  sqlite3_reset(addFolder);
  for (size_t i = 0; ok && i < s.folders.size(); ++i) {
    // Folder 40, whose parent is folder 0, becomes row 42 with parent 2; a folder on the volume
    // gets parent 1.
    const int parent = s.folders[i].first < 0 ? 1 : s.folders[i].first + 2;
    sqlite3_bind_int(addFolder, 1, int(i) + 2);
    sqlite3_bind_int(addFolder, 2, parent);
    // SQLITE_STATIC makes sqlite3 use the string in place, which holds because the store outlives
    // the statement's use of it.
    sqlite3_bind_text(addFolder, 3, s.folders[i].second.c_str(), -1, SQLITE_STATIC);
    ok = sqlite3_step(addFolder) == SQLITE_DONE;
    sqlite3_reset(addFolder);
    // Each folder also gets an asset row in its parent, as the conversion makes one asset for
    // every folder besides those for the files.
    sqlite3_bind_text(addAsset, 1, s.folders[i].second.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(addAsset, 2, parent);
    sqlite3_bind_int(addAsset, 3, 1);
    sqlite3_bind_int(addAsset, 4, 0);
    sqlite3_bind_int(addAsset, 5, 0);
    sqlite3_bind_double(addAsset, 6, 0);
    sqlite3_bind_int64(addAsset, 7, 0);
    ok = ok && sqlite3_step(addAsset) == SQLITE_DONE;
    sqlite3_reset(addAsset);
  }
  for (size_t k = 0; ok && k < s.files.size(); ++k) {
    const Row& r = s.files[k];
    sqlite3_bind_text(addAsset, 1, r.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(addAsset, 2, r.folder + 2);
    sqlite3_bind_int(addAsset, 3, 5);
    sqlite3_bind_int(addAsset, 4, r.width);
    sqlite3_bind_int(addAsset, 5, r.height);
    sqlite3_bind_double(addAsset, 6, double(r.size));
    sqlite3_bind_int64(addAsset, 7, static_cast<sqlite3_int64>(r.time));
    ok = sqlite3_step(addAsset) == SQLITE_DONE;
    sqlite3_reset(addAsset);
  }
  // Both statements must be finalized before the close, which otherwise fails with SQLITE_BUSY and
  // leaves the connection open.
  sqlite3_finalize(addFolder);
  sqlite3_finalize(addAsset);
  // After a failed insert nothing is committed, and closing the connection rolls the transaction
  // back.
  if (ok) Exec(db, "COMMIT;");
  sqlite3_close(db);
  return ok;
}

void BM_ConvertStoreAgainstSqlite(benchmark::State& state) {
  const std::string dir = bench::BenchDir("convert-store-bench");
  maintenance::convert::InstallCatalogConverters();
  const Store store = MakeStore(dir, FromEnv("PICORA_BENCH_CONVERT_FILES", 50000));
  const std::string catalogFolder = dir + "/catalog/", peer = dir + "/peer.db";
  // Once outside the rounds: the conversion must have brought every file and folder across.
  {
    catalog::CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(catalogFolder, true, false) != catalog::kDbOk) abort();
    // Lets go of the new catalog before Convert asks for it exclusively.
    core.Disconnect(true);
    if (!Convert(catalogFolder, store.path)) abort();
    xbase::Context ctx;
    xbase::Table* assets = ctx.Open(catalogFolder + "Asset.dbf");
    const std::int64_t rows = assets ? assets->RecCount() : 0;
    // One asset is due for each file and each folder, 50,000 + 2,000 = 52,000 by default. A table
    // that did not open counts as 0 rows and fails here too, as the store has at least one folder.
    if (rows != std::int64_t(store.files.size() + store.folders.size())) {
      std::fprintf(stderr, "the conversion made %lld assets\n", static_cast<long long>(rows));
      abort();
    }
    ctx.Close(assets);
  }
  bench::PairedRuns runs({
      {"convert",
       [&] {
         // Each round converts into an empty catalog, so rows from the round before never add to
         // the work.
         fs::remove_all(catalogFolder);
         catalog::CDBConnectionCore core(nullptr);
         if (core.CreateCatalog(catalogFolder, true, false) != catalog::kDbOk) abort();
         core.Disconnect(true);
       },
       [&] { return bench::TimeInProcess([&] { return Convert(catalogFolder, store.path); }); }},
      {"sqlite3",
       [&] {
         // WAL mode can leave two side files next to the database, which must not meet a new one.
         // Removing a file that does not exist is no error, so the first round passes.
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(peer + suffix);
       },
       [&] { return bench::TimeInProcess([&] { return SqliteInsert(peer, store); }); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    // The benchmark's own time is that of the conversion alone; the sqlite3 side appears in the
    // report below.
    state.SetIterationTime(runs.Of("convert").back().seconds);
  }
  std::printf("load average %.1f\n", bench::LoadAverage());
  runs.Report("conversion of a store of " + std::to_string(store.files.size()) + " files in " +
                  std::to_string(store.folders.size()) + " folders / sqlite3 inserts",
              "convert", "sqlite3", "<= 4x");
}
// The number of rounds is read when the benchmark is registered, before main runs.
BENCHMARK(BM_ConvertStoreAgainstSqlite)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FromEnv("PICORA_BENCH_ROUNDS", 3));

}  // namespace

BENCHMARK_MAIN();
