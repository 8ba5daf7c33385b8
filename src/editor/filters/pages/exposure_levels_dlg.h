#pragma once
// CExposureLevelsDlg: the Exposure group's levels page: input black, white and gamma for the
// luminance or each colour channel, typed, dragged on the markers under the histogram, picked
// in the image with the colour-select tool or found from clipping percentages, run through the
// image library's levels routines.
#include <array>
#include <string>

#include "editor/filters/pages/page_classes.h"

namespace editor {

class CHistogramGraph;
class CHistogramMarker;

class CExposureLevelsDlg : public CBuiltPage<CExposureLevelsDlg> {
 public:
  static constexpr UINT kTemplateId = 26014;
  static constexpr UINT kChannelCombo = 26350;
  static constexpr UINT kGraph = 26349;
  static constexpr UINT kMarkerPlace = 26389;
  static constexpr UINT kMarker = 26608;
  static constexpr UINT kBlackEdit = 26313, kBlackSpin = 26330;
  static constexpr UINT kGammaEdit = 26319, kGammaSpin = 26335;
  static constexpr UINT kWhiteEdit = 26323, kWhiteSpin = 26339;
  static constexpr UINT kBlackClipEdit = 26326, kBlackClipSpin = 26342;
  static constexpr UINT kWhiteClipEdit = 26328, kWhiteClipSpin = 26348;
  static constexpr UINT kBlackPicker = 26359, kMidPicker = 26360, kWhitePicker = 26361;
  static constexpr UINT kAutoButton = 26362;
  static constexpr UINT kResetButton = 26430;
  static constexpr UINT kWarning = 26496;
  static constexpr UINT kIdsPresetKey = 26751;
  // The automatic levels menu's commands.
  static constexpr UINT kAutoContrast = 26252;
  static constexpr UINT kAutoColourContrast = 26250;
  static constexpr UINT kAutoColourBrightness = 26251;
  static constexpr UINT kAutoTolerance = 26253;
  static constexpr const char* kCommand = "ExposureLevels";

  enum Channel { kRed = 0, kBlue = 1, kGreen = 2, kLuminance = 3 };
  enum Picker { kNoPicker = 0, kBlackPoint = 1, kMidPoint = 2, kWhitePoint = 3 };
  static constexpr double kMinGamma = 0.1, kMaxGamma = 10.0;

  CExposureLevelsDlg();

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  int IsModified() override;
  void Activate() override;
  void UpdateHistogram(const imaging::Dib* image) override;
  void OnImageChanged() override;
  void OnNotify(int code, void* data) override;

  // The automatic levels menu's command `id` (the pop-up menu runs them).
  void RunAutoCommand(UINT id);

  int GetChannel() const { return channel; }
  int GetBlack(int c) const { return black[std::size_t(c)]; }
  int GetWhite(int c) const { return white[std::size_t(c)]; }
  double GetGamma(int c) const { return gamma[std::size_t(c)]; }
  double GetTolerance() const { return tolerance; }
  int GetActivePicker() const { return activePicker; }
  int GetArmedPicker() const { return armedPicker; }
  // Gamma of the mid position m between black k and white w: 10^(2 (m - k - 1) / d - 1),
  // d = w - k - 2; 1 when w = k + 2.
  static double GammaFromMid(int k, int m, int w);

  CHistogramGraph* Graph() const;
  CHistogramMarker* Marker() const;

 protected:
  bool OnInitDialog() override;

 private:
  void OnChannel();
  void OnBlackChanged();
  void OnWhiteChanged();
  void OnGammaChanged();
  void OnBlackClipChanged();
  void OnWhiteClipChanged();
  void OnBlackKillFocus();
  void OnWhiteKillFocus();
  void OnGammaKillFocus();
  void OnBlackClipKillFocus();
  void OnWhiteClipKillFocus();
  void OnGammaSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnBlackClipSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnWhiteClipSpin(ui::NotifyHeader& header, LRESULT& result);
  LRESULT OnMarker(WPARAM wParam, LPARAM lParam);
  void OnPicker(UINT id);
  void OnAutoButton();
  void OnReset();
  void OnWarning() { SettingsChanged(); }

  // The combo's channel; sets it.
  int ChannelOfCombo() const;
  void SelectChannel(int c);
  // Writes text the page made into an edit, without the change handling.
  void Write(UINT id, const std::string& text);
  // Writes text into an edit as if typed: the change handling follows.
  void Type(UINT id, const std::string& text) { SetDlgItemText(id, text); }
  void RefreshOverlay();
  void RefreshEdits();
  void RefreshMarker();
  double PercentBelow(int level) const;
  double PercentAbove(int level) const;
  // Holds black, white and gamma of every channel to their ranges (black < white - 1).
  void HoldLevels();
  void ShowPickers();

  int channel = kLuminance;
  std::array<int, 4> black{0, 0, 0, 0};
  std::array<int, 4> white{255, 255, 255, 255};
  std::array<double, 4> gamma{1.0, 1.0, 1.0, 1.0};
  double tolerance = 0.5;
  int activePicker = kNoPicker;
  int armedPicker = kNoPicker;
  int warning = 0;
  bool ready = false;  // the dialog is fully created: the change handling runs
  bool quiet = false;  // the page writes an edit itself
  bool blackIdle = true, whiteIdle = true;
};

}  // namespace editor
