/*
 * Shows one page of an image, zoomed and scrolled, and decodes it in steps on the UI thread or on
 * a background thread. The view and that thread share decode_, whose lock guards the image and
 * whose generation number lets the view ignore messages of an earlier state. Sizes needed for
 * zooming and scrolling are copied into facts_, so that this arithmetic does not need the lock. A
 * change of image, page or decode size first stops the thread; if it does not end in time, the
 * work is put off until WM_IMAGEVIEW_THREAD_ENDED arrives. Painting combines the decoded part, the
 * placeholder and the background.
 */
#include "plugins/view/image_view.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "imaging/clipboard.h"
#include "imaging/screen.h"
#include "platform/thread.h"
#include "platform/trace.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view_decode.h"
#include "plugins/view/magnify_window.h"
#include "plugins/view/survey_window.h"
#include "ui/messages.h"

namespace plugins {
namespace {

// How long a caller that stops the decode thread waits for it before it goes on without it.
constexpr DWORD kStopWaitMs = 200;
// How long the UI thread waits for the image while a decode step holds it.
constexpr auto kImageWait = std::chrono::milliseconds(50);

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) {
  return int(std::lround(v));
}

// Rounds down for negative values too, where plain division goes towards zero: -7 by 10 gives -1,
// not 0. Scrolled coordinates are often negative. `b` must be positive.
int FloorDiv(int64_t a, int64_t b) {
  return int(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// The counterpart that rounds up: 7 by 10 gives 1 and -7 by 10 gives 0. Left and top edges use
// FloorDiv, right and bottom edges this one, so that a partly covered pixel counts as covered.
int CeilDiv(int64_t a, int64_t b) {
  return int(a >= 0 ? (a + b - 1) / b : -((-a) / b));
}

bool SectionSize(imaging::HBITMAP section, int& width, int& height) {
  imaging::DIBSECTION ds;
  if (!section || !imaging::GetDibSection(section, &ds)) return false;
  // A DIB can carry a negative height to mark its row order; only the size matters here.
  width = std::abs(ds.dsBmih.biWidth);
  height = std::abs(ds.dsBmih.biHeight);
  return width > 0 && height > 0;
}

}  // namespace

ImageView::ImageView(QWidget* host) : QWidget(host), ui::Window(this), host_(host) {
  // Qt does not clear the widget before a paint, so Paint has to cover the whole rectangle it is
  // given.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  openHand_ = LoadViewCursor(3202);
  closedHand_ = LoadViewCursor(3201);
  cross_ = LoadViewCursor(3203);
  magnifierCursor_ = LoadViewCursor(3204);
  // A state without an image, so that decode_ can be used before the first SetImage.
  decode_ = std::make_shared<ImageViewDecode>(nullptr, GetSafeHwnd());
  if (host) setGeometry(host->rect());
  show();
}

ImageView::~ImageView() {
  // The companions borrow the image: they go first.
  delete magnifierWnd_.data();
  StopBackgroundDecode();
  // The navigator goes after the stop, because StopBackgroundDecode still sends it a message.
  delete navigatorWnd_.data();
  decode_->current = false;
  // Pages are freed only when the view owns the image (a caller that handed it over
  // without kOwnImage still reads them) and no thread still decodes into them; a thread
  // left to stop holds its own reference and the image goes with the last one.
  if (image_ && !ImageBusy()) {
    std::lock_guard guard(decode_->lock);
    // A decode begun here answers its progress through this view's state: it ends with it.
    if (image_->IsDecoding()) image_->EndProgressiveDecode(true);
    if (ownsImage_) image_->Reset(false);
  }
}

// WM_IMAGEVIEW_THREAD_ENDED is not in this map; WindowProc handles it before the map is consulted.
const ui::MessageMap& ImageView::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<ImageView>(ui::Window::BaseMap())
                              .Message(WM_IMAGEVIEW_DECODE_STEP, &ImageView::OnDecodeStepMessage)
                              .Message(WM_IMAGEVIEW_DECODE_END, &ImageView::OnDecodeEnd)
                              .Message(WM_IMAGEVIEW_SCROLL_TO, &ImageView::OnScrollTo)
                              .Message(WM_IMAGEVIEW_GET_SCROLL, &ImageView::OnGetScroll)
                              .Timer(&ImageView::OnTimerMessage);
  return map;
}

LRESULT ImageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_IMAGEVIEW_THREAD_ENDED) {
    // A thread that was left to stop has let go of the image: what waited for it runs now.
    if (decode_->generation != uint64_t(lParam)) return 0;
    if (redecodePending_) {
      redecodePending_ = false;
      RedecodeIfNeeded();
    }
    // Asked again here, because the decode just above may have started a thread of its own.
    if (pendingStart_ && !ImageBusy()) {
      // Copied out before the reset, since StartBackgroundDecode may store a new pending start.
      const auto [priority, mode] = *pendingStart_;
      pendingStart_.reset();
      StartBackgroundDecode(priority, mode);
    }
    return 0;
  }
  return ui::Window::WindowProc(msg, wParam, lParam);
}

// ---- the decode state --------------------------------------------------------------------

ImageViewDecode& ImageView::Decode() {
  return *decode_;
}

// Finds the state to use for an image and on the way drops orphans that are gone or whose thread
// has ended. The list holds weak pointers, so it keeps no state alive by itself. A null image
// matches no orphan and gets a new state.
std::shared_ptr<ImageViewDecode> ImageView::DecodeStateFor(const std::shared_ptr<Image>& image) {
  std::shared_ptr<ImageViewDecode> found;
  std::erase_if(orphans_, [&](const std::weak_ptr<ImageViewDecode>& weak) {
    auto state = weak.lock();
    if (!state || !state->threadAlive.load()) return true;
    if (image && state->image == image) found = state;
    return false;
  });
  // An image shown again while a thread left to stop is still inside it keeps that thread's
  // state, and with it the one lock that thread takes.
  if (found) {
    found->current = true;
    return found;
  }
  return std::make_shared<ImageViewDecode>(image, GetSafeHwnd());
}

// True also for a thread that was told to stop and has not ended yet. While it is true the view
// must not begin a decode, free pages or change the current page.
bool ImageView::ImageBusy() const {
  return decode_->threadAlive.load();
}

// A start that waits for an old thread to end counts as running as well.
bool ImageView::IsDecodeThreadRunning() const {
  return decode_->threadAlive.load() || pendingStart_.has_value();
}

// Copies the page's sizes out of the image under the lock. Methods that call this must have
// released the lock themselves. Width and height are those before turning; `rotated` tells the
// size methods to swap them.
void ImageView::RefreshFacts() {
  if (!image_) {
    facts_ = PageFacts{};
    return;
  }
  // A thread left to stop may still be inside a slow step: keep what is known until then.
  auto guard = decode_->LockWithin(kImageWait);
  if (!guard.owns_lock()) return;
  facts_ = PageFacts{};
  facts_.width = image_->GetWidth(frame_);
  facts_.height = image_->GetHeight(frame_);
  facts_.decodedScale = image_->GetDecodedScale(frame_);
  const ImagePage* page = image_->GetPage(frame_);
  facts_.rotated = page && page->bitmap && (page->rotation == 90 || page->rotation == 270);
  facts_.pageCount = image_->GetPageCount();
  facts_.decodedHeight = page ? page->decodedHeight : 0;
}

// ---- showing -----------------------------------------------------------------------------

int ImageView::SetImage(std::shared_ptr<Image> image, UINT flags, int page) {
  // Must come first: what follows frees pages and replaces the state that the thread works on.
  StopBackgroundDecode();
  const bool same = image && image == image_;
  if (image && (flags & kFreeNewPages) && !(same && ImageBusy())) {
    // Not while a thread is still inside this image: it keeps its pages until it ends.
    std::unique_lock<std::mutex> guard;
    // Only the image already shown can be in use under this lock; a new one does not have a decode
    // state here yet.
    if (same) guard = std::unique_lock(decode_->lock);
    image->Reset(false);
    if (image->IsAnimated()) image->SetCurrentPage(0);
  }
  // The same image again keeps zoom, scroll position, selection and decode state. RedecodeAtZoom
  // relies on this to free the pages without resetting the view.
  if (same) {
    ownsImage_ = flags & kOwnImage;
    RefreshFacts();
    return 1;
  }
  std::shared_ptr<Image> old = std::move(image_);
  // Held until the end of the method, because the old image is still cleaned up under this state's
  // lock after decode_ has been replaced.
  std::shared_ptr<ImageViewDecode> oldDecode = decode_;
  // Both facts are read now: ImageBusy() looks at decode_, which is about to change, and the
  // animation timer is stopped further down.
  const bool oldBusy = ImageBusy();
  const bool wasAnimating = HasTimer(kAnimationTimer);

  image_ = std::move(image);
  oldDecode->current = false;
  // Remembered so that DecodeStateFor can find the state if this image is shown again before its
  // thread has ended.
  if (oldBusy) orphans_.push_back(oldDecode);
  decode_ = DecodeStateFor(image_);
  redecodePending_ = false;
  pendingStart_.reset();
  selection_ = RECT{};
  band_ = RECT{};
  selectionMode_ = false;
  panning_ = false;
  selecting_ = false;
  anchor_ = POINT{0x7FFF, 0x7FFF};
  frame_ = 0;
  vectorCache_ = QImage();
  vectorCacheKey_ = nullptr;
  if (image_) {
    // A thread told to stop may still be inside this image (shown again): then the page
    // stays as that thread left it.
    auto guard = decode_->LockWithin(kImageWait);
    if (guard.owns_lock()) {
      // A negative page keeps the image's own current page. In either case frame_ takes what the
      // image reports.
      if (page >= 0 && !ImageBusy()) image_->SetCurrentPage(page);
      frame_ = image_->GetCurrentPage();
    }
  }
  decode_->shownFrame = frame_;
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  KillTimer(kAnimationTimer);
  // An image that was being animated goes back to its first page, but not while a thread is still
  // inside it.
  if (old && !oldBusy && wasAnimating) old->SetCurrentPage(0);

  RefreshFacts();
  if (!(flags & kNoRepaint)) update();
  // With a page not yet begun the scroll range has to wait; BeginDecode sets it once the decoded
  // size is known.
  bool scrollNow = !image_;
  if (image_) {
    auto guard = decode_->LockWithin(kImageWait);
    scrollNow = guard.owns_lock() && (image_->IsDecoding() || image_->IsPageDecoded());
  }
  if (scrollNow) UpdateScrollRange();
  RecomputeCursor();

  // The old image: its pages go unless kept, and it goes when the view owned it and nobody
  // else holds it. A thread still inside it keeps it (and its pages) until it ends.
  if (old && !oldBusy) {
    std::lock_guard guard(oldDecode->lock);
    // Ended even when the pages are kept: the decode reports progress through a plain pointer to
    // oldDecode, which this method may be the last to hold.
    if (old->IsDecoding()) old->EndProgressiveDecode(true);
    if (!(flags & kKeepOldPages)) old->Reset(false);
  }
  old.reset();
  ownsImage_ = flags & kOwnImage;

  if (animate_ && image_) StartAnimation();

  // Without an image the navigator is emptied. A vector page that has no bitmap is handed over at
  // once with its size; a bitmap page is not sent from here.
  if (navigatorWnd_) {
    if (!image_) {
      navigatorWnd_->SendMessage(WM_SURVEY_SET_BITMAP_ASYNC, 0, 0);
    } else if (auto guard = decode_->LockWithin(kImageWait); guard.owns_lock()) {
      const HMETAFILE metafile = image_->GetPageMetafile(frame_);
      if (metafile && !image_->GetPageBitmap(frame_)) {
        SIZE size{image_->GetDecodedWidth(frame_), image_->GetDecodedHeight(frame_)};
        navigatorWnd_->SendMessage(WM_SURVEY_SET_METAFILE, 0, LPARAM(metafile));
        navigatorWnd_->SendMessage(WM_SURVEY_SET_SIZE, 0, LPARAM(&size));
      }
    }
  }
  // The magnifier gets a plain pointer, so it has to hear of each change of image, including the
  // change to none.
  if (magnifierWnd_) magnifierWnd_->SendMessage(WM_MAGNIFY_SET_IMAGE, 0, LPARAM(image_.get()));
  return 1;
}

void ImageView::SetPage(int n) {
  // The page count comes from facts_, so a request for the same page or one out of range returns
  // without taking the lock or stopping the decode.
  if (!image_ || n == frame_ || n < 0 || n >= facts_.pageCount) return;
  StopBackgroundDecode();
  frame_ = n;
  decode_->shownFrame = n;
  if (!ImageBusy()) {
    std::lock_guard guard(decode_->lock);
    image_->SetCurrentPage(n);
  }
  RefreshFacts();
  update();
  AfterViewChange();
}

// Makes the widget as large as the zoomed picture, at most as large as the host, and centres it.
// In a host of 800 x 600 a picture of 1000 x 400 gets a widget of 800 x 400 at (0, 100), and the
// hidden width is reached by scrolling.
void ImageView::Layout() {
  if (!host_) return;
  if (!image_ || facts_.width == 0) {
    hide();
    return;
  }
  const int cw = host_->width(), ch = host_->height();
  const SIZE zoomed = GetZoomedSize();
  const int w = std::min<int>(cw, zoomed.cx), h = std::min<int>(ch, zoomed.cy);
  const int x = std::max(0, (cw - w) / 2), y = std::max(0, (ch - h) / 2);
  setGeometry(x, y, w, h);
  show();
}

// Accepts only 24-bit bitmaps. Anything else is dropped, and the previous placeholder goes in that
// case too.
void ImageView::SetPlaceholder(OwnedBitmap placeholder, int mode) {
  placeholderMode_ = mode;
  imaging::DIBSECTION ds;
  if (placeholder &&
      (!imaging::GetDibSection(placeholder.get(), &ds) || ds.dsBmih.biBitCount != 24))
    placeholder.reset();
  placeholder_ = std::move(placeholder);
}

void ImageView::SetBackgroundImage(std::shared_ptr<Image> image) {
  backgroundImage_ = std::move(image);
  backgroundTile_ = QPixmap();
  // Cleared along with the tile, so that a new bitmap that happens to get the old handle value is
  // not taken for the cached one.
  backgroundTileOf_ = nullptr;
  update();
}

void ImageView::SetBackgroundColor(COLORREF colour) {
  // A COLORREF keeps red in its lowest byte: 0x0000FF is red and 0xFF0000 is blue.
  background_ = QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void ImageView::SetGamma(double g) {
  gamma_ = g;
  gammaTable_.SetGamma(g);
}

void ImageView::SetResampleMode(int mode) {
  resampleMode_ = mode;
  AfterViewChange();
}

void ImageView::SetNotifyTarget(HWND target, UINT message) {
  notifyTarget_ = target;
  notifyMessage_ = message;
}

// The values are copied into the decode state when a thread or a step starts, so a change does not
// reach a thread that already runs.
void ImageView::SetDecodeQuanta(int initialMs, int paintMs, int stepMs) {
  initialQuantum_ = initialMs;
  paintQuantum_ = paintMs;
  stepQuantum_ = stepMs;
}

void ImageView::SetClippingMarks(bool shadows, bool highlights, int shadowLevel,
                                 int highlightLevel) {
  marks_ =
      imaging::ExposureWarnings{shadows ? 1 : 0, highlights ? 1 : 0, shadowLevel, highlightLevel};
}

// Takes a rectangle in pixels of the decoded bitmap and repaints the part of the window that shows
// it. The factor z is in ten-thousandths of a window pixel per decoded pixel: zoom 0.5 on a page
// decoded at scale 0.25 gives 20000.
void ImageView::InvalidateImageRect(const RECT& rect) {
  if (!image_) return;
  const int z = Round(zoom_ / facts_.decodedScale * 10000);
  RECT r = rect;
  const int decodedH = facts_.decodedHeight;
  if (std::abs(z - 10000) > 20) {
    if (z < 10000) {
      // A reduced band mixes rows of its neighbours: widen it where the picture goes on.
      if (r.top > 0) --r.top;
      if (r.bottom < decodedH) ++r.bottom;
    } else {
      // Enlarging filters reach into the next rows.
      const int more = resampleMode_ == 0 ? 2 : resampleMode_ == 1 ? 1 : 0;
      r.top -= more;
      r.bottom += more;
    }
  }
  QRect out;
  if (z <= 10000) {
    // setCoords takes inclusive edges, hence the - 1. At z = 5000 the rows 100 to 108 have been
    // widened to 99 to 109 and repaint window rows 49 to 54.
    out.setCoords(FloorDiv(int64_t(r.left) * z, 10000), FloorDiv(int64_t(r.top) * z, 10000),
                  CeilDiv(int64_t(r.right) * z, 10000) - 1,
                  CeilDiv(int64_t(r.bottom) * z, 10000) - 1);
  } else {
    // When enlarging, one more source pixel is taken on the right and below: at z = 20000 a right
    // edge of 10 repaints up to column 21 instead of 19.
    out.setCoords(FloorDiv(int64_t(r.left) * z, 10000), FloorDiv(int64_t(r.top) * z, 10000),
                  FloorDiv(int64_t(r.right + 1) * z, 10000) - 1,
                  FloorDiv(int64_t(r.bottom + 1) * z, 10000) - 1);
  }
  out.translate(-scroll_.x, -scroll_.y);
  update(out);
}

// ---- zoom and scrolling ------------------------------------------------------------------

void ImageView::SetZoom(double zoom) {
  const double old = zoom_;
  zoom_ = zoom;
  // Set even without an image, so that a later decode takes its size from this zoom instead of the
  // fitted box.
  explicitZoom_ = true;
  if (!image_ || facts_.width == 0 || zoom <= 0) return;
  RedecodeIfNeeded();
  const int w = width(), h = height();
  if (old > 0) {
    // Keeps the point in the middle of the window in place. With a width of 800, scroll 100 and a
    // zoom from 1 to 2, (100 + 400) * 2 - 400 gives 600. UpdateScrollRange then clamps the result.
    scroll_.x = int(std::floor((scroll_.x + w / 2.0) * zoom / old)) - w / 2;
    scroll_.y = int(std::floor((scroll_.y + h / 2.0) * zoom / old)) - h / 2;
  }
  UpdateScrollRange();
  update();
  AfterViewChange();
  if (magnifierWnd_) FollowWithMagnifier(mapFromGlobal(QCursor::pos()));
}

// Decodes again when the zoom asks for more pixels than the page has. A page 4000 wide decoded at
// 1000 has scale 0.25: zoom 0.5 decodes again, zoom 0.2 only shrinks what is there.
void ImageView::RedecodeIfNeeded() {
  if (!image_ || facts_.width == 0) return;
  auto guard = decode_->LockWithin(kImageWait);
  if (!guard.owns_lock()) {
    // A slow step holds the image: decide once the thread has ended.
    redecodePending_ = true;
    return;
  }
  const ImagePage* page = image_->GetPage(frame_);
  // Pictures made in memory have nothing to decode again from.
  const bool hasSource = page && image_->info().formatId != PI_FORMAT_IN_MEMORY;
  // A page not decoded yet has no size to be too small: its first decode takes the zoom.
  const bool smaller = page && page->decodedWidth > 0 &&
                       (page->decodedWidth < facts_.width || page->decodedHeight < facts_.height);
  // RedecodeAtZoom takes this lock itself, so it has to be free by then. The margin of 0.01 keeps
  // rounding in the scale from starting a new decode.
  guard.unlock();
  if (hasSource && smaller && zoom_ > facts_.decodedScale + 0.01) RedecodeAtZoom();
}

void ImageView::RedecodeAtZoom() {
  if (!image_) return;
  StopBackgroundDecode();
  // The thread did not end within the wait. WindowProc calls RedecodeIfNeeded again when it does.
  if (ImageBusy()) {
    redecodePending_ = true;
    return;
  }
  {
    std::lock_guard guard(decode_->lock);
    // The decoded bitmap stays on screen as the placeholder while the new size arrives.
    if (image_->IsPageDecoded(frame_) && !image_->IsDecoding()) {
      // Taken out before SetImage below, which frees the pages and would free this bitmap with
      // them.
      OwnedBitmap kept = image_->DetachPageBitmap(frame_);
      if (kept) SetPlaceholder(std::move(kept), placeholderMode_);
    }
  }
  // SetImage stores the ownership from its flags, so the present one has to be passed along or it
  // would be lost.
  SetImage(image_, kFreeNewPages | (ownsImage_ ? kOwnImage : 0));
  update();
  // Begins the decode at the present zoom if the page needs one; the background thread then
  // carries it on.
  DecodeSteps(0, false);
  StartBackgroundDecode(platform::THREAD_PRIORITY_NORMAL, -1);
}

void ImageView::FitToSize(int width, int height) {
  // Kept even without an image: BeginDecode uses this box while no zoom has been set explicitly.
  fitWidth_ = width;
  fitHeight_ = height;
  explicitZoom_ = false;
  if (!image_ || facts_.width <= 0 || facts_.height <= 0) return;
  const FittedSize fitted = FitSize(width, height, facts_.width, facts_.height);
  // The mean of both ratios evens out the rounding of the fitted sides. For a page of 1000 x 667
  // fitted into 300 x 200 it is (0.29985 + 0.3) / 2, about 0.29993.
  zoom_ = (double(fitted.height) / facts_.height + double(fitted.width) / facts_.width) / 2;
  // A page decoded for a smaller box (the window before it had its size) is decoded again
  // for this one, as a zoom step would.
  RedecodeIfNeeded();
  UpdateScrollRange();
  update();
}

// The percentage counts decoded pixels, not those of the full page: zoom 0.5 on a page decoded at
// scale 0.5 is 100.
int ImageView::GetZoomPercent() {
  if (!image_) return Round(zoom_ * 100);
  return Round(zoom_ * 100 / facts_.decodedScale);
}

// The whole picture's size in window pixels, after turning: 4000 x 3000 at zoom 0.25 gives 1000 x
// 750, or 750 x 1000 when turned a quarter.
SIZE ImageView::GetZoomedSize() {
  SIZE s{Round(facts_.width * zoom_), Round(facts_.height * zoom_)};
  if (facts_.rotated) std::swap(s.cx, s.cy);
  return s;
}

SIZE ImageView::GetPageSize() const {
  if (!image_) return SIZE{0, 0};
  SIZE s{facts_.width, facts_.height};
  if (facts_.rotated) std::swap(s.cx, s.cy);
  return s;
}

// The range is what does not fit into the window: 1000 zoomed columns in a window of 800 leave
// 200. A picture that fits has range 0, which also forces the position to 0. Needed after each
// change of zoom, page size or window size.
void ImageView::UpdateScrollRange() {
  if (!image_) {
    scroll_ = POINT{0, 0};
    range_ = POINT{0, 0};
    return;
  }
  const SIZE z = GetZoomedSize();
  range_.x = std::max<LONG>(0, z.cx - width());
  range_.y = std::max<LONG>(0, z.cy - height());
  scroll_.x = scroll_.x < 0 ? 0 : std::min(scroll_.x, range_.x);
  scroll_.y = scroll_.y < 0 ? 0 : std::min(scroll_.y, range_.y);
}

void ImageView::ScrollContent(int dx, int dy) {
  // A larger scroll position moves the picture left and up, hence the signs. Qt moves the pixels
  // on screen and repaints only what is uncovered.
  QWidget::scroll(-dx, -dy);
}

// Returns the distance really moved, which the range can shorten: from 190 in a range of 200, a
// step of 50 moves 10.
POINT ImageView::ScrollBy(int dx, int dy) {
  const POINT old = scroll_;
  POINT next{std::clamp<LONG>(old.x + dx, 0, range_.x), std::clamp<LONG>(old.y + dy, 0, range_.y)};
  const int ax = next.x - old.x, ay = next.y - old.y;
  if (ax == 0 && ay == 0) return POINT{0, 0};
  if (tool_ != Tool::None) scrolledInTool_ = true;
  scroll_ = next;
  if (selecting_) {
    // Erased before the coordinates change, because it is drawn at the old ones. The band then
    // moves with the picture and one side is put back: for a scroll of 10 a band from 50 to 100
    // becomes 40 to 90, then 40 to 100.
    EraseBand(band_);
    anchor_.x -= ax;
    anchor_.y -= ay;
    band_.left -= ax;
    band_.right -= ax;
    band_.top -= ay;
    band_.bottom -= ay;
    ScrollContent(ax, ay);
    // The band's far side follows the pointer, which stayed where it was.
    if (ax > 0)
      band_.right += ax;
    else
      band_.left += ax;
    if (ay > 0)
      band_.bottom += ay;
    else
      band_.top += ay;
    update();
  } else {
    ScrollContent(ax, ay);
  }
  AfterViewChange();
  return POINT{ax, ay};
}

LRESULT ImageView::OnScrollTo(WPARAM, LPARAM lParam) {
  const auto* p = reinterpret_cast<const POINT*>(lParam);
  if (!p) return 0;
  // The wanted position is clamped and turned into a step, so that a selection in progress is
  // carried along by ScrollBy.
  ScrollBy(std::clamp<LONG>(p->x, 0, range_.x) - scroll_.x,
           std::clamp<LONG>(p->y, 0, range_.y) - scroll_.y);
  return 0;
}

LRESULT ImageView::OnGetScroll(WPARAM, LPARAM lParam) {
  if (auto* p = reinterpret_cast<POINT*>(lParam)) *p = scroll_;
  return 0;
}

void ImageView::AfterViewChange() {
  UpdateNavigator();
  // Mode 2 replicates pixels and zoom 1 needs no resampling, so neither sets the timer.
  if (resampleMode_ == 2 || zoom_ == 1.0) return;
  SetTimer(kStillnessTimer, 120);
}

// ---- decoding ----------------------------------------------------------------------------

SIZE ImageView::DecodeBoxAtZoom(int width, int height, double zoom) {
  return SIZE{Round(width * zoom), Round(height * zoom)};
}

// Collects the view's settings into DecodeParams and begins a decode without decoding rows itself.
// It takes the lock, so callers must not hold it, and it refuses while a thread is inside the
// image.
bool ImageView::BeginDecode(bool repaint) {
  if (!image_ || ImageBusy()) return false;
  DecodeParams p;
  // An explicit zoom decides the box from the full size, 4000 x 3000 at 0.25 giving 1000 x 750.
  // Otherwise the box last given to FitToSize is used.
  if (explicitZoom_) {
    const SIZE box = DecodeBoxAtZoom(facts_.width, facts_.height, zoom_);
    p.width = box.cx;
    p.height = box.cy;
  } else {
    p.width = fitWidth_;
    p.height = fitHeight_;
  }
  const int depth = matchScreen_ ? imaging::ScreenBitsPerPixel() : 24;
  // Screen depths fall into three groups: up to 8 bits, up to 16, and everything above as 24. Only
  // the two lower groups dither.
  p.bitsPerPixel = depth <= 8 ? 8 : depth <= 16 ? 16 : 24;
  p.ditherMode = depth <= 8 ? dither8_ : depth <= 16 ? dither16_ : 0;
  p.paletteVariant = paletteVariant_;
  // The pixels are decoded without gamma; painting applies gammaTable_, so SetGamma does not
  // require a new decode.
  p.gamma = 1.0;
  p.renderVector = 0;
  p.quick = quick_;
  p.topDown = bottomUp_ ? 0 : 1;
  p.progress = &ImageViewDecode::Progress;
  // A plain pointer: the decode has to be ended before this state goes, which the destructor and
  // SetImage see to.
  p.progressContext = decode_.get();
  decode_->stop = false;
  bool vector = false;
  {
    std::lock_guard guard(decode_->lock);
    p.allPages = animate_ && image_->IsAnimated() ? 1 : 0;
    if (!image_->BeginProgressiveDecode(p)) return false;
    vector = image_->GetPageMetafile(frame_) != nullptr;
  }
  if (vector && repaint) update();
  if (animate_) StartAnimation();
  RefreshFacts();
  // In fitted mode the zoom becomes the scale the decoder really reached, so that one decoded
  // pixel covers one window pixel and the page is painted without resampling.
  if (!explicitZoom_) zoom_ = facts_.decodedScale;
  UpdateScrollRange();
  return true;
}

bool ImageView::DecodeSteps(int rows, bool invalidate) {
  return DecodeOnThisThread([&] { return decode_->Steps(rows, invalidate); });
}

bool ImageView::DecodeChunk(int milliseconds, bool invalidate) {
  return DecodeOnThisThread([&] { return decode_->Chunk(milliseconds, invalidate); });
}

template <class Step>
bool ImageView::DecodeOnThisThread(Step step) {
  // Steps on the UI thread are refused while the background thread is inside the image. If nothing
  // has been decoded yet, the decode is begun first, with the lock released because BeginDecode
  // takes it.
  if (!image_ || ImageBusy()) return false;
  bool needBegin;
  {
    std::lock_guard guard(decode_->lock);
    needBegin = !image_->IsDecoding() && !image_->IsPageDecoded();
  }
  if (needBegin && !BeginDecode(true)) return false;
  decode_->stepQuantum = stepQuantum_;
  const bool ok = step();
  RecomputeCursor();
  return ok;
}

void ImageView::StartBackgroundDecode(int priority, int mode) {
  if (!image_) return;
  if (ImageBusy()) {
    // A thread told to stop is still inside this image: start once it has ended.
    if (decode_->stop.load()) pendingStart_ = std::make_pair(priority, mode);
    return;
  }
  if (facts_.width <= 0) return;
  bool needBegin;
  {
    std::lock_guard guard(decode_->lock);
    needBegin = !image_->IsDecoding() && !image_->IsPageDecoded();
  }
  // The decode is begun here, on the UI thread, where the view's settings live.
  if (needBegin && !BeginDecode(true)) return;
  ImageViewDecode& d = Decode();
  d.stop = false;
  d.stopEvent.Reset();
  d.painted.Set();
  d.initialQuantum = initialQuantum_;
  d.paintQuantum = paintQuantum_;
  d.stepQuantum = stepQuantum_;
  // Set before the thread exists, so that ImageBusy() holds from this moment and no second decode
  // can begin.
  d.threadAlive = true;
  // The thread gets its own reference to the state and no pointer to the view, so it can outlive
  // both the view and a change of image.
  std::shared_ptr<ImageViewDecode> shared = decode_;
  d.thread = platform::Thread::Create(
      [shared, mode]() -> DWORD {
        shared->ThreadMain(mode);
        return 0;
      },
      priority != 0);
  if (!d.thread) {
    // Without this ImageBusy() would stay true and every later decode would be refused.
    d.threadAlive = false;
    return;
  }
  d.thread->SetName("image decode");
  // With a priority the thread is created suspended, so that it does not run before the priority
  // is set.
  if (priority != 0) {
    d.thread->SetPriority(priority);
    d.thread->Resume();
  }
}

// Asks the thread to stop and waits at most kStopWaitMs. It may still be running on return, so
// callers check ImageBusy() before they touch the image.
void ImageView::StopBackgroundDecode() {
  if (navigatorWnd_) navigatorWnd_->SendMessage(WM_SURVEY_STOP);
  ImageViewDecode& d = Decode();
  if (!d.threadAlive.load()) return;
  d.stop = true;
  d.stopEvent.Set();
  if (d.thread && !d.thread->Join(kStopWaitMs)) {
    // The decoder does not answer: the thread goes on alone and releases the image when
    // it ends; nothing here touches that image until then.
    QApplication::beep();
    platform::DebugTrace("ImageView: decode thread still busy, left to stop on its own\n");
  }
}

int ImageView::GetDecodeProgress() {
  if (!image_) return -1;
  // Never waits: a step that holds the image is decoding it, and what it had reached before
  // is the answer.
  auto guard = decode_->LockWithin(std::chrono::milliseconds(0));
  if (!guard.owns_lock()) return lastProgress_;
  lastProgress_ = image_->IsDecoding() ? image_->GetDecodeProgress() : -1;
  return lastProgress_;
}

bool ImageView::IsDecodeAbandoned() const {
  return decode_->StopAsked();
}

LRESULT ImageView::OnDecodeStepMessage(WPARAM, LPARAM lParam) {
  // Takes the bands over before any check, so that those of an outdated message are freed as well.
  std::unique_ptr<DecodeStepBands> bands(reinterpret_cast<DecodeStepBands*>(lParam));
  if (!bands || bands->generation != decode_->generation) return 0;
  for (const RECT& r : bands->rects) InvalidateImageRect(r);
  if (!bands->rects.empty()) decode_->updatePending = true;
  // An earlier paint could not get the image and drew only the background, so the bands alone
  // would not be enough.
  if (repaintWhole_) {
    repaintWhole_ = false;
    update();
  }
  OnDecodeStep();
  return 0;
}

LRESULT ImageView::OnDecodeEnd(WPARAM complete, LPARAM lParam) {
  if (uint64_t(lParam) != decode_->generation) return 0;
  // An unfinished decode keeps its placeholder and repaints everything; a complete one has
  // reported its rows band by band.
  if (!complete) update();
  RefreshFacts();
  if (placeholder_ && complete) {
    // The page is in at its new size: the old bitmap has done its work.
    placeholder_.reset();
  }
  RecomputeCursor();
  if (notifyTarget_) ui::PostMessage(notifyTarget_, notifyMessage_, complete, 0);
  AfterViewChange();
  return 0;
}

// ---- magnifier and navigator -------------------------------------------------------------

void ImageView::ShowMagnifier(bool on) {
  magnifierOn_ = on;
  if (!on) {
    // The arrow returns only if the cursor was hidden for the floating magnifier; another cursor
    // is left alone.
    if (!magnifier_.docked && cursorKind_ == CursorKind::None) SetCursorKind(CursorKind::Arrow);
    delete magnifierWnd_.data();
    return;
  }
  if (!magnifierWnd_) {
    magnifierWnd_ = CreateMagnifyWindow(magnifierParent_ ? magnifierParent_ : host_);
    // A paint of the magnifier reads the page the decode thread may be writing.
    magnifierWnd_->SetImageLocker([this] { return decode_->LockWithin(kImageWait); });
  }
  // The settings are sent on every call, also to a window that already exists.
  // SetMagnifierSettings only stores them, so this call brings them into effect.
  MagnifyWindow& m = *magnifierWnd_;
  const SIZE size{magnifier_.size, magnifier_.size};
  double power = magnifier_.power;
  m.SendMessage(WM_MAGNIFY_SET_SIZE, 0, LPARAM(&size));
  m.SendMessage(WM_MAGNIFY_SET_ROUND, 0, magnifier_.round);
  m.SendMessage(WM_MAGNIFY_SET_POWER, 0, LPARAM(&power));
  m.SendMessage(WM_MAGNIFY_SET_DOCKED, 0, magnifier_.docked);
  m.SendMessage(WM_MAGNIFY_SET_SMOOTHING, 0, magnifier_.smoothing ? 2 : 0);
  m.SendMessage(WM_MAGNIFY_SET_IMAGE, 0, LPARAM(image_.get()));
  if (!magnifier_.docked) SetCursorKind(CursorKind::None);
  m.show();
  m.raise();
}

void ImageView::SetMagnifierSettings(const MagnifierSettings& settings) {
  magnifier_ = settings;
}

void ImageView::FollowWithMagnifier(const QPoint& pointer) {
  MagnifyWindow* m = magnifierWnd_.data();
  // Written this way round so that a zoom that is not a number is refused too, before the
  // divisions below.
  if (!m || !(zoom_ > 0)) return;
  double zoom = zoom_;
  // From window to full page coordinates: pointer 100 with scroll 300 at zoom 0.5 is page column
  // 800.
  const POINT centre{LONG((pointer.x() + scroll_.x) / zoom_),
                     LONG((pointer.y() + scroll_.y) / zoom_)};
  m->SendMessage(WM_MAGNIFY_SET_VIEW_ZOOM, 0, LPARAM(&zoom));
  m->SendMessage(WM_MAGNIFY_SET_POINT, 0, LPARAM(&centre));
  // A floating magnifier is centred on the pointer, in its parent's coordinates; a docked one
  // stays where it is.
  if (!m->GetState().docked && m->parentWidget()) {
    const QPoint at = m->parentWidget()->mapFromGlobal(mapToGlobal(pointer));
    m->move(at.x() - m->width() / 2, at.y() - m->height() / 2);
    m->raise();
  }
}

void ImageView::ShowNavigator(int topMargin) {
  if (!navigatorWnd_)
    navigatorWnd_ = CreateSurveyWindow(navigatorParent_ ? navigatorParent_ : host_, true);
  SurveyWindow& n = *navigatorWnd_;
  n.SendMessage(WM_SURVEY_SET_TOP_MARGIN, 0, topMargin);
  if (image_) {
    auto guard = decode_->LockWithin(kImageWait);
    if (guard.owns_lock()) {
      // The navigator copies the bitmap while the decode thread is kept out of it.
      if (imaging::HBITMAP bitmap = image_->GetPageBitmap(frame_)) {
        n.SendMessage(WM_SURVEY_SET_BITMAP_ASYNC, 0, LPARAM(bitmap));
        // The zoom counts in pages at their full size, which a reduced decode is not.
        SIZE size{facts_.width, facts_.height};
        if (facts_.rotated) std::swap(size.cx, size.cy);
        if (size.cx > 0 && size.cy > 0) n.SendMessage(WM_SURVEY_SET_SIZE, 0, LPARAM(&size));
      } else if (const HMETAFILE metafile = image_->GetPageMetafile(frame_)) {
        SIZE size{image_->GetDecodedWidth(frame_), image_->GetDecodedHeight(frame_)};
        n.SendMessage(WM_SURVEY_SET_METAFILE, 0, LPARAM(metafile));
        n.SendMessage(WM_SURVEY_SET_SIZE, 0, LPARAM(&size));
      }
    }
  }
  n.SendMessage(WM_SURVEY_SET_VIEW, 0, LPARAM(GetSafeHwnd()));
  n.show();
  UpdateNavigator();
}

void ImageView::UpdateNavigator() {
  SurveyWindow* n = navigatorWnd_.data();
  if (!n) return;
  // Copies, so that the messages carry addresses of local values and not of the view's own
  // members.
  POINT position = scroll_, range = range_;
  double zoom = zoom_;
  n->SendMessage(WM_SURVEY_SET_SCROLL_POS, 0, LPARAM(&position));
  n->SendMessage(WM_SURVEY_SET_SCROLL_RANGE, 0, LPARAM(&range));
  n->SendMessage(WM_SURVEY_SET_ZOOM, 0, LPARAM(&zoom));
  n->update();
}

// ---- window events -----------------------------------------------------------------------

void ImageView::resizeEvent(QResizeEvent*) {
  // The range depends on the widget's size and has to be right before the repaint.
  UpdateScrollRange();
  if (image_) {
    update();
    AfterViewChange();
  }
}

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter dc(this);
  if (!paintingEnabled_) return;
  Paint(dc, event->rect());
}

void ImageView::Paint(QPainter& dc, const QRect& rect) {
  ImageViewDecode& d = Decode();
  // Signalled before any early return, so that the decode side also learns of paints that could
  // not show the image.
  d.painted.Set();
  d.updatePending = false;
  if (!image_) {
    DrawBackground(dc, rect);
    return;
  }
  // A paint never waits long for a decode step: when the step holds the image it paints
  // the background now and everything once the step has posted its bands.
  auto guard = d.LockWithin(std::chrono::milliseconds(20));
  if (!guard.owns_lock()) {
    repaintWhole_ = true;
    DrawBackground(dc, rect);
    return;
  }
  image_->EnsurePageBitmap(frame_);
  imaging::HBITMAP bitmap = image_->GetPageBitmap(frame_);
  const HMETAFILE metafile = image_->GetPageMetafile(frame_);
  if (!bitmap && !metafile && !placeholder_) {
    DrawBackground(dc, rect);
    return;
  }
  if (metafile && !bitmap) {
    // The drawing is copied so that the lock can be released before the slow rendering of the SVG.
    const VectorPicture picture = *metafile;
    guard.unlock();
    PaintVector(dc, rect, picture);
    DrawSelection(dc);
    return;
  }
  int w = 0, h = 0;
  RECT valid{0, 0, 0, 0};
  if (SectionSize(bitmap, w, h)) {
    // The whole bitmap counts as valid unless this very page is being decoded; then only the part
    // reported so far does. The clamps keep it inside the bitmap and prevent an inverted
    // rectangle.
    const bool whole = image_->IsPageDecoded(frame_) || frame_ != image_->GetCurrentPage() ||
                       !image_->IsDecoding();
    valid = whole ? RECT{0, 0, w, h} : image_->GetDecodedRect();
    valid.left = std::clamp<LONG>(valid.left, 0, w);
    valid.right = std::clamp<LONG>(valid.right, valid.left, w);
    valid.top = std::clamp<LONG>(valid.top, 0, h);
    valid.bottom = std::clamp<LONG>(valid.bottom, valid.top, h);
  } else {
    bitmap = nullptr;
  }
  const int decodedW = w, decodedH = h;
  const bool wholePage =
      bitmap && valid.left == 0 && valid.top == 0 && valid.right == w && valid.bottom == h;

  // Where the decoded part shows in the window.
  const int z = bitmap ? Round(zoom_ / facts_.decodedScale * 10000) : 10000;
  // Factors within half a percent of 1:1 are treated as 1:1, so 9962 becomes 10000. PaintBitmap
  // snaps in the same way; if the two differed, gaps or overlaps would show along the picture's
  // edge.
  const int zz = std::abs(z - 10000) <= 50 ? 10000 : std::max(z, 1);
  const QRect validOnScreen =
      bitmap ? QRect(QPoint(FloorDiv(int64_t(valid.left) * zz, 10000) - scroll_.x,
                            FloorDiv(int64_t(valid.top) * zz, 10000) - scroll_.y),
                     QPoint(CeilDiv(int64_t(valid.right) * zz, 10000) - 1 - scroll_.x,
                            CeilDiv(int64_t(valid.bottom) * zz, 10000) - 1 - scroll_.y))
             : QRect();
  const QRegion rest = QRegion(rect).subtracted(QRegion(validOnScreen));
  QRegion background = rest;
  // The placeholder reports what it covered, and only the remainder gets the background. No area
  // is painted twice, which would show as flicker.
  if (!wholePage && placeholder_)
    background = rest.subtracted(PaintPlaceholder(dc, rect, valid, decodedW, decodedH));
  for (const QRect& r : background) DrawBackground(dc, r);
  if (bitmap && !validOnScreen.isEmpty()) PaintBitmap(dc, rect, bitmap, valid, decodedW, decodedH);
  // The lock is held until here because the pixels are read directly from the page; the selection
  // does not need it.
  guard.unlock();
  DrawSelection(dc);
}

void ImageView::PaintBitmap(QPainter& dc, const QRect& rect, imaging::HBITMAP bitmap,
                            const RECT& valid, int decodedW, int decodedH) {
  int z = Round(zoom_ / facts_.decodedScale * 10000);
  if (std::abs(z - 10000) <= 50) z = 10000;
  if (z <= 0) return;
  const int64_t sx = scroll_.x, sy = scroll_.y;
  // Finds the source pixels under the rectangle and maps them back to whole window pixels. At z =
  // 20000 with scroll 5, window column 0 lies in source column 2, whose left edge is at -1.
  // Starting on a source pixel's edge makes neighbouring paints fit together.
  const int l = std::max(0, FloorDiv((sx + rect.left()) * 10000, z));
  const int t = std::max(0, FloorDiv((sy + rect.top()) * 10000, z));
  const int r = std::min(decodedW, CeilDiv((sx + rect.right() + 1) * 10000, z));
  const int b = std::min(decodedH, CeilDiv((sy + rect.bottom() + 1) * 10000, z));
  if (r <= l || b <= t) return;
  const int dl = FloorDiv(int64_t(l) * z, 10000) - int(sx);
  const int dt = FloorDiv(int64_t(t) * z, 10000) - int(sy);
  const int dr = CeilDiv(int64_t(r) * z, 10000) - int(sx);
  const int db = CeilDiv(int64_t(b) * z, 10000) - int(sy);
  const int sw = r - l, sh = b - t, dw = dr - dl, dh = db - dt;
  const QRect validOnScreen(QPoint(FloorDiv(int64_t(valid.left) * z, 10000) - int(sx),
                                   FloorDiv(int64_t(valid.top) * z, 10000) - int(sy)),
                            QPoint(CeilDiv(int64_t(valid.right) * z, 10000) - 1 - int(sx),
                                   CeilDiv(int64_t(valid.bottom) * z, 10000) - 1 - int(sy)));
  dc.save();
  // The source range may include rows not decoded yet; the clip keeps them off the screen.
  dc.setClipRect(validOnScreen.intersected(rect));
  const imaging::GammaTable* gamma = gamma_ != 1.0 ? &gammaTable_ : nullptr;
  const bool marks = marks_.showShadows || marks_.showHighlights;
  const imaging::ExposureWarnings noMarks{0, 0, marks_.shadowLevel, marks_.highlightLevel};
  // The direct copy can apply neither gamma nor exposure marks, so it is used only at 1:1 without
  // both.
  if (dw == sw && dh == sh && !gamma && !marks) {
    imaging::DrawStorageImage(&dc, QRect(dl, dt, dw, dh), imaging::StorageImage(bitmap),
                              QRect(l, t, sw, sh), bottomUp_ != 0);
  } else if ((dw > sw || dh > sh) && dw >= sw && dh >= sh) {
    // Above three times the size the resample mode chooses cubic, linear or replicated pixels.
    // Below that, mode 0 is drawn linearly as well. Marks always lead to the replicating version,
    // the enlarger here that takes them.
    if (z > 30000 && !marks) {
      if (resampleMode_ == 0)
        imaging::DrawBitmapEnlargedCubic(&dc, dl, dt, dw, dh, bitmap, l, t, sw, sh, bottomUp_,
                                         gamma);
      else if (resampleMode_ == 1)
        imaging::DrawBitmapEnlargedLinear(&dc, dl, dt, dw, dh, bitmap, l, t, sw, sh, bottomUp_,
                                          gamma);
      else
        imaging::DrawBitmapEnlargedReplicated(&dc, dl, dt, dw, dh, bitmap, l, t, sw, sh, bottomUp_,
                                              noMarks, gamma);
    } else if (resampleMode_ == 2 || marks) {
      imaging::DrawBitmapEnlargedReplicated(&dc, dl, dt, dw, dh, bitmap, l, t, sw, sh, bottomUp_,
                                            marks_, gamma);
    } else {
      imaging::DrawBitmapEnlargedLinear(&dc, dl, dt, dw, dh, bitmap, l, t, sw, sh, bottomUp_,
                                        gamma);
    }
  } else {
    // Handles reductions and also 1:1 with gamma or marks, which the direct copy above turns away.
    imaging::DrawBitmapReducedSampled(&dc, dl, dt, dw, dh, bitmap, l, t, sw, sh, bottomUp_, marks_,
                                      gamma);
  }
  dc.restore();
}

// Draws the old bitmap where the new one has no pixels yet and returns the area it covered, so
// that the caller can leave it out of the background. An empty region means that nothing was
// drawn.
QRegion ImageView::PaintPlaceholder(QPainter& dc, const QRect& rect, const RECT& valid,
                                    int decodedW, int decodedH) {
  int pw = 0, ph = 0;
  if (!SectionSize(placeholder_.get(), pw, ph)) return {};
  // The part of the picture not decoded yet, in window coordinates.
  const SIZE zoomed = GetZoomedSize();
  const QRect display(-scroll_.x, -scroll_.y, zoomed.cx, zoomed.cy);
  QRegion todo = QRegion(rect.intersected(display));
  if (decodedW > 0 && decodedH > 0) {
    const QRect decoded(
        QPoint(display.left() + FloorDiv(int64_t(valid.left) * zoomed.cx, decodedW),
               display.top() + FloorDiv(int64_t(valid.top) * zoomed.cy, decodedH)),
        QPoint(display.left() + CeilDiv(int64_t(valid.right) * zoomed.cx, decodedW) - 1,
               display.top() + CeilDiv(int64_t(valid.bottom) * zoomed.cy, decodedH) - 1));
    todo = todo.subtracted(QRegion(decoded));
  }
  if (todo.isEmpty()) return {};
  dc.save();
  dc.setClipRegion(todo);
  // The direct copy knows no gamma, so with one set even mode 0 goes to the stretched drawing
  // below.
  if (placeholderMode_ == 0 && gamma_ == 1.0) {
    // The old bitmap as it was, centred.
    const QRect target((width() - pw) / 2, (height() - ph) / 2, pw, ph);
    imaging::DrawStorageImage(&dc, target, imaging::StorageImage(placeholder_.get()),
                              QRect(0, 0, pw, ph), bottomUp_ != 0);
    dc.restore();
    // Only the bitmap's own area is reported; the background fills the space around it.
    return todo.intersected(QRegion(target));
  }
  // Stretched over the whole picture, drawn only where the clip lets it.
  const QRect box = todo.boundingRect();
  // Only the source part under the open area is drawn, from whole source pixels on: with a picture
  // 1000 wide, a placeholder of 250 and an area starting at 402, source column 100 is the first
  // and is drawn from 400.
  const int sl = std::max(0, FloorDiv(int64_t(box.left() - display.left()) * pw, display.width()));
  const int st = std::max(0, FloorDiv(int64_t(box.top() - display.top()) * ph, display.height()));
  const int sr =
      std::min(pw, CeilDiv(int64_t(box.right() + 1 - display.left()) * pw, display.width()));
  const int sb =
      std::min(ph, CeilDiv(int64_t(box.bottom() + 1 - display.top()) * ph, display.height()));
  if (sr > sl && sb > st) {
    const int dl = display.left() + FloorDiv(int64_t(sl) * display.width(), pw);
    const int dt = display.top() + FloorDiv(int64_t(st) * display.height(), ph);
    const int dr = display.left() + CeilDiv(int64_t(sr) * display.width(), pw);
    const int db = display.top() + CeilDiv(int64_t(sb) * display.height(), ph);
    const imaging::GammaTable* gamma = gamma_ != 1.0 ? &gammaTable_ : nullptr;
    const int dw = dr - dl, dh = db - dt, sw = sr - sl, sh = sb - st;
    // Mode 1 replicates pixels, mode 3 is cubic, and every other value is linear.
    if (placeholderMode_ == 1)
      imaging::DrawBitmapEnlargedReplicated(&dc, dl, dt, dw, dh, placeholder_.get(), sl, st, sw, sh,
                                            bottomUp_, imaging::ExposureWarnings{0, 0, 1, 254},
                                            gamma);
    else if (placeholderMode_ == 3)
      imaging::DrawBitmapEnlargedCubic(&dc, dl, dt, dw, dh, placeholder_.get(), sl, st, sw, sh,
                                       bottomUp_, gamma);
    else
      imaging::DrawBitmapEnlargedLinear(&dc, dl, dt, dw, dh, placeholder_.get(), sl, st, sw, sh,
                                        bottomUp_, gamma);
  }
  dc.restore();
  return todo;
}

void ImageView::PaintVector(QPainter& dc, const QRect& rect, const VectorPicture& picture) {
  const SIZE zoomed = GetZoomedSize();
  // An SVG may leave parts transparent, and the widget is not cleared before painting.
  dc.fillRect(rect, Qt::white);
  if (zoomed.cx <= 0 || zoomed.cy <= 0) return;
  // The rendered picture is kept for one image and one size, so scrolling does not render again.
  // SetImage clears it, which keeps a new image at the same address from matching the old key.
  if (vectorCache_.size() != QSize(zoomed.cx, zoomed.cy) || vectorCacheKey_ != image_.get()) {
    QByteArray bytes(picture.svg.data(), qsizetype(picture.svg.size()));
    QBuffer buffer(&bytes);
    vectorCache_ = QImage();
    // The picture is rendered at most at the size a window can show; beyond that the cache
    // would grow without bound for a hostile zoom.
    if (int64_t(zoomed.cx) * zoomed.cy <= int64_t(16384) * 16384 &&
        buffer.open(QIODevice::ReadOnly)) {
      QImageReader reader(&buffer, "svg");
      reader.setScaledSize(QSize(zoomed.cx, zoomed.cy));
      vectorCache_ = reader.read();
    }
    vectorCacheKey_ = image_.get();
  }
  if (!vectorCache_.isNull()) dc.drawImage(QPoint(-scroll_.x, -scroll_.y), vectorCache_);
}

void ImageView::DrawBackground(QPainter& dc, const QRect& rect) {
  // The pattern starts from the widget's place in the host plus the scroll position, so it moves
  // with the picture and matches the pixels that ScrollContent has shifted. With a tile of 64,
  // place 10 and scroll 100, column 0 shows tile column 46.
  const QPoint origin = pos() + QPoint(scroll_.x, scroll_.y);
  if (backgroundImage_ && !backgroundImage_->GetPageBitmap()) {
    DecodeParams p;
    p.paletteVariant = 1;
    backgroundImage_->DecodePage(p);
    // A tile that cannot be decoded is dropped at once rather than read again on every
    // paint: the colour shows from now on.
    if (!backgroundImage_->GetPageBitmap()) backgroundImage_.reset();
  }
  if (backgroundImage_) {
    if (imaging::HBITMAP tile = backgroundImage_->GetPageBitmap()) {
      // The pixmap is made once for each bitmap handle. The stored rows run from the bottom up, so
      // they are flipped first.
      if (tile != backgroundTileOf_) {
        const QImage rows = imaging::StorageImage(tile);
        backgroundTile_ =
            rows.isNull() ? QPixmap() : QPixmap::fromImage(rows.mirrored(false, true));
        backgroundTileOf_ = tile;
      }
      // A null pixmap has width and height 0, which the remainders below could not divide by; the
      // plain colour is used instead.
      if (!backgroundTile_.isNull()) {
        dc.drawTiledPixmap(rect, backgroundTile_,
                           QPoint((rect.left() + origin.x()) % backgroundTile_.width(),
                                  (rect.top() + origin.y()) % backgroundTile_.height()));
        return;
      }
    }
  }
  dc.fillRect(rect, background_);
}

}  // namespace plugins
