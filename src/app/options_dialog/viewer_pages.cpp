#include "app/options_dialog/viewer_pages.h"

#include "foundation/controls/color_picker.h"
#include "plugins/view/open_image_dialog.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/data_exchange.h"

namespace app {
namespace {

using V = COptionsNewViewerDlg;
using W = COptionsNewViewerWndDlg;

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

const char* const kZoomModes[] = {"實際大小", "適應寬度", "適應高度", "適應圖像"};
const char* const kResizeItems[] = {"只縮小", "只放大", "縮小或放大"};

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
  if (!dialog.Run() || dialog.files.empty()) return std::nullopt;
  return dialog.files.front();
}

}  // namespace

// ---------------------------------------------------------------- viewer

COptionsNewViewerDlg::COptionsNewViewerDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(ViewerTemplate(), kTitleId, context.options),
      // In the order Save writes them.
      switches_{{kViewAllId, &CViewerOptions::viewAll, 1, 1},
                {kCacheBehindId, &CViewerOptions::ssCacheBehind, 1, 1},
                {kReadAheadId, &CViewerOptions::ssReadAhead, 1, 1},
                {kOnTopId, &CViewerOptions::alwaysOnTop, 0, 0},
                {kExitAfterDeleteId, &CViewerOptions::exitAfterDelete, 0, 0},
                {kFullScreenId, &CViewerOptions::fullScreenMode, 0, 0},
                {kBlankCursorId, &CViewerOptions::blankCursor, 1, 1},
                {kFullPathId, &CViewerOptions::showFullPath, 0, 0},
                {kPlaceHolderId, &CViewerOptions::showPlaceHolder, 0, 0}} {}

void COptionsNewViewerDlg::DoDataExchange(ui::DataExchange& dx) {
  for (Switch& s : switches_) dx.Check(s.id, s.value);
}

void COptionsNewViewerDlg::Load() {
  const auto viewer = GetOptions()->GetViewerOptions();
  for (Switch& s : switches_) s.value = s.loaded = Read(viewer, s.field);
  startup_ = loadedStartup_ = Read(viewer, &CViewerOptions::startupMode);
  drop_ = loadedDrop_ = Read(viewer, &CViewerOptions::dropTargetMode);
  resample_ = loadedResample_ =
      Read(GetOptions()->GetDisplayOptions(), &CDisplayOptions::resampleLevel);
  ShowRadios();
}

// Stored values no radio stands for leave the group unchecked, and Save then keeps them.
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
  const auto viewer = GetOptions()->GetViewerOptions();
  for (const Switch& s : switches_) WriteIfChanged(viewer, s.field, s.value, s.loaded);
  const int resample = IsDlgButtonChecked(kNormalId) ? 2 : IsDlgButtonChecked(kHigherId) ? 1 : 0;
  WriteIfChanged(GetOptions()->GetDisplayOptions(), &CDisplayOptions::resampleLevel, resample,
                 loadedResample_);
  const int startup = IsDlgButtonChecked(kStartReplaceId) ? 1 : 0;
  WriteIfChanged(viewer, &CViewerOptions::startupMode, startup, loadedStartup_);
  const int drop = IsDlgButtonChecked(kDropAddId) ? 2 : IsDlgButtonChecked(kDropReplaceId) ? 1 : 0;
  WriteIfChanged(viewer, &CViewerOptions::dropTargetMode, drop, loadedDrop_);
}

void COptionsNewViewerDlg::SetDefaults() {
  const int defaults[] = {1, 1, 1, 0, 0, 0, 1, 0, 0};
  for (std::size_t i = 0; i < std::size(switches_); ++i) switches_[i].value = defaults[i];
  resample_ = 0;
  startup_ = 1;
  drop_ = 2;
  ShowRadios();
}

// ---------------------------------------------------------------- viewer display

BackgroundImageChooser SetBackgroundImageChooser(BackgroundImageChooser chooser) {
  BackgroundImageChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

COptionsNewViewerWndDlg::COptionsNewViewerWndDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate((foundation::RegisterColorPickerClasses(), ViewerWndTemplate()), kTitleId,
                          context.options) {}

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
  if (shrink && enlarge) return 2;
  if (enlarge) return 1;
  if (shrink) return 0;
  return -1;
}

bool COptionsNewViewerWndDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  ApplyWindowSizeRule();
  return true;
}

void COptionsNewViewerWndDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kCenterId, center_);
  dx.Check(kSavePositionId, savePosition_);
  dx.Check(kStickyZoomId, sticky_);
}

COLORREF COptionsNewViewerWndDlg::PickerColour() const {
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
  if (zoomList && zoomList->GetCount() == 0)
    for (const char* text : kZoomModes) zoomList->AddString(text);
  auto* resizeList = GetDlgItem<ui::ComboBox>(kResizeId);
  if (resizeList && resizeList->GetCount() == 0)
    for (const char* text : kResizeItems) resizeList->AddString(text);
  const auto viewer = GetOptions()->GetViewerOptions();
  auto access = viewer.Access();
  center_ = loadedCenter_ = access->autoCenterWindow;
  savePosition_ = loadedSavePosition_ = access->autoSaveWindowPosition;
  shrink_ = loadedShrink_ = access->autoShrink;
  enlarge_ = loadedEnlarge_ = access->autoZoom;
  zoom_ = loadedZoom_ = access->zoomMode;
  sticky_ = loadedSticky_ = access->stickyZoom;
  image_ = loadedImage_ = access->GetBackgroundImage();
  colour_ = loadedColour_ = access->backgroundColour;
  style_ = loadedStyle_ = access->backgroundStyle;
  fitWindow_ = loadedFitWindow_ = access->autoSizeWindow;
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
  EnableDlgItem(kSavePositionId, !fit);
  EnableDlgItem(kCenterId, fit);
  ApplyZoomRule();
}

// Actual size never resizes the picture, so the resizing choice means nothing then; its
// switches are kept and saved as they are.
void COptionsNewViewerWndDlg::ApplyZoomRule() {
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
  if (item < 0) return;
  shrink_ = item != 1 ? 1 : 0;
  enlarge_ = item != 0 ? 1 : 0;
}

// The picker tells of every colour the user takes; taking one means the custom colour.
LRESULT COptionsNewViewerWndDlg::OnColourChanged(WPARAM, LPARAM) {
  CheckRadioButton(kDefaultColourId, kTiledId, kCustomColourId);
  return 0;
}

void COptionsNewViewerWndDlg::OnBrowse() {
  CheckRadioButton(kDefaultColourId, kTiledId, kTiledId);
  BackgroundImageRequest request;
  request.owner = this;
  request.title = resources::LoadString(kBrowseTitle);
  request.initialPath = image_;
  {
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
  const auto viewer = GetOptions()->GetViewerOptions();
  using G = CViewerOptions;
  const int style = IsDlgButtonChecked(kDefaultColourId)  ? 0
                    : IsDlgButtonChecked(kCustomColourId) ? 1
                    : IsDlgButtonChecked(kTiledId)        ? 2
                                                          : 0;
  WriteIfChanged(viewer, &G::backgroundStyle, style, loadedStyle_);
  WriteIfChanged(viewer, &G::backgroundColour, static_cast<int>(PickerColour()), loadedColour_);
  WriteIfChanged(viewer, &G::autoCenterWindow, center_, loadedCenter_);
  WriteIfChanged(viewer, &G::autoSaveWindowPosition, savePosition_, loadedSavePosition_);
  const int fit = IsDlgButtonChecked(kFitWindowId) ? 1 : 0;
  WriteIfChanged(viewer, &G::autoSizeWindow, fit, loadedFitWindow_);
  if (const auto* list = GetDlgItem<ui::ComboBox>(kZoomModeId); list && list->GetCurSel() >= 0)
    zoom_ = list->GetCurSel();
  WriteIfChanged(viewer, &G::zoomMode, zoom_, loadedZoom_);
  WriteIfChanged(viewer, &G::autoShrink, shrink_, loadedShrink_);
  WriteIfChanged(viewer, &G::stickyZoom, sticky_, loadedSticky_);
  WriteIfChanged(viewer, &G::autoZoom, enlarge_, loadedEnlarge_);
  if (image_ != loadedImage_)
    WriteWith(viewer, [&](CViewerOptions& group) { group.SetBackgroundImage(image_); });
}

void COptionsNewViewerWndDlg::SetDefaults() {
  center_ = 1;
  savePosition_ = 1;
  shrink_ = 1;
  enlarge_ = 0;
  zoom_ = 3;
  sticky_ = 0;
  colour_ = 0;
  fitWindow_ = 0;
  SetPickerColour(0);
  CheckRadioButton(kDefaultColourId, kTiledId, kDefaultColourId);
  CheckRadioButton(kFitWindowId, kFixedWindowId, kFixedWindowId);
  ShowResizeItem();
  if (auto* list = GetDlgItem<ui::ComboBox>(kZoomModeId)) list->SetCurSel(zoom_);
  UpdateData(false);
  ApplyWindowSizeRule();
}

}  // namespace app
