#include "ui/command_images.h"

#include <unordered_map>

namespace ui {
namespace {
// UI thread only, like the menus and tool bars that use it.
std::unordered_map<UINT, QIcon>& Images() {
  static std::unordered_map<UINT, QIcon> images;
  return images;
}
}  // namespace

void SetCommandImage(UINT command, const QIcon& image) {
  if (command == 0) return;
  if (image.isNull())
    Images().erase(command);
  else
    Images()[command] = image;
}

QIcon GetCommandImage(UINT command) {
  const auto it = Images().find(command);
  return it == Images().end() ? QIcon() : it->second;
}

bool HasCommandImage(UINT command) {
  return Images().count(command) != 0;
}

void RemoveCommandImage(UINT command) {
  Images().erase(command);
}

}  // namespace ui
