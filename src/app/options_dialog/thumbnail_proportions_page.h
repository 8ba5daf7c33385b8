#pragma once
// The thumbnail proportions page of the Options dialog: the width-to-height proportion of
// thumbnail cells, set with a slider or two presets, shown as a ratio and a live preview.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsThumbnailAppearance : public COptionsDlgTemplate {
 public:
  static constexpr UINT kCustomId = 3475;
  static constexpr UINT kPortraitId = 3476;
  static constexpr UINT kLandscapeId = 3474;
  static constexpr UINT kSliderId = 3468;
  static constexpr UINT kPreviewId = 3472;
  static constexpr UINT kRatioId = 3477;
  static constexpr DWORD kChangeBits = 0x1000;
  // Radio values, in the order of the group.
  enum { kCustom = 0, kPortrait = 1, kLandscape = 2 };

  explicit COptionsThumbnailAppearance(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  float GetAspect() const { return aspect_; }
  int GetRadio() const { return radio_; }
  const std::string& GetRatioText() const { return ratio_; }

  // The proportion as the page shows it ("4:3" for 0.75, "3:4" for 1.25: width to height).
  static std::string RatioText(float aspect);
  // A fraction p/q near x, found by continued fractions within half a percent.
  struct Fraction {
    long p = 0;
    long q = 1;
  };
  static Fraction Approximate(float x);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  LRESULT OnSlider(WPARAM, LPARAM control);
  void OnPortrait() { SetPreset(1.25f); }
  void OnLandscape() { SetPreset(0.75f); }
  void SetPreset(float aspect);
  void UpdateRadio();
  void Refresh();  // the ratio text and the preview

  float aspect_ = 0.75f;
  float loadedAspect_ = 0.75f;
  int radio_ = kLandscape;
  std::string ratio_;
};

}  // namespace app
