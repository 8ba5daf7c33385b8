#include "app/settings/thumbnail_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/draw.h"

namespace app {
namespace {

using Self = CThumbnailOptions;
constexpr DWORD kKeep = Self::kKeep;

constexpr Self::Value kValues[] = {
    {"ThumbColorScheme", [](Self& s) -> int& { return s.colorScheme; }, 0, 0},
    {"ThumbSpacingX", [](Self& s) -> int& { return s.spacingX; }, 10, 10},
    {"ThumbSpacingY", [](Self& s) -> int& { return s.spacingY; }, 10, 10},
    {"ThumbBorderSize", [](Self& s) -> int& { return s.borderSize; }, 3, 3},
    {"ThumbWidth", [](Self& s) -> int& { return s.thumbWidth; }, 100, 100},
    {"ShowLabels", [](Self& s) -> int& { return s.showLabels; }, 1, 1},
    {"ShowThumbOnFolder", [](Self& s) -> int& { return s.showThumbOnFolder; }, 1, 1},
    {"ShowMetadataOverlay", [](Self& s) -> int& { return s.overlays[Self::kMetadata]; }, 0, 0},
    {"ShowCategoryOverlay", [](Self& s) -> int& { return s.overlays[Self::kCategory]; }, 1, 1},
    {"ShowAudioOverlay", [](Self& s) -> int& { return s.overlays[Self::kAudio]; }, 1, 1},
    {"ShowRatingsOverlay", [](Self& s) -> int& { return s.overlays[Self::kRatings]; }, 1, 1},
    {"ShowIconOverlay", [](Self& s) -> int& { return s.overlays[Self::kIcon]; }, 1, 1},
    {"ShowOfflineOverlay", [](Self& s) -> int& { return s.overlays[Self::kOffline]; }, 1, 1},
    {"ShowExcludedOverlay", [](Self& s) -> int& { return s.overlays[Self::kExcluded]; }, 1, 1},
    {"ShowShortcutOverlay", [](Self& s) -> int& { return s.overlays[Self::kShortcut]; }, 1, 1},
    {"ShowDropShadow", [](Self& s) -> int& { return s.showDropShadow; }, 1, 1},
    {"ShowThumbBorder", [](Self& s) -> int& { return s.showThumbBorder; }, 1, 1},
    {"ShowOuterBorder", [](Self& s) -> int& { return s.showOuterBorder; }, 1, 1},
    {"ThumbHighQualityScaling", [](Self& s) -> int& { return s.highQualityScaling; }, 0, 0},
    {"MaxDisplayThumbSize", [](Self& s) -> int& { return s.maxDisplayThumbSize; }, 240, kKeep},
};

constexpr const char* kAspect = "ThumbAspect";

constexpr const char* kLoadOrder[] = {
    "ThumbSpacingX",       "ThumbSpacingY",           "ThumbBorderSize",    "ShowLabels",
    "ShowThumbOnFolder",   "ShowThumbBorder",         "ShowOuterBorder",    "ShowDropShadow",
    "ThumbColorScheme",    "ThumbHighQualityScaling", "ThumbWidth",         kAspect,
    "ShowMetadataOverlay", "ShowCategoryOverlay",     "ShowAudioOverlay",   "ShowRatingsOverlay",
    "ShowIconOverlay",     "ShowShortcutOverlay",     "ShowOfflineOverlay", "ShowExcludedOverlay",
    "MaxDisplayThumbSize",
};

constexpr const char* kSaveOrder[] = {
    "ThumbSpacingX",
    "ThumbSpacingY",
    "ThumbBorderSize",
    "ShowLabels",
    "ShowThumbOnFolder",
    "ThumbColorScheme",
    "ShowThumbBorder",
    "ShowDropShadow",
    "ShowOuterBorder",
    "ThumbWidth",
    kAspect,
    "ThumbHighQualityScaling",
    "ShowMetadataOverlay",
    "ShowCategoryOverlay",
    "ShowAudioOverlay",
    "ShowRatingsOverlay",
    "ShowIconOverlay",
    "ShowShortcutOverlay",
    "ShowOfflineOverlay",
    "ShowExcludedOverlay",
};

const Self::Value* FindValue(const char* name) {
  for (const Self::Value& value : kValues)
    if (std::strcmp(value.name, name) == 0) return &value;
  return nullptr;
}

// Thousandths in the store; a proportion outside 0.5..1.5 would give cells of negative or
// more than double size, so it is brought back into that range.
float AspectFromStored(DWORD stored) {
  const float aspect = static_cast<float>(static_cast<INT>(stored) * 0.001);
  return std::clamp(aspect, 0.5f, 1.5f);
}

DWORD AspectToStored(float aspect) {
  return static_cast<DWORD>(std::lround(aspect * 1000.0));
}

COLORREF Scale(COLORREF c, double t) {
  const auto channel = [&](int shift) {
    return static_cast<COLORREF>(static_cast<int>(((c >> shift) & 0xFF) * t)) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

}  // namespace

std::span<const Self::Value> CThumbnailOptions::Values() {
  return kValues;
}
std::span<const char* const> CThumbnailOptions::LoadOrder() {
  return kLoadOrder;
}
std::span<const char* const> CThumbnailOptions::SaveOrder() {
  return kSaveOrder;
}

CThumbnailOptions::CThumbnailOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  InitColorSchemes();
  Load();
}

CThumbnailOptions::~CThumbnailOptions() {
  Save();
}

void CThumbnailOptions::InitColorSchemes() {
  const COLORREF window = ui::GetSysColor(ui::COLOR_WINDOW);
  const COLORREF text = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
  const COLORREF face = ui::GetSysColor(ui::COLOR_BTNFACE);
  const COLORREF light[5] = {window, window, text, Scale(face, 0.7), text};
  const COLORREF grey[5] = {Scale(face, 0.7), Scale(face, 0.8), text, face, text};
  const COLORREF dark[5] = {0, Scale(face, 0.3), 0xFFFFFF, Scale(face, 0.5), 0xFFFFFF};
  std::memcpy(colorSchemes[0], light, sizeof light);
  std::memcpy(colorSchemes[1], grey, sizeof grey);
  std::memcpy(colorSchemes[2], dark, sizeof dark);
}

COLORREF CThumbnailOptions::SchemeColor(int index) const {
  // A stored scheme outside the three reads the first rather than past the table.
  const int scheme = colorScheme >= 0 && colorScheme <= 2 ? colorScheme : 0;
  return colorSchemes[scheme][index];
}

void CThumbnailOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  for (const char* name : kLoadOrder) {
    if (std::strcmp(name, kAspect) == 0) {
      aspect = AspectFromStored(key.GetDWORD(kAspect, 750));
      const DWORD stored = AspectToStored(aspect);
      Remember(kAspect, REG_DWORD, &stored, sizeof stored);
      continue;
    }
    const Value* value = FindValue(name);
    value->field(*this) = static_cast<int>(LoadDWORD(key, name, value->defaultValue));
  }
}

void CThumbnailOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  for (const char* name : kSaveOrder) {
    if (std::strcmp(name, kAspect) == 0) {
      SaveDWORD(key, kAspect, AspectToStored(aspect));
      continue;
    }
    SaveDWORD(key, name, static_cast<DWORD>(FindValue(name)->field(*this)));
  }
}

void CThumbnailOptions::SetDefaults() {
  for (const Value& value : kValues)
    if (value.resetValue != kKeep) value.field(*this) = static_cast<int>(value.resetValue);
  aspect = 1.0f;
}

void CThumbnailOptions::GetThumbSize(SIZE* out, bool small) const {
  const int w = small ? 80 : thumbWidth;
  if (aspect > 1.0f) {
    out->cx = static_cast<LONG>((2.0f - aspect) * static_cast<float>(w));
    out->cy = w;
  } else {
    out->cx = w;
    out->cy = static_cast<LONG>(aspect * static_cast<float>(w));
  }
}

int CThumbnailOptions::IsOverlayShown(int index) const {
  return index >= 0 && index < kOverlayCount ? overlays[index] : 0;
}

void CThumbnailOptions::SetOverlayShown(int index, int on) {
  if (index >= 0 && index < kOverlayCount) overlays[index] = on;
}

bool CThumbnailOptions::IsAnyOverlayShown() const {
  return std::any_of(std::begin(overlays), std::end(overlays), [](int on) { return on != 0; });
}

int CThumbnailOptions::CountIconOverlays() const {
  int count = 0;
  for (int i = kCategory; i <= kExcluded; ++i) count += overlays[i] ? 1 : 0;
  return count;
}

}  // namespace app
