/*
 * Shows an image in a Qt widget with zoom, scrolling, a gamma table, optional colour matching, a
 * message box and a frame with eight handles. Position is held as scroll offsets sx and sy in
 * zoomed pixels, with a zoom ratio zoomNum / zoomDen; CenterOn sets the scroll limits, and
 * ScrollBy and CenterOn keep the offsets inside them. Painting runs from paintEvent through
 * OnPaint to DrawImage, which picks area averaging, row copying or palette drawing. One tracked
 * image is painted from a stored picture, repaired where its pixels were reported changed. Mouse
 * and key events go to the tracker while a tool is enabled; otherwise a drag can pan the view.
 */
#include "editor/views/layer_view.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/settings/color_manager.h"
#include "foundation/util/window_helpers.h"
#include "imaging/pixel_format.h"
#include "imaging/resize.h"
#include "platform/mul_div.h"
#include "ui/controls/slider.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace editor {

using platform::MulDiv;

namespace {

// The resize cursor of each handle, 1 to 8.
Qt::CursorShape HandleCursor(int handle) {
  // The handles are numbered row by row: 1 to 3 along the top, 4 and 5 at the sides, 6 to 8 along
  // the bottom. Opposite corners share a diagonal, and the default serves the two sides.
  switch (handle) {
    case 1:
    case 8:
      return Qt::SizeFDiagCursor;
    case 3:
    case 6:
      return Qt::SizeBDiagCursor;
    case 2:
    case 7:
      return Qt::SizeVerCursor;
    default:
      return Qt::SizeHorCursor;
  }
}

}  // namespace

// The scan buffer starts with room for 4096 pixels of three bytes, and ScanBuffer enlarges it for
// wider rows.
CLayerView::CLayerView(QWidget* parent)
    : QWidget(parent),
      ui::Window(this),
      scanBuffer(std::size_t(4096) * 3),
      gammaTables(std::make_unique<imaging::GammaTable>()) {
  // Everything is painted by the view itself, never erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Moves must arrive with no button down too, or the handle cursors would not change while the
  // pointer hovers.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  hBar = new QScrollBar(Qt::Horizontal, this);
  vBar = new QScrollBar(Qt::Vertical, this);
  hBar->hide();
  vBar->hide();
  // A bar's action becomes the scroll message with its code; the view then sets the bar to
  // where it really scrolled.
  auto connectBar = [this](QScrollBar* bar, bool horizontal) {
    // Qt emits actionTriggered after moving the slider position but before the value follows it.
    // The handler can therefore read the wanted position and still replace it with the one really
    // reached.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, horizontal](int a) {
      const int code = ui::ScrollCodeOf(a);
      if (code < 0) return;
      // A position beyond 16 bits travels as 0xFFFF: the handler then reads the bar.
      const int pos = bar->sliderPosition();
      // The receiver reads these 16 bits as signed, so 0x7FFF is the largest position sent
      // directly. A position of 40000 goes as 0xFFFF, arrives as -1 and fails the range test in
      // OnScroll.
      const DWORD word = pos >= 0 && pos < 0x8000 ? DWORD(pos) : 0xFFFFu;
      SendMessage(horizontal ? ui::WM_HSCROLL : ui::WM_VSCROLL,
                  WPARAM(DWORD(code & 0xFFFF) | (word << 16)), 0);
      bar->setSliderPosition(horizontal ? sx : sy);
    });
  };
  connectBar(hBar, true);
  connectBar(vBar, false);
}

CLayerView::~CLayerView() {
  // Gives back an explicit grab, so that the mouse is not left held by a view that is gone.
  ReleaseMouseCapture();
}

// Qt already sends the moves of a drag to the widget where the button went down. An explicit grab
// is taken just when no button is held, as when a tool goes on tracking between clicks. captured
// records the wish, grabbed the real grab.
void CLayerView::CaptureMouse() {
  captured = true;
  if (pressed == Qt::NoButton && !grabbed) {
    grabbed = true;
    SetCapture();
  }
}

void CLayerView::ReleaseMouseCapture() {
  captured = false;
  if (grabbed) {
    grabbed = false;
    // Another window may have taken the capture since, and its grab must not be ended from here.
    if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  }
}

const ui::MessageMap& CLayerView::GetMessageMap() const {
  // Built on the first call and shared by the views after that. Messages without an entry here are
  // left to the base map.
  static const auto map = ui::MessageMap::For<CLayerView>(ui::Window::BaseMap())
                              .Message(ui::WM_HSCROLL, &CLayerView::OnHScrollMessage)
                              .Message(ui::WM_VSCROLL, &CLayerView::OnVScrollMessage);
  return map;
}

// ---- image, zoom and scrolling ---------------------------------------------------------------

RECT CLayerView::ClientRect() const {
  RECT r{0, 0, width(), height()};
  // isHidden tells a bar's own state even before the window is on screen, where isVisible would
  // still say false. The layout is thus right from the start.
  if (!vBar->isHidden()) r.right = std::max<LONG>(0, r.right - vBar->width());
  if (!hBar->isHidden()) r.bottom = std::max<LONG>(0, r.bottom - hBar->height());
  return r;
}

// Gives the image point in the middle of the view when the image overflows it. At zoom 2:1 with a
// client width of 400 and sx at 200, the middle is 200 + 200 = 400 zoomed pixels, which is image
// column 200.
POINT CLayerView::VisibleCentre() const {
  const RECT client = ClientRect();
  const int sw = image ? MulDiv(image->GetWidth(), zoomNum, zoomDen) : 0;
  const int sh = image ? MulDiv(image->GetHeight(), zoomNum, zoomDen) : 0;
  const int w = std::min<int>(client.Width(), sw), h = std::min<int>(client.Height(), sh);
  return POINT{MulDiv(sx + w / 2, zoomDen, zoomNum), MulDiv(sy + h / 2, zoomDen, zoomNum)};
}

void CLayerView::SetImage(imaging::Dib* newImage, bool redraw) {
  // The tracked image's identity is left alone here: TrackImageChanges alone sets it, so a new
  // image is painted from the stored picture just when it is the tracked one.
  image = newImage;
  // A new image may live where the last one did: its picture is drawn afresh.
  tracked.valid = false;
  tracked.picture = QImage();
  if (redraw) update();
  if (image) {
    // Taken with the new image's size but the old offsets, so CenterOn keeps roughly the same
    // place and brings it inside the new limits. With no image, the limits and offsets stay as
    // they were.
    const POINT c = VisibleCentre();
    CenterOn(&c, true);
  }
}

void CLayerView::SetZoom(int num, int den, bool) {
  // The two numbers are compared as they stand, not as a reduced ratio. Zero and negative values
  // are refused because the coordinate formulas divide by both.
  if (num <= 0 || den <= 0 || (num == zoomNum && den == zoomDen)) return;
  if (image) {
    // Must come before the ratio changes: the offsets are in zoomed pixels and mean something only
    // at the old zoom.
    const POINT c = VisibleCentre();
    zoomNum = num;
    zoomDen = den;
    CenterOn(&c, true);
  } else {
    zoomNum = num;
    zoomDen = den;
    CenterOn(nullptr, false);
  }
  // CenterOn repaints only when the offsets move, yet a new zoom changes the picture even if they
  // stay the same.
  update();
}

void CLayerView::GetZoomRatio(int* num, int* den) const {
  if (num) *num = zoomNum;
  if (den) *den = zoomDen;
}

// Puts an image point in the middle of the client area as far as the limits allow, and works the
// limits out anew. It must therefore run after a change of image, zoom or client size. A null
// centre stands for the image's origin.
void CLayerView::CenterOn(const POINT* centre, bool redraw) {
  const POINT c = centre ? *centre : POINT{};
  const int sw = image ? MulDiv(image->GetWidth(), zoomNum, zoomDen) : 0;
  const int sh = image ? MulDiv(image->GetHeight(), zoomNum, zoomDen) : 0;
  const RECT client = ClientRect();
  const int cw = client.Width(), ch = client.Height();
  if (sw < cw) {
    // An image narrower than the client area has one allowed offset, a negative one that centres
    // it. A zoomed width of 300 in a client width of 400 gives -50, so the image starts at view
    // column 50.
    scrollMinX = scrollMaxX = (cw - sw) / -2;
  } else {
    scrollMinX = 0;
    scrollMaxX = sw - cw;
  }
  if (sh < ch) {
    scrollMinY = scrollMaxY = (ch - sh) / -2;
  } else {
    scrollMinY = 0;
    scrollMaxY = sh - ch;
  }
  // For image column 200 at zoom 2:1 in a client width of 400, the offset is 400 - 200 = 200. With
  // a zoomed width of 1000 the limits are 0 and 600, and 200 stands.
  const int nx = std::max(std::min(scrollMaxX, MulDiv(c.x, zoomNum, zoomDen) - cw / 2), scrollMinX);
  const int ny = std::max(std::min(scrollMaxY, MulDiv(c.y, zoomNum, zoomDen) - ch / 2), scrollMinY);
  const bool moved = nx != sx || ny != sy;
  sx = nx;
  sy = ny;
  if (moved && redraw) update();
  if (showScrollBars) PushScrollBars(redraw);
}

void CLayerView::PushScrollBars(bool) {
  const int sw = image ? MulDiv(image->GetWidth(), zoomNum, zoomDen) : 0;
  const int sh = image ? MulDiv(image->GetHeight(), zoomNum, zoomDen) : 0;
  const RECT client = ClientRect();
  // The bars are being set to follow the view, so their changes must not be announced as if the
  // user had made them.
  const QSignalBlocker hb(hBar), vb(vBar);
  hBar->setRange(0, std::max(0, sw - int(client.Width())));
  hBar->setPageStep(std::max<int>(1, client.Width()));
  hBar->setSingleStep(std::max<int>(1, client.Width() / 10));
  // A centred image has a negative offset, which the bar shows as 0.
  hBar->setValue(std::max(0, sx));
  vBar->setRange(0, std::max(0, sh - int(client.Height())));
  vBar->setPageStep(std::max<int>(1, client.Height()));
  vBar->setSingleStep(std::max<int>(1, client.Height() / 10));
  vBar->setValue(std::max(0, sy));
  // A bar shows while its range exceeds its page, as the platform's bars do. Showing one
  // narrows the client area, so the position is worked out again for the new size.
  // One bar narrows the room of the other, which may then be wanted too.
  const int bw = vBar->sizeHint().width(), bh = hBar->sizeHint().height();
  // Measured against the whole widget and not the client area, so the answer does not depend on
  // which bars show now and cannot swing back and forth.
  bool wantH = sw > width(), wantV = sh > height();
  for (int pass = 0; pass < 2; ++pass) {
    // In a view of 400 x 300 with bars 15 thick, an image of 395 x 350 needs the vertical bar.
    // That leaves 385 columns, so the horizontal bar is needed as well.
    wantH = wantH || (wantV && sw > width() - bw);
    wantV = wantV || (wantH && sh > height() - bh);
  }
  // CenterOn below comes back into this method when bars are enabled. The inner call has by now
  // set the ranges for the new client size and must stop here, or the two would call each other
  // without end.
  if (layingOut || (wantH == !hBar->isHidden() && wantV == !vBar->isHidden())) return;
  layingOut = true;
  // Read before the bars change, since showing or hiding one alters the client area and with it
  // the centre.
  const POINT c = image ? VisibleCentre() : POINT{};
  hBar->setVisible(wantH);
  vBar->setVisible(wantV);
  // ClientRect subtracts the real width and height of the bars, so they need their geometry before
  // CenterOn measures.
  LayOutScrollBars();
  CenterOn(image ? &c : nullptr, true);
  update();
  layingOut = false;
}

void CLayerView::LayOutScrollBars() {
  const int bw = vBar->sizeHint().width(), bh = hBar->sizeHint().height();
  const bool h = !hBar->isHidden(), v = !vBar->isHidden();
  // When both bars show, each stops short of the corner. OnPaint fills that corner with the
  // background.
  if (h) hBar->setGeometry(0, height() - bh, width() - (v ? bw : 0), bh);
  if (v) vBar->setGeometry(width() - bw, 0, bw, height() - (h ? bh : 0));
}

void CLayerView::SetShowScrollBars(bool show) {
  // Turning the bars on shows nothing by itself: the next CenterOn decides which ones are needed.
  showScrollBars = show ? 1 : 0;
  if (!show) {
    hBar->hide();
    vBar->hide();
  }
}

// Moves by as much as the limits allow. With sx at 590 and a limit of 600, a dx of 50 becomes a
// move of 10, and the existing pixels shift 10 to the left.
void CLayerView::ScrollBy(int dx, int dy) {
  const int nx = std::max(std::min(scrollMaxX, sx + dx), scrollMinX);
  const int ny = std::max(std::min(scrollMaxY, sy + dy), scrollMinY);
  const int mx = nx - sx, my = ny - sy;
  sx = nx;
  sy = ny;
  {
    // The bars are set even when nothing moved, so one pushed past the limit returns to the true
    // position.
    const QSignalBlocker hb(hBar), vb(vBar);
    hBar->setValue(std::max(0, sx));
    vBar->setValue(std::max(0, sy));
  }
  if (mx == 0 && my == 0) return;
  // The pixels move against the scroll; only the uncovered strips are painted again.
  foundation::ScrollWindowAndRepaint(this, -mx, -my, ui::ToQRect(ClientRect()));
}

bool CLayerView::IsScrollable() const {
  // Limits that coincide mean the image fits on that axis and has nowhere to go.
  return scrollMinX < scrollMaxX || scrollMinY < scrollMaxY;
}

LRESULT CLayerView::OnHScrollMessage(WPARAM wParam, LPARAM) {
  // The low word is the scroll code. The high word is widened as a signed number, which turns the
  // 0xFFFF mark into -1.
  OnHScroll(int(wParam & 0xFFFF), int(std::int16_t((wParam >> 16) & 0xFFFF)));
  return 0;
}

LRESULT CLayerView::OnVScrollMessage(WPARAM wParam, LPARAM) {
  OnVScroll(int(wParam & 0xFFFF), int(std::int16_t((wParam >> 16) & 0xFFFF)));
  return 0;
}

void CLayerView::OnHScroll(int code, int pos) {
  OnScroll(true, code, pos);
}

void CLayerView::OnVScroll(int code, int pos) {
  OnScroll(false, code, pos);
}

// Turns each scroll code into a distance from the current offset and leaves the limiting to
// ScrollBy. The distances may therefore overshoot, and a jump to 0 on a centred image ends at its
// one allowed offset.
void CLayerView::OnScroll(bool horizontal, int code, int pos) {
  const RECT client = ClientRect();
  const int page = horizontal ? client.Width() : client.Height();
  // The same tenth of a page that PushScrollBars gives the bars as their single step.
  const int line = std::max(1, page / 10);
  const int now = horizontal ? sx : sy;
  int delta = 0;
  switch (code) {
    case ui::SB_LINEUP:
      delta = -line;
      break;
    case ui::SB_LINEDOWN:
      delta = line;
      break;
    case ui::SB_PAGEUP:
      delta = -page;
      break;
    case ui::SB_PAGEDOWN:
      delta = page;
      break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK:
      // The message carries 16 bits of position; beyond them the bar's own position counts.
      delta = (pos >= 0 && pos < 0x8000 ? pos : (horizontal ? hBar : vBar)->sliderPosition()) - now;
      break;
    case ui::SB_TOP:
      delta = -now;
      break;
    case ui::SB_BOTTOM:
      delta = (horizontal ? scrollMaxX : scrollMaxY) - now;
      break;
    default:
      // Codes without a distance, such as the end of a scroll, change nothing.
      return;
  }
  if (horizontal)
    ScrollBy(delta, 0);
  else
    ScrollBy(0, delta);
}

// ---- coordinates ---------------------------------------------------------------------------

// The formulas with r = den / num, worked out in integers: (v + s) x r - r is
// (v + s - 1) x den / num, and (i + r) / r is (i x num + den) / den. Floating point would
// truncate 3 x (1/3) to 0 at some zooms; integer division truncates toward zero as the
// formulas ask.
POINT CLayerView::ViewToImage(int x, int y) const {
  // At zoom 2:1 with no scroll, view columns 3 and 4 give (3 - 1) / 2 = 1 and (4 - 1) / 2 = 1, so
  // both fall on image column 1. The product is taken in 64 bits because a large offset times the
  // ratio could overflow 32.
  auto f = [this](std::int64_t v) { return LONG((v - 1) * zoomDen / zoomNum); };
  return POINT{f(std::int64_t(x) + sx), f(std::int64_t(y) + sy)};
}

POINT CLayerView::ImageToView(int x, int y) const {
  // The first view column of an image column: at zoom 2:1, column 1 gives (2 + 1) / 1 = 3, which
  // ViewToImage takes back to 1. The scroll offset comes off after the division.
  auto f = [this](std::int64_t i) { return LONG((i * zoomNum + zoomDen) / zoomDen); };
  return POINT{f(x) - sx, f(y) - sy};
}

RECT CLayerView::ViewToImageRect(int l, int t, int r, int b) const {
  const POINT a = ViewToImage(l, t), c = ViewToImage(r, b);
  return RECT{a.x, a.y, c.x, c.y};
}

RECT CLayerView::ImageToViewRect(int l, int t, int r, int b) const {
  const POINT a = ImageToView(l, t), c = ImageToView(r, b);
  return RECT{a.x, a.y, c.x, c.y};
}

RECT CLayerView::GetVisibleImageRect() const {
  // A zero size has to leave here, since the clamps below would get an upper bound of -1 under a
  // lower bound of 0.
  if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return RECT{};
  const RECT client = ClientRect();
  RECT r = ViewToImageRect(client.left, client.top, client.right, client.bottom);
  // Right and bottom are limited to the last pixel, not to one past it: an image 100 wide that
  // fits the view gives 0 and 99.
  const LONG w = image->GetWidth() - 1, h = image->GetHeight() - 1;
  r.left = std::clamp<LONG>(r.left, 0, w);
  r.right = std::clamp<LONG>(r.right, 0, w);
  r.top = std::clamp<LONG>(r.top, 0, h);
  r.bottom = std::clamp<LONG>(r.bottom, 0, h);
  return r;
}

void CLayerView::InvalidateView(const RECT& r) {
  if (r.IsEmpty()) return;
  update(ui::ToQRect(r));
}

// Names the image that OnPaint may draw from a stored picture. Whoever changes its pixels must
// then report them through ImagePixelsChanged, or the old ones stay on screen. Other images are
// read afresh at each paint.
void CLayerView::TrackImageChanges(const imaging::Dib* trackedImage) {
  tracked.image = trackedImage;
  tracked.valid = false;
  tracked.picture = QImage();
}

void CLayerView::ImagePixelsChanged(const RECT& imageRect) {
  // Without a valid picture the next paint draws the whole client area anyway, so there is nothing
  // to mark.
  if (!tracked.valid) return;
  // A reduced pixel averages a block starting in its own span and reaching up to two view
  // pixels on: the margin takes in every pixel that read a changed one.
  const RECT v = ui::IntersectionOfRects(
      ui::InflatedRect(
          ImageToViewRect(imageRect.left, imageRect.top, imageRect.right, imageRect.bottom), 3, 3),
      tracked.state.client);
  // This marks the stored picture only and asks for no repaint; the caller invalidates the view as
  // well. If the view has scrolled or zoomed since, the mark does not matter, because the changed
  // state has the picture drawn anew.
  if (!v.IsEmpty()) tracked.stale += ui::ToQRect(v);
}

void CLayerView::InvalidateImageRect(const RECT* r, bool) {
  // A null rectangle means nothing here, not the whole image.
  if (!r) return;
  InvalidateView(ImageToViewRect(r->left, r->top, r->right, r->bottom));
}

void CLayerView::InvalidateImageRectWithMargin(const RECT* r, bool) {
  if (!r) return;
  // The handles begin 4 view pixels outside the edges, so the bare rectangle would leave parts of
  // them behind.
  InvalidateView(ui::InflatedRect(ImageToViewRect(r->left, r->top, r->right, r->bottom), 8, 8));
}

// ---- frame ---------------------------------------------------------------------------------

void CLayerView::SetFrameRect(const RECT* r, bool handles) {
  // The frame is kept in image coordinates and follows zoom and scroll by itself. Nothing is
  // repainted here: a moved frame needs InvalidateFrame before the change for its old place and
  // after it for the new one.
  frameRect = r ? *r : RECT{};
  frameHandles = handles ? 1 : 0;
}

void CLayerView::InvalidateFrame(bool) {
  const RECT v = ImageToViewRect(frameRect.left, frameRect.top, frameRect.right, frameRect.bottom);
  InvalidateView(ui::InflatedRect(v, 8, 8));
}

// Takes the frame in view coordinates. For a frame from 100,100 to 200,180, handle 2 starts at
// 146,96 and handle 8 at 196,176. Numbers outside 1 to 8 give an empty rectangle.
RECT CLayerView::GetHandleRect(const RECT& f, int handle) {
  const int xm = (f.left + f.right) / 2 - 4, ym = (f.top + f.bottom) / 2 - 4;
  POINT p{};
  switch (handle) {
    case 1:
      p = {f.left - 4, f.top - 4};
      break;
    case 2:
      p = {xm, f.top - 4};
      break;
    case 3:
      p = {f.right - 4, f.top - 4};
      break;
    case 4:
      p = {f.left - 4, ym};
      break;
    case 5:
      p = {f.right - 4, ym};
      break;
    case 6:
      p = {f.left - 4, f.bottom - 4};
      break;
    case 7:
      p = {xm, f.bottom - 4};
      break;
    case 8:
      p = {f.right - 4, f.bottom - 4};
      break;
    default:
      return RECT{};
  }
  return RECT{p.x, p.y, p.x + kHandleSize, p.y + kHandleSize};
}

int CLayerView::HitTestHandle(int x, int y) const {
  const RECT v = ImageToViewRect(frameRect.left, frameRect.top, frameRect.right, frameRect.bottom);
  // The handles of a small frame can overlap, and the lowest number then wins.
  for (int h = 1; h <= 8; ++h) {
    const RECT r = GetHandleRect(v, h);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return h;
  }
  return 0;
}

void CLayerView::DrawFrame(QPainter* dc) {
  if (frameRect.IsEmpty()) return;
  const RECT v = ImageToViewRect(frameRect.left, frameRect.top, frameRect.right, frameRect.bottom);
  dc->save();
  dc->setBrush(Qt::NoBrush);
  dc->setPen(QPen(Qt::black, 1));
  // A one-pixel pen in Qt draws one column and one row beyond the given size. A frame from 100 to
  // 200 must end at pixel 199, hence the 1 taken off.
  dc->drawRect(QRect(v.left, v.top, v.right - v.left - 1, v.bottom - v.top - 1));
  ui::DrawFocusRect(*dc, v);
  if (frameHandles) {
    for (int h = 1; h <= 8; ++h) {
      const RECT r = GetHandleRect(v, h);
      dc->setPen(QPen(Qt::black, 1));
      dc->setBrush(ui::ToQColor(kHandleColour));
      dc->drawRect(QRect(r.left, r.top, kHandleSize - 1, kHandleSize - 1));
    }
  }
  dc->restore();
}

// ---- drawing -------------------------------------------------------------------------------

BYTE* CLayerView::ScanBuffer(int pixels) {
  // The buffer grows and never shrinks here. A call that enlarges it moves the storage, so
  // pointers from earlier calls no longer hold. At least one pixel is allowed for, whatever the
  // count passed.
  const std::size_t need = std::size_t(std::max(pixels, 1)) * 3;
  if (scanBuffer.size() < need) scanBuffer.resize(need);
  return scanBuffer.data();
}

CLayerView::DrawState CLayerView::GetDrawState() const {
  // Lists the settings the stored picture depends on; DrawTrackedImage compares them to tell
  // whether it still holds. A new setting that alters how the image is drawn belongs here too, or
  // the old picture would stay in use.
  return DrawState{sx, sy, zoomNum, zoomDen, smoothReduce, options.gamma, ClientRect()};
}

bool CLayerView::DrawImage(const imaging::Dib* img, const RECT* area, QPainter* dc,
                           RECT* outPainted) {
  return DrawImage(img, area, dc, outPainted, sx, sy, zoomNum, zoomDen);
}

bool CLayerView::DrawImage(const imaging::Dib* img, const RECT* area, QPainter* dc,
                           RECT* outPainted, int scrollX, int scrollY, int num, int den) {
  // Cleared first, so a refused call reports that nothing was covered.
  if (outPainted) *outPainted = RECT{};
  if (!img || img->IsEmpty() || !area || !dc || num <= 0 || den <= 0) return false;
  const int w = img->GetWidth(), h = img->GetHeight();
  // 1. The source rectangle with one pixel of margin.
  const int left = std::max(0, MulDiv(scrollX + area->left, den, num) - 1);
  const int top = std::max(0, MulDiv(scrollY + area->top, den, num) - 1);
  const int right = std::min(w, MulDiv(scrollX + area->right, den, num) + 1);
  const int bottom = std::min(h, MulDiv(scrollY + area->bottom, den, num) + 1);
  const int srcW = right - left, srcH = bottom - top;
  // 2. Where it lands.
  const int dstLeft = MulDiv(left, num, den) - scrollX;
  const int dstTop = MulDiv(top, num, den) - scrollY;
  // The width is the difference of two rounded edges, not a rounded width. An edge then depends on
  // its source column alone, and strips painted at different times meet exactly.
  const int dstW = MulDiv(right, num, den) - MulDiv(left, num, den);
  const int dstH = MulDiv(bottom, num, den) - MulDiv(top, num, den);
  // Because of the margin this can reach past the area asked for and past the client area, so the
  // callers cut it down.
  if (outPainted) *outPainted = RECT{dstLeft, dstTop, dstLeft + dstW, dstTop + dstH};
  // 3.
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return false;
  const RECT clip =
      ui::IntersectionOfRects(ClientRect(), RECT{dstLeft, dstTop, dstLeft + dstW, dstTop + dstH});
  dc->save();
  // Intersecting keeps a clip the caller has set, which DrawTrackedImage counts on when it repairs
  // single parts.
  dc->setClipRect(ui::ToQRect(clip), Qt::IntersectClip);
  bool drawn = false;

  // A 16-bit-per-channel image is drawn from a 24-bit copy of the source rectangle only, so
  // the cost follows the area painted and not the size of the image.
  const imaging::Dib* source = img;
  int originX = 0, originY = 0;
  std::unique_ptr<imaging::Dib> wide;
  const int format = img->GetPixelFormat();
  if (format == imaging::kFormatRgb64 || format == imaging::kFormatGrey16Bit) {
    const std::unique_ptr<imaging::Dib> part(imaging::CropDib(img, RECT{left, top, right, bottom}));
    if (part)
      wide.reset(format == imaging::kFormatRgb64 ? part->ConvertRgb64To24()
                                                 : part->ConvertGray16To24());
    if (!wide) {
      // The painter was saved above, so an early return has to restore it too.
      dc->restore();
      return false;
    }
    source = wide.get();
    // Where the copy's first pixel lies in the full image. The coordinates below stay those of the
    // full image, and the origin is subtracted when the copy is read.
    originX = left;
    originY = top;
  }

  const imaging::GammaTable* gamma = options.gamma != 1.0 ? gammaTables.get() : nullptr;
  if (source->GetBitCount() > 8) {
    if (num < den && smoothReduce) {
      // 4a. A reduction by area averaging in one call.
      drawn =
          imaging::DrawReducedSampled(dc, dstLeft, dstTop, dstW, dstH, source->header, source->bits,
                                      source->GetPalette(), left - originX, top - originY, srcW,
                                      srcH, 1, imaging::ExposureWarnings{}, gamma) > 0;
    } else {
      // Enlargement, 1:1 and unsmoothed reduction take one source pixel for each view pixel.
      drawn = DrawRows(source, originX, originY, dc, left, top, srcW, srcH, dstLeft, dstTop, dstW,
                       dstH, num, den);
    }
  } else {
    // No origin is passed, because the palette images drawn here are never replaced by a copy.
    drawn = DrawPalette(source, dc, left, top, srcW, srcH, dstLeft, dstTop, dstW, dstH);
  }
  dc->restore();
  return drawn;
}

bool CLayerView::DrawRows(const imaging::Dib* source, int originX, int originY, QPainter* dc,
                          int left, int top, int srcW, int, int dstLeft, int dstTop, int dstW,
                          int dstH, int num, int den) {
  const int bpp = source->GetBitCount();
  if (bpp != 24 && bpp != 16 && bpp != 32) return false;
  const int h = source->GetHeight();
  // With equal numbers the target width equals the source width, so a row needs no scaling and can
  // be used directly.
  const bool same = num == den;
  const imaging::GammaTable* gamma = options.gamma != 1.0 ? gammaTables.get() : nullptr;
  const auto transform = imaging::GetDeviceColorTransform(dc->device());
  const int column = left - originX;
  // The rows go into one 32-bit picture drawn in one call (see imaging::WidenBgrRow), not a
  // call through Qt's general path for each row.
  QImage picture(dstW, dstH, QImage::Format_RGB32);
  if (picture.isNull()) return false;
  uchar* const bits = picture.bits();
  const qsizetype line = picture.bytesPerLine();
  for (int y = 0; y < dstH; ++y) {
    // The source row for a view row, truncated: at zoom 3:1, view rows 0 to 2 read the first
    // source row and row 3 the second.
    const std::int64_t fromTop = std::int64_t(top - originY) + std::int64_t(y) * den / num;
    // Rows are stored bottom-up: in an image of 100 rows, the top one is storage row 99. The clamp
    // holds the result inside the bitmap whatever the rounding gives.
    const int storage = int(std::clamp<std::int64_t>(h - 1 - fromTop, 0, h - 1));
    const BYTE* row = source->Row(storage) + std::ptrdiff_t(column) * (bpp / 8);
    const BYTE* out = row;
    if (bpp == 24 && same) {
      // Used as it stands unless the gamma or the colour transform rewrites it.
      if (gamma || transform) {
        // The steps below write in place, so they need a copy or they would change the image
        // itself.
        std::memcpy(ScanBuffer(dstW), row, std::size_t(dstW) * 3);
        out = scanBuffer.data();
      }
    } else if (bpp == 24) {
      imaging::ScaleRow24Nearest(row, srcW, ScanBuffer(dstW), dstW);
      out = scanBuffer.data();
    } else if (bpp == 16) {
      imaging::ScaleRow555To24Nearest(row, srcW, ScanBuffer(dstW), dstW);
      out = scanBuffer.data();
    } else {
      // 32-bit rows: blue, green, red and an unused byte.
      BYTE* o = ScanBuffer(dstW);
      for (int i = 0; i < dstW; ++i) {
        // Truncated proportion: four source pixels drawn on two take pixels 0 and 2. The 64-bit
        // index keeps the product of two widths from overflowing.
        const BYTE* p = row + 4 * (std::int64_t(i) * srcW / dstW);
        o[3 * i] = p[0], o[3 * i + 1] = p[1], o[3 * i + 2] = p[2];
      }
      out = scanBuffer.data();
    }
    // With a gamma, every branch above has already put the row in the scan buffer, so the buffer
    // is large enough and the table works on it in place.
    if (gamma) gamma->ApplyRgb(out, scanBuffer.data(), dstW), out = scanBuffer.data();
    // Dropping the const is sound: whenever there is a transform, out points at the scan buffer
    // and not at the image's own row.
    if (transform) transform->ApplyBgrInPlace(const_cast<BYTE*>(out), dstW);
    imaging::WidenBgrRow(out, dstW, reinterpret_cast<std::uint32_t*>(bits + line * y));
  }
  dc->drawImage(QPoint(dstLeft, dstTop), picture);
  return true;
}

bool CLayerView::DrawPalette(const imaging::Dib* source, QPainter* dc, int left, int top, int srcW,
                             int srcH, int dstLeft, int dstTop, int dstW, int dstH) {
  const int bpp = source->GetBitCount();
  const int colours = source->GetColorCount();
  const imaging::RGBQUAD* palette = source->GetPalette();
  if (!palette || colours <= 0 || (bpp != 1 && bpp != 4 && bpp != 8)) return false;
  // The palette through the gamma (and the colour transform: matching the table matches every
  // pixel drawn from it).
  std::vector<imaging::RGBQUAD> entries(palette, palette + colours);
  gammaTables->ApplyPalette(entries.data(), colours);
  std::vector<BYTE> bgr(std::size_t(colours) * 3);
  // The transform works on packed blue, green and red, so the fourth byte of each entry is left
  // out.
  for (int i = 0; i < colours; ++i)
    bgr[3 * std::size_t(i)] = entries[std::size_t(i)].rgbBlue,
            bgr[3 * std::size_t(i) + 1] = entries[std::size_t(i)].rgbGreen,
            bgr[3 * std::size_t(i) + 2] = entries[std::size_t(i)].rgbRed;
  if (const auto transform = imaging::GetDeviceColorTransform(dc->device()))
    transform->ApplyBgrInPlace(bgr.data(), colours);
  // The table has all 256 entries, black beyond the palette, so a pixel whose index is past the
  // last colour still finds one.
  QList<QRgb> table(256, qRgb(0, 0, 0));
  for (int i = 0; i < colours && i < 256; ++i)
    table[i] =
        qRgb(bgr[3 * std::size_t(i) + 2], bgr[3 * std::size_t(i) + 1], bgr[3 * std::size_t(i)]);
  // The source rectangle as 8-bit indexes, rows top-down.
  QImage indexes(srcW, srcH, QImage::Format_Indexed8);
  if (indexes.isNull()) return false;
  indexes.setColorTable(table);
  const int h = source->GetHeight();
  for (int y = 0; y < srcH; ++y) {
    const BYTE* row = source->Row(h - 1 - (top + y));
    uchar* o = indexes.scanLine(y);
    for (int x = 0; x < srcW; ++x) {
      const int ix = left + x;
      if (bpp == 8)
        o[x] = row[ix];
      else if (bpp == 4)
        o[x] = BYTE((ix & 1) ? row[ix >> 1] & 0x0F : row[ix >> 1] >> 4);
      else
        o[x] = BYTE((row[ix >> 3] >> (7 - (ix & 7))) & 1);
    }
  }
  // Unsmoothed, as colour-on-colour stretching is.
  dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (dstW == srcW && dstH == srcH)
    dc->drawImage(QPoint(dstLeft, dstTop), indexes);
  else
    dc->drawImage(QRect(dstLeft, dstTop, dstW, dstH), indexes);
  return true;
}

// Attaches the transform to the paint device, where DrawRows and DrawPalette look it up. It must
// therefore run before the image is drawn.
void CLayerView::ApplyColorManagement(QPainter* dc) {
  if (!dc || !dc->device()) return;
  if (!icmEnabled) {
    imaging::SetDeviceColorTransform(dc->device(), nullptr);
    return;
  }
  // The transform is kept between paints and made anew only after SetColorManagement has changed
  // the settings.
  if (icmDirty) {
    // Proofing shows the image as the target device would print it, on the monitor.
    icmTransform = app::CPicoraColorManager::CreateProfileTransform(
        colorSpace, monitorProfile, icmProof ? targetProfile : std::string(), icmProof != 0);
    icmDirty = false;
  }
  imaging::SetDeviceColorTransform(dc->device(), icmTransform);
}

void CLayerView::SetColorManagement(bool enabled, const std::string& space,
                                    const std::string& monitor, const std::string& target,
                                    bool proof) {
  icmEnabled = enabled ? 1 : 0;
  colorSpace = space;
  monitorProfile = monitor;
  targetProfile = target;
  icmProof = proof ? 1 : 0;
  // The settings are just recorded: the transform is made at the next paint, and asking for that
  // paint is up to the caller.
  icmDirty = true;
}

RECT CLayerView::MessageBoxRect(const RECT& client, const std::string& text) const {
  if (text.empty()) return RECT{};
  // A one-pixel image gives a painter to measure with, as none is passed in. The font must match
  // the one in DrawMessage, or the box would not fit its text.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter p(&scratch);
  p.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  const RECT inner = ui::InflatedRect(client, -4, -4);
  RECT box = inner;
  ui::DrawText(p, text, box, ui::DT_CALCRECT | ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX);
  // A text too wide keeps to the client area and is cut with an ellipsis there.
  box.right = std::min(box.right, inner.right);
  box = ui::InflatedRect(box, 4, 4);
  // The box starts at the client's left edge, so half the space to its right centres it. A box
  // from 0 to 108 in a client width of 400 moves by 146 and ends at 254. Its top stays where it
  // is.
  const int shift = (client.right - box.right) / 2;
  box.left += shift;
  box.right += shift;
  return box;
}

void CLayerView::DrawMessage(QPainter* dc, const RECT* client, const std::string& text) {
  if (!dc || !client || text.empty()) return;
  const RECT box = MessageBoxRect(*client, text);
  dc->save();
  dc->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  const QColor ink = ui::ToQColor(ui::GetSysColor(ui::COLOR_INFOTEXT));
  const QColor paper = ui::ToQColor(ui::GetSysColor(ui::COLOR_INFOBK));
  dc->setPen(QPen(ink, 1));
  dc->setBrush(paper);
  dc->drawRect(QRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1));
  RECT inner = ui::InflatedRect(box, -4, -4);
  dc->fillRect(ui::ToQRect(inner), paper);
  ui::DrawText(*dc, text, inner, ui::DT_CENTER | ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX);
  dc->restore();
}

void CLayerView::SetMessageText(const std::string& text) {
  messageText = text;
}

void CLayerView::ShowMessage(bool show) {
  // Like the text itself, this takes effect at the next paint and does not ask for one.
  showMessage = show ? 1 : 0;
}

// ---- options -------------------------------------------------------------------------------

void CLayerView::GetViewOptions(LayerViewOptions* out) const {
  if (out) *out = options;
}

void CLayerView::SetViewOptions(const LayerViewOptions* in) {
  if (!in) return;
  bool repaint = false;
  // The two display options count for a repaint only on screens of 8 and 16 bits.
  const int depth = foundation::GetScreenBitDepth();
  if (in->paletteDisplayOption != options.paletteDisplayOption && depth == 8) repaint = true;
  if (in->highColorDisplayOption != options.highColorDisplayOption && depth == 16) repaint = true;
  if (in->gamma != options.gamma) {
    // The table is rebuilt only for a new gamma, and before options is overwritten, since the old
    // value is needed for the comparison.
    gammaTables->SetGamma(in->gamma);
    repaint = true;
  }
  options = *in;
  if (repaint) update();
}

void CLayerView::SetSmoothReduce(bool smooth) {
  if ((smooth ? 1 : 0) == smoothReduce) return;
  smoothReduce = smooth ? 1 : 0;
  update();
}

// ---- painting ------------------------------------------------------------------------------

void CLayerView::paintEvent(QPaintEvent* event) {
  QPainter dc(this);
  OnPaint(&dc, ui::ToRect(event->rect()));
}

// Brings the stored picture up to date, copies the part of it inside update to the painter, and
// returns what the image covers in the client area. A changed state redraws the whole picture;
// otherwise just the stale parts are drawn.
RECT CLayerView::DrawTrackedImage(QPainter* dc, const RECT& update) {
  const DrawState state = GetDrawState();
  const RECT client = state.client;
  if (!tracked.valid || !(tracked.state == state)) {
    tracked.stale = QRegion();
    tracked.picture = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
    RECT covered{};
    if (tracked.picture.isNull()) {
      // Without memory for the picture, the image is drawn straight to the view.
      DrawImage(image, &update, dc, &covered);
      return covered;
    }
    QPainter off(&tracked.picture);
    DrawImage(image, &client, &off, &covered);
    // A new QImage has undefined contents, so only the part the image covered may be copied from
    // it. OnPaint fills the rest with background.
    tracked.covered = ui::IntersectionOfRects(covered, client);
    tracked.state = state;
    tracked.valid = true;
  } else if (!tracked.stale.isEmpty()) {
    QPainter off(&tracked.picture);
    for (const QRect& part : tracked.stale) {
      const RECT area = ui::ToRect(part);
      RECT covered{};
      // DrawImage paints a margin around the area it is given; the clip keeps that off the
      // neighbouring pixels, which are still good.
      off.setClipRect(part);
      DrawImage(image, &area, &off, &covered);
    }
    tracked.stale = QRegion();
  }
  const RECT shown = ui::IntersectionOfRects(update, tracked.covered);
  if (!shown.IsEmpty()) dc->drawImage(ui::ToQRect(shown), tracked.picture, ui::ToQRect(shown));
  return tracked.covered;
}

// The layers go bottom to top: image, background around it, message, frame. The widget is declared
// opaque, so each pixel of update must be painted here.
void CLayerView::OnPaint(QPainter* dc, const RECT& update) {
  if (icmEnabled) ApplyColorManagement(dc);
  RECT painted{};
  if (image) {
    // The stored picture is drawn without a colour transform, and its state does not record one.
    // With a transform in force the image is therefore drawn directly.
    if (image == tracked.image && !icmEnabled && !imaging::GetDeviceColorTransform(dc->device()))
      painted = DrawTrackedImage(dc, update);
    else
      DrawImage(image, &update, dc, &painted);
  }
  // What the image covers inside the client area; the rest (the corner between two scroll
  // bars included) is background.
  painted = ui::IntersectionOfRects(painted, ClientRect());
  if (painted != update) {
    // The region left after taking the image out is filled, not the whole area first, so the image
    // does not flicker.
    QRegion rest(ui::ToQRect(update));
    rest -= QRegion(ui::ToQRect(painted));
    for (const QRect& r : rest) dc->fillRect(r, ui::ToQColor(background));
  }
  if (showMessage) {
    const RECT client = ClientRect();
    DrawMessage(dc, &client, messageText);
  }
  DrawFrame(dc);
  // The transform belongs to this paint; a paint into another device (a grab) must not keep it.
  if (icmEnabled) imaging::SetDeviceColorTransform(dc->device(), nullptr);
}

bool CLayerView::OnEraseBkgnd(QPainter*) {
  return false;
}

// ---- input ---------------------------------------------------------------------------------

UINT CLayerView::KeyFlags(const QMouseEvent* event) {
  // buttons() holds the state after the event: a press includes its own button, a release no
  // longer does.
  UINT flags = 0;
  if (event->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (event->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
  if (event->buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (event->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (event->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

void CLayerView::mousePressEvent(QMouseEvent* event) {
  // Set before the handlers run, because CaptureMouse looks at it to decide whether an explicit
  // grab is needed.
  pressed = event->buttons() | event->button();
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    OnLButtonDown(KeyFlags(event), p.x(), p.y());
  else if (event->button() == Qt::RightButton)
    OnRButtonDown(KeyFlags(event), p.x(), p.y());
}

void CLayerView::mouseReleaseEvent(QMouseEvent* event) {
  // After the last button is up this is empty, so a tool that asks for the mouse during the
  // release gets an explicit grab.
  pressed = event->buttons();
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    OnLButtonUp(KeyFlags(event), p.x(), p.y());
  else if (event->button() == Qt::RightButton)
    OnRButtonUp(KeyFlags(event), p.x(), p.y());
}

void CLayerView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    OnLButtonDblClk(KeyFlags(event), p.x(), p.y());
  } else if (event->button() == Qt::RightButton) {
    // Qt sends the double click in place of the second press, so the right button is recorded as
    // pressed and can start a pan again.
    pressed = event->buttons() | event->button();
    OnRButtonDblClk(KeyFlags(event), p.x(), p.y());
  } else {
    mousePressEvent(event);
  }
}

void CLayerView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  cursorPoint = POINT{p.x(), p.y()};
  // The cursor is asked for before the move is handled, as the platform does.
  OnSetCursor();
  OnMouseMove(KeyFlags(event), p.x(), p.y());
}

void CLayerView::wheelEvent(QWheelEvent* event) {
  // The wheel scrolls by lines, as the vertical bar's arrows do (with Shift: sideways).
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  const bool sideways = event->modifiers() & Qt::ShiftModifier;
  for (int i = 0; i < std::abs(steps); ++i)
    OnScroll(!sideways ? false : true, steps > 0 ? ui::SB_LINEUP : ui::SB_LINEDOWN, 0);
  event->accept();
}

void CLayerView::keyPressEvent(QKeyEvent* event) {
  if (tracker && toolEnabled)
    tracker->OnKeyDown(UINT(event->nativeVirtualKey() ? event->nativeVirtualKey() : event->key()),
                       UINT(event->isAutoRepeat() ? 1 : 0), 0);
  QWidget::keyPressEvent(event);
}

void CLayerView::leaveEvent(QEvent* event) {
  mouseTracking = 0;
  QWidget::leaveEvent(event);
}

void CLayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bars take their new places first, since the client area is measured from them. CenterOn
  // then sets new limits and may show or hide a bar.
  LayOutScrollBars();
  if (image) {
    // The centre is taken with the new client size and the old position.
    const POINT c = VisibleCentre();
    CenterOn(&c, true);
  } else {
    CenterOn(nullptr, true);
  }
}

void CLayerView::OnLButtonDown(UINT flags, int x, int y) {
  setFocus(Qt::MouseFocusReason);
  if (tracker && toolEnabled) {
    tracker->OnButtonDown(flags, x, y);
  } else {
    panning = 1;
    panAnchor = POINT{x, y};
  }
  // Both a tool and a pan need the moves and the release even when the pointer has left the view.
  CaptureMouse();
}

void CLayerView::OnLButtonUp(UINT flags, int x, int y) {
  if (tracker && toolEnabled) {
    // The capture is not released on this path: it lasts until something calls
    // ReleaseMouseCapture, as EndDrag does, so a tool can go on over several clicks.
    tracker->OnButtonUp(flags, x, y);
  } else {
    panning = 0;
    ReleaseMouseCapture();
  }
}

void CLayerView::OnRButtonDown(UINT, int x, int y) {
  setFocus(Qt::MouseFocusReason);
  // Only marks the start: OnMouseMove scrolls when no tool is in use and mouseMode is 1.
  panning = 1;
  panAnchor = POINT{x, y};
  CaptureMouse();
}

void CLayerView::OnRButtonUp(UINT, int, int) {
  panning = 0;
  ReleaseMouseCapture();
}

void CLayerView::OnRButtonDblClk(UINT flags, int x, int y) {
  OnRButtonDown(flags, x, y);
}

void CLayerView::EndDrag() {
  panning = 0;
  ReleaseMouseCapture();
}

void CLayerView::OnLButtonDblClk(UINT flags, int x, int y) {
  setFocus(Qt::MouseFocusReason);
  if (tracker && toolEnabled) tracker->OnDoubleClick(flags, x, y);
}

bool CLayerView::OnSetCursor() {
  // With its own cursor chosen, the view leaves the current one alone and reports that it set
  // nothing.
  if (options.ownCursor) return false;
  setCursor(Qt::ArrowCursor);
  return true;
}

void CLayerView::OnMouseMove(UINT flags, int x, int y) {
  // Over a handle its resize cursor replaces what the cursor request set, a repeated move
  // included.
  if (const int handle = HitTestHandle(x, y)) setCursor(HandleCursor(handle));
  // The flags are compared too, so a button or modifier change at the same spot still gets
  // through.
  if (flags == lastMove.flags && x == lastMove.x && y == lastMove.y) return;
  // The first move after entering asks to hear when the pointer leaves (leaveEvent).
  if (!mouseTracking) mouseTracking = 1;
  if (tracker && toolEnabled) {
    tracker->OnMouseMove(flags, x, y);
  } else if (panning && options.mouseMode == 1) {
    // The image follows the pointer: moving from 100 to 110 gives dx = -10, which scrolls back and
    // shifts the pixels right. The anchor then moves along, so each move adds just its own
    // distance.
    const int dx = panAnchor.x - x, dy = panAnchor.y - y;
    panAnchor = POINT{x, y};
    ScrollBy(dx, dy);
  }
  lastMove.flags = flags;
  lastMove.x = x;
  lastMove.y = y;
}

}  // namespace editor
