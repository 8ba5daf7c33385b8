#pragma once
// The dithering page of the Options dialog, offered on screens of 16 bits per pixel or less:
// how the viewer, the preview and the thumbnails dither, with the methods the screen's depth
// allows.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsDisplayDitherDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kViewerId = 3146;
  static constexpr UINT kPreviewId = 3147;
  static constexpr UINT kThumbnailsId = 3148;
  static constexpr DWORD kChangeBits = 0x10;

  explicit COptionsDisplayDitherDlg(const OptionsPageContext& context);

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  static constexpr UINT kListIds[3] = {kViewerId, kPreviewId, kThumbnailsId};
  // The group's member of list i for a depth of 8 or 16.
  static int CDisplayOptions::*Setting(int depth, int list);
  // The stored method of an item of list at `depth`, and back.
  static int ValueOfItem(int depth, int item);
  static int ItemOfValue(int depth, int value);

  int depth_ = 0;  // as Load saw it
  int loaded_[3] = {0, 0, 0};
};

}  // namespace app
