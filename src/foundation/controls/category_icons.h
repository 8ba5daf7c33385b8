#pragma once
// The pictures of the category trees: the category icons a top-level category chooses from
// (342-352), the image-well, uncategorized and no-rating rows (353-355), the markers of the
// window's selection (317-320) and the check-box states (314, 337, 338). They are drawn by
// the program itself; the five rating rows show the program's rating icons (2115-2119).
#include <QPixmap>

#include "platform/wintypes.h"

// Makes the icons known by id (once).
void RegisterCategoryIcons();
// The 16 x 16 picture of an icon id.
QPixmap CategoryIconPixmap(UINT id);
