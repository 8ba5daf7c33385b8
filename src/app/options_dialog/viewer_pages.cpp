/*
 * Runs the viewer's behaviour page and its display page. Plain check boxes are bound straight to
 * option fields, while radio groups, lists and the colour go through int members: Load fills the
 * members and then sets the controls, and Save reads the controls back before the base class
 * writes the members. The display page also enables controls by the window size and zoom choices,
 * and keeps the background picture's path outside the bindings. That picture is picked through a
 * replaceable chooser, with the open-image dialog as the fallback.
 */
#include "app/options_dialog/options_pages.h"
#include "foundation/controls/color_picker.h"
#include "plugins/view/open_image_dialog.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"

namespace app {
namespace {

using V = COptionsNewViewerDlg;
using W = COptionsNewViewerWndDlg;

// Group() on the first radio of each set starts a new group, so that the start, quality and drop
// choices do not clear one another.
ui::DialogTemplate ViewerTemplate() {
  using namespace ui::tpl;
  return Template(V::kPageId)
      .Child()
      .Row(Group("解碼和快取")
               .Row(Check(V::kReadAheadId, "預先解碼下一幅圖像(&N)"))
               .Row(Check(V::kCacheBehindId, "在記憶體中保留上一幅圖像(&K)")))
      .Row(Group("啟動檔案(&T)")
               .Row(Radio(V::kStartReplaceId, "取代清單中的圖像檔案").Group())
               .Row(Radio(V::kStartNewWindowId, "以新視窗顯示圖像")),
           Group("重新採樣品質(&G)")
               .Row(Radio(V::kHighestId, "最高品質").Group())
               .Row(Radio(V::kHigherId, "較高品質"))
               .Row(Radio(V::kNormalId, "正常品質")))
      .Row(Group("被拖放的檔案(&D)")
               .Row(Radio(V::kDropReplaceId, "取代清單中的圖像檔案").Group())
               .Row(Radio(V::kDropAddId, "將圖像檔案加到清單")))
      .Row(Check(V::kOnTopId, "總在上層顯示(&A)"))
      .Row(Check(V::kFullScreenId, "全螢幕(&F)"))
      .Row(Check(V::kBlankCursorId, "在全螢幕模式隱藏游標(&H)"))
      .Row(Check(V::kExitAfterDeleteId, "刪除或移動後結束(&X)"))
      .Row(Check(V::kViewAllId, "檢視資料夾中所有圖像(&V)"))
      .Row(Check(V::kFullPathId, "顯示圖像檔案完整路徑(&P)"))
      .Row(Check(V::kPlaceHolderId, "即時圖像預覽(&I)"))
      .Row(Stretch());
}

ui::DialogTemplate ViewerWndTemplate() {
  using namespace ui::tpl;
  return Template(W::kPageId)
      .Child()
      .Row(Group("視窗大小(&W)")
               .Row(Radio(W::kFitWindowId, "改變視窗大小適應圖像").Group())
               .Row(Label("    "), Check(W::kCenterId, "將視窗置於螢幕中央(&N)"), Stretch())
               .Row(Radio(W::kFixedWindowId, "修正視窗大小"))
               .Row(Label("    "), Check(W::kSavePositionId, "儲存視窗位置(&P)"), Stretch()))
      .Row(Group("背景")
               .Row(Radio(W::kDefaultColourId, "預設顏色(&D)").Group())
               .Row(Radio(W::kCustomColourId, "自訂顏色(&C):"),
                    Custom(W::kColourButtonId, foundation::kColorPickerClassName).Chars(8),
                    Stretch())
               .Row(Radio(W::kTiledId, "並列圖像(&T):"), Push(W::kBrowseId, "瀏覽(&B)..."),
                    Stretch()))
      .Row(Label("預設縮放模式(&Z):"), DropList(W::kZoomModeId).Chars(14), Stretch())
      .Row(Check(W::kStickyZoomId, "當每次圖像改變時重設縮放模式為預設值"))
      .Row(Label("調整大小(&E):", W::kResizeLabelId), DropList(W::kResizeId).Chars(14), Stretch())
      .Row(Stretch());
}

// The index in this list is the stored zoom mode, so the order must stay: 0 is actual size and 3
// fits the image.
const char* const kZoomModes[] = {"實際大小", "適應寬度", "適應高度", "適應圖像"};
// ResizeItemOf and OnResizeChange translate between these positions and the two switches;
// reordering the texts means changing both.
const char* const kResizeItems[] = {"只縮小", "只放大", "縮小或放大"};

// Holds an empty function until one is set, and OnBrowse takes empty to mean the built-in dialog.
BackgroundImageChooser& Chooser() {
  static BackgroundImageChooser chooser;
  return chooser;
}

std::optional<std::string> RunOpenImageDialog(const BackgroundImageRequest& request) {
  plugins::OpenImageDialog dialog;
  dialog.owner = request.owner;
  dialog.initialPath = request.initialPath;
  dialog.gamma = request.gamma;
  dialog.showPreview = true;
  // Cancel and an empty selection give the same answer; of several files only the first counts.
  if (!dialog.Run() || dialog.files.empty()) return std::nullopt;
  return dialog.files.front();
}

}  // namespace

// ---------------------------------------------------------------- viewer

COptionsNewViewerDlg::COptionsNewViewerDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(ViewerTemplate(), kTitleId, context.options) {
  using G = CViewerOptions;
  const auto viewer = &COptions::GetViewerOptions;
  SetChangeBits(kChangeBit);
  Bind(kViewAllId, Shown::kCheck, viewer, &G::viewAll, 1);
  Bind(kCacheBehindId, Shown::kCheck, viewer, &G::ssCacheBehind, 1);
  Bind(kReadAheadId, Shown::kCheck, viewer, &G::ssReadAhead, 1);
  Bind(kOnTopId, Shown::kCheck, viewer, &G::alwaysOnTop, 0);
  Bind(kExitAfterDeleteId, Shown::kCheck, viewer, &G::exitAfterDelete, 0);
  Bind(kFullScreenId, Shown::kCheck, viewer, &G::fullScreenMode, 0);
  Bind(kBlankCursorId, Shown::kCheck, viewer, &G::blankCursor, 1);
  Bind(kFullPathId, Shown::kCheck, viewer, &G::showFullPath, 0);
  Bind(kPlaceHolderId, Shown::kCheck, viewer, &G::showPlaceHolder, 0);
  // Resampling is stored with the display options, not the viewer's. This and the next two are
  // bound to members rather than controls, which is why ShowRadios and Save move them by hand.
  Bind(resample_, &COptions::GetDisplayOptions, &CDisplayOptions::resampleLevel, 0);
  Bind(startup_, viewer, &G::startupMode, 1);
  Bind(drop_, viewer, &G::dropTargetMode, 2);
}

void COptionsNewViewerDlg::Load() {
  COptionsDlgTemplate::Load();
  ShowRadios();
}

// Stored values no radio stands for leave the group unchecked.
void COptionsNewViewerDlg::ShowRadios() {
  CheckDlgButton(kHighestId, resample_ == 0);
  CheckDlgButton(kHigherId, resample_ == 1);
  CheckDlgButton(kNormalId, resample_ == 2);
  CheckDlgButton(kStartNewWindowId, startup_ == 0);
  CheckDlgButton(kStartReplaceId, startup_ == 1);
  CheckDlgButton(kDropReplaceId, drop_ == 1);
  CheckDlgButton(kDropAddId, drop_ == 2);
}

void COptionsNewViewerDlg::Save() {
  // A group with no radio checked reads as 0. For the drop mode 0 has no radio of its own, so a
  // stored 0 survives loading and saving.
  resample_ = IsDlgButtonChecked(kNormalId) ? 2 : IsDlgButtonChecked(kHigherId) ? 1 : 0;
  startup_ = IsDlgButtonChecked(kStartReplaceId) ? 1 : 0;
  drop_ = IsDlgButtonChecked(kDropAddId) ? 2 : IsDlgButtonChecked(kDropReplaceId) ? 1 : 0;
  // The base writes the bound members, so they must be read from the radios before this.
  COptionsDlgTemplate::Save();
}

void COptionsNewViewerDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  ShowRadios();
}

// ---------------------------------------------------------------- viewer display

BackgroundImageChooser SetBackgroundImageChooser(BackgroundImageChooser chooser) {
  // The old chooser goes back to the caller, who can set it again later. Setting an empty one
  // brings back the built-in dialog.
  BackgroundImageChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

// The comma expression registers the colour picker's window class before the template that names
// it is built, and both happen before the base constructor runs.
COptionsNewViewerWndDlg::COptionsNewViewerWndDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate((foundation::RegisterColorPickerClasses(), ViewerWndTemplate()), kTitleId,
                          context.options) {
  using G = CViewerOptions;
  const auto viewer = &COptions::GetViewerOptions;
  SetChangeBits(kChangeBit);
  Bind(style_, viewer, &G::backgroundStyle, 0);
  Bind(colour_, viewer, &G::backgroundColour, 0);
  Bind(kCenterId, Shown::kCheck, viewer, &G::autoCenterWindow, 1);
  Bind(kSavePositionId, Shown::kCheck, viewer, &G::autoSaveWindowPosition, 1);
  Bind(fitWindow_, viewer, &G::autoSizeWindow, 0);
  Bind(zoom_, viewer, &G::zoomMode, 3);
  Bind(shrink_, viewer, &G::autoShrink, 1);
  Bind(kStickyZoomId, Shown::kCheck, viewer, &G::stickyZoom, 0);
  Bind(enlarge_, viewer, &G::autoZoom, 0);
}

const ui::MessageMap& COptionsNewViewerWndDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<W>(COptionsDlgTemplate::BaseMap())
                              .Notify(kFitWindowId, ui::BN_CLICKED, &W::OnWindowSize)
                              .Notify(kFixedWindowId, ui::BN_CLICKED, &W::OnWindowSize)
                              .Notify(kZoomModeId, ui::CBN_SELCHANGE, &W::OnZoomChange)
                              .Notify(kResizeId, ui::CBN_SELCHANGE, &W::OnResizeChange)
                              .Notify(kBrowseId, ui::BN_CLICKED, &W::OnBrowse)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &W::OnColourChanged);
  return map;
}

int COptionsNewViewerWndDlg::ResizeItemOf(int shrink, int enlarge) {
  // Both switches must be tested first, or shrink and enlarge together would come out as enlarge
  // only.
  if (shrink && enlarge) return 2;
  if (enlarge) return 1;
  if (shrink) return 0;
  return -1;
}

bool COptionsNewViewerWndDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  // Load sets the radios and lists without enabling or disabling what depends on them; this does
  // it for the first showing.
  ApplyWindowSizeRule();
  return true;
}

COLORREF COptionsNewViewerWndDlg::PickerColour() const {
  // The cast is needed because sending a message is not a const operation; this message only asks
  // for the colour.
  return static_cast<COLORREF>(const_cast<W*>(this)->SendDlgItemMessage(
      kColourButtonId, foundation::WM_COLORPICKER_GETCOLOR, 0, 0));
}

void COptionsNewViewerWndDlg::SetPickerColour(COLORREF colour) {
  SendDlgItemMessage(kColourButtonId, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     static_cast<LPARAM>(colour));
}

void COptionsNewViewerWndDlg::ShowResizeItem() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kResizeId))
    list->SetCurSel(ResizeItemOf(shrink_, enlarge_));
}

void COptionsNewViewerWndDlg::Load() {
  auto* zoomList = GetDlgItem<ui::ComboBox>(kZoomModeId);
  // The texts are added only to an empty list, so that a second Load does not double them. They
  // must be there before an item can be selected below.
  if (zoomList && zoomList->GetCount() == 0)
    for (const char* text : kZoomModes) zoomList->AddString(text);
  auto* resizeList = GetDlgItem<ui::ComboBox>(kResizeId);
  if (resizeList && resizeList->GetCount() == 0)
    for (const char* text : kResizeItems) resizeList->AddString(text);
  COptionsDlgTemplate::Load();
  // The path is not bound like the other options; the second copy lets Save tell whether it
  // changed.
  image_ = loadedImage_ = GetOptions()->GetViewerOptions().Access()->GetBackgroundImage();
  SetPickerColour(static_cast<COLORREF>(colour_));
  CheckDlgButton(kDefaultColourId, style_ == 0);
  CheckDlgButton(kCustomColourId, style_ == 1);
  CheckDlgButton(kTiledId, style_ == 2);
  CheckRadioButton(kFitWindowId, kFixedWindowId, fitWindow_ ? kFitWindowId : kFixedWindowId);
  ShowResizeItem();
  if (zoomList) zoomList->SetCurSel(zoom_);
}

void COptionsNewViewerWndDlg::ApplyWindowSizeRule() {
  const bool fit = IsDlgButtonChecked(kFitWindowId) != 0;
  // Saving a position goes with a fixed window and centring with one that follows the picture, so
  // exactly one of the two boxes is enabled.
  EnableDlgItem(kSavePositionId, !fit);
  EnableDlgItem(kCenterId, fit);
  ApplyZoomRule();
}

// Actual size never resizes the picture, so the resizing choice means nothing then; its
// switches are kept and saved as they are.
void COptionsNewViewerWndDlg::ApplyZoomRule() {
  // With nothing selected the list answers a negative index, and zoom_ keeps its value.
  if (auto* list = GetDlgItem<ui::ComboBox>(kZoomModeId); list && list->GetCurSel() >= 0)
    zoom_ = list->GetCurSel();
  const bool resizing = zoom_ >= 1 && zoom_ <= 3;
  EnableDlgItem(kResizeId, resizing);
  EnableDlgItem(kResizeLabelId, resizing);
}

void COptionsNewViewerWndDlg::OnWindowSize() {
  UpdateData(true);
  ApplyWindowSizeRule();
}

void COptionsNewViewerWndDlg::OnZoomChange() {
  ApplyZoomRule();
}

void COptionsNewViewerWndDlg::OnResizeChange() {
  const auto* list = GetDlgItem<ui::ComboBox>(kResizeId);
  const int item = list ? list->GetCurSel() : -1;
  // With no item selected both switches stay as they are, so a stored pair of zeros is not
  // altered.
  if (item < 0) return;
  // The reverse of ResizeItemOf: item 0 gives shrink 1 and enlarge 0, item 1 gives 0 and 1, item 2
  // gives 1 and 1.
  shrink_ = item != 1 ? 1 : 0;
  enlarge_ = item != 0 ? 1 : 0;
}

// The picker tells of every colour the user takes; taking one means the custom colour.
LRESULT COptionsNewViewerWndDlg::OnColourChanged(WPARAM, LPARAM) {
  CheckRadioButton(kDefaultColourId, kTiledId, kCustomColourId);
  return 0;
}

void COptionsNewViewerWndDlg::OnBrowse() {
  // Tiling is selected before the chooser opens and stays selected after Cancel; only the path is
  // then left alone.
  CheckRadioButton(kDefaultColourId, kTiledId, kTiledId);
  BackgroundImageRequest request;
  request.owner = this;
  request.title = resources::LoadString(kBrowseTitle);
  request.initialPath = image_;
  {
    // The block ends the access to the options before the chooser runs, so it is not held while a
    // dialog is open. With gamma switched off the request carries 1.0, which changes nothing.
    const auto display = GetOptions()->GetDisplayOptions();
    auto access = display.Access();
    request.gamma = access->useGamma ? access->gamma : 1.0;
  }
  const BackgroundImageChooser& chooser = Chooser();
  const std::optional<std::string> chosen =
      chooser ? chooser(request) : RunOpenImageDialog(request);
  if (chosen && !chosen->empty()) image_ = *chosen;
}

void COptionsNewViewerWndDlg::Save() {
  style_ = IsDlgButtonChecked(kDefaultColourId)  ? 0
           : IsDlgButtonChecked(kCustomColourId) ? 1
           : IsDlgButtonChecked(kTiledId)        ? 2
                                                 : 0;
  // The colour is read whatever the style, so a custom colour is kept while the default or a tiled
  // picture is in use.
  colour_ = static_cast<int>(PickerColour());
  fitWindow_ = IsDlgButtonChecked(kFitWindowId) ? 1 : 0;
  if (const auto* list = GetDlgItem<ui::ComboBox>(kZoomModeId); list && list->GetCurSel() >= 0)
    zoom_ = list->GetCurSel();
  COptionsDlgTemplate::Save();
  // The path goes through its own setter, and only when it differs from the loaded one.
  if (image_ != loadedImage_)
    WriteWith(GetOptions()->GetViewerOptions(),
              [&](CViewerOptions& group) { group.SetBackgroundImage(image_); });
}

void COptionsNewViewerWndDlg::SetDefaults() {
  // Resets the bound values only: image_ keeps its path, though the style returns to the default
  // colour.
  COptionsDlgTemplate::SetDefaults();
  SetPickerColour(0);
  CheckRadioButton(kDefaultColourId, kTiledId, kDefaultColourId);
  CheckRadioButton(kFitWindowId, kFixedWindowId, kFixedWindowId);
  ShowResizeItem();
  // The list has to show the default before ApplyWindowSizeRule, which ends in ApplyZoomRule; that
  // would otherwise copy the old selection back into zoom_.
  if (auto* list = GetDlgItem<ui::ComboBox>(kZoomModeId)) list->SetCurSel(zoom_);
  UpdateData(false);
  ApplyWindowSizeRule();
}

}  // namespace app
