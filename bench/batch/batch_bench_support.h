#pragma once
// What the batch tools' benchmarks share: a set of camera-sized JPEGs (one made by ImageMagick
// once per size and count below the bench's data folder, the rest copies of it), fresh
// folders of copies for the peers, the codecs, a tool run over every file with one worker per
// hardware thread, and a peer command run as that many parallel processes (xargs -P) in a
// process group of its own, whose memory is sampled as it runs.
//
// PICORA_<TOOL>_BENCH_COUNT and PICORA_<TOOL>_BENCH_SIZE ("WxH") make the set smaller.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/batch_tool.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/peak_memory.h"

namespace batch_bench {

namespace fs = std::filesystem;

inline int Workers() {
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

inline void Codecs() {
  static plugins::MemorySettingsStore store;
  static plugins::PlugInManager* manager = [] {
    auto* m = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    std::error_code error;
    record.applicationFolder = fs::read_symlink("/proc/self/exe", error).parent_path().string();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(m);
    return m;
  }();
  (void)manager;
}

class CameraJpegs {
 public:
  // `tool` is the upper-case name in the environment variables; `dataFolder` the bench's own.
  CameraJpegs(const std::string& tool, fs::path dataFolder) : data_(std::move(dataFolder)) {
    const char* count = std::getenv(("PICORA_" + tool + "_BENCH_COUNT").c_str());
    const char* size = std::getenv(("PICORA_" + tool + "_BENCH_SIZE").c_str());
    count_ = count ? std::max(4, std::atoi(count)) : 200;
    size_ = size ? size : "6000x4000";
  }
  // A set of a fixed size (the tool's size variable is not read).
  CameraJpegs(const std::string& tool, fs::path dataFolder, std::string size)
      : CameraJpegs(tool, std::move(dataFolder)) {
    size_ = std::move(size);
  }

  int Count() const { return count_; }
  const std::string& Size() const { return size_; }

  // The source pictures, made on the first call.
  const std::vector<std::string>& Sources() {
    if (!paths_.empty()) return paths_;
    const fs::path folder = data_ / (size_ + "-" + std::to_string(count_));
    fs::create_directories(folder);
    const fs::path first = folder / "photo_000.jpg";
    if (!fs::exists(first)) {
      const std::string partial = (folder / "photo.part.jpg").string();
      const std::string command = "convert -size " + size_ +
                                  " gradient:'#3060a0'-'#e0c080' -attenuate 0.4 +noise Gaussian "
                                  "-quality 90 '" +
                                  partial + "'";
      if (std::system(command.c_str()) != 0) std::abort();
      fs::rename(partial, first);
    }
    for (int i = 0; i < count_; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo_%03d.jpg", i);
      const fs::path path = folder / name;
      if (!fs::exists(path)) fs::copy_file(first, path);
      paths_.push_back(path.string());
    }
    return paths_;
  }

  // A fresh folder of copies (with an empty "out" folder) for work in place or beside.
  fs::path CopiesFolder(const std::string& name) {
    const fs::path folder = data_ / ("work-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    for (const std::string& source : Sources())
      fs::copy_file(source, folder / fs::path(source).filename());
    return folder;
  }

  // The paths the copies in `folder` have.
  std::vector<std::string> CopiesIn(const fs::path& folder) {
    std::vector<std::string> paths;
    for (const std::string& source : Sources())
      paths.push_back((folder / fs::path(source).filename()).string());
    return paths;
  }

  struct PeerRun {
    bool ok = false;
    double peakBytes = 0;     // the group's resident memory at its sampled peak
    double largestBytes = 0;  // the largest process's own peak (ru_maxrss)
  };

  // `command` through sh in a process group of its own, waited for (its CPU time counts in
  // RUSAGE_CHILDREN) while the group's resident memory is sampled.
  static PeerRun RunGroup(const std::string& command) {
    PeerRun run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid, pid);
    std::atomic<bool> done{false};
    std::thread sampler([&] {
      while (!done.load()) {
        run.peakBytes = std::max(run.peakBytes, GroupResidentBytes(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    int status = 0;
    rusage usage{};
    const bool waited = wait4(pid, &status, 0, &usage) == pid;
    done = true;
    sampler.join();
    run.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.largestBytes = double(usage.ru_maxrss) * 1024.0;
    return run;
  }

  // The start of a small file (a /proc entry) as text; false when it cannot be read.
  static bool ReadSmall(const fs::path& path, char* text, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    const std::size_t n = std::fread(text, 1, size - 1, f);
    std::fclose(f);
    text[n] = 0;
    return n > 0;
  }

  // The resident bytes of every process in group `group`, from /proc.
  static double GroupResidentBytes(pid_t group) {
    static const double page = double(sysconf(_SC_PAGESIZE));
    double total = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
      const std::string pid = entry.path().filename().string();
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      char line[512];
      if (!ReadSmall(entry.path() / "stat", line, sizeof line)) continue;
      // pid (comm) state ppid pgrp ...: the name may hold spaces, so read after its ')'.
      const char* close = std::strrchr(line, ')');
      char state = 0;
      long parent = 0, pgrp = 0;
      if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3 ||
          pgrp != long(group))
        continue;
      long size = 0, resident = 0;
      if (ReadSmall(entry.path() / "statm", line, sizeof line) &&
          std::sscanf(line, "%ld %ld", &size, &resident) == 2)
        total += double(resident) * page;
    }
    return total;
  }

  void SetFilesPerSecond(benchmark::State& state) const {
    state.counters["files_per_s"] =
        benchmark::Counter(double(count_), benchmark::Counter::kIsIterationInvariantRate);
  }

  // Runs `work` on every one of `files` files of `tool` over Workers() workers; false (the
  // benchmark skipped) when the tool wrote a result line or fewer files came out. `peak`
  // takes the most memory a run added.
  bool RunTool(benchmark::State& state, batch::BatchTool& tool, int files,
               const std::function<void(int index, batch::BatchRun* run)>& work, double& peak) {
    bench::PeakMemory memory;
    batch::BatchRun run(files, Workers(), batch::DefaultMemoryBudget());
    run.Start([&](int index) { work(index, &run); }, nullptr, nullptr);
    run.Wait();
    peak = std::max(peak, memory.Bytes());
    tool.CollectResultLines();
    const std::size_t written = tool.NewFiles->size() + tool.ChangedFiles->size();
    if (!tool.ResultLines.empty() || int(written) != count_) {
      state.SkipWithError(tool.ResultLines.empty() ? "files missing" : tool.ResultLines[0].c_str());
      return false;
    }
    return true;
  }

  // `perFile` ({} the file's name) over fresh copies as Workers() parallel processes. Counters:
  // peak_rss_mb, the most memory the peer's processes held at once (their resident sizes
  // summed, sampled every 50 ms), and largest_rss_mb, the peak of its largest process.
  void RunPeer(benchmark::State& state, const std::string& name, const std::string& perFile) {
    Sources();
    double peak = 0, largest = 0;
    for (auto _ : state) {
      state.PauseTiming();
      const fs::path folder = CopiesFolder(name);
      state.ResumeTiming();
      const std::string command = "cd '" + folder.string() + "' && ls *.jpg | xargs -P " +
                                  std::to_string(Workers()) + " -I{} " + perFile;
      const PeerRun run = RunGroup(command);
      if (!run.ok) {
        state.SkipWithError(("the " + name + " command failed").c_str());
        return;
      }
      peak = std::max(peak, run.peakBytes);
      largest = std::max(largest, run.largestBytes);
      state.PauseTiming();
      fs::remove_all(folder);
      state.ResumeTiming();
    }
    SetFilesPerSecond(state);
    state.counters["peak_rss_mb"] = peak / 1e6;
    state.counters["largest_rss_mb"] = largest / 1e6;
  }

 private:
  fs::path data_;
  int count_ = 200;
  std::string size_;
  std::vector<std::string> paths_;
};

}  // namespace batch_bench
