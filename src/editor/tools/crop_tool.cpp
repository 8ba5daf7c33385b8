/*
 * Lets the user choose a crop rectangle over the edit view, with the image darkened outside it.
 * The rectangle is kept in image pixels, while the pointer, the drag limit and the hit zones are
 * in view pixels, so most steps convert between the two. Attach takes the image and builds the
 * darkened copy; a press then starts a drag, each move clamps the pointer, scrolls, changes the
 * rectangle and reports it, and a timer repeats the last move while the pointer rests near the
 * border. Painting puts two cached pictures together around the current rectangle.
 */
#include "editor/tools/crop_tool.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/edit_view_manager.h"
#include "editor/views/edit_dib_view.h"
#include "imaging/colour/levels.h"
#include "imaging/pixel_format.h"
#include "ui/draw.h"

namespace editor {
namespace {

// Right and bottom are exclusive, so an empty or inverted rectangle contains no point. HitTest
// relies on this when the crop rectangle is too small for all its zones.
bool Contains(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT Square(int cx, int cy, int half) {
  return RECT{cx - half, cy - half, cx + half, cy + half};
}

// The handle that drags the same edges after the rectangle flipped across, left-right and
// top-bottom.
int MirrorHorizontally(int h) {
  switch (h) {
    case CCropTool::kTopLeft:
      return CCropTool::kTopRight;
    case CCropTool::kTopRight:
      return CCropTool::kTopLeft;
    case CCropTool::kBottomLeft:
      return CCropTool::kBottomRight;
    case CCropTool::kBottomRight:
      return CCropTool::kBottomLeft;
    case CCropTool::kLeft:
      return CCropTool::kRight;
    case CCropTool::kRight:
      return CCropTool::kLeft;
    default:
      return h;
  }
}

int MirrorVertically(int h) {
  switch (h) {
    case CCropTool::kTopLeft:
      return CCropTool::kBottomLeft;
    case CCropTool::kBottomLeft:
      return CCropTool::kTopLeft;
    case CCropTool::kTopRight:
      return CCropTool::kBottomRight;
    case CCropTool::kBottomRight:
      return CCropTool::kTopRight;
    case CCropTool::kTop:
      return CCropTool::kBottom;
    case CCropTool::kBottom:
      return CCropTool::kTop;
    default:
      return h;
  }
}

bool MovesLeft(int h) {
  return h == CCropTool::kTopLeft || h == CCropTool::kBottomLeft || h == CCropTool::kLeft;
}
bool MovesRight(int h) {
  return h == CCropTool::kTopRight || h == CCropTool::kBottomRight || h == CCropTool::kRight;
}
bool MovesTop(int h) {
  return h == CCropTool::kTopLeft || h == CCropTool::kTopRight || h == CCropTool::kTop;
}
bool MovesBottom(int h) {
  return h == CCropTool::kBottomLeft || h == CCropTool::kBottomRight || h == CCropTool::kBottom;
}
// Works only while the four corner handles are numbered in one run from kTopLeft to kBottomRight,
// with no other handle between them.
bool IsCorner(int h) {
  return h >= CCropTool::kTopLeft && h <= CCropTool::kBottomRight;
}

// The manager's edit image comes first; the view's own image serves only when the view has no
// manager. The tool borrows the result and must not delete it.
imaging::Dib* EditImage(CEditDIBView* view) {
  if (!view) return nullptr;
  if (IEditViewManager* m = view->GetManager()) return m->GetEditImage(1);
  return view->GetImage();
}

}  // namespace

CCropTool::CCropTool() {
  scrollTimer.setInterval(kScrollPeriodMs);
  QObject::connect(&scrollTimer, &QTimer::timeout, [this] { OnScrollTimer(); });
}

// The capture is given back only if a drag still holds it, and the cursor is reset only if the
// tool is still the one installed in this view, so that a successor's cursor is left alone.
CCropTool::~CCropTool() {
  scrollTimer.stop();
  if (view && dragging) view->ReleaseMouseCapture();
  if (view && GetInstalledView() == view) view->setCursor(Qt::ArrowCursor);
}

// ---- geometry ------------------------------------------------------------------------------

RECT CCropTool::ImageRectInView() const {
  if (!view || !bright) return RECT{};
  return view->ImageToViewRect(0, 0, bright->GetWidth(), bright->GetHeight());
}

RECT CCropTool::RectInView() const {
  if (!view) return RECT{};
  return view->ImageToViewRect(rect.left, rect.top, rect.right, rect.bottom);
}

// Clamping comes before the swap, so any four numbers end up as an ordered rectangle inside the
// image. At width 100, left 120 and right -5 become 100 and 0, then 0 and 100. The result may be
// empty.
void CCropTool::ClampToImage() {
  if (!bright) return;
  const LONG w = bright->GetWidth(), h = bright->GetHeight();
  rect.left = std::clamp<LONG>(rect.left, 0, w);
  rect.right = std::clamp<LONG>(rect.right, 0, w);
  rect.top = std::clamp<LONG>(rect.top, 0, h);
  rect.bottom = std::clamp<LONG>(rect.bottom, 0, h);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}

int CCropTool::HitTest(int x, int y) const {
  if (!view) return kNone;
  const RECT r = RectInView();
  // The reach of the handles is the rectangle grown by the margin but cut to the image, so the
  // part of a handle that hangs over the image's border does not respond.
  const RECT zone0 =
      ui::IntersectionOfRects(ui::InflatedRect(r, kHitMargin, kHitMargin), ImageRectInView());
  if (!Contains(zone0, x, y)) return kNone;
  const int m = kHitMargin;
  // The index plus one is the handle's number, so the order here must match the handle constants:
  // four corners, then top, left, right, bottom and inside. Corners are tested first. In a
  // rectangle no wider than twice the margin, the top, bottom and inside zones are empty and the
  // corners answer instead.
  const RECT zones[9] = {
      Square(r.left, r.top, m),
      Square(r.right, r.top, m),
      Square(r.left, r.bottom, m),
      Square(r.right, r.bottom, m),
      RECT{r.left + m, r.top - m, r.right - m, r.top + m},
      RECT{r.left - m, r.top + m, r.left + m, r.bottom - m},
      RECT{r.right - m, r.top + m, r.right + m, r.bottom - m},
      RECT{r.left + m, r.bottom - m, r.right - m, r.bottom + m},
      RECT{r.left + m, r.top + m, r.right - m, r.bottom - m},
  };
  for (int i = 0; i < 9; ++i)
    if (Contains(zones[i], x, y)) return i + 1;
  return kNone;
}

// The ratio is height over width. One side is shortened, never lengthened, so the result stays
// within r, and the corner or edge opposite the handle holds still. With ratio 0.5, 100 x 80
// becomes 100 x 50 and 100 x 30 becomes 60 x 30; for kTopLeft the right and bottom edges stay in
// both cases.
RECT CCropTool::ConstrainAspect(RECT r, int h) const {
  if (aspect <= 0.0) return r;
  const double w = double(r.right) - r.left, ht = double(r.bottom) - r.top;
  if (w <= 0.0 && ht <= 0.0) return r;
  // A zero width cannot be divided by. Taking a value above the ratio sends it into the first
  // branch, where the height shrinks to 0 as well.
  const double f = w > 0.0 ? ht / w : aspect + 1.0;
  if (f > aspect) {
    const LONG nh = LONG(std::lround(aspect * w));
    if (h == kBottomLeft || h == kBottomRight || h == kLeft || h == kBottom)
      r.bottom = r.top + nh;
    else
      r.top = r.bottom - nh;
  } else if (f < aspect) {
    const LONG nw = LONG(std::trunc(ht / aspect));
    if (h == kTopRight || h == kBottomRight || h == kRight || h == kBottom)
      r.right = r.left + nw;
    else
      r.left = r.right - nw;
  }
  return r;
}

// The same shortening with the top left corner always held, for limits that grow right and down. A
// rectangle without width comes back unchanged.
RECT CCropTool::Fit(RECT r) const {
  if (aspect <= 0.0) return r;
  const double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
  if (w <= 0.0) return r;
  const double f = h / w;
  if (f > aspect)
    r.bottom = r.top + LONG(std::lround(aspect * w));
  else if (f < aspect)
    r.right = r.left + LONG(std::trunc(h / aspect));
  return r;
}

// Answers where the pointer, in view pixels, may go during a drag. It reads the current rectangle
// and scroll position, so it has to be called again after either changes in a way that matters:
// after the press has moved the edges, after a scroll and after a flip.
RECT CCropTool::ComputeLimit(int h, POINT p) const {
  const RECT i = ImageRectInView();
  const RECT r = RectInView();
  // Moving the whole rectangle keeps the pointer's place in it. With the image at 0 to 400, the
  // rectangle at 100 to 200 and the pointer at 130, the pointer may go from 30 to 330, which
  // carries the rectangle from 0 to 400.
  if (h == kInside)
    return RECT{i.left + (p.x - r.left), i.top + (p.y - r.top), i.right + (p.x - r.right),
                i.bottom + (p.y - r.bottom)};
  // Without a ratio the image's rectangle is shifted by the distance between pointer and dragged
  // edge, so the edge, not the pointer, stops at the border. A side handle shifts the limit along
  // its own axis only.
  if (aspect <= 0.0) {
    const LONG ox = MovesLeft(h) ? p.x - r.left : MovesRight(h) ? p.x - r.right : 0;
    const LONG oy = MovesTop(h) ? p.y - r.top : MovesBottom(h) ? p.y - r.bottom : 0;
    return ui::ShiftedRect(i, ox, oy);
  }
  switch (h) {
    case kTopLeft:
    case kBottomRight: {
      // The limit is the box of the right ratio whose diagonal runs through the pointer. With
      // ratio 1, an image of 400 x 300 at the origin and the pointer at (100, 50), the first step
      // gives the corner (50, 0) and Fit then gives 50, 0 to 350, 300.
      const RECT a = ConstrainAspect(RECT{i.left, i.top, p.x, p.y}, kTopLeft);
      return Fit(RECT{a.left, a.top, i.right, i.bottom});
    }
    case kTopRight:
    case kBottomLeft: {
      const RECT b = ConstrainAspect(RECT{r.right, i.top, i.right, r.top}, kTopRight);
      return ConstrainAspect(RECT{i.left, b.top, b.right, i.bottom}, kBottomLeft);
    }
    // For the sides the limit joins two boxes: the room the rectangle has on the dragged side, and
    // the room beyond the opposite edge, which it uses once the drag flips it over.
    case kTop:
      return ui::UnionOfRects(ConstrainAspect(RECT{r.left, i.top, i.right, r.bottom}, kTopRight),
                              Fit(RECT{r.left, r.bottom, i.right, i.bottom}));
    case kLeft:
      return ui::UnionOfRects(ConstrainAspect(RECT{i.left, r.top, r.right, i.bottom}, kBottomLeft),
                              Fit(RECT{r.right, r.top, i.right, i.bottom}));
    case kRight:
      return ui::UnionOfRects(Fit(RECT{r.left, r.top, i.right, i.bottom}),
                              ConstrainAspect(RECT{i.left, r.top, r.left, i.bottom}, kBottomLeft));
    case kBottom:
      return ui::UnionOfRects(Fit(RECT{r.left, r.top, i.right, i.bottom}),
                              ConstrainAspect(RECT{r.left, i.top, i.right, r.top}, kTopRight));
    default:
      return i;
  }
}

// ---- attaching and the darkened copy --------------------------------------------------------

int CCropTool::Attach(CEditDIBView* v) {
  // Null keeps the view of an earlier call, which allows attaching again in place. The image has
  // to be fetched before the darkened copy is built and before anything is clamped to it.
  if (v) view = v;
  if (!view) return 0;
  bright = EditImage(view);
  BuildDimmed();
  fromSelection = 0;
  if (view->HasSelection()) {
    rect = view->GetSelection();
    view->ClearSelection();
    ClampToImage();
    // A selection that is empty once cut to the image does not count, and the default below is
    // used instead.
    if (!rect.IsEmpty()) {
      fromSelection = 1;
      view->update();
      return 1;
    }
  }
  // The default: a quarter in from each side of the image as far as it is visible.
  RECT r = ImageRectInView();
  const RECT client = view->ClientRect();
  // Where the image fills or exceeds the window, the window's edges stand in for it on that axis.
  // A visible width of 400 gives a margin of 100 and a rectangle 200 wide.
  if (r.Width() >= client.Width()) r.left = client.left, r.right = client.right;
  if (r.Height() >= client.Height()) r.top = client.top, r.bottom = client.bottom;
  const int dx = int(std::lround(r.Width() * 0.25)), dy = int(std::lround(r.Height() * 0.25));
  r = ui::InflatedRect(r, -dx, -dy);
  rect = view->ViewToImageRect(r.left, r.top, r.right, r.bottom);
  ClampToImage();
  view->update();
  return 1;
}

void CCropTool::BuildDimmed() {
  // The cache is keyed by draw state and image pointer, and neither shows a new dim level or new
  // pixels at the same address. Without this reset the old pictures would go on being painted.
  scaled.valid = false;
  dimmed.reset();
  if (bright && !bright->IsEmpty()) {
    const imaging::Dib* source = bright;
    std::unique_ptr<imaging::Dib> converted;
    const int bits = bright->GetBitCount();
    // Only 8 and 24 bits go to LevelsDib directly; other depths are converted first. The copy is
    // owned here only if it is a different object, since deleting bright would destroy the
    // borrowed image. If the conversion fails, dimmed stays null and painting falls back to the
    // bright image.
    if (bits != 8 && bits != 24) {
      imaging::Dib* c = imaging::ConvertDibFormat(bright, imaging::kFormatRgb24);
      if (c && c != bright) converted.reset(c);
      source = c ? c : nullptr;
    }
    if (source) {
      imaging::LevelsParams params;
      params.blackPoint = 0;
      params.whitePoint = 255;
      params.contrast = 0;
      params.brightness = dimLevel;
      params.gamma = 1.0;
      dimmed.reset(imaging::LevelsDib(source, params));
    }
  }
  if (view) view->update();
}

void CCropTool::SetDimLevel(int level) {
  if (level == dimLevel) return;
  dimLevel = level;
  BuildDimmed();
}

void CCropTool::OnImageChanged() {
  // The image the tool showed is gone (an undo or a redo replaced it).
  bright = EditImage(view);
  BuildDimmed();
  // The new image may be smaller than the one the rectangle was made for.
  ClampToImage();
  if (view) view->update();
}

// ---- the page's operations ------------------------------------------------------------------

void CCropTool::GetRect(RECT* out) const {
  if (out) *out = rect;
}

// Edges may come in any order and lie outside the image; ClampToImage sorts that out. The change
// is not reported through Notify.
void CCropTool::SetRect(int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  ClampToImage();
  if (view) view->update();
}

void CCropTool::GetOrigin(POINT* out) const {
  if (out) *out = POINT{rect.left, rect.top};
}

void CCropTool::GetSize(SIZE* out) const {
  if (out) *out = SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

int CCropTool::SetSize(int width, int height) {
  // A size of 0 or less would make an empty or inverted rectangle the page then applies.
  if (width <= 0 || height <= 0) return 0;
  if (rect.left < 0 || rect.top < 0) return 0;
  // A size that does not fit is refused, not cut: at width 100, left 60 plus 50 returns 0 and
  // leaves the rectangle alone. Without an image both bounds are 0, so every size is refused. The
  // sum is made in 64 bits because a huge width would overflow 32.
  const LONG w = bright ? bright->GetWidth() : 0, h = bright ? bright->GetHeight() : 0;
  if (std::int64_t(rect.left) + width > w || std::int64_t(rect.top) + height > h) return 0;
  const RECT before = rect;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  RepaintUnion(before);
  return 1;
}

// Zero means a free shape, and negative or NaN ratios become zero too. The current rectangle is
// not reshaped; the next drag or FitAspect does that.
void CCropTool::SetAspect(double ratio) {
  aspect = ratio > 0.0 ? ratio : 0.0;
}

void CCropTool::FitAspect(double ratio, SIZE* out) {
  if (!(ratio > 0.0)) {
    // Free: nothing to divide by, and nothing to reshape.
    aspect = 0.0;
    GetSize(out);
    return;
  }
  aspect = ratio;
  // The longer side is kept and given to the height when the ratio exceeds 1, otherwise to the
  // width. From 200 x 100, ratio 2 gives 100 x 200 and ratio 0.5 gives 200 x 100.
  const LONG longer = std::max(rect.right - rect.left, rect.bottom - rect.top);
  const double scaled = std::round(ratio * longer);
  LONG width, height;
  if (std::round(scaled / ratio) < scaled) {
    height = longer;
    width = LONG(std::trunc(longer / ratio));
  } else {
    width = longer;
    height = LONG(std::trunc(ratio * longer));
  }
  SetSize(int(width), int(height));
  // Read back from the rectangle, so the caller gets the size really in force even when SetSize
  // refused.
  GetSize(out);
}

// Call it after rect has changed, with the old value: a visible view paints at once and reads the
// new one. The 4 extra pixels cover the handles, which reach that far beyond the edges.
void CCropTool::RepaintUnion(const RECT& before) {
  if (!view) return;
  const RECT a = view->ImageToViewRect(before.left, before.top, before.right, before.bottom);
  const RECT b = RectInView();
  const RECT u = ui::InflatedRect(ui::UnionOfRects(a, b), 4, 4);
  if (view->isVisible())
    view->repaint(ui::ToQRect(u));
  else
    view->update(ui::ToQRect(u));
}

// ---- the mouse -----------------------------------------------------------------------------

void CCropTool::SetHandleCursor(int h) {
  if (!view) return;
  switch (h) {
    case kTopLeft:
    case kBottomRight:
      view->setCursor(Qt::SizeFDiagCursor);
      break;
    case kTopRight:
    case kBottomLeft:
      view->setCursor(Qt::SizeBDiagCursor);
      break;
    case kTop:
    case kBottom:
      view->setCursor(Qt::SizeVerCursor);
      break;
    case kLeft:
    case kRight:
      view->setCursor(Qt::SizeHorCursor);
      break;
    case kInside:
      view->setCursor(Qt::SizeAllCursor);
      break;
    default:
      view->setCursor(Qt::ArrowCursor);
      break;
  }
}

int CCropTool::OnSetCursor(CEditDIBView* window, int hitTest, UINT) {
  if (hitTest != HTCLIENT) return 0;
  if (!view && window) view = window;
  if (!view) return 1;
  // A drag keeps the handle it started with.
  if (!dragging) {
    const POINT p = view->GetCursorPoint();
    handle = HitTest(p.x, p.y);
  }
  SetHandleCursor(handle);
  return 1;
}

int CCropTool::OnButtonDown(UINT flags, int x, int y) {
  if (!view || !bright || !(flags & MK_LBUTTON)) return 1;
  if (!Contains(ImageRectInView(), x, y)) return 1;
  const LONG w = bright->GetWidth(), h = bright->GetHeight();
  POINT p = view->ViewToImage(x, y);
  // The far border itself is allowed, as right and bottom are exclusive: at width 100, an edge at
  // 100 takes in the last column.
  p.x = std::clamp<LONG>(p.x, 0, w);
  p.y = std::clamp<LONG>(p.y, 0, h);
  handle = HitTest(x, y);
  bool report = false;
  if (handle != kNone) {
    const RECT before = rect;
    // The dragged edges jump to the pointer; one that would pass its opposite edge takes the
    // opposite edge along, so the rectangle never turns inside out.
    if (MovesLeft(handle)) {
      rect.left = p.x;
      if (rect.left > rect.right) rect.right = rect.left;
    }
    if (MovesRight(handle)) {
      rect.right = p.x;
      if (rect.right < rect.left) rect.left = rect.right;
    }
    if (MovesTop(handle)) {
      rect.top = p.y;
      if (rect.top > rect.bottom) rect.bottom = rect.top;
    }
    if (MovesBottom(handle)) {
      rect.bottom = p.y;
      if (rect.bottom < rect.top) rect.top = rect.bottom;
    }
    RepaintUnion(before);
    dragLimit = ComputeLimit(handle, POINT{x, y});
  } else {
    const RECT before = rect;
    rect = RECT{p.x, p.y, p.x, p.y};
    RepaintUnion(before);
    // A press off the rectangle starts a new, empty one at the pointer. Any corner would do as the
    // handle, because the flip in OnMouseMove turns it the right way: pressed at (50, 50) and
    // dragged to (80, 90), left passes right and top passes bottom, and the handle becomes
    // kBottomRight.
    handle = kTopLeft;
    SetHandleCursor(handle);
    dragLimit = ImageRectInView();
    report = true;
  }
  dragging = 1;
  lastX = heldX = x;
  lastY = heldY = y;
  heldFlags = flags;
  view->CaptureMouse();
  // Last: the page may release (delete) the tool while it hears the report.
  if (report) Notify(0, &rect);
  return 1;
}

int CCropTool::OnMouseMove(UINT flags, int x, int y) {
  if (!dragging || !view || !bright) return 1;
  // The raw pointer is kept, before clamping and scrolling, because the timer feeds it back in as
  // a new move.
  heldX = x;
  heldY = y;
  heldFlags = flags;
  // 1. The pointer stays within the drag's limit.
  POINT p{std::clamp<LONG>(x, dragLimit.left, std::max(dragLimit.left, dragLimit.right)),
          std::clamp<LONG>(y, dragLimit.top, std::max(dragLimit.top, dragLimit.bottom))};

  // 2. Near the border the view scrolls by as far as the pointer went into the margin.
  const RECT client = view->ClientRect();
  // The step grows with the depth: 5 pixels into the left margin asks for -5, 5 into the right one
  // for 5.
  int sdx = 0, sdy = 0;
  if (p.x < client.left + kScrollMargin)
    sdx = p.x - (client.left + kScrollMargin);
  else if (p.x > client.right - kScrollMargin)
    sdx = p.x - (client.right - kScrollMargin);
  if (p.y < client.top + kScrollMargin)
    sdy = p.y - (client.top + kScrollMargin);
  else if (p.y > client.bottom - kScrollMargin)
    sdy = p.y - (client.bottom - kScrollMargin);
  bool scrolled = false;
  if (sdx != 0 || sdy != 0) {
    if (!scrollTimer.isActive()) scrollTimer.start();
    // The view may scroll less than asked, or not at all at its end, so the real distance is
    // measured.
    const POINT before = view->GetScrollPosition();
    view->ScrollByLinked(sdx, sdy, 0);
    const POINT after = view->GetScrollPosition();
    const LONG mx = after.x - before.x, my = after.y - before.y;
    // The pointer and the last point keep the image positions they had before the scroll:
    // the rectangle catches up with the scroll at the next step.
    if (mx != 0) lastX -= mx, p.x -= mx, scrolled = true;
    if (my != 0) lastY -= my, p.y -= my, scrolled = true;
  } else {
    scrollTimer.stop();
  }

  // 3.-5. The movement in image pixels, applied to the edges the handle drags.
  const LONG w = bright->GetWidth(), h = bright->GetHeight();
  // Both points are converted before subtracting. Each move starts where the last one ended, so at
  // a steady zoom and scroll position rounding does not build up over many small moves.
  const POINT a = view->ViewToImage(p.x, p.y), b = view->ViewToImage(lastX, lastY);
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  const RECT before = rect;
  const int handleBefore = handle;
  RECT r = rect;
  if (handle == kInside) {
    r = ui::ShiftedRect(r, dx, dy);
    // Whole pixels of rounding at other zooms never carry it out of the image.
    if (r.left < 0) r = ui::ShiftedRect(r, -r.left, 0);
    if (r.top < 0) r = ui::ShiftedRect(r, 0, -r.top);
    // The second value stops the shift at the left border. At width 100, 70 to 110 moves by the
    // larger of -10 and -70, to 60 to 100.
    if (r.right > w) r = ui::ShiftedRect(r, std::max<LONG>(w - r.right, -r.left), 0);
    if (r.bottom > h) r = ui::ShiftedRect(r, 0, std::max<LONG>(h - r.bottom, -r.top));
  } else if (handle != kNone) {
    // Adding up movements would not do here: the ratio moves the corner away from the pointer, so
    // the corner is set from the pointer's position afresh each time.
    if (aspect > 0.0 && IsCorner(handle)) {
      // The rectangle from the fixed corner to the pointer, brought to the ratio.
      const POINT at{std::clamp<LONG>(a.x, 0, w), std::clamp<LONG>(a.y, 0, h)};
      if (MovesLeft(handle)) r.left = at.x;
      if (MovesRight(handle)) r.right = at.x;
      if (MovesTop(handle)) r.top = at.y;
      if (MovesBottom(handle)) r.bottom = at.y;
    } else {
      if (MovesLeft(handle)) r.left += dx;
      if (MovesRight(handle)) r.right += dx;
      if (MovesTop(handle)) r.top += dy;
      if (MovesBottom(handle)) r.bottom += dy;
    }
    // 4. Past the opposite edge the rectangle does not turn inside out: the opposite edge
    // becomes the fixed one and the mirrored handle goes on dragging.
    if (r.left > r.right) {
      std::swap(r.left, r.right);
      handle = MirrorHorizontally(handle);
    }
    if (r.top > r.bottom) {
      std::swap(r.top, r.bottom);
      handle = MirrorVertically(handle);
    }
    // Comes after the flip, because the mirrored handle decides which corner is held. A top or
    // bottom drag sets the width from the height and grows to the right; a left or right drag sets
    // the height and grows downwards. With ratio 0.5, a height of 60 gives a width of 120.
    if (aspect > 0.0) {
      if (IsCorner(handle)) {
        r = ConstrainAspect(r, handle);
      } else if (handle == kTop || handle == kBottom) {
        r.right = r.left + LONG(std::lround((r.bottom - r.top) / aspect));
      } else {
        r.bottom = r.top + LONG(std::lround((r.right - r.left) * aspect));
      }
      // A ratio that cannot be kept inside the image leaves the rectangle where it was.
      if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h) r = before;
    } else {
      r.left = std::clamp<LONG>(r.left, 0, w);
      r.right = std::clamp<LONG>(r.right, 0, w);
      r.top = std::clamp<LONG>(r.top, 0, h);
      r.bottom = std::clamp<LONG>(r.bottom, 0, h);
    }
  }
  rect = r;
  if (handle != handleBefore) SetHandleCursor(handle);

  // 6. The new limit after a scroll or a flip; the changed part at once.
  if (scrolled || handle != handleBefore) dragLimit = ComputeLimit(handle, p);
  // rect already holds the new value here, as the immediate repaint needs.
  RepaintUnion(before);

  // 7.
  lastX = p.x;
  lastY = p.y;
  // Kept last, as in OnButtonDown: the listener may delete the tool, so no member may be touched
  // after it.
  Notify(0, &rect);
  return 1;
}

void CCropTool::OnScrollTimer() {
  if (!dragging || !view) {
    scrollTimer.stop();
    return;
  }
  // The pointer held still in the margin: the drag goes on as if it moved there again.
  OnMouseMove(heldFlags, heldX, heldY);
}

// Clearing dragging first makes any later move or timer tick do nothing. No report is sent, as the
// moves have already reported the rectangle.
int CCropTool::OnButtonUp(UINT, int, int) {
  if (dragging) {
    dragging = 0;
    scrollTimer.stop();
    if (view) view->ReleaseMouseCapture();
  }
  return 1;
}

// Code 1, without data, tells the page of a double click inside the rectangle. On a handle or
// elsewhere the click is left unhandled.
int CCropTool::OnDoubleClick(UINT, int x, int y) {
  if (HitTest(x, y) != kInside) return 0;
  Notify(1, nullptr);
  return 1;
}

// ---- painting ------------------------------------------------------------------------------

void CCropTool::UpdateScaled() {
  const CLayerView::DrawState state = view->GetDrawState();
  if (scaled.valid && scaled.state == state && scaled.source == bright) return;
  const RECT client = state.client;
  const auto draw = [&](const imaging::Dib* image, QImage& out, RECT* covered) {
    out = QImage();
    if (!image) return;
    out = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
    if (out.isNull()) return;
    out.fill(Qt::white);
    QPainter dc(&out);
    dc.translate(-client.left, -client.top);
    view->DrawImage(image, &client, &dc, covered);
  };
  RECT outsideCovered{}, insideCovered{};
  draw(dimmed ? dimmed.get() : bright, scaled.outside, &outsideCovered);
  draw(bright, scaled.inside, &insideCovered);
  // Either picture can be missing, so the covered area comes from whichever was drawn.
  scaled.covered = outsideCovered.IsEmpty() ? insideCovered : outsideCovered;
  scaled.state = state;
  scaled.source = bright;
  scaled.valid = true;
}

int CCropTool::OnPaint() {
  QPainter* dc = view ? view->PaintDC() : nullptr;
  if (!dc) return 0;
  const RECT client = view->ClientRect();
  if (client.IsEmpty()) return 1;
  // Everything is put together off screen and copied in one go, so the layers never show half
  // painted. The buffer is made anew only when the window's size changes.
  if (offscreen.width() != client.Width() || offscreen.height() != client.Height())
    offscreen = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
  if (offscreen.isNull()) return 1;
  UpdateScaled();
  QPainter off(&offscreen);
  const RECT r = RectInView();

  // 1. Outside the rectangle: the darkened copy.
  if (!scaled.outside.isNull()) {
    QRegion rest(ui::ToQRect(client));
    rest -= QRegion(ui::ToQRect(r));
    off.setClipRegion(rest);
    off.drawImage(QPoint(0, 0), scaled.outside);
    off.setClipping(false);
  }
  // 3. Inside the frame: the image itself.
  const RECT inner = ui::InflatedRect(r, -1, -1);
  if (!scaled.inside.isNull() && !inner.IsEmpty()) {
    off.setClipRect(ui::ToQRect(inner));
    off.drawImage(QPoint(0, 0), scaled.inside);
    off.setClipping(false);
  }
  // 6. White wherever the image is not.
  RECT covered = ui::IntersectionOfRects(scaled.covered, client);
  {
    // Has to come before the frame, cross and handles, or the white would cover the handle parts
    // that hang over the image's border.
    QRegion blank(ui::ToQRect(client));
    if (!covered.IsEmpty()) blank -= QRegion(ui::ToQRect(covered));
    for (const QRect& q : blank) off.fillRect(q, Qt::white);
  }
  // 2. The white frame.
  off.setPen(QPen(Qt::white, 1));
  off.setBrush(Qt::NoBrush);
  if (r.Width() > 0 && r.Height() > 0)
    off.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  // 4. The centre cross, inverting what is under it.
  const int cw = r.Width(), ch = r.Height();
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // White combined by exclusive or inverts each pixel, which keeps the cross visible on any
  // colour. Each arm is a sixth of the side: 20 pixels for a width of 120. The normal mode must be
  // back before the handles are filled.
  off.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  off.drawLine(cx - cw / 6, cy, cx + cw / 6, cy);
  off.drawLine(cx, cy - ch / 6, cx, cy + ch / 6);
  off.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // 5. The eight handles.
  const POINT points[8] = {{r.left, r.top}, {cx, r.top},        {r.right, r.top},
                           {r.left, cy},    {r.right, cy},      {r.left, r.bottom},
                           {cx, r.bottom},  {r.right, r.bottom}};
  off.setPen(QPen(Qt::black, 1));
  off.setBrush(ui::ToQColor(kHandleColour));
  // With the one-pixel outline a handle covers 4 pixels before its point and 3 after; a larger one
  // needs a larger margin in RepaintUnion.
  for (const POINT& pt : points) off.drawRect(QRect(pt.x - 4, pt.y - 4, 7, 7));
  // The painter must let go of the buffer before it is used as a source.
  off.end();
  dc->drawImage(QPoint(client.left, client.top), offscreen);
  return 1;
}

}  // namespace editor
