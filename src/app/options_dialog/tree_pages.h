#pragma once
// The folders and categories pages of the Options dialog: the easy-select boxes of the two
// trees with their tooltips, and what each tree confirms or shows.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

// Both trees offer easy-select boxes; their tooltip choice means something only while the
// boxes are shown, so it is enabled only then (its checked state is kept and saved).
inline constexpr UINT kEasySelectId = 3304;
inline constexpr UINT kEasySelectTooltipId = 3455;

class COptionsFolderDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 151;
  static constexpr UINT kTitleId = 984;
  static constexpr UINT kArchivesId = 3209;
  static constexpr UINT kConfirmMoveId = 3210;
  static constexpr UINT kOverlayId = 3213;
  static constexpr DWORD kChangeBit = 0x20;

  explicit COptionsFolderDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;
  DWORD GetChangeFlags(DWORD& mask) override { return mask |= kChangeBit; }

 private:
  void OnEasySelect();

  int easySelect_ = 1, loadedEasySelect_ = 1;
  int tooltip_ = 1, loadedTooltip_ = 1;
  int archives_ = 0, loadedArchives_ = 0;
  int confirmMove_ = 0, loadedConfirmMove_ = 0;
  int overlay_ = 1, loadedOverlay_ = 1;
};

class COptionsCategoriesDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 130;
  static constexpr UINT kTitleId = 1013;
  static constexpr UINT kConfirmAssignedId = 3158;
  static constexpr UINT kConfirmSubCategoriesId = 3159;
  static constexpr UINT kConfirmFileRemovalId = 3160;
  static constexpr DWORD kChangeBit = 0x4;

  explicit COptionsCategoriesDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;
  DWORD GetChangeFlags(DWORD& mask) override { return mask |= kChangeBit; }

 private:
  void OnEasySelect();

  int assigned_ = 1, loadedAssigned_ = 1;
  int subCategories_ = 1, loadedSubCategories_ = 1;
  int fileRemoval_ = 1, loadedFileRemoval_ = 1;
  int easySelect_ = 1, loadedEasySelect_ = 1;
  int tooltip_ = 1, loadedTooltip_ = 1;
};

}  // namespace app
