#include "app/settings/global_options.h"

#include <cstdio>
#include <filesystem>

#include "foundation/util/desktop_entry.h"
#include "platform/folders.h"

namespace app {
namespace {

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

void CGlobalOptions::LoadRunAtLogon(const foundation::RegKey&, const char* name) {
  runAtLogon = AutostartEntryActive() ? 1 : 0;
  loadedRunAtLogon_ = runAtLogon;
  const DWORD stored = static_cast<DWORD>(runAtLogon);
  Remember(name, REG_DWORD, &stored, sizeof stored);
}

void CGlobalOptions::SaveRunAtLogon(foundation::RegKey& key, const char* name) {
  SaveDWORD(key, name, runAtLogon ? 1u : 0u);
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
