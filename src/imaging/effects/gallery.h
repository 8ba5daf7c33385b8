#pragma once
// The editor's generic effect page selects an effect by code and hands it its controls.
#include "imaging/dib.h"

namespace imaging {

// The page's controls in the order it passes them.
struct GalleryControls {
  int s[8] = {};        // sliders in the order they were added
  int button1 = 0;      // first option of the choice group (1 when checked)
  int button2 = 0;      // second option
  COLORREF color = 0;   // colour picker
  int colorButton = 0;  // 1: use the image instead of the colour
  int angle = 0;        // degrees
  int randomSeed = 0;
};

inline constexpr int kGalleryEffectCount = 27;

// The effect of gallery code 0..26 applied to the source; null for any other code, or when
// the effect fails.
Dib* RunGalleryEffect(int code, const Dib* source, const GalleryControls& controls,
                      DibProgressProc progress = nullptr, DibProgressContext context = 0);

}  // namespace imaging
