// Listing a folder of 10,000 small files as items, as a browse does: the file-system
// enumeration (one directory read, an item per entry through the hub) and the shell
// enumeration (the folder's own entries matched against its find data), each with the items
// made anew (nobody holds the last listing) and with the items still alive (the hub hands
// them back). The peer in the same run is `find -printf '%s %T@'` over the same folder,
// which reads the directory and every entry's size and time as the listing does. The
// ratio benchmark times both in each iteration and reports ours / find.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "browse/folder_enumeration.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;

const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/enumeration-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/photo%05d.jpg", i);
      std::ofstream(templ + name) << "small file " << i;
    }
    return templ;
  }();
  return folder;
}

struct Listing {
  Listing() {
    FolderFactory::Init();
    folder = hub.GetFolder(Folder(), nullptr, {});
    if (!folder) abort();
  }
  DataManager hub{""};
  FolderPtr folder;
};

Listing& Shared() {
  static Listing listing;
  return listing;
}

// Reads find's whole output; the number of lines.
int FindPeer() {
  const std::string command = "find '" + Folder() + "' -mindepth 1 -maxdepth 1 -printf '%s %T@\\n'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) abort();
  char buffer[65536];
  int lines = 0;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    for (std::size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  pclose(pipe);
  return lines;
}

enum Enumerator { kFileSystem, kShell };

std::size_t List(Enumerator which, CDirRefTable& out) {
  Listing& l = Shared();
  browse::QuitFlagJob job;
  const bool ok = which == kFileSystem
                      ? browse::EnumerateFileSystemFolder(job, l.hub, l.folder, out, false)
                      : browse::EnumerateShellFolder(job, l.hub, l.folder, out);
  if (!ok || out.size() != std::size_t(kFiles)) abort();
  return out.size();
}

// range(0): the enumerator; range(1): 1 when the last listing's items are still held.
void BM_ListFolder(benchmark::State& state) {
  const auto which = Enumerator(state.range(0));
  const bool held = state.range(1) != 0;
  CDirRefTable kept;
  if (held) List(which, kept);
  for (auto _ : state) {
    CDirRefTable out;
    out.reserve(kFiles);
    benchmark::DoNotOptimize(List(which, out));
    state.PauseTiming();
    out.clear();  // freeing the items is not part of the listing
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListFolder)
    ->MeasureProcessCPUTime()
    ->ArgsProduct({{kFileSystem, kShell}, {0, 1}})
    ->ArgNames({"shell", "held"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PeerFindPrintf(benchmark::State& state) {
  Folder();
  for (auto _ : state)
    if (FindPeer() != kFiles) abort();
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PeerFindPrintf)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The file-system listing (items made anew) against find, in the same iterations.
void BM_RatioToFind(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double ours = 0, peer = 0;
  for (auto _ : state) {
    CDirRefTable out;
    const auto t0 = Clock::now();
    List(kFileSystem, out);
    const auto t1 = Clock::now();
    out.clear();  // the items go before find runs, outside both timings
    const auto t2 = Clock::now();
    if (FindPeer() != kFiles) abort();
    const auto t3 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    peer += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["ours_ms"] = ours * 1000 / double(state.iterations());
  state.counters["find_ms"] = peer * 1000 / double(state.iterations());
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_RatioToFind)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
