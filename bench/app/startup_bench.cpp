// The program's start as a user meets it, with the built executable in fresh folders and a
// warm plug-in cache (a first start fills it): the time to the first window shown, and the
// share of it spent starting the plug-ins; then a later start handing its file to a running
// program, from exec to its exit and to the first instance's dispatch. Peers in the same
// run: a bare Qt program showing one main window, and /bin/true from exec to exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

void BM_FirstWindowShown(benchmark::State& state) {
  Folders folders;
  const fs::path picora = BenchFolder() / "picora";
  // A first start fills the plug-in cache.
  pid_t warm = folders.Spawn(picora, {});
  folders.WaitFor("browser", Clock::now());
  Kill(folders);
  Wait(warm);
  double pluginShare = 0;
  for (auto _ : state) {
    fs::remove_all(folders.root / "data");  // a fresh catalog each time
    fs::remove(folders.log);
    const auto start = Clock::now();
    const pid_t pid = folders.Spawn(picora, {});
    const auto seen =
        folders.Watch({"plug-ins start", "plug-ins mask", "browser"}, "browser", start);
    state.SetIterationTime(seen[2]);
    pluginShare += (seen[1] - seen[0]) / seen[2];
    Kill(folders);
    Wait(pid);
  }
  state.counters["plugin_share"] = pluginShare / double(state.iterations());
}
BENCHMARK(BM_FirstWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Peer_QtFirstWindowShown(benchmark::State& state) {
  Folders folders;
  const fs::path peer = BenchFolder() / "bench_app_startup_peer";
  for (auto _ : state) {
    fs::remove(folders.log);
    const auto start = Clock::now();
    const pid_t pid = folders.Spawn(peer, {});
    state.SetIterationTime(folders.WaitFor("shown", start));
    Wait(pid);
  }
}
BENCHMARK(BM_Peer_QtFirstWindowShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_SecondStartHandsOver(benchmark::State& state) {
  Folders folders;
  const fs::path picora = BenchFolder() / "picora";
  const pid_t first = folders.Spawn(picora, {"/tray"});
  folders.WaitFor("started", Clock::now());
  double toDispatch = 0;
  int handed = 0;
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
  state.counters["to_dispatch_ms"] = 1000 * toDispatch / double(state.iterations());
  Kill(folders);
  Wait(first);
}
BENCHMARK(BM_SecondStartHandsOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Peer_TrueExecToExit(benchmark::State& state) {
  Folders folders;
  for (auto _ : state) {
    const auto start = Clock::now();
    Wait(folders.Spawn("/bin/true", {}));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_Peer_TrueExecToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
