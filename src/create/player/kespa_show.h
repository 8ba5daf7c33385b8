#pragma once
// The screen saver the screen-saver dialog sets up: the pictures of "kespa.data" with the
// header and footer each carries, in the looks and timing of the slide-show settings with the
// prefix "Kespa". The slide-show player plays it when it carries no show of its own and runs
// as a screen saver.
#include <string>

#include "frames/slide_show_player.h"

namespace create {

// The show of the data file at `dataPath` under the settings at `registryRoot`; false with
// `error` saying why (no file, another version, no picture that still exists). The settings
// are only read.
bool MakeKespaShow(const std::string& dataPath, const std::string& registryRoot, PlayerShow& show,
                   std::string& error);

}  // namespace create
