#pragma once
// Icons and bitmaps by resource id. The program ships no Windows icon files: an id maps to a
// freedesktop icon-theme name (the Adwaita theme installed with the program) and, for ids
// that have no theme counterpart, to artwork drawn by the ui layer from a glyph and colour.
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace resources {

struct IconSource {
  std::string themeName;  // freedesktop icon name; empty = none
  std::string glyph;      // fallback: one or two characters drawn on a tile
  COLORREF colour = 0x00808080;
};

// The source of icon `id`; null when the id is unknown.
const IconSource* FindIcon(UINT id);
void RegisterIcon(UINT id, IconSource source);

// Tool-bar image n of strip `bitmap`: an icon id (or 0 when the strip has no image n).
UINT ToolBarImage(UINT bitmap, int index);
void RegisterToolBarImages(UINT bitmap, std::vector<UINT> iconIds);

}  // namespace resources
