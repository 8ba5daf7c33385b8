#pragma once
// Icons by resource id: the freedesktop icon-theme name the resources give (the Adwaita
// theme), or, where the theme has none, a tile of our own drawn from the entry's glyph
// and colour.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/wintypes.h"

namespace ui {

// A null icon when the id is unknown.
QIcon LoadIcon(UINT id);
QPixmap LoadIconPixmap(UINT id, int size);
// Image `index` of a tool-bar strip.
QIcon ToolBarIcon(UINT bitmap, int index);

// The program's own alpha icon `id` (its compiled-in PNG, 32 bits per pixel) as it stands; a
// null pixmap when the program has none.
QPixmap LoadAlphaIconPixmap(UINT id);
// The same as an ARGB32 image when it is exactly width x height; a null image otherwise (the
// caller then draws no icon).
QImage LoadAlphaIconImage(UINT id, int width, int height);

}  // namespace ui
