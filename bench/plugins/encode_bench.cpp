// Saving a 24-megapixel photograph through the bundled encoders with the host's own entry
// (EncodeDibToFile): JPEG at quality 90 beside cjpeg -quality 90 of the same pixels as a PPM
// (the libjpeg-turbo tool doing the same encode), PNG and LZW TIFF, and an EncodeSession that
// rewrites one page of a three-page 24-megapixel TIFF (two pages copied, one replaced).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "imaging/dib.h"
#include "plugins/image/encode.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

// Declared by the program, as POSIX asks; cjpeg is started with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using imaging::Dib;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr uint32_t kJpg = PI_FORMAT_JPG;
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);

// The names are fixed, so a later run writes over the files of an earlier one, and the last
// outputs stay in the temporary folder.
std::string TempPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-bench-encode-" + name;
}

// Gradients, blocks and fine grain, like the decode benchmarks' photograph.
const Dib& Photo() {
  // Never deleted, so the header and bits that BM_SessionRewriteOnePage borrows stay valid to the
  // end of the process.
  static const Dib* photo = [] {
    auto* dib = new Dib;
    dib->Create(kWidth, kHeight, 24);
    // The fixed seed gives the same pixels on each run, so encoded sizes can be compared between
    // runs.
    uint32_t seed = 12345u;
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = dib->RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 214013u + 2531011u;
        // Four bits of the generator give a grain of -8 to 7. The first step turns 12345 into
        // 2,644,521,496; shifted right by 16 that is 40352, whose low four bits are 0, so the
        // first grain is -8.
        const int grain = int((seed >> 16) & 15) - 8;
        // Without the clamp the ramps would wrap at their ends: at x = 0 a grain of -8 would
        // become 248 instead of 0, and 254 + 7 would become 5.
        row[3 * x + 2] = BYTE(std::clamp(x * 255 / kWidth + grain, 0, 255));
        row[3 * x + 1] = BYTE(std::clamp(y * 255 / kHeight + grain, 0, 255));
        // Blocks of 300 x 300 alternate between 40 and 200 before the grain, which gives the
        // encoders hard edges as well as ramps.
        row[3 * x + 0] = BYTE(std::clamp(((x / 300 + y / 300) % 2) * 160 + 40 + grain, 0, 255));
      }
    }
    return dib;
  }();
  return *photo;
}

// The same pixels as a binary PPM for cjpeg, written once per run.
const std::string& PhotoPpm() {
  static const std::string path = [] {
    const std::string p = TempPath("24mp.ppm");
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + p);
    // The binary PPM header: width, height and the largest sample value, then rows from the top
    // with no padding.
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    std::string row(size_t(kWidth) * 3, '\0');
    for (int y = 0; y < kHeight; ++y) {
      const BYTE* s = Photo().RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        // The bitmap stores blue, green, red; PPM wants red, green, blue.
        row[size_t(x) * 3] = char(s[3 * x + 2]);
        row[size_t(x) * 3 + 1] = char(s[3 * x + 1]);
        row[size_t(x) * 3 + 2] = char(s[3 * x]);
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    // Closing flushes the last buffered rows, which must be in the file before cjpeg opens it.
    std::fclose(f);
    return p;
  }();
  return path;
}

// The plug-in manager every Image and encode call of this process uses.
void Host() {
  // The store is declared before the manager because the manager is given its address: statics are
  // destroyed in reverse order, so the store outlives it.
  static plugins::MemorySettingsStore store;
  static std::unique_ptr<plugins::PlugInManager> manager = [] {
    auto m = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord record;
    record.applicationFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(-1);
    // Set last, once the plug-ins are registered. The static initializer runs once, so further
    // calls to Host() cost nothing.
    plugins::Image::SetPlugInManager(m.get());
    return m;
  }();
}

void EncodeTo(benchmark::State& state, uint32_t formatId, const void* params,
              const std::string& name) {
  // The manager and the photograph are made ready before the loop; only the encoding and writing
  // are timed. Each iteration writes to the same path, and the bytes counter is the size of the
  // last file.
  Host();
  const Dib& photo = Photo();
  const std::string path = TempPath(name);
  for (auto _ : state) {
    if (plugins::EncodeDibToFile(photo, formatId, params, path.c_str(), nullptr, nullptr) != 0)
      state.SkipWithError("encode failed");
  }
  state.counters["bytes"] = double(fs::file_size(path));
}

void BM_EncodeJpeg90(benchmark::State& state) {
  EncodeTo(state, kJpg, nullptr, "q90.jpg");  // the default options: quality 90, 4:2:0
  state.SetLabel("EncodeDibToFile, JPEG quality 90");
}
BENCHMARK(BM_EncodeJpeg90)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CjpegQuality90(benchmark::State& state) {
  // Both strings are named locals because argv keeps only pointers into them. Calling PhotoPpm()
  // here also writes the input before timing starts.
  const std::string in = PhotoPpm(), out = TempPath("cjpeg.jpg");
  for (auto _ : state) {
    const char* argv[] = {"cjpeg", "-quality", "90", "-outfile", out.c_str(), in.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cjpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cjpeg is not installed");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  state.SetLabel("cjpeg -quality 90 of the same pixels (a process per run)");
}
BENCHMARK(BM_CjpegQuality90)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodePng(benchmark::State& state) {
  // Null parameters leave the encoder on its default options.
  EncodeTo(state, kPng, nullptr, "photo.png");
  state.SetLabel("EncodeDibToFile, PNG level 6");
}
// Two fixed iterations, as for the other slow encodes, instead of letting the library choose a
// count.
BENCHMARK(BM_EncodePng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_EncodeTiffLzw(benchmark::State& state) {
  EncodeTo(state, kTif, nullptr, "photo.tif");  // the default: LZW with prediction
  state.SetLabel("EncodeDibToFile, TIFF LZW");
}
BENCHMARK(BM_EncodeTiffLzw)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_SessionRewriteOnePage(benchmark::State& state) {
  Host();
  const Dib& photo = Photo();
  const std::string path = TempPath("pages.tif");
  IEP_PageS record{};
  // The record borrows the photograph's header and bits. The cast relies on both header types
  // having the same layout.
  record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(photo.header);
  record.bits = photo.bits;
  {
    // This session builds the three-page file untimed, and its scope ends before a timed session
    // opens the same path.
    plugins::EncodeSession make;
    bool ok = make.Open(kTif, path.c_str()) == 0;
    for (int page = 0; ok && page < 3; ++page)
      ok = make.AddPage(page, 1, &record, nullptr, nullptr, nullptr, false) == 0;
    if (!ok || make.Finish(nullptr, nullptr) != 0) state.SkipWithError("cannot make the file");
  }
  for (auto _ : state) {
    plugins::EncodeSession session;
    // Open, AddPage and Finish must run in this order, and || stops at the first that fails. Pages
    // count from 0, so page 1 is the middle one. The file still has three pages afterwards, so the
    // next iteration does the same work.
    if (session.Open(kTif, path.c_str()) != 0 ||
        session.AddPage(1, 0, &record, nullptr, nullptr, nullptr, false) != 0 ||
        session.Finish(nullptr, nullptr) != 0)
      state.SkipWithError("rewrite failed");
  }
  state.SetLabel("EncodeSession: page 1 of three 24 MP LZW pages replaced");
}
BENCHMARK(BM_SessionRewriteOnePage)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
