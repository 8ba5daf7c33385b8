// The browser's main road as a user meets it: `picora <folder>` from exec to the first
// screen of thumbnails drawn (the program's event log says when every cell on the list's
// first screen shows its thumbnail), on an offscreen 1920 x 1080 screen, with a fresh catalog
// (the scan catalogues the visible items first) and again with the catalog it left (warm).
// Each run also reports when the whole folder was listed.
//
// Two sets of pictures, made once into cache folders under the temporary folder:
// - PICORA_BENCH_PICTURES (default 10,000) JPEGs of 1600 x 1200;
// - PICORA_BENCH_CAMERA_PICTURES (default 1,000) camera-size JPEGs of 6000 x 4000, once with
//   the EXIF thumbnail a camera writes (put there by exiftool) and once without one. They are
//   hard links of one file each: the catalog sees distinct files, the disk holds one.
// Peers in the same run: `djpeg -scale 1/8` over the first screen's files one after another,
// and over the camera files' first screen in parallel on every core. The ratios are printed
// at the end, with the program's peak resident memory while it catalogues 1,000 and 10,000
// of the JPEGs.
//
// Big folders: 100,000 and 1,000,000 files (`--big=N,M,...` scales them), hard links to a few
// small JPEGs made before anything is timed, in a folder under the temporary folder removed
// at the end. The program from exec to its first screen of thumbnails (fresh catalog, so the
// background catalogue runs meanwhile), with its peak resident memory then and the CPU time
// of its whole process. The peer in the same run: `find -printf '%s %T@'` listing the folder
// with each file's size and time (what the browse reads of every file), then `vipsthumbnail`
// making the first screen's thumbnails, as child processes: the least any browser must do
// before that screen shows. Wall and CPU (getrusage of the children) for both.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/picture_folder.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kFirstScreenMark = "first screen of thumbnails drawn: ";
constexpr const char* kListedMark = "browse listed: ";
constexpr int kTimeoutSeconds = 120;

fs::path BenchFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

int CountSetting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  const int count = value ? std::atoi(value) : fallback;
  return count > 0 ? count : fallback;
}

fs::path Pictures(int count) {
  return bench::PictureFolder("picora-bench-jpegs", count, bench::GradientSeed(1600, 1200), false);
}

fs::path Pictures() {
  return Pictures(CountSetting("PICORA_BENCH_PICTURES", 10000));
}

fs::path CameraPictures(bool exifThumbnail) {
  return bench::PictureFolder(
      exifThumbnail ? "picora-bench-camera-exif" : "picora-bench-camera-plain",
      CountSetting("PICORA_BENCH_CAMERA_PICTURES", 1000),
      [exifThumbnail](const fs::path& seed) {
        if (!bench::Shell("convert -size 6000x4000 gradient:'#306090-#f0b030' -quality 92 '" +
                          seed.string() + "'"))
          return false;
        if (!exifThumbnail) return true;
        const std::string thumb = seed.string() + ".thumb.jpg";
        const bool ok = bench::Shell("convert '" + seed.string() +
                                     "' -thumbnail 160x120 -quality 80 '" + thumb + "'") &&
                        bench::Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb +
                                     "' '" + seed.string() + "'");
        fs::remove(thumb);
        return ok;
      },
      true);
}

struct Run {
  fs::path root;
  fs::path log;
  std::vector<std::string> env;

  Run() {
    root = fs::temp_directory_path() / ("picora-browser-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* sub : {"config/picora", "data", "state", "cache", "runtime", "tmp"})
      fs::create_directories(root / sub);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    log = root / "events.log";
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    const std::pair<const char*, fs::path> vars[] = {{"PICORA_CONFIG_DIR", root / "config/picora"},
                                                     {"XDG_CONFIG_HOME", root / "config"},
                                                     {"XDG_DATA_HOME", root / "data"},
                                                     {"XDG_STATE_HOME", root / "state"},
                                                     {"XDG_CACHE_HOME", root / "cache"},
                                                     {"XDG_RUNTIME_DIR", root / "runtime"},
                                                     {"TMPDIR", root / "tmp"},
                                                     {"PICORA_TEST_EVENT_LOG", log}};
    for (const auto& [name, value] : vars) env.push_back(std::string(name) + "=" + value.string());
    // The offscreen platform takes its screen from a configuration file.
    const fs::path screen = root / "screen.json";
    std::ofstream(screen)
        << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, )"
        << R"("height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + screen.string());
  }
  ~Run() { fs::remove_all(root); }

  pid_t Spawn(const fs::path& program, const std::vector<std::string>& args) const {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    return pid;
  }

  std::string Log() const {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Seconds from `start` until every mark has appeared in the log (-1 for one that never
  // did within the time limit), with the number each mark names.
  // `seen`, when given, hears each mark's index as it is found.
  std::vector<double> WaitForMarks(Clock::time_point start, const std::vector<std::string>& marks,
                                   std::vector<int>& numbers,
                                   const std::function<void(std::size_t)>& seen = {}) const {
    std::vector<double> seconds(marks.size(), -1);
    numbers.assign(marks.size(), 0);
    const auto limit = Clock::now() + std::chrono::seconds(kTimeoutSeconds);
    std::size_t found = 0;
    while (found < marks.size() && Clock::now() < limit) {
      const std::string text = Log();
      for (std::size_t i = 0; i < marks.size(); ++i) {
        if (seconds[i] >= 0) continue;
        const std::size_t at = text.find(marks[i]);
        if (at == std::string::npos) continue;
        numbers[i] = std::atoi(text.c_str() + at + marks[i].size());
        seconds[i] = std::chrono::duration<double>(Clock::now() - start).count();
        ++found;
        if (seen) seen(i);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return seconds;
  }
};

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void Stop(const Run& run, pid_t pid) {
  Wait(run.Spawn(BenchFolder() / "picora", {"/kill"}));
  Wait(pid);
}

// What the runs found, for the peers and the ratios at the end.
std::map<std::string, double> g_meanSeconds;
std::map<std::string, int> g_cells;

void FirstScreen(benchmark::State& state, const std::string& name, const fs::path& pictures,
                 bool warm) {
  if (pictures.empty()) {
    state.SkipWithError("the pictures could not be made");
    return;
  }
  Run run;
  const fs::path picora = BenchFolder() / "picora";
  const std::vector<std::string> marks{kFirstScreenMark, kListedMark};
  if (warm) {  // one run fills the catalog; it ends once the whole folder was catalogued
    std::vector<int> numbers;
    const pid_t pid = run.Spawn(picora, {pictures.string()});
    run.WaitForMarks(Clock::now(), marks, numbers);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Stop(run, pid);
  }
  double total = 0, listed = 0;
  int runs = 0, cells = 0, items = 0;
  for (auto _ : state) {
    if (!warm) fs::remove_all(run.root / "data");
    fs::remove(run.log);
    std::vector<int> numbers;
    const auto start = Clock::now();
    const pid_t pid = run.Spawn(picora, {pictures.string()});
    const std::vector<double> seconds = run.WaitForMarks(start, marks, numbers);
    Stop(run, pid);
    if (seconds[0] < 0) {
      state.SkipWithError("no first screen within the time limit");
      break;
    }
    state.SetIterationTime(seconds[0]);
    total += seconds[0];
    listed += seconds[1] < 0 ? 0 : seconds[1];
    cells = numbers[0];
    items = numbers[1];
    ++runs;
  }
  if (runs == 0) return;
  g_meanSeconds[name] = total / runs;
  g_cells[name] = cells;
  state.counters["cells"] = cells;
  state.counters["items"] = items;
  state.counters["listed_ms"] = 1000 * listed / runs;
}

// djpeg's 1/8 decode of the first `cells` files, `parallel` processes at a time.
double DjpegSeconds(const fs::path& pictures, int cells, int parallel) {
  Run run;
  const auto start = Clock::now();
  std::vector<pid_t> running;
  for (int i = 0; i < cells; ++i) {
    const std::string name = bench::PictureName(i);
    if (int(running.size()) >= parallel) {
      Wait(running.front());
      running.erase(running.begin());
    }
    running.push_back(run.Spawn(
        "/usr/bin/djpeg", {"-scale", "1/8", "-outfile", "/dev/null", (pictures / name).string()}));
  }
  for (pid_t pid : running) Wait(pid);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Peer(benchmark::State& state, const std::string& name, const fs::path& pictures,
          const std::string& measured, int parallel) {
  const int cells = g_cells.count(measured) ? g_cells[measured] : 40;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double seconds = DjpegSeconds(pictures, cells, parallel);
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs) g_meanSeconds[name] = total / runs;
  state.counters["cells"] = cells;
  state.counters["processes"] = parallel;
}

int Cores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void BM_FirstScreenFresh(benchmark::State& state) {
  FirstScreen(state, "fresh", Pictures(), false);
}
void BM_FirstScreenWarm(benchmark::State& state) {
  FirstScreen(state, "warm", Pictures(), true);
}
void BM_Peer_DjpegFirstScreen(benchmark::State& state) {
  Peer(state, "djpeg", Pictures(), "fresh", 1);
}
void BM_CameraExifThumbnailsFresh(benchmark::State& state) {
  FirstScreen(state, "camera exif fresh", CameraPictures(true), false);
}
void BM_CameraExifThumbnailsWarm(benchmark::State& state) {
  FirstScreen(state, "camera exif warm", CameraPictures(true), true);
}
void BM_CameraPlainFresh(benchmark::State& state) {
  FirstScreen(state, "camera plain fresh", CameraPictures(false), false);
}
void BM_Peer_DjpegCameraParallel(benchmark::State& state) {
  Peer(state, "camera djpeg", CameraPictures(false), "camera plain fresh", Cores());
}

// A "...: N kB" line of the program's /proc status, in KiB (0 when unknown).
long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = field + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// The peak, and what is resident at the end split into the program's own memory and the
// pages of mapped files (the catalog's tables, which the kernel may drop at any time).
struct ResidentKiB {
  long peak = 0, anonymous = 0, files = 0;
};
std::map<int, ResidentKiB> g_peakKiB;

// The program cataloguing a folder of `count` files into a fresh catalog, from exec until its
// window's cataloguing has ended: its peak resident memory. Only the items' records may grow
// with the folder; decoded pages, cached thumbnails and queued results must not.
void BM_CatalogueMemory(benchmark::State& state) {
  const int count = int(state.range(0));
  const fs::path pictures = Pictures(count);
  if (pictures.empty()) {
    state.SkipWithError("the pictures could not be made");
    return;
  }
  Run run;
  const fs::path picora = BenchFolder() / "picora";
  ResidentKiB resident;
  for (auto _ : state) {
    fs::remove_all(run.root / "data");
    fs::remove(run.log);
    std::vector<int> numbers;
    const auto start = Clock::now();
    const pid_t pid = run.Spawn(picora, {pictures.string()});
    const std::vector<double> seconds =
        run.WaitForMarks(start, {kListedMark, "job finished"}, numbers);
    resident = {StatusKiB(pid, "VmHWM"), StatusKiB(pid, "RssAnon"), StatusKiB(pid, "RssFile")};
    Stop(run, pid);
    if (seconds[1] < 0) {
      state.SkipWithError("the cataloguing did not end within the time limit");
      break;
    }
    state.SetIterationTime(seconds[1]);
  }
  g_peakKiB[count] = resident;
  state.counters["items"] = count;
  state.counters["peak_rss_MiB"] = double(resident.peak) / 1024;
  state.counters["end_anon_MiB"] = double(resident.anonymous) / 1024;
  state.counters["end_file_MiB"] = double(resident.files) / 1024;
}
BENCHMARK(BM_CatalogueMemory)
    ->MeasureProcessCPUTime()
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- big folders

// The folder of `count` hard links to a few small JPEGs (thumbnail-sized work for any reader),
// made once per run and removed at the end.
fs::path BigFolderPath(int count) {
  return fs::temp_directory_path() /
         ("picora-bench-big-" + std::to_string(getpid()) + "-" + std::to_string(count));
}

fs::path BigFolder(int count) {
  const fs::path folder = BigFolderPath(count);
  if (fs::exists(folder / "done")) return folder;
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A file takes at most 65,000 links on ext4: a seed for every 50,000 files, four at least.
  const int seedCount = std::max(4, count / 50000 + 1);
  std::vector<fs::path> seeds;
  for (int i = 0; i < seedCount; ++i) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", (40 + 53 * i) % 256, (90 + 31 * i) % 256,
                  (200 + 17 * i) % 256);
    seeds.push_back(folder / ("seed" + std::to_string(i) + ".jpeg"));
    if (!bench::Shell("convert -size 640x480 gradient:'" + std::string(colour) +
                      "-#e0c040' -quality 85 '" + seeds.back().string() + "'"))
      return {};
  }
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%07d.jpg", i);
    fs::create_hard_link(seeds[std::size_t(i) % seeds.size()], folder / name);
  }
  for (const fs::path& seed : seeds) fs::remove(seed);
  std::ofstream(folder / "done") << count;  // a file that is no picture: listed, not decoded
  return folder;
}

std::vector<int>& BigSizes() {
  static std::vector<int> sizes{100000, 1000000};
  return sizes;
}

struct BigFigures {
  double seconds = -1, cpu = 0, peakMiB = 0, listed = -1;
  double listedPeakMiB = 0;  // when the whole folder was listed
  int cells = 0;
};
std::map<int, BigFigures> g_big, g_bigPeer;

// The CPU time of a running process so far: its threads, the kernel's work for them, and its
// waited-for children (/proc/<pid>/stat fields 14 to 17, in clock ticks).
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 17 && fields >> field; ++i)
    if (i >= 14) ticks += std::atof(field.c_str());
  return ticks / double(sysconf(_SC_CLK_TCK));
}

double ChildCpuSeconds(const rusage& usage) {
  return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
         double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

void BM_BigFolderFirstScreen(benchmark::State& state, int count) {
  const fs::path pictures = BigFolder(count);
  if (pictures.empty()) {
    state.SkipWithError("the pictures could not be made");
    return;
  }
  Run run;
  const fs::path picora = BenchFolder() / "picora";
  BigFigures figures;
  for (auto _ : state) {
    fs::remove_all(run.root / "data");
    fs::remove(run.log);
    std::vector<int> numbers;
    const auto start = Clock::now();
    const pid_t pid = run.Spawn(picora, {pictures.string()});
    const std::vector<double> seconds =
        run.WaitForMarks(start, {kFirstScreenMark, kListedMark}, numbers, [&](std::size_t mark) {
          const double peak = double(StatusKiB(pid, "VmHWM")) / 1024;
          if (mark == 0) {
            // The whole process (every thread, the kernel's work for it) to its first screen.
            figures.cpu = ProcessCpuSeconds(pid);
            figures.peakMiB = peak;
          } else {
            figures.listedPeakMiB = peak;
          }
        });
    const double first = seconds[0];
    figures.cells = numbers[0];
    figures.listed = seconds[1];
    Stop(run, pid);
    if (first < 0) {
      state.SkipWithError("no first screen within the time limit");
      break;
    }
    state.SetIterationTime(first);
    figures.seconds = first;
  }
  g_big[count] = figures;
  state.counters["cells"] = figures.cells;
  state.counters["peak_rss_MiB"] = figures.peakMiB;
  state.counters["listed_ms"] = 1000 * figures.listed;
  state.counters["cpu_s"] = figures.cpu;
  state.counters["listed_peak_MiB"] = figures.listedPeakMiB;
}

void BM_Peer_BigFolderFindVipsthumbnail(benchmark::State& state, int count) {
  const fs::path pictures = BigFolder(count);
  const int cells = g_big.count(count) && g_big[count].cells > 0 ? g_big[count].cells : 40;
  BigFigures figures;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto start = Clock::now();
    Run run;
    Wait(run.Spawn("/bin/sh", {"-c", "find '" + pictures.string() +
                                         "' -mindepth 1 -maxdepth 1 -printf '%s %T@\\n' > "
                                         "/dev/null"}));
    std::vector<std::string> args{"--size", "160x120", "-o", (run.root / "tmp/%s.jpg").string()};
    for (int i = 0; i < cells; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "p%07d.jpg", i);
      args.push_back((pictures / name).string());
    }
    Wait(run.Spawn("/usr/bin/vipsthumbnail", args));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    getrusage(RUSAGE_CHILDREN, &after);
    state.SetIterationTime(seconds);
    figures.seconds = seconds;
    figures.cpu = ChildCpuSeconds(after) - ChildCpuSeconds(before);
    figures.cells = cells;
  }
  g_bigPeer[count] = figures;
  state.counters["cells"] = cells;
  state.counters["cpu_s"] = figures.cpu;
}

#define PICORA_FIRST_SCREEN(fn)       \
  BENCHMARK(fn)                       \
      ->MeasureProcessCPUTime()       \
      ->UseManualTime()               \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(5)
PICORA_FIRST_SCREEN(BM_FirstScreenFresh);
PICORA_FIRST_SCREEN(BM_FirstScreenWarm);
PICORA_FIRST_SCREEN(BM_Peer_DjpegFirstScreen);
PICORA_FIRST_SCREEN(BM_CameraExifThumbnailsFresh);
PICORA_FIRST_SCREEN(BM_CameraExifThumbnailsWarm);
PICORA_FIRST_SCREEN(BM_CameraPlainFresh);
PICORA_FIRST_SCREEN(BM_Peer_DjpegCameraParallel);

void PrintRatio(const char* what, const std::string& ours, const std::string& peer) {
  if (!g_meanSeconds.count(ours) || !g_meanSeconds.count(peer) || g_meanSeconds[peer] <= 0) return;
  std::printf("%-58s %6.2fx\n", what, g_meanSeconds[ours] / g_meanSeconds[peer]);
}

}  // namespace

int main(int argc, char** argv) {
  // --big=N,M: the sizes of the big folders (0 leaves them out).
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--big=", 0) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    BigSizes().clear();
    std::stringstream list(arg.substr(6));
    for (std::string n; std::getline(list, n, ',');)
      if (std::atoi(n.c_str()) > 0) BigSizes().push_back(std::atoi(n.c_str()));
  }
  argc = int(rest.size());
  argv = rest.data();
  for (int count : BigSizes()) {
    benchmark::RegisterBenchmark(("BM_BigFolderFirstScreen/" + std::to_string(count)).c_str(),
                                 BM_BigFolderFirstScreen, count)
        ->MeasureProcessCPUTime()
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(
        ("BM_Peer_BigFolderFindVipsthumbnail/" + std::to_string(count)).c_str(),
        BM_Peer_BigFolderFindVipsthumbnail, count)
        ->MeasureProcessCPUTime()
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nFirst screen against djpeg -scale 1/8 of its files:\n");
  PrintRatio("fresh catalog / djpeg one after another", "fresh", "djpeg");
  PrintRatio("warm catalog / djpeg one after another", "warm", "djpeg");
  PrintRatio("camera files, no EXIF thumbnail / djpeg on every core", "camera plain fresh",
             "camera djpeg");
  if (g_peakKiB.count(1000) && g_peakKiB.count(10000)) {
    const ResidentKiB& small = g_peakKiB[1000];
    const ResidentKiB& large = g_peakKiB[10000];
    std::printf(
        "\nPeak resident memory while cataloguing: %.1f MiB for 1,000 files, %.1f MiB "
        "for 10,000 (%.1f KiB more per file)\n",
        double(small.peak) / 1024, double(large.peak) / 1024,
        double(large.peak - small.peak) / 9000);
    std::printf(
        "At the end, per file more: %.1f KiB of the program's own memory, %.1f KiB of mapped "
        "catalog pages\n",
        double(large.anonymous - small.anonymous) / 9000, double(large.files - small.files) / 9000);
  }
  for (const auto& [count, ours] : g_big) {
    std::printf(
        "\nBig folder of %d files: first screen %.2f s, %.2f s CPU, peak %.0f MiB; "
        "listed at %.2f s, peak %.0f MiB then\n",
        count, ours.seconds, ours.cpu, ours.peakMiB, ours.listed, ours.listedPeakMiB);
    if (g_bigPeer.count(count) && g_bigPeer[count].seconds > 0) {
      const BigFigures& peer = g_bigPeer[count];
      std::printf(
          "  find + vipsthumbnail of %d cells: %.2f s wall, %.2f s CPU; ours / peer %.2fx "
          "wall, %.2fx CPU\n",
          peer.cells, peer.seconds, peer.cpu, ours.seconds / peer.seconds,
          peer.cpu > 0 ? ours.cpu / peer.cpu : 0.0);
    }
  }
  for (int count : BigSizes()) fs::remove_all(BigFolderPath(count));
  return 0;
}
