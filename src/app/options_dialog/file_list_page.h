#pragma once
// The file list page of the Options dialog: how the file list selects, highlights and groups
// files, embedded and folder thumbnails, info tips, the right-click menu and hot tracking;
// its button opens the file-list filter dialog.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsNewFilelistDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kAutoSelectId = 3259;
  static constexpr UINT kGroupArchivesId = 3260;
  static constexpr UINT kEmbeddedThumbsId = 3243;
  static constexpr UINT kFolderThumbsId = 3244;
  static constexpr UINT kInfoTipsId = 3250;
  static constexpr UINT kShellMenuId = 3252;
  static constexpr UINT kNoHighlightId = 3307;
  static constexpr UINT kOneColourId = 3310;
  static constexpr UINT kManyColoursId = 3308;
  static constexpr UINT kHotTrackingId = 3595;
  static constexpr UINT kFiltersId = 3133;
  static constexpr DWORD kChangeBits = 0x800;
  static constexpr DWORD kEmbeddedThumbsBit = 0x40000;

  explicit COptionsNewFilelistDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Save() override;
  DWORD GetChangeFlags(DWORD& mask) override;

 private:
  void OnFilters();

  COptionsDlg* frame_;
  bool embeddedChanged_ = false;
};

}  // namespace app
