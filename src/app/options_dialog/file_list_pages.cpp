// The file list page of the Options dialog and its three children: the thumbnails' display
// and proportions and the details view.
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "foundation/controls/theme.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser_dialogs.h"
#include "frames/picker_dialogs.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"
#include "ui/draw.h"

namespace app {

// ---------------------------------------------------------------- file list

namespace {

// Group() on the first radio opens the run that the single highlightStyle binding covers; the
// other two radios have no binding of their own.
ui::DialogTemplate FileListTemplate() {
  using namespace ui::tpl;
  using FileList = COptionsNewFilelistDlg;
  return Template(135)
      .Child()
      .Row(Check(FileList::kAutoSelectId, "自動選取新檔案(&W)"))
      .Row(Check(FileList::kGroupArchivesId, "群組壓縮檔案(&G)"))
      .Row(Check(FileList::kEmbeddedThumbsId, "使用內嵌的 JPEG 縮圖(&U)"))
      .Row(Check(FileList::kFolderThumbsId, "顯示資料夾中的縮圖(&M)"))
      .Row(Check(FileList::kInfoTipsId, "顯示檔案清單項目的資訊和提示"))
      .Row(Check(FileList::kShellMenuId,
                 "顯示 Windows 檔案總管快顯功能表做為預設的滑鼠右鍵功能表(&E)"))
      .Row(Group("標亮圖像檔案(&H)")
               .Row(Radio(FileList::kNoHighlightId, "不標亮圖像檔案").Group())
               .Row(Radio(FileList::kOneColourId, "使用單色標亮圖像檔案"))
               .Row(Radio(FileList::kManyColoursId, "使用多色標亮圖像檔案")))
      .Row(Check(FileList::kHotTrackingId, "<Ctrl> 鍵啟用追蹤"))
      .Row(Push(FileList::kFiltersId, "組態篩選(&F)..."), Stretch())
      .Row(Stretch());
}

}  // namespace

// The fields come from four different option groups, yet each goes through Bind, so the page needs
// no Load or SetDefaults of its own.
COptionsNewFilelistDlg::COptionsNewFilelistDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(FileListTemplate(), 1027, context.options), frame_(context.frame) {
  using L = CFileListOptions;
  const auto list = &COptions::GetFileListOptions;
  SetChangeBits(kChangeBits);
  Bind(kGroupArchivesId, Shown::kCheck, list, &L::groupArchives, 0);
  Bind(kNoHighlightId, Shown::kRadio, list, &L::highlightStyle, 2);
  Bind(kAutoSelectId, Shown::kCheck, list, &L::autoSelectNewFiles, 1);
  Bind(kFolderThumbsId, Shown::kCheck, &COptions::GetThumbnailOptions,
       &CThumbnailOptions::showThumbOnFolder, 1);
  Bind(kEmbeddedThumbsId, Shown::kCheck, list, &L::useEmbeddedThumbnails, 1);
  Bind(kShellMenuId, Shown::kCheck, &COptions::GetGenericOptions,
       &CGenericOptions::showShellContextAsDefault, 0);
  Bind(kInfoTipsId, Shown::kCheck, list, &L::showInfoTips, 1);
  Bind(kHotTrackingId, Shown::kCheck, &COptions::GetBrowserOptions, &CBrowserOptions::hotTracking,
       1);
}

const ui::MessageMap& COptionsNewFilelistDlg::BaseMap() {
  using FileList = COptionsNewFilelistDlg;
  // Built once, on the first call, and chained to the base map so that messages not listed here
  // still find the template's handlers.
  static const auto map = ui::MessageMap::For<FileList>(COptionsDlgTemplate::BaseMap())
                              .Notify(kFiltersId, ui::BN_CLICKED, &FileList::OnFilters);
  return map;
}

bool COptionsNewFilelistDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  // The box is hidden but remains bound, so the base class goes on handling its option.
  if (!foundation::IsWindowsXPOrLater()) ShowDlgItem(kHotTrackingId, false);
  return true;
}

// A highlight outside the three choices shows no radio and stays as stored.
void COptionsNewFilelistDlg::Save() {
  // Has to precede the base Save: once the value is stored, the box may no longer count as
  // modified.
  embeddedChanged_ = Modified(kEmbeddedThumbsId);
  COptionsDlgTemplate::Save();
}

DWORD COptionsNewFilelistDlg::GetChangeFlags(DWORD& mask) {
  COptionsDlgTemplate::GetChangeFlags(mask);
  // Reports only a change noted by the last Save, in addition to the bits the base class put in
  // the mask.
  if (embeddedChanged_) mask |= kEmbeddedThumbsBit;
  return mask;
}

void COptionsNewFilelistDlg::OnFilters() {
  // The slot is checked before the call and frame_ after it, so a page without a frame can still
  // edit the filters.
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  // The filter dialog stores what it changed itself; the opener refreshes even after Cancel.
  if (dialogs && dialogs->RunFiltersDialog(this, *GetOptions()) && frame_)
    frame_->SetFiltersChanged();
}

// ---------------------------------------------------------------- thumbnail display

namespace {

// From 6 to 36 the slider takes 15 line steps of 2 or 5 page steps of 6.
constexpr int kSpacingLow = 6, kSpacingHigh = 36, kSpacingLine = 2, kSpacingPage = 6;

using T = CThumbnailOptions;
using Thumbs = COptionsNewThumbnailDisplayDlg;

// The overlay boxes by overlay index.
constexpr UINT kOverlayBoxes[T::kOverlayCount] = {
    Thumbs::kMetadataId, Thumbs::kCategoryId, Thumbs::kAudioId,    Thumbs::kRatingId,
    Thumbs::kIconId,     Thumbs::kOfflineId,  Thumbs::kExcludedId, Thumbs::kShortcutId};
// The order in which a save writes them.
constexpr int kOverlaySaveOrder[] = {T::kAudio,    T::kMetadata, T::kRatings,  T::kIcon,
                                     T::kShortcut, T::kOffline,  T::kExcluded, T::kCategory};

ui::DialogTemplate ThumbnailDisplayTemplate() {
  using namespace ui::tpl;
  return Template(124)
      .Child()
      .Row(Check(Thumbs::kLabelsId, "檔名(&N)"))
      .Row(Group("")
               .Row(Check(Thumbs::kMetadataId, "資料庫資訊(&B)"),
                    Check(Thumbs::kCategoryId, "類別(&G)"), Check(Thumbs::kAudioId, "音效(&O)"))
               .Row(Check(Thumbs::kRatingId, "等級(&A)"), Check(Thumbs::kIconId, "圖示(&C)"),
                    Check(Thumbs::kOfflineId, "離線(&L)"))
               .Row(Check(Thumbs::kExcludedId, "已排除的項目(&E)"),
                    Check(Thumbs::kShortcutId, "捷徑(&U)"), Stretch()))
      .Row(Check(Thumbs::kShadowId, "顯示圖像陰影(&S)"))
      .Row(Check(Thumbs::kBorderId, "顯示圖像邊框(&R)"))
      .Row(Check(Thumbs::kOuterBorderId, "顯示外側邊框(&H)"))
      .Row(Check(Thumbs::kHighQualityId, "高品質比例(&H)"))
      .Row(Group("縮圖間距(&T)")
               .Row(Label("最小"),
                    Slider(Thumbs::kSpacingId).Range(kSpacingLow, kSpacingHigh).Stretch(),
                    Label("最大")))
      .Row(Push(Thumbs::kThumbLinesId, "選取縮圖資訊(&H)..."),
           Push(Thumbs::kTileLinesId, "選取並排資訊(&N)..."), Stretch())
      .Row(Stretch());
}

}  // namespace

// Only the five plain boxes are bound. The overlay boxes and the spacing slider are carried by
// hand in DoDataExchange, Load, Save and SetDefaults, each of which also calls the base.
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
  static const auto map = ui::MessageMap::For<Thumbs>(COptionsDlgTemplate::BaseMap())
                              .Notify(kThumbLinesId, ui::BN_CLICKED, &Thumbs::OnThumbLines)
                              .Notify(kTileLinesId, ui::BN_CLICKED, &Thumbs::OnTileLines);
  return map;
}

void COptionsNewThumbnailDisplayDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  // The same index picks the box and the overlay, so kOverlayBoxes must stay in the order of the
  // overlay constants.
  for (int i = 0; i < T::kOverlayCount; ++i) dx.Check(kOverlayBoxes[i], overlays_[i]);
  // The slider is read by Save and set by Load: its own movement changes nothing before.
}

// Shared by Load and SetDefaults. The range goes in before the position, because a slider holds
// its position to the range it has at that moment. The control is used without a null test, so it
// must already exist.
void COptionsNewThumbnailDisplayDlg::SetUpSlider(int position) {
  auto* slider = GetDlgItem<ui::SliderCtrl>(kSpacingId);
  slider->SetRange(kSpacingLow, kSpacingHigh);
  slider->SetLineSize(kSpacingLine);
  slider->SetPageSize(kSpacingPage);
  slider->SetPos(position);
}

void COptionsNewThumbnailDisplayDlg::Load() {
  COptionsDlgTemplate::Load();
  {
    // The inner block ends this access to the options before the slider is touched.
    auto thumbs = GetOptions()->GetThumbnailOptions().Access();
    for (int i = 0; i < T::kOverlayCount; ++i)
      overlays_[i] = loadedOverlays_[i] = thumbs->IsOverlayShown(i);
    // Only the vertical spacing is read, so with 10 across and 20 down the slider stands at 20.
    loadedSpacing_ = thumbs->spacingY;
  }
  SetUpSlider(loadedSpacing_);
}

void COptionsNewThumbnailDisplayDlg::Save() {
  COptionsDlgTemplate::Save();
  auto thumbs = GetOptions()->GetThumbnailOptions();
  // Compares with the loaded copies, so an overlay switched on and off again is not written.
  for (int i : kOverlaySaveOrder)
    if (overlays_[i] != loadedOverlays_[i])
      WriteWith(thumbs, [&](T& t) { t.SetOverlayShown(i, overlays_[i]); });
  // One slider stands for both spacings: moving it sets both, leaving it keeps both.
  const int spacing = GetDlgItem<ui::SliderCtrl>(kSpacingId)->GetPos();
  // With 10 across and 20 down, a slider left at 20 writes nothing; moved to 24 it makes both 24.
  if (spacing != loadedSpacing_) {
    WriteWith(thumbs, [spacing](T& t) {
      t.spacingX = spacing;
      t.spacingY = spacing;
    });
  }
}

void COptionsNewThumbnailDisplayDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  // Every overlay except the metadata one is on by default. The loaded copies stay as they are, so
  // a later Save still sees which overlays differ from the stored ones.
  for (int i = 0; i < T::kOverlayCount; ++i) overlays_[i] = i == T::kMetadata ? 0 : 1;
  SetUpSlider(10);
}

void COptionsNewThumbnailDisplayDlg::RunTilesPicker(int mode) {
  // The picker stores its lines at once; the opener redraws even after Cancel.
  PickerDialogs* pickers = PickerDialogsSlot();
  // Only a picker ended with IDOK is reported. frame_ is tested last, so the picker also runs on a
  // page that has no frame.
  if (pickers && pickers->RunTilesPicker(dataManager_, this, *GetOptions(), mode) == ui::IDOK &&
      frame_)
    frame_->SetDetailsChanged();
}

// ---------------------------------------------------------------- thumbnail proportions

namespace {

using Proportions = COptionsThumbnailAppearance;

// Positions are hundredths of the aspect: 50 to 150 stands for 0.5 to 1.5.
constexpr int kSliderLow = 50, kSliderHigh = 150;

ui::DialogTemplate ProportionsTemplate() {
  using namespace ui::tpl;
  return Template(176)
      .Child()
      .Row(Label("在此您可改變縮圖的長寬比。這將為您產生最佳人物、景色或自訂長寬比的縮圖。")
               .Stretch())
      .Row(Group("縮圖長寬比")
               .Row(Radio(Proportions::kCustomId, "自訂").Group(),
                    Radio(Proportions::kPortraitId, "人物"),
                    Radio(Proportions::kLandscapeId, "景色"), Stretch())
               .Row(Slider(Proportions::kSliderId).Range(kSliderLow, kSliderHigh).Stretch()))
      // The preview is drawn by the page over this empty area.
      .Row(Stretch(), Label("", Proportions::kPreviewId).Chars(24).Lines(8), Stretch())
      .Row(Stretch(), Label("", Proportions::kRatioId), Stretch())
      .Row(Stretch());
}

// The tolerance is a tenth of one slider step: it absorbs float rounding, yet position 76 (0.76)
// is not taken for 0.75.
bool Near(float a, float b) {
  return std::fabs(a - b) < 0.001f;
}

}  // namespace

// Nothing is bound here: the page keeps the aspect in aspect_ and loadedAspect_, and its exchange,
// Load, Save and SetDefaults do without the base versions.
COptionsThumbnailAppearance::COptionsThumbnailAppearance(const OptionsPageContext& context)
    : COptionsDlgTemplate(ProportionsTemplate(), 1434, context.options) {
  SetChangeBits(kChangeBits);
}

const ui::MessageMap& COptionsThumbnailAppearance::BaseMap() {
  // The custom radio has no handler, so clicking it leaves the aspect alone.
  static const auto map = ui::MessageMap::For<Proportions>(COptionsDlgTemplate::BaseMap())
                              .Message(ui::WM_HSCROLL, &Proportions::OnSlider)
                              .Notify(kPortraitId, ui::BN_CLICKED, &Proportions::OnPortrait)
                              .Notify(kLandscapeId, ui::BN_CLICKED, &Proportions::OnLandscape);
  return map;
}

// Finds a small fraction within 0.005 of x, for x of zero or more. The whole part is set aside and
// the rest r is kept between two fractions, lo <= r <= hi, that close in from 0/1 and 1/1. For
// 0.75, the first step gives k = 4, so lo becomes 3/4 and hi 4/5; the next step finds lo exact and
// returns 3/4.
COptionsThumbnailAppearance::Fraction COptionsThumbnailAppearance::Approximate(float x) {
  const long whole = long(x);
  const float r = x - float(whole);
  Fraction lo{0, 1};
  Fraction hi{1, 1};
  Fraction answer = hi;
  for (int step = 0; step < 100; ++step) {
    // Both distances are scaled by their denominators, so the tests below compare with 0.005 times
    // the denominator. They also catch a distance of zero before it could be a divisor.
    const float dlo = float(lo.q) * r - float(lo.p);
    const float dhi = float(hi.p) - float(hi.q) * r;
    if (dhi < 0.005f * float(hi.q)) {
      answer = hi;
      break;
    }
    if (dlo < 0.005f * float(lo.q)) {
      answer = lo;
      break;
    }
    if (step % 2 == 0) {
      // k is the first multiple that carries lo past r. That candidate becomes the new hi, and the
      // multiple before it, still not above r, the new lo; one jump replaces k single steps.
      const long k = long(dlo / dhi) + 1;
      const Fraction candidate{lo.p + k * hi.p, lo.q + k * hi.q};
      // Stops before the terms grow too large and settles for the upper bound found so far.
      if (candidate.p > 65536 || candidate.q > 65536) {
        answer = hi;
        break;
      }
      lo = {lo.p + (k - 1) * hi.p, lo.q + (k - 1) * hi.q};
      hi = candidate;
    } else {
      // The mirror of the even step: here hi is carried down past r, and the candidate becomes the
      // new lo.
      const long k = long(dhi / dlo) + 1;
      const Fraction candidate{hi.p + k * lo.p, hi.q + k * lo.q};
      if (candidate.p > 32768 || candidate.q > 65536) {
        answer = hi;
        break;
      }
      hi = {hi.p + (k - 1) * lo.p, hi.q + (k - 1) * lo.q};
      lo = candidate;
    }
    answer = hi;
  }
  // Puts the whole part back: 1.0 leaves r = 0, found as 0/1, and returns 1/1.
  return {answer.p + whole * answer.q, answer.q};
}

// Gives width to height. Up to 1 the aspect is the height as a share of the width, so 0.75 (3/4)
// reads "4:3"; 1.25 leaves a width of 0.75 and reads "3:4". The slider's top of 1.5 keeps 2 - a at
// 0.5 or more.
std::string COptionsThumbnailAppearance::RatioText(float aspect) {
  // Above 1 the cell is higher than wide: its width is 2 - a of its height.
  if (aspect > 1.0f) {
    const Fraction f = Approximate(2.0f - aspect);
    return std::to_string(f.p) + ":" + std::to_string(f.q);
  }
  const Fraction f = Approximate(aspect);
  return std::to_string(f.q) + ":" + std::to_string(f.p);
}

bool COptionsThumbnailAppearance::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  auto* slider = GetDlgItem<ui::SliderCtrl>(kSliderId);
  slider->SetRange(kSliderLow, kSliderHigh);
  slider->SetPos(int(aspect_ * 100.0f));
  // The radio and the ratio text are worked out first because UpdateData(false) copies the members
  // to the controls as they are at that moment.
  UpdateRadio();
  ratio_ = RatioText(aspect_);
  UpdateData(false);
  return true;
}

void COptionsThumbnailAppearance::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kCustomId, radio_);
  dx.Text(kRatioId, ratio_);
}

void COptionsThumbnailAppearance::UpdateRadio() {
  radio_ = Near(aspect_, 1.25f) ? kPortrait : Near(aspect_, 0.75f) ? kLandscape : kCustom;
}

// Writes the text straight to its control, so callers need no UpdateData for it; update() queues a
// repaint of the preview. The radio is left to the caller.
void COptionsThumbnailAppearance::Refresh() {
  ratio_ = RatioText(aspect_);
  SetDlgItemText(kRatioId, ratio_);
  update();
}

LRESULT COptionsThumbnailAppearance::OnSlider(WPARAM, LPARAM control) {
  auto* slider = GetDlgItem<ui::SliderCtrl>(kSliderId);
  // A scroll message from any other control is ignored.
  if (reinterpret_cast<QWidget*>(control) != slider) return 0;
  const float aspect = float(slider->GetPos() * 0.01);
  // Skips the redraw when the position is unchanged. A stored aspect between two positions, such
  // as 1.333, lasts only until the slider reports and then becomes 1.33.
  if (aspect != aspect_) {
    aspect_ = aspect;
    Refresh();
    UpdateRadio();
  }
  UpdateData(false);
  return 0;
}

void COptionsThumbnailAppearance::SetPreset(float aspect) {
  aspect_ = aspect;
  GetDlgItem<ui::SliderCtrl>(kSliderId)->SetPos(int(std::lround(aspect * 100.0f)));
  // Takes the clicked radio into radio_. This also reads the old ratio text back into ratio_, so
  // Refresh must come afterwards to replace it.
  UpdateData(true);
  Refresh();
}

void COptionsThumbnailAppearance::paintEvent(QPaintEvent*) {
  QWidget* area = GetDlgItem(kPreviewId);
  // The whole page is drawn off screen and copied in one go, which avoids flicker.
  QPixmap buffer(size());
  QPainter dc(&buffer);
  dc.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
  if (area) {
    const QRect box = area->geometry();
    const int d = box.width();
    // The longer side always fills the label's width d. With d = 120, 0.75 gives 120 by 90 and
    // 1.25 gives 90 by 120; at 1.0 both rules meet in a square. The label's height serves only to
    // centre the sample.
    const int width = aspect_ > 1.0f ? int((2.0f - aspect_) * float(d)) : d;
    const int height = aspect_ > 1.0f ? d : int(aspect_ * float(d));
    const int left = (box.left() + box.right() + 1) / 2 - width / 2 + 1;
    const int top = (box.top() + box.bottom() + 1) / 2 - height / 2 + 1;
    const QRect sample(left, top, width, height);
    const QRect outer = sample.adjusted(-2, -2, 2, 2);
    // QRect's right() and bottom() name the last pixel inside, so 1 is added to pass the edge
    // beyond it.
    foundation::CDropShadow().Draw(dc, outer.left(), outer.top(), outer.right() + 1,
                                   outer.bottom() + 1, 4);
    const QColor frame = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOWFRAME));
    dc.setPen(frame);
    dc.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more each way than the rectangle's size,
    // hence the -1 to stay inside outer.
    dc.drawRect(outer.adjusted(0, 0, -1, -1));
    dc.fillRect(outer.adjusted(1, 1, -1, -1), ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
    // This ring lies directly inside the first, so together they frame the sample two pixels
    // thick.
    dc.drawRect(sample.adjusted(-1, -1, 0, 0));
  }
  // Painting on the pixmap has to end before the pixmap is drawn on the page.
  dc.end();
  QPainter(this).drawPixmap(0, 0, buffer);
}

// Fills only the members; OnInitDialog brings them to the controls.
void COptionsThumbnailAppearance::Load() {
  aspect_ = loadedAspect_ = Read(GetOptions()->GetThumbnailOptions(), &CThumbnailOptions::aspect);
}

void COptionsThumbnailAppearance::Save() {
  // The comparison is exact, so returning to the loaded value writes nothing.
  if (aspect_ != loadedAspect_)
    Write(GetOptions()->GetThumbnailOptions(), &CThumbnailOptions::aspect, aspect_);
}

void COptionsThumbnailAppearance::SetDefaults() {
  aspect_ = 0.75f;
  GetDlgItem<ui::SliderCtrl>(kSliderId)->SetPos(75);
  // Set by hand to match 0.75, since Refresh does not touch the radio; UpdateData(false) then
  // shows it.
  radio_ = kLandscape;
  Refresh();
  UpdateData(false);
}

// ---------------------------------------------------------------- details view

namespace {

using Details = COptionsDetailsDlg;
using F = CFileListOptions;

ui::DialogTemplate DetailsTemplate() {
  using namespace ui::tpl;
  return Template(138)
      .Child()
      .Row(Check(Details::kGridId, "顯示格線(&G)"))
      .Row(Check(Details::kFullRowId, "選取整排(&F)"))
      .Row(Check(Details::kAutoWidthId, "自動行寬(&C)"))
      .Row(Check(Details::kSortHighlightId, "標亮排序行(&H)"))
      .Row(Push(Details::kColumnsId, "選取詳細資料(&Details)..."), Stretch())
      .Row(Stretch());
}

}  // namespace

// The four boxes are fully bound; dataManager_ and frame_ are kept just for the column picker.
COptionsDetailsDlg::COptionsDetailsDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(DetailsTemplate(), 1031, context.options),
      dataManager_(context.dataManager),
      frame_(context.frame) {
  const auto list = &COptions::GetFileListOptions;
  SetChangeBits(kChangeBits);
  Bind(kFullRowId, Shown::kSwitch, list, &F::fullRowSelect, 1);
  Bind(kGridId, Shown::kSwitch, list, &F::showGrid, 0);
  Bind(kAutoWidthId, Shown::kSwitch, list, &F::columnAutoWidth, 0);
  Bind(kSortHighlightId, Shown::kSwitch, list, &F::highlightSortColumn, 1);
}

const ui::MessageMap& COptionsDetailsDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<Details>(COptionsDlgTemplate::BaseMap())
                              .Notify(kColumnsId, ui::BN_CLICKED, &Details::OnColumns);
  return map;
}

void COptionsDetailsDlg::OnColumns() {
  // The picker stores the columns at once; the opener refreshes them even after Cancel.
  PickerDialogs* pickers = PickerDialogsSlot();
  // Columns are reported to the frame only after IDOK, and only if there is a frame.
  if (pickers && pickers->RunColumnPicker(dataManager_, this, *GetOptions()) == ui::IDOK && frame_)
    frame_->SetDetailsChanged();
}

}  // namespace app
