#pragma once
// CGlobalOptions: the settings of the whole program rather than of one window (tray, device
// detection, tips, the file-association check, the catalog folder, starting at logon). One
// instance per process, held by the application object and shared through a locked handle.
//
// Starting at logon is an XDG autostart entry, "$XDG_CONFIG_HOME/autostart/picora.desktop",
// that starts the program in the tray; the switch is on while our entry exists and is not
// hidden. "RunOnStartup" is kept in the store too, but the entry is what counts.
//
// Watching for inserted cards and attached cameras ("AutoDetectInserts") is the device
// detector's work, a program beside this one: while the switch is on, an autostart entry
// "$XDG_CONFIG_HOME/autostart/picora-devdetect.desktop" starts it at logon; saved off, the
// entry goes.
#include <span>
#include <string>

#include "app/settings/options_template.h"

namespace app {

inline constexpr const char* kDeviceDetectorProgram = "picora-devdetect";

class CGlobalOptions : public COptionsGroup<CGlobalOptions> {
 public:
  PICORA_OPTION_GROUP(CGlobalOptions);

  void GetDBPath(std::string& out) const { out = dbPath_; }
  void SetDBPath(const std::string& path) { dbPath_ = path; }

  BOOL runInTray;
  BOOL showTrayIcon;
  BOOL showNewDeviceDlg;
  BOOL autoDetectInserts;
  BOOL showScreenCapTips;
  BOOL verifyFileAssocs;
  BOOL runAtLogon = 0;

  // The catalog folder when the store names none: $XDG_DATA_HOME/picora/catalog.
  static std::string DefaultCatalogPath();
  // The autostart entry's path, and the Exec value that starts `program` in the tray.
  static std::string AutostartEntryPath();
  static std::string AutostartExec(const std::string& program);
  // The device detector beside the program, and its autostart entry.
  static std::string DeviceDetectorPath();
  static std::string DetectorAutostartEntryPath();

 private:
  // The switch follows the autostart entry; the entry changes when this copy turned it.
  void LoadRunAtLogon(const foundation::RegKey& key, const char* name);
  void SaveRunAtLogon(foundation::RegKey& key, const char* name);
  // The detector's entry follows the switch whenever the switch is saved.
  void LoadAutoDetect(const foundation::RegKey& key, const char* name);
  void SaveAutoDetect(foundation::RegKey& key, const char* name);

  std::string dbPath_;
  BOOL loadedRunAtLogon_ = 0;
};

}  // namespace app
