#pragma once
// The slide show's entry point for the browser and the viewer: the slides of the window's
// selection (or of its whole list when one item is selected) with the stored "SlideShow"
// settings, started full screen. The settings dialog will stand in between.
#include <memory>

#include "frames/slide_show.h"

namespace app {
class CSlideShowOptions;
}

namespace viewer {

class CSlideShow;

// Fills the engine with one slide per page of each picture (a video file gives a slide of
// its own) and sets its timing and options from `options`.
void BuildSlides(CSlideShow& show, const CDirRefTable& items,
                 const app::CSlideShowOptions& options);
void ApplyOptions(CSlideShow& show, const app::CSlideShowOptions& options);

// Puts the engine in the slide-show slot.
void RegisterSlideShows();

}  // namespace viewer
