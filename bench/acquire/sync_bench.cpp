// picora-sync mirroring a folder of PICORA_BENCH_FILES (default 10,000) files of 1-16 KiB in
// 100 subfolders into an empty destination, and then again after 1% of the files changed,
// against `rsync -a` on the same folders in the same run: PICORA_BENCH_ROUNDS rounds (default
// 3) of each pair, the order rotated every round. Each side mirrors into a destination of its
// own; before an update run the side's destination is brought up to date (untimed) and 1% of
// the source's files are rewritten with a new time. Wall and CPU time of the child process
// (the kernel's work for it included); the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "frames/sync_profile.h"
#include "support/paired_runs.h"

namespace {

namespace fs = std::filesystem;

int Count() {
  const char* value = std::getenv("PICORA_BENCH_FILES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 10000;
}

int Rounds() {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : 3;
}

struct World {
  World() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-sync-bench-XXXXXX";
    if (!::mkdtemp(templ.data())) std::abort();
    dir = templ;
    source = dir / "source";
    std::mt19937 random(11);
    for (int i = 0; i < Count(); ++i) {
      const fs::path file =
          source / ("folder" + std::to_string(i % 100)) / ("IMG_" + std::to_string(i) + ".JPG");
      fs::create_directories(file.parent_path());
      std::string bytes(1024 + random() % (15 * 1024), '\0');
      for (char& c : bytes) c = char(random());
      std::ofstream(file, std::ios::binary) << bytes;
      files.push_back(file);
    }
    program = (fs::read_symlink("/proc/self/exe").parent_path() / "picora-sync").string();
    for (const char* side : {"picora", "rsync"}) {
      SyncSettings s;
      s.sourcePath = source.string();
      s.destinationPath = (dir / side).string();
      s.conflictResult = 1;
      s.autoReplaceOldFiles = true;
      if (!sync_settings::WriteFile(dir.string(), side, s)) std::abort();
    }
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  bench::Timing Picora() {
    return bench::TimeChild(
        {program, sync_settings::kScheduledSwitches, (dir / "picora.ini").string()});
  }
  bench::Timing Rsync() {
    return bench::TimeChild(
        {"/usr/bin/rsync", "-a", source.string() + "/", (dir / "rsync").string()});
  }
  void Empty(const char* side) {
    std::error_code ignored;
    fs::remove_all(dir / side, ignored);
    ::sync();
  }
  // The side's destination up to date, then 1% of the source rewritten with a later time.
  void Change(bool picora) {
    if ((picora ? Picora() : Rsync()).seconds < 0) std::abort();
    ++generation;
    for (std::size_t i = 0; i < files.size(); i += 100) {
      const fs::path& file = files[(i + std::size_t(generation)) % files.size()];
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "generation " << generation;
      const timespec times[2] = {{1'700'000'000 + generation, 0}, {1'700'000'000 + generation, 0}};
      ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    ::sync();
  }
  fs::path dir, source;
  std::vector<fs::path> files;
  std::string program;
  int generation = 0;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_SyncAgainstRsync(benchmark::State& state) {
  World& w = TheWorld();
  bench::PairedRuns first({
      {"picora-sync", [&w] { w.Empty("picora"); }, [&w] { return w.Picora(); }},
      {"rsync -a", [&w] { w.Empty("rsync"); }, [&w] { return w.Rsync(); }},
  });
  bench::PairedRuns update({
      {"picora-sync", [&w] { w.Change(true); }, [&w] { return w.Picora(); }},
      {"rsync -a", [&w] { w.Change(false); }, [&w] { return w.Rsync(); }},
  });
  for (auto _ : state) {
    if (!first.Round() || !update.Round()) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(first.Of("picora-sync").back().seconds);
  }
  state.counters["files"] = Count();
  const std::string what = std::to_string(Count()) + " files mirrored";
  first.Report(what + ", first run", "picora-sync", "rsync -a", "<= 1.2x");
  update.Report(what + ", 1% changed", "picora-sync", "rsync -a", "<= 1.2x");
}
BENCHMARK(BM_SyncAgainstRsync)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace

BENCHMARK_MAIN();
