// Opening and decoding 200 camera-sized JPEGs (8 megapixels) to 160x120 thumbnails through
// the image object and the standard codec file, on one thread and on every core. The
// figure to read is items_per_second: images per second.
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;

constexpr int kImages = 200;
constexpr int kWidth = 3264, kHeight = 2448;

const std::vector<std::string>& Pictures() {
  static const std::vector<std::string> paths = [] {
    const fs::path folder = PICORA_BENCH_DATA_DIR;
    fs::create_directories(folder);
    std::vector<std::string> out(kImages);
    for (int i = 0; i < kImages; ++i)
      out[size_t(i)] = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
    std::atomic<int> next{0};
    std::vector<std::thread> makers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
      makers.emplace_back([&] {
        for (int i = next++; i < kImages; i = next++)
          if (!fs::exists(out[size_t(i)]))
            bench::WritePhotoJpeg(out[size_t(i)], kWidth, kHeight, i, 150 + 7 * (i % 20));
      });
    for (auto& m : makers) m.join();
    return out;
  }();
  return paths;
}

// One thumbnail: open, decode into the box, keep the bitmap as a caller would.
bool Thumbnail(const std::string& path) {
  plugins::Image image(path.c_str());
  plugins::DecodeParams params;
  params.width = 160;
  params.height = 120;
  if (!image.DecodePage(params)) return false;
  return image.GetPageBitmap() != nullptr;
}

void DecodeAll(benchmark::State& state) {
  const auto& pictures = Pictures();
  bench::DecoderManager();
  const int threads = int(state.range(0));
  for (auto _ : state) {
    std::atomic<int> next{0}, failed{0};
    auto work = [&] {
      for (int i = next++; i < kImages; i = next++)
        if (!Thumbnail(pictures[size_t(i)])) ++failed;
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (auto& w : workers) w.join();
    if (failed) state.SkipWithError("a picture did not decode");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}

BENCHMARK(DecodeAll)
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(int(std::max(1u, std::thread::hardware_concurrency())))
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
