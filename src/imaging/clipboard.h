#pragma once
// Where a Dib meets Qt's image world: reading an image from the clipboard, and display-image
// views of a Dib's or a DIB section's rows. "image/bmp" on the clipboard stands for a packed
// bitmap and "image/svg+xml" for a vector picture, which is rendered at its own size.
#include <QImage>
#include <cstddef>

#include "imaging/dib.h"

namespace imaging {

// 1 when the clipboard holds a bitmap or a vector picture (enables the paste commands).
// Pictures that other programs offer only in another image format (PNG, for example) count
// as bitmaps, as the system converts between bitmap formats on the clipboard.
int IsImageOnClipboard();
// The clipboard's picture as a new Dib, or null.
Dib* PasteDibFromClipboard();

// A Dib from a packed bitmap (header, colour table or masks, rows) or a BMP file's bytes
// that another program supplied: every size in the header is checked against the block
// before anything is read. 32-bit rows become 24-bit, 16-bit bit-field rows 5-5-5, top-down
// rows bottom-up. Null for anything malformed, compressed or cut short.
Dib* DibFromPackedBytes(const BYTE* data, std::size_t size);

// A QImage's picture as a new 24-bit Dib, or null.
Dib* DibFromImage(const QImage& image);

// A vector picture (SVG) rendered on white at its own size into a 24-bit Dib, or null.
Dib* DibFromSvg(const QByteArray& svg);

// The rows of a Dib (or DIB section) as a QImage in storage order, sharing the bits when Qt
// has the layout (1, 8 bits with their table, 5-5-5, 24 and 32 bits); other layouts give a
// converted copy. Storage order is bottom-up, so the picture shows mirrored vertically:
// draw it through a mirrored painter (DrawStorageImage) rather than copying the rows.
// The view must not outlive the Dib.
QImage StorageImage(const Dib& dib);
QImage StorageImage(HBITMAP section);

}  // namespace imaging
