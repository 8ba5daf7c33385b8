// The comparator's commands and their update handlers: zoom, pan lock, layouts, stepping,
// removing and deleting, Save As, histograms, information strips, resampling, help.
#include <QFile>
#include <cstdio>

#include "app/settings/color_manager.h"
#include "app/settings/file_operation_options.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "frames/help_file.h"
#include "model/dir_entry.h"
#include "panes/tool_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/save_image_as_dialog.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "viewer/comparator/compare_props_dlg.h"
#include "viewer/comparator/exposure_threshold_dlg.h"
#include "viewer/comparator/image_comparator.h"
#include "viewer/zoom_steps.h"
#include "viewer/zoom_to_dlg.h"

namespace viewer {

namespace {

constexpr UINT kDeleteQuestion = 1539;
constexpr UINT kDeleteCaption = 1540;
constexpr const char* kSaveOptionsName = "SaveOptions";

// Puts the path in place of the first "%s" of a string resource. The text is never used as a
// printf format, so a path that holds percent signs goes in literally, and a resource without "%s"
// comes back unchanged.
std::string FormatPath(UINT id, const std::string& path) {
  std::string text = resources::LoadString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

}  // namespace

const ui::MessageMap& CImageComparator::BaseMap() {
  using C = CImageComparator;
  // Built once, on the first call, on top of the frame window's own map. Handlers taking an id
  // serve a whole range of commands, so the ids inside each range have to stay together; a command
  // added within a range reaches that range's handler.
  static const auto map =
      ui::MessageMap::For<C>(ui::FrameWnd::BaseMap())
          .Message(WM_COMPARE_PANE_RESIZED, &C::OnPaneResized)
          .Message(WM_COMPARE_ITEM_REMOVED, &C::OnItemRemoved)
          .Message(WM_COMPARE_SHOW_PATH, &C::OnShowPath)
          .Message(WM_COMPARE_CLOSE_KEEP_TAGGED, &C::OnCloseKeepTagged)
          .Command(CMP_TAGGED, &C::OnTagged)
          .Update(CMP_TAGGED, &C::OnUpdateTagged)
          .Command(CMP_TEXTOPTIONS, &C::OnTextOptions)
          .Update(CMP_TEXTOPTIONS, &C::OnUpdateAlways)
          .Command(CMP_ZOOM_IN, &C::OnZoomIn)
          .Update(CMP_ZOOM_IN, &C::OnUpdateZoomIn)
          .Command(CMP_ZOOM_OUT, &C::OnZoomOut)
          .Update(CMP_ZOOM_OUT, &C::OnUpdateZoomOut)
          .Command(CMP_ZOOM_DROPDOWN, &C::OnZoomDropDown)
          .Update(CMP_ZOOM_DROPDOWN, &C::OnUpdateAlways)
          .CommandRange(CMP_ZOOM_AUTO, CMP_ZOOM_100, &C::OnZoomMode)
          .CommandRange(CMP_ZOOM_WIDTH, CMP_ZOOM_HEIGHT, &C::OnZoomMode)
          .Update(CMP_ZOOM_100, &C::OnUpdateZoomMode)
          .Update(CMP_ZOOM_WIDTH, &C::OnUpdateZoomMode)
          .Update(CMP_ZOOM_HEIGHT, &C::OnUpdateZoomMode)
          .Update(CMP_ZOOM_AUTO, &C::OnUpdateZoomMode)
          .Command(CMP_ZOOM_LOCK, &C::OnZoomLock)
          .Update(CMP_ZOOM_LOCK, &C::OnUpdateZoomLock)
          .Command(CMP_ZOOM_TO, &C::OnZoomTo)
          .Update(CMP_ZOOM_TO, &C::OnUpdateAlways)
          .Command(CMP_PANLOCK, &C::OnPanLock)
          .Update(CMP_PANLOCK, &C::OnUpdatePanLock)
          .CommandRange(CMP_ONEUP, CMP_FOURUP, &C::OnLayout)
          .UpdateRange(CMP_ONEUP, CMP_FOURUP, &C::OnUpdateLayout)
          .Command(CMP_NEXTIMAGE, &C::OnNextImage)
          .Update(CMP_NEXTIMAGE, &C::OnUpdateNeedsItem)
          .Command(CMP_PREVIMAGE, &C::OnPreviousImage)
          .Update(CMP_PREVIMAGE, &C::OnUpdateNeedsItem)
          .Command(CMP_FILE_CLOSE, &C::OnFileClose)
          .Update(CMP_FILE_CLOSE, &C::OnUpdateNeedsItem)
          .Command(CMP_EDIT_DELETE, &C::OnEditDelete)
          .Update(CMP_EDIT_DELETE, &C::OnUpdateNeedsItem)
          .Command(CMP_FILE_SAVEAS, &C::OnSaveAs)
          .Update(CMP_FILE_SAVEAS, &C::OnUpdateNeedsItem)
          .CommandRange(CMP_OPEN_HISTOGRAM, CMP_HISTOGRAM_BLUE, &C::OnHistogram)
          .UpdateRange(CMP_OPEN_HISTOGRAM, CMP_HISTOGRAM_BLUE, &C::OnUpdateHistogram)
          .Command(CMP_VIEW_PROPERTIES, &C::OnViewProperties)
          .Update(CMP_VIEW_PROPERTIES, &C::OnUpdateViewProperties)
          .Command(CMP_UE_WARNING, &C::OnUnderExposureWarning)
          .Update(CMP_UE_WARNING, &C::OnUpdateExposureWarning)
          .Command(CMP_OE_WARNING, &C::OnOverExposureWarning)
          .Update(CMP_OE_WARNING, &C::OnUpdateExposureWarning)
          .Command(CMP_UE_THRESHOLD, &C::OnExposureThreshold)
          .Update(CMP_UE_THRESHOLD, &C::OnUpdateAlways)
          .Command(CMP_OE_THRESHOLD, &C::OnExposureThreshold)
          .Update(CMP_OE_THRESHOLD, &C::OnUpdateAlways)
          .Message(WM_EXPOSURE_THRESHOLD_PREVIEW, &C::OnThresholdPreview)
          .Command(CMP_CYCLE_RESAMPLE, &C::OnCycleResample)
          .Update(CMP_CYCLE_RESAMPLE, &C::OnUpdateAlways)
          .Command(CMP_HELP, &C::OnHelp)
          .Update(CMP_HELP, &C::OnUpdateAlways)
          .Command(CMP_QUITVIEWING, &C::OnQuitViewing)
          .Update(CMP_QUITVIEWING, &C::OnUpdateAlways);
  return map;
}

const ui::MessageMap& CImageComparator::GetMessageMap() const {
  return BaseMap();
}

// The precondition of the commands that index items_ with the active pane's item: there is a bar,
// a pane is active and that pane is not empty (-1). It also answers false before the bar exists,
// so update handlers can call it at any time.
bool CImageComparator::ActiveShowsItem() const {
  const int pane = bar_ ? bar_->GetActivePane() : -1;
  return pane >= 0 && bar_->GetPaneItem(pane) != -1;
}

// ---------------------------------------------------------------- zoom

void CImageComparator::ZoomStep(bool up) {
  // Zooms one step, in all panes or as the bar decides from the lock. The current zoomMode_ is
  // kept, while manualZoom_ records that the panes no longer follow it; ApplyZoomMode clears that
  // flag again.
  if (!bar_) return;
  const UINT id = up ? CMP_ZOOM_IN : CMP_ZOOM_OUT;
  // Remembered before zooming because the button may sit elsewhere afterwards. wasOver can only be
  // true with a tool bar, which is why the later test uses toolBar_ without checking it again.
  const bool wasOver = toolBar_ && toolBar_->IsCursorOnButton(id);
  if (up)
    bar_->ZoomInPanes(zoomLock_);
  else
    bar_->ZoomOutPanes(zoomLock_);
  // Brings the cursor back onto the button when the button has moved from under it, so repeated
  // clicks keep hitting the same command.
  if (wasOver && !toolBar_->IsCursorOnButton(id)) toolBar_->MoveCursorToButton(id);
  UpdateTitle();
  manualZoom_ = true;
}

void CImageComparator::OnUpdateZoomIn(ui::CmdUI& cmd) {
  cmd.Enable(bar_ && bar_->CanZoomIn());
}

void CImageComparator::OnUpdateZoomOut(ui::CmdUI& cmd) {
  cmd.Enable(bar_ && bar_->CanZoomOut());
}

// Makes a mode current and zooms the panes to it. With the zoom lock on, or with no active pane,
// every pane of the layout follows; otherwise only the active one does. The mode itself is stored
// once for the whole comparator, not per pane.
void CImageComparator::ApplyZoomMode(int mode) {
  zoomMode_ = mode;
  manualZoom_ = false;
  const int active = bar_->GetActivePane();
  for (int k = 0; k < layoutCount_; ++k) {
    if (!zoomLock_ && active >= 0 && k != active) continue;
    // Empty panes are skipped, as there is no picture to compute a zoom from. ModeZoom gives a
    // factor and SetPaneZoom takes a percentage, so 0.5 is passed on as 50.
    if (bar_->GetPane(k)->GetView()->GetImage())
      bar_->SetPaneZoom(bar_->ModeZoom(mode, k) * 100, k);
  }
  UpdateTitle();
}

void CImageComparator::OnZoomMode(UINT id) {
  // Any id other than the three named ones, CMP_ZOOM_AUTO among them, means fit to image.
  // OnUpdateZoomMode uses the same mapping, and the two must agree or the check mark lands on the
  // wrong command.
  const int mode = id == CMP_ZOOM_100      ? kZoomActualSize
                   : id == CMP_ZOOM_WIDTH  ? kZoomFitWidth
                   : id == CMP_ZOOM_HEIGHT ? kZoomFitHeight
                                           : kZoomFitImage;
  ApplyZoomMode(mode);
}

void CImageComparator::OnUpdateZoomMode(ui::CmdUI& cmd) {
  const int mode = cmd.Id() == CMP_ZOOM_100      ? kZoomActualSize
                   : cmd.Id() == CMP_ZOOM_WIDTH  ? kZoomFitWidth
                   : cmd.Id() == CMP_ZOOM_HEIGHT ? kZoomFitHeight
                                                 : kZoomFitImage;
  cmd.Enable(true);
  // Compares with the stored mode only. ZoomStep leaves zoomMode_ alone, so the mark stays where
  // it was after zooming by steps.
  cmd.SetCheck(zoomMode_ == mode);
}

void CImageComparator::OnZoomLock() {
  // Changes no zoom by itself; the new state counts from the next zoom command on.
  zoomLock_ = !zoomLock_;
}

void CImageComparator::OnUpdateZoomLock(ui::CmdUI& cmd) {
  cmd.Enable(true);
  cmd.SetCheck(zoomLock_);
}

// Lets the user type a percentage or pick a mode. Cancel changes nothing; OK takes over the lock
// first, so that it already governs which panes the chosen zoom reaches.
void CImageComparator::OnZoomTo() {
  const int active = bar_->GetActivePane();
  CZoomToDlg dialog(this);
  char percent[32];
  // Adding 0.5 before the cut to int rounds to the nearest percent: a factor of 0.125 gives 12.5,
  // then 13.0, and shows as 13. Without an active pane the dialog starts at 0.
  std::snprintf(percent, sizeof percent, "%d",
                active >= 0 ? int(bar_->GetPaneZoom(active) * 100 + 0.5) : 0);
  dialog.percentText = percent;
  dialog.lock = zoomLock_;
  dialog.mode = kZoomPercentage;
  if (dialog.DoModal() != ui::IDOK) return;
  zoomLock_ = dialog.lock;
  // This range test relies on the fixed modes lying between kZoomActualSize and kZoomFitImage,
  // with kZoomPercentage outside them.
  if (dialog.mode >= kZoomActualSize && dialog.mode <= kZoomFitImage) {
    ApplyZoomMode(dialog.mode);
    return;
  }
  zoomMode_ = kZoomFitImage;
  // A percentage of 0 leaves the panes as they are, though the lock and the mode have been taken
  // over by now. For other values the loop picks panes by the same rule as ApplyZoomMode.
  if (dialog.mode != kZoomPercentage || dialog.percent == 0) return;
  // The percentage is the user's, but the next resize fits the panes again.
  for (int k = 0; k < layoutCount_; ++k)
    if (zoomLock_ || active < 0 || k == active) bar_->SetPaneZoom(dialog.percent, k);
  UpdateTitle();
}

void CImageComparator::OnPanLock() {
  // The bar is told at once, unlike with the zoom lock, which is read here whenever a zoom command
  // runs.
  panLock_ = !panLock_;
  bar_->SetPanLock(panLock_);
}

void CImageComparator::OnUpdatePanLock(ui::CmdUI& cmd) {
  cmd.Enable(true);
  cmd.SetCheck(panLock_);
}

// ---------------------------------------------------------------- layouts and stepping

void CImageComparator::SetLayout(int n) {
  layoutCount_ = n;
  bar_->SetPaneCount(n);
  RefreshTexts();
  bar_->Relayout(n);
  ApplyZoomMode(zoomMode_);
  UpdateTitle();
}

void CImageComparator::OnLayout(UINT id) {
  // The layout ids are consecutive, starting at one pane: CMP_ONEUP gives 1, CMP_ONEUP + 2 gives
  // 3. OnUpdateLayout reverses the id the same way.
  SetLayout(int(id - CMP_ONEUP) + 1);
}

void CImageComparator::OnUpdateLayout(ui::CmdUI& cmd) {
  const int n = int(cmd.Id() - CMP_ONEUP) + 1;
  // A layout is offered only when there are enough items to fill it: with two items, one and two
  // panes are enabled and larger layouts are greyed.
  cmd.Enable(int(items_.size()) >= n);
  cmd.SetCheck(layoutCount_ == n);
}

// Steps the active pane alone and then activates it again; the other panes keep their pictures.
// With no active pane nothing happens.
void CImageComparator::OnNextImage() {
  const int pane = bar_->GetActivePane();
  if (pane < 0) return;
  bar_->ShowNext(pane);
  bar_->ActivatePane(pane, false);
}

void CImageComparator::OnPreviousImage() {
  const int pane = bar_->GetActivePane();
  if (pane < 0) return;
  bar_->ShowPrevious(pane);
  bar_->ActivatePane(pane, false);
}

void CImageComparator::OnUpdateNeedsItem(ui::CmdUI& cmd) {
  // Shared by the commands that work on the active pane's item. Closing, deleting and saving test
  // the same condition again themselves, because they index items_ or act on the pane and must not
  // rely on the button having been greyed.
  cmd.Enable(ActiveShowsItem());
}

void CImageComparator::OnFileClose() {
  if (!ActiveShowsItem()) return;
  // Passes false where OnEditDelete passes true, and so asks no question first.
  RemoveActiveThroughList(false);
}

void CImageComparator::OnEditDelete() {
  if (!ActiveShowsItem()) return;
  // Valid as an index because ActiveShowsItem has just ruled out both a missing pane and the -1 of
  // an empty one.
  const int item = bar_->GetPaneItem(bar_->GetActivePane());
  const std::string path = items_[item]->GetPath();
  // Only the file the question names goes.
  if (ui::MessageBox(this, FormatPath(kDeleteQuestion, path), resources::LoadString(kDeleteCaption),
                     ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  RemoveActiveThroughList(true);
}

// ---------------------------------------------------------------- Save As

void CImageComparator::OnSaveAs() {
  if (!ActiveShowsItem()) return;
  const int pane = bar_->GetActivePane();
  const int item = bar_->GetPaneItem(pane);
  const std::string path = items_[item]->GetPath();
  // The image is owned here for the whole save, while the dialog gets only a raw pointer. It is
  // declared before the dialog and therefore outlives it. Without an image the command ends
  // quietly.
  std::unique_ptr<plugins::Image> image = GetItemImage(item);
  if (!image) return;
  plugins::SaveImageAsDialog dialog;
  dialog.image = image.get();
  dialog.page = image->GetCurrentPage();
  dialog.formatId = image->GetFormatId();
  dialog.sourcePath = path;
  dialog.owner = this;
  dialog.initialDir = folder_;
  // Suggests the bare file name: "/a/b.png" becomes "b.png", and a path without a slash is used
  // whole. The folder comes separately from folder_, the one last saved to.
  const std::size_t slash = path.find_last_of('/');
  dialog.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  dialog.optionsName = kSaveOptionsName;
  if (options_) {
    dialog.optionsKey = options_->GetKeyPath();
    // The access is a temporary that ends with this statement, so the options are not held while
    // the dialog is open. The choice is written back only after a successful run.
    dialog.embedProfile = options_->GetFileOperationOptions().Access()->embedColorProfile;
  }
  app::CPicoraColorManager* colours = bar_->GetPaneColorManager(pane);
  std::string profile;
  if (colours) {
    // With colour management enabled the pane's monitor profile is offered, otherwise the profile
    // embedded in the picture.
    profile = colours->IsEnabled() ? colours->GetMonitorProfile()
                                   : colours->GetEmbeddedProfileFile(image.get());
    std::string description;
    // A profile reaches the dialog only if it exists and its description can be read; otherwise
    // both profile fields keep their defaults.
    if (!profile.empty() &&
        app::CPicoraColorManager::GetProfileDescription(profile, &description)) {
      dialog.profilePath = profile;
      dialog.profileName = description;
    }
  }
  if (dialog.Run() == 0) return;
  const std::size_t savedSlash = dialog.fileName.find_last_of('/');
  // Remembers the folder for the next save. "/a/b.png" gives "/a", while "/b.png" has its slash at
  // 0 and must give "/" rather than an empty string. A name without a slash leaves folder_ as it
  // was.
  if (savedSlash != std::string::npos)
    folder_ = savedSlash == 0 ? "/" : dialog.fileName.substr(0, savedSlash);
  if (options_)
    options_->GetFileOperationOptions().Access()->embedColorProfile = dialog.embedProfile;
  // The colour manager forgets the path just written in either case, and the source path as well
  // only while it is not enabled.
  if (colours) {
    colours->ForgetImage(dialog.fileName, true);
    if (!colours->IsEnabled()) colours->ForgetImage(path, true);
  }
}

// ---------------------------------------------------------------- histograms and strips

void CImageComparator::ApplyHistogramSettings() {
  if (!options_) return;
  auto handle = options_->GetCompareOptions();
  auto access = handle.Access();
  const app::CCompareOptions& o = *access.Get();
  bar_->SetHistogramSettings(o.histogram != 0, o.histGrey != 0, o.histRed != 0, o.histGreen != 0,
                             o.histBlue != 0);
}

namespace {

// Maps a command to the option it toggles, so that OnHistogram and OnUpdateHistogram cannot
// disagree. The pointer leads into the option object and may be used only while the caller's
// access is alive; other ids give null, which both callers test.
int* HistogramSwitch(app::CCompareOptions& o, UINT id) {
  switch (id) {
    case CMP_OPEN_HISTOGRAM:
      return &o.histogram;
    case CMP_HISTOGRAM_BRIGHTNESS:
      return &o.histGrey;
    case CMP_HISTOGRAM_RED:
      return &o.histRed;
    case CMP_HISTOGRAM_GREEN:
      return &o.histGreen;
    case CMP_HISTOGRAM_BLUE:
      return &o.histBlue;
    default:
      return nullptr;
  }
}

}  // namespace

void CImageComparator::OnHistogram(UINT id) {
  if (!options_) return;
  {
    // The inner scope ends this access before ApplyHistogramSettings opens its own on the same
    // options.
    auto handle = options_->GetCompareOptions();
    auto access = handle.Access();
    if (int* value = HistogramSwitch(*access.Get(), id)) *value = !*value;
    access->Save();
  }
  ApplyHistogramSettings();
}

void CImageComparator::OnUpdateHistogram(ui::CmdUI& cmd) {
  cmd.Enable(true);
  if (!options_) return;
  auto handle = options_->GetCompareOptions();
  auto access = handle.Access();
  if (int* value = HistogramSwitch(*access.Get(), cmd.Id())) cmd.SetCheck(*value != 0);
}

void CImageComparator::OnViewProperties() {
  // The new state is derived from what the bar shows, not from the stored option, so the command
  // also works without options.
  bool on = !bar_->AreInfoStripsShown();
  if (options_) {
    auto handle = options_->GetCompareOptions();
    handle.Access()->text = on ? 1 : 0;
  }
  bar_->ShowInfoStrips(on);
}

void CImageComparator::OnUpdateViewProperties(ui::CmdUI& cmd) {
  cmd.Enable(true);
  cmd.SetCheck(bar_ && bar_->AreInfoStripsShown());
}

// ---------------------------------------------------------------- the rest

void CImageComparator::OnCycleResample() {
  bool warning = false;
  if (options_) {
    auto handle = options_->GetCompareOptions();
    auto access = handle.Access();
    // Either exposure warning blocks the change of resampling: the level stays as it is until both
    // are off.
    warning = access->ueWarning || access->oeWarning;
  }
  if (warning) return;
  // Cycles 0, 2, 1 and back to 0; any other value would also go to 0. All panes of the layout get
  // the same level, whatever the zoom lock says.
  resampleLevel_ = resampleLevel_ == 0 ? 2 : resampleLevel_ == 2 ? 1 : 0;
  for (int k = 0; k < layoutCount_; ++k) bar_->SetPaneResampleLevel(k, resampleLevel_);
}

// ---------------------------------------------------------------- exposure warnings

void CImageComparator::OnUnderExposureWarning() {
  if (!options_) return;
  bool on = false;
  {
    // Toggles and saves inside the scope, and carries the result out in a local, so the access has
    // ended before the panes are updated. OnOverExposureWarning works the same way.
    auto handle = options_->GetCompareOptions();
    auto access = handle.Access();
    access->ueWarning = on = !access->ueWarning;
    access->Save();
  }
  bar_->SetUnderExposureWarning(on);
}

void CImageComparator::OnOverExposureWarning() {
  if (!options_) return;
  bool on = false;
  {
    auto handle = options_->GetCompareOptions();
    auto access = handle.Access();
    access->oeWarning = on = !access->oeWarning;
    access->Save();
  }
  bar_->SetOverExposureWarning(on);
}

void CImageComparator::OnUpdateExposureWarning(ui::CmdUI& cmd) {
  cmd.Enable(layoutCount_ > 0);
  if (!options_) return;
  auto handle = options_->GetCompareOptions();
  auto access = handle.Access();
  // One handler serves both warnings and picks the option by id. Without options the command stays
  // unchecked by this handler.
  cmd.SetCheck((cmd.Id() == CMP_UE_WARNING ? access->ueWarning : access->oeWarning) != 0);
}

void CImageComparator::OnExposureThreshold() {
  // Used when there are no options to read. Both threshold commands open this same dialog, which
  // edits the two values together.
  int under = 5, over = 250;
  if (options_) {
    auto handle = options_->GetCompareOptions();
    auto access = handle.Access();
    under = access->ueThreshold;
    over = access->oeThreshold;
  }
  // The read access has ended by now, so the options are not held while the dialog runs. Meanwhile
  // its previews reach the panes through OnThresholdPreview and never touch the stored values.
  CExposureWarningThresholdDlg dialog(this);
  dialog.SetUnderThreshold(under);
  dialog.SetOverThreshold(over);
  if (dialog.DoModal() != ui::IDOK) {
    // The panes showed the thresholds as the sliders moved: back to the stored ones.
    bar_->SetUnderExposureThreshold(under);
    bar_->SetOverExposureThreshold(over);
    return;
  }
  // The final values are set even if previews already did so. Without options they hold for the
  // panes but are not stored.
  bar_->SetUnderExposureThreshold(dialog.GetUnderThreshold());
  bar_->SetOverExposureThreshold(dialog.GetOverThreshold());
  if (!options_) return;
  auto handle = options_->GetCompareOptions();
  auto access = handle.Access();
  access->ueThreshold = dialog.GetUnderThreshold();
  access->oeThreshold = dialog.GetOverThreshold();
  access->Save();
}

LRESULT CImageComparator::OnThresholdPreview(WPARAM under, LPARAM over) {
  if (!bar_) return 0;
  // Each message carries both thresholds, though usually one has moved; comparing first spares the
  // panes an update for the unchanged one.
  if (int(under) != bar_->GetUnderExposureThreshold()) bar_->SetUnderExposureThreshold(int(under));
  if (int(over) != bar_->GetOverExposureThreshold()) bar_->SetOverExposureThreshold(int(over));
  return 0;
}

void CImageComparator::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kComparatorHelpTopic);
}

void CImageComparator::OnQuitViewing() {
  close();
}

void CImageComparator::OnTextOptions() {
  CDlgComparePropsMain dialog(hub_, this);
  dialog.SetImageSettings(imageText_);
  dialog.SetThumbnailSettings(thumbText_);
  // Only OK goes further, and then the picture texts and the thumbnail texts are applied together
  // in one call.
  if (dialog.DoModal() != ui::IDOK) return;
  // The texts, the list's captions and the strips' heights all follow; the option group is
  // written when the comparator closes.
  SetTextSettings(dialog.GetImageSettings(), dialog.GetThumbnailSettings());
}

}  // namespace viewer
