// Handing out pooled catalog connections: ObtainConnection plus ReleaseConnection with idle
// connections available, from 1, 8 and 32 threads on a pool of 10, as p50 and p99 per pair
// and the number of Connect calls after warm-up (0 is the goal). The peer is what the pool
// saves: connecting and disconnecting a catalog for every request, alone or beside another
// connection.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/services/connection.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"

using namespace catalog;

namespace {

const std::string& CatalogFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/connection-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    // The catalog is gone when the run ends (after its connections have closed).
    static std::string made;  // outlives the handler, being made before it is registered
    made = templ;
    std::atexit([] { std::filesystem::remove_all(made); });
    const std::string catalog = templ + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(catalog, false, false) != kDbOk) abort();
    return catalog;
  }();
  return folder;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const std::size_t at = std::min(v.size() - 1, std::size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(at), v.end());
  return v[at];
}

void BM_ObtainRelease(benchmark::State& state) {
  const int threads = int(state.range(0));
  constexpr int kPairsPerThread = 2000;
  CConnectionManager manager;
  manager.Init(10);
  const std::string& folder = CatalogFolder();
  // Warm-up: ten idle connections.
  {
    std::vector<CDBConnection*> held(10);
    for (auto*& c : held)
      if (manager.ObtainConnection(folder, c, 0) != kClientOk) abort();
    for (auto* c : held) manager.ReleaseConnection(c);
  }
  const std::int64_t warmConnects = manager.ConnectCount();
  std::vector<double> all;
  std::mutex allLock;
  std::int64_t refused = 0;
  for (auto _ : state) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&] {
        std::vector<double> mine;
        mine.reserve(kPairsPerThread);
        std::int64_t busy = 0;
        for (int i = 0; i < kPairsPerThread; ++i) {
          const auto start = std::chrono::steady_clock::now();
          CDBConnection* c = nullptr;
          const int rc = manager.ObtainConnection(folder, c, 0);
          if (c) manager.ReleaseConnection(c);
          const auto end = std::chrono::steady_clock::now();
          if (rc != kClientOk) {
            ++busy;  // more than 20 callers queued: refused with 618
            continue;
          }
          mine.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        std::lock_guard guard(allLock);
        all.insert(all.end(), mine.begin(), mine.end());
        refused += busy;
      });
    for (auto& w : workers) w.join();
  }
  state.SetItemsProcessed(std::int64_t(all.size()));
  state.counters["p50_us"] = Percentile(all, 0.50);
  state.counters["p99_us"] = Percentile(all, 0.99);
  state.counters["connects_after_warmup"] = double(manager.ConnectCount() - warmConnects);
  state.counters["refused_618"] = double(refused);
  manager.UnInit();
}
BENCHMARK(BM_ObtainRelease)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The peer: a connection made and closed for every request, with the argument's number of
// other connections open beside it (as the pool has them: a new one takes their index and
// memo files).
void BM_ConnectPerRequest(benchmark::State& state) {
  const std::string& folder = CatalogFolder();
  std::vector<std::unique_ptr<CDBConnection>> beside;
  for (int i = 0; i < state.range(0); ++i) {
    beside.push_back(std::make_unique<CDBConnection>());
    if (beside.back()->Connect(folder, kConnNormal) != kDbOk) abort();
  }
  std::vector<double> all;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CDBConnection c;
    if (c.Connect(folder, kConnNormal) != kDbOk) abort();
    c.Disconnect();
    all.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  state.counters["p50_us"] = Percentile(all, 0.50);
  state.counters["p99_us"] = Percentile(all, 0.99);
}
BENCHMARK(BM_ConnectPerRequest)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
