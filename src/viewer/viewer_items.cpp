// The viewer's item list: how a list arrives (from a browser, an open request, a followed
// folder), showing an item, removing items, and the title and status bar that describe the
// item on screen. The rules of the list itself live in viewer_navigation.cpp; the commands
// that step through it and the auto advance in viewer_slide_show.cpp.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "foundation/util/format_helpers.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_ref_table.h"
#include "model/item_sort.h"
#include "panes/docking_control_bar.h"
#include "panes/status_bar.h"
#include "platform/file_lease.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "plugins/view/plugin_view.h"
#include "resources/strings.h"
#include "ui/frame/window_placement.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "viewer/image_view_wnd.h"
#include "viewer/page_view.h"
#include "viewer/text_overlays.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/vimage_view.h"
#include "viewer/zoom_steps.h"

namespace {

// The thumbnail the catalog stores for the item as a bitmap of its own; null without one.
plugins::OwnedBitmap StoredThumbnailBitmap(const DirEntryRefCountPtr& item) {
  imaging::SharedDib* stored = nullptr;
  if (!item || !item->GetStoredThumbnail(item, stored) || !stored) return nullptr;
  plugins::OwnedBitmap bitmap(stored->dib.ToDIBSection());
  stored->Release();
  return bitmap;
}

constexpr UINT kStringLoadedIn = 956;
constexpr UINT kStringLoadTimeWidest = 962;
constexpr UINT kStringSaveChanges = 721;
constexpr UINT kStringSaveChangesCaption = 722;
constexpr UINT kStringImagesNotFound = 1511;
constexpr UINT kStringError = 647;

constexpr int kPaneImageNumber = 0;
constexpr int kPaneFileName = 1;
constexpr int kPaneFileSize = 2;
constexpr int kPaneDimensions = 3;
constexpr int kPaneDate = 4;
constexpr int kPaneZoom = 5;
constexpr int kPaneLoadTime = 6;
constexpr int kPaneDescription = 7;

// Open flags of an item's image: 2 makes a protected archive member fail instead of asking
// for its password.
constexpr int kOpenQuiet = 2;

int TextWidth(const QFontMetrics& metrics, const std::string& text) {
  return metrics.horizontalAdvance(QString::fromStdString(text));
}

std::string FileTitle(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  foundation::CutAtCharBoundary(title, 260);
  return title;
}

std::string ExtensionOf(const std::string& path) {
  const std::string name = FileTitle(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// ---------------------------------------------------------------- settings

viewer::ItemSettings Viewer::ReadItemSettings() const {
  viewer::ItemSettings s;
  if (!parts_.options) return s;
  {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    if (const app::CViewerOptions* o = access.Get()) {
      s.flipDelay = o->ssFlipDelay;
      s.wrap = o->ssWrap != 0;
      s.sequenceMode = o->ssSequenceMode;
      s.autoStart = o->ssAuto;
      s.autoFlipReady = o->autoFlipReady != 0;
      s.playAudio = o->ssPlayAudio != 0;
      s.readAhead = o->ssReadAhead != 0;
      s.cacheBehind = o->ssCacheBehind != 0;
      s.stickyZoom = o->stickyZoom != 0;
      s.zoomMode = o->zoomMode;
      s.autoShrink = o->autoShrink != 0;
      s.autoSizeWindow = o->autoSizeWindow != 0;
      s.fullScreenMode = o->fullScreenMode != 0;
      s.alwaysOnTop = o->alwaysOnTop != 0;
      s.showPlaceHolder = o->showPlaceHolder != 0;
      s.showFullPath = o->showFullPath != 0;
      s.showPageView = o->showPageView != 0;
      s.syncShowNewImmediately = o->syncShowNewImmed != 0;
      s.syncIgnoreOpen = o->syncIgnoreOpen != 0;
      s.syncSort = o->syncSort != 0;
    }
  }
  auto handle = parts_.options->GetDisplayOptions();
  auto access = handle.Access();
  if (const app::CDisplayOptions* d = access.Get()) {
    s.dither8 = d->dither8;
    s.dither16 = d->dither16;
    s.gamma = d->useGamma ? d->gamma : 1.0;
  }
  return s;
}

void Viewer::SetFullScreenOption(bool on) {
  if (!parts_.options) return;
  auto handle = parts_.options->GetViewerOptions();
  auto access = handle.Access();
  access->fullScreenMode = on ? 1 : 0;
}

// ---------------------------------------------------------------- what others read

DirEntryRefCountPtr Viewer::GetCurrentItem() const {
  return items_.CurrentItem();
}

plugins::Image* Viewer::GetCurrentImage() const {
  return items_.currentImage.get();
}

plugins::Image* Viewer::GetAheadImage() const {
  return items_.ahead.image.get();
}

bool Viewer::IsCurrentDecodingBands() const {
  return items_.currentImage && items_.currentImage->IsDecoding();
}

void Viewer::StopCurrentBandDecode() {
  if (IsCurrentDecodingBands()) items_.currentImage->EndProgressiveDecode(false);
}

POINT Viewer::GetViewCentre() const {
  if (!view_) return {0, 0};
  const POINT scroll = view_->GetScrollPos();
  const double zoom = view_->GetZoom() > 0 ? view_->GetZoom() : 1.0;
  return {LONG(std::lround((scroll.x + view_->width() / 2.0) / zoom)),
          LONG(std::lround((scroll.y + view_->height() / 2.0) / zoom))};
}

void Viewer::SetRandomSeedForTest(UINT seed) {
  items_.seedSource = [seed] { return seed; };
}

void Viewer::ScrollViewToOrigin() {
  if (!view_) return;
  POINT origin{0, 0};
  view_->SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, reinterpret_cast<LPARAM>(&origin));
}

// ---------------------------------------------------------------- arrival of a list

bool Viewer::SetItems(const CDirRefTable& items, int startIndex, bool openInEditMode,
                      bool replace) {
  // A list that replaces the shown picture asks about its unsaved edits first.
  bool cancelled = false;
  if (replace && items_.Count() > 0 && (!ConfirmDiscardEdits(&cancelled) || cancelled))
    return false;
  items_.random.Discard();
  if (replace) {
    if (view_) view_->SetImage(nullptr, plugins::kNoRepaint);
    items_.Clear();
    // A new list is read ahead forwards, as an emptied viewer's is.
    stepDirection_ = viewer::kStepForward;
  }
  for (const DirEntryRefCountPtr& item : items)
    if (item) items_.items.push_back(item);
  // A start past the end would show nothing and leave every command aimed at no item: the
  // last item is shown instead.
  items_.openInEditMode = openInEditMode;
  items_.current = std::clamp(startIndex, 0, std::max(0, items_.Count() - 1));
  if (items_.Count() == 0) {
    UpdateTitle();
    UpdateStatusBar();
    return true;
  }
  const bool shown = ShowImage(items_.current, false);
  // A list opened for editing goes straight into the editor, when the program has one.
  if (shown && openInEditMode && !editMode_) EnterEditMode();
  return shown;
}

void Viewer::CollectOpenEntries(const std::string& path, bool viewAll, CDirRefTable& entries,
                                int& requestedAt) {
  requestedAt = -1;
  DataManager* hub = parts_.dataManager;
  if (!hub || path.empty()) return;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  // A path whose full form names no file is passed over without a word.
  if (error || !full.has_filename()) return;
  DirEntryRefCountPtr requested = hub->GetItem(full.lexically_normal().string());
  if (!requested) return;
  CDirRefTable listed;
  if (viewAll) {
    EnumerateFolderArgs args;
    args.quiet = true;
    args.includeArchives = false;
    hub->EnumerateFolder(full.parent_path().string(), nullptr, listed, args);
    std::erase_if(listed, [&](const DirEntryRefCountPtr& item) {
      return !item || (item != requested &&
                       (item->IsFolder() || !plugins::Image::CanDecodeExtension(item->GetPath())));
    });
    SortItems(listed, hub, 1, kSortFieldName, false, false, true, false);
  }
  if (std::find(listed.begin(), listed.end(), requested) == listed.end())
    listed.insert(listed.begin(), requested);
  for (const DirEntryRefCountPtr& item : listed) {
    if (item != requested && !plugins::Image::CanDecodeExtension(item->GetPath())) continue;
    if (item == requested && requestedAt < 0) requestedAt = int(entries.size());
    entries.push_back(item);
  }
}

bool Viewer::OpenFiles(const ViewerOpenRequest& request) {
  const int mode = std::clamp(request.addToList, 0, 3);
  // Files that replace the list ask about the shown picture's unsaved edits first.
  bool cancelled = false;
  if (mode == viewer::kOpenReplace && items_.Count() > 0 &&
      (!ConfirmDiscardEdits(&cancelled) || cancelled))
    return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (mode == viewer::kOpenReplace) ClearItems();
  const bool viewAll = request.options & ViewerOpenRequest::kViewFolder;
  CDirRefTable entries;
  int focus = -1;
  for (int i = 0; i < int(request.files.size()); ++i) {
    const int before = int(entries.size());
    int requestedAt = -1;
    CollectOpenEntries(request.files[i], viewAll, entries, requestedAt);
    if (i == request.focus && int(entries.size()) > before)
      focus = requestedAt >= 0 ? requestedAt : before;
  }
  const int index = items_.Insert(mode, entries, focus);
  stepDirection_ = viewer::kStepForward;
  bool shown = false;
  if (items_.Count() > 0) {
    shown = ShowImage(index, true);
    if (shown) {
      raise();
      activateWindow();
    }
  }
  const viewer::ItemSettings s = ReadItemSettings();
  if (s.autoStart == 2 && items_.Count() > 1) StartSlideShow();
  update();
  QApplication::restoreOverrideCursor();
  return shown;
}

void Viewer::UpdateFromFolderSync(const CDirRefTable* listing) {
  if (!listing) return;
  const bool wasRunning = autoAdvanceRunning_;
  if (wasRunning) StopSlideShow();
  const viewer::ItemSettings s = ReadItemSettings();

  // Items whose files went away leave the list, the current one through the usual removal.
  for (int i = items_.Count() - 1; i >= 0; --i) {
    const DirEntryRefCountPtr& item = items_.items[i];
    if (item && item->Exists(true)) continue;
    if (i == items_.current) {
      RemoveCurrentItem(false);
    } else {
      if (items_.ahead.index == i) items_.ahead.Discard();
      items_.RemoveAt(i);
    }
  }
  const int countBefore = items_.Count();
  const bool emptyBefore = countBefore == 0;

  std::unordered_set<std::string> listed;
  for (const DirEntryRefCountPtr& item : items_.items)
    if (item) listed.insert(item->GetPath());
  DirEntryRefCountPtr firstNew;
  for (const DirEntryRefCountPtr& item : *listing) {
    if (!item) continue;
    const std::string path = item->GetPath();
    if (listed.count(path)) continue;
    // A file still being written is taken once a later listing finds it closed.
    if (s.syncIgnoreOpen && platform::IsFileOpenForWriting(path)) continue;
    listed.insert(path);
    items_.items.push_back(item);
    if (!firstNew) firstNew = item;
  }
  int firstNewIndex = firstNew ? items_.IndexOf(firstNew) : -1;
  if (s.syncSort && firstNew) {
    // The shown file stays current through the sort, so that what a command acts on is
    // what is on screen.
    items_.SortKeepingPlaces([this](CDirRefTable& table) {
      SortItems(table, parts_.dataManager, 1, kSortFieldName, false, false, true, false);
    });
    firstNewIndex = items_.IndexOf(firstNew);
  }
  items_.current = std::clamp(items_.current, 0, std::max(0, items_.Count() - 1));
  if (firstNewIndex > items_.LastIndex()) firstNewIndex = items_.LastIndex();
  if (items_.Count() != countBefore) {
    items_.random.Discard();
    if (items_.Count() > 0) items_.BuildRandomOrder();
  }
  if (firstNewIndex >= 0 && (s.syncShowNewImmediately || emptyBefore)) {
    ShowImage(firstNewIndex, true);
  } else {
    if (s.readAhead) items_.ahead.Discard();
    if (s.cacheBehind) items_.behind.Discard();
  }
  UpdateStatusBar();
  if (wasRunning) StartSlideShow();
}

// ---------------------------------------------------------------- showing an item

std::shared_ptr<plugins::Image> Viewer::OpenItemImage(int index, int openFlags) {
  const DirEntryRefCountPtr item = DirRefTableGetAt(items_.items, index);
  if (!item) return {};
  std::shared_ptr<plugins::Image> image(item->GetImage(true, openFlags));
  return image;
}

bool Viewer::ShowImage(int index, bool reload) {
  bool cancelled = false;
  if (!ConfirmDiscardEdits(&cancelled)) return false;
  KillTimer(kNavigatorTimer);
  const viewer::ItemSettings s = ReadItemSettings();
  index = std::clamp(index, 0, std::max(0, items_.LastIndex()));

  // The image leaves the view. A decode thread that does not stop in time keeps working in
  // it alone; such an image is never kept, since it is not complete and not ours to read.
  bool currentComplete = false;
  if (view_) {
    view_->StopBackgroundDecode();
    const bool busy = view_->IsDecodeThreadRunning();
    currentComplete = !busy && viewer::IsPageComplete(items_.currentImage.get());
    if (items_.currentImage && !busy) TakePanPoint();
    // An edit's result shown in place of the file's picture is a full-size copy of the
    // view's own: it ends on the releaser's thread, its pages kept until then.
    std::shared_ptr<plugins::Image> edited;
    if (!busy && view_->GetImage() && view_->GetImage() != items_.currentImage)
      edited = view_->GetImage();
    if (view_->GetImage())
      view_->SetImage(
          nullptr, plugins::kNoRepaint | (currentComplete || edited ? plugins::kKeepOldPages : 0u));
    shownReleaser_.Release(std::move(edited));
  } else {
    currentComplete = viewer::IsPageComplete(items_.currentImage.get());
  }

  const int previous = items_.current;
  std::shared_ptr<plugins::Image> leaving = std::move(items_.currentImage);
  items_.currentImage.reset();
  if (reload) {
    items_.ahead.Discard();
    KeepBehindImage(previous, std::move(leaving), currentComplete);
    items_.currentImage = OpenItemImage(index, 0);
  } else if (index == items_.behind.index && index != previous) {
    items_.ahead.Discard();
    std::shared_ptr<plugins::Image> cached = std::move(items_.behind.image);
    items_.behind.Discard();
    if (currentComplete && leaving) {
      items_.behind.index = previous;
      items_.behind.image = std::move(leaving);
    }
    items_.currentImage = std::move(cached);
  } else if (index == items_.ahead.index && index != previous) {
    KeepBehindImage(previous, std::move(leaving), currentComplete);
    items_.currentImage = std::move(items_.ahead.image);
    items_.ahead.Discard();
  } else if (index != previous) {
    items_.ahead.Discard();
    KeepBehindImage(previous, std::move(leaving), currentComplete);
    items_.currentImage = OpenItemImage(index, kOpenQuiet);
  } else {
    items_.currentImage = std::move(leaving);
  }
  items_.current = index;

  if (!items_.currentImage) items_.currentImage = OpenItemImage(index, 0);
  // A file that is there but cannot be decoded is shown with its error text; only an image
  // that cannot be had at all, or whose file is gone, is an error here.
  const DirEntryRefCountPtr shown = items_.CurrentItem();
  if (!items_.currentImage ||
      (shown && !shown->Exists(true) && !items_.currentImage->EnsureOpen())) {
    items_.currentImage.reset();
    UpdateTitle();
    UpdateStatusBar();
    QWidget* owner = this;
    if (pairedBrowser_ && pairedBrowser_->GetFrameWnd()) owner = pairedBrowser_->GetFrameWnd();
    ui::MessageBox(owner, resources::LoadString(kStringImagesNotFound),
                   resources::LoadString(kStringError), ui::MB_OK);
    return false;
  }

  ReadAhead();

  bool result;
  if (ShowInPlugInView()) {
    UpdateTitle();
    if (view_) view_->SetImage(nullptr, plugins::kNoRepaint);
    result = DisplayCurrentMedia();
  } else {
    result = DisplayCurrentImage();
  }

  // Without wrap the auto advance ends once the last item of its order is on screen.
  if (autoAdvanceRunning_ && !s.wrap) {
    bool atEnd = false;
    switch (s.sequenceMode) {
      case 1:
        atEnd = items_.current == 0;
        break;
      case 2:
        atEnd = items_.RandomPosition() == items_.LastIndex();
        break;
      default:
        atEnd = items_.current == items_.LastIndex();
        break;
    }
    if (atEnd) StopSlideShow();
  }
  if (autoAdvanceRunning_ && items_.currentImage && !(view_ && view_->IsDecodeThreadRunning()))
    SetTimer(kAutoAdvanceTimer, UINT(std::max(1, s.flipDelay)));

  // A sticky zoom mode is applied to every image, as its command would.
  if (zoomMode_ != viewer::kZoomLock && s.stickyZoom && !IsPanLocked()) {
    switch (s.zoomMode) {
      case viewer::kZoomActualSize:
        OnZoom100();
        break;
      case viewer::kZoomFitWidth:
        OnZoomFit(viewer::VIEWER_ZOOM_WIDTH);
        break;
      case viewer::kZoomFitHeight:
        OnZoomFit(viewer::VIEWER_ZOOM_HEIGHT);
        break;
      case viewer::kZoomFitImage:
        OnZoomFit(viewer::VIEWER_ZOOM_AUTO);
        break;
      case viewer::kZoomLock:
        OnZoomLock();
        break;
      default:
        break;
    }
  }
  if (s.showPageView) UpdatePageView();
  if (viewer::IsFitMode(zoomMode_)) {
    refitPending_ = true;
    OnImageWindowResized();
  }
  return result;
}

void Viewer::OnImageWindowResized() {
  // The first picture arrives before the frame is laid out: its fit is made again here,
  // once the image window knows its size, and after every later resize.
  if (!view_ || !imageWnd_ || !view_->GetImage()) return;
  // An auto-sized window was sized around the fitted picture already; one the user sized or
  // maximised fits the picture to its image window.
  const bool autoSize = ReadItemSettings().autoSizeWindow;
  if (viewer::IsFitMode(zoomMode_) && (!autoSize || isMaximized() || !IsOwnGeometry())) {
    sizing_ = true;
    ApplyFitZoom();
    sizing_ = false;
  } else {
    view_->Layout();
  }
  UpdateStatusBar();
}

bool Viewer::ShowInPlugInView() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (plugInView_ && item && !editMode_ &&
      plugInView_->CanShow(item->GetName(), item->IsFolder(), true)) {
    const int result = plugInView_->Show(item, items_.currentImage.get(), [&](std::string& path) {
      return item->GetLocalPath(path, true, {}, 0);
    });
    if (result == 0) {
      if (!items_.pluginViewShown) {
        // The tools of a picture go while media shows, and come back after it.
        CPicoraDockingControlBar* bars[] = {magnifierPane_, histogramPane_, navigatorPane_};
        for (int i = 0; i < 3; ++i) {
          items_.pluginHidBars[i] = bars[i] && !bars[i]->isHidden();
          if (items_.pluginHidBars[i]) ShowPane(bars[i], false, false, false);
        }
      }
      items_.pluginViewShown = true;
      if (view_) view_->hide();
      LayoutPlugInView();
      plugInView_->show();
      plugInView_->raise();
      return true;
    }
  }
  if (items_.pluginViewShown || (plugInView_ && plugInView_->HoldsItem())) {
    items_.pluginViewShown = false;
    if (plugInView_) {
      plugInView_->Clear();
      plugInView_->hide();
    }
    if (view_) view_->show();
    if (imageWnd_) imageWnd_->update();
    CPicoraDockingControlBar* bars[] = {magnifierPane_, histogramPane_, navigatorPane_};
    for (int i = 0; i < 3; ++i)
      if (items_.pluginHidBars[i] && bars[i]) ShowPane(bars[i], true, false, false);
  }
  return false;
}

bool Viewer::IsPlugInViewActive() const {
  return plugInView_ && plugInView_->HoldsItem();
}

void Viewer::LayoutPlugInView() {
  if (plugInView_ && imageWnd_) plugInView_->setGeometry(imageWnd_->rect());
}

bool Viewer::DisplayCurrentMedia() {
  const viewer::ItemSettings s = ReadItemSettings();
  refitPending_ = false;
  UpdateTitle();
  if (items_.firstShow && !s.fullScreenMode) {
    RestorePlacement(RootKey(), kViewerPlacementValue, ui::SW_SHOWMAXIMIZED);
    items_.placementRestored = true;
  }
  if (!items_.currentImage) return false;
  ApplyDisplayMode(s);
  if (s.autoSizeWindow && !isMaximized() && !IsFullScreen())
    AutoSizeToImage();
  else if (!isVisible())
    show();
  statusBar_->EnablePaneProgressBar(kPaneLoadTime, 0);
  UpdateOverlays();
  UpdateStatusBar();
  BrowserItemEvent event;
  event.code = kBrowserEventCurrentItemChanged;
  event.item = GetCurrentItem();
  NotifyObservers(&event);
  return true;
}

void Viewer::ApplyDisplayMode(const viewer::ItemSettings& s) {
  if (isMinimized()) showNormal();
  // A screen change left full screen to be taken again; otherwise the window takes the mode
  // the option asks.
  if (fullScreenPending_ && s.fullScreenMode)
    SetFullScreen(true);
  else if (IsFullScreen() != s.fullScreenMode)
    SetFullScreen(s.fullScreenMode);
  fullScreenPending_ = false;
  items_.firstShow = false;
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != s.alwaysOnTop)
    ApplyAlwaysOnTop(s.alwaysOnTop);
}

bool Viewer::DisplayCurrentImage() {
  const viewer::ItemSettings s = ReadItemSettings();
  refitPending_ = false;
  UpdateTitle();
  if (!view_) return false;
  view_->SetDithering(s.dither8, s.dither16);
  view_->SetGamma(s.gamma);

  // The first display restores the saved placement (maximised when none is saved).
  bool maximizedByPlacement = false;
  if (items_.firstShow && !s.fullScreenMode && !items_.placementRestored) {
    maximizedByPlacement = RestorePlacement(RootKey(), kViewerPlacementValue,
                                            ui::SW_SHOWMAXIMIZED) == ui::SW_SHOWMAXIMIZED;
    items_.placementRestored = true;
  }
  const bool panLock = IsPanLocked();
  if (!panLock) ScrollViewToOrigin();
  if (!items_.currentImage) return false;

  plugins::Image& image = *items_.currentImage;
  // The catalog's thumbnail stands in while the picture itself decodes.
  const bool placeholder =
      s.showPlaceHolder && !items_.openInEditMode && image.GetCurrentPage() == 0;
  view_->SetPlaceholder(placeholder ? StoredThumbnailBitmap(items_.CurrentItem()) : nullptr, 2);
  const bool animated = image.IsAnimated();
  items_.shownAnimated = animated;
  items_.shownPages = image.GetPageCount();
  // The magnifier shows the image's own pixels.
  if (magnifierPane_ && magnifierPane_->isVisible()) EnsureFullResolution(image, -1, false, false);
  view_->SetImage(items_.currentImage, plugins::kNoRepaint, animated ? -1 : image.GetCurrentPage());

  ApplyDisplayMode(s);
  if (!panLock && viewer::IsFitMode(zoomMode_))
    ApplyFitZoom();
  else if (!panLock && zoomMode_ == viewer::kZoomActualSize)
    SetZoomFactor(1.0, false);
  else
    // The kept factor: a bitmap decoded smaller than it needs is decoded again.
    SetZoomFactor(view_->GetZoom(), false);
  const bool fullDepth = (histogramPane_ && histogramPane_->isVisible()) ||
                         (navigatorPane_ && navigatorPane_->isVisible());
  view_->SetMatchScreen(!fullDepth);

  // The view's thread decodes what is not complete; a decode session the read-ahead began
  // and left open goes on where it stopped.
  bool decodeStarted = false;
  if (!image.IsPageDecoded()) {
    view_->StartBackgroundDecode(0, -1);
    decodeStarted = true;
  }
  // Sized to the image in a window of its own; shown as placed otherwise.
  if (s.autoSizeWindow && !isMaximized() && !IsFullScreen() && !maximizedByPlacement)
    AutoSizeToImage();
  else if (!isVisible())
    show();
  view_->Layout();
  view_->update();
  if (panLock) RecentreOnPanPoint();
  // The view draws through the colour space of this picture's profile.
  if (app::CPicoraColorManager* colors = GetColorManager(); colors && colors->IsEnabledForViewer())
    colors->CreateImageColorSpace(&image);
  if (decodeStarted) SetTimer(kDecodePriorityTimer, 0);
  UpdateStatusBar();
  PlaySlideSound(s);
  return true;
}

// ---------------------------------------------------------------- items leaving

void Viewer::DropEditsOfLeavingPicture() {
  // What asked about them has asked; a picture that left never hands its edits to the next,
  // whose save question would name the wrong file.
  if (editMode_) return;
  history_.Clear();
  modified_ = false;
}

void Viewer::RemoveCurrentItem(bool clearWhenEmpty) {
  DropEditsOfLeavingPicture();
  if (view_) view_->SetImage(nullptr, plugins::kNoRepaint);
  if (items_.currentImage) items_.currentImage->Reset(true);
  items_.currentImage.reset();
  items_.RemoveAt(items_.current);
  UpdateStatusBar();
  UpdateTitle();
  if (items_.Count() > 0) {
    ShowImage(items_.current, false);
    return;
  }
  if (!clearWhenEmpty) return;
  ClearItems();
  if (IsFullScreen()) {
    // The next image shown returns to full screen.
    SetFullScreen(false);
    SetFullScreenOption(true);
  } else if (ReadItemSettings().autoSizeWindow && !isMaximized()) {
    AutoSizeToImage();
  }
}

void Viewer::ClearItems() {
  DropEditsOfLeavingPicture();
  if (view_) {
    view_->StopBackgroundDecode();
    view_->SetImage(nullptr, plugins::kNoRepaint);
    if (zoomMode_ != viewer::kZoomLock && !IsPanLocked()) view_->SetZoom(1.0);
  }
  aheadDecoder_.reset();
  StopSlideShow();
  items_.Clear();
  stepDirection_ = viewer::kStepForward;
  if (statusBar_) statusBar_->SetPaneText(kPaneFileName, {});
  if (pageViewPane_) {
    pageViewPane_->hide();
    pageViewPane_->Clear();
  }
  UpdateStatusBar();
  UpdateTitle();
}

void Viewer::CheckItemsExist() {
  if (!isVisible()) return;
  if (!items_.ahead.IsEmpty()) {
    const DirEntryRefCountPtr ahead = DirRefTableGetAt(items_.items, items_.ahead.index);
    if (!ahead || !ahead->Exists(true)) {
      const int index = items_.ahead.index;
      items_.ahead.Discard();
      if (index != items_.current) items_.RemoveAt(index);
    }
  }
  const DirEntryRefCountPtr current = items_.CurrentItem();
  if (items_.Count() > 0 && (!current || !current->Exists(true))) RemoveCurrentItem(true);
  UpdateStatusBar();
}

// ---------------------------------------------------------------- title and status bar

void Viewer::UpdateTitle() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  std::string name;
  if (item) name = ReadItemSettings().showFullPath ? item->GetPath() : item->GetDisplayName();
  SetWindowText(viewer::FormatViewerTitle(name));
}

void Viewer::UpdateOverlays() {
  // The viewer's set, loaded afresh and expanded for the current item, goes to the view.
  auto* view = dynamic_cast<viewer::VImageView*>(view_);
  if (!view) return;
  viewer::CTextOverlaySettings overlays;
  overlays.Load(RootKey(), viewer::kViewerCaptionSet);
  overlays.Expand(GetCurrentItem());
  view->SetOverlays(overlays);
}

void Viewer::UpdateStatusBar() {
  if (!statusBar_ || statusBar_->GetCount() < 8) return;
  const DirEntryRefCountPtr item = GetCurrentItem();
  // A pending date step runs now, so that the date and the description follow the item.
  const bool datePending = item && HasTimer(kStatusDateTimer);
  if (datePending) KillTimer(kStatusDateTimer);
  const viewer::ItemSettings s = ReadItemSettings();
  const QFontMetrics metrics(statusBar_->font());
  const auto set = [&](int pane, const std::string& text, int extra = 0) {
    statusBar_->SetPaneText(pane, text);
    statusBar_->SetPaneWidth(pane, TextWidth(metrics, text) + 10 + extra);
  };
  plugins::Image* image = items_.currentImage.get();
  // While the view's thread decodes the image, its error, size and decode time are that
  // thread's to write; they are read once it has ended (OnImageViewNotify updates the bar
  // again then).
  const bool settled = image && !(view_ && view_->IsDecodeThreadRunning());
  const bool failed = settled && image->GetLastError() != plugins::kImageOk;

  const int pages = image && !failed ? items_.shownPages : 0;
  const bool animated = items_.shownAnimated;
  const int page = view_ ? view_->GetShownFrame() : 0;
  set(kPaneImageNumber,
      viewer::FormatImageNumberPane(items_.current, items_.Count(), pages, page, animated));

  if (item) {
    const std::string name =
        s.showFullPath || pKeyHeld_ ? item->GetPath() : FileTitle(item->GetDisplayName());
    const std::string extension = ExtensionOf(item->GetPath());
    if (extension != lastIconExtension_ || !hasFileIcon_) {
      statusBar_->SetPaneIcon(kPaneFileName, item->GetIcon(false));
      lastIconExtension_ = extension;
      hasFileIcon_ = true;
    }
    set(kPaneFileName, name, 16 + 5);

    double size = 0;
    if (!item->GetFileSize(size, 3)) size = 0;
    if (size <= 0) {
      std::error_code error;
      const auto bytes = std::filesystem::file_size(item->GetPath(true), error);
      if (!error) size = double(bytes);
    }
    set(kPaneFileSize, foundation::FormatFileSize(std::int64_t(size)));

    std::string dimensions;
    if (failed) {
      dimensions = image->GetErrorText();
      foundation::CutAtCharBoundary(dimensions, 80);
    } else if (settled) {
      dimensions = image->GetFormatName() + " " + std::to_string(image->GetWidth()) + " x " +
                   std::to_string(image->GetHeight()) + " x " +
                   std::to_string(image->GetBitsPerPixel());
    }
    set(kPaneDimensions, dimensions);
  } else {
    statusBar_->SetPaneIcon(kPaneFileName, QIcon());
    hasFileIcon_ = false;
    lastIconExtension_.clear();
    for (int pane : {kPaneFileName, kPaneFileSize, kPaneDimensions}) set(pane, {});
  }

  set(kPaneDate, dateText_);
  std::string zoom;
  if (image && !failed && !items_.pluginViewShown && view_) {
    // In edit mode the view tabs show the picture, at their own zoom.
    const double factor = editMode_ && editor_ ? editor_->GetZoom() : view_->GetZoom();
    zoom = std::to_string(int(std::lround(factor * 100))) + "%";
    if (zoomMode_ == viewer::kZoomLock || IsPanLocked()) zoom = "*" + zoom;
  }
  set(kPaneZoom, zoom);

  std::string loaded;
  if (settled && image->GetDecodeTime() > 0)
    loaded = foundation::FormatResString(kStringLoadedIn, image->GetDecodeTime() / 1000,
                                         (image->GetDecodeTime() % 1000) / 10);
  statusBar_->SetPaneText(kPaneLoadTime, loaded);
  statusBar_->SetPaneWidth(kPaneLoadTime,
                           TextWidth(metrics, resources::LoadString(kStringLoadTimeWidest)) + 10);

  statusBar_->SetPaneText(kPaneDescription, captionText_);
  statusBar_->SetPaneWidth(kPaneDescription, 1000);
  if (datePending) OnStatusDateTimer();
}

// ---------------------------------------------------------------- unsaved edits

bool Viewer::ConfirmDiscardEdits(bool* cancelled) {
  if (cancelled) *cancelled = false;
  if (saving_) {
    // The save is writing the history's bitmap: nothing of it goes before the save ends.
    if (cancelled) *cancelled = true;
    return false;
  }
  if (history_.GetUndoCount() == 0 || suppressEditPrompts_) {
    history_.Clear();
    modified_ = false;
    return true;
  }
  const int answer =
      ui::MessageBox(this, resources::LoadString(kStringSaveChanges),
                     resources::LoadString(kStringSaveChangesCaption), ui::MB_YESNOCANCEL);
  switch (answer) {
    case ui::IDYES:
      // A save that did not happen keeps the edits and what asked.
      return SaveImage();
    case ui::IDNO:
      history_.Clear();
      modified_ = false;
      return true;
    default:
      if (cancelled) *cancelled = true;
      return false;
  }
}
