#include "app/options_dialog/details_view_page.h"

#include "app/options_dialog/options_dlg.h"
#include "frames/picker_dialogs.h"

namespace app {
namespace {

using D = COptionsDetailsDlg;
using F = CFileListOptions;

ui::DialogTemplate DetailsTemplate() {
  using namespace ui::tpl;
  return Template(138)
      .Child()
      .Row(Check(D::kGridId, "顯示格線(&G)"))
      .Row(Check(D::kFullRowId, "選取整排(&F)"))
      .Row(Check(D::kAutoWidthId, "自動行寬(&C)"))
      .Row(Check(D::kSortHighlightId, "標亮排序行(&H)"))
      .Row(Push(D::kColumnsId, "選取詳細資料(&D)..."), Stretch())
      .Row(Stretch());
}

}  // namespace

COptionsDetailsDlg::COptionsDetailsDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(DetailsTemplate(), 1031, context.options),
      dataManager_(context.dataManager),
      frame_(context.frame) {}

const ui::MessageMap& COptionsDetailsDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kColumnsId, ui::BN_CLICKED, &D::OnColumns);
  return map;
}

// The four boxes are set and read directly; data exchange does not cover them.
void COptionsDetailsDlg::Load() {
  auto list = GetOptions()->GetFileListOptions().Access();
  loadedGrid_ = list->showGrid;
  loadedFullRow_ = list->fullRowSelect;
  loadedAutoWidth_ = list->columnAutoWidth;
  loadedSortHighlight_ = list->highlightSortColumn;
  CheckDlgButton(kGridId, loadedGrid_ ? 1 : 0);
  CheckDlgButton(kFullRowId, loadedFullRow_ ? 1 : 0);
  CheckDlgButton(kAutoWidthId, loadedAutoWidth_ ? 1 : 0);
  CheckDlgButton(kSortHighlightId, loadedSortHighlight_ ? 1 : 0);
}

void COptionsDetailsDlg::Save() {
  auto list = GetOptions()->GetFileListOptions();
  // Compared as switches: a stored 2 is as much "on" as a checked box.
  const auto save = [&](UINT box, int F::*member, int loaded) {
    const int checked = IsDlgButtonChecked(box) ? 1 : 0;
    if (checked != (loaded ? 1 : 0)) Write(list, member, checked);
  };
  save(kFullRowId, &F::fullRowSelect, loadedFullRow_);
  save(kGridId, &F::showGrid, loadedGrid_);
  save(kAutoWidthId, &F::columnAutoWidth, loadedAutoWidth_);
  save(kSortHighlightId, &F::highlightSortColumn, loadedSortHighlight_);
}

void COptionsDetailsDlg::SetDefaults() {
  CheckDlgButton(kFullRowId, 1);
  CheckDlgButton(kGridId, 0);
  CheckDlgButton(kAutoWidthId, 0);
  CheckDlgButton(kSortHighlightId, 1);
}

void COptionsDetailsDlg::OnColumns() {
  // The picker stores the columns at once; the opener refreshes them even after Cancel.
  PickerDialogs* pickers = PickerDialogsSlot();
  if (pickers && pickers->RunColumnPicker(dataManager_, this, *GetOptions()) == ui::IDOK && frame_)
    frame_->SetDetailsChanged();
}

}  // namespace app
