// The catalog client over a catalog of 100,000 assets: one asset read by ID through the
// entry point and the connection pool (latency percentiles on one thread and on eight), and
// a folder of 10,000 assets read as the file list reads it, with five field values each (the
// first 500, all of them in 500-ID calls, all in one call). The peer is SQLite with the
// same rows, read by primary key and by an ID list.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/client/connection_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "foundation/threads/thread_lib.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

constexpr int kAssets = 100000;
constexpr int kPerFolder = 10000;
constexpr int kListedFolder = 3;
constexpr int kScreen = 500;
constexpr int kFieldCount = 5;
constexpr int kReaders = 8;

using Clock = std::chrono::steady_clock;

const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/client-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

int FolderOf(int i) {
  return 1 + i % (kAssets / kPerFolder);
}

// The catalog, made once, and the five fields the file list asks for.
struct BenchCatalog {
  std::string folder;
  std::vector<std::int64_t> fields;
  std::vector<std::int64_t> listed;  // the listed folder's asset IDs
};

bool g_clientStarted = false;

const BenchCatalog& Catalog() {
  static const BenchCatalog made = [] {
    BenchCatalog c;
    c.folder = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(c.folder, true, false) != kDbOk) abort();
    auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
    xbase::Table* t = assets->GetDataHandle();
    core.StartOptimization(kOptimizeAssets);
    for (int i = 0; i < kAssets; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t->GetField("FOLDER_ID")->AssignDouble(FolderOf(i));
      t->GetField("FILE_TP_ID")->AssignDouble(2);
      if (t->Append() != 0) abort();
      if (FolderOf(i) == kListedFolder) c.listed.push_back(i + 1);
    }
    core.EndOptimization();
    foundation::CollectionClass<CDBFieldSetFieldRec> all;
    auto* fields =
        static_cast<CDBFieldSetFieldTable*>(core.GetCatalog()->GetTable(TableSlot::kFieldSetField));
    if (fields->GetAll(all) != kDbOk) abort();
    for (CDBFieldSetFieldRec* f = all.GetFirst(); f && int(c.fields.size()) < kFieldCount;
         f = all.GetNext())
      if (f->dataType <= kFieldMemo && f->lookupListId == 0) c.fields.push_back(f->id);
    if (int(c.fields.size()) != kFieldCount || int(c.listed.size()) != kPerFolder) abort();
    foundation::ThreadLib::Init();
    if (DBClientStartup(nullptr) != 1) abort();
    g_clientStarted = true;

    return c;
  }();
  return made;
}

// Latency percentiles of the timed calls of every thread of a run, in microseconds. The
// counters of the threads are summed, so the last thread to finish sorts the samples of all
// of them and alone reports the figures.
class Latencies {
 public:
  void Report(benchmark::State& state, std::vector<double>& samples) {
    std::lock_guard guard(lock_);
    all_.insert(all_.end(), samples.begin(), samples.end());
    if (++finished_ < state.threads()) return;
    std::sort(all_.begin(), all_.end());
    if (!all_.empty()) {
      const auto at = [&](double q) { return all_[std::size_t(q * double(all_.size() - 1))]; };
      state.counters["p50_us"] = at(0.50);
      state.counters["p99_us"] = at(0.99);
      state.counters["max_us"] = all_.back();
    }
    all_.clear();
    finished_ = 0;
  }

 private:
  std::mutex lock_;
  std::vector<double> all_;
  int finished_ = 0;
};

// A pseudo-random asset ID per call, different on each thread.
std::int64_t NextId(std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return 1 + std::int64_t(seed % kAssets);
}

Latencies g_assetInfoLatencies;

// One pooled connection per reading thread, made once before any timing: the reads then
// measure reading, never a connect that a thread happened to need first.
const BenchCatalog& CatalogWithReaders() {
  static const BenchCatalog& c = []() -> const BenchCatalog& {
    const BenchCatalog& made = Catalog();
    CConnectionManager& manager = CConnectionManager::Instance();
    std::vector<CDBConnection*> held(kReaders, nullptr);
    for (CDBConnection*& connection : held)
      if (manager.ObtainConnection(made.folder, connection, 0) != kClientOk) abort();
    for (CDBConnection* connection : held) manager.ReleaseConnection(connection);
    return made;
  }();
  return c;
}

void BM_DBGetAssetInfoByID(benchmark::State& state) {
  const BenchCatalog& c = CatalogWithReaders();
  CLocalDatabase db(c.folder);
  std::uint32_t seed = 17u + 7919u * std::uint32_t(state.thread_index());
  std::vector<double> samples;
  std::uint32_t mask = kAssetMaskName | kAssetMaskFolderId | kAssetMaskSize;
  {
    // The pool's connection for this thread is made before the timing starts.
    CDBAssetRec rec;
    rec.id = NextId(seed);
    RecordPtrVector<CDBAssetRec> records;
    records.Add(&rec);
    if (int rc = DBGetAssetInfo(&db, &records, &mask, nullptr); rc != kClientOk) {
      fprintf(stderr, "the first read answered %d\n", rc);
      abort();
    }
  }
  for (auto _ : state) {
    CDBAssetRec rec;
    rec.id = NextId(seed);
    RecordPtrVector<CDBAssetRec> records;
    records.Add(&rec);
    const auto start = Clock::now();
    if (DBGetAssetInfo(&db, &records, &mask, nullptr) != kClientOk || rec.name.empty()) abort();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  g_assetInfoLatencies.Report(state, samples);
  // Every connection the client made so far: one per thread when each reuses its own.
  if (state.thread_index() == 0)
    state.counters["connects"] = double(CConnectionManager::Instance().ConnectCount());
}
BENCHMARK(BM_DBGetAssetInfoByID)
    ->MeasureProcessCPUTime()
    ->Threads(1)
    ->Threads(kReaders)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Reads the listed folder in calls of `chunk` IDs, up to `total` assets.
void ListFolder(benchmark::State& state, int chunk, int total) {
  const BenchCatalog& c = Catalog();
  CLocalDatabase db(c.folder);
  auto read = [&] {
    for (int from = 0; from < total; from += chunk) {
      CDBAssetRec* rows = nullptr;
      std::int32_t count = 0;
      if (DBGetAssetListByFolder(&db, c.listed.data() + from, chunk, c.fields.data(), kFieldCount,
                                 &rows, &count, 0) != kClientOk ||
          count != chunk || !rows[0].fieldValues)
        abort();
      delete[] rows;
    }
  };
  read();  // a connection made and the tables read once
  for (auto _ : state) read();
  state.SetItemsProcessed(state.iterations() * total);
}

void BM_ListFirstScreen(benchmark::State& state) {
  ListFolder(state, kScreen, kScreen);
}
BENCHMARK(BM_ListFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ListFolderInScreens(benchmark::State& state) {
  ListFolder(state, kScreen, kPerFolder);
}
BENCHMARK(BM_ListFolderInScreens)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ListFolderInOneCall(benchmark::State& state) {
  ListFolder(state, kPerFolder, kPerFolder);
}
BENCHMARK(BM_ListFolderInOneCall)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

sqlite3* PeerDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
                 " filetype INTEGER, crc INTEGER, sortorder INTEGER, ts REAL,"
                 " f1 INTEGER, f2 INTEGER, f3 REAL, f4 TEXT, f5 TEXT);"
                 "CREATE INDEX asset_folder ON asset(folder);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d,
                       "INSERT INTO asset(name, folder, filetype, crc, sortorder, ts, f1, f2, f3,"
                       " f4, f5) VALUES(?, ?, 2, 0, 0, 0, 0, 0, 0, '', '')",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const std::string name = "IMG_" + std::to_string(100000 + i) + ".JPG";
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 2, FolderOf(i));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

Latencies g_peerLatencies;

void BM_Peer_SelectByID(benchmark::State& state) {
  // Each thread its own connection, as each client request has its own.
  sqlite3* db = nullptr;
  PeerDb();
  if (sqlite3_open_v2((BenchDir() + "/peer.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK)
    abort();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, folder FROM asset WHERE id = ?", -1, &q, nullptr);
  std::uint32_t seed = 17u + 7919u * std::uint32_t(state.thread_index());
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    sqlite3_bind_int64(q, 1, NextId(seed));
    if (sqlite3_step(q) != SQLITE_ROW) abort();
    std::string name(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_reset(q);
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::DoNotOptimize(name);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  g_peerLatencies.Report(state, samples);
}
BENCHMARK(BM_Peer_SelectByID)
    ->MeasureProcessCPUTime()
    ->Threads(1)
    ->Threads(kReaders)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The peer reads the same rows with the same five values, by a list of IDs in calls of
// `chunk`.
void PeerList(benchmark::State& state, int chunk, int total) {
  const BenchCatalog& c = Catalog();
  sqlite3* db = PeerDb();
  for (auto _ : state) {
    for (int from = 0; from < total; from += chunk) {
      std::string sql =
          "SELECT id, name, folder, filetype, crc, sortorder, ts, f1, f2, f3, f4, f5 FROM asset"
          " WHERE id IN (";
      for (int i = 0; i < chunk; ++i) {
        if (i) sql += ',';
        sql += std::to_string(c.listed[std::size_t(from + i)]);
      }
      sql += ")";
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
      int rows = 0;
      std::vector<std::string> names;
      while (sqlite3_step(q) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        ++rows;
      }
      sqlite3_finalize(q);
      if (rows != chunk) abort();
      benchmark::DoNotOptimize(names);
    }
  }
  state.SetItemsProcessed(state.iterations() * total);
}

void BM_Peer_ListFirstScreen(benchmark::State& state) {
  PeerList(state, kScreen, kScreen);
}
BENCHMARK(BM_Peer_ListFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Peer_ListFolderInScreens(benchmark::State& state) {
  PeerList(state, kScreen, kPerFolder);
}
BENCHMARK(BM_Peer_ListFolderInScreens)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Peer_ListFolderInOneCall(benchmark::State& state) {
  PeerList(state, kPerFolder, kPerFolder);
}
BENCHMARK(BM_Peer_ListFolderInOneCall)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The client's threads end before the process does, as the program ends them at exit.
  if (g_clientStarted) {
    DBClientStop();
    DBClientShutdown();
  }
  return 0;
}
