#pragma once
// The effects that need no dialog of their own: one generic page of up to six sliders, with
// at most an angle dial, a colour choice, one or two buttons and a random seed, configured in
// code to become each effect of the Light, Effects Color, Distort and Artistic groups. The
// page turns its controls into the arguments of its effect's routine by the effect code.
#include <memory>
#include <string>
#include <vector>

#include "editor/filters/pages/page_classes.h"
#include "editor/filters/support_controls.h"

namespace editor {

class FilterCatalogue;

// A built-in preset of a slider page: one value per setting in the order sliders, Angle,
// Button1, Button2, Color, ColorButton, RandomSeed.
struct CSliderDialogDefaultPreset {
  std::string name;
  std::vector<int> values;
};

// The effect codes of the slider pages.
enum SliderEffect : int {
  kEffectMirror = 1,
  kEffectPosterize = 2,
  kEffectDiffuseTiles = 3,
  kEffectLightSpot = 4,
  kEffectEmboss = 5,
  kEffectBulge = 6,
  kEffectBathroomWindow = 7,
  kEffectBlinds = 8,
  kEffectContours = 9,
  kEffectSmudge = 10,
  kEffectOilPaint = 11,
  kEffectPixelate = 12,
  kEffectPixelExplosion = 13,
  kEffectRipple = 14,
  kEffectSheetMetal = 15,
  kEffectTransform = 16,
  kEffectSolarize = 17,
  kEffectSwirl = 18,
  kEffectTopographicMap = 19,
};

class CSliderTabFilterPage : public CTabFilterPage {
 public:
  static constexpr UINT kTemplateId = 26031;
  static constexpr int kMaxSliders = 6;
  static constexpr UINT kSliderIds[kMaxSliders] = {26457, 26458, 26459, 26460, 26462, 26463};
  static constexpr UINT kSpareSlider = 26464;
  static constexpr UINT kSeedButton = 26461;
  static constexpr UINT kSeedEdit = 26465;
  static constexpr UINT kCentreHint = 26466;
  static constexpr UINT kColourPlace = 26467;
  static constexpr UINT kAnglePlace = 26468;
  static constexpr UINT kButtonPlace = 26469;

  CSliderTabFilterPage();
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;

  // ---- configuration, before the page is admitted
  void AddSupportedFormat(int format) { formats.push_back(format); }
  void AddSlider(UINT captionId, int minimum, int maximum, int initial);
  void SetAngleControl(UINT captionId, double initialAngle);
  void SetColorControl(UINT captionId, UINT checkTextId, bool checkShown, bool checked);
  // buttonTwoId 0: no second button; captionId 0: no caption.
  void SetButtons(UINT captionId, UINT buttonOneId, UINT buttonTwoId, int radio, int state1,
                  int state2);
  void EnableRandomSeed() { seedOn = true; }
  void EnableCentrePoint(int xSlider, int ySlider);
  void SetCompactLayout(bool on) { compact = on; }
  void SetPageFacts(UINT titleStringId, int code, int help, std::uint32_t flags,
                    std::uint32_t options);
  void AddDefaultPreset(CSliderDialogDefaultPreset preset) {
    defaults.push_back(std::move(preset));
  }

  // ---- CTabFilterPage
  int Initialize(FilterInfo* info, IFilterCB* host) override;
  imaging::Dib* Render(const PageRender& run) override;
  std::string GetDescription(int forHistory) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void Activate() override;
  int SupportsFormat(int format) override;
  int GetHelpId() override { return helpId; }
  void OnNotify(int code, void* data) override;

  // ---- what the page holds
  int GetEffectCode() const { return effectCode; }
  UINT GetTitleId() const { return titleId; }
  int GetSliderCount() const { return sliderCount; }
  // The slider's position (its range held), before the window exists too.
  int GetSliderValue(int index) const;
  void SetSliderValue(int index, int value);
  // The parameter name of slider `index`: its caption without blanks.
  std::string SliderParameter(int index) const;
  int GetAngle() const;
  int GetButton(int which) const;
  COLORREF GetColour() const;
  int GetImageChecked() const;
  int GetSeed() const { return seedOn ? seed : 0; }
  bool HasCentrePoint() const { return centreOn; }
  CAngleCtrlWrapper& GetAngleWrapper() { return angleWrapper; }
  CButtonGroupWrapper& GetButtonWrapper() { return buttonWrapper; }
  CColorPickerWrapper& GetColourWrapper() { return colourWrapper; }

 protected:
  bool OnInitDialog() override;

 private:
  struct SliderConfig {
    UINT captionId = 0;
    int minimum = 0, maximum = 0, value = 0;
  };
  void OnSliderChanged(WPARAM, LPARAM);
  LRESULT OnAngleChanged(WPARAM, LPARAM lParam);
  void OnAngleEdit();
  void OnColourChanged(WPARAM, LPARAM);
  void OnButton(UINT id);
  void OnSeedButton();
  void OnSeedEdit();
  void ShowSeed();

  // configuration
  SliderConfig sliders[kMaxSliders];
  int sliderCount = 0;
  std::vector<int> formats;
  bool seedOn = false;
  bool centreOn = false;
  int centreX = -1, centreY = -1;
  bool angleOn = false;
  UINT angleCaption = 0;
  double initialAngle = 0.0;
  bool buttonsOn = false;
  UINT buttonCaption = 0, buttonOne = 0, buttonTwo = 0;
  int buttonKind = 1, buttonState1 = 0, buttonState2 = 0;
  bool colourOn = false;
  UINT colourCaption = 0, colourCheckText = 0;
  bool colourCheckShown = false, colourChecked = false;
  bool compact = false;
  int helpId = 0;
  std::uint32_t infoFlags = 0, infoOptions = 0;
  UINT titleId = 0;
  int effectCode = -1;
  std::vector<CSliderDialogDefaultPreset> defaults;

  // the values the controls hold (kept for a page without a window)
  int angle = 0;
  COLORREF colour = 0;
  int seed = 1;
  bool showingSeed = false;
  CAngleCtrlWrapper angleWrapper;
  CButtonGroupWrapper buttonWrapper;
  CColorPickerWrapper colourWrapper;
};

using SliderPageList = std::vector<std::unique_ptr<CSliderTabFilterPage>>;

// The page of one effect code (1..19) as the groups configure it; null for another code.
std::unique_ptr<CSliderTabFilterPage> MakeSliderPage(int effectCode);

// The slider pages of each group, in tab order.
SliderPageList MakeLightPages();
SliderPageList MakeEffectsColorPages();
SliderPageList MakeDistortPages();

}  // namespace editor
