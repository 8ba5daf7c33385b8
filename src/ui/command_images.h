#pragma once
// The image of each command, shared by tool bars and menus: a tool bar that loads its
// buttons gives their commands its images, and a menu item of the same command shows
// the same image (set when the item is made and again before its menu opens, so images
// registered later still appear). The last registration of a command wins.
#include <QIcon>

#include "platform/wintypes.h"

namespace ui {

void SetCommandImage(UINT command, const QIcon& image);
// A null icon when the command has none.
QIcon GetCommandImage(UINT command);
bool HasCommandImage(UINT command);
void RemoveCommandImage(UINT command);

}  // namespace ui
