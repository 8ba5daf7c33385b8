#pragma once
// The stored forms of a folder synchronisation: its rules as the catalog keeps them (an
// 804-byte record: the conflict result, three zero-terminated paths of 260 bytes, four
// flags and the destination's volume serial, little-endian), and the settings file the
// synchronisation program is started with ("<name>.ini" in the per-user folder
// "Zav Systems/Sync", everything in section "Settings", keys in a fixed order, numbers as
// "%d").
//
// A synchronisation's name becomes a file name and a program argument, and it may come
// from a catalog the user imported: a name that would leave the folder or break the
// argument is refused, as is a path that would break a line of the file.
//
// The browser (which adds and runs synchronisations), the acquire part (which edits, renames
// and schedules them) and the synchronisation program itself (which reads the file) share
// these forms, so they live here, once.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frames/device_sync.h"

namespace sync_settings {

inline constexpr std::size_t kRecordSize = 804;
inline constexpr std::size_t kPathField = 260;  // bytes, the terminator included
inline constexpr const char* kSection = "Settings";
inline constexpr const char* kProgram = "picora-sync";  // the synchronisation program
// The first argument of a run the user started (the program may ask questions) and of a
// scheduled run (nobody is there to answer).
inline constexpr const char* kProgramSwitches = "jfmstx";
inline constexpr const char* kScheduledSwitches = "jfmsts";
// A settings file larger than this is no settings file.
inline constexpr std::size_t kMaxFileSize = 64 * 1024;

// The 804-byte record; none when a path does not fit its field or holds a control character.
std::optional<std::string> Pack(const SyncSettings& settings);
// The settings of a record; none for a record of another size or a path without its
// terminator inside its field.
std::optional<SyncSettings> Unpack(std::string_view record);

// A name that stays one file name inside the folder: not empty, no '/', no control
// characters (NUL included), not "." or "..".
bool IsValidName(std::string_view name);

// The text of the settings file; none for an invalid name or a path with a control
// character.
std::optional<std::string> FileText(const std::string& name, const SyncSettings& settings);

// "$XDG_DATA_HOME/Zav Systems/Sync" (not created).
std::string Folder();
// "<name>.ini".
std::string FileName(const std::string& name);

// Writes "<folder>/<name>.ini" (the folder is created when missing; the file is replaced
// only when complete). False for an invalid name or path, or when writing failed.
bool WriteFile(const std::string& folder, const std::string& name, const SyncSettings& settings);

// The settings file of a name in Folder(); empty for an invalid name.
std::string GetSyncProfilePath(const std::string& name);
// The same, with the folder created when missing.
std::string MakeSyncProfilePath(const std::string& name);
// Writes the settings file of a name into Folder().
bool WriteSyncProfile(const std::string& name, const SyncSettings& settings);

// A settings file read back: the synchronisation's name and its settings. Keys compare
// without case; a key missing keeps the value of a new synchronisation's; unknown keys and
// sections are passed over. None for a text without the "Settings" section, a number that
// does not read whole, or a path longer than its record field.
struct SyncProfile {
  std::string name;
  SyncSettings settings;
};
std::optional<SyncProfile> ParseFileText(std::string_view text);

// The synchronisation program: the first "picora-sync" on PATH that may be run, else the one
// beside the running program; false when there is neither.
bool FindSyncProgram(std::string& path);

// Starts the synchronisation program on the settings file of `name` as a run the user
// started (in the settings folder); not waited for. False when it could not be started.
bool RunSyncNow(const std::string& name);

}  // namespace sync_settings
