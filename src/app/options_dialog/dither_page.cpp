/*
 * Offers a dithering method for the viewer, the preview and the thumbnails, with list items that
 * depend on the screen's colour depth. Depths 8 and 16 have separate settings: Setting picks the
 * member, while ItemOfValue and ValueOfItem translate between stored number and list position. At
 * other depths the lists are disabled with a single entry, and no setting is read or written.
 */
#include "app/options_dialog/options_pages.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"

namespace app {
namespace {

constexpr UINT kNone = 1017, kOrdered = 1018, kBidirectional = 1019, kDiffusion = 1020;

ui::DialogTemplate DitherTemplate() {
  using namespace ui::tpl;
  using D = COptionsDisplayDitherDlg;
  return Template(132)
      .Child()
      .Row(Label("檢視(&V):").Chars(10), DropList(D::kViewerId).Chars(24), Stretch())
      .Row(Label("預覽(&P):").Chars(10), DropList(D::kPreviewId).Chars(24), Stretch())
      .Row(Label("縮圖(&T):").Chars(10), DropList(D::kThumbnailsId).Chars(24), Stretch())
      .Row(Stretch());
}

}  // namespace

COptionsDisplayDitherDlg::COptionsDisplayDitherDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(DitherTemplate(), 1021, context.options) {
  SetChangeBits(kChangeBits);
}

// `list` runs from 0 to 2 in the order of kListIds. Any depth other than 8 selects the 16-bit
// members, so callers rule out other depths first.
int CDisplayOptions::*COptionsDisplayDitherDlg::Setting(int depth, int list) {
  static int CDisplayOptions::*const eight[] = {
      &CDisplayOptions::dither8, &CDisplayOptions::dither8PV, &CDisplayOptions::dither8TN};
  static int CDisplayOptions::*const sixteen[] = {
      &CDisplayOptions::dither16, &CDisplayOptions::dither16PV, &CDisplayOptions::dither16TN};
  return depth == 8 ? eight[list] : sixteen[list];
}

int COptionsDisplayDitherDlg::ValueOfItem(int depth, int item) {
  // 8 bits: ordered, error diffusion, bidirectional = 1, 2, 3; 16 bits: none, ordered = 0, 1.
  return depth == 8 ? item + 1 : item;
}

// Unexpected numbers fall back to the first item: at 8 bits a stored 3 selects item 2, but a 7
// selects item 0. Save then sees value 1 against the loaded 7 and writes the 1.
int COptionsDisplayDitherDlg::ItemOfValue(int depth, int value) {
  if (depth == 8) return value >= 1 && value <= 3 ? value - 1 : 0;
  return value == 1 ? 1 : 0;
}

bool COptionsDisplayDitherDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  const int depth = foundation::GetScreenBitDepth();
  for (UINT id : kListIds) {
    auto* list = GetDlgItem<ui::ComboBox>(id);
    list->ResetContent();
    if (depth == 8) {
      // This order must match ValueOfItem, which derives the stored number from the position; the
      // string ids themselves are in a different order.
      for (UINT text : {kOrdered, kDiffusion, kBidirectional})
        list->AddString(resources::LoadString(text));
    } else if (depth == 16) {
      for (UINT text : {kNone, kOrdered}) list->AddString(resources::LoadString(text));
    } else {
      list->AddString(resources::LoadString(kNone));
      list->SetCurSel(0);
      list->setEnabled(false);
    }
  }
  // The first Load ran before the lists had items.
  Load();
  return true;
}

void COptionsDisplayDitherDlg::Load() {
  // Remembered even for depths without settings, because Save compares it with the depth it finds
  // then.
  depth_ = foundation::GetScreenBitDepth();
  if (depth_ != 8 && depth_ != 16) return;
  auto display = GetOptions()->GetDisplayOptions().Access();
  for (int i = 0; i < 3; ++i) {
    loaded_[i] = display.Get()->*Setting(depth_, i);
    if (auto* list = GetDlgItem<ui::ComboBox>(kListIds[i]))
      list->SetCurSel(ItemOfValue(depth_, loaded_[i]));
  }
}

void COptionsDisplayDitherDlg::Save() {
  const int depth = foundation::GetScreenBitDepth();
  if (depth != 8 && depth != 16) return;
  auto display = GetOptions()->GetDisplayOptions();
  for (int i = 0; i < 3; ++i) {
    const int item = GetDlgItem<ui::ComboBox>(kListIds[i])->GetCurSel();
    // A list without a selection leaves its setting alone.
    if (item < 0) continue;
    const int value = ValueOfItem(depth, item);
    // After a change of depth the lists show the new depth's methods: all three are written.
    if (depth != depth_ || value != loaded_[i]) Write(display, Setting(depth, i), value);
  }
}

void COptionsDisplayDitherDlg::SetDefaults() {
  const int depth = foundation::GetScreenBitDepth();
  if (depth != 8 && depth != 16) return;
  // "Ordered" is the first item at 8 bits and the second at 16.
  for (UINT id : kListIds) GetDlgItem<ui::ComboBox>(id)->SetCurSel(depth == 8 ? 0 : 1);
}

}  // namespace app
