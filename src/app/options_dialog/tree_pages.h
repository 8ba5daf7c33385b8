#pragma once
// The folders and categories pages of the Options dialog: the easy-select boxes of the two
// trees with their tooltips, and what each tree confirms or shows.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

// Both trees offer easy-select boxes; their tooltip choice means something only while the
// boxes are shown, so it is enabled only then (its checked state is kept and saved).
inline constexpr UINT kEasySelectId = 3304;
inline constexpr UINT kEasySelectTooltipId = 3455;

// The part the two pages share: the easy-select box enables its tooltip box.
class CTreeOptionsPage : public COptionsDlgTemplate {
 public:
  using COptionsDlgTemplate::COptionsDlgTemplate;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void Load() override;
  void SetDefaults() override;

 private:
  void OnEasySelect();
  void EnableTooltip();
};

class COptionsFolderDlg : public CTreeOptionsPage {
 public:
  static constexpr UINT kPageId = 151;
  static constexpr UINT kTitleId = 984;
  static constexpr UINT kArchivesId = 3209;
  static constexpr UINT kConfirmMoveId = 3210;
  static constexpr UINT kOverlayId = 3213;
  static constexpr DWORD kChangeBit = 0x20;

  explicit COptionsFolderDlg(const OptionsPageContext& context);
};

class COptionsCategoriesDlg : public CTreeOptionsPage {
 public:
  static constexpr UINT kPageId = 130;
  static constexpr UINT kTitleId = 1013;
  static constexpr UINT kConfirmAssignedId = 3158;
  static constexpr UINT kConfirmSubCategoriesId = 3159;
  static constexpr UINT kConfirmFileRemovalId = 3160;
  static constexpr DWORD kChangeBit = 0x4;

  explicit COptionsCategoriesDlg(const OptionsPageContext& context);
};

}  // namespace app
