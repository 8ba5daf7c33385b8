#pragma once
// Whether the photo web server is installed and how, its state, starting and stopping it and
// its monitor, and whether they start again at log-on. The server (picora-share) runs as a
// systemd user service ("service mode", systemd_units.h) or as a process this program starts
// with "-normal" ("application mode"), which tells its phase through its state file
// (server_state_file.h). The monitor is a program of the user's choice ("MON-Path"); none
// ships with Picora.
//
// Nothing here keeps state: every call asks again. No call shows a message except the exit
// step's; failures are the false answers. User-interface thread.
#include <string>

#include "frames/photo_server.h"

namespace share {

// GetPhotoServerState answers a PhotoServerState (frames/photo_server.h).
inline constexpr int kServerStarting = kPhotoServerStarting;
inline constexpr int kServerRunning = kPhotoServerRunning;
inline constexpr int kServerStopped = kPhotoServerStopped;
inline constexpr int kServerStopping = kPhotoServerStopping;
inline constexpr int kServerNotInstalled = kPhotoServerNotInstalled;
inline constexpr int kServerUnknown = kPhotoServerUnknown;

// The argument that starts the server as an ordinary process.
inline constexpr const char* kAppModeSwitch = "-normal";
// Log-on entries: $XDG_CONFIG_HOME/autostart/<name>.
inline constexpr const char* kServerAutostartEntry = "picora-share.desktop";
inline constexpr const char* kMonitorAutostartEntry = "picora-share-monitor.desktop";

bool IsPhotoServerServiceInstalled();
bool IsPhotoServerAppMode();
bool IsPhotoServerServiceMode();
bool IsPhotoServerInstalled();
int GetPhotoServerServiceState();
int GetPhotoServerAppState();
int GetPhotoServerState();
bool IsPhotoServerRunning();

bool StartPhotoServer(bool runMonitor, bool autoStart);
bool StopPhotoServer();
bool SetPhotoServerAutoStart(bool autoStart);
void DisablePhotoServer();
bool StartPhotoServerService(bool autoStart);
bool StopPhotoServerService();
bool StartPhotoServerApp(bool autoStart);
// SIGTERM to the process that holds the server's state-file lock, only when that process
// runs picora-share; true once it has let the lock go (its orderly end) or at least said it
// is stopping.
bool StopPhotoServerApp();
bool StartPhotoServerMonitor();
bool StopPhotoServerMonitor();

// The log-on entries (what the Run values were): written with the program's path, deleted.
bool SetPhotoServerRunValue(bool on);
bool SetPhotoServerMonitorRunValue();
bool DeletePhotoServerMonitorRunValue();
std::string ServerAutostartPath();
std::string MonitorAutostartPath();

void GetPhotoServerStateText(int state, std::string& out);

// The program's exit: stops the server unless "RunOnExit", hands a moved catalog to it.
void StopPhotoServerOnExit();

}  // namespace share
