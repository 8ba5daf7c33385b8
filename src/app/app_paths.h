#pragma once
// Where the application keeps its own files on Linux: the maker folder (application data),
// the catalog client's logs, the instance channel's socket, and the temporary sound files a
// run leaves behind.
#include <string>

namespace app {

// $XDG_DATA_HOME/picora (~/.local/share/picora): the maker's per-user data folder.
std::string GetMakerAppDataFolder();

// $XDG_STATE_HOME/picora (~/.local/state/picora): the catalog client's logs.
std::string GetClientLogFolder();

// The client log of a browser window (its folder is created), of a viewer (nothing is
// created) and of a print started from the command line (folder created).
std::string BrowserClientLogPath();
std::string ViewerClientLogPath();
std::string PrintClientLogPath();

// The per-user socket of the instance channel: $XDG_RUNTIME_DIR/picora/instance.sock (the
// runtime folder of the named objects).
std::string InstanceSocketPath();

// Removes the temporary sound files ("Zav*.wav", and "Pic*.wav" of the Properties pane's audio
// page) of the private temporary folder, never of the shared one; answers how many were
// removed.
int RemoveTemporarySounds();

}  // namespace app
