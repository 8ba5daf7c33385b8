// The browser's main road as a user meets it: `picora <folder>` from exec to the first
// screen of thumbnails drawn (the program's event log says when every cell on the list's
// first screen shows its thumbnail), on an offscreen 1920 x 1080 screen, with a fresh catalog
// (the scan catalogues the visible items first) and again with the catalog it left (warm).
// Peer in the same run: `djpeg -scale 1/8` over the first screen's files one after another.
//
// The pictures (PICORA_BENCH_PICTURES, default 10,000 of 1600 x 1200) are made once by
// ImageMagick into a cache folder under the temporary folder and reused by later runs.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kMark = "first screen of thumbnails drawn: ";

fs::path BenchFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

int PictureCount() {
  const char* value = std::getenv("PICORA_BENCH_PICTURES");
  const int count = value ? std::atoi(value) : 10000;
  return count > 0 ? count : 10000;
}

// The pictures, made once: batches of solid colours with a gradient so the decoder works.
fs::path Pictures() {
  const int count = PictureCount();
  const fs::path folder =
      fs::temp_directory_path() / ("picora-bench-jpegs-" + std::to_string(count));
  if (fs::exists(folder / "done")) return folder;
  fs::create_directories(folder);
  fs::path seed = folder / "seed.jpg";
  std::system(
      ("convert -size 1600x1200 gradient:'#204080-#e0c040' -quality 90 '" + seed.string() + "'")
          .c_str());
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%05d.jpg", i);
    fs::copy_file(seed, folder / name, fs::copy_options::overwrite_existing);
  }
  fs::remove(seed);
  std::ofstream(folder / "done") << count;
  return folder;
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

  // Seconds until the mark appears (-1 after 60 s), and the number of cells it names.
  double WaitForMark(Clock::time_point start, int& cells) const {
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < limit) {
      const std::string text = Log();
      const std::size_t at = text.find(kMark);
      if (at != std::string::npos) {
        cells = std::atoi(text.c_str() + at + std::string(kMark).size());
        return std::chrono::duration<double>(Clock::now() - start).count();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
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

int g_firstScreenCells = 0;

void FirstScreen(benchmark::State& state, bool warm) {
  const fs::path pictures = Pictures();
  Run run;
  const fs::path picora = BenchFolder() / "picora";
  if (warm) {  // one run fills the catalog
    int cells = 0;
    const pid_t pid = run.Spawn(picora, {pictures.string()});
    run.WaitForMark(Clock::now(), cells);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Stop(run, pid);
  }
  for (auto _ : state) {
    if (!warm) fs::remove_all(run.root / "data");
    fs::remove(run.log);
    int cells = 0;
    const auto start = Clock::now();
    const pid_t pid = run.Spawn(picora, {pictures.string()});
    const double seconds = run.WaitForMark(start, cells);
    state.SetIterationTime(seconds < 0 ? 60 : seconds);
    if (seconds < 0) state.SkipWithError("no first screen within 60 s");
    g_firstScreenCells = cells;
    Stop(run, pid);
  }
  state.counters["cells"] = g_firstScreenCells;
}

void BM_FirstScreenFreshCatalog(benchmark::State& state) {
  FirstScreen(state, false);
}
void BM_FirstScreenWarmCatalog(benchmark::State& state) {
  FirstScreen(state, true);
}
BENCHMARK(BM_FirstScreenFreshCatalog)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FirstScreenWarmCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: djpeg's 1/8 decode of the files the first screen showed, one after another.
void BM_Peer_DjpegFirstScreen(benchmark::State& state) {
  const fs::path pictures = Pictures();
  const int cells = g_firstScreenCells > 0 ? g_firstScreenCells : 40;
  std::vector<std::string> files;
  for (int i = 0; i < cells; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%05d.jpg", i);
    files.push_back((pictures / name).string());
  }
  Run run;
  for (auto _ : state) {
    for (const std::string& file : files) {
      const pid_t pid =
          run.Spawn("/usr/bin/djpeg", {"-scale", "1/8", "-outfile", "/dev/null", file});
      Wait(pid);
    }
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_Peer_DjpegFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
