// Whole-catalog transfer over a catalog of 100,000 assets: the export of every table into a
// folder (MB/s of table files from a warm cache), the XML dump of the Asset table (rows/s),
// and the import of the catalog into a new one. The peer is SQLite copying a database of
// the same rows with its backup interface.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_dump_xml.h"
#include "catalog/storage/tables/asset_table.h"
#include "support/asset_catalog.h"
#include "xbase/datetime.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
namespace fs = std::filesystem;

namespace {

constexpr int kAssets = 100000;

// The first call makes a fresh folder and changes the environment; later calls return the same
// path. Catalog() and PeerDb() call it before they open anything, so the variables are already set
// when catalog or SQLite code first runs. The folder itself is not removed at exit.
const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/transfer-bench-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the string must be writable and end in
    // them.
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    // Set only after the old value has been copied into templ, so temporary files of code that
    // honours TMPDIR land inside the run's own folder.
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

// Needs a core that has already created or connected a catalog, because the result of GetCatalog
// is dereferenced at once. The cast is unchecked and relies on the kAsset slot holding a
// CDBAssetTable.
CDBAssetTable* Assets(CDBConnectionCore& core) {
  return static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
}

// The offset of 100000 keeps the names equally long: 0 gives IMG_100000.JPG and 99999 gives
// IMG_199999.JPG. Both the catalog and the SQLite peer take their names from here, so the two
// sides store the same text.
std::string Name(int i) {
  return "IMG_" + std::to_string(100000 + i) + ".JPG";
}

// The catalog with 100,000 assets with names, folders, sizes and dates, made once.
const std::string& Catalog() {
  // The core is local to this initializer, so it is destroyed before the path is returned, and
  // users of the folder open connections of their own.
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != kDbOk) abort();
    xbase::Table* t = Assets(core)->GetDataHandle();
    core.StartOptimization(kOptimizeAssets);
    for (int i = 0; i < kAssets; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(Name(i));
      // Folder IDs cycle through 1 to 10, which gives 10,000 assets per folder. PeerDb uses the
      // same formula.
      t->GetField("FOLDER_ID")->AssignDouble(1 + i % 10);
      t->GetField("FILE_TP_ID")->AssignDouble(2);
      t->GetField("SIZE")->AssignDouble(2500000 + i);
      t->GetField("WIDTH")->AssignInt(4000);
      t->GetField("HEIGHT")->AssignInt(3000);
      // The day repeats after 1500 assets, and the time of day stays below 86,400,000
      // milliseconds. Asset 88434 is the first to wrap: 88434 * 977 is 86,400,018, which leaves
      // 18. The largest product, 97,699,023, still fits an int.
      t->GetField("ZAVDATE")->AssignDateTime(
          xbase::DateTime{xbase::JulianDay(2020, 1, 1) + i % 1500, (i * 977) % 86400000});
      if (t->Append() != 0) abort();
    }
    core.EndOptimization();
    return f;
  }();
  return folder;
}

// Keeps a connection to an existing catalog for as long as the object lives; a failed connect ends
// the process, so a constructed Open is connected.
struct Open {
  CDBConnectionCore core{nullptr};
  explicit Open(const std::string& folder, int type = kConnNormal) {
    if (core.Connect(folder, type, false) != kDbOk) abort();
  }
};

// Building the catalog and connecting happen before the loop, outside the timing. The byte rate is
// based on the size of the source folder, not on what the export wrote.
void BM_ExportCatalog(benchmark::State& state) {
  Open c(Catalog());
  const std::int64_t bytes = bench::FolderBytes(Catalog());
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new folder name per round means that no export meets the files of an earlier one.
    const std::string out = BenchDir() + "/export" + std::to_string(round++) + "/";
    state.ResumeTiming();
    if (c.core.GetCatalog()->ExportCatalog(out, {"/home/me/Documents", "/home/me/Desktop"},
                                           nullptr) != kDbOk)
      abort();
    // The copy is deleted with the clock stopped, which also keeps the disk from filling up with
    // one catalog per round.
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ExportCatalog)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_AssetExportXml(benchmark::State& state) {
  Open c(Catalog());
  for (auto _ : state) {
    // A new dump per round starts without tables from the last one; its destruction at the end of
    // the body is part of the measured time.
    xmlCatalog dump;
    if (Assets(c.core)->ExportXml(&dump, 1, nullptr) != kDbOk) abort();
    benchmark::DoNotOptimize(dump.Tables().size());
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_AssetExportXml)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ImportFromCatalog(benchmark::State& state) {
  // Forces the source catalog to be built now. Otherwise the first timed import would also pay for
  // appending 100,000 rows, since the call inside the loop would be the one to create it.
  Catalog();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string to = BenchDir() + "/import" + std::to_string(round++) + "/";
    {
      // The inner scope destroys the target connection before its folder is removed. The clock
      // runs only around ImportFromCatalogPath, so creating, closing and deleting the target are
      // not counted.
      CDBConnectionCore target(nullptr);
      if (target.CreateCatalog(to, true, false) != kDbOk) abort();
      state.ResumeTiming();
      if (target.GetCatalog()->ImportFromCatalogPath(Catalog(), 1, 0, nullptr, false) != kDbOk)
        abort();
      state.PauseTiming();
    }
    fs::remove_all(to);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportFromCatalog)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// ---------------------------------------------------------------- the peer

const std::string& PeerDb() {
  // Fills one table and three indexes inside a single transaction; without BEGIN and COMMIT,
  // SQLite would commit after every insert. The id is left unbound, so SQLite assigns it.
  static const std::string path = [] {
    const std::string p = BenchDir() + "/peer.db";
    sqlite3* d = nullptr;
    if (sqlite3_open(p.c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
                 " filetype INTEGER, size REAL, width INTEGER, height INTEGER, zavdate TEXT,"
                 " ts REAL);"
                 "CREATE INDEX asset_folder ON asset(folder);"
                 "CREATE INDEX asset_name ON asset(name);"
                 "CREATE INDEX asset_zavdate ON asset(zavdate);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d,
                       "INSERT INTO asset(name, folder, filetype, size, width, height, zavdate,"
                       " ts) VALUES(?, ?, 2, ?, 4000, 3000, datetime('2020-01-01', ?), 0)",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const std::string name = Name(i);
      // Row 3 gets "+3 days", which datetime() turns into 2020-01-04 00:00:00. The days follow the
      // same 1500-day cycle as ZAVDATE, but the time is always midnight.
      const std::string offset = "+" + std::to_string(i % 1500) + " days";
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 2, 1 + i % 10);
      sqlite3_bind_double(ins, 3, 2500000 + i);
      sqlite3_bind_text(ins, 4, offset.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      // A statement must be reset before it can be bound and stepped again.
      sqlite3_reset(ins);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(d);
    return p;
  }();
  return path;
}

void BM_SqliteBackupCopy(benchmark::State& state) {
  const std::string& from = PeerDb();
  const std::int64_t bytes = std::int64_t(fs::file_size(from));
  sqlite3* src = nullptr;
  if (sqlite3_open(from.c_str(), &src) != SQLITE_OK) abort();
  int round = 0;
  for (auto _ : state) {
    const std::string to = BenchDir() + "/peer-copy" + std::to_string(round++) + ".db";
    sqlite3* dst = nullptr;
    if (sqlite3_open(to.c_str(), &dst) != SQLITE_OK) abort();
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    // A page count of -1 copies all remaining pages in one call, so anything but SQLITE_DONE means
    // an incomplete copy.
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) abort();
    // The backup must be finished before its destination connection is closed. Opening and closing
    // the destination are part of the measured time, unlike the removal of the file.
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
    state.PauseTiming();
    fs::remove(to);
    state.ResumeTiming();
  }
  sqlite3_close(src);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SqliteBackupCopy)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
