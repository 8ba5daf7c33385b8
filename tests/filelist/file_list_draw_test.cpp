// The file list's drawing by its pixels: item backgrounds by type colour and sort column,
// selected thumbnails+details rows, the empty-list text, and what is never drawn.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "file_list_draw_doubles.h"
#include "foundation/controls/theme.h"

using filelist_test::FileListFixture;

namespace {

// The left half of a row's second column: past the "x" it shows, inside the row.
QPoint SecondColumnPoint(CFileListCtrl* list, int item) {
  const RECT cell = list->GetSubItemRect(item, 1, ui::LVIR_BOUNDS);
  return QPoint(cell.left + (cell.right - cell.left) * 3 / 4, (cell.top + cell.bottom) / 2);
}

}  // namespace

TEST(FileListColours, TypeColourAndSortColumnBackgrounds) {
  struct Case {
    const char* name;
    COLORREF window, type;
    int style;
    COLORREF expected;
  } cases[] = {
      {"style 1 on white tints toward pale yellow", RGB(255, 255, 255), RGB(200, 0, 0), 1,
       RGB(255, 255, 227)},
      {"style 1 halves each channel toward 255/255/200", RGB(100, 51, 0), RGB(1, 2, 3), 1,
       RGB(177, 153, 100)},
      {"style 2 takes the type colour", RGB(255, 255, 255), RGB(10, 20, 30), 2, RGB(10, 20, 30)},
      {"style 0 keeps the window colour", RGB(255, 255, 255), RGB(10, 20, 30), 0,
       RGB(255, 255, 255)},
      {"no type colour keeps the window colour", RGB(255, 255, 255), 0, 1, RGB(255, 255, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileListCtrl::TypeColorBackground(c.window, c.type, c.style), c.expected) << c.name;
  EXPECT_EQ(CFileListCtrl::SortColumnBackground(RGB(255, 255, 255)), RGB(247, 247, 247));
  EXPECT_EQ(CFileListCtrl::SortColumnBackground(RGB(255, 255, 227)), RGB(247, 247, 233));
}

TEST_F(FileListFixture, DetailsRowsTakeTheTypeAndSortColumnColours) {
  AddItem("typed.jpg");
  AddItem("plain.jpg");
  controller->items[0].typeColour = RGB(0, 128, 0);
  controller->highlightStyle = 1;
  controller->sortShaded = true;
  controller->sortColumn = 1;
  Open(kViewDetails, 400, 200);
  const QImage image = Grab();
  // The typed item's row: pale yellow; its sort column darkened halfway to 239.
  const QPoint typed = SecondColumnPoint(list, 0);
  EXPECT_EQ(At(image, typed.x(), typed.y()), RGB(247, 247, 233));
  const RECT name = list->GetSubItemRect(0, 0, ui::LVIR_BOUNDS);
  EXPECT_EQ(At(image, name.right - 5, (name.top + name.bottom) / 2), RGB(255, 255, 227));
  // The plain item on white: 247 in the sort column, white elsewhere.
  const QPoint plain = SecondColumnPoint(list, 1);
  EXPECT_EQ(At(image, plain.x(), plain.y()), RGB(247, 247, 247));
}

TEST_F(FileListFixture, SelectedThumbsDetailsRowsBlendTheHighlightByFocus) {
  AddItems(2);
  Open(kViewThumbsDetails, 400, 300);
  auto* other = new QLineEdit(window.get());
  other->setGeometry(0, 290, 10, 10);
  other->show();
  FocusOnly(0);
  struct Case {
    const char* name;
    bool focused;
    COLORREF expected;  // highlight (51, 153, 255) over white
  } cases[] = {
      {"70 % highlight with the focus", true, RGB(112, 183, 255)},
      {"40 % highlight without it", false, RGB(173, 214, 255)},
  };
  for (const Case& c : cases) {
    if (c.focused)
      list->setFocus();
    else
      other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(list->hasFocus(), c.focused) << c.name;
    const QImage image = Grab();
    const QPoint p = SecondColumnPoint(list, 0);
    EXPECT_EQ(At(image, p.x(), p.y()), c.expected) << c.name;
    // The unselected row keeps the window colour.
    const QPoint q = SecondColumnPoint(list, 1);
    EXPECT_EQ(At(image, q.x(), q.y()), RGB(255, 255, 255)) << c.name;
  }
}

TEST_F(FileListFixture, EmptyTextShowsAndItsBandGoesWhenItemsReturn) {
  Open(kViewThumbnails, 400, 300);
  auto darkInBand = [&](const QImage& image) {
    int dark = 0;
    const RECT band = list->EmptyTextBand();
    for (int y = band.top; y < band.bottom; ++y)
      for (int x = image.width() / 2 - 40; x < image.width() / 2 + 40; ++x)
        if (image.pixelColor(x, y).lightness() < 128) ++dark;
    return dark;
  };
  QImage image = Grab();
  EXPECT_TRUE(list->IsEmptyTextDrawn());
  EXPECT_GT(darkInBand(image), 0);
  // One item comes back: it sits at the left, the middle of the band is background again.
  AddItem("one.jpg");
  list->ReloadItems(0);
  image = Grab();
  EXPECT_FALSE(list->IsEmptyTextDrawn());
  EXPECT_EQ(darkInBand(image), 0);
}

TEST_F(FileListFixture, NothingIsDrawnDuringALayoutSwitch) {
  AddItems(3);
  controller->items[0].typeColour = RGB(0, 128, 0);
  controller->highlightStyle = 2;
  Open(kViewDetails, 400, 300);
  // Thumbnails+details reloads the controller in the middle of the switch: what is painted
  // then is only the background.
  QImage during;
  controller->onReload = [&] { during = Grab(); };
  controller->mode = kViewThumbsDetails;
  list->SwitchViewMode();
  controller->onReload = nullptr;
  ASSERT_FALSE(during.isNull());
  for (int y = 0; y < during.height(); y += 3)
    for (int x = 0; x < during.width(); x += 3)
      ASSERT_EQ(At(during, x, y), RGB(255, 255, 255)) << x << "," << y;
  EXPECT_FALSE(list->IsLayoutSwitching());
}

TEST_F(FileListFixture, ItemsAtOrPastTheCountAreNeverDrawn) {
  AddItems(3);
  Open(kViewThumbnails, 400, 300);
  ui::NMLVCUSTOMDRAW cd;
  cd.dwDrawStage = ui::CDDS_ITEMPREPAINT;
  cd.rc = RECT{0, 0, 50, 50};
  for (int item : {3, 4, -1}) {
    cd.iItem = item;
    EXPECT_EQ(list->OnCustomDraw(ui::NM_CUSTOMDRAW, cd), ui::CDRF_SKIPDEFAULT) << item;
  }
}

TEST_F(FileListFixture, InsertMarkAfterTheLastRowOfDetailsIsRed) {
  AddItems(3);
  Open(kViewDetails, 400, 300);
  controller->DrawInsertMark(3, false);
  const RECT last = list->GetItemRect(2, ui::LVIR_BOUNDS);
  QImage image = Grab();
  EXPECT_EQ(At(image, (last.left + last.right) / 2, last.bottom), RGB(255, 0, 0));
  controller->DrawInsertMark(3, true);
  image = Grab();
  EXPECT_NE(At(image, (last.left + last.right) / 2, last.bottom), RGB(255, 0, 0));
}
