// The item painter by its pixels: cells drawn into an image from a source of solid-colour
// thumbnails, and the layout arithmetic the list builds on.
#include "filelist/thumbnail_painter.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "foundation/controls/theme.h"
#include "painter_doubles.h"
#include "ui/draw.h"

using filelist_test::Entry;
using filelist_test::FakeSource;

namespace {

constexpr int kInfoHeight = 13;   // hI
constexpr int kLabelHeight = 15;  // hL
constexpr COLORREF kThumb = RGB(200, 30, 40);

QFont PixelFont(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  return font;
}

class PainterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    painter.Init(&source, kInfoHeight, PixelFont(11), kLabelHeight, PixelFont(13), 1.0, nullptr);
  }
  void TearDown() override { foundation::ResetThemeStateForTesting(); }

  // Only the thumbnail and its cell: no border, shadow, overlays, captions or labels.
  void Bare() {
    source.captions = source.overlays = source.labels = source.shadow = source.border =
        source.outerBorder = false;
  }
  // Draws one item at (0, 0) of a white image as large as its whole item rectangle.
  QImage Draw(int mode, int W, int H, UINT flags, const std::string& label = "name") {
    const SIZE size = painter.GetItemSize(W, H, mode);
    QImage image(int(size.cx) + 10, int(size.cy) + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const RECT cell = painter.GetCellRect(W, H, mode);
    painter.DrawItem(p, mode, 0, W, H, 0, 0, cell.right, cell.bottom, flags, -1, label);
    return image;
  }
  static COLORREF At(const QImage& image, int x, int y) {
    return ui::ToColorRef(image.pixelColor(x, y));
  }

  FakeSource source;
  ThumbnailPainter painter;
};

}  // namespace

TEST_F(PainterFixture, LaysOutCellsFromTheThumbnailSize) {
  source.captionEntries = {{2, "a"}};  // c = 2 x 13 + 2 = 28
  struct Case {
    const char* name;
    int mode, W, H;
    bool border;
    RECT cell, frame;
  };
  const Case cases[] = {
      // m = 6, b = 2, s = 4, o = 10
      {"thumbnails 100 x 100", 0, 100, 100, true, {0, 0, 120, 158}, {6, 16, 110, 120}},
      // min / 35 = 1, so the border is 2; m = 5
      {"thumbnails 50 x 40", 0, 50, 40, true, {0, 0, 68, 96}, {5, 15, 59, 59}},
      {"no border", 0, 50, 40, false, {0, 0, 64, 92}, {5, 15, 55, 55}},
      // tiles: the thumbnail plus at least 200 for the texts; no overlay strip over it
      {"tiles 80 x 60", 1, 80, 60, true, {0, 0, 298, 78}, {5, 5, 89, 69}},
      // minTile = 13 / 2 + 2 x 13 + m + o = 6 + 26 + 5 + 10
      {"tiles held at the minimum height", 1, 80, 20, true, {0, 0, 298, 47}, {5, 5, 89, 29}},
      {"wide tiles", 1, 300, 60, true, {0, 0, 618, 78}, {5, 5, 309, 69}},
      {"thumbnails+details cell", 2, 100, 100, true, {0, 0, 120, 130}, {6, 16, 110, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source.border = c.border;
    const RECT cell = painter.GetCellRect(c.W, c.H, c.mode);
    const RECT frame = painter.GetFrameRect(c.W, c.H, c.mode);
    EXPECT_EQ(ui::ToQRect(cell), ui::ToQRect(c.cell));
    EXPECT_EQ(ui::ToQRect(frame), ui::ToQRect(c.frame));
    const int b = c.border ? 2 : 0;
    EXPECT_EQ(ui::ToQRect(painter.GetImageRect(c.W, c.H, c.mode)),
              ui::ToQRect(
                  RECT{c.frame.left + b, c.frame.top + b, c.frame.right - b, c.frame.bottom - b}));
  }
}

TEST_F(PainterFixture, LabelsCaptionsAndItemSizeFollowTheOptions) {
  source.captionEntries = {{1, "a"}, {1, "b"}};
  // Thumbnails: the label hangs below the cell, 1.5 label lines high, and is part of the item.
  EXPECT_EQ(ui::ToQRect(painter.GetLabelRect(100, 100, 0)), QRect(0, 158, 120, 22));
  EXPECT_EQ(ui::ToQRect(painter.GetCaptionRect(100, 100, 0)),
            ui::ToQRect(RECT{0, 120 + 6 + 4, 120, 158}));
  EXPECT_EQ(painter.GetItemSize(100, 100, 0).cy, 180);
  // Tiles: label and captions right of the thumbnail.
  const RECT label = painter.GetLabelRect(80, 60, 1);
  EXPECT_EQ(ui::ToQRect(label), ui::ToQRect(RECT{89 + 5 + 4, 20, 298, 5 + 10 + 24 + 1}));
  EXPECT_EQ(ui::ToQRect(painter.GetCaptionRect(80, 60, 1)),
            ui::ToQRect(RECT{label.left, label.bottom + 5, 298, 78 - 5}));
  // Without labels and captions both are empty and the item is the cell.
  source.labels = source.captions = false;
  EXPECT_TRUE(ui::ToQRect(painter.GetLabelRect(100, 100, 0)).isEmpty());
  EXPECT_TRUE(ui::ToQRect(painter.GetCaptionRect(100, 100, 0)).isEmpty());
  EXPECT_EQ(painter.GetItemSize(100, 100, 0).cy, 130);
}

TEST_F(PainterFixture, HitTestsLabelThenCaptionsThenFrame) {
  source.captionEntries = {{2, "a"}};
  struct Case {
    int mode;
    POINT point;
    int answer;
  };
  const POINT origin{100, 200};
  const Case cases[] = {
      {0, {100 + 60, 200 + 160}, ThumbnailPainter::kHitLabel},
      {0, {100 + 60, 200 + 140}, ThumbnailPainter::kHitCaption},
      {0, {100 + 60, 200 + 60}, ThumbnailPainter::kHitFrame},
      {0, {100 + 2, 200 + 60}, 0},  // the margin
      // Thumbnails+details: the captions cover the whole cell and are tested first.
      {2, {100 + 60, 200 + 60}, ThumbnailPainter::kHitCaption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The hit test uses the layout of the last item drawn.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    if (c.mode == 2)
      painter.DrawThumbsDetailsCell(p, 0, 100, 100, 0, 0, 1, 1, 0, -1, RGB(255, 255, 255));
    else
      painter.DrawItem(p, c.mode, 0, 100, 100, 0, 0, 1, 1, 0, -1, "x");
    RECT hit{};
    EXPECT_EQ(painter.HitTest(c.point, origin, "x", &hit), c.answer);
    if (c.answer) {
      EXPECT_TRUE(ui::ToQRect(hit).contains(QPoint(c.point.x, c.point.y)));
    }
  }
}

TEST_F(PainterFixture, EnlargesOnlyThumbnailsOfLargeImagesAndCentresThem) {
  Bare();
  source.SetThumbnail(60, 40, kThumb);
  // Image rectangle (5, 5, 85, 58): 80 x 53. Drawn rectangles start one pixel past the
  // centred position.
  struct Case {
    const char* name;
    SIZE full;
    RECT drawn;
  };
  const Case cases[] = {
      {"of a 3000 x 2000 image: filled", {3000, 2000}, {6, 6, 86, 59}},
      {"of a 60 x 40 image: kept", {60, 40}, {16, 12, 76, 52}},
      {"of an unknown image: kept", {0, 0}, {16, 12, 76, 52}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source.imageSize = c.full;
    const QImage image = Draw(0, 80, 53, 0);
    const RECT d = c.drawn;
    EXPECT_EQ(At(image, d.left, d.top), kThumb);
    EXPECT_EQ(At(image, d.right - 1, d.bottom - 1), kThumb);
    EXPECT_EQ(At(image, d.left - 1, d.top), source.cellColour);
    EXPECT_EQ(At(image, d.right, d.bottom - 1), source.cellColour);
    EXPECT_EQ(At(image, d.left, d.bottom), source.cellColour);
  }
}

TEST_F(PainterFixture, BorderShadowAndOuterOutline) {
  Bare();
  source.border = source.shadow = source.outerBorder = true;
  source.SetThumbnail(60, 40, kThumb);
  source.imageSize = {60, 40};
  // W = 80, H = 53: m = 5, b = 2, image rectangle (7, 7, 87, 60); the thumbnail lands at
  // (18, 14, 78, 54), its frame 2 pixels out.
  const QImage image = Draw(0, 80, 53, 0);
  EXPECT_EQ(At(image, 16, 12), source.focusColour) << "frame outline";
  EXPECT_EQ(At(image, 79, 55), source.focusColour) << "frame outline";
  EXPECT_EQ(At(image, 17, 13), ui::GetSysColor(ui::COLOR_WINDOW)) << "frame inside";
  EXPECT_EQ(At(image, 18, 14), kThumb);
  // The shadow darkens right of and below the frame only.
  EXPECT_LT(qRed(image.pixel(80, 30)), GetRValue(source.cellColour));
  EXPECT_LT(qRed(image.pixel(40, 56)), GetRValue(source.cellColour));
  EXPECT_EQ(At(image, 84, 30), source.cellColour) << "beyond the shadow";
  EXPECT_EQ(At(image, 14, 30), source.cellColour) << "left of the frame";
  // The cell's outer outline.
  const RECT cell = painter.GetCellRect(80, 53, 0);
  EXPECT_EQ(At(image, 0, 0), source.focusColour);
  EXPECT_EQ(At(image, cell.right - 1, cell.bottom - 1), source.focusColour);
}

TEST_F(PainterFixture, CutSelectedAndFocusedItems) {
  Bare();
  source.labels = true;
  source.SetThumbnail(60, 40, kThumb);
  source.imageSize = {60, 40};
  foundation::SetThemedLookForTesting(true);
  const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  struct Case {
    const char* name;
    UINT flags;
    COLORREF cell;
    bool highlightText;
  };
  using P = ThumbnailPainter;
  const Case cases[] = {
      {"selected in a focused list", P::kSelected | P::kListFocused,
       foundation::BlendColor(highlight, source.cellColour, 0.7), true},
      {"selected, list without focus", P::kSelected,
       foundation::BlendColor(highlight, source.cellColour, 0.4), false},
      {"drop target", P::kDropHilited | P::kListFocused,
       foundation::BlendColor(highlight, source.cellColour, 0.7), false},
      {"not selected", 0, source.cellColour, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = Draw(0, 80, 53, c.flags | P::kCut, "WWWWWW");
    EXPECT_EQ(At(image, 2, 30), c.cell);
    // Ghosted: every other pixel of the thumbnail is white, starting at its top left.
    EXPECT_EQ(At(image, 16, 12), RGB(255, 255, 255));
    EXPECT_EQ(At(image, 17, 12), kThumb);
    EXPECT_EQ(At(image, 17, 13), RGB(255, 255, 255));
    // The label text is in the highlight text colour only for a selection in a focused list.
    const RECT label = painter.GetLabelRect(80, 53, 0);
    int highlightPixels = 0, labelPixels = 0;
    for (int y = label.top; y < label.bottom; ++y)
      for (int x = label.left; x < label.right; ++x) {
        const COLORREF px = At(image, x, y);
        highlightPixels += px == ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT);
        labelPixels += px == source.labelColour;
      }
    EXPECT_EQ(highlightPixels > 0, c.highlightText);
    EXPECT_EQ(labelPixels > 0, !c.highlightText);
  }
}

// A name too wide for its label is shortened at its end with "...", and shows as that text
// centred: never the whole name centred and cut off at both sides.
TEST_F(PainterFixture, ALongLabelIsShortenedAtItsEnd) {
  Bare();
  source.labels = true;
  source.SetThumbnail(60, 40, kThumb);
  source.imageSize = {60, 40};
  const std::string name = "family picnic 2025 by the lake.jpg";
  const RECT label = painter.GetLabelRect(80, 53, 0);
  const std::string shortened = ui::EllipsizeText(QFontMetrics(PixelFont(13)), name,
                                                  label.right - label.left, ui::DT_END_ELLIPSIS);
  ASSERT_EQ(shortened.rfind("famil", 0), 0u) << shortened;
  ASSERT_EQ(shortened.substr(shortened.size() - 3), "...");
  EXPECT_EQ(Draw(0, 80, 53, 0, name), Draw(0, 80, 53, 0, shortened));
}

TEST_F(PainterFixture, FocusedItemsGetADottedRectangleInsteadOfTheOutline) {
  Bare();
  source.outerBorder = true;
  source.focusColour = RGB(0, 0, 255);
  const QImage image = Draw(0, 80, 53, ThumbnailPainter::kFocused);
  const RECT cell = painter.GetCellRect(80, 53, 0);
  int on = 0, off = 0;
  for (int x = 0; x < cell.right; ++x) (At(image, x, 0) == source.focusColour ? on : off)++;
  EXPECT_GT(on, cell.right / 4);
  EXPECT_GT(off, cell.right / 4);
}

TEST_F(PainterFixture, NoThumbnailDrawsNoIconWhenTheItemHasNone) {
  Bare();
  const QImage image = Draw(0, 80, 53, 0);
  const RECT cell = painter.GetCellRect(80, 53, 0);
  for (int y = 0; y < cell.bottom; ++y)
    for (int x = 0; x < cell.right; ++x) ASSERT_EQ(At(image, x, y), source.cellColour);
}

TEST_F(PainterFixture, OverlaysGetTheCellOrTheTextAreaOfATile) {
  Bare();
  source.overlays = true;
  Draw(0, 100, 100, ThumbnailPainter::kSelected);
  Draw(1, 80, 60, 0);
  ASSERT_EQ(source.overlayCalls.size(), 2u);
  EXPECT_EQ(ui::ToQRect(source.overlayCalls[0].area),
            ui::ToQRect(painter.GetCellRect(100, 100, 0)));
  EXPECT_TRUE(source.overlayCalls[0].selected);
  const RECT tile = painter.GetCellRect(80, 60, 1);
  EXPECT_EQ(
      ui::ToQRect(source.overlayCalls[1].area),
      ui::ToQRect(RECT{painter.GetFrameRect(80, 60, 1).right + 5, 0, tile.right, tile.bottom}));
}

TEST_F(PainterFixture, TileEntriesShareTheRoomLeft) {
  Bare();
  source.labels = source.border = source.shadow = true;
  source.infoColour = RGB(0, 160, 0);
  const std::string words = "WWW WWW WWW WWW WWW WWW WWW WWW WWW WWW WWW WWW";
  source.tileEntries = {{2, words}, {2, words}};
  // W = 80, H = 67: the caption area is (98, 35, 298, 80), 45 pixels: room for 3 lines.
  const RECT c = painter.GetCaptionRect(80, 67, 1);
  ASSERT_EQ((c.bottom - c.top) / kInfoHeight, 3);
  const QImage image = Draw(1, 80, 67, 0);
  auto greenRows = [&](int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = c.left; x < c.right; ++x) {
        const QColor px = image.pixelColor(x, y);
        if (px.green() > px.red() + 60 && px.green() > px.blue() + 60) {
          ++rows;
          break;
        }
      }
    return rows;
  };
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    EXPECT_GT(greenRows(c.top + line * kInfoHeight, c.top + (line + 1) * kInfoHeight), 0);
  }
  const RECT cell = painter.GetCellRect(80, 67, 1);
  EXPECT_EQ(greenRows(c.top + 3 * kInfoHeight, cell.bottom), 0) << "the second entry got 2 lines";
}

TEST_F(PainterFixture, ThumbnailCaptionsAreCentredInTheirLines) {
  Bare();
  source.captions = true;
  source.infoColour = RGB(0, 160, 0);
  source.captionEntries = {{1, "II"}};
  const QImage image = Draw(0, 100, 100, 0);
  const RECT c = painter.GetCaptionRect(100, 100, 0);
  int left = c.right, right = c.left;
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) {
      const QColor px = image.pixelColor(x, y);
      if (px.green() > px.red() + 60) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  ASSERT_LE(left, right) << "caption drawn";
  EXPECT_NEAR((left + right) / 2, (c.left + c.right) / 2, 3);
}

// ---------------------------------------------------------------- the folder graphic

TEST(FolderShape, OutlineAndGradientsInFolderAndArchiveColours) {
  struct Case {
    bool archive;
    COLORREF light, dark;
  };
  const Case cases[] = {{false, ThumbnailPainter::kFolderLight, ThumbnailPainter::kFolderDark},
                        {true, ThumbnailPainter::kArchiveLight, ThumbnailPainter::kArchiveDark}};
  auto near = [](COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      ThumbnailPainter::DrawFolderShape(p, 0, 0, 100, 80, c.archive);
    }
    auto at = [&](int x, int y) { return ui::ToColorRef(image.pixelColor(x, y)); };
    // x = 0, y = 0, r = 99, B = 79, the tab ends at t = 24.
    EXPECT_EQ(at(10, 0), ThumbnailPainter::kFolderOutline) << "tab line";
    EXPECT_EQ(at(0, 40), ThumbnailPainter::kFolderOutline) << "left side";
    EXPECT_EQ(at(99, 40), ThumbnailPainter::kFolderOutline) << "right side";
    EXPECT_EQ(at(50, 79), ThumbnailPainter::kFolderOutline) << "bottom";
    EXPECT_EQ(at(50, 6), ThumbnailPainter::kFolderOutline) << "front flap edge";
    EXPECT_EQ(at(50, 1), RGB(255, 255, 255)) << "right of the tab";
    // The back: dark at the left, light at the right (only its edges above the flap show).
    EXPECT_TRUE(near(at(2, 5), c.dark, 4));
    EXPECT_TRUE(near(at(98, 6), c.light, 4));
    // The flap: light at the top, dark at the bottom.
    EXPECT_TRUE(near(at(50, 9), c.light, 12));
    EXPECT_TRUE(near(at(50, 78), c.dark, 4));
  }
}

TEST(GhostImage, WhitensOneCheckerboardPhaseOfTrueColourAndPaletteImages) {
  imaging::Dib colour;
  colour.Create(4, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) colour.SetPixel24(x, y, 0x102030);
  ThumbnailPainter::GhostImage(colour);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      BYTE bgr[3];
      colour.GetPixelColor(x, y, bgr);
      EXPECT_EQ(bgr[0], (x % 2 == y % 2) ? 255 : 0x30) << x << "," << y;
    }
  imaging::Dib palette;
  palette.Create(3, 2, 8, 256);
  for (int y = 0; y < 2; ++y) std::fill_n(palette.RowFromTop(y), 3, BYTE(7));
  ThumbnailPainter::GhostImage(palette);
  EXPECT_EQ(palette.RowFromTop(0)[0], 255);
  EXPECT_EQ(palette.RowFromTop(0)[1], 7);
  EXPECT_EQ(palette.RowFromTop(1)[1], 255);
}
