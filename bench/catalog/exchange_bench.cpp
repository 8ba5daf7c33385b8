// Catalogs merged and exchanged: the import of a catalog of 100,000 assets (in ten folders
// of one root) into an empty one, and the exchange file of 10,000 assets with three
// keywords each (PICORA_BENCH_EXCHANGE_ASSETS for another number), written and read back
// into an empty catalog. The peers are SQLite inserting the same rows (assets, and for the
// exchange their keyword rows) in one transaction, and the sqlite3 program dumping those rows
// as SQL (against the export) and importing them from CSV (against the import), in rounds
// with whole-process CPU on both sides (paired_runs.h); the exchange reader alone is
// measured in MB/s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "support/paired_runs.h"
#include "xbase/table.h"

using namespace catalog;
namespace fs = std::filesystem;

namespace {

constexpr int kImportAssets = 100000;
// Read once during static initialization, before main. atoi gives 0 for text that is no number, so
// "abc", "0" and "-5" all lead to 10000, while "2500" gives 2500.
const int kExchangeAssets = [] {
  const char* n = getenv("PICORA_BENCH_EXCHANGE_ASSETS");
  return n && atoi(n) > 0 ? atoi(n) : 10000;
}();

// The first call makes the directory and changes the environment; later calls return the same
// path. TMPDIR is read before it is overwritten, and the sqlite3 child processes can inherit the
// new value.
const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/exchange-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

// The cast is unchecked: T must be the class the catalog keeps in that slot. The pointer comes
// from core's catalog and must not be used after core is gone.
template <class T>
T* Table(CDBConnectionCore& core, TableSlot slot) {
  return static_cast<T*>(core.GetCatalog()->GetTable(slot));
}

// A catalog of `count` assets in ten folders of the root "/", each with `keywords` keywords
// out of a vocabulary of 300.
std::string MakeCatalog(const std::string& name, int count, int keywords) {
  const std::string f = BenchDir() + "/" + name + "/";
  // This connection is local, so it is closed by the time the path is returned and callers can
  // open the catalog themselves, also exclusively.
  CDBConnectionCore core(nullptr);
  if (core.CreateCatalog(f, true, false) != kDbOk) abort();
  auto* roots = Table<CDBFolderRootTable>(core, TableSlot::kFolderRoot);
  auto* folders = Table<CDBFolderTable>(core, TableSlot::kFolder);
  CDBFolderRootRec root;
  root.name = "/";
  root.rootType = kRootTypeLocal;
  std::int64_t top = 0;
  // The root goes in first because the folder look-ups below need its id.
  if (roots->AddRecordWithRootFolder(folders, &root, &top) != kDbOk) abort();
  std::int64_t folder[10];
  for (int i = 0; i < 10; ++i) {
    bool created = false;
    const std::string path = "\\photos\\roll" + std::to_string(i) + "\\";
    // The catalog is new, so none of these paths exists yet and the call has to create each folder
    // to deliver its id. For i = 3 the path is \photos\roll3\.
    if (folders->FindByPath(root.id, path, true, false, created, folder[i], nullptr) != kDbOk)
      abort();
  }
  std::vector<std::int64_t> words;
  if (keywords > 0) {
    auto* lists = Table<CDBLookupListTable>(core, TableSlot::kLookupList);
    auto* items = Table<CDBLookupListItemTable>(core, TableSlot::kLookupListItem);
    CDBLookupListRec list;
    // The list is looked up and not added, so a catalog fresh from CreateCatalog must already have
    // one named "Keyword"; otherwise the run aborts.
    if (lists->FindByName("Keyword", list) != kDbOk) abort();
    for (int w = 0; w < 300; ++w) {
      CDBLookupListItemRec item;
      item.lookupListId = list.id;
      item.value = "word" + std::to_string(w);
      if (items->AddRecord(true, item) != kDbOk) abort();
      words.push_back(item.id);
    }
  }
  auto* assets = Table<CDBAssetTable>(core, TableSlot::kAsset);
  auto* values = Table<CDBLookupValueItemTable>(core, TableSlot::kLookupValueItem);
  std::int64_t keywordField = 0;
  {
    ClientFieldMap map;
    ClientListPairs pairs;
    auto* fields = Table<CDBFieldSetFieldTable>(core, TableSlot::kFieldSetField);
    if (fields->GetIDsByClientID(map, pairs) != kDbOk) abort();
    // The field's id differs from its client id, so it is taken from the map just filled. Every
    // keyword row below stores it as fieldSetFieldId.
    keywordField = map[22].first;
  }
  // Asset rows are written straight to the underlying table and not through a record class. Each
  // row follows the same order: start the append, blank the buffer so nothing of the previous row
  // remains, assign the fields, then append.
  xbase::Table* t = assets->GetDataHandle();
  // Covers the whole bulk load, asset and keyword rows alike, and is ended once after the last
  // row.
  core.StartOptimization(kOptimizeAssets);
  for (int i = 0; i < count; ++i) {
    t->AppendStart();
    t->Blank();
    t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
    // Deals the assets out evenly: asset 23 goes to folder[3].
    t->GetField("FOLDER_ID")->AssignDouble(double(folder[i % 10]));
    t->GetField("FILE_TP_ID")->AssignDouble(2);
    t->GetField("SIZE")->AssignDouble(2500000 + i);
    t->GetField("RATING")->AssignInt(i % 6);
    if (t->Append() != 0) abort();
    // Reads the id from the row just appended, so it must come before anything moves the table to
    // another record. The keyword rows need it.
    const std::int64_t id = assets->GetInt64("ASSET_ID");
    for (int k = 0; k < keywords; ++k) {
      CDBLookupValueItemRec v;
      v.fieldSetFieldId = keywordField;
      v.assetId = id;
      // Picks distinct words for one asset, as 101 and 202 are no multiples of 300. Asset 50 gets
      // words 50, 151 and 252. MakePeer uses the same formula, which keeps the two data sets
      // alike.
      v.lookupItemId = words[std::size_t((i * 7 + k * 101) % 300)];
      if (values->AddRecord(v) != kDbOk) abort();
    }
  }
  core.EndOptimization();
  return f;
}

// Built on first use and kept for the process, so a run filtered to other benchmarks never pays
// for the 100,000 rows.
const std::string& ImportSource() {
  static const std::string f = MakeCatalog("source", kImportAssets, 0);
  return f;
}

const std::string& ExchangeSource() {
  static const std::string f = MakeCatalog("exchange", kExchangeAssets, 3);
  return f;
}

// Gives an empty catalog under a name that may have been used before. The old folder is deleted
// first, so no connection to it may still be open. The creating connection closes on return, and
// the caller opens its own.
std::string Fresh(const std::string& name) {
  const std::string to = BenchDir() + "/" + name + "/";
  fs::remove_all(to);
  CDBConnectionCore target(nullptr);
  if (target.CreateCatalog(to, true, false) != kDbOk) abort();
  return to;
}

void BM_ImportFromCatalog(benchmark::State& state) {
  // Called for its side effect: the source catalog is built here, so the call inside the timed
  // part only returns its path.
  ImportSource();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string to = Fresh("import");
    // The target lives for one iteration. It is destroyed at the end of the loop body, after
    // timing has resumed, so closing the catalog counts towards the import time.
    CDBConnectionCore target(nullptr);
    if (target.Connect(to, kConnNormal, false) != kDbOk) abort();
    state.ResumeTiming();
    if (target.GetCatalog()->ImportFromCatalogPath(ImportSource(), 0, 0, nullptr, false) != kDbOk)
      abort();
  }
  state.SetItemsProcessed(state.iterations() * kImportAssets);
}
BENCHMARK(BM_ImportFromCatalog)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ExchangeWrite(benchmark::State& state) {
  CDBConnectionCore core(nullptr);
  if (core.Connect(ExchangeSource(), kConnExclusive, false) != kDbOk) abort();
  const std::string path = BenchDir() + "/exchange.xml";
  for (auto _ : state)
    if (core.GetCatalog()->ExportCatalogXml(7, path, nullptr) != kDbOk) abort();
  state.SetItemsProcessed(state.iterations() * kExchangeAssets);
  // Every iteration writes to the same path, so this is the size of the last export, in units of a
  // million bytes.
  state.counters["MB"] = double(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_ExchangeWrite)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ExchangeRead(benchmark::State& state) {
  const std::string path = BenchDir() + "/exchange-read.xml";
  {
    // The benchmark writes its own input, so it can run without BM_ExchangeWrite. The scope closes
    // the source connection before the first import.
    CDBConnectionCore core(nullptr);
    if (core.Connect(ExchangeSource(), kConnNormal, false) != kDbOk) abort();
    if (core.GetCatalog()->ExportCatalogXml(7, path, nullptr) != kDbOk) abort();
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string to = Fresh("exchange-into");
    CDBConnectionCore target(nullptr);
    if (target.Connect(to, kConnNormal, false) != kDbOk) abort();
    state.ResumeTiming();
    // Each import goes into a new empty catalog; repeating it into the same one would meet the
    // assets of the previous pass. The code is printed first because abort would lose it.
    if (const int rc = target.GetCatalog()->ImportCatalogXml(path, 0, 0, "", "", nullptr);
        rc != kDbOk) {
      std::fprintf(stderr, "exchange import failed: %d\n", rc);
      abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * kExchangeAssets);
}
BENCHMARK(BM_ExchangeRead)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// ---------------------------------------------------------------- the peer

// A SQLite database of the rows a catalog of `count` assets with `keywords` keywords each
// holds, inserted in one transaction.
void MakePeer(const std::string& p, int count, int keywords) {
  // Without this a second call on the same path would meet the old tables, and its rows would
  // clash with the unique index on folder and name. A missing file is no error.
  fs::remove(p);
  sqlite3* d = nullptr;
  if (sqlite3_open(p.c_str(), &d) != SQLITE_OK) abort();
  sqlite3_exec(d,
               "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
               " filetype INTEGER, size REAL, rating INTEGER);"
               "CREATE UNIQUE INDEX asset_name ON asset(folder, name);"
               "CREATE TABLE keyword(id INTEGER PRIMARY KEY, asset INTEGER, item INTEGER);"
               "CREATE INDEX keyword_asset ON keyword(asset);",
               nullptr, nullptr, nullptr);
  // One transaction spans all rows; without it SQLite would commit after every single insert.
  sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* a = nullptr;
  sqlite3_stmt* k = nullptr;
  sqlite3_prepare_v2(d, "INSERT INTO asset(name, folder, filetype, size, rating) VALUES(?,?,2,?,?)",
                     -1, &a, nullptr);
  sqlite3_prepare_v2(d, "INSERT INTO keyword(asset, item) VALUES(?,?)", -1, &k, nullptr);
  for (int i = 0; i < count; ++i) {
    const std::string name = "IMG_" + std::to_string(100000 + i) + ".JPG";
    sqlite3_bind_text(a, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    // Folder numbers run from 1 to 10, so asset 23 lands in folder 4.
    sqlite3_bind_int(a, 2, 1 + i % 10);
    sqlite3_bind_double(a, 3, 2500000 + i);
    sqlite3_bind_int(a, 4, i % 6);
    if (sqlite3_step(a) != SQLITE_DONE) abort();
    sqlite3_reset(a);
    // Must be read before the keyword inserts, since each of them changes the connection's last
    // row id.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(d);
    for (int j = 0; j < keywords; ++j) {
      sqlite3_bind_int64(k, 1, id);
      sqlite3_bind_int(k, 2, (i * 7 + j * 101) % 300);
      if (sqlite3_step(k) != SQLITE_DONE) abort();
      sqlite3_reset(k);
    }
  }
  sqlite3_finalize(a);
  sqlite3_finalize(k);
  sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(d);
}

// Each iteration times the whole of MakePeer: removing the old file, creating tables and indexes,
// inserting and committing.
void PeerInsert(benchmark::State& state, int count, int keywords) {
  const std::string p = BenchDir() + "/peer.db";
  for (auto _ : state) MakePeer(p, count, keywords);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_PeerSqliteInsertAssets(benchmark::State& state) {
  PeerInsert(state, kImportAssets, 0);
}
BENCHMARK(BM_PeerSqliteInsertAssets)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_PeerSqliteInsertAssetsWithKeywords(benchmark::State& state) {
  PeerInsert(state, kExchangeAssets, 3);
}
BENCHMARK(BM_PeerSqliteInsertAssetsWithKeywords)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// ---------------------------------------------------------------- in rounds beside sqlite3

int Rounds(int fallback) {
  // Called while the benchmarks are registered, before main, so the variable must be set when the
  // program starts. Unset, non-numeric, zero or negative values give the fallback.
  const char* value = getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? atoi(value) : 0;
  return rounds > 0 ? rounds : fallback;
}

// Kept for all rounds, since the dump only reads it.
const std::string& PeerOfExchange() {
  static const std::string p = [] {
    const std::string db = BenchDir() + "/peer-exchange.db";
    MakePeer(db, kExchangeAssets, 3);
    return db;
  }();
  return p;
}

// The export runs on an exclusive connection, the only kind the catalog's export request
// accepts.
void BM_ExportAgainstSqliteDump(benchmark::State& state) {
  CDBConnectionCore core(nullptr);
  if (core.Connect(ExchangeSource(), kConnExclusive, false) != kDbOk) abort();
  const std::string path = BenchDir() + "/exchange-paired.xml";
  const std::string dump = BenchDir() + "/peer.sql";
  // Each entry has a name, a preparation step and the measured run. Neither side needs preparation
  // here, because both overwrite their output file and leave their source as it was.
  bench::PairedRuns runs({
      {"export", nullptr,
       [&] {
         return bench::TimeInProcess(
             [&] { return core.GetCatalog()->ExportCatalogXml(7, path, nullptr) == kDbOk; });
       }},
      {"sqlite3 .dump", nullptr,
       [&] {
         // The arguments are evaluated before TimeChild starts, so building the peer database in
         // the first round stays out of the child's time. The .output command has to precede
         // .dump, or the SQL would go to standard output.
         return bench::TimeChild(
             {"/usr/bin/sqlite3", PeerOfExchange(), ".output " + dump, ".dump"});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      // The error only marks the run as failed; the break is needed to leave the loop before a
      // result is read.
      state.SkipWithError("a run failed");
      break;
    }
    // Only the export's seconds reach the benchmark's own time. The sqlite3 side shows up in the
    // report after the loop.
    state.SetIterationTime(runs.Of("export").back().seconds);
  }
  runs.Report("exchange export of " + std::to_string(kExchangeAssets) + " assets / sqlite3 .dump",
              "export", "sqlite3 .dump", "<= 3x");
}
// One iteration is one round of both programs: three by default, or the number in
// PICORA_BENCH_ROUNDS.
BENCHMARK(BM_ExportAgainstSqliteDump)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(3));

void BM_ImportAgainstSqliteImport(benchmark::State& state) {
  const std::string path = BenchDir() + "/exchange-import.xml";
  {
    CDBConnectionCore core(nullptr);
    if (core.Connect(ExchangeSource(), kConnNormal, false) != kDbOk) abort();
    if (core.GetCatalog()->ExportCatalogXml(7, path, nullptr) != kDbOk) abort();
  }
  // The same rows as CSV, and the empty tables they go into.
  const std::string assetsCsv = BenchDir() + "/assets.csv", keywordsCsv = BenchDir() + "/kw.csv";
  {
    std::FILE* a = std::fopen(assetsCsv.c_str(), "w");
    std::FILE* k = std::fopen(keywordsCsv.c_str(), "w");
    for (int i = 0; i < kExchangeAssets; ++i) {
      // Columns stand in the order of MakePeer's CREATE TABLE, as .import fills them by position.
      // No header line is written, because for an existing table it would be read as data.
      std::fprintf(a, "%d,IMG_%d.JPG,%d,2,%d,%d\n", i + 1, 100000 + i, 1 + i % 10, 2500000 + i,
                   i % 6);
      // Keyword ids run on without gaps across assets: i = 2, j = 1 gives id 8, asset 3 and item
      // 115 (14 + 101).
      for (int j = 0; j < 3; ++j)
        std::fprintf(k, "%d,%d,%d\n", i * 3 + j + 1, i + 1, (i * 7 + j * 101) % 300);
    }
    std::fclose(a);
    std::fclose(k);
  }
  const std::string peerDb = BenchDir() + "/peer-import.db";
  // Declared outside the runs because the preparation step opens the connection and the measured
  // step uses it; both lambdas hold it by reference.
  std::unique_ptr<CDBConnectionCore> target;
  bench::PairedRuns runs({
      {"import",
       [&] {
         // Closes the previous round's connection before Fresh deletes the catalog it was open on.
         target.reset();
         const std::string to = Fresh("exchange-paired-into");
         target = std::make_unique<CDBConnectionCore>(nullptr);
         if (target->Connect(to, kConnNormal, false) != kDbOk) abort();
       },
       [&] {
         return bench::TimeInProcess([&] {
           return target->GetCatalog()->ImportCatalogXml(path, 0, 0, "", "", nullptr) == kDbOk;
         });
       }},
      {"sqlite3 .import", [&] { MakePeer(peerDb, 0, 0); },
       [&] {
         return bench::TimeChild({"/usr/bin/sqlite3", peerDb, ".mode csv",
                                  ".import " + assetsCsv + " asset",
                                  ".import " + keywordsCsv + " keyword"});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(runs.Of("import").back().seconds);
  }
  // Closes the catalog of the last round, which no further preparation step will do.
  target.reset();
  runs.Report("exchange import of " + std::to_string(kExchangeAssets) + " assets / sqlite3 .import",
              "import", "sqlite3 .import", "<= 5x");
}
BENCHMARK(BM_ImportAgainstSqliteImport)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(3));

// The reader alone: the file to an element tree, in MB/s.
void BM_ExchangeReaderAlone(benchmark::State& state) {
  const std::string path = BenchDir() + "/exchange-reader.xml";
  {
    CDBConnectionCore core(nullptr);
    if (core.Connect(ExchangeSource(), kConnNormal, false) != kDbOk) abort();
    if (core.GetCatalog()->ExportCatalogXml(7, path, nullptr) != kDbOk) abort();
  }
  const auto bytes = std::int64_t(fs::file_size(path));
  for (auto _ : state) {
    std::string error;
    auto doc = ReadExchangeFile(path, error);
    // The asset count guards against timing a partial read. The element tree is freed at the end
    // of each iteration, so its destruction is part of the measured time.
    if (!doc || int(doc->AssetList().size()) != kExchangeAssets) abort();
    benchmark::DoNotOptimize(doc.get());
  }
  // The file size is taken once before the loop, as every iteration reads the same unchanged file.
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ExchangeReaderAlone)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
