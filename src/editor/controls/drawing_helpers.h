#pragma once
// Two small drawing helpers of the editor's controls: DCSelectionSaver puts back the pen,
// brush and font a painter held before a painting routine changed them, and FillGradientBand
// paints a horizontal colour band in one segment or in three (a 10-pixel rise, a plateau to
// two thirds of the width, a fall back to the first colour).
#include <QBrush>
#include <QFont>
#include <QPen>

#include "platform/wintypes.h"

class QPainter;

namespace editor {

class DCSelectionSaver {
 public:
  // What Restore put back, as bits.
  static constexpr int kRestoredBrush = 1;
  static constexpr int kRestoredFont = 2;
  static constexpr int kRestoredPen = 4;

  DCSelectionSaver() = default;
  DCSelectionSaver(const DCSelectionSaver&) = delete;
  DCSelectionSaver& operator=(const DCSelectionSaver&) = delete;

  // Records the painter and the objects it holds now.
  DCSelectionSaver& Save(QPainter& dc);
  // Selects again, in the order brush, font, pen, each saved object that is no longer the
  // painter's; then forgets everything. Nothing when not saved (a second call). Answers the
  // kRestored bits of what it selected again.
  int Restore();
  bool IsSaved() const { return saved != 0; }

 private:
  QPainter* dc = nullptr;
  QPen pen;
  QBrush brush;
  QFont font;
  int saved = 0;
};

// Colour A at the left edge to B at the right edge; with `threeSegments`, A to B over the first
// 10 pixels, B up to left + 2w/3, then B back to A at the right edge.
void FillGradientBand(QPainter& dc, const RECT& rect, COLORREF a, COLORREF b, bool threeSegments);

}  // namespace editor
