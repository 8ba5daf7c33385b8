#pragma once
// The `vips` command (Debian libvips-tools) as the peer of the imaging benchmarks: the source
// picture written once per run as an uncompressed TIFF (of the formats vips reads, the
// quickest for it here: its own format, mapped into memory, costs it seconds of page mapping
// on a reduction to a thumbnail) beside a 2 x 2 picture that measures what starting the
// command costs, to be taken off its figures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/dib.h"

namespace bench {

class VipsFiles {
 public:
  // `name`: a word for the run's temporary folder.
  VipsFiles(const imaging::Dib& picture, const std::string& name) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / ("picora-" + name + "-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    source = folder / "photo.tif";
    tiny = folder / "tiny.tif";
    output = folder / "out.v";
    const fs::path ppm = folder / "photo.ppm", tinyPpm = folder / "tiny.ppm";
    WritePpm(ppm, picture);
    imaging::Dib small;
    small.Create(2, 2, 24);
    std::memset(small.bits, 128, std::size_t(small.GetImageSize()));
    WritePpm(tinyPpm, small);
    ready = Run({"vips", "copy", ppm.string(), source.string()}) == 0 &&
            Run({"vips", "copy", tinyPpm.string(), tiny.string()}) == 0;
    fs::remove(ppm);
    fs::remove(tinyPpm);
  }
  ~VipsFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  VipsFiles(const VipsFiles&) = delete;
  VipsFiles& operator=(const VipsFiles&) = delete;

  static void WritePpm(const std::filesystem::path& path, const imaging::Dib& dib) {
    const int w = dib.GetWidth(), h = dib.GetHeight();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<BYTE> row(std::size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
      const BYTE* p = dib.RowFromTop(y);
      for (int x = 0; x < w; ++x) {
        row[3 * std::size_t(x)] = p[3 * x + 2];
        row[3 * std::size_t(x) + 1] = p[3 * x + 1];
        row[3 * std::size_t(x) + 2] = p[3 * x];
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
  }

  // Runs a command without a shell; its exit status, and the child's CPU seconds in *cpu.
  static int Run(const std::vector<std::string>& args, double* cpu = nullptr,
                 const char* concurrency = nullptr) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      if (concurrency) setenv("VIPS_CONCURRENCY", concurrency, 1);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (cpu)
      *cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path folder, source, tiny, output;
  bool ready = false;
};

// A scale factor as vips reads it.
inline std::string VipsRatio(double r) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", r);
  return text;
}

// Wall time per run as the iteration time; the child's CPU time as a counter.
inline void RunVips(benchmark::State& state, const std::vector<std::string>& args, int threads) {
  const std::string concurrency = std::to_string(threads);
  double cpuTotal = 0;
  for (auto _ : state) {
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now();
    const int status = VipsFiles::Run(args, &cpu, concurrency.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
      state.SkipWithError("the vips command failed (is libvips-tools installed?)");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    cpuTotal += cpu;
  }
  state.counters["child_cpu_ms"] =
      benchmark::Counter(cpuTotal * 1000.0 / double(state.iterations()));
}

// What the command costs on the 2 x 2 picture with `options` (after the output file), on
// state.range(0) threads.
inline void RunVipsStartup(benchmark::State& state, VipsFiles& files,
                           const std::vector<std::string>& options) {
  if (!files.ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  std::vector<std::string> args = {"vips", "resize", files.tiny.string(), files.output.string(),
                                   "0.5"};
  args.insert(args.end(), options.begin(), options.end());
  RunVips(state, args, int(state.range(0)));
}

// The timing of every vips figure: wall time of the child, in milliseconds.
inline void VipsTiming(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
}

}  // namespace bench
