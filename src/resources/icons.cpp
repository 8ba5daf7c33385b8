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
    // The image editor's effect icons (the effects browser lists them beside their pages):
    // tiles of our own, one colour per filter group, as no icon theme draws these effects.
    const struct {
      UINT id;
      const char* glyph;
      COLORREF colour;
    } effects[] = {
        {26134, "渦", 0x00B07030}, {26135, "鏡", 0x00B07030}, {26136, "波", 0x00B07030},
        {26137, "脹", 0x00B07030}, {26138, "素", 0x00B07030}, {26139, "窗", 0x00B07030},
        {26140, "變", 0x00B07030}, {26141, "塗", 0x003070B0}, {26142, "鋪", 0x003070B0},
        {26143, "簾", 0x003070B0}, {26144, "線", 0x003070B0}, {26145, "緣", 0x003070B0},
        {26146, "毛", 0x003070B0}, {26147, "油", 0x003070B0}, {26148, "爆", 0x003070B0},
        {26149, "金", 0x003070B0}, {26150, "圖", 0x003070B0}, {26151, "風", 0x003070B0},
        {26152, "筆", 0x003070B0}, {26153, "雕", 0x003070B0}, {26154, "影", 0x003070B0},
        {26155, "轉", 0x00707070}, {26156, "邊", 0x00408040}, {26157, "調", 0x008030A0},
        {26158, "片", 0x008030A0}, {26159, "褐", 0x008030A0}, {26160, "曝", 0x008030A0},
        {26161, "斑", 0x0000A0C0},
    };
    for (const auto& e : effects) init.icons[e.id] = {"", e.glyph, e.colour};
    // The filter host's and the preview bar's buttons: the theme's zoom and help icons, tiles
    // of our own for the rest.
    init.icons[26102] = {"zoom-in", "+", 0x00806040};
    init.icons[26103] = {"zoom-out", "−", 0x00806040};
    init.icons[26105] = {"", "⌖", 0x00806040};
    init.icons[26108] = {"", "≠", 0x00306090};
    init.icons[26109] = {"", "▭", 0x00306090};
    init.icons[26112] = {"zoom-fit-best", "▣", 0x00806040};
    init.icons[26113] = {"help-browser", "?", 0x00C06000};
    init.icons[26133] = {"zoom-original", "1", 0x00806040};
    // The option buttons of the search pane, which drop down a list of choices.
    init.icons[339] = {"", "▾", 0x00806040};
    // The step rows of the maintenance wizards' progress pages: pending, current, done and
    // failed.
    init.icons[6055] = {"", "○", 0x00909090};
    init.icons[6056] = {"go-next", "▶", 0x00C06000};
    init.icons[6057] = {"object-select", "✓", 0x00208020};
    init.icons[6058] = {"dialog-error", "×", 0x000000C0};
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
