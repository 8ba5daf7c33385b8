#pragma once
// The Noise group's pages: adding noise (random colour, monochrome or a chosen colour,
// optionally only near an area colour, from a reproducible seed) and removing it (despeckle
// or a median of three shapes).
#include "editor/filters/pages/page_classes.h"

namespace editor {

class CNoiseAddDlg : public CBuiltPage<CNoiseAddDlg> {
 public:
  static constexpr UINT kTemplateId = 26005;
  static constexpr UINT kIntensity = 26374, kProximity = 26375;
  static constexpr UINT kRandomColour = 26376, kMonochrome = 26377, kAdjustColour = 26378;
  static constexpr UINT kAdjustArea = 26379;
  static constexpr UINT kAreaPicker = 26380, kNoisePicker = 26381;
  static constexpr UINT kSeedButton = 26382;
  static constexpr UINT kSeedEdit = 26314;
  static constexpr const char* kCommand = "NoiseAdd";
  static constexpr int kMaxSeed = 999;

  CNoiseAddDlg();
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;

  int GetIntensity() const { return SliderValue(kIntensity, intensity); }
  int GetProximity() const { return SliderValue(kProximity, proximity); }
  int GetSeed() const { return seed; }
  // Shows the seed (held to 0..999) in the edit without telling the editor.
  void SetSeed(int value);
  int GetMonochrome() const { return monochrome; }
  int GetAdjustColour() const { return adjustColour; }
  int GetAdjustArea() const { return adjustArea; }
  COLORREF GetNoiseColour() const { return noiseColour; }
  COLORREF GetAreaColour() const { return areaColour; }
  // A seed as the seed button draws it: 0..999 from a 15-bit generator seeded with `ticks`.
  static int DrawSeed(UINT ticks);

 protected:
  bool OnInitDialog() override;

 private:
  void OnSliderChanged(WPARAM, LPARAM);
  void OnOption(UINT id);
  void ReadOptions();
  void ShowOptions();
  void OnPickerChanged(WPARAM, LPARAM);
  void OnSeedButton();
  void OnSeedEdit();

  int intensity = 100, proximity = 200;
  int monochrome = 1, adjustColour = 0, adjustArea = 0;
  COLORREF noiseColour = 0, areaColour = 0;
  int seed = 1;
  // While the page writes the seed into its edit, the edit's change is not a new seed.
  bool showingSeed = false;
};

class CNoiseRemoveDlg : public CBuiltPage<CNoiseRemoveDlg> {
 public:
  static constexpr UINT kTemplateId = 26004;
  static constexpr UINT kDespeckle = 26370, kSquare = 26371, kCross = 26372, kPlus = 26373;
  static constexpr const char* kCommand = "NoiseRemove";
  // "Type" in the settings.
  enum Type { kDespeckleType = 0, kSquareType = 1, kPlusType = 2, kCrossType = 3 };

  CNoiseRemoveDlg();
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  std::string GetDescription(int forHistory) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;

  int GetKind() const { return kind; }
  // Checks the button of `type` (anything but 0, 1, 2 is "X").
  void SetKind(int type);
  // The median routine's shape of a type: 0 square, 1 plus, 2 X.
  static int ShapeOf(int type);

 protected:
  bool OnInitDialog() override;

 private:
  void OnButton(UINT id);
  int kind = kDespeckleType;
};

}  // namespace editor
