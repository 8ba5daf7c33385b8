#pragma once
// CResizeDlg: the Resize group's page. The new size is given in pixels, in percent of the
// image or as a print size at a resolution; the three always describe the same size, an
// aspect ratio can be kept, the resampling filter chosen, and the resized file's size
// estimated in the background.
#include <array>
#include <cstdint>
#include <string>

#include "editor/filters/pages/file_size_estimate.h"
#include "editor/filters/pages/page_classes.h"

namespace editor {

class CResizeDlg : public CBuiltPage<CResizeDlg> {
 public:
  static constexpr UINT kTemplateId = 26008;
  static constexpr UINT kRadioPixels = 26398, kRadioPercent = 26400, kRadioActual = 26401;
  static constexpr UINT kPixelWidth = 26316, kPixelWidthSpin = 26332;
  static constexpr UINT kPixelHeight = 26320, kPixelHeightSpin = 26336;
  static constexpr UINT kPercentWidth = 26324, kPercentWidthSpin = 26340;
  static constexpr UINT kPercentHeight = 26327, kPercentHeightSpin = 26343;
  static constexpr UINT kActualWidth = 26329, kActualWidthSpin = 26402;
  static constexpr UINT kActualHeight = 26344, kActualHeightSpin = 26403;
  static constexpr UINT kUnit = 26396, kResolution = 26399;
  static constexpr UINT kKeepAspect = 26395, kRatio = 26397, kFilter = 26367;
  static constexpr UINT kMegapixels = 26434, kEstimateButton = 26512, kEstimate = 26498;
  static constexpr UINT kIdsPresetKey = 26745;
  static constexpr const char* kCommand = "Resize";
  // The largest side the page resizes to.
  static constexpr int kMaxSide = 5000;
  static constexpr int kMaxResolution = 1000;
  enum Mode { kPixels = 0, kPercent = 1, kActual = 2 };
  // The six edits, in pairs of width and height.
  enum Field { kPixW = 0, kPixH, kPctW, kPctH, kActW, kActH, kFieldCount };

  CResizeDlg();
  ~CResizeDlg() override;

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;

  void SetEncoderFormat(std::uint32_t format) { encoderFormat = format; }
  std::uint32_t GetEncoderFormat() const { return encoderFormat; }
  // The resolution in dots per inch the print sizes use: the last one typed that was 1 or
  // more.
  int GetResolution() const { return resolution; }
  // The target size of the current fields, each side capped at kMaxSide; false in no mode
  // or when the fields give no finite size.
  bool ComputeTargetSize(int* width, int* height) const;
  void SyncFields();
  void UpdateMegapixels();
  void ApplyAspectRatio();
  double GetAspectRatio() const { return aspectRatio; }
  int GetMode() const { return mode; }
  FileSizeEstimate& GetEstimate() { return estimate; }
  // Round half up, truncating toward zero; 0 for a value that is not finite, held inside
  // the int range otherwise.
  static int RoundHeld(double value);

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  static UINT FieldId(int field);
  void ImageSize(int* width, int* height) const;
  double UnitFactor() const;
  bool Ratios(double* rw, double* rh) const;
  // The field's text into its cache and edit, unless its own handler is running or the
  // text is the same.
  void SetField(int field, const std::string& text);
  // Cache and edit, without waking the edit's handler.
  void WriteField(int field, const std::string& text);
  void OnFieldChanged(int field);
  void OnPixelWidth() { OnFieldChanged(kPixW); }
  void OnPixelHeight() { OnFieldChanged(kPixH); }
  void OnPercentWidth() { OnFieldChanged(kPctW); }
  void OnPercentHeight() { OnFieldChanged(kPctH); }
  void OnActualWidth() { OnFieldChanged(kActW); }
  void OnActualHeight() { OnFieldChanged(kActH); }
  void OnActualLeft(UINT id);
  void OnActualWidthLeft() { OnActualLeft(kActualWidth); }
  void OnActualHeightLeft() { OnActualLeft(kActualHeight); }
  void OnActualSpin(UINT edit, ui::NotifyHeader& header, LRESULT& result);
  void OnActualWidthSpin(ui::NotifyHeader& h, LRESULT& r) { OnActualSpin(kActualWidth, h, r); }
  void OnActualHeightSpin(ui::NotifyHeader& h, LRESULT& r) { OnActualSpin(kActualHeight, h, r); }
  // The radios only switch the groups: the three always describe the same size.
  void OnRadioPixels() { SetMode(kPixels); }
  void OnRadioPercent() { SetMode(kPercent); }
  void OnRadioActual() { SetMode(kActual); }
  void SetMode(int newMode);
  void OnResolutionTyped();
  void OnUnitOrResolutionChosen();
  void OnKeepAspect();
  void OnRatio();
  void OnFilter();
  void OnEstimate();

  int mode = kPixels;
  double aspectRatio = 0.0;
  int customRatioWidth = 1, customRatioHeight = 1;
  std::array<std::string, kFieldCount> texts;
  std::array<bool, kFieldCount> busy{};
  int resolution = 300;
  std::uint32_t encoderFormat = 0;
  bool quiet = false;
  bool ready = false;
  FileSizeEstimate estimate;
};

}  // namespace editor
