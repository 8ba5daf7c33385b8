/*
 * Lays out the preview page and moves its settings between the controls, the browser options and a
 * registry value. Clips, size and placeholder are bound in the constructor and left to the base
 * class. The delay and the auto-play flag travel by hand: Load fills their members, DoDataExchange
 * swaps them with the slider and check box, and Save compares them with the loaded values before
 * writing.
 */
#include "app/options_dialog/options_pages.h"
#include "foundation/registry/reg_key.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"
#include "ui/data_exchange.h"

namespace app {
namespace {

using D = COptionsNewUIDlg;

ui::DialogTemplate PreviewTemplate() {
  using namespace ui::tpl;
  return Template(D::kPageId)
      .Child()
      .Row(Group("延遲(&D)").Row(Slider(D::kDelayId).Range(0, 99).Stretch()))
      .Row(Group("大小(&S)").Row(DropList(D::kSizeId).Chars(16), Stretch()))
      .Row(Check(D::kClipsId, "預覽音效和視訊片段(&P)"))
      .Row(Check(D::kAutoPlayId, "自動播放音效和視訊片段(&A)"))
      .Row(Check(D::kPlaceHolderId, "即時圖像預覽(&I)"))
      .Row(Stretch());
}

// previewMode is bound to the list index, so the order here gives stored numbers their meaning: 0
// is full size, 4 the automatic entry.
const char* const kSizes[] = {"完整大小", "1\\2", "1\\4", "1\\8", "自動"};

}  // namespace

COptionsNewUIDlg::COptionsNewUIDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(PreviewTemplate(), kTitleId, context.options) {
  using G = CBrowserOptions;
  const auto browser = &COptions::GetBrowserOptions;
  SetChangeBits(kChangeBit);
  Bind(kClipsId, Shown::kCheck, browser, &G::previewMCI, 1);
  Bind(kSizeId, Shown::kListIndex, browser, &G::previewMode, 4);
  Bind(kPlaceHolderId, Shown::kCheck, browser, &G::showPreviewPlaceHolder, 0);
}

bool COptionsNewUIDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(kDelayId)) {
    slider->SetRange(0, 99);
    slider->SetTicFreq(10);
  }
  return true;
}

void COptionsNewUIDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  dx.Slider(kDelayId, delayPos_);
  dx.Check(kAutoPlayId, autoPlay_);
}

void COptionsNewUIDlg::Load() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kSizeId); list && list->GetCount() == 0)
    for (const char* text : kSizes) list->AddString(text);
  COptionsDlgTemplate::Load();
  loadedDelay_ = Read(GetOptions()->GetBrowserOptions(), &CBrowserOptions::previewDelay);
  // One slider step is 10 ms: a stored 250 becomes position 25, and Save multiplies it back to
  // 250.
  delayPos_ = loadedDelay_ / 10;
  foundation::RegKey media;
  media.OpenRead(HKEY_CURRENT_USER, kMediaKey);
  autoPlay_ = loadedAutoPlay_ = media.GetDWORD(kAutoPlayValue, 0) != 0 ? 1 : 0;
}

void COptionsNewUIDlg::Save() {
  COptionsDlgTemplate::Save();
  WriteIfChanged(GetOptions()->GetBrowserOptions(), &CBrowserOptions::previewDelay, delayPos_ * 10,
                 loadedDelay_);
  // Compared with the value from Load, so an untouched box leaves the registry alone.
  if (autoPlay_ != loadedAutoPlay_) {
    foundation::RegKey media;
    media.Open(HKEY_CURRENT_USER, kMediaKey);
    media.SetDWORD(kAutoPlayValue, static_cast<DWORD>(autoPlay_));
    MarkChanged();
  }
}

void COptionsNewUIDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  delayPos_ = 1;
  autoPlay_ = 0;
  UpdateData(false);
}

}  // namespace app
