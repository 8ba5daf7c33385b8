#pragma once
// The preview page of the Options dialog: how long the browser waits before it previews the
// focused item, at what size, whether audio and video clips are previewed and played at
// once, and the instant placeholder picture.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsNewUIDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 134;
  static constexpr UINT kTitleId = 1030;
  static constexpr UINT kDelayId = 3245;
  static constexpr UINT kSizeId = 3247;
  static constexpr UINT kClipsId = 3248;
  static constexpr UINT kAutoPlayId = 3254;
  static constexpr UINT kPlaceHolderId = 3371;
  static constexpr DWORD kChangeBit = 0x2000;
  // The media plug-in's own key and value, read and written here directly.
  static constexpr const char* kMediaKey = "Software\\Zav Systems\\Picora\\Plugins\\ID_Media";
  static constexpr const char* kAutoPlayValue = "MDEAutoPlay";

  explicit COptionsNewUIDlg(const OptionsPageContext& context);

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  // The delay is kept in milliseconds and shown in tens of them.
  int delayPos_ = 1, loadedDelay_ = 10;
  // The media plug-in's own value, outside the option groups.
  int autoPlay_ = 0, loadedAutoPlay_ = 0;
};

}  // namespace app
