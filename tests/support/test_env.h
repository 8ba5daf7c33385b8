#pragma once
// Every test process runs in a fresh folder of its own: the config, data, cache, runtime
// and temporary folders all point below it, so tests never touch the user's files nor
// each other's (ctest runs each test case as its own process, several at once).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace picora::test {

// The process's fresh root folder; removed when the test process ends.
const std::filesystem::path& TempRoot();

// Moves the process into a mount namespace of its own, where it may: the small file systems
// a test mounts (a full disk) are then seen by it and the programs it starts, not by the test
// processes running beside it, whose drive watchers would take each for a drive plugged in.
// Called by main before any thread starts; without the right, the process stays where it is.
void EnterPrivateMountNamespace();

// A new empty folder below TempRoot() (named after `hint`, made unique).
std::filesystem::path MakeTempDir(const std::string& hint = "dir");

// A checked-in fixture under tests/data.
std::filesystem::path DataPath(const std::string& relative);

// The folder of the running test executable (plug-ins built by the tree lie in its "apl").
std::filesystem::path ExecutableDir();

// de_DE.UTF-8 (a decimal comma) as this process's C locale: the installed one, else one
// compiled with localedef below TempRoot(). False when neither works.
bool UseGermanLocale();

// Writes `bytes` to `path`, creating parent folders.
// Waits until `done` answers true, looking again every few milliseconds, for at most `limit`
// (a bound only a fault reaches, however busy the machine); answers what `done` last said.
// For tests without an event loop to wait on (a child program's log, a file, a table).
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

// Whether a client can connect to the unix socket at `path` now (a socket file exists from
// bind on, before its server listens).
bool UnixSocketAccepts(const std::string& path);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// A catalog table as the independent DBF reader (tests/data/catalog/read_table.py) sees it,
// read as strict UTF-8; its error text when it cannot.
std::string ReadTableIndependently(const std::string& dbf);

// An Xvfb server of the test's own on a free display, stopped when the object goes.
class PrivateXServer {
 public:
  // `screen` as Xvfb takes it ("WIDTHxHEIGHTxDEPTH").
  explicit PrivateXServer(const std::string& screen = "640x480x24");
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool Started() const { return pid_ != 0; }
  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }

 private:
  int pid_ = 0;
  std::string display_;
};

// Starts this test executable again, limited to `gtestFilter`, with `extraEnv` ("NAME=value")
// replacing or adding to this process's environment. A new program rather than a fork: a
// forked copy of a process with threads may start none of its own (a lock another thread
// held stays held in the copy). The child's pid, or 0 when it could not be started.
int SpawnSelf(const std::string& gtestFilter, const std::vector<std::string>& extraEnv);
// Waits for a child of SpawnSelf: its exit code, or -1 when it did not exit normally.
int WaitChild(int pid);

// Runs this test executable again, limited to `gtestFilter`, on an Xvfb server of its own
// (a free display, 640 x 480 x 24) with QT_QPA_PLATFORM=xcb and `childVariable`=1 set, and
// stops the server afterwards. The child's exit status as waitpid gives it, or -1 when the
// server or the child could not be started.
int RunOnPrivateXServer(const std::string& gtestFilter, const std::string& childVariable);

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace picora::test
