#include "app/settings/global_options.h"

#include <cstdio>
#include <filesystem>

#include "foundation/util/desktop_entry.h"
#include "platform/folders.h"

namespace app {
namespace {

struct SwitchValue {
  const char* name;
  BOOL CGlobalOptions::*field;
  DWORD defaultValue;
};

// In load and save order.
constexpr SwitchValue kSwitches[] = {
    {"RunInTray", &CGlobalOptions::runInTray, 0},
    {"ShowTrayIcon", &CGlobalOptions::showTrayIcon, 0},
    {"ShowNewDeviceDlg", &CGlobalOptions::showNewDeviceDlg, 1},
    {"AutoDetectInserts", &CGlobalOptions::autoDetectInserts, 1},
    {"ShowScreenCapTips", &CGlobalOptions::showScreenCapTips, 1},
    {"VerifyFileAssocs", &CGlobalOptions::verifyFileAssocs, 1},
};

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config";
}

bool AutostartEntryActive() {
  foundation::DesktopEntry entry;
  if (!entry.Load(CGlobalOptions::AutostartEntryPath())) return false;
  return !entry.GetBool("Hidden", false) && entry.GetString("Exec").has_value();
}

}  // namespace

CGlobalOptions::CGlobalOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}

CGlobalOptions::~CGlobalOptions() {
  Save();
}

std::string CGlobalOptions::DefaultCatalogPath() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora/catalog";
}

std::string CGlobalOptions::AutostartEntryPath() {
  return ConfigHome() + "/autostart/picora.desktop";
}

std::string CGlobalOptions::AutostartExec(const std::string& program) {
  // Quoted as one argument; a percent sign is a field code unless doubled.
  std::string exec;
  for (char c : foundation::JoinExec({program})) {
    exec += c;
    if (c == '%') exec += '%';
  }
  return exec + " /tray";
}

void CGlobalOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  for (const SwitchValue& value : kSwitches)
    this->*value.field = static_cast<BOOL>(LoadDWORD(key, value.name, value.defaultValue));
  // An empty "DBPath" counts as a missing one.
  dbPath_ = LoadString(key, "DBPath");
  if (dbPath_.empty()) dbPath_ = DefaultCatalogPath();
  runAtLogon = AutostartEntryActive() ? 1 : 0;
  loadedRunAtLogon_ = runAtLogon;
  const DWORD stored = static_cast<DWORD>(runAtLogon);
  Remember("RunOnStartup", REG_DWORD, &stored, sizeof stored);
}

void CGlobalOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  for (const SwitchValue& value : kSwitches)
    SaveDWORD(key, value.name, static_cast<DWORD>(this->*value.field));
  SaveDWORD(key, "RunOnStartup", runAtLogon ? 1u : 0u);
  SaveString(key, "DBPath", dbPath_);
  // The entry changes only when this copy turned the switch, so another process's later
  // choice is not undone by an unchanged copy.
  if (!runAtLogon == !loadedRunAtLogon_) return;
  const std::string path = AutostartEntryPath();
  if (runAtLogon) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    foundation::DesktopEntry entry;
    entry.SetString("Type", "Application");
    entry.SetString("Name", "Picora");
    entry.SetString("Exec", AutostartExec(platform::GetProgramPath()));
    if (!entry.Save(path)) return;
  } else {
    std::remove(path.c_str());
  }
  loadedRunAtLogon_ = runAtLogon;
}

}  // namespace app
