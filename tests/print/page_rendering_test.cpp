// Drawing laid-out pages: the bevel, edge fade and drop shadow pixel by pixel on flat
// pictures; one framed, matted and shadowed contact-sheet cell in the preview; the part of a
// full-page picture that will not print shows red; the header strip of page 2 of 3.
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>

#include "print/page_layout.h"
#include "print/page_renderer.h"
#include "print/picture_effects.h"

namespace {

using namespace print;

QImage Flat(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Each channel within 2 of the expected grey or colour.
void ExpectPixel(const QImage& image, int x, int y, QColor want) {
  const QColor got = image.pixelColor(x, y);
  EXPECT_NEAR(got.red(), want.red(), 2) << x << "," << y;
  EXPECT_NEAR(got.green(), want.green(), 2) << x << "," << y;
  EXPECT_NEAR(got.blue(), want.blue(), 2) << x << "," << y;
}

// The pixel tests below use a picture of this size, so their expected values rest on these three
// widths.
TEST(PictureEffects, ASmallPictureGetsTheNarrowestBevelFadeAndShadow) {
  const QRect picture(0, 0, 20, 20);
  EXPECT_EQ(BevelWidth(picture), 2);
  EXPECT_EQ(EdgeFadeWidth(picture), 2);
  EXPECT_EQ(ShadowDepth(picture), 6);
}

TEST(PictureEffects, TheRaisedBevelLightensTopAndLeftAndDarkensBottomAndRight) {
  QImage image = Flat(20, 20, QColor(100, 100, 100));
  RaisedBevel(image, image.rect());
  struct Case {
    int x, y, grey;
  };
  for (const Case c : {Case{0, 0, 156}, Case{5, 0, 125}, Case{19, 0, 93}, Case{1, 1, 156},
                       Case{0, 5, 125}, Case{19, 5, 75}, Case{0, 19, 93}, Case{5, 19, 75},
                       Case{19, 19, 56}, Case{5, 5, 100}, Case{2, 2, 100}})
    ExpectPixel(image, c.x, c.y, QColor(c.grey, c.grey, c.grey));
}

// The outer pixels are an even mix, (100 + 200) / 2 = 150 and (100 + 0) / 2 = 50, and the second
// row is already the picture. A corner is mixed about once, since mixing it for both edges in turn
// would give 175, 25, 25.
TEST(PictureEffects, TheEdgeFadeRunsFromTheColourAtTheEdgeToThePictureInside) {
  QImage image = Flat(20, 20, QColor(100, 100, 100));
  EdgeFade(image, image.rect(), QColor(200, 0, 0));
  ExpectPixel(image, 5, 0, QColor(150, 50, 50));
  ExpectPixel(image, 0, 0, QColor(152, 48, 48));  // the mitre pixel
  ExpectPixel(image, 0, 5, QColor(150, 50, 50));
  ExpectPixel(image, 5, 1, QColor(100, 100, 100));
}

TEST(PictureEffects, TheDropShadowFadesOutwardFromThePicture) {
  QImage image = Flat(60, 60, Qt::white);
  DropShadow(image, QRect(10, 10, 20, 20), Qt::black);
  // d = 6, offset 0, step 0.16 per column.
  ExpectPixel(image, 30, 20, QColor(40, 40, 40));
  // The picture covers 10 to 29, so column 30 is the first of the shadow: 0.16 x 255 = 40, then
  // 81, and 204 in the fifth. Column 35 is white, not 244, so the fade ends there. Row 9 stays
  // white because the shadow falls to the right and below.
  ExpectPixel(image, 31, 20, QColor(81, 81, 81));
  ExpectPixel(image, 34, 20, QColor(204, 204, 204));
  ExpectPixel(image, 35, 20, Qt::white);
  ExpectPixel(image, 20, 30, QColor(40, 40, 40));
  ExpectPixel(image, 20, 9, Qt::white);
  // the picture itself is left alone
  ExpectPixel(image, 20, 20, Qt::white);
}

// One cell of a 400 x 300 sheet written to a file, drawn 1:1.
struct OneCellSheet {
  // Margins of 10 leave a cell of 380 x 280 at 10, 10; the frame of 20 leaves 340 x 240 and the
  // shadow's 6 pixels a box of 334 x 234.
  OneCellSheet() {
    request.layout = LayoutRequest::kLayoutToFile;
    ContactSheetFormat& f = request.sheet;
    f.siOutputPage = {400, 300};
    f.MarginLeft = f.MarginRight = f.MarginTop = f.MarginBottom = 10;
    f.xThumbSpacing = f.yThumbSpacing = 0;
    f.xFrameThickness = f.yFrameThickness = 20;
    f.fUseFrame = 1;
    f.fUseFrameSolidColor = 1;
    f.fUseColorMatte = 1;
    f.fUseDropShadow = 1;
    f.iThumbColumns = f.iThumbRows = 1;
  }
  // Fills in by hand what the layout would have computed, then draws. The box keeps its 6 pixels
  // for the shadow even when withShadow is false. A call appends another page numbered 1, so use
  // an object for one call.
  QImage Render(bool withShadow, const QImage* frameImage = nullptr) {
    request.sheet.fUseDropShadow = withShadow;
    PrintCell cell;
    // The layout's arithmetic for a 300 x 100 picture: box 334 x 234 at 30, 30.
    cell.cellLeft = cell.cellTop = 10;
    cell.imageBox = {30, 30, 364, 264};
    cell.x = 30;
    // The picture fills the width: 334 x 100 / 300 = 111 high, centred at 30 + (234 - 111) / 2 =
    // 91.
    cell.y = 91;
    cell.width = 334;
    cell.height = 111;
    cell.preview->Set(std::make_shared<const QImage>(Flat(300, 100, QColor(0, 200, 0))));
    request.sheet.siThumbFrame = {380, 280};
    PrintPage page;
    page.number = 1;
    page.cells.push_back(cell);
    pages.Append(std::move(page));
    request.page.width = 400;
    request.page.height = 300;
    RenderSource source;
    source.request = &request;
    source.metrics = &metrics;
    source.pages = &pages;
    source.layoutDone = true;
    source.frameImage = frameImage;
    return RenderPreviewPage(source, 1, QSize(400, 300));
  }
  LayoutRequest request;
  LayoutMetrics metrics;
  PageTable pages;
};

TEST(ContactSheetPreview, AFramedMattedShadowedCellShowsEachPartInItsColour) {
  OneCellSheet sheet;
  const QImage shown = sheet.Render(true);
  const ContactSheetFormat& f = sheet.request.sheet;
  // A COLORREF keeps red in its lowest byte, the reverse of a QRgb, so the channels are taken out
  // one by one.
  const QColor frame(GetRValue(f.clrFrame), GetGValue(f.clrFrame), GetBValue(f.clrFrame));
  ExpectPixel(shown, 15, 15, frame);
  ExpectPixel(shown, 100, 10, QColor(235, 235, 255));   // the light top edge
  ExpectPixel(shown, 389, 100, QColor(195, 195, 235));  // the dark right edge
  ExpectPixel(shown, 35, 35, QColor(174, 174, 255));    // matte around the picture
  ExpectPixel(shown, 100, 150, QColor(0, 200, 0));      // the picture
  ExpectPixel(shown, 366, 150, QColor(112, 112, 112));  // the shadow's soft part
  // no outline with a shadow
  ExpectPixel(shown, 29, 100, frame);
}

TEST(ContactSheetPreview, WithoutAShadowTheImageBoxIsOutlined) {
  OneCellSheet sheet;
  const QImage shown = sheet.Render(false);
  ExpectPixel(shown, 29, 100, Qt::black);
  // frame, no shadow
  ExpectPixel(shown, 366, 150, QColor(215, 215, 255));
}

TEST(ContactSheetPreview, APictureFrameIsTiledOverTheCellInsteadOfTheColour) {
  OneCellSheet sheet;
  sheet.request.sheet.fUseFrameSolidColor = 0;
  const QImage tile = Flat(10, 10, QColor(250, 20, 20));
  const QImage shown = sheet.Render(false, &tile);
  ExpectPixel(shown, 15, 15, QColor(250, 20, 20));
  // Well past the first 10 x 10 tile, so the tile must have been repeated.
  ExpectPixel(shown, 385, 280, QColor(250, 20, 20));
  ExpectPixel(shown, 395, 295, Qt::white);  // outside the cell: the background
  ExpectPixel(shown, 35, 35, QColor(174, 174, 255));
}

// The preview is a tenth of the page, so x 240 stands for 2400, beyond the printable edge at 2480
// - 300 = 2180 but still inside the picture, which ends at 2740. y 200 stands for 2000, below the
// picture's end at 1258.
TEST(FullPagePreview, ThePartOfAPictureOutsideThePrintableAreaShowsRed) {
  LayoutRequest request;
  request.page = {2480, 3508, 300, 300, 0, 0};
  PrintCell cell;
  cell.x = -260;
  cell.y = 300;
  cell.width = 3000;
  cell.height = 958;
  PageTable pages;
  PrintPage page;
  page.number = 1;
  page.cells.push_back(cell);
  pages.Append(std::move(page));
  LayoutMetrics metrics;
  RenderSource source;
  source.request = &request;
  source.metrics = &metrics;
  source.pages = &pages;
  source.layoutDone = true;
  const QImage shown = RenderPreviewPage(source, 1, QSize(248, 351));
  ExpectPixel(shown, 240, 70, Qt::red);  // right of the area
  // not decoded yet: a grey box
  ExpectPixel(shown, 100, 70, QColor(Qt::gray));
  ExpectPixel(shown, 100, 200, Qt::white);
}

TEST(ContactSheetPreview, TheHeaderStripOfPageTwoReadsPageTwoOfThree) {
  LayoutRequest request;
  request.layout = LayoutRequest::kLayoutToFile;
  request.sheet.siOutputPage = {600, 200};
  request.sheet.MarginLeft = request.sheet.MarginRight = 0;
  request.sheet.MarginTop = request.sheet.MarginBottom = 0;
  request.sheet.fUseHeader = 1;
  request.sheet.hdrAlign = 0;
  request.sheet.strHdrText = "Page <PageNumber> of <NumPages>";
  request.page.width = 600;
  request.page.height = 200;
  LayoutMetrics metrics;
  metrics.headerHeight = 40;
  metrics.headerFlags = Qt::AlignLeft | Qt::TextWordWrap;
  PageTable pages;
  // Empty pages are enough: the strip needs the page's own number and the count of the table.
  for (int n = 1; n <= 3; ++n) pages.Append(PrintPage{n, {}});
  RenderSource source;
  source.request = &request;
  source.metrics = &metrics;
  source.pages = &pages;
  source.layoutDone = true;
  source.screenDpi = 96;
  const QImage shown = RenderPreviewPage(source, 2, QSize(600, 200));
  // The same strip drawn from the words themselves.
  QImage golden = Flat(600, 40, Qt::white);
  {
    // The block ends the painter before golden is read.
    QPainter painter(&golden);
    QFont font = PrintFont(request.sheet.fntHeader);
    // The size is given in pixels, 12 x 96 / 72 = 16, so the test image's own resolution plays no
    // part.
    font.setPixelSize(16);  // 12 pt at 96 dpi
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 600, 40), metrics.headerFlags, "Page 2 of 3");
  }
  const QImage strip = shown.copy(0, 0, 600, 40);
  int differing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 600; ++x)
      if (std::abs(qGray(strip.pixel(x, y)) - qGray(golden.pixel(x, y))) > 2) ++differing;
  EXPECT_EQ(differing, 0);
  // Two blank strips would agree as well, so page 3 must give other pixels for the result above to
  // mean something.
  const QImage third = RenderPreviewPage(source, 3, QSize(600, 200)).copy(0, 0, 600, 40);
  EXPECT_NE(third, strip) << "page 3 reads differently";
}

}  // namespace
