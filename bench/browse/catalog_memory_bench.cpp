// Memory of cataloguing as the folder grows: folders of 1,000 and 10,000 JPEGs with EXIF
// catalogued into a fresh catalog on a fixed number of workers, each size in a process of
// its own (this program run again as a child), so that each peak is its own. Reported per
// size: the wall time of the cataloguing, the CPU time of the whole child process (its
// threads, the kernel's work for it, and its own children), its peak resident memory and the
// catalog connections it made; then the peak of the largest size over the smallest's (goal: at
// most 1.2).
//
//   bench_browse_catalog_memory [--sizes 1000,10000] [--workers 4] [--pixels 4000x3000]
//
// The files are hard links to one picture made by ImageMagick and tagged by exiftool, made
// before anything is measured, in a folder under /tmp that is removed at the end.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/client/connection_manager.h"
#include "support/catalog_run.h"
#include "support/load_average.h"
#include "support/picture_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kRoot = "/tmp/picora-catalog-memory-bench";

struct Options {
  std::vector<int> sizes{1000, 10000};
  int workers = 4;
  std::string pixels = "4000x3000";
};

bool MakeSeed(const fs::path& seed, const std::string& pixels) {
  return bench::Shell("convert -seed 3 -size " + pixels + " plasma:fractal -quality 90 '" +
                      seed.string() +
                      "' && exiftool -q -overwrite_original -Make=Bench -Model=One "
                      "-DateTimeOriginal='2024:05:06 07:08:09' -ExposureTime=1/250 "
                      "-FNumber=2.8 -ISO=200 '" +
                      seed.string() + "'");
}

// The child: catalogues `folder` and writes its wall seconds and the catalog connections it
// made to `result`.
int Child(const std::string& folder, int workers, const std::string& result) {
  bench::CatalogClient client(kRoot);
  double seconds = -1;
  {
    bench::CatalogRun run(kRoot, 0);
    const auto start = std::chrono::steady_clock::now();
    if (run.Catalog(folder, workers))
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::ofstream(result) << seconds << " " << catalog::CConnectionManager::Instance().ConnectCount()
                        << "\n";
  // The catalog client's threads are not wound down: the peak is what was measured.
  std::_Exit(seconds < 0 ? 1 : 0);
}

struct Measured {
  double wall = -1, cpu = 0, peakMb = 0;
  long connects = 0;
};

Measured RunChild(const std::string& self, const fs::path& folder, int workers) {
  const std::string result = kRoot + "/result.txt";
  std::vector<std::string> argv = {self, "--child", folder.string(), std::to_string(workers),
                                   result};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  Measured m;
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ) != 0) return m;
  int status = 0;
  rusage usage{};
  // The child's own figures, its children's included (the catalog client may start some).
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return m;
  std::ifstream(result) >> m.wall >> m.connects;
  auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  m.cpu = secs(usage.ru_utime) + secs(usage.ru_stime);
  m.peakMb = double(usage.ru_maxrss) / 1024.0;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--child")
    return Child(argv[2], std::atoi(argv[3]), argv[4]);
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--sizes") {
      options.sizes.clear();
      for (std::size_t at = 0; at < value.size();) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        options.sizes.push_back(std::atoi(value.substr(at, comma - at).c_str()));
        at = comma + 1;
      }
    } else if (key == "--workers") {
      options.workers = std::atoi(value.c_str());
    } else if (key == "--pixels") {
      options.pixels = value;
    }
  }
  std::error_code error;
  const std::string self = fs::read_symlink("/proc/self/exe", error).string();
  fs::remove_all(kRoot);
  fs::create_directories(kRoot);
  const fs::path seed = kRoot + "/seed.jpg";
  if (!MakeSeed(seed, options.pixels)) {
    std::fprintf(stderr, "ImageMagick or exiftool failed\n");
    return 1;
  }
  std::printf("cataloguing %s JPEGs on %d workers, load %.2f\n", options.pixels.c_str(),
              options.workers, bench::LoadAverage());
  std::printf("%8s %10s %10s %12s %10s %9s\n", "files", "wall s", "cpu s", "cpu ms/file", "peak MB",
              "connects");
  std::vector<Measured> all;
  for (int size : options.sizes) {
    const fs::path folder = kRoot + "/photos-" + std::to_string(size);
    fs::create_directories(folder);
    for (int i = 0; i < size; ++i) fs::create_hard_link(seed, folder / bench::PictureName(i));
    const Measured m = RunChild(self, folder, options.workers);
    fs::remove_all(folder);
    all.push_back(m);
    if (m.wall < 0) {
      std::printf("%8d  the cataloguing failed\n", size);
      continue;
    }
    std::printf("%8d %10.2f %10.2f %12.1f %10.1f %9ld\n", size, m.wall, m.cpu,
                1000.0 * m.cpu / size, m.peakMb, m.connects);
  }
  if (all.size() >= 2 && all.front().peakMb > 0 && all.back().peakMb > 0)
    std::printf("peak %d / peak %d: %.2fx (goal <= 1.2x)\n", options.sizes.back(),
                options.sizes.front(), all.back().peakMb / all.front().peakMb);
  fs::remove_all(kRoot);
  return 0;
}
