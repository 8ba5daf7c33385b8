/*
 * Previews the browser's focused item, either as an image decoded on a background thread or in a
 * plug-in's view. Browser events store the item in pendingItem_ and start a delay; LoadPending
 * then decides what to load, ShowItem chooses the view, and ReloadImage sets the zoom and starts
 * the decode. A second timer decodes again once the pane's size or the options have changed. The
 * decode thread holds the image and its file, so it is stopped before the image is dropped or
 * reset.
 */
#include "panes/preview_ctrl.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "frames/browser.h"
#include "imaging/dib.h"
#include "plugins/image/image.h"
#include "plugins/view/plugin_view.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"

namespace {

// The context menu's size commands, in "PreviewMode" order 0-4.
constexpr UINT kModeCommands[5] = {2121, 2122, 2123, 2124, 2120};
// Indexed by the same mode as kModeCommands: mode 2 is command 2123 and zoom 0.25. Mode 4 has no
// entry, as its zoom depends on the pane.
constexpr double kModeZooms[4] = {1.0, 0.5, 0.25, 0.125};
constexpr int kFitMode = 4;
// How many more times a decode thread that has not ended is asked and waited for.
constexpr int kStopTries = 10;

// Option-change bits the preview follows: colour management, user interface, thumbnail
// look, browser, display dithering.
constexpr DWORD kPreviewOptionBits = 0x10000 | 0x2000 | 0x200 | 0x40 | 0x10;
constexpr DWORD kColorManagementBit = 0x10000;

// The catalog's stored thumbnail of the item as a bitmap of its own; null without one.
plugins::OwnedBitmap StoredThumbnail(const DirEntryRefCountPtr& item) {
  // GetStoredThumbnail hands over a reference, which is released below once the bitmap has been
  // made.
  imaging::SharedDib* stored = nullptr;
  if (!item || !item->GetStoredThumbnail(item, stored) || !stored) return nullptr;
  plugins::OwnedBitmap bitmap(stored->dib.ToDIBSection());
  stored->Release();
  return bitmap;
}

// Full quality for items read from an archive or an offline medium: they are decoded once.
bool NeedsFullQuality(const DirEntryRefCountPtr& item) {
  DirEntryRefCountPtr parent;
  if (!item->GetParentItem(parent) || !parent) return false;
  return parent->IsArchive() || parent->IsOffline();
}

}  // namespace

// ---------------------------------------------------------------- CPreviewImageView

CPreviewImageView::CPreviewImageView(QWidget* host, app::CPicoraColorManager* colorManager)
    : plugins::ImageView(host), colorManager_(colorManager) {}

void CPreviewImageView::Paint(QPainter& dc, const QRect& rect) {
  // Asked at each paint, so a changed setting takes effect with the next one. The painter must be
  // prepared before the base class draws with it.
  colorManaged_ = colorManager_ && colorManager_->IsEnabledForPreview();
  if (colorManaged_) colorManager_->PrepareDC(&dc, true);
  plugins::ImageView::Paint(dc, rect);
}

// ---------------------------------------------------------------- CPreviewCtrl

CPreviewCtrl::CPreviewCtrl(IBrowser* host, app::CPicoraColorManager* colorManager)
    : ui::Window(this), host_(host), colorManager_(colorManager) {}

CPreviewCtrl::~CPreviewCtrl() {
  // Undoes the registration only if AddObserver accepted it in Create.
  if (observing_ && host_) host_->RemoveObserver(this);
  // The decode thread lets go of the image before the view goes.
  if (imageView_) imageView_->StopBackgroundDecode();
}

bool CPreviewCtrl::Create(QWidget* parent, UINT id, const char* name) {
  setParent(parent);
  setObjectName(name);
  SetDlgCtrlID(id);
  setAttribute(Qt::WA_OpaquePaintEvent);
  imageView_ = new CPreviewImageView(this, colorManager_);
  // Needs imageView_, without which it returns at once. The mask 0 skips the colour management
  // step, and plugInView_ is still null here, which ApplyOptions allows for.
  ApplyOptions(0);
  imageView_->SetDlgCtrlID(kViewId);
  imageView_->SetNotifyTarget(GetSafeHwnd(), WM_PREVIEW_VIEW_NOTIFY);
  imageView_->hide();
  if (host_) observing_ = host_->AddObserver(this) != 0;
  plugInView_ = new plugins::CPlugInView(1, this);
  plugInView_->OfferKeysOf(this);
  plugInView_->hide();
  show();
  return true;
}

const ui::MessageMap& CPreviewCtrl::GetMessageMap() const {
  // Built on the first call and shared by all preview controls. The double click arrives under
  // kViewId, so Create must give the view that same id.
  static const auto map = ui::MessageMap::For<CPreviewCtrl>(ui::Window::BaseMap())
                              .Message(WM_PREVIEW_VIEW_NOTIFY, &CPreviewCtrl::OnViewNotify)
                              .Notify(kViewId, ui::NM_DBLCLK, &CPreviewCtrl::OnViewDoubleClick)
                              .Timer(&CPreviewCtrl::OnTimer);
  return map;
}

int CPreviewCtrl::PreviewMode() const {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  // The stored value is not checked here, so callers test its range before they use it as an
  // index. Without options the image is fitted to the pane.
  return options ? options->GetBrowserOptions().Access()->previewMode : kFitMode;
}

bool CPreviewCtrl::ImageShown() const {
  return imageView_ && imageView_->GetImage() != nullptr;
}

// ---------------------------------------------------------------- events

void CPreviewCtrl::StartDelay() {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  // Events that arrive during the delay just replace pendingItem_, so moving quickly through a
  // list loads the last item and not each one passed. A delay of 0 or less loads at once.
  const int delay = options ? options->GetBrowserOptions().Access()->previewDelay : 10;
  if (delay > 0)
    SetTimer(kDelayTimer, UINT(delay));
  else
    LoadPending();
}

int CPreviewCtrl::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 1;
  switch (event->code) {
    case kBrowserEventCurrentItemChanged:
    case kBrowserEventFocusItemChanged: {
      const auto* itemEvent = static_cast<BrowserItemEvent*>(event);
      pendingItem_ = itemEvent->item;
      if (event->code == kBrowserEventCurrentItemChanged) currentItem_ = itemEvent->item;
      // When the focus is lost the preview goes back to the current item: after current item A and
      // focus on B, a focus event without an item makes A pending again.
      if (event->code == kBrowserEventFocusItemChanged && !itemEvent->item)
        pendingItem_ = currentItem_;
      // A hidden pane just remembers the item; showEvent starts the delay for it.
      if (isVisible()) StartDelay();
      break;
    }
    case kBrowserEventFoldersRemoved: {
      if (!shownItem_) break;
      const std::string shown = shownItem_->GetPath();
      for (const std::string& path : static_cast<BrowserPathsEvent*>(event)->paths) {
        // Compared through QString to ignore case, so a path that differs only in case still
        // matches.
        if (QString::fromStdString(path).compare(QString::fromStdString(shown),
                                                 Qt::CaseInsensitive) != 0)
          continue;
        DirEntryRefCountPtr focused;
        if (host_) host_->GetFocusedItem(focused, kSelectionActivePart);
        ShowItem(focused);
        break;
      }
      break;
    }
    case kBrowserEventItemsChanged: {
      if (!shownItem_) break;
      for (const DirEntryRefCountPtr& item : static_cast<BrowserItemsEvent*>(event)->items) {
        if (!item || !item->IsSameEntry(shownItem_)) continue;
        pendingItem_ = item;
        // The item is still the same entry, so without this flag LoadPending would take the image
        // on show as good enough and return.
        fitPending_ = true;
        StartDelay();
        break;
      }
      break;
    }
    case kBrowserEventBrowseCompleted:
      if (isVisible()) StartDelay();
      break;
    case kBrowserEventOptionsChanged: {
      const DWORD mask = static_cast<BrowserOptionsChangedEvent*>(event)->mask;
      if (mask & kPreviewOptionBits) ApplyOptions(mask);
      break;
    }
    default:
      break;
  }
  return 1;
}

void CPreviewCtrl::OnTimer(UINT id) {
  if (id == kDelayTimer) {
    LoadPending();
  } else if (id == kResizeTimer) {
    // A splitter still being dragged: decode once the button is up.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) return;
    // Stopped only here: the return above leaves the timer running, so it asks again until the
    // button is up.
    KillTimer(kResizeTimer);
    RedecodeForSize();
  }
}

void CPreviewCtrl::LoadPending() {
  // The timer would otherwise fire repeatedly; one load per delay is wanted.
  KillTimer(kDelayTimer);
  // An item that left the list (and the image basket) meanwhile is not loaded: the item the
  // active part focuses now is.
  if (pendingItem_ && host_ && !pendingItem_->IsSameEntry(shownItem_)) {
    CDirRefTable listed, basket;
    host_->GetSelection(kSelectionScope, listed, false);
    host_->GetSelection(kSelectionImageBasket, basket, false);
    listed.insert(listed.end(), basket.begin(), basket.end());
    const bool stillListed = std::any_of(
        listed.begin(), listed.end(),
        [&](const DirEntryRefCountPtr& item) { return item && item->IsSameEntry(pendingItem_); });
    // An empty listing is not taken as proof that the item has gone, so the pending item is then
    // kept.
    if (!stillListed && !listed.empty()) host_->GetFocusedItem(pendingItem_, kSelectionActivePart);
  }
  const bool same = pendingItem_ ? pendingItem_->IsSameEntry(shownItem_) : !shownItem_;
  // An item without an image on show goes on to ShowItem even if it is the same one. This is how
  // the preview returns after hideEvent dropped the image but kept shownItem_.
  if (same && ImageShown() && !fitPending_) return;
  ShowItem(pendingItem_);
  fitPending_ = false;
}

void CPreviewCtrl::RedecodeForSize() {
  // The other modes have a fixed zoom, so the pane's size does not change what must be decoded.
  if (PreviewMode() != kFitMode || !ImageShown()) return;
  const std::shared_ptr<plugins::Image>& image = imageView_->GetImage();
  const int w = image->GetWidth(), h = image->GetHeight();
  // At least 1, so a pane squeezed to nothing causes no division by zero below.
  const int boxW = std::max(1, width()), boxH = std::max(1, height());
  if (w <= 0 || h <= 0) return;
  // The larger ratio decides, so both sides fit: 4000 by 3000 in a 400 by 400 pane has ratios 10
  // and 7.5, giving scale 0.1 and a target of 400 by 300. An image smaller than the pane stays at
  // 1.0 and is not enlarged.
  const double scale =
      (w <= boxW && h <= boxH) ? 1.0 : 1.0 / std::max(double(w) / boxW, double(h) / boxH);
  const int targetW = int(std::lround(w * scale)), targetH = int(std::lround(h * scale));
  // One matching side is enough, so a rounding difference of a pixel in the other does not start a
  // new decode.
  if (!fitPending_ && image->IsPageDecoded() &&
      (targetW == image->GetDecodedWidth() || targetH == image->GetDecodedHeight()))
    return;
  fitPending_ = false;
  imageView_->StopBackgroundDecode();
  if (imageView_->IsDecodeThreadRunning()) return;  // a decoder that does not answer
  // Allowed only now that the thread has ended, since it works on this image. ReloadImage decodes
  // only a page that is not decoded yet, so the reset must come first.
  image->Reset(false);
  ReloadImage();
}

// ---------------------------------------------------------------- showing

int CPreviewCtrl::ShowItem(const DirEntryRefCountPtr& item) {
  // Returns 1 when the item is shown or the preview was emptied on request, and 0 when there is
  // nothing to show or Create has not run.
  if (!imageView_) return 0;
  // An item shown at once is the one a delay still running would load.
  pendingItem_ = item;
  if (!item) {
    shownItem_.reset();
    DropImage();
    plugInView_->Clear();
    plugInView_->hide();
    Layout();
    update();
    return 1;
  }
  // Set even if the item turns out not to be showable, so that later change and removal events are
  // still matched against it.
  shownItem_ = item;
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  const bool mediaAllowed = options && options->GetBrowserOptions().Access()->previewMCI != 0;
  // The plug-in view is asked first; an item it can show does not reach the image view, even if it
  // is an image. Without options no media are allowed.
  if (plugInView_->CanShow(item->GetName(), item->IsFolder(), mediaAllowed)) {
    DropImage();
    std::shared_ptr<plugins::Image> image = item->GetImage();
    // The path is fetched through the callback, which holds item by reference and so must not be
    // used after this call. Show answers 0 for success, turned into 1 below.
    const int rc = plugInView_->Show(item, image.get(), [&](std::string& path) {
      return item->GetLocalPath(path, true, nullptr, 0);
    });
    Layout();
    return rc == 0 ? 1 : 0;
  }
  plugInView_->Clear();
  plugInView_->hide();
  if (!item->IsImage()) {
    DropImage();
    Layout();
    update();
    return 0;
  }
  std::shared_ptr<plugins::Image> image = item->GetImage();
  // Read before DropImage, after which it would be false. When one image follows another, the
  // layout in between is skipped, so the view is not hidden for a moment; ReloadImage lays out at
  // the end.
  const bool hadImage = ImageShown();
  ClearPreview();
  DropImage();
  if (!image) {
    Layout();
    update();
    return 0;
  }
  imageView_->SetImage(image, plugins::kNoRepaint | plugins::kOwnImage);
  if (colorManager_ && colorManager_->IsEnabledForPreview())
    colorManager_->CreateImageColorSpace(image.get());
  if (!hadImage) {
    Layout();
    update();
  }
  // Set for each item, or the previous one's setting would stay, and before ReloadImage starts the
  // decode.
  imageView_->SetFullQuality(NeedsFullQuality(item));
  ReloadImage();
  return 1;
}

void CPreviewCtrl::RefreshPreview() {
  // Runs the whole of ShowItem again for the same item; with none shown it empties the preview.
  ShowItem(shownItem_);
}

void CPreviewCtrl::ReloadImage() {
  if (ImageShown()) {
    // A pointer of its own rather than a reference to the view's, so the image lives through the
    // calls below.
    const std::shared_ptr<plugins::Image> image = imageView_->GetImage();
    imageView_->SetPage(0);
    imageView_->SetDecodePaletteFlag(0);
    ApplyZoom();
    if (!image->IsPageDecoded()) {
      app::COptions* options = host_ ? host_->GetOptions() : nullptr;
      if (options && options->GetBrowserOptions().Access()->showPreviewPlaceHolder) {
        // Stands in until the decode delivers; null when the catalog has no thumbnail.
        imageView_->SetPlaceholder(StoredThumbnail(shownItem_), 2);
        imageView_->update();
      }
      imageView_->StartBackgroundDecode(0, -1);
    }
  }
  Layout();
  update();
}

void CPreviewCtrl::DropImage() {
  if (!imageView_) return;
  // The decode thread holds the image, and with it the file, until it has ended; a loaded
  // machine may take longer than the view waits at once, and a delete or rename follows.
  imageView_->StopBackgroundDecode();
  // Tries are limited so that a decoder that never answers cannot block the window for good; after
  // the last one the view gives up the image anyway.
  for (int i = 0; i < kStopTries && imageView_->IsDecodeThreadRunning(); ++i)
    imageView_->StopBackgroundDecode();
  imageView_->SetPlaceholder(nullptr, 2);
  imageView_->SetImage(nullptr, plugins::kNoRepaint);
}

void CPreviewCtrl::ClearPreview() {
  if (!imageView_) return;
  // Without a decode under way the image stays in the view, and only the resize timer and the
  // plug-in view are cleared.
  if (imageView_->IsDecodeThreadRunning() || imageView_->GetDecodeProgress() >= 0) {
    // A decode holds the file open: stop it, keep nothing of it, and let the file go so it
    // can be deleted or renamed.
    DropImage();
    plugInView_->Clear();
    Layout();
    update();
  }
  KillTimer(kResizeTimer);
  plugInView_->Clear();
}

// ---------------------------------------------------------------- options and layout

void CPreviewCtrl::ApplyOptions(DWORD mask) {
  if (!imageView_) return;
  imageView_->SetFullQuality(false);
  QColor background;
  if (app::COptions* options = host_ ? host_->GetOptions() : nullptr) {
    {
      // The inner block ends this access before the thumbnail options are opened.
      auto display = options->GetDisplayOptions().Access();
      imageView_->SetDithering(display->dither8PV, display->dither16PV);
      imageView_->SetGamma(display->useGamma ? display->gamma : 1.0);
      imageView_->SetAnimate(display->useImageAnimation != 0);
    }
    auto thumbnails = options->GetThumbnailOptions().Access();
    // Scheme 0 leaves the colour invalid, which selects the one derived from the palette below.
    if (thumbnails->colorScheme != 0) background = ui::ToQColor(thumbnails->GetBackgroundColor());
  }
  if (!background.isValid()) {
    // Halfway between the palette's base colour and 239 in each channel: a white base of 255 gives
    // 247, a black one 119.
    const QColor window = palette().color(QPalette::Base);
    background =
        QColor((window.red() + 239) / 2, (window.green() + 239) / 2, (window.blue() + 239) / 2);
  }
  background_ = background;
  imageView_->SetBackgroundColor(ui::ToColorRef(background));
  if ((mask & kColorManagementBit) && colorManager_) {
    if (colorManager_->IsEnabledForPreview() && ImageShown())
      colorManager_->CreateImageColorSpace(imageView_->GetImage().get());
    imageView_->update();
  }
  // Makes the resize timer decode again although the pane's size is unchanged, so that the new
  // settings reach an image already decoded.
  fitPending_ = true;
  SetTimer(kResizeTimer, kResizeMs);
  update();
  if (plugInView_) plugInView_->SetUpdatePending();
}

void CPreviewCtrl::ApplyZoom() {
  if (!imageView_) return;
  const int mode = PreviewMode();
  // A mode outside 0 to 4 leaves the zoom as it is.
  if (mode >= 0 && mode < kFitMode) {
    const double zoom = kModeZooms[mode];
    if (imageView_->GetZoom() != zoom) imageView_->SetZoom(zoom);
  } else if (mode == kFitMode) {
    imageView_->FitToSize(std::max(1, width()), std::max(1, height()));
  }
}

void CPreviewCtrl::Layout() {
  if (!imageView_) return;
  const int W = width(), H = height();
  if (ImageShown()) {
    const SIZE page = imageView_->GetPageSize();
    const double z = imageView_->GetZoom();
    // The view is cut to the pane and centred: a page of 1000 by 500 at zoom 0.25 in a 300 by 300
    // pane becomes 250 by 125 at 25, 87.
    const int w = std::min(W, int(std::lround(page.cx * z)));
    int h = std::min(H, int(std::lround(page.cy * z)));
    // Rounding can ask for one row more than was decoded, such as 100 against 99; the view gives
    // up that row, which has no image data.
    if (h == imageView_->GetImage()->GetDecodedHeight() + 1) h -= 1;
    imageView_->setGeometry((W - w) / 2, (H - h) / 2, w, h);
    imageView_->show();
  } else {
    imageView_->setGeometry(0, 0, 0, 0);
    imageView_->hide();
  }
  // Shown here over the whole pane, but hidden again by ShowItem when an item needs no plug-in.
  if (plugInView_ && plugInView_->HoldsItem()) {
    plugInView_->setGeometry(0, 0, W, H);
    plugInView_->show();
  }
}

LRESULT CPreviewCtrl::OnViewNotify(WPARAM, LPARAM) {
  // The view's page size or zoom may have changed, and its position follows from them.
  Layout();
  return 0;
}

void CPreviewCtrl::OnViewDoubleClick() {
  if (!host_ || !shownItem_ || !shownItem_->IsImage()) return;
  host_->ViewItems(CDirRefTable{shownItem_}, 0, false, 0, false);
}

// ---------------------------------------------------------------- Qt events

void CPreviewCtrl::paintEvent(QPaintEvent*) {
  // Create sets WA_OpaquePaintEvent, so Qt clears nothing beforehand and the whole area must be
  // filled here.
  QPainter(this).fillRect(rect(), background_);
}

void CPreviewCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The decoded image is rescaled at once so the pane follows the mouse; the timer brings the
  // decode at the new size later.
  ApplyZoom();
  Layout();
  SetTimer(kResizeTimer, kResizeMs);
}

void CPreviewCtrl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Loads what became pending while the pane was hidden.
  StartDelay();
}

void CPreviewCtrl::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  KillTimer(kDelayTimer);
  // Frees the file while nothing is visible. shownItem_ and pendingItem_ stay, so showing the pane
  // again brings the item back.
  DropImage();
  Layout();
}

void CPreviewCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // The frame receives the menu's commands; without a host the control itself does.
  QWidget* target = host_ ? static_cast<QWidget*>(host_->GetFrameWnd()) : nullptr;
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kContextMenu, 0, target ? target : this, this));
  if (!menu) return;
  const int mode = PreviewMode();
  // The range test guards the index into kModeCommands; mode 4, fit to pane, ticks command 2120.
  if (mode >= 0 && mode <= kFitMode)
    if (QAction* item = ui::FindMenuItem(menu.get(), kModeCommands[mode])) {
      item->setCheckable(true);
      item->setChecked(true);
    }
  ui::TrackPopupMenu(menu.get(), event->globalPos(), target ? target : this);
}
