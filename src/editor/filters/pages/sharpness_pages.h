#pragma once
// The Sharpness group's pages: one slider from blur to sharpen, the unsharp mask, and five
// kinds of blur (Gaussian, straight line at an angle, radial and zoom about a centre picked
// in the image, stretch).
#include "editor/filters/pages/page_classes.h"
#include "editor/filters/pages/strength_page.h"

namespace editor {

class CSharpnessSimpleDlg : public CStrengthPage {
 public:
  static constexpr UINT kTemplateId = 26018;
  static constexpr const char* kCommand = "SharpSimple";

  CSharpnessSimpleDlg();

  // Below 0 softens, from 0 sharpens; the amount follows the preview's scale.
  imaging::Dib* Render(const PageRender& run) override;
  std::string GetDescription(int forHistory) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void ResetToDefaults() override;
  int IsModified() override { return GetStrength() != 0 ? 1 : 0; }
};

class CSharpnessUnsharpMaskDlg : public CBuiltPage<CSharpnessUnsharpMaskDlg> {
 public:
  static constexpr UINT kTemplateId = 26019;
  static constexpr UINT kAmount = 26363, kRadius = 26364, kThreshold = 26365;
  static constexpr const char* kCommand = "Unsharp";

  CSharpnessUnsharpMaskDlg();
  static const ui::MessageMap& BaseMap();

  // The radius follows the preview's scale.
  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;

  int GetAmount() const { return SliderValue(kAmount, values[0]); }
  int GetRadius() const { return SliderValue(kRadius, values[1]); }
  int GetThreshold() const { return SliderValue(kThreshold, values[2]); }
  void SetValues(int amount, int radius, int threshold);

 protected:
  bool OnInitDialog() override;

 private:
  void OnSliderChanged(WPARAM, LPARAM);
  int values[3] = {100, 5, 10};
};

class CSharpnessBlurDlg : public CBuiltPage<CSharpnessBlurDlg> {
 public:
  static constexpr UINT kTemplateId = 26020;
  static constexpr UINT kType = 26366;
  static constexpr UINT kAmount = 26351;
  static constexpr UINT kHorizontal = 26353, kVertical = 26355;
  static constexpr UINT kClockwise = 26451, kAnticlockwise = 26452;
  static constexpr UINT kZoomIn = 26453, kZoomOut = 26454;
  static constexpr UINT kAngle = 26388;
  static constexpr UINT kHint = 26383;
  static constexpr const char* kCommand = "SharpBlur";

  enum Type { kGaussian = 0, kLine = 1, kRadial = 2, kStretch = 3, kZoom = 4, kTypeCount = 5 };
  struct TypeFacts {
    UINT nameId;  // the combo's text and the undo step's
    int maxAmount;
    int initialAmount;
  };
  static const TypeFacts kTypes[kTypeCount];

  CSharpnessBlurDlg();
  static const ui::MessageMap& BaseMap();

  // Only the Gaussian radius follows the preview's scale; an unknown type fails.
  imaging::Dib* Render(const PageRender& run) override;
  std::string GetDescription(int forHistory) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void Activate() override;
  // The point-select tool's report: code 0 with x and y as fractions of the image.
  void OnNotify(int code, void* data) override;

  int GetType() const { return type; }
  // Selects the type in the combo and runs the type change.
  void SetType(int newType);
  int GetAmount() const { return SliderValue(kAmount, amounts[Clamped(type)]); }
  void SetAmount(int value);
  int GetHorizontal() const { return SliderValue(kHorizontal, horizontal); }
  int GetVertical() const { return SliderValue(kVertical, vertical); }
  void SetCentre(int x, int y);
  int GetAngle() const { return angle; }
  // Sets the angle and shows it on the dial.
  void SetAngle(int degrees);
  int GetClockwise() const { return clockwise; }
  int GetZoomIn() const { return zoomIn; }
  void SetClockwise(int on);
  void SetZoomIn(int on);

 protected:
  bool OnInitDialog() override;

 private:
  static int Clamped(int t) { return t < 0 || t >= kTypeCount ? 0 : t; }
  void OnTypeChanged();
  void ChangeType();
  void OnAmountChanged(WPARAM, LPARAM);
  void OnDirection(UINT id);
  LRESULT OnAngleChanged(WPARAM, LPARAM);
  void ShowRadios();

  int type = kGaussian;
  int amounts[kTypeCount];
  int horizontal = 500, vertical = 500;
  int angle = 0;
  int clockwise = 1;
  int zoomIn = 1;
};

}  // namespace editor
