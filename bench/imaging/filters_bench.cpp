// The 3 x 3 median (the noise removal's box) and the Gaussian blur of radius 10 on the
// 6000 x 4000 24-bit photograph, on 1, 2 and 4 threads and on every hardware thread the image
// library takes (at most 8), beside the same filters, on 1 thread and on that many, run by `vips`
// (rank 3 3 4, the median of 3 x 3; gaussblur of the sigma our radius stands for, radius / sqrt(2
// ln 255), its kernel cut where ours is, at 1/255) and by ImageMagick's convert
// (-median 3, -gaussian-blur 0x{sigma}) on the same picture and thread counts. Ours: wall time and
// the process's CPU time. The peers: wall time and the child's CPU time (child_cpu_ms); each peer's
// Copy figure reads and writes the picture without filtering, to be taken off its filter figures,
// as that reading and writing is work ours does not do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imaging/colour/filters.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/parallel.h"
#include "photo_source.h"
#include "support/load_average.h"
#include "support/vips_command.h"

namespace {

constexpr int kBlurRadius = 10;

std::string Sigma() {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", kBlurRadius / std::sqrt(2.0 * std::log(255.0)));
  return text;
}

bench::VipsFiles& Files() {
  static bench::VipsFiles files(bench::PhotoSource(), "filters");
  return files;
}

// ---- ours ----------------------------------------------------------------------------

void Median3x3(benchmark::State& state) {
  imaging::SetWorkerThreads(int(state.range(0)));
  const imaging::Dib& src = bench::PhotoSource();
  for (auto _ : state) {
    std::unique_ptr<imaging::Dib> out(imaging::RemoveNoiseDib(&src, 0));
    benchmark::DoNotOptimize(out->bits);
  }
  imaging::SetWorkerThreads(0);
  state.counters["load"] = bench::LoadAverage();
}

void Gaussian(benchmark::State& state) {
  imaging::SetWorkerThreads(int(state.range(0)));
  const imaging::Dib& src = bench::PhotoSource();
  std::unique_ptr<imaging::Dib> out(imaging::NewDibLike(src));
  for (auto _ : state) {
    const int ok =
        imaging::GaussianBlur(imaging::RasterOf(src), imaging::RasterOf(*out), kBlurRadius);
    benchmark::DoNotOptimize(ok);
  }
  imaging::SetWorkerThreads(0);
  state.counters["load"] = bench::LoadAverage();
}

// ---- the peers -------------------------------------------------------------------------

// What each peer runs: 0 copy, 1 median, 2 Gaussian.
std::vector<std::string> VipsArgs(int what) {
  const bench::VipsFiles& f = Files();
  const std::string in = f.source.string(), out = f.output.string();
  if (what == 1) return {"vips", "rank", in, out, "3", "3", "4"};
  if (what == 2) return {"vips", "gaussblur", in, out, Sigma(), "--min-ampl", "0.00392"};
  return {"vips", "copy", in, out};
}

std::vector<std::string> MagickArgs(int what, int threads) {
  std::vector<std::string> args = {"convert", "-limit", "thread", std::to_string(threads),
                                   Files().source.string()};
  if (what == 1) args.insert(args.end(), {"-median", "3"});
  if (what == 2) args.insert(args.end(), {"-gaussian-blur", "0x" + Sigma()});
  args.push_back("null:");  // nothing written: the filter and the reading only
  return args;
}

void Vips(benchmark::State& state) {
  if (!Files().ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  bench::RunVips(state, VipsArgs(int(state.range(0))), int(state.range(1)));
  state.counters["load"] = bench::LoadAverage();
}

void Magick(benchmark::State& state) {
  if (!Files().ready) {
    state.SkipWithError("the vips command is missing (it writes the shared picture)");
    return;
  }
  const std::vector<std::string> args = MagickArgs(int(state.range(0)), int(state.range(1)));
  double cpuTotal = 0;
  for (auto _ : state) {
    double cpu = 0;
    const auto start = std::chrono::steady_clock::now();
    const int status = bench::VipsFiles::Run(args, &cpu);
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
      state.SkipWithError("ImageMagick's convert failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    cpuTotal += cpu;
  }
  state.counters["child_cpu_ms"] = cpuTotal * 1000.0 / double(state.iterations());
  state.counters["load"] = bench::LoadAverage();
}

// Every hardware thread, as many as ours takes (the image library uses at most 8): the peers
// get the same number.
int AllThreads() {
  imaging::SetWorkerThreads(int(std::max(1u, std::thread::hardware_concurrency())));
  const int threads = imaging::WorkerThreads();
  imaging::SetWorkerThreads(0);
  return threads;
}

void Ours(benchmark::internal::Benchmark* b) {
  b->Arg(1)
      ->Arg(2)
      ->Arg(4)
      ->Arg(AllThreads())
      ->ArgName("threads")
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  b->MeasureProcessCPUTime()->MinTime(2.0);
}

void Peers(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{0, 1, 2}, {1, AllThreads()}})->ArgNames({"copy_median_gauss", "threads"});
  b->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
}

BENCHMARK(Median3x3)->MeasureProcessCPUTime()->Apply(Ours);
BENCHMARK(Gaussian)->MeasureProcessCPUTime()->Apply(Ours);
BENCHMARK(Vips)->MeasureProcessCPUTime()->Apply(Peers);
BENCHMARK(Magick)->MeasureProcessCPUTime()->Apply(Peers);

}  // namespace

BENCHMARK_MAIN();
