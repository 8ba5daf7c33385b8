#pragma once
// An image on the clipboard, and the one-line descriptions of images that title bars and
// status lines show.
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

class QWidget;

namespace plugins {

class Image;
struct DecodeParams;

// Turns of CopyImageToClipboard: a quarter turn counter-clockwise, clockwise, a half turn
// (the half turn wins over the others, counter-clockwise over clockwise).
inline constexpr int kCopyTurnLeft = 2;
inline constexpr int kCopyTurnRight = 4;
inline constexpr int kCopyTurnHalf = 8;

// Puts page `page` of the image on the clipboard: the picture (image/png and Qt's image), a
// vector page's SVG (image/svg+xml) and, for a file, the file itself (text/uri-list and the
// file managers' "copy" entry). `crop` (right and bottom inclusive, after turning) cuts a
// part out; `size` gives the box to decode into. The shown image is not disturbed: a file
// is opened again for the copy. A progress window shows after half a second. False when
// the image does not open, the crop does not lie inside it, or the decode fails (a message
// box says so); a cancel in the progress window answers true.
bool CopyImageToClipboard(Image* image, int page, const RECT* crop, const DecodeParams* size,
                          QWidget* window, int rotationFlags);

// "folder/name (3@640x480x24b jpg)" in lower case: the path (with its folder when asked),
// the size and depth unless zero, and the short format name when asked.
std::string FormatImageDescription(const std::string& path, std::uint32_t formatKey, int width,
                                   int height, int bitsPerPixel, int pageCount, bool parenthesise,
                                   bool withFolder, bool withFormatName);

}  // namespace plugins
