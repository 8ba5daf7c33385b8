// A Flash slide show of PICORA_BENCH_SLIDES (default 300) JPEGs of 1 MiB: the whole build
// (every slide added, the timeline laid out with a cut of 2 s and a hold of 2 s per slide at
// 30 frames per second, the movie written with each picture's bytes spliced in) against `cp`
// of the same picture bytes gathered in one file, in the same run: PICORA_BENCH_ROUNDS rounds
// (default 5) of the two in an order that turns every round, the outputs removed and the
// disk synced before each run, untimed. The pictures are read once first (warm cache). At the
// end: the ratios by the wall clock and by CPU time (this whole process against cp's), the
// machine's load, and the process's peak resident memory over one build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "create/swf/flash_slide_show.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kPictureBytes = std::uintmax_t(1) << 20;

int EnvCount(const char* name, int fallback) {
  const char* value = std::getenv(name);
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : fallback;
}

struct World {
  World() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/picora-swf-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) std::abort();
    dir = folder;
    // One photograph padded to 1 MiB after its end marker, under every slide's name.
    const fs::path first = dir / "slide_000.jpg";
    bench::WritePhotoJpeg(first.string(), 1600, 1200, 1, 16);
    if (fs::file_size(first) < kPictureBytes) fs::resize_file(first, kPictureBytes);
    std::ofstream gathered(dir / "pictures.bin", std::ios::binary);
    const int slides = EnvCount("PICORA_BENCH_SLIDES", 300);
    for (int i = 0; i < slides; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "slide_%03d.jpg", i);
      const fs::path path = dir / name;
      if (i > 0) fs::copy_file(first, path, fs::copy_options::overwrite_existing);
      create::FlashImageInfo info;
      info.path = path.string();
      info.width = 1024;
      info.height = 768;
      info.size = std::uint32_t(fs::file_size(path));
      pictures.push_back(info);
      // Gathering reads every picture once: the cache is warm for both sides.
      std::ifstream in(path, std::ios::binary);
      gathered << in.rdbuf();
    }
    gathered.close();
    movie = (dir / "show.swf").string();
    copy = (dir / "copy.bin").string();
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Removes a run's output and lets the disk write back what earlier runs left.
  static void Clean(const std::string& output) {
    std::error_code ignored;
    fs::remove(output, ignored);
    ::sync();
  }

  bool Build() const {
    create::FlashSlideShow show(768, 1024);
    show.SetBackgroundColor(0x000000);
    std::vector<create::FlashSlideImage> slides(pictures.begin(), pictures.end());
    for (create::FlashSlideImage& slide : slides) show.AddSlide(slide, nullptr);
    return show.Build(movie);
  }

  fs::path dir;
  std::vector<create::FlashImageInfo> pictures;
  std::string movie, copy;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_SlideShowMovieAgainstCp(benchmark::State& state) {
  World& w = TheWorld();
  const fs::path gathered = w.dir / "pictures.bin";
  bench::PairedRuns runs({
      {"swf", [&w] { w.Clean(w.movie); },
       [&w] { return bench::TimeInProcess([&w] { return w.Build(); }); }},
      {"cp", [&w] { w.Clean(w.copy); },
       [&] {
         return bench::TimeChild({"/bin/cp", gathered.string(), w.copy});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(runs.Of("swf").back().seconds);
  }
  const auto slides = w.pictures.size();
  runs.Report("movie of " + std::to_string(slides) + " slides / cp of their bytes", "swf", "cp",
              "<= 1.3x");

  World::Clean(w.copy);
  World::Clean(w.movie);
  // The high-water mark starts again at the present size: what is resident at the build's
  // peak, the process's own code and the benchmark library included.
  const bench::PeakMemory peak;
  if (!w.Build()) std::abort();
  std::printf("memory: peak RSS over one build %.1f MiB (goal < 50 MiB)\n",
              double(bench::StatusKb("VmHWM")) / 1024.0);
  std::printf("movie of %zu slides: %.1f MiB, the pictures %.1f MiB\n", slides,
              double(fs::file_size(w.movie)) / double(1 << 20),
              double(fs::file_size(gathered)) / double(1 << 20));
  std::printf("load average while measured: %.2f\n", bench::LoadAverage());
}
BENCHMARK(BM_SlideShowMovieAgainstCp)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(EnvCount("PICORA_BENCH_ROUNDS", 5));

}  // namespace

BENCHMARK_MAIN();
