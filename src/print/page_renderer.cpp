/*
 * Paints laid-out pages in page pixels, so the rectangles in a PrintCell are used without scaling.
 * RenderPreviewPage maps the whole sheet onto a bitmap and hands it to the full-page or
 * contact-sheet routine; with preview off the contact-sheet routine draws at output quality.
 * Formats, band heights and cells are only read through RenderSource, whose pointers to request,
 * metrics and pages must be set. While the layout runs, the newest page in the table is held back.
 */
#include "print/page_renderer.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "print/picture_effects.h"
#include "ui/draw.h"

namespace print {
namespace {

// The result refers into the request, so it is valid only as long as the request is.
const TextBands& BandsOf(const LayoutRequest& request) {
  if (request.layout == LayoutRequest::kLayoutFullPage) return request.full;
  return request.sheet;
}

// The band font sized in page pixels, so that a painter mapping the page draws it at the
// size the layout measured it.
QFont PageFont(const ui::LOGFONT& stored, int dpi) {
  QFont font = PrintFont(stored);
  // 12 points at 300 dpi become 12 * 300 / 72 = 50 pixels. The minimum of 1 is there because QFont
  // accepts only pixel sizes above zero.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0))));
  return font;
}

// The vertical resolution counts because a font's size is its height. A sheet written to a file
// takes the screen's resolution instead of the page's.
int FontDpi(const RenderSource& source) {
  const LayoutRequest& r = *source.request;
  return r.layout == LayoutRequest::kLayoutToFile ? source.screenDpi : r.page.dpiY;
}

// Built from width and height, since QRect::right() is left + width - 1: a RECT from 0 to 100
// becomes a QRect 100 wide whose right() is 99.
QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

void DrawBands(QPainter& painter, const RenderSource& source, const RECT& area, int n) {
  const TextBands& bands = BandsOf(*source.request);
  const LayoutMetrics& m = *source.metrics;
  // Pages appended so far, so the total in a header or footer can still grow while the layout
  // runs.
  const int count = source.pages->Count();
  const int dpi = FontDpi(source);
  // A height of zero means the layout reserved no band, and nothing is drawn for it.
  if (m.headerHeight > 0) {
    painter.setFont(PageFont(bands.fntHeader, dpi));
    painter.setPen(ui::ToQColor(bands.clrHeader));
    painter.drawText(QRect(area.left, area.top, area.Width(), m.headerHeight), m.headerFlags,
                     QString::fromStdString(ExpandPageNumbers(bands.strHdrText, n, count)));
  }
  if (m.footerHeight > 0) {
    painter.setFont(PageFont(bands.fntFooter, dpi));
    painter.setPen(ui::ToQColor(bands.clrFooter));
    // The footer hangs from the bottom of the area: with a bottom of 3200 and a height of 60 it
    // starts at 3140.
    painter.drawText(QRect(area.left, area.bottom - m.footerHeight, area.Width(), m.footerHeight),
                     m.footerFlags,
                     QString::fromStdString(ExpandPageNumbers(bands.strFtrText, n, count)));
  }
}

// Leaves its font and pen set on the painter; a caller that needs its own back must save and
// restore around it.
void DrawCaption(QPainter& painter, const RenderSource& source, const PrintCell& cell) {
  if (cell.captionText.empty()) return;
  const TextBands& bands = BandsOf(*source.request);
  painter.setFont(PageFont(bands.fntCaption, FontDpi(source)));
  painter.setPen(ui::ToQColor(bands.clrCaption));
  // The expanded text is drawn as it stands: no markup, no accelerators.
  painter.drawText(ToQRect(cell.caption), cell.captionFlags,
                   QString::fromStdString(cell.captionText));
}

void DrawDottedOutline(QPainter& painter, const QRect& rect) {
  QPen pen(QColor(127, 127, 127));
  pen.setStyle(Qt::DotLine);
  // A cosmetic pen keeps its width under the preview's mapping. Otherwise a sheet 2400 pixels wide
  // shown at 400 would get lines a sixth of a pixel thin.
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect);
}

// Tiles of `tile` from the origin of `rect` across it, clipped to it.
void Tile(QPainter& painter, const QRect& rect, const QImage& tile, double scale) {
  // A 64-pixel tile at 300 / 96 covers 200 page pixels. The minimum of 1 also keeps the loop
  // bounds below from dividing by zero.
  const int w = std::max(1, static_cast<int>(tile.width() * scale));
  const int h = std::max(1, static_cast<int>(tile.height() * scale));
  painter.save();
  // Intersecting keeps any clip the caller has already set.
  painter.setClipRect(rect, Qt::IntersectClip);
  // The inclusive bound covers the remainder: a height of 500 with tiles of 200 gives rows 0 to 2,
  // and the clip cuts the last one.
  for (int y = 0; y <= rect.height() / h; ++y)
    for (int x = 0; x <= rect.width() / w; ++x)
      painter.drawImage(QRect(rect.left() + x * w, rect.top() + y * h, w, h), tile);
  painter.restore();
}

QColor Shifted(COLORREF colour, int delta) {
  const QColor c = ui::ToQColor(colour);
  const auto channel = [delta](int v) { return std::clamp(v + delta, 0, 255); };
  return QColor(channel(c.red()), channel(c.green()), channel(c.blue()));
}

// Paints from back to front: frame, matte, outline, picture, shadow, caption. Each step covers or
// blends with what lies below, so the order matters.
void DrawSheetCell(QPainter& painter, const RenderSource& source, const PrintCell& cell,
                   int cellWidth, int cellHeight) {
  const ContactSheetFormat& f = source.request->sheet;
  const QRect cellRect(cell.cellLeft, cell.cellTop, cellWidth, cellHeight);
  const QRect box = ToQRect(cell.imageBox);
  const QRect picture(cell.x, cell.y, cell.width, cell.height);
  // Tile images are sized for the screen; on a printer page they grow by the ratio of the
  // resolutions, and in a file they stay pixel for pixel.
  const double tileScale = source.request->layout == LayoutRequest::kLayoutToFile
                               ? 1.0
                               : double(source.request->page.dpiX) / std::max(source.screenDpi, 1);
  const bool thick = f.xFrameThickness > 0 && f.yFrameThickness > 0;
  if (f.fUseFrame) {
    // A missing or null frame image falls back to the solid colour.
    if (!f.fUseFrameSolidColor && source.frameImage && !source.frameImage->isNull()) {
      Tile(painter, cellRect, *source.frameImage, tileScale);
    } else {
      painter.fillRect(cellRect, ui::ToQColor(f.clrFrame));
      // Lighter lines at the top and left and darker ones at the bottom and right make the frame
      // look raised.
      if (thick) {
        painter.setPen(Shifted(f.clrFrame, 20));
        painter.drawLine(cellRect.topLeft(), cellRect.topRight());
        painter.drawLine(cellRect.topLeft(), cellRect.bottomLeft());
        painter.setPen(Shifted(f.clrFrame, -20));
        painter.drawLine(cellRect.topRight(), cellRect.bottomRight());
        painter.drawLine(cellRect.bottomLeft(), cellRect.bottomRight());
      }
    }
  }
  if (f.fUseColorMatte) painter.fillRect(box, ui::ToQColor(f.clrColorMatte));
  if (f.fUseFrame && (f.fUseFrameSolidColor || f.fUseColorMatte) && !f.fUseDropShadow && thick) {
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // The outline lies just outside the box. For a box at 10 with width 100, the adjusted
    // rectangle starts at 9 with width 101, so the lines fall on 9 and 110 and leave 10 to 109
    // free.
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
  }
  // The local reference keeps the picture alive if the decoder swaps in another meanwhile. It may
  // be null, in which case the cell is drawn without a picture.
  std::shared_ptr<const QImage> decoded =
      source.preview || !source.fullPicture ? cell.preview->Get() : source.fullPicture(cell);
  if (source.preview) {
    if (f.fUseColorEdgeFrame) QuickEdgeFade(painter, picture, ui::ToQColor(f.clrEdgeFade));
    if (decoded) painter.drawImage(picture, *decoded);
  } else if (decoded) {
    if (f.fUseBevelEdges || f.fUseColorEdgeFrame) {
      // The effects change pixels, so they get a copy of their own, already at cell size, which
      // makes their extent count in page pixels.
      QImage own = decoded->scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
      const QRect whole = own.rect();
      if (f.fUseBevelEdges) RaisedBevel(own, whole);
      if (f.fUseColorEdgeFrame) EdgeFade(own, whole, ui::ToQColor(f.clrEdgeFade));
      painter.drawImage(picture.topLeft(), own);
    } else {
      painter.drawImage(picture, *decoded);
    }
  }
  if (f.fUseDropShadow) {
    const QColor shadow = ui::ToQColor(f.clrDropShadow);
    if (source.preview) {
      QuickDropShadow(painter, picture, shadow);
    } else if (auto* image = dynamic_cast<QImage*>(painter.device());
               image && painter.transform().type() <= QTransform::TxTranslate) {
      // The soft edge blends with what is already drawn there: work on a copy of that part.
      const int reach = ShadowDepth(picture) + ShadowDepth(picture) / 7 + 1;
      const QRect around = picture.adjusted(0, 0, reach, reach);
      const QRect onImage = painter.transform().mapRect(around).intersected(image->rect());
      QImage part = image->copy(onImage);
      // The picture's corner inside the copied part. It is negative where the image's edge cut the
      // picture: a corner mapped to x = -5 with the part starting at 0 gives -5.
      const QPoint shift = painter.transform().map(picture.topLeft()) - onImage.topLeft();
      DropShadow(part, QRect(shift, picture.size()), shadow);
      // The painter applies its shift again while drawing, so the image position is first mapped
      // back to page coordinates.
      painter.drawImage(painter.transform().inverted().map(onImage.topLeft()), part);
    } else {
      QuickDropShadow(painter, picture, shadow);
    }
  }
  if (f.fUseCaption) DrawCaption(painter, source, cell);
}

}  // namespace

void DrawPageBands(QPainter& painter, const RenderSource& source, const RECT& area, int n) {
  DrawBands(painter, source, area, n);
}

void DrawCellCaption(QPainter& painter, const RenderSource& source, const PrintCell& cell) {
  DrawCaption(painter, source, cell);
}

QImage CellPicture(const QImage& decoded, const PrintCell& cell, bool crop) {
  // Turned before cropping, because the crop fractions apply to the picture as the cell shows it.
  QImage picture = cell.rotated ? decoded.transformed(QTransform().rotate(90)) : decoded;
  if (crop && (cell.cropX > 0 || cell.cropY > 0)) {
    // Each fraction is cut from both sides: 0.1 of a width of 1000 removes 100 left and right and
    // leaves 800. Fractions suit a picture decoded at any size.
    const int dx = static_cast<int>(cell.cropX * picture.width());
    const int dy = static_cast<int>(cell.cropY * picture.height());
    picture = picture.copy(dx, dy, std::max(1, picture.width() - 2 * dx),
                           std::max(1, picture.height() - 2 * dy));
  }
  return picture;
}

void DrawFullPagePreview(QPainter& painter, const RenderSource& source, int n) {
  const LayoutRequest& r = *source.request;
  const RECT area = PrintableArea(r);
  const QRect areaRect = ToQRect(area);
  const int count = source.pages->Count();
  // With three pages in the table and the layout running, only pages 1 and 2 are drawn. Once it
  // has ended, the bands and outline appear even when page n does not exist.
  if (source.layoutRunning && n >= count) return;
  const PrintPage* page = source.pages->Get(n);
  painter.save();
  DrawBands(painter, source, area, n);
  if (page) {
    for (const PrintCell& cell : page->cells) {
      const QRect picture(cell.x, cell.y, cell.width, cell.height);
      // What will not print shows red.
      if (!areaRect.contains(picture)) painter.fillRect(picture, Qt::red);
      painter.save();
      // Set after the red fill, so the picture covers the red only inside the printable area. The
      // caption is drawn after the restore and is not clipped.
      painter.setClipRect(areaRect);
      if (std::shared_ptr<const QImage> decoded = cell.preview->Get()) {
        painter.drawImage(
            picture, CellPicture(*decoded, cell, r.full.fMaintainAspect && r.full.fIsCropToFit));
      } else {
        painter.fillRect(picture.adjusted(0, 0, -1, -1), Qt::gray);
      }
      painter.restore();
      DrawCaption(painter, source, cell);
    }
  }
  DrawDottedOutline(painter, areaRect);
  painter.restore();
}

int DrawContactSheetPage(QPainter& painter, const RenderSource& source, int n) {
  if (!source.layoutDone && !source.layoutRunning) return 0;
  const LayoutRequest& r = *source.request;
  const int count = source.pages->Count();
  if (source.layoutRunning && n >= count) return 0;
  const PrintPage* page = source.pages->Get(n);
  if (!page) return 0;
  painter.save();
  // Shifts page coordinates to the printer's origin: with an offset of 50, page position 50 lands
  // at 0.
  if (source.printing) painter.translate(-r.page.offsetX, -r.page.offsetY);
  const RECT area = PrintableArea(r);
  // The background covers the whole sheet, margins included, unlike the bands, which stay in the
  // printable area.
  const QRect pageRect(0, 0, r.page.width, r.page.height);
  const ContactSheetFormat& f = r.sheet;
  if (!f.fUseBkgndSolidColor && source.backgroundImage && !source.backgroundImage->isNull()) {
    const double scale = r.layout == LayoutRequest::kLayoutToFile
                             ? 1.0
                             : double(r.page.dpiX) / std::max(source.screenDpi, 1);
    Tile(painter, pageRect, *source.backgroundImage, scale);
  } else {
    painter.fillRect(pageRect, ui::ToQColor(f.clrBKGND));
  }
  DrawBands(painter, source, area, n);
  for (const PrintCell& cell : page->cells)
    DrawSheetCell(painter, source, cell, f.siThumbFrame.cx, f.siThumbFrame.cy);
  if (source.preview) DrawDottedOutline(painter, ToQRect(area).adjusted(-1, -1, 1, 1));
  painter.restore();
  return 1;
}

QImage RenderPreviewPage(const RenderSource& source, int n, QSize size) {
  // At least one pixel each way, since a painter cannot start on a null image.
  QImage bitmap(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  const PageMetrics& page = source.request->page;
  QPainter painter(&bitmap);
  // Window and viewport scale the page to the bitmap: 2400 by 3000 shown at 400 by 500 draws six
  // page pixels per bitmap pixel. The axes scale independently, so the caller's size decides the
  // proportions.
  painter.setWindow(0, 0, page.width, page.height);
  painter.setViewport(0, 0, bitmap.width(), bitmap.height());
  if (source.request->layout == LayoutRequest::kLayoutFullPage)
    DrawFullPagePreview(painter, source, std::max(n, 1));
  else
    DrawContactSheetPage(painter, source, std::max(n, 1));
  return bitmap;
}

}  // namespace print
