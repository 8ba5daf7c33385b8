#pragma once
// The viewer pages of the Options dialog: the viewer page (decoding ahead, caching, what a
// started or dropped file does to the viewer's list, resampling, window behaviour, full
// screen) and its child, the display page (window size rules, background, zoom rules).
#include <functional>
#include <optional>
#include <string>

#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsNewViewerDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 129;
  static constexpr UINT kTitleId = 1022;
  static constexpr UINT kReadAheadId = 3161;
  static constexpr UINT kCacheBehindId = 3162;
  static constexpr UINT kStartReplaceId = 3165;
  static constexpr UINT kStartNewWindowId = 3167;
  static constexpr UINT kHighestId = 3163;
  static constexpr UINT kHigherId = 3164;
  static constexpr UINT kNormalId = 3272;
  static constexpr UINT kDropReplaceId = 3168;
  static constexpr UINT kDropAddId = 3169;
  static constexpr UINT kOnTopId = 3170;
  static constexpr UINT kFullScreenId = 3171;
  static constexpr UINT kBlankCursorId = 3172;
  static constexpr UINT kExitAfterDeleteId = 3173;
  static constexpr UINT kViewAllId = 3174;
  static constexpr UINT kFullPathId = 3175;
  static constexpr UINT kPlaceHolderId = 3372;
  static constexpr DWORD kChangeBit = 0x4000;

  explicit COptionsNewViewerDlg(const OptionsPageContext& context);

  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  void ShowRadios();

  // Radio groups whose values are not the radios' order.
  int resample_ = 0, startup_ = 1, drop_ = 2;
};

// Chooses the tiled background picture: answers the chosen file, nothing on Cancel.
struct BackgroundImageRequest {
  QWidget* owner = nullptr;
  std::string title;
  std::string initialPath;
  double gamma = 1.0;
};
using BackgroundImageChooser =
    std::function<std::optional<std::string>(const BackgroundImageRequest&)>;
// Replaces the open-image dialog (tests); returns the previous chooser.
BackgroundImageChooser SetBackgroundImageChooser(BackgroundImageChooser chooser);

class COptionsNewViewerWndDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 128;
  static constexpr UINT kTitleId = 1023;
  static constexpr UINT kFitWindowId = 3176;
  static constexpr UINT kCenterId = 3177;
  static constexpr UINT kFixedWindowId = 3178;
  static constexpr UINT kSavePositionId = 3179;
  static constexpr UINT kZoomModeId = 3180;
  static constexpr UINT kResizeId = 3181;
  static constexpr UINT kDefaultColourId = 3182;
  static constexpr UINT kCustomColourId = 3183;
  static constexpr UINT kColourButtonId = 3184;
  static constexpr UINT kTiledId = 3185;
  static constexpr UINT kBrowseId = 3186;
  static constexpr UINT kResizeLabelId = 3188;
  static constexpr UINT kStickyZoomId = 3393;
  static constexpr UINT kBrowseTitle = 1024;
  static constexpr DWORD kChangeBit = 0x8000;

  explicit COptionsNewViewerWndDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  const std::string& GetImagePath() const { return image_; }
  // The resizing item of the shrink and enlarge switches: 0 shrink only, 1 enlarge only,
  // 2 both, -1 (no item) when both are off.
  static int ResizeItemOf(int shrink, int enlarge);

 private:
  void OnWindowSize();
  void OnZoomChange();
  void OnResizeChange();
  LRESULT OnColourChanged(WPARAM, LPARAM);
  void OnBrowse();
  void ApplyWindowSizeRule();
  void ApplyZoomRule();
  void ShowResizeItem();
  COLORREF PickerColour() const;
  void SetPickerColour(COLORREF colour);

  int shrink_ = 1, enlarge_ = 0, zoom_ = 3, colour_ = 0, style_ = 0, fitWindow_ = 0;
  std::string image_, loadedImage_;
};

}  // namespace app
