#pragma once
// Alpha icons: the 32-bit image of a wanted size inside an icon file (ICO: BMP or PNG
// entries), its pre-multiplied copy in three looks (grey, as is, darkened), drawing with
// per-pixel and constant alpha, and a classic masked icon for places that take only that.
// Icon files are read by our own bounded reader: every size and offset is checked against
// the bytes that are there.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QByteArray;
class QColor;
class QIcon;
class QImage;
class QPainter;

namespace foundation {

// Looks of MakePremultipliedBitmap and the drawing calls.
inline constexpr int kLookGrey = 0;
inline constexpr int kLookNormal = 1;
inline constexpr int kLookDark = 2;

struct IconDirEntry {
  int width = 0, height = 0;  // 0 in the file stands for 256
  int colorCount = 0, planes = 0, bitCount = 0;
  DWORD bytes = 0, offset = 0;
};
// The entries of an icon file; nullopt when the directory does not fit the bytes.
std::optional<std::vector<IconDirEntry>> ReadIconDirectory(const QByteArray& file);

// The facts of one BMP icon image (header, colour table, XOR rows, AND mask).
struct IconImageInfo {
  int width = 0, height = 0, bitsPerPixel = 0;
  std::size_t colorOffset = 0;  // of the colour rows, from the image's start
  std::size_t maskOffset = 0;   // of the AND mask rows
};
// False for data too short for its header, colour table, colour rows and mask.
bool GetIconImageInfo(const BYTE* data, std::size_t size, IconImageInfo& info);
// Bytes from a packed bitmap's start to its pixel rows: header, then biClrUsed x 4 bytes of
// colours, or 8, 64, 1024 bytes for 1, 4, 8 bits; 0 for a header cut short.
std::size_t GetPackedDibBits(const BYTE* header, std::size_t size);
// ((bit count x planes x width + 31) / 32) x 4.
std::size_t GetDibRowBytes(int bitCount, int planes, int width);

// The first entry of exactly width x height with 32 bits per pixel as a 32-bit image
// (Format_ARGB32, top row first); null when there is none or it does not read. With
// `premultiply` the pre-multiplied copy (look 1) is answered.
QImage LoadIconResourceAsDib(const QByteArray& file, int width, int height, bool premultiply);
// The same search; `mask` (when given) receives the entry's AND mask (Format_Mono, 1 where
// the icon is transparent). Null when the mask cannot be made.
QImage LoadAlphaIconDib(const QByteArray& file, int width, int height, QImage* mask);
// A pre-multiplied copy (Format_ARGB32_Premultiplied) of the rectangle at (x, y) counted from
// the top, width or height 0 meaning the source's, each pixel converted to the look.
QImage MakePremultipliedBitmap(const QImage& source, int x, int y, int width, int height, int look);
// Draws the bitmap's rectangle with per-pixel alpha and a constant alpha (255 = opaque).
bool DrawBitmapAlphaBlend(QPainter& dc, int srcX, int srcY, int width, int height, int dstX,
                          int dstY, const QImage& bitmap, int look, bool premultiplied,
                          int constantAlpha);
// The same, always through a pre-multiplied copy, optionally writing fully transparent pixels
// as opaque black (for icons whose AND mask keeps those parts transparent).
bool DrawAlphaBitmap(QPainter& dc, int srcX, int srcY, int width, int height, int dstX, int dstY,
                     const QImage& bitmap, int look, bool blackWhereTransparent);
// A classic icon: the image drawn over the background with its AND mask.
QIcon MakeIconFromAlphaResource(const QByteArray& file, int width, int height,
                                const QColor& background);

}  // namespace foundation
