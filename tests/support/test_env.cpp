/*
 * Gives a test process a folder tree of its own and the helpers its tests use: polling, files,
 * locale, mounts, child programs and a private X server. The first TempRoot call makes the root,
 * points the environment below it and registers the removal; MakeTempDir and UseGermanLocale build
 * on that root. SpawnSelf copies the current environment into the child, and its pid stays the
 * caller's to reap.
 */
#include "test_env.h"

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace picora::test {
namespace {

fs::path MakeRoot() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so the pattern must be
  // writable and holds the real name afterwards.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/picora-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return fs::path(pattern);
}

void SetEnv(const char* name, const fs::path& value) {
  fs::create_directories(value);
  fs::permissions(value, fs::perms::owner_all, fs::perm_options::replace);
  setenv(name, value.c_str(), 1);
}

// The process that made the root; a forked child that exits must not remove it.
pid_t g_rootOwner = 0;
// A heap copy that is never freed: the static in TempRoot finishes its initialisation after the
// atexit call, so it is destroyed before the handler runs and could not be read there.
fs::path* g_root = nullptr;

// A suite runs thousands of test processes, each with a root of its own: left behind, they fill
// the disk the next build needs. Removed at exit rather than at the end of main, so a test
// program that ends through exit() cleans up too.
void RemoveRootAtExit() {
  if (!g_root || getpid() != g_rootOwner || std::getenv("PICORA_KEEP_TEST_DIRS")) return;
  std::error_code ignored;
  fs::remove_all(*g_root, ignored);
}

}  // namespace

const fs::path& TempRoot() {
  static const fs::path root = [] {
    // Must come before TMPDIR is changed below, because MakeRoot reads it. A child from SpawnSelf
    // inherits the new value, so its root lies inside this one's tmp folder.
    fs::path r = MakeRoot();
    g_rootOwner = getpid();
    g_root = new fs::path(r);
    std::atexit(RemoveRootAtExit);
    SetEnv("PICORA_CONFIG_DIR", r / "config/picora");
    SetEnv("XDG_CONFIG_HOME", r / "config");
    SetEnv("XDG_DATA_HOME", r / "data");
    SetEnv("XDG_CACHE_HOME", r / "cache");
    SetEnv("XDG_STATE_HOME", r / "state");
    SetEnv("XDG_RUNTIME_DIR", r / "runtime");
    SetEnv("TMPDIR", r / "tmp");
    return r;
  }();
  return root;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    // Asked again because the condition may have come true between the check above and the clock
    // reading.
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool UnixSocketAccepts(const std::string& path) {
  sockaddr_un address{};
  // The terminating zero needs a place too: with Linux's 108-byte sun_path, a path of 107 bytes
  // fits and one of 108 is turned away.
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

fs::path MakeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  fs::path dir = TempRoot() / "work" / (hint + "-" + std::to_string(counter.fetch_add(1)));
  fs::create_directories(dir);
  return dir;
}

fs::path DataPath(const std::string& relative) {
  const char* data = std::getenv("PICORA_TEST_DATA");
  fs::path base = data && *data ? fs::path(data) : fs::path(PICORA_SOURCE_DIR) / "tests/data";
  return base / relative;
}

fs::path ExecutableDir() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

bool UseGermanLocale() {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
  const auto dir = MakeTempDir("locales");
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // Set only after localedef succeeded, so a failed build leaves LOCPATH as it was.
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives an empty string, the same answer as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Starts Xvfb on a display it picks itself; its number arrives through a pipe. 0 on failure.
pid_t StartXvfb(const std::string& screen, std::string& display) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
  const char* args[] = {"Xvfb", "-displayfd",   "3",    "-nolisten", "tcp", "-screen",
                        "0",    screen.c_str(), nullptr};
  pid_t xvfb = 0;
  const int spawned =
      posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // With the parent's write end closed, the read below returns 0 if Xvfb dies before naming a
  // display; left open, it would wait for ever. The zeroed buffer keeps a byte spare as
  // terminator: "99\n" becomes ":99".
  char number[32] = {};
  const ssize_t got = spawned == 0 ? ::read(pipeFds[0], number, sizeof number - 1) : -1;
  ::close(pipeFds[0]);
  if (spawned != 0) return 0;
  if (got <= 0) {
    ::kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return 0;
  }
  display = ":" + std::string(number, std::strcspn(number, "\n"));
  return xvfb;
}

}  // namespace

PrivateXServer::PrivateXServer(const std::string& screen) {
  pid_ = StartXvfb(screen, display_);
}

PrivateXServer::~PrivateXServer() {
  // kill with pid 0 would signal this whole process group, so a server that never started must
  // stop here.
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

int SpawnSelf(const std::string& gtestFilter, const std::vector<std::string>& extraEnv) {
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=" + gtestFilter;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const auto replaced = [&var](const std::string& extra) {
      const auto eq = extra.find('=');
      // The comparison takes in the '=', so an extra LANG=x replaces LANG but not LANGUAGE. Every
      // extra needs its '=': without one, eq + 1 wraps to 0 and the empty comparison matches every
      // variable.
      return var.compare(0, eq + 1, extra, 0, eq + 1) == 0;
    };
    if (std::none_of(extraEnv.begin(), extraEnv.end(), replaced)) env.push_back(var);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  return posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? child : 0;
}

int WaitChild(int pid) {
  int status = 0;
  // waitpid would take some other child for a pid of 0 or -1, so a failed SpawnSelf is answered
  // here. Death by a signal also gives -1.
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunOnPrivateXServer(const std::string& gtestFilter, const std::string& childVariable) {
  const PrivateXServer server;
  if (!server.Started()) return -1;
  const int child = SpawnSelf(
      gtestFilter, {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", childVariable + "=1"});
  int status = -1;
  // The raw status differs from WaitChild's answer: an exit code of 1 arrives here as 256.
  // `server` is destroyed only after this wait, so the display outlasts the child.
  if (child > 0) waitpid(child, &status, 0);
  return status;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // Copied before setenv, which may invalidate the pointer. An unset variable leaves `old_`
  // without a value, which tells the destructor to unset it again rather than leave it empty.
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

std::string ReadTableIndependently(const std::string& dbf) {
  const std::string script = DataPath("catalog/read_table.py").string();
  std::string out;
  if (FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

void EnterPrivateMountNamespace() {
  // Without the right to unshare, leaving here also keeps the mount call from changing the
  // namespace shared with other processes.
  if (::unshare(CLONE_NEWNS) != 0) return;
  // A shared root would hand this namespace's mounts back to the one it came from.
  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

}  // namespace picora::test
