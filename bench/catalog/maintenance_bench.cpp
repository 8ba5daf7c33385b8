// The maintenance service over a catalog of 100,000 assets in 100 folders of a local root:
// the whole optimisation run (flags 0x7: pack, memo pack, thumbnail compaction) after a fifth
// of the assets were deleted, and the pack alone (0x2) to tell the steps apart, against
// SQLite's VACUUM of the same rows after the same deletions;
// and the orphan check, whole and in posted batches, with the heap it holds at its peak
// beyond what the open catalog holds (counted by this program's operator new).
// The same optimisation run in the background through the catalog client (posted, its
// progress handed to a callback, until the final call) beside the service called directly
// in the same run, and the time from a posted progress message to its callback.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/catalog_converters.h"
#include "catalog/services/connection.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "foundation/threads/thread_lib.h"
#include "support/asset_catalog.h"

// ---------------------------------------------------------------- heap accounting

namespace {

std::atomic<std::int64_t> gHeapNow{0};
std::atomic<std::int64_t> gHeapPeak{0};

// Each block carries its size in front, so that delete knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Counted(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const std::int64_t now = gHeapNow += std::int64_t(n);
  std::int64_t peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + kHeader;
}

void Uncounted(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  gHeapNow -= std::int64_t(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t n) {
  return Counted(n);
}
void* operator new[](std::size_t n) {
  return Counted(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Counted(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Counted(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Uncounted(p);
}
void operator delete[](void* p) noexcept {
  Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Uncounted(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Uncounted(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Uncounted(p);
}

using namespace catalog;
namespace fs = std::filesystem;

namespace {

constexpr int kAssets = 100000;
constexpr int kFolders = 100;

std::string Name(int i) {
  return "IMG_" + std::to_string(100000 + i) + ".JPG";
}

// The catalog with its root "/", 100 folders and 100,000 assets, made once; `deleted` also
// has every fifth asset deleted.
const std::string& Catalog(bool deleted) {
  static const std::string whole = [] {
    const std::string folder = bench::BenchDir("maintenance-bench") + "/catalog/";
    std::vector<std::int64_t> folderIds;
    {
      CDBConnectionCore core(nullptr);
      if (core.CreateCatalog(folder, true, false) != kDbOk) abort();
      auto* roots =
          static_cast<CDBFolderRootTable*>(core.GetCatalog()->GetTable(TableSlot::kFolderRoot));
      auto* folders = static_cast<CDBFolderTable*>(core.GetCatalog()->GetTable(TableSlot::kFolder));
      CDBFolderRootRec root;
      root.name = "/";
      root.rootType = kRootTypeLocal;
      std::int64_t top = 0;
      if (roots->AddRecordWithRootFolder(folders, &root, &top) != kDbOk) abort();
      for (int f = 0; f < kFolders; ++f) {
        bool created = false;
        std::int64_t id = 0;
        const std::string path =
            "\\photos\\" + std::to_string(2000 + f / 10) + "\\roll" + std::to_string(f) + "\\";
        if (folders->FindByPath(root.id, path, true, false, created, id, bench::AssetTable(core)) !=
            kDbOk)
          abort();
        folderIds.push_back(id);
      }
    }
    bench::AppendAssets(folder, false, kAssets, [&](int i, xbase::Table& t) {
      bench::FillPhotoColumns(i, t);
      t.GetField("NAME")->AssignString(Name(i));
      t.GetField("FOLDER_ID")->AssignDouble(double(folderIds[std::size_t(i % kFolders)]));
    });
    return folder;
  }();
  static const std::string withDeletions = [] {
    const std::string folder = bench::BenchDir("maintenance-bench") + "/deleted/";
    fs::copy(whole, folder);
    CDBConnectionCore core(nullptr);
    if (core.Connect(folder, kConnExclusive, false) != kDbOk) abort();
    xbase::Table* t = bench::AssetTable(core)->GetDataHandle();
    for (std::int64_t r = 1; r <= t->RecCount(); r += 5) {
      if (t->Go(r) != 0 || t->Delete() != 0) abort();
    }
    if (t->Flush() != 0) abort();
    return folder;
  }();
  return deleted ? withDeletions : whole;
}

void BM_OptimizeDB(benchmark::State& state) {
  const std::string& source = Catalog(true);
  int round = 0;
  std::int64_t before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder =
        bench::BenchDir("maintenance-bench") + "/optimize" + std::to_string(round++) + "/";
    fs::copy(source, folder);
    before = bench::FolderBytes(folder);
    {
      CDBConnection c;
      if (c.Connect(folder, kConnExclusive) != kDbOk) abort();
      state.ResumeTiming();
      if (c.GetMaintenanceInterface()->OptimizeDB(std::int32_t(state.range(0)), nullptr) != kDbOk)
        abort();
      state.PauseTiming();
    }
    after = bench::FolderBytes(folder);
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["MB_before"] = double(before) / 1e6;
  state.counters["MB_after"] = double(after) / 1e6;
}
BENCHMARK(BM_OptimizeDB)
    ->MeasureProcessCPUTime()
    ->Arg(0x2)
    ->Arg(0x7)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OrphanMap(benchmark::State& state) {
  CDBConnection c;
  if (c.Connect(Catalog(false), kConnNormal) != kDbOk) abort();
  std::int64_t entries = 0;
  for (auto _ : state) {
    OrphanAssetCheckMap map;
    if (c.GetMaintenanceInterface()->GetOrphanAssetCheckRecMap(&map, nullptr) != kDbOk) abort();
    entries = map.GetCount();
  }
  // Every asset and the folder entries of the 100 folders and their parents.
  if (entries < kAssets + kFolders) abort();
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_OrphanMap)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap of one posted batch: a map of as many entries with paths of the catalog's form.
std::int64_t OneBatchBytes() {
  const std::int64_t start = gHeapNow.load();
  auto* map = new OrphanAssetCheckMap;
  for (int i = 0; i < kOrphanBatchSize; ++i) {
    auto* e = new CDBOrphanAssetCheckRec;
    e->assetId = i + 1;
    e->fullPath = "/photos/2004/roll42/" + Name(i);
    map->Add(e->assetId, e);
  }
  const std::int64_t bytes = gHeapNow.load() - start;
  delete map;
  return bytes;
}

void BM_OrphanMapBatches(benchmark::State& state) {
  CDBConnection c;
  if (c.Connect(Catalog(false), kConnNormal) != kDbOk) abort();
  const std::int64_t batch = OneBatchBytes();
  std::int64_t entries = 0, beyond = 0;
  for (auto _ : state) {
    QueryResultQueue queue(kQueueDataNotOwned, DeleteOrphanAssetCheckMap);
    entries = 0;
    gHeapPeak = gHeapNow.load();
    const std::int64_t base = gHeapNow.load();
    int rc = 0;
    std::thread walk([&] {
      rc = c.GetMaintenanceInterface()->GetOrphanAssetCheckRecMap(nullptr, &queue);
      queue.EndProducer();
    });
    void* data = nullptr;
    int status = 0, percent = 0;
    // The reader frees each batch as it takes it.
    while (queue.Remove(data, status, percent)) {
      auto* map = static_cast<OrphanAssetCheckMap*>(data);
      if (map) entries += map->GetCount();
      delete map;
    }
    walk.join();
    if (rc != kDbOk) abort();
    beyond = gHeapPeak.load() - base;
  }
  state.SetItemsProcessed(state.iterations() * entries);
  state.counters["batch_bytes"] = double(batch);
  state.counters["peak_bytes_beyond"] = double(beyond);
  state.counters["peak_in_batches"] = double(beyond) / double(batch);
}
BENCHMARK(BM_OrphanMapBatches)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- the peer

// SQLite with the same rows and the Asset table's indexes (name, folder, file type, date),
// every fifth row deleted.
const std::string& PeerDb() {
  static const std::string path = [] {
    const std::string p = bench::BenchDir("maintenance-bench") + "/peer.db";
    sqlite3* d = nullptr;
    if (sqlite3_open(p.c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
                 " filetype INTEGER, size REAL, width INTEGER, height INTEGER,"
                 " ftmodified TEXT, caption TEXT);"
                 "CREATE INDEX asset_name ON asset(name);"
                 "CREATE INDEX asset_folder ON asset(folder);"
                 "CREATE INDEX asset_filetype ON asset(filetype);"
                 "CREATE INDEX asset_modified ON asset(ftmodified);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d,
                       "INSERT INTO asset(name, folder, filetype, size, width, height,"
                       " ftmodified, caption) VALUES(?, ?, 2, ?, 6000, 4000,"
                       " datetime('2020-01-01', ?), ?)",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const std::string name = Name(i);
      const std::string offset = "+" + std::to_string(i % 1500) + " days";
      const std::string caption = "Caption " + std::to_string(i);
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 2, 1 + i % kFolders);
      sqlite3_bind_double(ins, 3, 2000000 + i * 13 % 999983);
      sqlite3_bind_text(ins, 4, offset.c_str(), -1, SQLITE_TRANSIENT);
      if (i % 3 == 0)
        sqlite3_bind_text(ins, 5, caption.c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(ins, 5);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT; DELETE FROM asset WHERE id % 5 = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(d);
    return p;
  }();
  return path;
}

void BM_SqliteVacuum(benchmark::State& state) {
  const std::string& source = PeerDb();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path =
        bench::BenchDir("maintenance-bench") + "/peer-vacuum" + std::to_string(round++) + ".db";
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    sqlite3* d = nullptr;
    if (sqlite3_open(path.c_str(), &d) != SQLITE_OK) abort();
    state.ResumeTiming();
    if (sqlite3_exec(d, "VACUUM;", nullptr, nullptr, nullptr) != SQLITE_OK) abort();
    state.PauseTiming();
    sqlite3_close(d);
    fs::remove(path);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteVacuum)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- through the client

// A posted request's calls: the last one lets the waiting thread go.
struct RunEnd {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  int code = 0;
  int calls = 0;
  void Wait() {
    std::unique_lock hold(lock);
    ended.wait(hold, [&] { return done; });
  }
  static std::int32_t Callback(void* self, const AsyncQueryStatus* status, void*, std::int32_t,
                               const char*, std::int32_t last) {
    auto& r = *static_cast<RunEnd*>(self);
    std::lock_guard hold(r.lock);
    ++r.calls;
    r.code = status->code;
    if (last) {
      r.done = true;
      r.ended.notify_all();
    }
    return 0;
  }
};

bool gClientStarted = false;

// The client started once for the program; it stays up until the program ends.
void StartClient() {
  if (gClientStarted) return;
  foundation::ThreadLib::Init();
  if (DBClientStartup(nullptr) != 1) abort();
  gClientStarted = true;
}

// A request's exclusive connection closes on the query's thread after the last call: waits
// until another one can be had, and lets the catalog's idle connections go.
void AwaitConnectionClosed(const std::string& folder) {
  CLocalDatabase probe(folder);
  std::int32_t ticket = 0;
  while (DBOpenExclusiveConnection(&probe, &ticket) != kClientOk)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  probe.SetTicket(ticket);
  DBCloseExclusiveConnection(&probe);
  DBCloseIdleConnections(&probe);
}

double gDirectSeconds = 0;  // a direct run's mean, for the client run's ratio

// A fresh copy of the catalog with deletions for one run of `run`, which is timed.
template <class Run>
void TimedOnCopy(benchmark::State& state, const char* hint, Run run) {
  const std::string& source = Catalog(true);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder =
        bench::BenchDir("maintenance-bench") + "/" + hint + std::to_string(round++) + "/";
    fs::copy(source, folder);
    state.ResumeTiming();
    run(folder);
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}

// The service called directly: the exclusive connection made, the run, the connection gone.
void BM_OptimizeDBDirect(benchmark::State& state) {
  double timed = 0;
  TimedOnCopy(state, "direct", [&](const std::string& folder) {
    const auto t0 = std::chrono::steady_clock::now();
    CDBConnection c;
    if (c.Connect(folder, kConnExclusive) != kDbOk) abort();
    if (c.GetMaintenanceInterface()->OptimizeDB(0x7, nullptr) != kDbOk) abort();
    c.Disconnect();
    timed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  });
  gDirectSeconds = timed / double(state.iterations());
}
BENCHMARK(BM_OptimizeDBDirect)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Through the client: posted with a progress callback, timed to the final call.
void BM_OptimizeDBThroughClient(benchmark::State& state) {
  StartClient();
  double timed = 0;
  int calls = 0;
  TimedOnCopy(state, "client", [&](const std::string& folder) {
    const auto t0 = std::chrono::steady_clock::now();
    RunEnd end;
    if (DBAsyncOptimizeDB(new CLocalDatabase(folder), &RunEnd::Callback, &end, 0x7) != kClientOk)
      abort();
    end.Wait();
    if (end.code != kClientOk) abort();
    timed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    calls = end.calls;
    state.PauseTiming();
    AwaitConnectionClosed(folder);
    state.ResumeTiming();
  });
  state.counters["callbacks"] = calls;
  if (gDirectSeconds > 0)
    state.counters["ratio_vs_direct"] = timed / double(state.iterations()) / gDirectSeconds;
}
BENCHMARK(BM_OptimizeDBThroughClient)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A conversion job that posts its progress one message at a time, each only after the
// callback saw the one before, noting when it posted: the callback then measures the way
// of one message from the queue to the caller, with no queue in between.
constexpr int kLatencyMessages = 100;
using Clock = std::chrono::steady_clock;
std::vector<Clock::time_point> gPosted(kLatencyMessages);
std::vector<double> gLatencyUs;
std::atomic<int> gSeen{0};

class PacedProgressJob : public CatalogConversionJob {
 public:
  explicit PacedProgressJob(QueryResultQueue* queue) : queue_(queue) {}
  int Run() override {
    for (int i = 0; i < kLatencyMessages; ++i) {
      while (gSeen.load() < i) std::this_thread::yield();
      gPosted[std::size_t(i)] = Clock::now();
      if (queue_->Insert(nullptr, 0, i) == 0) return kDbCancelled;
    }
    ConversionLines lines;
    return lines.PostDone(queue_, "") ? kDbOk : kDbCancelled;
  }

 private:
  QueryResultQueue* queue_;
};

std::int32_t LatencyCallback(void* self, const AsyncQueryStatus* status, void*, std::int32_t,
                             const char*, std::int32_t last) {
  const auto now = Clock::now();
  if (!last) {
    gLatencyUs.push_back(
        std::chrono::duration<double, std::micro>(now - gPosted[std::size_t(status->progress)])
            .count());
    gSeen.store(status->progress + 1);
  }
  return RunEnd::Callback(self, status, nullptr, 0, nullptr, last);
}

void BM_ProgressCallbackLatency(benchmark::State& state) {
  StartClient();
  const CatalogConverters previous = RegisteredCatalogConverters();
  CatalogConverters paced = previous;
  paced.catalogConverter = [](const ConversionJobArgs& args) {
    return std::make_unique<PacedProgressJob>(args.queue);
  };
  RegisterCatalogConverters(paced);
  const std::string folder = bench::BenchDir("maintenance-bench") + "/latency/";
  {
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(folder, false, false) != kDbOk) abort();
  }
  gLatencyUs.clear();
  CDBConvertParamsRec params;
  for (auto _ : state) {
    gSeen = 0;
    RunEnd end;
    if (DBAsyncConvertDatabase(new CLocalDatabase(folder), &LatencyCallback, &end, 1, "store",
                               nullptr, &params) != kClientOk)
      abort();
    end.Wait();
    if (end.code != kClientOk) {
      std::fprintf(stderr, "conversion ended with %d\n", end.code);
      abort();
    }
    state.PauseTiming();
    AwaitConnectionClosed(folder);
    state.ResumeTiming();
  }
  RegisterCatalogConverters(previous);
  std::sort(gLatencyUs.begin(), gLatencyUs.end());
  auto at = [&](double q) {
    return gLatencyUs[std::min(gLatencyUs.size() - 1, std::size_t(q * double(gLatencyUs.size())))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = gLatencyUs.back();
  state.SetItemsProcessed(std::int64_t(gLatencyUs.size()));
}
BENCHMARK(BM_ProgressCallbackLatency)
    ->MeasureProcessCPUTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// The fixtures take a quarter of a gigabyte: they go with the run.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gClientStarted) {
    DBClientStop();
    DBClientShutdown();
  }
  fs::remove_all(bench::BenchDir("maintenance-bench"));
  return 0;
}
