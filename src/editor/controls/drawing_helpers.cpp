/*
 * Puts a painter's tools back by comparing each one with its stored copy and setting only those
 * that differ, so the painter must still exist when Restore runs. The band is built from
 * horizontal gradient strips that share their edges, and empty strips are dropped.
 */
#include "editor/controls/drawing_helpers.h"

#include <QPainter>

#include "ui/draw.h"

namespace editor {

DCSelectionSaver& DCSelectionSaver::Save(QPainter& painter) {
  dc = &painter;
  pen = painter.pen();
  brush = painter.brush();
  font = painter.font();
  saved = 1;
  return *this;
}

int DCSelectionSaver::Restore() {
  if (!saved) return 0;
  int restored = 0;
  if (dc->brush() != brush) {
    dc->setBrush(brush);
    restored |= kRestoredBrush;
  }
  if (dc->font() != font) {
    dc->setFont(font);
    restored |= kRestoredFont;
  }
  if (dc->pen() != pen) {
    dc->setPen(pen);
    restored |= kRestoredPen;
  }
  dc = nullptr;
  pen = QPen();
  brush = QBrush();
  font = QFont();
  saved = 0;
  return restored;
}

namespace {

// One GradientFill rectangle; a segment with no width paints nothing.
void Segment(QPainter& dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to) {
  if (right > left && bottom > top) ui::GradientFill(dc, RECT{left, top, right, bottom}, from, to);
}

}  // namespace

void FillGradientBand(QPainter& dc, const RECT& rect, COLORREF a, COLORREF b, bool threeSegments) {
  if (!threeSegments) {
    Segment(dc, rect.left, rect.top, rect.right, rect.bottom, a, b);
    return;
  }
  const int w = rect.right - rect.left;
  const int rise = rect.left + 10;
  // With left 0 and width 100, integer division ends the plateau at 66, giving strips 0 to 10, 10
  // to 66 and 66 to 100. At width 15 the plateau is empty and Segment skips it.
  const int plateauEnd = rect.left + (2 * w) / 3;
  Segment(dc, rect.left, rect.top, rise, rect.bottom, a, b);
  Segment(dc, rise, rect.top, plateauEnd, rect.bottom, b, b);
  Segment(dc, plateauEnd, rect.top, rect.right, rect.bottom, b, a);
}

}  // namespace editor
