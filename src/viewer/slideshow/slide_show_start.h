#pragma once
// The slide show's entry point for the browser and the viewer: the settings dialog over the
// window's items (skipped when the stored settings say so for the browser's kind of
// selection), then the full-screen show of what it chose.
#include "frames/slide_show.h"

namespace viewer {

// Puts the engine in the slide-show slot.
void RegisterSlideShows();

}  // namespace viewer
