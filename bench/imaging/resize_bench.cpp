// Resizing a 6000 x 4000 24-bit photograph to a thumbnail (160 x 120) and to a screen-sized
// image (1920 x 1280) by each method of the library, with Qt's smooth scaling of the same
// image beside them for scale. The filtered method (Lanczos3) runs on 1 and on 8 threads,
// next to the `vips resize` command (Debian libvips-tools) doing the same Lanczos3 resize of
// the same picture on 1 and 8 threads. CPU times are of the whole process (every thread);
// the vips figures count the child process's CPU time, and VipsStartup measures what the
// command costs on a 2 x 2 picture, to be taken off its figures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/parallel.h"
#include "imaging/resize.h"
#include "photo_source.h"

namespace {

const imaging::Dib& Source() {
  return bench::PhotoSource();
}

void Resize(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), method = int(state.range(2));
  imaging::SetWorkerThreads(int(state.range(3)));
  const imaging::Dib& src = Source();
  for (auto _ : state) {
    std::unique_ptr<imaging::Dib> out(imaging::ResizeDib(&src, w, h, method));
    benchmark::DoNotOptimize(out->bits);
  }
  imaging::SetWorkerThreads(0);
}

void QtSmooth(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const imaging::Dib& src = Source();
  // The same rows viewed as a QImage without copying.
  const QImage image(src.bits, src.GetWidth(), src.GetHeight(), src.GetStride(),
                     QImage::Format_BGR888);
  for (auto _ : state) {
    QImage out = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(out.constBits());
  }
}

// ---- the vips command ------------------------------------------------------------------

namespace fs = std::filesystem;

// A folder of this run holding the source as an uncompressed TIFF: of the formats vips
// reads, the quickest for it here (its own format, mapped into memory, costs it seconds of
// page mapping on a reduction to a thumbnail).
struct VipsFiles {
  fs::path folder, source, tiny, output;
  bool ready = false;

  VipsFiles() {
    folder = fs::temp_directory_path() / ("picora-resize-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    source = folder / "photo.tif";
    tiny = folder / "tiny.tif";
    output = folder / "out.v";
    const fs::path ppm = folder / "photo.ppm", tinyPpm = folder / "tiny.ppm";
    WritePpm(ppm, Source());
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
    fs::remove_all(folder, ignored);
  }

  static void WritePpm(const fs::path& path, const imaging::Dib& dib) {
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
};

VipsFiles& Files() {
  static VipsFiles files;
  return files;
}

std::string Ratio(double r) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", r);
  return text;
}

// Wall time per run as the iteration time; the child's CPU time as a counter.
void RunVips(benchmark::State& state, const std::vector<std::string>& args, int threads) {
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

void VipsResize(benchmark::State& state) {
  VipsFiles& files = Files();
  if (!files.ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  const int w = int(state.range(0)), h = int(state.range(1));
  const imaging::Dib& src = Source();
  RunVips(state,
          {"vips", "resize", files.source.string(), files.output.string(),
           Ratio(double(w) / src.GetWidth()), "--vscale", Ratio(double(h) / src.GetHeight()),
           "--kernel", "lanczos3"},
          int(state.range(2)));
}

void VipsStartup(benchmark::State& state) {
  VipsFiles& files = Files();
  if (!files.ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  RunVips(
      state,
      {"vips", "resize", files.tiny.string(), files.output.string(), "0.5", "--kernel", "lanczos3"},
      int(state.range(0)));
}

void Args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{160, 120}, std::pair{1920, 1280}}) {
    for (int method : {0, 1, 3}) b->Args({w, h, method, 0});
    for (int threads : {1, 8}) b->Args({w, h, imaging::kResizeFiltered, threads});
  }
  b->ArgNames({"w", "h", "method", "threads"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->MinTime(1.0);
}

BENCHMARK(Resize)->Apply(Args);
BENCHMARK(QtSmooth)
    ->Args({160, 120})
    ->Args({1920, 1280})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(VipsResize)
    ->ArgsProduct({{160}, {120}, {1, 8}})
    ->ArgsProduct({{1920}, {1280}, {1, 8}})
    ->ArgNames({"w", "h", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);
BENCHMARK(VipsStartup)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
