#pragma once
// CExposureBrightnessDlg: the Exposure group's brightness page: brightness, contrast and gamma
// sliders and the exposure-warning check box, run through the image library's levels routine.
#include "editor/filters/pages/page_classes.h"

namespace editor {

class CFancySlider;

class CExposureBrightnessDlg : public CBuiltPage<CExposureBrightnessDlg> {
 public:
  static constexpr UINT kTemplateId = 26022;
  static constexpr UINT kBrightness = 26352;
  static constexpr UINT kContrast = 26354;
  static constexpr UINT kGamma = 26356;
  static constexpr UINT kWarning = 26496;
  static constexpr UINT kIdsPresetKey = 26753;
  static constexpr const char* kCommand = "ExposureBrightness";

  // One setting of the page: its slider's range and first value.
  struct Range {
    int min, max, initial;
  };
  static constexpr Range kBrightnessRange{-100, 100, 0};
  static constexpr Range kContrastRange{-100, 100, 0};
  static constexpr Range kGammaRange{0, 100, 50};

  CExposureBrightnessDlg();

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  int IsModified() override;

  // The values as the page holds them (the sliders once they exist).
  int GetBrightness() const;
  int GetContrast() const;
  int GetGamma() const;
  int GetWarning() const;
  // Sets the three sliders (clamped to their ranges) without telling the editor.
  void SetValues(int brightness, int contrast, int gamma);
  // 10^(0.02 g - 1): 50 is 1.0.
  static double GammaOf(int sliderValue);

 protected:
  bool OnInitDialog() override;

 private:
  void OnSliderChanged(WPARAM, LPARAM);
  void OnWarning();
  CFancySlider* Slider(UINT id) const;

  // The settings before the sliders exist, and what they start from.
  int brightness = kBrightnessRange.initial;
  int contrast = kContrastRange.initial;
  int gamma = kGammaRange.initial;
  int warning = 0;
};

}  // namespace editor
