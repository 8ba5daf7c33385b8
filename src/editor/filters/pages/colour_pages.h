#pragma once
// The Color group's pages: red, green and blue shifts; hue, saturation and lightness shifts
// (both with a before-and-after colour sample); the removal of a colour cast picked in the
// image; and the automatic per-channel colour balance.
#include <memory>

#include "editor/filters/pages/page_classes.h"
#include "editor/filters/pages/strength_page.h"

namespace editor {

class CEditDIBView;

// What the RGB and HSL pages share: three sliders of -range..range (the first may be
// narrower) and two sample views, the hue strip and the strip through the page's routine.
class CColorShiftPage : public CBuiltPage<CColorShiftPage> {
 public:
  static constexpr UINT kOriginalSample = 26357;
  static constexpr UINT kAdjustedSample = 26358;

  struct Slider {
    UINT id;
    UINT captionId;
    const char* parameter;
    int min, max;
  };

  CColorShiftPage(const PageFacts& facts, UINT templateId, const char* command,
                  const Slider (&sliders)[3]);
  ~CColorShiftPage() override;

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  int IsModified() override;

  // The three values in slider order.
  int GetValue(int which) const;
  // Sets the three sliders (held to their ranges) without telling the editor.
  void SetValues(int first, int second, int third);
  // The sample images shown; null before the page's window exists.
  const imaging::Dib* GetSample() const { return sample.get(); }
  const imaging::Dib* GetAdjustedSample() const { return adjusted.get(); }

  // The page's routine on `source` with the three values; null on failure.
  virtual imaging::Dib* Adjust(const imaging::Dib* source, int first, int second, int third,
                               imaging::DibProgressProc progress,
                               imaging::DibProgressContext context) const = 0;

 protected:
  bool OnInitDialog() override;
  // The document text of three values.
  std::string Text(int first, int second, int third) const;

 private:
  void OnSliderChanged(WPARAM, LPARAM);
  void RefreshAdjustedSample();
  CEditDIBView* SampleView(UINT id) const;

  const char* command;
  Slider sliders[3];
  int values[3] = {0, 0, 0};
  std::unique_ptr<imaging::Dib> sample, adjusted;
};

class CColorRGBDlg : public CColorShiftPage {
 public:
  static constexpr UINT kTemplateId = 26001;
  static constexpr UINT kRed = 26308, kGreen = 26309, kBlue = 26310;
  static constexpr const char* kCommand = "ColorRGB";

  CColorRGBDlg();
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  imaging::Dib* Adjust(const imaging::Dib* source, int red, int green, int blue,
                       imaging::DibProgressProc progress,
                       imaging::DibProgressContext context) const override;
};

class CColorHSLDlg : public CColorShiftPage {
 public:
  static constexpr UINT kTemplateId = 26016;
  static constexpr UINT kHue = 26352, kSaturation = 26354, kLightness = 26356;
  static constexpr const char* kCommand = "Hue";

  CColorHSLDlg();
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  imaging::Dib* Adjust(const imaging::Dib* source, int hue, int saturation, int lightness,
                       imaging::DibProgressProc progress,
                       imaging::DibProgressContext context) const override;
};

class CColorCastDlg : public CBuiltPage<CColorCastDlg> {
 public:
  static constexpr UINT kTemplateId = 26017;
  static constexpr UINT kStrength = 26351;
  static constexpr UINT kSwatch = 26390;
  static constexpr const char* kCommand = "ColorCast";
  // The colour-select tool's mode for a cast: the grey-point dropper.
  static constexpr int kPickMode = 3;

  CColorCastDlg();

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void Activate() override;
  // The colour-select tool's report: code 0 with blue, green, red.
  void OnNotify(int code, void* data) override;

  int GetStrength() const { return SliderValue(kStrength, strength); }
  void SetStrength(int value);
  // The cast colour as a COLORREF (red in the low byte).
  COLORREF GetCastColor() const;
  void SetCastColor(COLORREF colour);
  // The cast colour as the removal at `strength` leaves it, as a COLORREF: what the swatch's
  // triangle shows.
  static COLORREF CorrectedColor(int strength, COLORREF cast);

 protected:
  bool OnInitDialog() override;

 private:
  void OnSliderChanged(WPARAM, LPARAM);
  void RepaintSwatch();

  int strength = 50;
  BYTE cast[3] = {255, 255, 255};  // blue, green, red
};

class CColorAutoDlg : public CStrengthPage {
 public:
  static constexpr UINT kTemplateId = 26015;
  static constexpr const char* kCommand = "ColorAuto";
  static constexpr int kMinStrength = 0, kMaxStrength = 400, kInitialStrength = 20;

  CColorAutoDlg();

  // A picture with a flat channel (its black not below its white) comes back unchanged.
  imaging::Dib* Render(const PageRender& run) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;

  // The percentage clipped at each end: strength / 100.
  static double ClipPercent(int strength) { return strength * 0.01; }
};

}  // namespace editor
