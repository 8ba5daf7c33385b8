// The program's start as a user meets it, with the built executable in fresh folders and a
// warm plug-in cache (a first start fills it): the time to the first window exposed, and
// then a later start handing its file to a running program, from exec to its exit and to the
// first instance's dispatch. Peers in the same run: a bare Qt program showing one main window,
// timed the same way (exec to its first expose, its whole CPU time), and /bin/true from exec
// to exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/process_cpu.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path BenchFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

struct Folders {
  fs::path root;
  std::vector<std::string> env;
  fs::path log;

  Folders() {
    root = fs::temp_directory_path() / ("picora-startup-bench-" + std::to_string(getpid()));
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
    env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  ~Folders() { fs::remove_all(root); }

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

  int Count(const std::string& prefix) const {
    const std::string text = "\n" + Log();
    int found = 0;
    for (std::size_t at = text.find("\n" + prefix); at != std::string::npos;
         at = text.find("\n" + prefix, at + 1))
      ++found;
    return found;
  }

  // Seconds from `start` until the log holds `count` lines beginning with `prefix`.
  double WaitFor(const std::string& prefix, Clock::time_point start, int count = 1) const {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit) {
      if (Count(prefix) >= count) return Seconds(start);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
  }

  // Watches the log until `last` appears: the seconds from `start` at which each prefix was
  // first seen (-1 when never).
  std::vector<double> Watch(const std::vector<std::string>& prefixes, const std::string& last,
                            Clock::time_point start) const {
    std::vector<double> seen(prefixes.size(), -1);
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit) {
      for (std::size_t i = 0; i < prefixes.size(); ++i)
        if (seen[i] < 0 && Count(prefixes[i]) > 0) seen[i] = Seconds(start);
      if (Count(last) > 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return seen;
  }

  static double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Ends a running first instance.
void Kill(const Folders& folders) {
  Wait(folders.Spawn(BenchFolder() / "picora", {"/kill"}));
}

// One start to the first expose of a window under PICORA_TEST_EXIT_AT_EXPOSE (the bare Qt
// peer ends there by itself): wall time from the spawn to the child's exit, and the child's
// whole CPU time (every thread, the kernel's work for it) from wait4.
bench::Timing TimeToExpose(const Folders& folders, const fs::path& program) {
  const auto start = Clock::now();
  const pid_t pid = folders.Spawn(program, {});
  int status = -1;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {};
  bench::Timing t{Folders::Seconds(start),
                  bench::Seconds(usage.ru_utime) + bench::Seconds(usage.ru_stime),
                  bench::Seconds(usage.ru_utime)};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t.seconds = -1;
  return t;
}

// The program against a bare Qt main window, in rounds of one start each, from exec to the
// first expose. The program starts with a fresh catalog each time, after a first start has
// filled the plug-in cache.
void BM_FirstExposeAgainstQt(benchmark::State& state) {
  Folders folders;
  const fs::path picora = BenchFolder() / "picora";
  const fs::path peer = BenchFolder() / "bench_app_startup_peer";
  pid_t warm = folders.Spawn(picora, {});
  folders.WaitFor("browser", Clock::now());
  Kill(folders);
  Wait(warm);
  folders.env.push_back("PICORA_TEST_EXIT_AT_EXPOSE=1");
  bench::PairedRuns runs({
      {"picora", [&] { fs::remove_all(folders.root / "data"); },
       [&] { return TimeToExpose(folders, picora); }},
      {"bare Qt", nullptr, [&] { return TimeToExpose(folders, peer); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a start failed");
      break;
    }
    state.SetIterationTime(runs.Of("picora").back().seconds);
  }
  runs.Report("exec to first expose", "picora", "bare Qt", "<= 1.5x wall, <= 2x CPU");
  std::printf("  load %.1f\n", bench::LoadAverage());
}
BENCHMARK(BM_FirstExposeAgainstQt)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_SecondStartHandsOver(benchmark::State& state) {
  Folders folders;
  const fs::path picora = BenchFolder() / "picora";
  const pid_t first = folders.Spawn(picora, {"/tray"});
  folders.WaitFor("started", Clock::now());
  double toDispatch = 0;
  int handed = 0;
  bench::ChildrenCpu children(state);
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t second = folders.Spawn(picora, {"photo.jpg"});
    ++handed;
    double exited = -1, dispatched = -1;
    while (exited < 0 || dispatched < 0) {
      int status = 0;
      if (exited < 0 && waitpid(second, &status, WNOHANG) == second)
        exited = Folders::Seconds(start);
      if (dispatched < 0 && folders.Count("dispatch") >= handed)
        dispatched = Folders::Seconds(start);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetIterationTime(exited);
    toDispatch += dispatched;
  }
  children.Stop();
  state.counters["to_dispatch_ms"] = 1000 * toDispatch / double(state.iterations());
  Kill(folders);
  Wait(first);
}
BENCHMARK(BM_SecondStartHandsOver)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_Peer_TrueExecToExit(benchmark::State& state) {
  Folders folders;
  const bench::ChildrenCpu children(state);
  for (auto _ : state) {
    const auto start = Clock::now();
    Wait(folders.Spawn("/bin/true", {}));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_Peer_TrueExecToExit)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
