/*
 * Answers whether the photo web server is installed, in which mode and in what state, and routes
 * start, stop, log-on and exit requests to that mode. A systemd unit is asked through QueryUnit,
 * an application-mode process through the lock and phase in its state file. Mode checks come first
 * and the service or application functions do the work, so a caller can use the general functions
 * without knowing the mode. Nothing is cached: two calls in a row may see different answers, and a
 * start that answered true still has to be followed by polling the state.
 */
#include "share/server/photo_server_control.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "foundation/util/desktop_entry.h"
#include "resources/strings.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_start.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/settings/server_state_file.h"
#include "share/server/systemd_units.h"
#include "ui/message_box.h"

namespace share {
namespace {

// How long a stop waits for the server's orderly end before it answers.
constexpr auto kStopAnswerWait = std::chrono::seconds(5);
constexpr UINT kStringStateFirst = 10103;  // 10103 starting .. 10108 unknown
constexpr UINT kStringCatalogMoved = 10382;

PhotoServerPaths LoadedPaths() {
  PhotoServerPaths paths;
  PhotoServerSettings::LoadPaths(paths);
  return paths;
}

// stat follows links, so a link to a program passes, while S_ISREG turns away a folder, whose
// execute bit would satisfy access alone.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// A live process holds the server's state file: Windows' "running event exists".
bool AppServerAlive() {
  return ReadServerState(kServerStateName).held;
}

// SIGTERM to the holder of a state file, only when it runs `program`; waits for the lock to
// go (or for the phase "stopping" at least).
bool TerminateHolder(const char* stateName, const std::string& program) {
  // The program name is compared before signalling, so a lock held by some other program never
  // gets that process killed. An empty name matches nothing.
  const ServerStateReading state = ReadServerState(stateName);
  if (!state.held || program.empty() || ProcessProgramName(state.holder) != program) return false;
  if (::kill(state.holder, SIGTERM) != 0) return false;
  const auto end = std::chrono::steady_clock::now() + kStopAnswerWait;
  bool stopping = false;
  // Blocks the caller for up to five seconds, reading the state file about every 20 ms.
  while (std::chrono::steady_clock::now() < end) {
    const ServerStateReading now = ReadServerState(stateName);
    // A different holder also means the old process has let go, even if a new server took the lock
    // between two readings.
    if (!now.held || now.holder != state.holder) return true;
    // Once seen, the phase is remembered, so a server still busy with its end when the time runs
    // out counts as stopped by request.
    stopping = stopping || now.phase == ServerPhase::kStopping;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return stopping;
}

bool StartDetached(const std::string& program, const QStringList& arguments) {
  // True tells that the process was launched, not that it is ready. The wait dialog finds that out
  // from the state.
  if (!IsExecutableFile(program)) return false;
  return QProcess::startDetached(QString::fromStdString(program), arguments);
}

bool WriteAutostartEntry(const std::string& path, const char* name, const std::string& program) {
  if (program.empty()) return false;
  std::error_code ec;
  // The error code keeps a failure from throwing. It is not looked at, since the answer comes from
  // saving the entry.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  foundation::DesktopEntry entry;
  entry.SetString("Type", "Application");
  entry.SetString("Name", name);
  entry.SetString("Exec", foundation::ExecValue({program}));
  entry.SetString("NoDisplay", "true");
  return entry.Save(path);
}

bool DeleteFile(const std::string& path) {
  // An entry that is already gone counts as deleted, so callers may delete without checking first.
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

// ---------------------------------------------------------------- installed, and how

bool IsPhotoServerServiceInstalled() {
  return QueryUnit(kPhotoServerUnit).Installed();
}

bool IsPhotoServerAppMode() {
  // An installed unit rules application mode out, even when the server program itself is there and
  // executable.
  return IsExecutableFile(LoadedPaths().svcPath) && !IsPhotoServerServiceInstalled();
}

bool IsPhotoServerServiceMode() {
  // An installed unit is not enough: if it is not running while a process holds the state file,
  // that process is the server to deal with. Example: unit stopped, server started with "-normal"
  // and alive, gives false, and StopPhotoServer then signals the process instead of the unit.
  const UnitStatus unit = QueryUnit(kPhotoServerUnit);
  return unit.Installed() &&
         (ServiceStateOf(unit.activeState) == kServerRunning || !AppServerAlive());
}

bool IsPhotoServerInstalled() {
  return IsPhotoServerServiceInstalled() || IsPhotoServerAppMode();
}

// ---------------------------------------------------------------- state

int GetPhotoServerServiceState() {
  const UnitStatus unit = QueryUnit(kPhotoServerUnit);
  if (!unit.Installed()) return kServerNotInstalled;
  return ServiceStateOf(unit.activeState);
}

int GetPhotoServerAppState() {
  const ServerStateReading state = ReadServerState(kServerStateName);
  // With no holder there is no phase to read. The server is "stopped" if it could be started as an
  // application, otherwise nothing is known about it.
  if (!state.held) return IsPhotoServerAppMode() ? kServerStopped : kServerUnknown;
  switch (state.phase) {
    case ServerPhase::kRunning:
      return kServerRunning;
    case ServerPhase::kStarting:
      return kServerStarting;
    case ServerPhase::kStopping:
      return kServerStopping;
    case ServerPhase::kNone:
      break;
  }
  return kServerUnknown;
}

int GetPhotoServerState() {
  // A live process outside service mode is asked first, so it is reported even when a unit is
  // installed beside it. The next line is then normally reached with no process alive and answers
  // "stopped".
  if (!IsPhotoServerServiceMode() && AppServerAlive()) return GetPhotoServerAppState();
  if (IsPhotoServerAppMode()) return GetPhotoServerAppState();
  if (IsPhotoServerServiceInstalled()) return GetPhotoServerServiceState();
  return kServerNotInstalled;
}

bool IsPhotoServerRunning() {
  return GetPhotoServerState() == kServerRunning;
}

void GetPhotoServerStateText(int state, std::string& out) {
  // Out-of-range values fall back to "unknown" so that no foreign string is loaded: starting gives
  // 10103, while -1 gives 10108.
  const int code = state >= 0 && state <= kServerNotInstalled ? state : kServerUnknown;
  out = resources::LoadString(kStringStateFirst + UINT(code));
}

// ---------------------------------------------------------------- start and stop

bool StartPhotoServer(bool runMonitor, bool autoStart) {
  // The monitor's results are dropped: the answer is that of the server's start alone. Without
  // runMonitor its log-on entry goes, but a monitor already running is left alone.
  if (runMonitor) {
    SetPhotoServerMonitorRunValue();
    StartPhotoServerMonitor();
  } else {
    DeletePhotoServerMonitorRunValue();
  }
  if (IsPhotoServerAppMode()) return StartPhotoServerApp(autoStart);
  if (IsPhotoServerServiceInstalled()) return StartPhotoServerService(autoStart);
  return false;
}

bool StopPhotoServer() {
  DeletePhotoServerMonitorRunValue();  // the monitor itself keeps running
  // The service is tried first because it may hold the state file too. False also means there was
  // nothing to stop.
  if (IsPhotoServerServiceMode()) return StopPhotoServerService();
  if (AppServerAlive()) return StopPhotoServerApp();
  return false;
}

bool StartPhotoServerService(bool autoStart) {
  // The start type is set before the start, and a failure there does not hold back the start of an
  // installed unit.
  const bool typed =
      SetServiceStartType(kPhotoServerUnit, autoStart ? kServiceAutoStart : kServiceDemandStart);
  if (!QueryUnit(kPhotoServerUnit).Installed()) return typed;
  return StartUnit(kPhotoServerUnit);
}

bool StopPhotoServerService() {
  if (!QueryUnit(kPhotoServerUnit).Installed()) return false;
  return StopUnit(kPhotoServerUnit);
}

bool StartPhotoServerApp(bool autoStart) {
  // The log-on entry is written or deleted before the launch and keeps its new state even if the
  // launch fails.
  SetPhotoServerRunValue(autoStart);
  return StartDetached(LoadedPaths().svcPath, {QString::fromLatin1(kAppModeSwitch)});
}

bool StopPhotoServerApp() {
  return TerminateHolder(kServerStateName, kServerProgramName);
}

bool StartPhotoServerMonitor() {
  return StartDetached(LoadedPaths().monPath, {});
}

bool StopPhotoServerMonitor() {
  const std::string monitor = LoadedPaths().monPath;
  // The holder must run the program now set as monitor, compared by file name: "/usr/bin/watch" is
  // looked for as "watch".
  if (monitor.empty()) return false;
  return TerminateHolder(kMonitorStateName, std::filesystem::path(monitor).filename().string());
}

bool SetPhotoServerAutoStart(bool autoStart) {
  // Turning it off removes the log-on entry in service mode too, so an entry left from application
  // mode cannot start a second server. In application mode the second deletion finds nothing and
  // still succeeds.
  if (!autoStart) SetPhotoServerRunValue(false);
  if (IsPhotoServerAppMode()) return SetPhotoServerRunValue(autoStart);
  if (IsPhotoServerServiceInstalled())
    return SetServiceStartType(kPhotoServerUnit,
                               autoStart ? kServiceAutoStart : kServiceDemandStart);
  return false;
}

// Goes further than StopPhotoServer: the monitor is stopped as well and both ways of starting at
// log-on are closed, the entry and the unit. Each step runs whatever the one before it answered.
void DisablePhotoServer() {
  DeletePhotoServerMonitorRunValue();
  if (IsPhotoServerServiceMode())
    StopPhotoServerService();
  else if (AppServerAlive())
    StopPhotoServerApp();
  StopPhotoServerMonitor();
  SetPhotoServerRunValue(false);
  if (IsPhotoServerServiceInstalled()) SetServiceStartType(kPhotoServerUnit, kServiceDisabled);
}

// ---------------------------------------------------------------- log-on entries

std::string ServerAutostartPath() {
  return foundation::AutostartFolder() + "/" + kServerAutostartEntry;
}

std::string MonitorAutostartPath() {
  return foundation::AutostartFolder() + "/" + kMonitorAutostartEntry;
}

bool SetPhotoServerRunValue(bool on) {
  if (!on) return DeleteFile(ServerAutostartPath());
  return WriteAutostartEntry(ServerAutostartPath(), "Picora Share", LoadedPaths().svcPath);
}

bool SetPhotoServerMonitorRunValue() {
  return WriteAutostartEntry(MonitorAutostartPath(), "Picora Share Monitor", LoadedPaths().monPath);
}

bool DeletePhotoServerMonitorRunValue() {
  return DeleteFile(MonitorAutostartPath());
}

// ---------------------------------------------------------------- exit

void StopPhotoServerOnExit() {
  PhotoServerSettings settings;
  LoadPhotoServerSettings(settings);
  if (!settings.server.runOnExit) {
    StopPhotoServer();
    StopPhotoServerMonitor();
  }
  // Comes after the stop above, so a server still running here is one that was to outlive the
  // program, or one that did not stop. The user is told about the moved catalog, then that server
  // is stopped and kept from starting at log-on.
  if (IsCatalogRelocated()) {
    SetPhotoServerCatalogPath(false, std::nullopt, nullptr);
    if (IsPhotoServerRunning()) {
      ui::MessageBox(nullptr, kStringCatalogMoved, 0, ui::MB_OK);
      DisablePhotoServer();
    }
  }
  // StartPhotoServer writes the monitor's entry from runMonitor alone. Without autoStart it must
  // not outlast the session.
  if (!settings.server.autoStart) DeletePhotoServerMonitorRunValue();
  EndWebRequests();
}

}  // namespace share
