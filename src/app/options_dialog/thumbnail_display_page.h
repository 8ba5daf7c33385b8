#pragma once
// The thumbnail display page of the Options dialog: what a thumbnail shows (label, overlay
// icons, borders, shadow, scaling quality, spacing), and the pickers of the text lines under
// thumbnails and in tiles.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsNewThumbnailDisplayDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kLabelsId = 3229;
  static constexpr UINT kMetadataId = 3235;
  static constexpr UINT kCategoryId = 3246;
  static constexpr UINT kAudioId = 3233;
  static constexpr UINT kRatingId = 3234;
  static constexpr UINT kIconId = 3236;
  static constexpr UINT kOfflineId = 3239;
  static constexpr UINT kExcludedId = 3240;
  static constexpr UINT kShortcutId = 3237;
  static constexpr UINT kShadowId = 3461;
  static constexpr UINT kBorderId = 3484;
  static constexpr UINT kOuterBorderId = 3917;
  static constexpr UINT kHighQualityId = 3241;
  static constexpr UINT kSpacingId = 3298;
  static constexpr UINT kThumbLinesId = 3670;
  static constexpr UINT kTileLinesId = 3916;
  static constexpr DWORD kChangeBits = 0x1000;

  explicit COptionsNewThumbnailDisplayDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  void OnThumbLines() { RunTilesPicker(0); }
  void OnTileLines() { RunTilesPicker(1); }
  void RunTilesPicker(int mode);
  void SetUpSlider(int position);

  DataManager* dataManager_;
  COptionsDlg* frame_;
  int overlays_[8] = {}, loadedOverlays_[8] = {};  // by overlay index
  int loadedSpacing_ = 10;  // one slider for both spacings, shown as the vertical one
};

}  // namespace app
