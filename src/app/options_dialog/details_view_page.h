#pragma once
// The details view page of the Options dialog: the details list's grid, row selection,
// column widths and sort-column highlight, and the column picker.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsDetailsDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kGridId = 3284;
  static constexpr UINT kFullRowId = 3219;
  static constexpr UINT kAutoWidthId = 3222;
  static constexpr UINT kSortHighlightId = 3224;
  static constexpr UINT kColumnsId = 3137;
  static constexpr DWORD kChangeBits = 0x8;

  explicit COptionsDetailsDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

 private:
  void OnColumns();

  DataManager* dataManager_;
  COptionsDlg* frame_;
};

}  // namespace app
