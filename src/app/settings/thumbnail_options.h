#pragma once
// CThumbnailOptions: how the file list draws thumbnail cells: size and proportions, spacing,
// borders, overlay icons and the colour scheme.
#include <span>

#include "app/settings/options_template.h"
#include "platform/wintypes.h"

namespace app {

class CThumbnailOptions : public COptionsGroup<CThumbnailOptions> {
 public:
  explicit CThumbnailOptions(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) {
    InitColorSchemes();
    Load();
  }
  ~CThumbnailOptions() override { Save(); }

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
  int colorScheme;
  int spacingX;
  int spacingY;
  int borderSize;
  int thumbWidth;
  float aspect;
  int showLabels;
  int showThumbOnFolder;
  int overlays[kOverlayCount] = {};
  int showDropShadow;
  int showThumbBorder;
  int showOuterBorder;
  int highQualityScaling;
  int maxDisplayThumbSize;  // read, never written

  static std::span<const OptionValue<CThumbnailOptions>> Values();

 private:
  COLORREF SchemeColor(int index) const;
  void LoadAspect(const foundation::RegKey& key, const char* name);
  void SaveAspect(foundation::RegKey& key, const char* name);
  void ResetAspect() { aspect = 1.0f; }
};

}  // namespace app
