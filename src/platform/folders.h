#pragma once
// Where the program keeps its own files on Linux, in place of the special folders of the
// Windows shell: the configuration folder that holds the registry store, the runtime
// folder of the per-user named objects, the per-user temporary folder, the program's own
// folder and the XDG user folders.
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform {

// $PICORA_CONFIG_DIR, else $XDG_CONFIG_HOME/picora, else ~/.config/picora (created, 0700).
std::string ConfigFolder();

// $XDG_DATA_HOME/picora, else ~/.local/share/picora: the per-user data folder of the maker's
// programs (not created here).
std::string DataFolder();

// $XDG_CACHE_HOME/picora, else ~/.cache/picora (created, 0700): work the program can make
// again, such as a catalog built only to be imported.
std::string CacheFolder();

// $XDG_RUNTIME_DIR/picora, else the configuration folder (created, 0700). Lock files of the
// named mutexes and semaphores live here.
std::string RuntimeFolder();

// The per-user temporary folder, ending in '/': "picora-<uid>" below $TMPDIR (or /tmp),
// mode 0700 and owned by the user. When that name is taken by something else (another
// user's folder, a link) a fresh private folder is made instead. Never bare /tmp.
std::string GetTempPath();

// The temporary-file name "<folder>/<first 3 bytes of prefix><hex number>.tmp".
// With `unique` 0 a number is chosen that gives a new file, and the empty file is created
// (mode 0600), so the name is taken; the number is returned. With any other `unique` the
// name is only formed and `unique` returned. 0 on failure (with the last error).
UINT GetTempFileName(const std::string& folder, std::string_view prefix, UINT unique,
                     std::string* result);

// A new empty file "<prefix>XXXXXX<suffix>" in the private temporary folder (mode 0600),
// made with its final name at once, so no other program can take the name in between; its
// path, or empty on failure (with the last error).
std::string MakeTempFile(std::string_view prefix, std::string_view suffix = {});

// The running executable, and its folder (without a trailing '/').
std::string GetProgramPath();
std::string GetProgramFolder();

// The user's folders, after the XDG user-directories rules ($XDG_*_DIR, then
// $XDG_CONFIG_HOME/user-dirs.dirs, then the defaults: ~/Desktop for the desktop, the home
// folder for the others). Application data is $XDG_DATA_HOME or ~/.local/share.
enum class UserFolder { kPictures, kDocuments, kDesktop, kAppData };
std::string GetUserFolder(UserFolder folder);

// Creates `path` with mode 0700 when it is missing (parents with the default mode).
// True when it exists as a folder afterwards.
bool EnsurePrivateFolder(const std::string& path);

}  // namespace platform
