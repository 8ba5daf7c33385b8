// The View menu's bars and panes: the menu bar, the main tool bar and the status bar (their
// options kept for the windowed viewer), the histogram, navigator and magnifier, the
// properties and page-view panes, the editor's preview bar, the captions (the header and footer
// overlays and their dialog), saving the window's
// position; and the page view kept in step with the item, and the fit after a resize.
#include <QWidget>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "imaging/screen.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/property_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "ui/cmd_ui.h"
#include "ui/frame/window_placement.h"
#include "viewer/page_view.h"
#include "viewer/text_overlays.h"
#include "viewer/text_overlays_dlg.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_navigation.h"
#include "viewer/zoom_steps.h"

namespace {

using namespace viewer;

// The bar index of a bar command: 0 menu bar, 1 main tool bar, 2 status bar; -1 for others.
int BarIndex(UINT id) {
  // The number is also the slot handed to SetBarShown, so changing it here would read or write
  // another bar's stored option. Slot 3 is taken by the page-view pane, which OnPageView and
  // UpdatePageView address directly.
  switch (id) {
    case VIEWER_VIEW_MENU:
      return 0;
    case VIEWER_VIEW_TOOLBAR:
      return 1;
    case VIEWER_VIEW_STATUSBAR:
      return 2;
    default:
      return -1;
  }
}

// Asks isHidden rather than isVisible, because in Qt a widget inside a window that is not on
// screen is not visible even though nobody hid it. A null widget counts as not shown.
bool Shown(const QWidget* widget) {
  return widget && !widget->isHidden();
}

}  // namespace

// The table is built once, on the first call, and chained to DisplayModesMap. Ranges whose two
// ends are equal serve the handlers that take the command id, letting one method handle several
// commands.
const ui::MessageMap& Viewer::ViewCommandsMap() {
  static const auto map =
      ui::MessageMap::For<Viewer>(DisplayModesMap())
          .CommandRange(VIEWER_VIEW_MENU, VIEWER_VIEW_MENU, &Viewer::ToggleBar)
          .CommandRange(VIEWER_VIEW_TOOLBAR, VIEWER_VIEW_TOOLBAR, &Viewer::ToggleBar)
          .CommandRange(VIEWER_VIEW_STATUSBAR, VIEWER_VIEW_STATUSBAR, &Viewer::ToggleBar)
          .Update(VIEWER_VIEW_MENU, &Viewer::OnUpdateBar)
          .Update(VIEWER_VIEW_TOOLBAR, &Viewer::OnUpdateBar)
          .Update(VIEWER_VIEW_STATUSBAR, &Viewer::OnUpdateBar)
          .CommandRange(VIEWER_VIEW_HISTOGRAM, VIEWER_VIEW_HISTOGRAM, &Viewer::OnToggleToolPane)
          .CommandRange(VIEWER_VIEW_SURVEYWINDOW, VIEWER_VIEW_SURVEYWINDOW,
                        &Viewer::OnToggleToolPane)
          .Command(VIEWER_VIEW_MAGNIFYINGGLASS, &Viewer::OnMagnifier)
          .Update(VIEWER_VIEW_HISTOGRAM, &Viewer::OnUpdateToolPane)
          .Update(VIEWER_VIEW_SURVEYWINDOW, &Viewer::OnUpdateToolPane)
          .Update(VIEWER_VIEW_MAGNIFYINGGLASS, &Viewer::OnUpdateToolPane)
          .Command(VIEWER_VIEW_PROPERTIES, &Viewer::OnProperties)
          .Update(VIEWER_VIEW_PROPERTIES, &Viewer::OnUpdateProperties)
          .Command(VIEWER_VIEW_PAGEVIEW, &Viewer::OnPageView)
          .Update(VIEWER_VIEW_PAGEVIEW, &Viewer::OnUpdatePageView)
          .Command(PREVIEW_BAR, &Viewer::OnPreviewBar)
          .Update(PREVIEW_BAR, &Viewer::OnUpdatePreviewBar)
          .Command(VIEWER_VIEW_CAPTIONS, &Viewer::OnEditCaptions)
          .Command(VIEWER_SHOWCAPTIONS, &Viewer::OnShowCaptions)
          .Update(VIEWER_VIEW_CAPTIONS, &Viewer::OnUpdateCaptions)
          .Update(VIEWER_SHOWCAPTIONS, &Viewer::OnUpdateCaptions)
          .Command(VIEWER_VIEW_SAVEWNDPOS, &Viewer::OnSaveWindowPosition)
          .Update(VIEWER_VIEW_SAVEWNDPOS, &Viewer::OnUpdateSaveWindowPosition)
          .Command(VIEW_COLORMGT_TOGGLE, &Viewer::OnColorManagementToggle)
          .Command(VIEWER_TOOLS_OPTIONS, &Viewer::OnToolsOptions)
          .Update(VIEWER_TOOLS_OPTIONS, &Viewer::OnUpdateToolsOptions);
  return map;
}

// An installed screenDepth_ callback takes precedence over the real screen's depth.
int Viewer::ScreenBitDepth() const {
  return screenDepth_ ? screenDepth_() : imaging::ScreenBitsPerPixel();
}

// ---------------------------------------------------------------- the three bars

QWidget* Viewer::BarOf(int bar) const {
  // Takes the numbers BarIndex gives. Its -1 ends in null here, which makes ToggleBar return
  // before -1 can reach SetBarShown.
  switch (bar) {
    case 0:
      return menuBar_;
    case 1:
      return mainToolBar_;
    case 2:
      return statusBar_;
    default:
      return nullptr;
  }
}

void Viewer::ToggleBar(UINT id) {
  QWidget* bar = BarOf(BarIndex(id));
  if (editMode_ || !bar) return;
  const bool show = bar->isHidden();
  if (IsFullScreen()) {
    // Full screen changes only what is shown: windowed, the bars come back after their options.
    bar->setVisible(show);
    return;
  }
  // Copied out of the options so that the access ends with the block below, before the bar changes
  // and the window is resized.
  bool autoSize = false;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    access->SetBarShown(BarIndex(id), show ? 1 : 0);
    autoSize = access->autoSizeWindow != 0;
  }
  bar->setVisible(show);
  // Comes after the bar has changed, since the bar's height alters the room left for the image. A
  // maximized window keeps its size.
  if (autoSize && !isMaximized()) AutoSizeToImage();
}

void Viewer::OnUpdateBar(ui::CmdUI& cmd) {
  cmd.SetCheck(Shown(BarOf(BarIndex(cmd.Id()))) ? 1 : 0);
}

// ---------------------------------------------------------------- the tool panes

void Viewer::OnToggleToolPane(UINT id) {
  const bool histogram = id == VIEWER_VIEW_HISTOGRAM;
  // Both panes are held as their common base type, because the conditional expressions below
  // cannot mix two unrelated pointer types.
  CPicoraDockingControlBar* const histogramBar = histogramPane_;
  CPicoraDockingControlBar* const navigatorBar = navigatorPane_;
  CPicoraDockingControlBar* pane = histogram ? histogramBar : navigatorBar;
  CPicoraDockingControlBar* other = histogram ? navigatorBar : histogramBar;
  if (!pane) return;
  // The reload test below looks at the pane after this call, so closing a pane does not reload. On
  // a 16-bit screen, opening the histogram while the navigator is hidden reloads the picture;
  // opening the navigator next does not, as the histogram is already shown.
  ShowPane(pane, pane->isHidden(), false, true);
  // Below 24 bits the view decodes at the screen's depth unless one of the two panes shows:
  // the first of them to open has the picture decoded again at full depth.
  if (Shown(pane) && ScreenBitDepth() < 24 && !Shown(other) && !editMode_ &&
      history_.GetUndoCount() == 0 && GetCurrentImage())
    SendCommand(VIEWER_VIEW_RELOAD);
  // Must follow ShowPane: GiveHistogramImage returns at once while the histogram is not visible,
  // so an earlier call would leave a newly opened pane without its image.
  if (histogram)
    GiveHistogramImage();
  else
    RefreshNavigator();
}

void Viewer::OnMagnifier() {
  plugins::Image* image = GetCurrentImage();
  if (editMode_ || !image || !view_ || !view_->GetImage() || !magnifierPane_) return;
  // Done before the pane changes, and on closing as well as on opening.
  EnsureFullResolution(*image, -1, false, false);
  ShowPane(magnifierPane_, magnifierPane_->isHidden(), false, true);
}

void Viewer::OnUpdateToolPane(ui::CmdUI& cmd) {
  cmd.SetCheck(Shown(GetPaneBar(cmd.Id())) ? 1 : 0);
  cmd.Enable(!IsPlugInViewActive());
}

// ---------------------------------------------------------------- properties and page view

void Viewer::OnProperties() {
  if (editMode_ || !propertiesPane_) return;
  ShowPane(propertiesPane_, propertiesPane_->isHidden(), false, true);
}

void Viewer::OnUpdateProperties(ui::CmdUI& cmd) {
  cmd.SetCheck(Shown(propertiesPane_) ? 1 : 0);
  cmd.Enable(GetCurrentItem() != nullptr);
}

void Viewer::OnPageView() {
  if (editMode_ || IsSlideShowRunning() || !pageViewPane_) return;
  const bool show = pageViewPane_->isHidden();
  // Stored before UpdatePageView runs, because that method reads slot 3 back when it loads a new
  // item. With the old 0 still there it would hide the pane just opened.
  if (parts_.options) parts_.options->GetViewerOptions().Access()->SetBarShown(3, show ? 1 : 0);
  ShowPane(pageViewPane_, show, false, false);
  if (show) UpdatePageView();
}

void Viewer::OnUpdatePageView(ui::CmdUI& cmd) {
  plugins::Image* image = GetCurrentImage();
  // Without an image the command's state is left untouched, neither enabled nor disabled here.
  if (!image) return;
  const bool usable = image->IsMultiPage() && !IsSlideShowRunning() && !IsPlugInViewActive();
  cmd.Enable(usable);
  cmd.SetCheck(usable && Shown(pageViewPane_) ? 1 : 0);
}

void Viewer::UpdatePageView() {
  if (!pageViewPane_) return;
  plugins::Image* image = GetCurrentImage();
  // The view's shown frame wins over the image's own current page; with neither a view nor an
  // image the page is 0.
  const int page = view_ ? view_->GetShownFrame() : image ? image->GetCurrentPage() : 0;
  const DirEntryRefCountPtr item = GetCurrentItem();
  // For an item already loaded only the selection moves, so stepping through its pages neither
  // reloads the list nor changes whether the pane is shown.
  if (pageViewPane_->IsShowingItem(item)) {
    pageViewPane_->SelectPage(page);
    return;
  }
  pageViewPane_->Clear();
  const bool pages = !IsSlideShowRunning() && image && image->IsMultiPage() &&
                     !image->IsAnimated() && !IsPlugInViewActive() && !editMode_;
  if (pages) {
    bool show = true;
    // The option decides only whether the pane shows; the pages are loaded either way.
    if (parts_.options) show = parts_.options->GetViewerOptions().Access()->IsBarShown(3) != 0;
    // Shown without taking the keyboard: the picture's keys stay the viewer's at every step.
    ShowPane(pageViewPane_, show, false, false);
    pageViewPane_->Load(item);
    pageViewPane_->SelectPage(page);
  } else if (Shown(pageViewPane_)) {
    // The stored option stays as it is, so the pane returns by itself at the next multi-page
    // picture if the user had it on.
    ShowPane(pageViewPane_, false, false, false);
  }
}

// Returns 1 when the zoom was fitted again and 0 when it was left alone: outside the fit modes, or
// when the window sizes itself to the image. Without options the second case does not apply.
int Viewer::RefitAfterResize() {
  bool autoSize = false;
  if (parts_.options) autoSize = parts_.options->GetViewerOptions().Access()->autoSizeWindow != 0;
  if (!IsFitMode(zoomMode_) || autoSize) return 0;
  ApplyFitZoom();
  return 1;
}

// ---------------------------------------------------------------- edit mode's preview bar

void Viewer::OnPreviewBar() {
  if (!editMode_ || !editOperationOpen_ || !previewBar_ || !editor_ ||
      !editor_->IsPreviewBarOffered())
    return;
  // The editor shows or hides the pane through ShowEditBar and stores the group's state.
  previewBarWanted_ = previewBar_->isHidden();
  // previewBarWanted_ is set before this call, so code the editor calls back into already finds
  // the new wish.
  editor_->SetPreviewBarVisible(previewBarWanted_);
}

void Viewer::OnUpdatePreviewBar(ui::CmdUI& cmd) {
  // Repeats the conditions of OnPreviewBar, so the command is enabled exactly when choosing it
  // would act. Change both together.
  const bool offered =
      editMode_ && editOperationOpen_ && previewBar_ && editor_ && editor_->IsPreviewBarOffered();
  cmd.Enable(offered);
  cmd.SetCheck(offered && Shown(previewBar_) ? 1 : 0);
}

// ---------------------------------------------------------------- captions and placement

void Viewer::OnEditCaptions() {
  viewer::CTextOverlaysDlg dialog(viewer::kViewerCaptionSet, parts_.dataManager, RootKey(), this);
  // Any answer other than OK leaves the overlays as drawn.
  if (dialog.DoModal() == ui::IDOK) UpdateOverlays();
}

void Viewer::OnUpdateCaptions(ui::CmdUI& cmd) {
  // Both caption commands arrive here, but only the show command carries a check mark.
  if (cmd.Id() != VIEWER_SHOWCAPTIONS) return;
  viewer::CTextOverlaySettings overlays;
  overlays.Load(RootKey(), viewer::kViewerCaptionSet);
  cmd.SetCheck(overlays.IsAnyShown() ? 1 : 0);
}

void Viewer::OnShowCaptions() {
  if (editMode_) return;
  viewer::CTextOverlaySettings overlays;
  overlays.Load(RootKey(), viewer::kViewerCaptionSet);
  // With both texts empty there is nothing to switch on, so the command opens the dialog instead.
  if (overlays.header.text.empty() && overlays.footer.text.empty()) {
    OnEditCaptions();
    return;
  }
  // One value goes to both captions, so they leave here in the same state: header on and footer
  // off gives 0 and turns both off, and the next call turns both on.
  const int on = overlays.header.enabled || overlays.footer.enabled ? 0 : 1;
  overlays.SetHeaderEnabled(on);
  overlays.SetFooterEnabled(on);
  // The settings object is local, so the change must be saved before the overlays are refreshed or
  // it would be lost on return.
  overlays.Save(RootKey(), viewer::kViewerCaptionSet);
  UpdateOverlays();
}

void Viewer::OnSaveWindowPosition() {
  // In full screen the placement written below would be that of the full-screen window, so nothing
  // is toggled or saved.
  if (IsFullScreen() || !parts_.options) return;
  {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    access->autoSaveWindowPosition = access->autoSaveWindowPosition ? 0 : 1;
  }
  // Written whichever way the option was just switched, so turning it off also records the present
  // position.
  ui::SaveWindowPlacement(this, platform::HKEY_CURRENT_USER, RootKey(), kViewerPlacementValue);
}

void Viewer::OnUpdateSaveWindowPosition(ui::CmdUI& cmd) {
  if (!parts_.options) return;
  auto handle = parts_.options->GetViewerOptions();
  auto access = handle.Access();
  cmd.Enable(access->autoCenterWindow == 0);
  // Centring takes precedence: with autoCenterWindow 1 and autoSaveWindowPosition 1 the command is
  // disabled and unchecked, though the stored flag stays 1 and shows again once centring is off.
  cmd.SetCheck(access->autoCenterWindow == 0 && access->autoSaveWindowPosition ? 1 : 0);
}
