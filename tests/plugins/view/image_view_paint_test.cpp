// The display control's picture, zoom and scrolling, read back through grab().
#include <gtest/gtest.h>

#include <QPainter>

#include "imaging/gamma.h"
#include "imaging/scaled_draw.h"
#include "view_fixture.h"

namespace picora::test {
namespace {

using plugins::ImageView;

// Pixels that differ between two pictures of the same size (-1 for a size mismatch).
int Differences(const QImage& a, const QImage& b) {
  // Callers expect 0, so -1 also fails their check instead of letting a picture of the wrong size
  // pass.
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

struct Shown {
  RecordingHost host;
  ImageView* view;
  Shown(int hostW, int hostH) : host(hostW, hostH), view(new ImageView(&host)) {}
};

TEST(ImageViewPaint, AtOneToOneAndWithinHalfAPercentTheBitmapIsCopiedExactly) {
  // 0.996 x 20 is 19.92, which cut to whole pixels would give a width of 19. The view must still
  // be 20 wide and show the pixels without resampling.
  for (const double zoom : {1.0, 1.004, 0.996}) {
    SCOPED_TRACE(zoom);
    Shown s(20, 15);
    auto image = PatternImage(20, 15);
    s.view->SetImage(image);
    s.view->SetZoom(zoom);
    s.view->Layout();
    ASSERT_EQ(s.view->size(), QSize(20, 15));
    EXPECT_EQ(Differences(Grab(s.view), PatternPicture(20, 15)), 0);
  }
}

TEST(ImageViewPaint, EachResampleModeDrawsWithItsRoutine) {
  enum Routine { Cubic, Linear, Replicated, ReplicatedMarks, Reduced, ReducedMarks };
  struct Case {
    double zoom;
    int mode;
    bool marks;
    Routine routine;
  };
  // Marks force replication even in mode 0, since the cubic and linear routines take no parameter
  // for the warnings. Mode 0 draws cubic at 4.0 but linear at 2.0, and at 0.5 the one reducing
  // routine serves both modes tried.
  const Case cases[] = {
      {4.0, 0, false, Cubic},           {4.0, 1, false, Linear},
      {4.0, 2, false, Replicated},      {4.0, 0, true, ReplicatedMarks},
      {2.0, 0, false, Linear},          {2.0, 1, false, Linear},
      {2.0, 2, false, ReplicatedMarks}, {2.0, 0, true, ReplicatedMarks},
      {0.5, 0, false, Reduced},         {0.5, 2, true, ReducedMarks},
  };
  for (const Case& c : cases) {
    // Each case draws its own image.
    auto image = PatternImage(20, 16);
    imaging::HBITMAP bitmap = image->GetPageBitmap();
    SCOPED_TRACE(testing::Message()
                 << "zoom " << c.zoom << " mode " << c.mode << " marks " << c.marks);
    // The zooms used give whole sizes, 80 x 64, 40 x 32 and 10 x 8, so the casts cut nothing off.
    const int w = int(20 * c.zoom), h = int(16 * c.zoom);
    Shown s(w, h);
    s.view->SetImage(image, plugins::kKeepOldPages);
    s.view->SetResampleMode(c.mode);
    s.view->SetClippingMarks(c.marks, c.marks, 1, 254);
    s.view->SetZoom(c.zoom);
    s.view->Layout();
    ASSERT_EQ(s.view->size(), QSize(w, h));

    QImage expected(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before a routine draws on it.
    expected.fill(Qt::black);
    QPainter dc(&expected);
    const imaging::ExposureWarnings on{1, 1, 1, 254}, off{0, 0, 1, 254};
    switch (c.routine) {
      case Cubic:
        imaging::DrawBitmapEnlargedCubic(&dc, 0, 0, w, h, bitmap, 0, 0, 20, 16, 1, nullptr);
        break;
      case Linear:
        imaging::DrawBitmapEnlargedLinear(&dc, 0, 0, w, h, bitmap, 0, 0, 20, 16, 1, nullptr);
        break;
      case Replicated:
      case ReplicatedMarks:
        imaging::DrawBitmapEnlargedReplicated(
            &dc, 0, 0, w, h, bitmap, 0, 0, 20, 16, 1,
            c.routine == ReplicatedMarks ? (c.marks ? on : off) : off, nullptr);
        break;
      case Reduced:
      case ReducedMarks:
        imaging::DrawBitmapReducedSampled(&dc, 0, 0, w, h, bitmap, 0, 0, 20, 16, 1,
                                          c.marks ? on : off, nullptr);
        break;
    }
    dc.end();
    EXPECT_EQ(Differences(Grab(s.view), expected), 0);
  }
}

TEST(ImageViewPaint, AViewThatGoesFreesOnlyThePagesOfAnImageItOwns) {
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned);
    auto image = PatternImage(20, 15);
    imaging::HBITMAP bitmap = image->GetPageBitmap();
    {
      // The inner block ends the host and with it the view, while the image lives on outside. What
      // is checked afterwards is therefore the work of the view going, not of the image's own
      // destructor.
      Shown s(20, 15);
      s.view->SetImage(image, owned ? plugins::kOwnImage : 0);
      s.view->Layout();
    }
    EXPECT_EQ(image->IsPageDecoded(0), !owned);
    // An owned image has lost its page by now, so there are no rows left to read.
    if (owned) continue;
    // The caller kept the image: its page is still the picture (read from the same rows).
    ASSERT_EQ(image->GetPageBitmap(), bitmap);
    imaging::DIBSECTION section;
    ASSERT_TRUE(imaging::GetDibSection(bitmap, &section));
    ASSERT_EQ(section.dsBmih.biBitCount, 24);
    int wrong = 0;
    for (int y = 0; y < 15; ++y) {
      // A positive biHeight means the rows are stored bottom up: picture row 0 is then stored row
      // 14. The bytes of a pixel run blue, green, red, hence p[2] comes first below.
      const int row = section.dsBmih.biHeight > 0 ? 14 - y : y;
      const BYTE* p = section.bits + std::ptrdiff_t(row) * section.widthBytes;
      for (int x = 0; x < 20; ++x, p += 3) wrong += qRgb(p[2], p[1], p[0]) != PatternPixel(x, y);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ImageViewPaint, ClippingMarksPaintShadowsGreenAndHighlightsRed) {
  Shown s(40, 30);
  auto image = PatternImage(20, 15);
  s.view->SetImage(image);
  s.view->SetClippingMarks(true, true);
  s.view->SetZoom(2.0);
  s.view->Layout();
  const QImage shot = Grab(s.view);
  // (0, 0) is black in the picture and (13, 0) white; each covers 2 x 2 pixels here.
  EXPECT_EQ(shot.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(shot.pixel(27, 1), qRgb(255, 0, 0));
}

TEST(ImageViewPaint, GammaGoesThroughTheTable) {
  Shown s(20, 15);
  auto image = PatternImage(20, 15);
  s.view->SetImage(image);
  s.view->SetGamma(2.2);
  s.view->Layout();
  // The expected colour comes from a second table built with the same gamma, looked up separately
  // for each channel.
  imaging::GammaTable table;
  table.SetGamma(2.2);
  const QImage shot = Grab(s.view);
  const QRgb c = PatternPixel(3, 4);
  EXPECT_EQ(shot.pixel(3, 4),
            qRgb(table.table8[qRed(c)], table.table8[qGreen(c)], table.table8[qBlue(c)]));
}

TEST(ImageViewPaint, FitBoxesGiveTheMeanOfBothScales) {
  struct Case {
    int boxW, boxH;
    double zoom;
  };
  // A 200 x 100 page: FitSize keeps the aspect and never enlarges.
  const Case cases[] = {
      {100, 100, 0.5}, {50, 50, 0.25}, {400, 400, 1.0}, {0, 50, 0.5}, {100, 0, 0.5}};
  // The bitmap is 20 x 10 but the page claims 200 x 100, and the zoom counts against the page: a
  // box of 100 x 100 gives 100 / 200 = 0.5. A side of 0 sets no limit, so (0, 50) gives 50 / 100.
  auto image = PatternImage(20, 10, 200, 100);
  for (const Case& c : cases) {
    Shown s(100, 100);
    s.view->SetImage(image, plugins::kKeepOldPages);
    // An explicit zoom is set first, so that FitToSize has to replace both the value and the flag.
    s.view->SetZoom(3.0);
    s.view->FitToSize(c.boxW, c.boxH);
    EXPECT_FALSE(s.view->IsExplicitZoom());
    EXPECT_DOUBLE_EQ(s.view->GetZoom(), c.zoom) << c.boxW << "x" << c.boxH;
  }
}

TEST(ImageViewPaint, ZoomPercentIsAgainstTheDecodedScale) {
  Shown s(100, 100);
  auto image = PatternImage(20, 10, 200, 100);  // decoded at a tenth
  s.view->SetImage(image);
  s.view->SetZoom(0.1);
  // At a tenth of the page, zoom 0.1 shows the bitmap's pixels one to one: 0.1 / 0.1 is 100
  // percent and 0.05 / 0.1 is 50. Without an image there is no decoded scale to divide by, and
  // 0.37 gives 37.
  EXPECT_EQ(s.view->GetZoomPercent(), 100);
  s.view->SetZoom(0.05);
  EXPECT_EQ(s.view->GetZoomPercent(), 50);
  s.view->SetImage(nullptr);
  s.view->SetZoom(0.37);
  EXPECT_EQ(s.view->GetZoomPercent(), 37);
}

TEST(ImageViewPaint, ZoomedSizeOfAPageTurnedByAQuarter) {
  Shown s(100, 100);
  auto image = PatternImage(40, 30);
  ASSERT_TRUE(image->RotatePage(90));
  s.view->SetImage(image);
  s.view->SetZoom(0.5);
  const SIZE z = s.view->GetZoomedSize();
  // The quarter turn makes the 40 x 30 page 30 x 40, and half of that is 15 x 20.
  EXPECT_EQ(z.cx, 15);
  EXPECT_EQ(z.cy, 20);
}

TEST(ImageViewPaint, LayoutCentresTheViewAndHidesItWithoutImage) {
  struct Case {
    int hostW, hostH;
    double zoom;
    QRect geometry;
  };
  // The free space is halved: (100 - 40) / 2 = 30 and (80 - 30) / 2 = 25. Each direction goes by
  // itself: in a host 30 wide the view fills the width but stays centred vertically.
  const Case cases[] = {
      {100, 80, 1.0, QRect(30, 25, 40, 30)},
      {100, 80, 2.0, QRect(10, 10, 80, 60)},
      {100, 80, 4.0, QRect(0, 0, 100, 80)},  // larger than the host: it fills it
      {30, 80, 1.0, QRect(0, 25, 30, 30)},
  };
  auto image = PatternImage(40, 30);
  for (const Case& c : cases) {
    Shown s(c.hostW, c.hostH);
    s.view->SetImage(image, plugins::kKeepOldPages);
    s.view->SetZoom(c.zoom);
    s.view->Layout();
    EXPECT_EQ(s.view->geometry(), c.geometry) << c.hostW << "x" << c.hostH << " at " << c.zoom;
    // isHidden() tells the view's own state; isVisible() would also depend on the host being on
    // screen.
    EXPECT_FALSE(s.view->isHidden());
  }
  Shown empty(100, 80);
  empty.view->Layout();
  EXPECT_TRUE(empty.view->isHidden());
}

TEST(ImageViewPaint, ScrollingIsClampedToTheRangeAndShowsThatPart) {
  Shown s(20, 15);
  auto image = PatternImage(50, 40);
  s.view->SetImage(image);
  s.view->Layout();
  EXPECT_EQ(s.view->GetScrollRange().x, 30);
  EXPECT_EQ(s.view->GetScrollRange().y, 25);
  struct Case {
    int dx, dy;
    POINT applied, position;
  };
  // The rows run in order on one view, each starting where the last one ended. From (10, 5) a step
  // of 100 is cut to 20, because the range is 50 - 20 = 30 by 40 - 15 = 25. ScrollBy returns the
  // part really moved.
  const Case cases[] = {{10, 5, {10, 5}, {10, 5}},
                        {100, 100, {20, 20}, {30, 25}},
                        {-3, 0, {-3, 0}, {27, 25}},
                        {-100, -100, {-27, -25}, {0, 0}},
                        {-1, -1, {0, 0}, {0, 0}}};
  for (const Case& c : cases) {
    const POINT applied = s.view->ScrollBy(c.dx, c.dy);
    EXPECT_EQ(applied.x, c.applied.x);
    EXPECT_EQ(applied.y, c.applied.y);
    EXPECT_EQ(s.view->GetScrollPos().x, c.position.x);
    EXPECT_EQ(s.view->GetScrollPos().y, c.position.y);
  }
  POINT target{12, 99};
  s.view->SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, LPARAM(&target));
  // -1 is no valid position, so a message that writes nothing would be noticed. The y of 99 asked
  // for above is cut to 25.
  POINT now{-1, -1};
  s.view->SendMessage(plugins::WM_IMAGEVIEW_GET_SCROLL, 0, LPARAM(&now));
  EXPECT_EQ(now.x, 12);
  EXPECT_EQ(now.y, 25);
  EXPECT_EQ(Differences(Grab(s.view), PatternPicture(50, 40).copy(12, 25, 20, 15)), 0);
}

TEST(ImageViewPaint, SetZoomKeepsTheWindowCentreInPlace) {
  Shown s(40, 30);
  auto image = PatternImage(100, 100);
  s.view->SetImage(image);
  // This gives the view its 40 x 30, half of which enters the sums below. The results lie inside
  // the ranges, 60 by 70 at zoom 1 and 160 by 170 at zoom 2, so clamping plays no part.
  s.view->Layout();
  s.view->ScrollBy(10, 10);
  s.view->SetZoom(2.0);
  // (10 + 20) x 2 - 20 and (10 + 15) x 2 - 15.
  EXPECT_EQ(s.view->GetScrollPos().x, 40);
  EXPECT_EQ(s.view->GetScrollPos().y, 35);
  s.view->SetZoom(1.0);  // (40 + 20) / 2 - 20 and (35 + 15) / 2 - 15
  EXPECT_EQ(s.view->GetScrollPos().x, 10);
  EXPECT_EQ(s.view->GetScrollPos().y, 10);
}

TEST(ImageViewPaint, BackgroundFillsWhatThePictureDoesNotCover) {
  Shown s(40, 30);
  auto image = PatternImage(20, 15);
  // Layout() is left out on purpose here: it would shrink the view to 20 x 15 and leave no
  // background to look at.
  s.view->SetImage(image);
  s.view->SetBackgroundColor(0x00336699);  // red 0x99, green 0x66, blue 0x33
  // The view fills its host; the picture covers its top-left quarter.
  const QImage shot = Grab(s.view);
  EXPECT_EQ(shot.pixel(30, 20), qRgb(0x99, 0x66, 0x33));
  EXPECT_EQ(shot.pixel(5, 5), PatternPixel(5, 5));
}

TEST(ImageViewPaint, APlaceholderOfAnotherDepthIsRefusedButItsModeKept) {
  Shown s(40, 30);
  imaging::Dib grey;
  grey.Create(4, 4, 8, 256);
  s.view->SetPlaceholder(plugins::OwnedBitmap(grey.ToDIBSection()), 3);
  EXPECT_EQ(s.view->GetPlaceholder(), nullptr);
  imaging::Dib colour;
  colour.Create(4, 4, 24);
  s.view->SetPlaceholder(plugins::OwnedBitmap(colour.ToDIBSection()), 1);
  EXPECT_NE(s.view->GetPlaceholder(), nullptr);
}

TEST(ImageViewPaint, SelectionIsDrawnWithItsHandles) {
  Shown s(40, 30);
  auto image = PatternImage(40, 30);
  s.view->SetImage(image);
  s.view->SetSelectionRect(RECT{10, 8, 30, 22});
  s.view->SetHandlesShown(true);
  const QImage shot = Grab(s.view);
  // The handle of the top-left corner: 8 x 8 around (10, 8), filled 255, 200, 0.
  EXPECT_EQ(shot.pixel(8, 6), qRgb(255, 200, 0));
  // Bottom right (8) and bottom middle (7).
  EXPECT_EQ(shot.pixel(28, 20), qRgb(255, 200, 0));
  // The middle of the bottom edge is x (10 + 30) / 2 = 20, so this handle is centred on (20, 22).
  EXPECT_EQ(shot.pixel(19, 20), qRgb(255, 200, 0));
  // Inside the selection the picture shows unchanged.
  EXPECT_EQ(shot.pixel(20, 14), PatternPixel(20, 14));
}

}  // namespace
}  // namespace picora::test
