#pragma once
// CThumbnailOptions: how the file list draws thumbnail cells: size and proportions, spacing,
// borders, overlay icons and the colour scheme.
#include <span>

#include "app/settings/options_template.h"
#include "platform/wintypes.h"

namespace app {

class CThumbnailOptions : public COptionsTemplate {
 public:
  explicit CThumbnailOptions(const std::string& keyPath = kRegistryRoot);
  ~CThumbnailOptions() override;

  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // A cell of the stored width (80 when `small`) and the aspect's proportion.
  void GetThumbSize(SIZE* out, bool small) const;
  int IsOverlayShown(int index) const;
  void SetOverlayShown(int index, int on);
  bool IsAnyOverlayShown() const;
  int CountIconOverlays() const;
  COLORREF GetBackgroundColor() const { return SchemeColor(0); }
  COLORREF GetThumbnailColor() const { return SchemeColor(1); }
  COLORREF GetInfoTextColor() const { return SchemeColor(2); }
  COLORREF GetFocusRectColor() const { return SchemeColor(3); }
  COLORREF GetLabelTextColor() const { return SchemeColor(4); }
  void SetShowDropShadow(int on) { showDropShadow = on; }
  void SetShowThumbBorder(int on) { showThumbBorder = on; }
  void SetShowOuterBorder(int on) { showOuterBorder = on; }
  // Light, grey and dark, from the system colours of now.
  void InitColorSchemes();

  // Overlay indexes, in the order of IsOverlayShown.
  enum Overlay {
    kMetadata,
    kCategory,
    kAudio,
    kRatings,
    kIcon,
    kOffline,
    kExcluded,
    kShortcut,
    kOverlayCount
  };

  COLORREF colorSchemes[3][5] = {};
  int colorScheme = 0;
  int spacingX = 10;
  int spacingY = 10;
  int borderSize = 3;
  int thumbWidth = 100;
  float aspect = 0.75f;
  int showLabels = 1;
  int showThumbOnFolder = 1;
  int overlays[kOverlayCount] = {0, 1, 1, 1, 1, 1, 1, 1};
  int showDropShadow = 1;
  int showThumbBorder = 1;
  int showOuterBorder = 1;
  int highQualityScaling = 0;
  int maxDisplayThumbSize = 240;  // read, never written

  // A stored number value: its name, its field, the default a load gives and the reset value
  // (kKeep: SetDefaults leaves it).
  static constexpr DWORD kKeep = 0xFFFFFFFFu;
  struct Value {
    const char* name;
    int& (*field)(CThumbnailOptions&);
    DWORD defaultValue;
    DWORD resetValue;
  };
  static std::span<const Value> Values();  // every number but the aspect
  static std::span<const char* const> LoadOrder();
  static std::span<const char* const> SaveOrder();

 private:
  COLORREF SchemeColor(int index) const;
};

}  // namespace app
