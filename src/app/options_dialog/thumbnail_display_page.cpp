/*
 * Lays out the thumbnail display page and carries its settings to and from the thumbnail options.
 * Plain check boxes are bound in the constructor and left to the base class. Overlays and spacing
 * are kept by hand: Load records the stored state, DoDataExchange swaps the overlay boxes with
 * their array, and Save writes only what differs. The two line pickers work apart from this cycle
 * and take effect without Save.
 */
#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "frames/picker_dialogs.h"
#include "ui/controls/slider.h"
#include "ui/data_exchange.h"

namespace app {
namespace {

// The slider runs from 6 to 36: 15 line steps of 2, or 5 page steps of 6, cover it from end to
// end.
constexpr int kSpacingLow = 6, kSpacingHigh = 36, kSpacingLine = 2, kSpacingPage = 6;

using T = CThumbnailOptions;
using D = COptionsNewThumbnailDisplayDlg;

// The overlay boxes by overlay index.
constexpr UINT kOverlayBoxes[T::kOverlayCount] = {D::kMetadataId, D::kCategoryId, D::kAudioId,
                                                  D::kRatingId,   D::kIconId,     D::kOfflineId,
                                                  D::kExcludedId, D::kShortcutId};
// The order in which a save writes them.
constexpr int kOverlaySaveOrder[] = {T::kAudio,    T::kMetadata, T::kRatings,  T::kIcon,
                                     T::kShortcut, T::kOffline,  T::kExcluded, T::kCategory};

// The slider takes its range from the same constants as SetUpSlider, so the two cannot drift
// apart.
ui::DialogTemplate ThumbnailDisplayTemplate() {
  using namespace ui::tpl;
  return Template(124)
      .Child()
      .Row(Check(D::kLabelsId, "檔名(&N)"))
      .Row(Group("")
               .Row(Check(D::kMetadataId, "資料庫資訊(&B)"), Check(D::kCategoryId, "類別(&G)"),
                    Check(D::kAudioId, "音效(&O)"))
               .Row(Check(D::kRatingId, "等級(&A)"), Check(D::kIconId, "圖示(&C)"),
                    Check(D::kOfflineId, "離線(&L)"))
               .Row(Check(D::kExcludedId, "已排除的項目(&E)"), Check(D::kShortcutId, "捷徑(&U)"),
                    Stretch()))
      .Row(Check(D::kShadowId, "顯示圖像陰影(&S)"))
      .Row(Check(D::kBorderId, "顯示圖像邊框(&R)"))
      .Row(Check(D::kOuterBorderId, "顯示外側邊框(&H)"))
      .Row(Check(D::kHighQualityId, "高品質比例(&H)"))
      .Row(Group("縮圖間距(&T)")
               .Row(Label("最小"), Slider(D::kSpacingId).Range(kSpacingLow, kSpacingHigh).Stretch(),
                    Label("最大")))
      .Row(Push(D::kThumbLinesId, "選取縮圖資訊(&H)..."),
           Push(D::kTileLinesId, "選取並排資訊(&N)..."), Stretch())
      .Row(Stretch());
}

}  // namespace

// The data manager and frame pointers are kept as given and never freed here. The frame may be
// null, which RunTilesPicker checks before using it.
COptionsNewThumbnailDisplayDlg::COptionsNewThumbnailDisplayDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(ThumbnailDisplayTemplate(), 1029, context.options),
      dataManager_(context.dataManager),
      frame_(context.frame) {
  const auto thumbs = &COptions::GetThumbnailOptions;
  SetChangeBits(kChangeBits);
  Bind(kLabelsId, Shown::kCheck, thumbs, &T::showLabels, 1);
  Bind(kBorderId, Shown::kCheck, thumbs, &T::showThumbBorder, 1);
  Bind(kOuterBorderId, Shown::kCheck, thumbs, &T::showOuterBorder, 1);
  Bind(kShadowId, Shown::kCheck, thumbs, &T::showDropShadow, 1);
  Bind(kHighQualityId, Shown::kCheck, thumbs, &T::highQualityScaling, 0);
}

const ui::MessageMap& COptionsNewThumbnailDisplayDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kThumbLinesId, ui::BN_CLICKED, &D::OnThumbLines)
                              .Notify(kTileLinesId, ui::BN_CLICKED, &D::OnTileLines);
  return map;
}

void COptionsNewThumbnailDisplayDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  // Box and value are paired by overlay index, so kOverlayBoxes must follow the numbering that
  // IsOverlayShown and SetOverlayShown use.
  for (int i = 0; i < T::kOverlayCount; ++i) dx.Check(kOverlayBoxes[i], overlays_[i]);
  // The slider is read by Save and set by Load: its own movement changes nothing before.
}

void COptionsNewThumbnailDisplayDlg::SetUpSlider(int position) {
  auto* slider = GetDlgItem<ui::SliderCtrl>(kSpacingId);
  // The range is set before the position, so that the position is applied within the final limits.
  slider->SetRange(kSpacingLow, kSpacingHigh);
  slider->SetLineSize(kSpacingLine);
  slider->SetPageSize(kSpacingPage);
  slider->SetPos(position);
}

void COptionsNewThumbnailDisplayDlg::Load() {
  COptionsDlgTemplate::Load();
  {
    // The inner block ends the access object's life before the slider is touched. Both arrays
    // start equal, which is how Save later recognises the overlays the user changed.
    auto thumbs = GetOptions()->GetThumbnailOptions().Access();
    for (int i = 0; i < T::kOverlayCount; ++i)
      overlays_[i] = loadedOverlays_[i] = thumbs->IsOverlayShown(i);
    loadedSpacing_ = thumbs->spacingY;
  }
  SetUpSlider(loadedSpacing_);
}

void COptionsNewThumbnailDisplayDlg::Save() {
  COptionsDlgTemplate::Save();
  auto thumbs = GetOptions()->GetThumbnailOptions();
  for (int i : kOverlaySaveOrder)
    if (overlays_[i] != loadedOverlays_[i])
      WriteWith(thumbs, [&](T& t) { t.SetOverlayShown(i, overlays_[i]); });
  // One slider stands for both spacings: moving it sets both, leaving it keeps both.
  const int spacing = GetDlgItem<ui::SliderCtrl>(kSpacingId)->GetPos();
  // With stored spacings of 8 across and 12 down, the slider shows 12. Left there, both stay;
  // moved to 14, both become 14.
  if (spacing != loadedSpacing_) {
    WriteWith(thumbs, [spacing](T& t) {
      t.spacingX = spacing;
      t.spacingY = spacing;
    });
  }
}

void COptionsNewThumbnailDisplayDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  // Each overlay except the metadata one is on by default.
  for (int i = 0; i < T::kOverlayCount; ++i) overlays_[i] = i == T::kMetadata ? 0 : 1;
  // loadedSpacing_ is not changed, so Save still compares with the stored value: a stored 12 leads
  // to a write of 10, a stored 10 to none.
  SetUpSlider(10);
}

// Mode 0 picks the lines under thumbnails, mode 1 those in tiles. With no picker registered the
// button does nothing.
void COptionsNewThumbnailDisplayDlg::RunTilesPicker(int mode) {
  // The picker stores its lines at once; the opener redraws even after Cancel.
  PickerDialogs* pickers = PickerDialogsSlot();
  // The frame is told only after OK, because these changes do not pass through this page's Save.
  if (pickers && pickers->RunTilesPicker(dataManager_, this, *GetOptions(), mode) == ui::IDOK &&
      frame_)
    frame_->SetDetailsChanged();
}

}  // namespace app
