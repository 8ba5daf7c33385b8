// How an open viewer follows a change of its settings: the Options command and the
// colour-management switch, and ApplyOptions, which compares the values now in force with
// those last stored and touches only what differs, in a fixed order (caches, the view's looks,
// background, zoom mode, stacking, display mode, size, fit limits, page view, colour space,
// repaint).
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "frames/browser.h"
#include "panes/docking_control_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "ui/cmd_ui.h"
#include "viewer/page_view.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/zoom_steps.h"

namespace {

// The option pages whose change the viewer follows.
constexpr DWORD kViewerChangeMask =
    0x10 | 0x40 | 0x200 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000;
constexpr int kBackgroundChanged = 0x8000;
constexpr int kColorChanged = 0x10000;
constexpr int kZoomLock = 4;

// The values ApplyOptions compares, copied out of one COptions group by group, each under
// its group's lock.
struct AppliedValues {
  bool readAhead = true, cacheBehind = true;
  int zoomMode = 3;
  int autoShrink = 1, autoZoom = 0;
  bool alwaysOnTop = false, fullScreen = false, autoSize = false;
  int backgroundStyle = 0;
  bool showPageView = true;
  bool useGamma = false;
  double gamma = 1.0;
  bool animate = true;
  int resample = 2;
  int dither8 = 1, dither16 = 1;

  static AppliedValues Of(app::COptions& options) {
    AppliedValues v;
    {
      auto handle = options.GetViewerOptions();
      auto o = handle.Access();
      v.readAhead = o->ssReadAhead != 0;
      v.cacheBehind = o->ssCacheBehind != 0;
      v.zoomMode = o->zoomMode;
      v.autoShrink = o->autoShrink;
      v.autoZoom = o->autoZoom;
      v.alwaysOnTop = o->alwaysOnTop != 0;
      v.fullScreen = o->fullScreenMode != 0;
      v.autoSize = o->autoSizeWindow != 0;
      v.backgroundStyle = o->backgroundStyle;
      v.showPageView = o->IsBarShown(3) != 0;
    }
    auto handle = options.GetDisplayOptions();
    auto d = handle.Access();
    v.useGamma = d->useGamma != 0;
    v.gamma = d->gamma;
    v.animate = d->useImageAnimation != 0;
    v.resample = d->resampleLevel;
    v.dither8 = d->dither8;
    v.dither16 = d->dither16;
    return v;
  }
  double ViewGamma() const { return useGamma ? gamma : 1.0; }
};

bool GammaChanged(const AppliedValues& was, const AppliedValues& now) {
  return was.gamma != now.gamma || was.useGamma != now.useGamma;
}

// Frees the decoded pages of an image that is not the one on screen; the page table stays.
void FreeDecodedPages(const std::shared_ptr<plugins::Image>& image,
                      const std::shared_ptr<plugins::Image>& shown) {
  if (image && image != shown) image->Reset(false);
}

}  // namespace

void Viewer::ApplyOptions(app::COptions& old, int flags) {
  if (!parts_.options || !view_) return;
  const AppliedValues was = AppliedValues::Of(old);
  const AppliedValues now = AppliedValues::Of(*parts_.options);
  const bool gammaChanged = GammaChanged(was, now);

  if (parts_.application) parts_.application->UpdateTrayIcon();
  // The caches the options turned off go with their decoded pages.
  if (!now.cacheBehind && !items_.behind.IsEmpty()) {
    // After a reload the entry may hold the image on screen: that one keeps its pages.
    FreeDecodedPages(items_.behind.image, items_.currentImage);
    items_.behind.Discard();
  }
  if (!now.readAhead && !items_.ahead.IsEmpty()) {
    EndAheadSession();
    FreeDecodedPages(items_.ahead.image, items_.currentImage);
    items_.ahead.Discard();
  }
  view_->SetFullQuality(true);
  view_->SetGamma(now.ViewGamma());
  view_->SetAnimate(now.animate);
  if (plugins::Image* image = GetCurrentImage(); image && image->IsAnimated())
    ReloadImage(false, false);
  const int resampleBefore = view_->GetResampleMode();
  view_->SetResampleMode(now.resample);

  if (flags & kBackgroundChanged) {
    ApplyBackgroundColour();
    backgroundImage_.reset();
    if (now.backgroundStyle == 2) LoadBackgroundImage();
    view_->SetDecodePaletteFlag(now.backgroundStyle == 2 ? 1 : 0);
    view_->SetBackgroundImage(backgroundImage_);
    if (isVisible()) update();
  }
  if (gammaChanged && backgroundImage_) backgroundImage_->Reset(false);

  // Every application brings the stored zoom mode back; only a new one asks for a reload.
  zoomMode_ = now.zoomMode;
  bool reloadDue = now.zoomMode != was.zoomMode;
  if (now.dither8 != was.dither8 || now.dither16 != was.dither16) {
    view_->SetDithering(now.dither8, now.dither16);
    if (plugins::Image* image = GetCurrentImage(); image && image->GetBitsPerPixel(-1) > 8)
      reloadDue = true;
  }
  if (isVisible() && bool(windowFlags() & Qt::WindowStaysOnTopHint) != now.alwaysOnTop)
    ApplyAlwaysOnTop(now.alwaysOnTop);
  if (!isVisible()) return;

  if (now.fullScreen != was.fullScreen) SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
  if (!IsFullScreen() && !isMaximized() && now.autoSize && !was.autoSize &&
      zoomMode_ != kZoomLock && !IsPanLocked())
    AutoSizeToImage();
  bool repaint = false;
  if (gammaChanged) {
    view_->SetGamma(now.ViewGamma());
    repaint = true;
  }
  if (now.autoShrink != was.autoShrink || now.autoZoom != was.autoZoom) {
    FreeDecodedPages(items_.ahead.image, items_.currentImage);
    if (viewer::IsFitMode(zoomMode_)) SendCommand(viewer::VIEWER_ZOOM_AUTO);
  }
  UpdateStatusBar();
  UpdateTitle();
  if (now.showPageView != was.showPageView) {
    if (pageViewPane_) ShowPane(pageViewPane_, now.showPageView, false, false);
    ReloadAfterOptions();
  } else if (reloadDue) {
    ReloadAfterOptions();
  }
  if ((flags & kColorChanged) && parts_.colorManager && parts_.colorManager->IsEnabledForViewer())
    parts_.colorManager->CreateImageColorSpace(GetCurrentImage());
  if (view_->GetResampleMode() != resampleBefore || (flags & kColorChanged) || repaint)
    view_->update();
}

void Viewer::ReloadAfterOptions() {
  if (!editMode_ && GetCurrentImage()) ReloadImage(true, true);
  FreeDecodedPages(items_.ahead.image, items_.currentImage);
}

void Viewer::LoadBackgroundImage() {
  backgroundImage_.reset();
  if (!parts_.options) return;
  std::string path;
  {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    if (access->backgroundStyle != 2) return;
    path = access->GetBackgroundImage();
  }
  // A tile whose file has gone leaves the colour; the option stays as the user set it, so
  // that the tile comes back with the file.
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(path, error))
    backgroundImage_ = std::make_shared<plugins::Image>(path.c_str());
}

// ---------------------------------------------------------------- the Options command

void Viewer::OnToolsOptions() {
  if (editMode_ || !parts_.options || !parts_.application) return;
  app::COptions& options = *parts_.options;
  options.SaveAll();
  const bool advancing = IsSlideShowRunning();
  StopSlideShow();
  // What is stored now is what ApplyOptions compares with.
  auto snapshot = std::make_unique<app::COptions>(RootKey());
  OptionsDialogRequest request;
  request.options = &options;
  request.dataManager = parts_.dataManager;
  request.fromBrowser = false;
  const OptionsDialogResult answer = parts_.application->RunOptionsDialog(request);
  const DWORD mask = answer.mask;
  if (answer.answer == ui::IDOK) {
    if (pairedBrowser_) {
      pairedBrowser_->ApplyChangedOptions(mask);
      BrowserOptionsChangedEvent changed;
      changed.code = kBrowserEventOptionsChanged;
      changed.mask = mask;
      changed.options = &options;
      changed.browser = pairedBrowser_;
      pairedBrowser_->NotifyObservers(&changed);
    }
    if (mask & kViewerChangeMask) ApplyOptions(*snapshot, int(mask));
    snapshot.reset();
    options.SaveAll();
  }
  if (advancing) StartSlideShow();
}

void Viewer::OnUpdateToolsOptions(ui::CmdUI& cmd) {
  cmd.Enable(!editMode_);
}

// ---------------------------------------------------------------- colour management

void Viewer::OnColorManagementToggle() {
  if (!parts_.options || !parts_.colorManager) return;
  {
    auto handle = parts_.options->GetColorMgtOptions();
    if (handle.Access()->inputProfile.empty()) return;
  }
  app::COptions snapshot(RootKey());
  {
    auto handle = parts_.options->GetColorMgtOptions();
    auto access = handle.Access();
    access->enabled = access->enabled ? 0 : 1;
  }
  if (pairedBrowser_) {
    pairedBrowser_->ApplyChangedOptions(kColorChanged);
    BrowserOptionsChangedEvent changed;
    changed.code = kBrowserEventOptionsChanged;
    changed.mask = kColorChanged;
    changed.options = parts_.options;
    changed.browser = pairedBrowser_;
    pairedBrowser_->NotifyObservers(&changed);
  }
  ApplyOptions(snapshot, kColorChanged);
  if (editMode_ && parts_.colorManager->IsEnabled())
    parts_.colorManager->CreateImageColorSpace(GetCurrentImage());
}
