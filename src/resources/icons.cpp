#include "resources/icons.h"

#include <map>

namespace resources {
namespace {

struct Stores {
  std::map<UINT, IconSource> icons;
  std::map<UINT, std::vector<UINT>> strips;
};

Stores& Store() {
  static Stores s = [] {
    Stores init;
    // Standard icons of the system set (IDI_*), used by message boxes and dialogs.
    init.icons[32512] = {"application-x-executable", "P", 0x00A06020};
    init.icons[32513] = {"dialog-error", "×", 0x000000C0};
    init.icons[32514] = {"dialog-question", "?", 0x00C06000};
    init.icons[32515] = {"dialog-warning", "!", 0x0000A0E0};
    init.icons[32516] = {"dialog-information", "i", 0x00C06000};
    return init;
  }();
  return s;
}

}  // namespace

const IconSource* FindIcon(UINT id) {
  const auto& icons = Store().icons;
  const auto it = icons.find(id);
  return it == icons.end() ? nullptr : &it->second;
}

void RegisterIcon(UINT id, IconSource source) {
  Store().icons[id] = std::move(source);
}

UINT ToolBarImage(UINT bitmap, int index) {
  const auto& strips = Store().strips;
  const auto it = strips.find(bitmap);
  if (it == strips.end() || index < 0 || size_t(index) >= it->second.size()) return 0;
  return it->second[size_t(index)];
}

void RegisterToolBarImages(UINT bitmap, std::vector<UINT> iconIds) {
  Store().strips[bitmap] = std::move(iconIds);
}

}  // namespace resources
