/*
 * Paints a list cell in layers and works out where each part of it lies. A draw call stores the
 * item, mode and thumbnail size in members, sets the origin and the current painter, then lets
 * small helpers lay background, picture, texts and marks over one another. The helpers take
 * cell-relative rectangles from the layout functions and shift them by the stored origin. Hit
 * tests and the rename rectangle reuse the size and mode left by the latest draw, so they fit only
 * cells of that same look.
 */
#include "filelist/thumbnail_painter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "imaging/dib.h"
#include "model/item_images_icons.h"
#include "ui/draw.h"
#include "ui/views/image_list.h"

namespace {

RECT Offset(RECT r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A negative `d` shrinks the rectangle; GetImageRect steps inside the border that way.
RECT Inflate(RECT r, int d) {
  return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d};
}

// The right and bottom edges lie outside, so an empty or inverted rectangle, such as {0, 0, 0, 0}
// for a part that is switched off, contains no point.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Holds the painter's one reference on a thumbnail for the length of a draw.
class ThumbnailRef {
 public:
  explicit ThumbnailRef(imaging::SharedDib* dib) : dib_(dib) {}
  // Releases even when the bitmap is empty and the bool test fails, because the reference was
  // handed over all the same.
  ~ThumbnailRef() {
    if (dib_) dib_->Release();
  }
  // A copy would release the one reference twice.
  ThumbnailRef(const ThumbnailRef&) = delete;
  ThumbnailRef& operator=(const ThumbnailRef&) = delete;
  imaging::SharedDib* get() const { return dib_; }
  // DrawThumbnail divides by the bitmap's width and height, so an empty bitmap has to count as no
  // thumbnail.
  explicit operator bool() const { return dib_ && !dib_->dib.IsEmpty(); }

 private:
  imaging::SharedDib* dib_;
};

constexpr int kIconSize = 32;
constexpr int kArrowSize = 16;

}  // namespace

// ---------------------------------------------------------------- set-up

int ThumbnailPainter::Init(IThumbnailInterface* source, int infoHeight, const QFont& infoFont,
                           int labelHeight, const QFont& labelFont, double gamma,
                           const ui::ImageList* overlays) {
  // The source and the overlay list are kept as plain pointers and not deleted here, so both must
  // stay alive while the painter uses them.
  source_ = source;
  infoHeight_ = infoHeight;
  infoFont_ = infoFont;
  labelHeight_ = labelHeight;
  labelFont_ = labelFont;
  overlays_ = overlays;
  SetGamma(gamma);
  cellColour_ = source_ ? source_->GetThumbnailColor() : COLORREF(-1);
  initialised_ = true;
  return 1;
}

// The number and the table change together: the draw methods look at the number to skip the
// correction when it is within 0.001 of 1, and otherwise apply the table.
void ThumbnailPainter::SetGamma(double gamma) {
  gamma_ = gamma;
  gammaTable_.SetGamma(gamma);
}

// ---------------------------------------------------------------- layout

int ThumbnailPainter::GetMargin(int W, int H) const {
  // Integer division: a 100 x 100 thumbnail gets 1 + 5 = 6, a 96 x 96 one gets 5.
  return std::max(std::min(W, H) / 100 + 5, 5);
}

// With borders on, the width stays at 2 until the shorter side reaches 105, where 105 / 35 gives
// 3.
int ThumbnailPainter::GetBorderWidth(int W, int H) {
  return source_ && source_->IsThumbBorderShown() ? std::max(std::min(W, H) / 35, 2) : 0;
}

int ThumbnailPainter::ShadowDepth() {
  return source_ && source_->IsDropShadowShown() ? 4 : 0;
}

int ThumbnailPainter::OverlayStrip() {
  return source_ && source_->HasOverlays() ? 10 : 0;
}

// Three lines of 16 pixels take 3 * 16 + 2 = 50. The 2 pixels stay even when the line total is 0;
// only captions switched off give 0.
int ThumbnailPainter::CaptionHeight() {
  if (!source_ || !source_->HasCaptionLines()) return 0;
  return std::max(0, source_->GetThumbCaptionLineTotal()) * infoHeight_ + 2;
}

// Two and a half info lines plus margin and overlay strip: with 16-pixel lines, a margin of 6 and
// overlays this is 8 + 32 + 6 + 10 = 56.
int ThumbnailPainter::GetMinTileHeight(int W, int H) {
  return infoHeight_ / 2 + 2 * infoHeight_ + GetMargin(W, H) + OverlayStrip();
}

// For 100 x 100 with border 2, shadow 4, margin 6 and overlays, a thumbnail cell is 100 + 4 + 4 +
// 12 = 120 wide and 130 high before captions. A tile adds a text column of at least 200 pixels, so
// it is 320 wide. Labels of kThumbnails are not counted here; GetItemRect adds them.
RECT ThumbnailPainter::GetCellRect(int W, int H, int mode) {
  const int m = GetMargin(W, H), b = GetBorderWidth(W, H), s = ShadowDepth();
  const int width = W + 2 * b + s + 2 * m;
  switch (mode) {
    case kTiles:
      return RECT{0, 0, W + std::max(W, 200) + 2 * b + s + 2 * m,
                  std::max(H + 2 * b + s + 2 * m, GetMinTileHeight(W, H))};
    case kThumbsDetailsCell:
      return RECT{0, 0, width, H + OverlayStrip() + 2 * b + s + 2 * m};
    default:
      return RECT{0, 0, width, H + OverlayStrip() + CaptionHeight() + 2 * b + s + 2 * m};
  }
}

// Covers the thumbnail box and its border but not the shadow. Tiles have no strip above the
// picture, because their overlays go into the text column. With the numbers above, a thumbnail
// cell's frame is {6, 16, 110, 120}.
RECT ThumbnailPainter::GetFrameRect(int W, int H, int mode) {
  const int m = GetMargin(W, H), b = GetBorderWidth(W, H);
  const int o = mode == kTiles ? 0 : OverlayStrip();
  return RECT{m, m + o, m + W + 2 * b, m + o + H + 2 * b};
}

RECT ThumbnailPainter::GetImageRect(int W, int H, int mode) {
  return Inflate(GetFrameRect(W, H, mode), -GetBorderWidth(W, H));
}

// In a tile the label heads the text column; in kThumbnails it hangs below the cell, starting at
// cell.bottom. Tile example with margin 6, overlays and 16-pixel label font: top 22, bottom 6 + 10
// + 25 + 1 = 42. With labels off the tile's bottom is m + o, above its top, so no point hits it,
// but GetCaptionRect still measures from that bottom.
RECT ThumbnailPainter::GetLabelRect(int W, int H, int mode) {
  const bool labels = source_ && source_->AreLabelsShown();
  const RECT cell = GetCellRect(W, H, mode);
  if (mode == kTiles) {
    const int m = GetMargin(W, H), o = OverlayStrip();
    const int left = GetFrameRect(W, H, mode).right + m + ShadowDepth();
    const int bottom = labels ? m + o + int(std::floor(1.6 * labelHeight_)) + 1 : m + o;
    return RECT{left, 2 * m + o, cell.right, bottom};
  }
  if (mode == kThumbsDetailsCell || !labels) return RECT{0, 0, 0, 0};
  return RECT{cell.left, cell.bottom, cell.right,
              cell.bottom + int(std::floor(1.5 * labelHeight_))};
}

// Tile captions run from 5 pixels under the label to 5 above the cell's bottom, whether or not
// HasCaptionLines holds. In kThumbnails the area starts one margin and the shadow below the frame,
// which leaves exactly CaptionHeight down to the cell's end.
RECT ThumbnailPainter::GetCaptionRect(int W, int H, int mode) {
  const RECT cell = GetCellRect(W, H, mode);
  const bool captions = source_ && source_->HasCaptionLines();
  if (mode == kTiles) {
    const RECT label = GetLabelRect(W, H, mode);
    return RECT{label.left, label.bottom + 5, cell.right, cell.bottom - 5};
  }
  if (!captions) return RECT{0, 0, 0, 0};
  if (mode == kThumbsDetailsCell) return cell;
  const RECT frame = GetFrameRect(W, H, mode);
  return RECT{cell.left, frame.bottom + GetMargin(W, H) + ShadowDepth(), cell.right, cell.bottom};
}

RECT ThumbnailPainter::GetTextAreaRect(int W, int H, int mode) {
  const RECT cell = GetCellRect(W, H, mode);
  if (mode != kTiles) return cell;
  const int left = GetFrameRect(W, H, mode).right + GetMargin(W, H) + ShadowDepth();
  return RECT{left, cell.top, cell.right, cell.bottom};
}

// Only kThumbnails grows by the label; a tile's label already lies inside its cell.
RECT ThumbnailPainter::GetItemRect(int W, int H, int mode) {
  RECT cell = GetCellRect(W, H, mode);
  if (mode == kThumbnails && source_ && source_->AreLabelsShown())
    cell.bottom = GetLabelRect(W, H, mode).bottom;
  return cell;
}

SIZE ThumbnailPainter::GetItemSize(int W, int H, int mode) {
  const RECT r = GetItemRect(W, H, mode);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The mode and size come from the latest BeginCell, and are 0 before any draw. The first match
// wins, so with captions on in kThumbsDetailsCell, where the caption area is the whole cell, a
// point on the frame answers kHitCaption. On a miss `hit` keeps its old content.
int ThumbnailPainter::HitTest(POINT point, POINT origin, const std::string& label, RECT* hit) {
  RECT label_rect{};
  GetLabelEditRect(&label_rect, label, origin);
  const RECT caption = Offset(GetCaptionRect(thumbWidth_, thumbHeight_, mode_), origin.x, origin.y);
  const RECT frame = Offset(GetFrameRect(thumbWidth_, thumbHeight_, mode_), origin.x, origin.y);
  const std::pair<RECT, int> tests[] = {
      {label_rect, kHitLabel}, {caption, kHitCaption}, {frame, kHitFrame}};
  for (const auto& [rect, answer] : tests) {
    if (!Contains(rect, point)) continue;
    if (hit) *hit = rect;
    return answer;
  }
  return 0;
}

void ThumbnailPainter::GetLabelEditRect(RECT* out, const std::string& /*label*/, POINT origin) {
  if (out) *out = Offset(GetLabelRect(thumbWidth_, thumbHeight_, mode_), origin.x, origin.y);
}

RECT ThumbnailPainter::AtOrigin(RECT r) const {
  return Offset(r, originX_, originY_);
}

// ---------------------------------------------------------------- drawing a whole item

template <class Draw>
void ThumbnailPainter::ThroughCellImage(QPainter& dc, bool folder, int left, int top, int right,
                                        int bottom, Draw draw) {
  // Drawn directly, a cell uses only `left` and `top`. Through an image, the size comes from all
  // four edges, so a folder's rectangle must include the label strip or the label is cut off.
  if (!folder) {
    originX_ = left;
    originY_ = top;
    dc_ = &dc;
    draw();
    dc_ = nullptr;
    return;
  }
  // The layered folder graphic is composed off screen so it never flickers.
  QImage cell(std::max(1, right - left), std::max(1, bottom - top), QImage::Format_RGB32);
  cell.fill(Qt::white);
  {
    // This painter must end with the block, before the image is drawn, so that all painting on the
    // image is finished. The origin is 0 because the image itself is placed at (left, top)
    // afterwards.
    QPainter memory(&cell);
    originX_ = 0;
    originY_ = 0;
    dc_ = &memory;
    draw();
    dc_ = nullptr;
  }
  dc.drawImage(QPoint(left, top), cell);
}

// Needs `dc_` and the origin set by ThroughCellImage. The resulting colour is kept because
// DrawLabel fills its strip, which lies outside this rectangle, with the same one.
void ThumbnailPainter::FillCell(UINT flags, COLORREF base) {
  cellColour_ = base;
  if (flags & (kSelected | kDropHilited))
    cellColour_ = (flags & kListFocused) ? foundation::GetFocusedSelectionColor(base)
                                         : foundation::GetUnfocusedSelectionColor(base);
  foundation::FillSolidRect(*dc_, AtOrigin(GetCellRect(thumbWidth_, thumbHeight_, mode_)),
                            cellColour_);
}

// Must come before any helper that draws, since they all read their geometry from these members.
void ThumbnailPainter::BeginCell(int item, int mode, int width, int height) {
  item_ = item;
  mode_ = mode;
  thumbWidth_ = width;
  thumbHeight_ = height;
}

int ThumbnailPainter::DrawItem(QPainter& dc, int mode, int item, int W, int H, int left, int top,
                               int right, int bottom, UINT flags, int overlay,
                               const std::string& label) {
  // Without a source nothing is drawn, yet the answer is still 1, so the result does not tell
  // whether a cell was painted.
  if (!source_) return 1;
  BeginCell(item, mode, W, H);
  ThroughCellImage(dc, flags & kFolder, left, top, right, bottom, [&] {
    FillCell(flags, source_->GetThumbnailColor());
    if (flags & kFolder)
      DrawFolderThumbnail(flags, overlay);
    else
      DrawThumbnail(flags, overlay);
    // Text must not paint its own background over the selection colour or the picture; the
    // caller's mode is put back at the end.
    const Qt::BGMode background = dc_->backgroundMode();
    dc_->setBackgroundMode(Qt::TransparentMode);
    DrawCaptionLines(flags);
    DrawOverlays(flags);
    // The focus rectangle replaces the outer outline, as both run along the same cell edge.
    if (flags & kFocused)
      DrawFocusRect();
    else if (source_->IsOuterBorderShown())
      foundation::DrawRectOutline(*dc_, AtOrigin(GetCellRect(W, H, mode_)),
                                  source_->GetFocusRectColor(item_));
    // In kThumbnails this fill starts at the cell's bottom edge, so coming last it does not cover
    // the focus rectangle.
    if (source_->AreLabelsShown()) DrawLabel(label, flags);
    dc_->setBackgroundMode(background);
  });
  return 1;
}

int ThumbnailPainter::DrawThumbsDetailsCell(QPainter& dc, int item, int W, int H, int left, int top,
                                            int right, int bottom, UINT flags, int overlay,
                                            COLORREF background) {
  // Shares the picture helpers with DrawItem; the row's own background applies only while the cell
  // is neither selected nor a drop target.
  if (!source_) return 1;
  BeginCell(item, kThumbsDetailsCell, W, H);
  ThroughCellImage(dc, flags & kFolder, left, top, right, bottom, [&] {
    // Selected rows blend the highlight into the thumbnail colour, as thumbnail cells do.
    FillCell(flags,
             (flags & (kSelected | kDropHilited)) ? source_->GetThumbnailColor() : background);
    if (flags & kFolder)
      DrawFolderThumbnail(flags, overlay);
    else
      DrawThumbnail(flags, overlay);
    DrawOverlays(flags);
  });
  return 1;
}

void ThumbnailPainter::DrawSubItemText(QPainter& dc, int left, int top, int right, int bottom,
                                       UINT flags, const std::string& text, UINT format,
                                       COLORREF background) {
  const int width = right - left, height = bottom - top;
  // An image without width or height would be null, and no painter could work on it.
  if (width <= 0 || height <= 0) return;
  QImage cell(width, height, QImage::Format_RGB32);
  {
    QPainter memory(&cell);
    // A new QImage holds undefined pixels, so the whole area is filled before any text goes on.
    foundation::FillSolidRect(memory, RECT{0, 0, width, height},
                              ui::GetSysColor(ui::COLOR_BTNFACE));
    COLORREF fill = background;
    if (flags & kSelected)
      fill = foundation::BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT),
                                    ui::GetSysColor(ui::COLOR_WINDOW),
                                    (flags & kListFocused) ? 0.7 : 0.4);
    foundation::FillSolidRect(memory, RECT{-1, 0, width, height}, fill);
    memory.setFont(labelFont_);
    memory.setPen(ui::ToQColor(source_ ? source_->GetLabelTextColor() : 0));
    const UINT common = ui::DT_WORDBREAK | ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX;
    // The first DrawText only measures and changes `measured`, so the real pass needs a fresh
    // rectangle with the same 4-pixel indent.
    RECT measured{4, 0, width, height};
    ui::DrawText(memory, text, measured, format | ui::DT_CALCRECT | common);
    RECT place{4, 0, width, height};
    const int textHeight = measured.bottom - measured.top;
    // Text 14 high in a cell of 20 moves down by 3. Taller text stays at the top, and the image's
    // edge cuts off the rest despite DT_NOCLIP.
    if (textHeight < height) place.top += (height - textHeight) / 2;
    ui::DrawText(memory, text, place, format | ui::DT_NOCLIP | common);
  }
  dc.drawImage(QPoint(left, top), cell);
}

// ---------------------------------------------------------------- thumbnails

imaging::SharedDib* ThumbnailPainter::TakeThumbnail() {
  // A list of kind 0 may load a stored thumbnail during the draw; the others get only what is
  // already cached. Either way the caller takes over a reference, hence ThumbnailRef.
  return source_->GetListKind() != 0 ? source_->GetItemThumbnail(item_, true)
                                     : source_->QueryItemThumbnail(item_, false);
}

// `overlay` is an index into the overlay list, and a negative one means no arrow.
void ThumbnailPainter::DrawShortcutArrow(int x, int y, int overlay) {
  if (overlay < 0 || !overlays_ || !source_->IsShortcutOverlayShown()) return;
  const QPixmap arrow = overlays_->Get(overlay);
  if (!arrow.isNull()) dc_->drawPixmap(x, y, arrow);
}

// `y` is the vertical middle, not the icon's top. For the image {8, 18, 108, 118} the icon covers
// 42 to 74 across and 52 to 84 down, and the arrow at (42, 68) fills its lower left quarter. The
// source's large icon is asked for only for folders; another item without an index shows at most
// the arrow.
void ThumbnailPainter::DrawIcon(const RECT& image, int overlay, bool folder) {
  const int x = (image.left + image.right) / 2 - kIconSize / 2;
  const int y = (image.top + image.bottom) / 2;
  const int index = source_->GetItemIconIndex(item_);
  QIcon icon;
  if (index != -1)
    icon = ItemIconList::Instance().IconAt(index);
  else if (folder)
    icon = source_->GetItemIcon(item_, true);
  if (!icon.isNull()) icon.paint(dc_, QRect(x, y - kIconSize / 2, kIconSize, kIconSize));
  DrawShortcutArrow(x, y, overlay);
}

namespace {

// A 24-bit thumbnail as a top-down image. Drawing the bottom-up rows through a mirrored
// painter takes the raster engine's slow transformed path; a page of thumbnails is drawn
// several times faster from a plain copy.
QImage TopDownImage(const imaging::Dib& dib) {
  const int w = dib.GetWidth(), h = dib.GetHeight();
  QImage image(w, h, QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < h; ++y) {
    const BYTE* from = dib.RowFromTop(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The bytes of a pixel are stored blue, green, red.
    for (int x = 0; x < w; ++x, from += 3) to[x] = qRgb(from[2], from[1], from[0]);
  }
  return image;
}

}  // namespace

// Three ways to draw: smooth scaling for any depth, the bitmap's own quick scaling for depths
// other than 24 bits, and the copied image for 24 bits. The last turns smoothing off, so it too
// picks nearest pixels.
void ThumbnailPainter::DrawDib(const imaging::Dib& dib, const RECT& target) {
  if (source_->IsHighQualityScaling()) {
    dib.DrawScaled(dc_, target);
    return;
  }
  if (dib.GetBitCount() != 24) {
    dib.Draw(dc_, target, imaging::COLORONCOLOR);
    return;
  }
  const QImage image = TopDownImage(dib);
  if (image.isNull()) return;
  dc_->save();
  dc_->setRenderHint(QPainter::SmoothPixmapTransform, false);
  dc_->drawImage(ui::ToQRect(target), image);
  dc_->restore();
}

void ThumbnailPainter::DrawThumbnail(UINT flags, int overlay) {
  const RECT r = AtOrigin(GetImageRect(thumbWidth_, thumbHeight_, mode_));
  const ThumbnailRef thumb(TakeThumbnail());
  if (!thumb) {
    DrawIcon(r, overlay, false);
    return;
  }
  const imaging::Dib& t = thumb.get()->dib;
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  double k = std::min(double(rw) / t.GetWidth(), double(rh) / t.GetHeight());
  if (k > 1) {
    // A thumbnail grows only for an image at least as large as the cell.
    const SIZE full = source_->GetItemImageSize(item_);
    // An 80 x 60 thumbnail in a 100 x 100 box has k = 1.25 and becomes 100 x 75, but stays 80 x 60
    // if the full image is only 90 x 70. An unknown size of {0, 0} also keeps it from growing.
    if (full.cx < rw || full.cy < rh) k = 1;
  }
  const int dw = int(t.GetWidth() * k + 0.5), dh = int(t.GetHeight() * k + 0.5);
  RECT d{};
  d.left = ((r.left + r.right) >> 1) - (dw >> 1) + 1;
  d.top = ((r.top + r.bottom) >> 1) - (dh >> 1) + 1;
  d.right = d.left + dw;
  d.bottom = d.top + dh;
  if (std::abs(gamma_ - 1.0) > 0.001) thumb.get()->ApplyGamma(gammaTable_);

  // The border follows the scaled picture, not the full box, so a narrow picture gets a narrow
  // frame.
  const RECT frame = Inflate(d, GetBorderWidth(thumbWidth_, thumbHeight_));
  // The shadow goes first so that border and picture cover its inner part.
  if (source_->IsDropShadowShown())
    shadow_.Draw(*dc_, frame.left, frame.top, frame.right, frame.bottom, 4);
  if (source_->IsThumbBorderShown()) {
    foundation::DrawRectOutline(*dc_, frame, source_->GetFocusRectColor(item_));
    // Starts one pixel in to leave the outline visible; the picture then covers the middle, and
    // the window colour remains as a mat between them.
    foundation::FillSolidRect(*dc_, Inflate(frame, -1), ui::GetSysColor(ui::COLOR_WINDOW));
  }
  if (flags & kCut) {
    // `t` is the shared cached bitmap. Ghosting it in place would leave the white dots in it for
    // later draws, so a copy is changed.
    imaging::Dib ghost;
    ghost.Copy(t);
    GhostImage(ghost);
    DrawDib(ghost, d);
  } else {
    DrawDib(t, d);
  }
  DrawShortcutArrow(d.left, d.bottom - kArrowSize, overlay);
}

void ThumbnailPainter::DrawFolderThumbnail(UINT flags, int overlay) {
  const RECT f = AtOrigin(GetFrameRect(thumbWidth_, thumbHeight_, mode_));
  const ThumbnailRef thumb(TakeThumbnail());
  if (!thumb) {
    DrawIcon(AtOrigin(GetImageRect(thumbWidth_, thumbHeight_, mode_)), overlay, true);
    return;
  }
  if (std::abs(gamma_ - 1.0) > 0.001) thumb.get()->ApplyGamma(gammaTable_);
  DrawFolderShape(*dc_, f.left, f.top, f.right, f.bottom, flags & kArchive);
  // The shadow starts one margin below the folder's top, beside the body rather than the tab.
  shadow_.Draw(*dc_, f.left, f.top + GetMargin(thumbWidth_, thumbHeight_), f.right, f.bottom,
               ShadowDepth());
  // The thumbnail is stretched to this area without keeping its proportions. For the frame {6, 16,
  // 110, 120} it is {9, 26, 107, 117}; the larger top inset leaves the tab and the flap's edge
  // visible.
  const RECT inside{f.left + 3, f.top + 10, f.right - 3, f.bottom - 3};
  DrawDib(thumb.get()->dib, inside);
  DrawShortcutArrow(inside.left, inside.bottom - kArrowSize, overlay);
}

void ThumbnailPainter::DrawFolderShape(QPainter& dc, int left, int top, int right, int bottom,
                                       bool archive) {
  // The lines include their end points, so the last column and row are one less than the exclusive
  // edges. With left 6 and right 110, `r` is 109 and the tab ends at 6 + 103 / 4 = 31.
  const int x = left, y = top, r = right - 1, B = bottom - 1;
  const int t = x + (r - x) / 4;
  const QColor light = ui::ToQColor(archive ? kArchiveLight : kFolderLight);
  const QColor dark = ui::ToQColor(archive ? kArchiveDark : kFolderDark);
  const QRect box(x, y, r - x, B - y);
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing, false);
  dc.setPen(Qt::NoPen);

  // The back shades from left to right, the flap in front of it from top to bottom.
  const auto fill = [&](const QPolygon& shape, QLinearGradient gradient, const QColor& from,
                        const QColor& to) {
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QPainterPath path;
    path.addPolygon(shape);
    // Replaces the clip of the previous shape, so the whole box can be filled and only the polygon
    // takes the gradient.
    dc.setClipPath(path);
    dc.fillRect(box, gradient);
  };
  fill(QPolygon({{x + 5, y},
                 {t, y},
                 {t + 3, y + 3},
                 {r - 3, y + 3},
                 {r, y + 6},
                 {r, B},
                 {x, B},
                 {x, y + 6}}),
       QLinearGradient(x, 0, r, 0), dark, light);
  fill(QPolygon({{x, y + 8}, {x + 3, y + 6}, {r - 3, y + 6}, {r, y + 8}, {r, B}, {x, B}}),
       QLinearGradient(0, y, 0, B), light, dark);
  // Otherwise the flap's clip would cut the outline of the tab above it.
  dc.setClipping(false);

  dc.setPen(QPen(ui::ToQColor(kFolderOutline), 1));
  const QPoint outline[] = {{x + 5, y}, {t, y}, {t + 3, y + 3}, {r - 3, y + 3}, {r, y + 6},
                            {r, B},     {x, B}, {x, y + 5},     {x + 5, y}};
  dc.drawPolyline(outline, int(std::size(outline)));
  const QPoint front[] = {{x, y + 9}, {x + 3, y + 6}, {r - 3, y + 6}, {r, y + 9}};
  dc.drawPolyline(front, int(std::size(front)));
  dc.restore();
}

void ThumbnailPainter::GhostImage(imaging::Dib& image) {
  const int bits = image.GetBitCount();
  if (image.IsEmpty() || (bits != 24 && bits != 8)) return;
  for (int y = 0; y < image.GetHeight(); ++y) {
    BYTE* row = image.RowFromTop(y);
    // Even rows start at column 0 and odd rows at 1, which gives a checkerboard; the untouched
    // half keeps the picture recognisable.
    for (int x = y & 1; x < image.GetWidth(); x += 2) {
      if (bits == 24) {
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 255;
      } else {
        row[x] = 255;
      }
    }
  }
}

// ---------------------------------------------------------------- texts and marks

void ThumbnailPainter::DrawCaptionLines(UINT flags) {
  const RECT c = AtOrigin(GetCaptionRect(thumbWidth_, thumbHeight_, mode_));
  // Highlight text needs both flags: a selection in a list without focus has a different
  // background and keeps the normal text colour.
  const bool highlighted = (flags & kSelected) && (flags & kListFocused);
  dc_->save();
  dc_->setPen(ui::ToQColor(highlighted ? ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT)
                                       : source_->GetInfoTextColor()));
  dc_->setFont(infoFont_);
  // Keeps the division below from failing when the line height is 0.
  const int hI = std::max(1, infoHeight_);
  const UINT format = ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX | ui::DT_WORDBREAK;
  int used = 0;
  std::string text;
  if (mode_ == kTiles) {
    // Whole lines only: 50 pixels at 16 per line give 3, so of two entries with 2 lines each the
    // second is cut to 1. An area too small or inverted gives no room and ends the loop at once.
    int room = (c.bottom - c.top) / hI;
    for (int i = 0, n = source_->GetTileEntryCount(); i < n && room > 0; ++i) {
      // The result of the field call is ignored, so without this an entry that writes nothing
      // would repeat the previous text.
      text.clear();
      source_->GetTileField(item_, i, text);
      const int lines = std::min(room, std::max(0, source_->GetTileLineCount(i)));
      RECT line{c.left, c.top + used * hI, c.right, c.top + (used + lines) * hI};
      if (lines > 0) ui::DrawText(*dc_, text, line, format);
      room -= lines;
      used += lines;
    }
  } else if (source_->HasCaptionLines() && source_->GetThumbCaptionLineTotal() > 0) {
    // No limit on room is needed here, because the cell height was computed from the total of
    // these line counts.
    for (int i = 0, n = source_->GetThumbCaptionEntryCount(); i < n; ++i) {
      text.clear();
      source_->GetThumbCaptionField(item_, i, text);
      const int lines = std::max(0, source_->GetThumbCaptionLineCount(i));
      RECT line{c.left, c.top + used * hI, c.right, c.top + (used + lines) * hI};
      if (lines > 0) ui::DrawText(*dc_, text, line, format | ui::DT_CENTER);
      used += lines;
    }
  }
  dc_->restore();
}

void ThumbnailPainter::DrawLabel(const std::string& text, UINT flags) {
  RECT l = AtOrigin(GetLabelRect(thumbWidth_, thumbHeight_, mode_));
  // FillCell paints only the cell, and this strip lies below it; a tile's label is already on
  // painted ground.
  if (mode_ == kThumbnails) foundation::FillSolidRect(*dc_, l, cellColour_);
  const bool highlighted = (flags & kSelected) && (flags & kListFocused);
  dc_->save();
  dc_->setPen(ui::ToQColor(highlighted ? ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT)
                                       : source_->GetLabelTextColor()));
  dc_->setFont(labelFont_);
  UINT format =
      ui::DT_VCENTER | ui::DT_WORDBREAK | ui::DT_SINGLELINE | ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS;
  if (mode_ != kTiles) format |= ui::DT_CENTER;
  ui::DrawText(*dc_, text, l, format);
  dc_->restore();
}

void ThumbnailPainter::DrawOverlays(UINT flags) {
  if (!source_->HasOverlays()) return;
  RECT area = GetCellRect(thumbWidth_, thumbHeight_, mode_);
  // In a tile the overlays are confined to the text column, the same area GetTextAreaRect answers.
  if (mode_ == kTiles)
    area.left = GetFrameRect(thumbWidth_, thumbHeight_, mode_).right +
                GetMargin(thumbWidth_, thumbHeight_) + ShadowDepth();
  source_->DrawItemOverlays(item_, *dc_, AtOrigin(area), flags & kSelected);
}

void ThumbnailPainter::DrawFocusRect() {
  const RECT cell = AtOrigin(GetCellRect(thumbWidth_, thumbHeight_, mode_));
  dc_->save();
  QPen pen(ui::ToQColor(source_->GetFocusRectColor(item_)), 1, Qt::DotLine);
  pen.setCosmetic(true);
  dc_->setPen(pen);
  dc_->setBrush(Qt::NoBrush);
  // A one-pixel pen covers one column and row more than the QRect's size, so one is taken off: a
  // 120-wide cell is drawn with 119 and touches columns 0 to 119.
  dc_->drawRect(QRect(cell.left, cell.top, cell.right - cell.left - 1, cell.bottom - cell.top - 1));
  dc_->restore();
}
