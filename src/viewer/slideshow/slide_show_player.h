#pragma once
// The slide-show engine as the slide-show player program reaches it: a show of the slides the
// player prepared, full screen, with its sounds, or as a screen saver that any input ends.
#include "frames/slide_show_player.h"

namespace viewer {

// Puts the engine in the player's slot.
void RegisterSlideShowPlayer();

}  // namespace viewer
