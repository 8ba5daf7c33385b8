#pragma once
// Where the program keeps its own files on Linux, in place of the special folders of the
// Windows shell: the configuration folder that holds the registry store, the runtime
// folder of the per-user named objects, the per-user temporary folder, the program's own
// folder and the XDG user folders.
#include <string>

namespace platform {

// $PICORA_CONFIG_DIR, else $XDG_CONFIG_HOME/picora, else ~/.config/picora (created, 0700).
std::string ConfigFolder();

// $XDG_RUNTIME_DIR/picora, else the configuration folder (created, 0700). Lock files of the
// named mutexes and semaphores live here.
std::string RuntimeFolder();

// Creates `path` with mode 0700 when it is missing (parents with the default mode).
// True when it exists as a folder afterwards.
bool EnsurePrivateFolder(const std::string& path);

}  // namespace platform
