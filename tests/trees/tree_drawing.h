#pragma once
// What a user must see of a tree window, read from a grab of it: each visible row's name
// drawn beside its icon, and the rows over the theme's base colour (never an unpainted,
// black buffer).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>

#include "ui/draw.h"
#include "ui/views/tree_ctrl.h"

namespace trees_test {

inline int ColourDistance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// Checks the grab of `tree`'s viewport; answers the number of rows whose names were seen.
inline int ExpectRowsDrawnWithNames(ui::TreeCtrl* tree) {
  const QImage shot = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double scale = shot.width() / double(std::max(1, tree->viewport()->width()));
  const QRgb base = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)).rgb();
  EXPECT_GT(ColourDistance(base, qRgb(0, 0, 0)), 100) << "the theme's base colour is not black";
  int rows = 0;
  for (ui::HTREEITEM item = tree->GetFirstVisibleItem(); item;
       item = tree->GetNextVisibleItem(item)) {
    const QRect row = tree->visualItemRect(item);
    if (row.top() < 0 || row.bottom() >= tree->viewport()->height()) continue;
    const std::string name = tree->GetItemText(item);
    SCOPED_TRACE(name);
    const RECT label = tree->GetItemRect(item, true);
    const bool selected = tree->GetItemState(item, ui::TVIS_SELECTED) != 0;
    // Past the label, the row is the base colour.
    const int past = int((label.right + 6) * scale);
    if (!selected && past < shot.width() - 2) {
      const QRgb after = shot.pixel(past, int((label.top + label.bottom) / 2 * scale));
      EXPECT_LT(ColourDistance(after, base), 30)
          << "the row past its label at " << past << " is " << QColor(after).name().toStdString();
    }
    if (name.empty()) continue;
    // The label holds pixels of the text colour: the name is drawn.
    int ink = 0;
    const QRgb text = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOWTEXT)).rgb();
    for (int y = int(label.top * scale); y < int(label.bottom * scale); ++y)
      for (int x = int(label.left * scale); x < std::min(shot.width(), int(label.right * scale));
           ++x)
        if (ColourDistance(shot.pixel(x, y), base) > 150 &&
            (selected || ColourDistance(shot.pixel(x, y), text) < 200))
          ++ink;
    EXPECT_GE(ink, 3) << "no text drawn in the label " << label.left << "," << label.top;
    // The icon stands just left of its label, on the same row.
    if (tree->GetImageList(ui::TVSIL_NORMAL)) {
      int iconInk = 0;
      const int iconRight = int(label.left * scale);
      for (int y = int(label.top * scale); y < int(label.bottom * scale); ++y)
        for (int x = std::max(0, iconRight - int(16 * scale)); x < iconRight; ++x)
          if (ColourDistance(shot.pixel(x, y), base) > 60) ++iconInk;
      EXPECT_GT(iconInk, 8) << "no icon beside the label";
    }
    ++rows;
  }
  // A corner no row reaches is the base colour too.
  const QPoint corner(tree->viewport()->width() - 3, tree->viewport()->height() - 3);
  if (!tree->itemAt(corner)) {
    EXPECT_LT(ColourDistance(shot.pixel(int(corner.x() * scale), int(corner.y() * scale)), base),
              30);
  }
  return rows;
}

}  // namespace trees_test
