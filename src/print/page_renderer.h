#pragma once
// Drawing the laid-out pages: the full-page preview and the contact-sheet page, which serves
// the preview, the printed sheet and the sheet written to a file alike. Everything is drawn
// in page pixels; the preview maps the whole sheet onto its bitmap.
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

#include "print/page_layout.h"

class QPainter;

namespace print {

struct RenderSource {
  const LayoutRequest* request = nullptr;  // the formats and the page the layout used
  const LayoutMetrics* metrics = nullptr;
  const PageTable* pages = nullptr;
  bool layoutRunning = false;
  bool layoutDone = false;
  bool preview = true;
  bool printing = false;               // a contact sheet on the printer: positions less its offset
  const QImage* frameImage = nullptr;  // fitted to the cell, or null
  const QImage* backgroundImage = nullptr;  // fitted to the page, or null
  int screenDpi = 96;
  // The picture of a cell at full quality (print and file output); the preview picture when
  // not given.
  std::function<std::shared_ptr<const QImage>(const PrintCell&)> fullPicture;
};

// The page n (1-based) as the preview shows it, in a bitmap of `size`.
QImage RenderPreviewPage(const RenderSource& source, int n, QSize size);
// Draws contact-sheet page n on `painter`, whose coordinates are the page's pixels; 0 when
// nothing was drawn.
int DrawContactSheetPage(QPainter& painter, const RenderSource& source, int n);
// Draws full page n in page pixels on `painter`.
void DrawFullPagePreview(QPainter& painter, const RenderSource& source, int n);

// The header and footer of page n inside `area`, and a cell's caption, in page pixels.
void DrawPageBands(QPainter& painter, const RenderSource& source, const RECT& area, int n);
void DrawCellCaption(QPainter& painter, const RenderSource& source, const PrintCell& cell);

// A picture as the cell shows it: turned when the cell is, cut by its crop fractions.
QImage CellPicture(const QImage& decoded, const PrintCell& cell, bool crop);

}  // namespace print
