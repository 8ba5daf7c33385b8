/*
 * Builds the paths of the catalog and the autostart entries, and ties two switches to desktop
 * entry files. For starting at logon the file decides: loading asks whether the entry is active,
 * and saving touches it only when the switch differs from loadedRunAtLogon_. The device detector's
 * switch is read from the store instead, and saving it also updates the detector's entry.
 */
#include "app/settings/global_options.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "foundation/util/desktop_entry.h"
#include "platform/folders.h"

namespace app {
namespace {

bool AutostartEntryActive() {
  foundation::DesktopEntry entry;
  if (!entry.Load(CGlobalOptions::AutostartEntryPath())) return false;
  // An entry without a "Hidden" key counts as shown, and one without "Exec" as off.
  return !entry.GetBool("Hidden", false) && entry.GetString("Exec").has_value();
}

}  // namespace

std::string CGlobalOptions::DefaultCatalogPath() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora/catalog";
}

std::string CGlobalOptions::AutostartEntryPath() {
  return foundation::AutostartFolder() + "/picora.desktop";
}

std::string CGlobalOptions::AutostartExec(const std::string& program) {
  // Quoted as one argument; a percent sign is a field code unless doubled.
  return foundation::ExecValue({program}) + " /tray";
}

std::string CGlobalOptions::DeviceDetectorPath() {
  return platform::GetProgramFolder() + "/" + kDeviceDetectorProgram;
}

std::string CGlobalOptions::DetectorAutostartEntryPath() {
  return foundation::AutostartFolder() + "/" + kDeviceDetectorProgram + ".desktop";
}

void CGlobalOptions::LoadAutoDetect(const foundation::RegKey& key, const char* name) {
  autoDetectInserts = LoadDWORD(key, name, 1) ? 1 : 0;
}

void CGlobalOptions::SaveAutoDetect(foundation::RegKey& key, const char* name) {
  SaveDWORD(key, name, autoDetectInserts ? 1u : 0u);
  const std::string path = DetectorAutostartEntryPath();
  if (!autoDetectInserts) {
    std::remove(path.c_str());
    return;
  }
  const std::string detector = DeviceDetectorPath();
  // Only a detector that is there is started at logon.
  if (::access(detector.c_str(), X_OK) != 0) return;
  foundation::DesktopEntry entry;
  // A matching entry is left as it stands, with whatever else it holds; one that is hidden or has
  // a different Exec, as after the program moved, is replaced.
  if (entry.Load(path) && entry.GetString("Exec") == foundation::ExecValue({detector}) &&
      !entry.GetBool("Hidden", false))
    return;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  foundation::DesktopEntry fresh;
  fresh.SetString("Type", "Application");
  fresh.SetString("Name", "Picora Device Detector");
  fresh.SetString("Exec", foundation::ExecValue({detector}));
  fresh.SetString("NoDisplay", "true");
  fresh.Save(path);
}

void CGlobalOptions::LoadRunAtLogon(const foundation::RegKey&, const char* name) {
  runAtLogon = AutostartEntryActive() ? 1 : 0;
  loadedRunAtLogon_ = runAtLogon;
  const DWORD stored = static_cast<DWORD>(runAtLogon);
  // Remembers the state of the entry rather than what the store holds, which is not read here.
  Remember(name, REG_DWORD, &stored, sizeof stored);
}

void CGlobalOptions::SaveRunAtLogon(foundation::RegKey& key, const char* name) {
  SaveDWORD(key, name, runAtLogon ? 1u : 0u);
  // The entry changes only when this copy turned the switch, so another process's later
  // choice is not undone by an unchanged copy.
  if (!runAtLogon == !loadedRunAtLogon_) return;
  // Reached only when the switch went from on to off or back; the ! on both sides makes any two
  // nonzero values equal.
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
  // A failed Save returns before this line, so the next SaveRunAtLogon still sees the difference
  // and tries again.
  loadedRunAtLogon_ = runAtLogon;
}

}  // namespace app
