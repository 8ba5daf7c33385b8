#pragma once
// Pictures the layer tools make: a patch of the image under a mark, and the move between the
// painter's top-down QImage and the bottom-up Dib the layers hold.
#include <QImage>

#include "imaging/dib.h"

namespace editor {

// A new zeroed 24-bit width x height image filled from `source` (24-bit) with its top-left
// corner at image pixel (x, y). Only the part of the box inside the source is read; the rest
// stays black. `inside` (when given) receives that part in the patch's own pixels, empty when
// the box lies wholly outside. Null for an empty size, a source of another depth or no memory.
imaging::Dib* CopyDibRegion(const imaging::Dib* source, int x, int y, int width, int height,
                            RECT* inside = nullptr);

// A top-down 24-bit picture of a 24-bit Dib, for a painter; null image otherwise.
QImage PictureOfDib(const imaging::Dib& dib);
// A new 24-bit Dib of the picture's colours; null when it cannot be made.
imaging::Dib* Dib24OfPicture(const QImage& picture);
// A new 8-bit Dib with the grey table (entry i = i, i, i) of the picture's grey levels.
imaging::Dib* Grey8OfPicture(const QImage& picture);

}  // namespace editor
