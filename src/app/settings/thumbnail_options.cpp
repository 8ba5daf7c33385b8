/*
 * Turns the stored thumbnail settings into cell sizes, overlay flags and colours. The aspect is a
 * float in memory and thousandths in the store. Colours come from a table that the constructor
 * fills before loading the scheme number that selects its row.
 */
#include "app/settings/thumbnail_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/draw.h"

namespace app {
namespace {

// Thousandths in the store; a proportion outside 0.5..1.5 would give cells of negative or
// more than double size, so it is brought back into that range.
float AspectFromStored(DWORD stored) {
  // The signed cast makes a stored 0xFFFFFFFF read as -0.001, clamped to 0.5; unsigned it would
  // end at 1.5.
  const float aspect = static_cast<float>(static_cast<INT>(stored) * 0.001);
  return std::clamp(aspect, 0.5f, 1.5f);
}

DWORD AspectToStored(float aspect) {
  // 0.7f times 1000.0 falls just below 700, so truncation would store 699.
  return static_cast<DWORD>(std::lround(aspect * 1000.0));
}

COLORREF Scale(COLORREF c, double t) {
  const auto channel = [&](int shift) {
    return static_cast<COLORREF>(static_cast<int>(((c >> shift) & 0xFF) * t)) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

}  // namespace

void CThumbnailOptions::InitColorSchemes() {
  const COLORREF window = ui::GetSysColor(ui::COLOR_WINDOW);
  const COLORREF text = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
  const COLORREF face = ui::GetSysColor(ui::COLOR_BTNFACE);
  // Column order is what SchemeColor's callers index: background, thumbnail, info text, focus
  // rectangle, label text.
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

void CThumbnailOptions::LoadAspect(const foundation::RegKey& key, const char* name) {
  aspect = AspectFromStored(key.GetDWORD(name, 750));
  // The clamped value is remembered, not the raw one: a stored 3000 becomes 1500.
  const DWORD stored = AspectToStored(aspect);
  Remember(name, REG_DWORD, &stored, sizeof stored);
}

void CThumbnailOptions::SaveAspect(foundation::RegKey& key, const char* name) {
  SaveDWORD(key, name, AspectToStored(aspect));
}

void CThumbnailOptions::GetThumbSize(SIZE* out, bool small) const {
  const int w = small ? 80 : thumbWidth;
  // The longer side stays at w: with w 80, aspect 0.75 gives 80 x 60 and 1.25 gives 60 x 80.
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
  // Relies on the enum order: kMetadata before this range and kShortcut after it are left out.
  for (int i = kCategory; i <= kExcluded; ++i) count += overlays[i] ? 1 : 0;
  return count;
}

}  // namespace app
