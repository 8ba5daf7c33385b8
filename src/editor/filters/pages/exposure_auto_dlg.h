#pragma once
// CExposureAutoDlg: the Exposure group's automatic exposure page: one strength slider that
// sets how much of the image is clipped at each end, luminance or per-channel stretching, and
// the exposure-warning check box.
#include "editor/filters/pages/page_classes.h"

namespace editor {

class CFancySlider;

class CExposureAutoDlg : public CBuiltPage<CExposureAutoDlg> {
 public:
  static constexpr UINT kTemplateId = 26021;
  static constexpr UINT kStrength = 26351;
  static constexpr UINT kMatchColour = 26393;
  static constexpr UINT kMatch = 26394;
  static constexpr UINT kWarning = 26496;
  static constexpr UINT kIdsPresetKey = 26741;
  static constexpr const char* kCommand = "ExposureAuto";
  static constexpr int kMinStrength = -50, kMaxStrength = 50;

  // What the levels chosen for the image do to it.
  enum class Outcome { kFailed, kUnchanged, kStretched };

  CExposureAutoDlg();

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  // 0 when the image's levels already span what the strength asks (a flat image).
  int IsModified() override;

  int GetStrength() const;
  int GetMatchColour() const;
  int GetWarning() const;
  void SetStrength(int value);
  void SetMatchColour(int on);
  // The percentage clipped at each end for slider value s: 0 at -50, 0.5 at 0, 10 at 50.
  static double ClipPercent(int strength);
  // Runs the automatic levels on `source` (the histogram may be null for an 8-bit grey
  // image, which is counted from its pixels). A channel whose levels meet (a flat channel)
  // is left as it is; when every channel is flat the result is an unchanged copy.
  static Outcome Run(const imaging::Dib* source, const imaging::DibHistogram* histogram,
                     double percent, bool perChannel, bool warning, imaging::Dib** result,
                     imaging::DibProgressProc progress = nullptr,
                     imaging::DibProgressContext context = 0);

 protected:
  bool OnInitDialog() override;

 private:
  void OnChanged(WPARAM, LPARAM) { SettingsChanged(); }
  void OnMatch();
  void OnMatchColour();
  void OnWarning() { SettingsChanged(); }
  CFancySlider* Slider() const;

  int strength = 0;
  int matchColour = 1;
  int warning = 0;
};

}  // namespace editor
