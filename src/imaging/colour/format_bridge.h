#pragma once
// The few format conversions the colour and effect operations need before or after their
// own work: to 24 bits, to an 8-bit grey ramp, and back to the source's format.
#include "imaging/dib.h"

namespace imaging {

// 8-bit with a colour table of greys only.
bool IsGrey8(const Dib& dib);

// New 24-bit copy of any supported format; null on failure.
Dib* ConvertToRgb24(const Dib& source, DibProgressProc progress = nullptr, DibProgressContext context = 0);

// New 8-bit copy with the grey ramp (i, i, i) as its table; grey = (306 R + 601 G + 117 B) >> 10.
Dib* ConvertToGrey8(const Dib& source, DibProgressProc progress = nullptr, DibProgressContext context = 0);

// Whichever of the grey ramp and 24 bits is nearer to the source's format.
Dib* ConvertToGrey8OrRgb24(const Dib& source);

// The direct conversions between 24 bits, 64 bits and 16-bit greyscale.
Dib* Rgb64To24(const Dib& source, DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* Rgb24To64(const Dib& source);
Dib* Gray16To24(const Dib& source, DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* Gray16To64(const Dib& source);
Dib* Rgb24ToGray16(const Dib& source);
Dib* Rgb64RedToGray16(const Dib& source);

// Converts a 24-bit or grey 8-bit image to `model`'s format (24, 64, 16-bit greyscale or a
// palette format through 24 bits); null when that format cannot be reached.
Dib* ConvertLike(const Dib& image, const Dib& model);

}  // namespace imaging
