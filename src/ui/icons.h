#pragma once
// Icons by resource id: the freedesktop icon-theme name the resources give (the Adwaita
// theme), or, where the theme has none, a tile of our own drawn from the entry's glyph
// and colour.
#include <QIcon>
#include <QPixmap>

#include "platform/wintypes.h"

namespace ui {

// A null icon when the id is unknown.
QIcon LoadIcon(UINT id);
QPixmap LoadIconPixmap(UINT id, int size);
// Image `index` of a tool-bar strip.
QIcon ToolBarIcon(UINT bitmap, int index);

}  // namespace ui
