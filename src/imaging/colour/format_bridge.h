#pragma once
// The few format conversions the colour and effect operations need before or after their
// own work, over the library's format conversion: each returns a new Dib or null, never
// the source itself.
#include "imaging/dib.h"

namespace imaging {

// 8-bit with a colour table of greys only.
bool IsGrey8(const Dib& dib);

Dib* ConvertToRgb24(const Dib& source, DibProgressProc progress = nullptr,
                    DibProgressContext context = 0);
// 8 bits with the grey ramp as its table.
Dib* ConvertToGrey8(const Dib& source, DibProgressProc progress = nullptr,
                    DibProgressContext context = 0);
// Whichever of the grey ramp and 24 bits is nearer to the source's format.
Dib* ConvertToGrey8OrRgb24(const Dib& source);
// `image` in `model`'s format.
Dib* ConvertLike(const Dib& image, const Dib& model);

}  // namespace imaging
