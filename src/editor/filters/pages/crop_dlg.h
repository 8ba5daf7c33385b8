#pragma once
// CCropDlg: the Crop group's page, the numeric side of the crop tool. The user drags the crop
// rectangle on the picture or types its size in pixels or a print unit at a resolution,
// optionally held to a proportion from a list; page and tool keep each other up to date. A
// double-click inside the rectangle applies the crop.
#include <cstdint>
#include <string>

#include "editor/filters/pages/file_size_estimate.h"
#include "editor/filters/pages/page_classes.h"

namespace editor {

class CCropTool;

class CCropDlg : public CBuiltPage<CCropDlg> {
 public:
  static constexpr UINT kTemplateId = 26027;
  static constexpr UINT kForce = 26406, kProportion = 26368, kLandscape = 26404;
  static constexpr UINT kWidth = 26318, kWidthSpin = 26334;
  static constexpr UINT kHeight = 26322, kHeightSpin = 26338;
  static constexpr UINT kUnits = 26405;
  static constexpr UINT kResolution = 26325, kResolutionSpin = 26341;
  static constexpr UINT kOriginal = 26429, kEstimateButton = 26512, kEstimate = 26498;
  static constexpr UINT kDimming = 26432;
  static constexpr const char* kCommand = "Crop";
  enum Unit { kPixels = 0, kInches = 1, kCentimetres = 2, kMillimetres = 3 };
  static constexpr int kMaxResolution = 10000;

  CCropDlg();
  ~CCropDlg() override;

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  // The rectangle (code 0) and the double-click inside it (code 1).
  void OnNotify(int code, void* data) override;

  void SetEncoderFormat(std::uint32_t format) { encoderFormat = format; }
  double GetProportion() const { return proportion; }
  int GetUnit() const { return unit; }
  int GetResolution() const { return resolution; }
  FileSizeEstimate& GetEstimate() { return estimate; }

  // `value` from unit `from` to unit `to` at `dotsPerInch`.
  static double ConvertUnits(double value, int from, int to, double dotsPerInch);
  // A value as the edits show it in `unit`.
  static std::string FormatValue(double value, int unit);
  // `rect` held inside a width x height picture as the crop takes it.
  static RECT ClampToImage(RECT rect, int width, int height);

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  CCropTool* Tool() const;
  bool Fits(double value, bool width) const;
  void ShowSize(int width, int height);
  void ShowToolSize();
  void Write(UINT id, const std::string& text);
  void OnSideTyped(bool width);
  void OnWidthTyped() { OnSideTyped(true); }
  void OnHeightTyped() { OnSideTyped(false); }
  void OnSpin(UINT edit, ui::NotifyHeader& header, LRESULT& result);
  void OnWidthSpin(ui::NotifyHeader& h, LRESULT& r) { OnSpin(kWidth, h, r); }
  void OnHeightSpin(ui::NotifyHeader& h, LRESULT& r) { OnSpin(kHeight, h, r); }
  void OnResolutionTyped();
  void OnUnitChosen();
  void OnForce();
  void OnLandscape();
  void OnProportionChosen();
  LRESULT OnDimming(WPARAM, LPARAM);
  void OnEstimate();
  void FitToProportion();

  std::string widthText, heightText;
  double proportion = 1.0;
  int unit = kPixels;
  int resolution = 300;
  std::uint32_t encoderFormat = 0;
  bool quiet = false;
  FileSizeEstimate estimate;
};

}  // namespace editor
