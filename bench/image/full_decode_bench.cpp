// Opening a 24-megapixel JPEG (6000x4000) at full size, as the viewer does, beside the same
// decode by libjpeg-turbo in this process into one new buffer and by the `djpeg` command
// writing the picture to a file. items_per_second is pixels per second; peak_x_picture is the
// memory the decode took at its peak over the picture's own size (72 MB), from the process's
// resident high-water mark; cpu_ms of the command is its own user and system time.
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/decoder_manager.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kPictureBytes = double(kWidth) * kHeight * 3;

const std::string& Picture() {
  static const std::string path = [] {
    const fs::path folder = PICORA_BENCH_DATA_DIR;
    fs::create_directories(folder);
    const std::string p = (folder / "full-24mp.jpg").string();
    if (!fs::exists(p)) bench::WritePhotoJpeg(p, kWidth, kHeight, 3, 160);
    return p;
  }();
  return path;
}

using bench::PeakMemory;

void Report(benchmark::State& state, double peakBytes) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
  state.counters["peak_MB"] = peakBytes / 1e6;
  state.counters["peak_x_picture"] = peakBytes / kPictureBytes;
}

// The viewer's path: the image object, the codec file, the page's bitmap kept.
void Picora(benchmark::State& state) {
  const std::string& path = Picture();
  bench::DecoderManager();
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    plugins::Image image(path.c_str());
    if (!image.DecodePage(plugins::DecodeParams{}) || !image.GetPageBitmap()) {
      state.SkipWithError("the picture did not decode");
      break;
    }
    benchmark::DoNotOptimize(image.GetPageBitmap());
    peak = std::max(peak, memory.Bytes());
  }
  Report(state, peak);
}

// libjpeg-turbo read from the file into one new buffer of B G R rows.
void LibjpegInProcess(benchmark::State& state) {
  const std::string& path = Picture();
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open the picture");
      break;
    }
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&c);
    const size_t stride = (size_t(c.output_width) * 3 + 3) & ~size_t(3);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * c.output_height]);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = pixels.get() + stride * c.output_scanline;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.get());
    peak = std::max(peak, memory.Bytes());
  }
  Report(state, peak);
}

// The djpeg command writing the picture as PPM to a file; its peak is its own whole resident
// size, its CPU time its own.
void DjpegProcess(benchmark::State& state) {
  const std::string& path = Picture();
  const std::string out = (fs::temp_directory_path() / "picora-bench-djpeg.ppm").string();
  double peak = 0, cpuMs = 0;
  for (auto _ : state) {
    const char* argv[] = {"djpeg", "-outfile", out.c_str(), path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
      state.SkipWithError("djpeg did not start (Debian libjpeg-turbo-progs)");
      break;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("djpeg failed");
      break;
    }
    peak = std::max(peak, double(usage.ru_maxrss) * 1024.0);
    cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }
  fs::remove(out);
  Report(state, peak);
  if (state.iterations() > 0) state.counters["cpu_ms"] = cpuMs / double(state.iterations());
}

BENCHMARK(Picora)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibjpegInProcess)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DjpegProcess)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
