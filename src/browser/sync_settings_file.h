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
inline constexpr const char* kProgramSwitches = "jfmstx";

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

}  // namespace sync_settings
