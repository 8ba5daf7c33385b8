/*
 * Ties four check boxes to the file list settings and opens the column picker. The check boxes are
 * bound in the constructor and left to the base class; only the column button has a handler here,
 * and its choice takes effect without waiting for the page to be saved.
 */
#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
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
      frame_(context.frame) {
  const auto list = &COptions::GetFileListOptions;
  // One change value covers the page's bound switches, so it does not tell which of them was
  // altered.
  SetChangeBits(kChangeBits);
  Bind(kFullRowId, Shown::kSwitch, list, &F::fullRowSelect, 1);
  Bind(kGridId, Shown::kSwitch, list, &F::showGrid, 0);
  Bind(kAutoWidthId, Shown::kSwitch, list, &F::columnAutoWidth, 0);
  Bind(kSortHighlightId, Shown::kSwitch, list, &F::highlightSortColumn, 1);
}

const ui::MessageMap& COptionsDetailsDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kColumnsId, ui::BN_CLICKED, &D::OnColumns);
  return map;
}

void COptionsDetailsDlg::OnColumns() {
  // The picker stores the columns at once; the opener refreshes them even after Cancel.
  PickerDialogs* pickers = PickerDialogsSlot();
  // The frame is told only after OK. Without a registered picker the button does nothing, and
  // without a frame the picker still runs but nobody is notified.
  if (pickers && pickers->RunColumnPicker(dataManager_, this, *GetOptions()) == ui::IDOK && frame_)
    frame_->SetDetailsChanged();
}

}  // namespace app
