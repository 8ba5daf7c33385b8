// A 24-megapixel JPEG to a 160x120 thumbnail through the standard codec plug-in, beside
// djpeg -scale 1/8 of the same file (the libjpeg-turbo tool doing the same DCT-scaled decode).
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"
#include "support/photo_jpeg.h"

// Three benchmarks reduce the same generated JPEG by the codec plug-in, by libjpeg called
// directly, and by a djpeg child process. The first two read the file into memory before timing
// starts, so their loops measure decoding without file reads; djpeg opens the file itself on each
// pass. LoadCodec resolves the plug-in's entry points once and keeps them for the life of the
// process. Within a plug-in pass the order is open, information, decode, free the picture, close.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;

// A photograph-like test picture: smooth gradients with fine grain, so the entropy decoder
// has realistic work. Written once per run into the temporary folder.
const std::string& TestJpeg() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-bench-24mp.jpg";
    bench::WritePhotoJpeg(p, kWidth, kHeight, 0, 300);
    return p;
  }();
  return path;
}

// The decltype members take their signatures from the plug-in header, so a changed declaration
// there shows up at compile time in the calls made here.
struct Codec {
  decltype(&IDP_OpenImage) open;
  decltype(&IDP_CloseImage) close;
  decltype(&IDP_GetImageInfo) imageInfo;
  decltype(&IDP_PageDecode) decode;
  PI_HostInfoS host{};
};

// The module is looked up in the apl folder beside the executable, whatever the working directory,
// and is never closed, so the stored function pointers stay valid.
const Codec& LoadCodec() {
  static const Codec codec = [] {
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    // RTLD_NOW resolves all symbols here, so a missing one fails at load and no lazy binding falls
    // into the timed loop.
    void* module = dlopen((self / "apl" / "IDE_ZavStd.apl").c_str(), RTLD_NOW);
    if (!module) throw std::runtime_error(dlerror());
    Codec c;
    c.open = reinterpret_cast<decltype(c.open)>(dlsym(module, "IDP_OpenImage"));
    c.close = reinterpret_cast<decltype(c.close)>(dlsym(module, "IDP_CloseImage"));
    c.imageInfo = reinterpret_cast<decltype(c.imageInfo)>(dlsym(module, "IDP_GetImageInfo"));
    c.decode = reinterpret_cast<decltype(c.decode)>(dlsym(module, "IDP_PageDecode"));
    // Lambdas without captures convert to plain function pointers. Both wrap the C heap, so a
    // block from hostAlloc can be released with std::free.
    c.host.hostAlloc = [](size_t n) { return std::malloc(n); };
    c.host.hostFree = [](void* p) { std::free(p); };
    auto init = reinterpret_cast<decltype(&IDP_Init)>(dlsym(module, "IDP_Init"));
    // A static copy gives the plug-in an address that outlives this lambda, where c is only a
    // local.
    static PI_HostInfoS host = c.host;
    init(&host);
    return c;
  }();
  return codec;
}

void BM_PluginThumbnail(benchmark::State& state) {
  const Codec& codec = LoadCodec();
  std::ifstream in(TestJpeg(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    IDP_OpenRequestS request{};
    request.name = TestJpeg().c_str();
    // The request points into bytes without copying, so the string must outlive the open image.
    request.data = reinterpret_cast<const uint8_t*>(bytes.data());
    request.size = bytes.size();
    IDP_HIMAGE image = nullptr;
    if (codec.open(&request, &image) != 0) state.SkipWithError("open failed");
    IDP_ImageInfoS info{};
    codec.imageInfo(image, &info);
    IDP_DecodeParamsS params{};
    // A 1/8 decode of 6000 x 4000 is 750 x 500, still larger than this 160 x 120 request.
    params.width = 160;
    params.height = 120;
    params.hint = 1;
    IDP_PageOutputS output{};
    if (codec.decode(image, &params, &output) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(output.dib);
    // The caller owns the decoded picture and frees it on each pass; std::free matches the malloc
    // behind hostAlloc.
    std::free(output.dib);
    codec.close(image);
  }
  state.SetLabel("open, information, 1/8 decode to a packed DIB");
}
BENCHMARK(BM_PluginThumbnail)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What djpeg does inside its process: the library's own 1/8 decode of the same bytes, for the
// plug-in's overhead over the bare library.
void BM_LibjpegScaleEighth(benchmark::State& state) {
  std::ifstream in(TestJpeg(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Kept outside the loop so that only the first pass allocates; later resizes to the same size
  // reuse the memory.
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    // The error manager must be in place before jpeg_create_decompress, which already reports
    // failures through it.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&d, TRUE);
    // The scale is set after the header is read, which resets it to the default, and before
    // jpeg_start_decompress, which fixes the output size from it.
    d.scale_num = 1;
    d.scale_denom = 8;
    jpeg_start_decompress(&d);
    // With three components a row is 750 * 3 = 2250 bytes, and 500 rows make 1,125,000 bytes.
    const size_t stride = size_t(d.output_width) * d.output_components;
    pixels.resize(stride * d.output_height);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row. All rows must be read before jpeg_finish_decompress, which otherwise raises an error.
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = pixels.data() + stride * d.output_scanline;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetLabel("libjpeg-turbo 1/8 decode in this process");
}
BENCHMARK(BM_LibjpegScaleEighth)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DjpegScaleEighth(benchmark::State& state) {
  const std::string file = TestJpeg();
  for (auto _ : state) {
    // The list starts with the program's own name and must end with a null pointer; writing to
    // /dev/null keeps output storage out of the timing.
    const char* argv[] = {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("djpeg is not installed");
      break;
    }
    int status = 0;
    // Without the wait only the launch would be timed, and finished children would pile up as
    // zombies.
    waitpid(pid, &status, 0);
  }
  state.SetLabel("djpeg -scale 1/8 (a process per run, file from the page cache)");
}
// The decode runs in the child, outside this process's CPU time, so the wall clock is what
// compares with the two in-process benchmarks.
BENCHMARK(BM_DjpegScaleEighth)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
