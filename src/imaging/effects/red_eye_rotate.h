#pragma once
// Red-eye removal inside an ellipse and rotation by any angle.
#include "imaging/dib.h"

namespace imaging {

enum RedEyeColour { kEyeBlue = 0, kEyeBrown = 1, kEyeGreen = 2, kEyeGrey = 3, kEyeCustom = 4 };

// rect: left, top, right, bottom in image pixels, top counted from the top of the picture.
// 24-bit and 64-bit sources.
Dib* RedEyeDib(const Dib* source, int amount, const RECT* rect, int eyeColour, COLORREF custom,
               DibProgressProc progress = nullptr, DibProgressContext context = 0);

// Rotates about the centre into a canvas that holds the whole turned image, the corners
// filled with the colour. 24-bit, 64-bit and 16-bit greyscale sources.
Dib* RotateDibByAngle(const Dib* source, double angle, int interpolate, COLORREF fill,
                      DibProgressProc progress = nullptr, DibProgressContext context = 0);

}  // namespace imaging
