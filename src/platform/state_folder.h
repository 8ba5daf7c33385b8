#pragma once
// Where the program keeps its logs on Linux: the XDG state folder.
#include <string>

namespace platform {

// $XDG_STATE_HOME/picora, else ~/.local/state/picora (created, 0700).
std::string StateFolder();

}  // namespace platform
