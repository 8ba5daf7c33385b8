#pragma once
// The slide-show player program: it reads the show packaged at the end of its own file and
// plays it full screen through the slide-show engine's slot, which its entry point fills
// first. Without a show of its own it is the screen saver of the screen-saver dialog: run as a
// screen saver it plays the pictures of "kespa.data".
//
//   picora-slideshow-player [-s] [-root] [-window-id ID] [--first-frame FILE]
//
// -s plays the show as a screen saver (as does a show made as one). -window-id (or, as
// XScreenSaver starts its screen savers, $XSCREENSAVER_WINDOW) plays it in that window, and
// -root is taken as XScreenSaver gives it; both mean a screen saver. --first-frame writes the
// show's first frame, as the screen shows it, as a PNG file and ends: how tests see what a
// show starts with.
#include <cstdint>
#include <string>

namespace create {

inline constexpr const char* kPlayerUsage =
    "picora-slideshow-player [-s] [-root] [-window-id ID] [--first-frame FILE]";

struct PlayerArguments {
  bool screenSaver = false;
  std::uintptr_t windowId = 0;
  std::string firstFrame;
};

// A window as XScreenSaver and the window system write it: "0x" and hexadecimal digits, or a
// decimal number; never 0.
bool ParseWindowId(const std::string& text, std::uintptr_t& id);
// The arguments; false with `problem` naming the first that is wrong.
bool ReadPlayerArguments(int argc, char** argv, PlayerArguments& args, std::string& problem);

int RunSlideShowPlayer(int argc, char** argv);

}  // namespace create
