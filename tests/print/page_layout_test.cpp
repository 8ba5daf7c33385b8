// The page layout over pictures made by ImageMagick and exiftool, on an A4 PDF printer at
// 300 dpi: where a full-page picture lands for the sizes, positions, rotation and cropping;
// how many cells and pages a contact sheet gets and when nothing fits.
#include "print/page_layout.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bundled_plugins.h"
#include "plugins/image/image.h"
#include "print/printer_metrics.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace print;

// ASSERT_EQ needs a function returning void, and a failure leaves just this helper: the caller
// goes on, with the failure and the command line recorded.
void Tool(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The pictures are made once for the suite and shared by its tests, so a test that needs another
// writes it under a new name, as three.tif.
class PageLayout : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    BundledPlugInsSuite::SetUpTestSuite();
    folder = new fs::path(picora::test::MakeTempDir("page-layout"));
    Tool("convert -size 600x400 xc:'#3070c0' '" + Path("land.jpg") + "'");
    Tool("convert -size 400x600 xc:'#c07030' '" + Path("port.jpg") + "'");
    Tool("convert -size 460x230 xc:'#30c070' '" + Path("res46.jpg") + "'");
    Tool("exiftool -q -overwrite_original -XResolution=118 -ResolutionUnit=cm '" +
         Path("res46.jpg") + "'");
  }
  static void TearDownTestSuite() {
    delete folder;
    BundledPlugInsSuite::TearDownTestSuite();
  }
  static std::string Path(const char* name) { return (*folder / name).string(); }

  // An A4 sheet of a PDF printer at 300 dpi.
  static PageMetrics A4() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    return PageMetricsOf(printer);
  }

  static inline fs::path* folder = nullptr;
};

// The sheet is counted in whole points before pixels: 595 / 72 x 300 = 2479.2 gives 2479 and 842 /
// 72 x 300 = 3508.3 gives 3508. From 210 mm directly the width would be 2480.
TEST_F(PageLayout, TheA4PrinterGivesItsSheetInPixels) {
  const PageMetrics page = A4();
  EXPECT_EQ(page.dpiX, 300);
  EXPECT_EQ(page.width, 2479);  // 595 points
  EXPECT_EQ(page.height, 3508);
}

TEST_F(PageLayout, AFullPagePictureLandsWhereTheSizeAndPositionPutIt) {
  // One-inch margins on A4 at 300 dpi: the area is 300, 300, 1879 x 2908.
  struct Case {
    const char* name;
    const char* file;
    int size;
    // Nine places in rows of three: 0 is top left, 1 top centre, 4 the centre, 8 bottom right.
    int position;
    bool autoRotate, crop, keepAspect;
    PrintSize custom;
    int x, y, width, height;
    bool rotated;
    // The share of the scaled picture cut off before the part shown. A 400 x 600 picture filling
    // 1800 pixels across is 2700 high; 1200 are shown, and half of the surplus, 750 / 2700 =
    // 0.278, goes at the top.
    double cropX, cropY;
  };
  const PrintSize none;
  // In inches, the long side first. Turned, 15 cm gives 1771 pixels down, and the width follows
  // from the picture's 3:2 shape, 1771 x 2 / 3 = 1180, where 10 cm alone would give 1181.
  const PrintSize tenByFifteen{15.0f / 2.54f, 10.0f / 2.54f};
  // Fractions are cut off, not rounded: 1879 x 400 / 600 = 1252.7 is 1252, and centring puts it at
  // 300 + (2908 - 1252) / 2 = 1128. Bottom right is 300 + 1879 - 1800 = 379. A paper size is kept
  // though it passes the area, as 2000 x 3000 in 1879 x 2908 shows.
  const Case cases[] = {
      {"fit, centred", "land.jpg", kSizeFitToPage, 4, false, false, true, none, 300, 1128, 1879,
       1252, false, 0, 0},
      {"fit, turned to the tall area", "land.jpg", kSizeFitToPage, 4, true, false, true, none, 300,
       345, 1879, 2818, true, 0, 0},
      {"10 x 15 cm, turned, top left", "land.jpg", kSizeCustom, 0, true, false, true, tenByFifteen,
       300, 300, 1180, 1771, true, 0, 0},
      {"4 x 6 in, cropped, bottom right", "port.jpg", kSize4x6, 8, false, true, true, none, 379,
       2008, 1800, 1200, false, 0, (2700.0 - 1200) / 2700 * 0.5},
      {"4 x 6 in, stretched without aspect", "port.jpg", kSize4x6, 4, false, false, false, none,
       339, 1154, 1800, 1200, false, 0, 0},
      {"8 x 10 in turns a landscape picture", "land.jpg", kSize8x10, 0, true, false, true, none,
       300, 300, 2000, 3000, true, 0, 0},
      // 118 per cm is 46 ppi across; the 1 per cm down is no resolution at all: 72 ppi.
      {"own size at 46 ppi by EXIF, top centre", "res46.jpg", kSizeImageDefault, 1, false, false,
       true, none, -260, 300, 3000, 958, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request holds plain pointers, so the image is declared before it and lives longer.
    plugins::Image image(Path(c.file).c_str());
    LayoutRequest request;
    request.layout = LayoutRequest::kLayoutFullPage;
    request.page = A4();
    request.full.nSize = static_cast<signed char>(c.size);
    request.full.nPosition = static_cast<signed char>(c.position);
    request.full.fIsAutoRotate = c.autoRotate;
    request.full.fIsCropToFit = c.crop;
    request.full.fMaintainAspect = c.keepAspect;
    request.customSize = c.custom;
    request.images = {&image};
    PageTable pages;
    LayoutMetrics metrics;
    Paginate(request, pages, metrics);
    ASSERT_FALSE(metrics.overflow);
    ASSERT_EQ(pages.Count(), 1);
    const PrintCell& cell = pages.Get(1)->cells.at(0);
    EXPECT_EQ(cell.x, c.x);
    EXPECT_EQ(cell.y, c.y);
    EXPECT_EQ(cell.width, c.width);
    EXPECT_EQ(cell.height, c.height);
    EXPECT_EQ(cell.rotated, c.rotated);
    EXPECT_NEAR(cell.cropX, c.cropX, 1e-9);
    EXPECT_NEAR(cell.cropY, c.cropY, 1e-9);
  }
}

// Three frames times two copies make six pages, in the order 0, 1, 2, 0, 1, 2: a copy is the whole
// file again, not each frame twice. Page numbers start at 1 and pageIndex at 0, so page 4 holds
// frame 0.
TEST_F(PageLayout, EveryFrameAndEveryCopyGetsItsOwnFullPage) {
  Tool("convert -size 40x30 xc:red xc:green xc:blue '" + Path("three.tif") + "'");
  plugins::Image image(Path("three.tif").c_str());
  LayoutRequest request;
  request.page = A4();
  request.images = {&image};
  request.timesEachImage = 2;
  PageTable pages;
  LayoutMetrics metrics;
  Paginate(request, pages, metrics);
  ASSERT_EQ(pages.Count(), 6);
  EXPECT_EQ(pages.Get(2)->cells[0].pageIndex, 1);
  EXPECT_EQ(pages.Get(4)->cells[0].pageIndex, 0) << "the second copy starts again";
}

TEST_F(PageLayout, AContactSheetOf47PicturesOnFourByFiveTakesThreePages) {
  plugins::Image image(Path("land.jpg").c_str());
  LayoutRequest request;
  request.layout = LayoutRequest::kLayoutContactSheet;
  request.page = A4();
  request.sheet.iThumbColumns = 4;
  request.sheet.iThumbRows = 5;
  request.sheet.fUseHeader = 1;
  request.sheet.strHdrText = "Page <PageNumber> of <NumPages>";
  // The same picture 47 times: repeats are not merged. With 4 x 5 = 20 cells to a page they fill
  // 20, 20 and 7.
  request.images.assign(47, &image);
  PageTable pages;
  LayoutMetrics metrics;
  Paginate(request, pages, metrics);
  ASSERT_EQ(pages.Count(), 3);
  EXPECT_EQ(pages.Get(1)->cells.size(), 20u);
  EXPECT_EQ(pages.Get(3)->cells.size(), 7u);
  EXPECT_GT(metrics.headerHeight, 0);
  EXPECT_EQ(ExpandPageNumbers(request.sheet.strHdrText, 2, pages.Count()), "Page 2 of 3");
  // Reading order: the fifth cell starts the second row.
  const auto& cells = pages.Get(1)->cells;
  EXPECT_EQ(cells[4].cellLeft, cells[0].cellLeft);
  EXPECT_GT(cells[4].cellTop, cells[3].cellTop);
  EXPECT_GE(cells[0].cellTop, PrintableArea(request).top + metrics.headerHeight);
}

// Here n columns need n x 32 + (n - 1) x 10 pixels, so 158 holds four and 157 three. Spacing of
// 500 is an overflow of its own: by the same sum one column of 32 would still fit into 400.
TEST_F(PageLayout, TheGridCountsColumnsThatFitAndNothingFittingLaysOutNothing) {
  plugins::Image image(Path("land.jpg").c_str());
  struct Case {
    const char* name;
    int pageWidth;
    float margin;
    float spacing;
    int columns;  // -1: overflow
  };
  // Output pixels; pitch = spacing 10 + 32 = 42: 158 = 42 x 4 - 10 still takes four columns.
  const Case cases[] = {
      {"exactly one more without trailing spacing", 158, 0, 10, 4},
      {"one pixel short of it", 157, 0, 10, 3},
      {"margins eat the page", 400, 200, 10, -1},
      {"spacing wider than the page", 400, 0, 500, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutRequest request;
    request.layout = LayoutRequest::kLayoutToFile;
    request.sheet.siOutputPage = {c.pageWidth, 1000};
    request.sheet.MarginLeft = request.sheet.MarginRight = c.margin;
    request.sheet.MarginTop = request.sheet.MarginBottom = 0;
    request.sheet.xThumbSpacing = request.sheet.yThumbSpacing = c.spacing;
    request.sheet.iThumbColumns = 50;
    request.sheet.iThumbRows = 2;
    request.images.assign(10, &image);
    PageTable pages;
    LayoutMetrics metrics;
    Paginate(request, pages, metrics);
    if (c.columns < 0) {
      EXPECT_TRUE(metrics.overflow);
      EXPECT_EQ(pages.Count(), 0);
    } else {
      EXPECT_FALSE(metrics.overflow);
      EXPECT_EQ(metrics.columns, c.columns);
      // Paginate also writes the column count that fits back into the request it was given.
      EXPECT_EQ(request.sheet.iMaxColumns, c.columns);
      EXPECT_EQ(pages.Count(), (10 + 2 * c.columns - 1) / (2 * c.columns));
    }
  }
}

// The top and bottom margins keep their defaults: no room in one direction is enough for an
// overflow.
TEST_F(PageLayout, MarginsLeavingNoRoomGiveNoFullPages) {
  plugins::Image image(Path("land.jpg").c_str());
  LayoutRequest request;
  request.page = A4();
  request.full.MarginLeft = 5;
  request.full.MarginRight = 4;  // 9 in on a page 8.27 in wide
  request.images = {&image};
  PageTable pages;
  LayoutMetrics metrics;
  Paginate(request, pages, metrics);
  EXPECT_TRUE(metrics.overflow);
  EXPECT_EQ(pages.Count(), 0);
}

TEST_F(PageLayout, CaptionsAndBandTextsAreTakenAsWritten) {
  plugins::Image image(Path("land.jpg").c_str());
  LayoutRequest request;
  request.page = A4();
  request.full.fUseCaption = 1;
  request.full.strCaptionText = "<File:Name>";
  // The cell's caption comes from this list, not from the template above. Percent signs are not
  // read as a format, and the page count mark stays as it is here, while ExpandPageNumbers
  // replaces it in band texts.
  request.captions = {"50% %s %n <NumPages>"};
  request.images = {&image};
  PageTable pages;
  LayoutMetrics metrics;
  Paginate(request, pages, metrics);
  ASSERT_EQ(pages.Count(), 1);
  const PrintCell& cell = pages.Get(1)->cells[0];
  EXPECT_EQ(cell.captionText, "50% %s %n <NumPages>");
  EXPECT_GT(cell.caption.Height(), 0);
  EXPECT_EQ(cell.caption.top, cell.y + cell.height);
  EXPECT_EQ(ExpandPageNumbers("%d <PageNumber>/<NumPages> %s", 2, 5), "%d 2/5 %s");
}

// 300 and 2000 get about the same share, 17 / 300 = 0.057 and 114 / 2000 = 0.057. At 72 that share
// would be 4, so the 6 is the lower limit.
TEST(ShadowSpace, GrowsWithThePitchWithinItsBounds) {
  EXPECT_EQ(ShadowSpace(72), 6);
  EXPECT_EQ(ShadowSpace(300), 17);
  EXPECT_EQ(ShadowSpace(2000), 114);
}

}  // namespace
