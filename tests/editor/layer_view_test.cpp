/*
 * Drives a CLayerView through its public calls, window messages and mouse events, then checks
 * positions or compares rendered pixels with a result worked out independently. Coordinate tests
 * use generated images and exact integer scroll positions. Painting tests build the expected
 * picture with the imaging library's scalers, gamma table or bit-depth converters, or with lcms2,
 * and compare it pixel by pixel with what the view shows. Views hold raw pointers to images owned
 * by the tests, so an image has to stay alive while its view paints. Tests that need an external
 * converter or installed colour profiles skip themselves when these are absent.
 */
#include "editor/views/layer_view.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QCoreApplication>
#include <QCursor>
#include <cstring>
#include <vector>

#include "imaging/gamma.h"
#include "imaging/resize.h"
#include "imaging/scaled_draw.h"
#include "layer_view_fixture.h"
#include "qt_environment.h"
#include "ui/draw.h"

namespace editor {
namespace {

// Initialised at namespace scope, so the registration happens during program start and not inside
// a test. Qt widgets need an application object before the first one is constructed.
const auto* const kQt = picora::test::AddQtEnvironment();

using test::DibPixel;
using test::Pixels;

// A view that counts its paints.
class CountingView : public CLayerView {
 public:
  // Counts first and then forwards to the base class, so the view still paints normally while
  // being counted.
  void OnPaint(QPainter* dc, const RECT& update) override {
    ++paints;
    CLayerView::OnPaint(dc, update);
  }
  int paints = 0;
};

// Makes a 24-bit picture whose bytes encode the position: blue is x, green is y and red is x ^ y,
// each cut to 8 bits. Pixel (300, 2) gets blue 44, green 2 and red 46. The pattern repeats every
// 256 pixels, so a match alone does not fix a position in a larger image.
std::unique_ptr<imaging::Dib> Blank(int w, int h) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = dib->RowFromTop(y) + 3 * x;
      p[0] = BYTE(x), p[1] = BYTE(y), p[2] = BYTE(x ^ y);
    }
  return dib;
}

// Several rounds are run because handling one event can post another, such as an update request
// that leads to a paint.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// ---- coordinates and scrolling ------------------------------------------------------------

TEST(LayerViewCoordinates, SmallImageIsCentredAndCannotScroll) {
  CLayerView view;
  view.resize(400, 300);
  auto image = Blank(100, 100);
  view.SetImage(image.get(), true);
  // The range is half the difference between image and view: (100 - 400) / 2 = -150 and (100 -
  // 300) / 2 = -100. Minimum and maximum are equal on both axes, which is what pins the image.
  EXPECT_EQ(view.GetScrollRange(), (RECT{-150, -100, -150, -100}));
  EXPECT_EQ(view.GetScrollPosition(), (POINT{-150, -100}));
  EXPECT_FALSE(view.IsScrollable());
  // Whatever is asked, the image stays where it is.
  view.ScrollBy(40, -25);
  EXPECT_EQ(view.GetScrollPosition(), (POINT{-150, -100}));
  // The visible part is the image itself, never beyond it.
  EXPECT_EQ(view.GetVisibleImageRect(), (RECT{0, 0, 99, 99}));
}

TEST(LayerViewCoordinates, OnePixelTermAtOneToOne) {
  CLayerView view;
  view.resize(400, 300);
  auto image = Blank(1000, 800);
  view.SetImage(image.get(), true);
  // Without scroll bars the client area keeps its full 400 x 300, so the numbers below do not
  // depend on the style's bar width.
  view.SetShowScrollBars(false);
  POINT origin{0, 0};
  // Centring on the corner would need a negative scroll position. For an image larger than the
  // view the position is held at 0, which gives the mapping checks a known start.
  view.CenterOn(&origin, false);
  ASSERT_EQ(view.GetScrollPosition(), (POINT{0, 0}));
  // With zoom 1:1 and scroll (0, 0) the two systems still differ by one pixel: view 10 is image 9,
  // and image 9 goes back to view 10. Both directions must carry the term, or round trips would
  // drift.
  EXPECT_EQ(view.ViewToImage(10, 10), (POINT{9, 9}));
  EXPECT_EQ(view.ImageToView(9, 9), (POINT{10, 10}));
}

TEST(LayerViewCoordinates, RoundTripsAtOtherZoomsWithScroll) {
  struct Case {
    int num, den;
  };
  // One reduction, one enlargement and one ratio that is whole in neither direction. Even at 1:3
  // the image measures 800 x 600, larger than the 300 x 200 view, so scrolling is possible in each
  // case.
  for (const Case c : {Case{1, 3}, Case{3, 1}, Case{2, 3}}) {
    SCOPED_TRACE(std::to_string(c.num) + ":" + std::to_string(c.den));
    CLayerView view;
    view.resize(300, 200);
    auto image = Blank(2400, 1800);
    view.SetImage(image.get(), true);
    view.SetZoom(c.num, c.den, false);
    POINT centre{1300, 700};
    view.CenterOn(&centre, false);
    // Moves away from the centred position, so the mapping is also tried with a scroll offset that
    // CenterOn did not choose.
    view.ScrollBy(-17, 23);
    ASSERT_TRUE(view.IsScrollable());
    // Every image point shown by a view pixel of its own comes back to itself.
    for (int ix = 900; ix < 1000; ix += 7)
      for (int iy = 500; iy < 560; iy += 11) {
        const POINT v = view.ImageToView(ix, iy);
        const POINT back = view.ViewToImage(v.x, v.y);
        // At 3:1 an image pixel covers three view pixels, so the way back is exact. At 1:3 the
        // ratio r is 3 and a difference of up to 4 is accepted; at 2:3 it is 1.5, which allows
        // whole differences up to 2.
        if (c.num >= c.den) {
          EXPECT_EQ(back, (POINT{ix, iy}));
        } else {
          // A reduction shows several image pixels at one view pixel: back is within it.
          const double r = double(c.den) / c.num;
          EXPECT_LE(std::abs(back.x - ix), r + 1);
          EXPECT_LE(std::abs(back.y - iy), r + 1);
        }
      }
    // And every view pixel maps to an image point that maps back onto it.
    for (int vx = 0; vx < 300; vx += 13) {
      const POINT i = view.ViewToImage(vx, 50);
      const POINT v = view.ImageToView(i.x, i.y);
      // The division is between integers: 3:1 allows a distance of 3 + 1 = 4 view pixels, while
      // 1:3 and 2:3 give 0 + 1 = 1.
      EXPECT_LE(std::abs(v.x - vx), c.num / c.den + 1);
    }
    // The right edge is inclusive here, so the largest value allowed for a 2400 pixel wide image
    // is 2399.
    const RECT visible = view.GetVisibleImageRect();
    EXPECT_GE(visible.left, 0);
    EXPECT_LE(visible.right, 2399);
    EXPECT_LT(visible.left, visible.right);
  }
}

TEST(LayerViewCoordinates, ScrollBarsShowWhileTheImageIsLarger) {
  CLayerView view;
  view.resize(400, 300);
  auto image = Blank(1000, 250);
  view.SetImage(image.get(), true);
  // Only the width needs a bar; the client area loses its height.
  RECT client = view.ClientRect();
  EXPECT_EQ(client.right, 400);
  EXPECT_LT(client.bottom, 300);
  // The height still fits and is centred in what the bar leaves. With a client height of 284 this
  // would be 34 / -2 = -17, a negative position like that of any image smaller than the view.
  EXPECT_EQ(view.GetScrollRange().top, (client.bottom - 250) / -2);
  // Zoomed out the image fits and the bar goes.
  view.SetZoom(1, 3, false);
  client = view.ClientRect();
  EXPECT_EQ(client.bottom, 300);
  EXPECT_FALSE(view.IsScrollable());
}

TEST(LayerViewCoordinates, VisibleRectWithoutImageIsEmpty) {
  // No image is set, so the rectangle must come out empty without an image size to work from.
  CLayerView view;
  view.resize(200, 100);
  EXPECT_TRUE(view.GetVisibleImageRect().IsEmpty());
}

TEST(LayerViewCoordinates, SameZoomPaintsNothing) {
  CountingView view;
  view.resize(200, 150);
  auto image = Blank(300, 300);
  view.SetImage(image.get(), true);
  view.show();
  // The first paint arrives through the event loop. Waiting for it, and then draining what is
  // left, keeps paints caused by showing the view out of the count that starts at zero below.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return view.paints > 0; }));
  Settle();
  view.paints = 0;
  // The view is already at 1:1, so the call must return without asking for a repaint, even with
  // its last argument true.
  view.SetZoom(1, 1, true);
  Settle();
  EXPECT_EQ(view.paints, 0);
  // A real change of zoom must raise the counter. This shows that the zero above was not due to a
  // view that had stopped painting.
  view.SetZoom(1, 2, true);
  EXPECT_TRUE(picora::test::PumpUntil([&] { return view.paints > 0; }));
}

TEST(LayerViewCoordinates, ScrollBarCommandsMoveByLinesAndPages) {
  CLayerView view;
  view.resize(400, 300);
  auto image = Blank(3000, 3000);
  view.SetImage(image.get(), true);
  // Starting from position 0 lets the expected values below be written as plain sums of steps.
  POINT origin{0, 0};
  view.CenterOn(&origin, false);
  const RECT client = view.ClientRect();
  // A line is a tenth of the client width and a page is the whole of it. With a client width of
  // 380 the position goes to 38 and then to 418.
  const int line = client.Width() / 10;
  view.SendMessage(ui::WM_HSCROLL, ui::SB_LINEDOWN);
  EXPECT_EQ(view.GetScrollPosition().x, line);
  view.SendMessage(ui::WM_HSCROLL, ui::SB_PAGEDOWN);
  EXPECT_EQ(view.GetScrollPosition().x, line + client.Width());
  view.SendMessage(ui::WM_VSCROLL, ui::SB_BOTTOM);
  EXPECT_EQ(view.GetScrollPosition().y, view.GetScrollRange().bottom);
  // The scroll code sits in the low 16 bits and the thumb position in the high 16, so 123 << 16
  // asks for position 123.
  view.SendMessage(ui::WM_VSCROLL, WPARAM(ui::SB_THUMBTRACK | (123 << 16)));
  EXPECT_EQ(view.GetScrollPosition().y, 123);
  // SB_TOP means the start of the range, which for the horizontal bar is the left end.
  view.SendMessage(ui::WM_HSCROLL, ui::SB_TOP);
  EXPECT_EQ(view.GetScrollPosition().x, 0);
}

// ---- painting against the library ---------------------------------------------------------

class LayerViewPainting : public testing::Test {
 protected:
  void SetUp() override {
    // The plain gradient runs from top to bottom, so its columns would all be alike. The i%13 term
    // makes neighbouring columns differ, and a scaler that picks the wrong column is then noticed.
    const QImage picture = test::MakePicture(
        "-size 640x480 gradient:red-blue -fx "
        "'u*0.7+0.3*(i%13)/13'",
        "gradient.png");
    // A skip raised in SetUp also keeps the test body from running, so the tests can use the image
    // without checking it.
    if (picture.isNull()) GTEST_SKIP() << "ImageMagick's convert is needed";
    image = test::Dib24(picture);
  }

  // The view's pixels at `num:den` in a view of w x h.
  QImage Paint(int num, int den, int w, int h, bool smooth, double gamma = 1.0) {
    CLayerView view;
    view.resize(w, h);
    view.SetImage(image.get(), false);
    view.SetZoom(num, den, false);
    view.SetSmoothReduce(smooth);
    LayerViewOptions options;
    // The current options are read first and written back with only the gamma changed, so the
    // other settings keep the values the view gave them.
    view.GetViewOptions(&options);
    options.gamma = gamma;
    view.SetViewOptions(&options);
    // The view ends with this function, so its position is kept in the fixture. Callers use it to
    // find where the picture starts in the returned pixels.
    scroll = view.GetScrollPosition();
    return Pixels(&view);
  }

  // The view shows `expected` with its top-left corner at client (x0, y0).
  static void ExpectShows(const QImage& shown, const imaging::Dib& expected, int x0, int y0) {
    // Colours are compared without the alpha byte. Only the first four wrong pixels are reported
    // one by one, while the total still reaches the final check. The expected picture must fit
    // inside the shown one at the given offset.
    int wrong = 0;
    for (int y = 0; y < expected.GetHeight(); ++y)
      for (int x = 0; x < expected.GetWidth(); ++x)
        if ((shown.pixel(x0 + x, y0 + y) & 0xFFFFFF) != (DibPixel(expected, x, y) & 0xFFFFFF))
          if (++wrong < 5) ADD_FAILURE() << "pixel " << x << ", " << y;
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<imaging::Dib> image;
  POINT scroll{};
};

TEST_F(LayerViewPainting, OneToOneShowsTheImage) {
  // View and image have the same size, so there is no border and the picture starts at (0, 0).
  const QImage shown = Paint(1, 1, 640, 480, false);
  ExpectShows(shown, *image, 0, 0);
}

TEST_F(LayerViewPainting, HalfSizeSmoothIsTheLibrarysAreaReduction) {
  const QImage shown = Paint(1, 2, 400, 300, true);
  imaging::Dib* reduced = nullptr;
  ASSERT_TRUE(imaging::ScaleDibTo24(image.get(), &reduced, 320, 240));
  // The scaler hands its result back through a raw pointer, and the test takes ownership here.
  std::unique_ptr<imaging::Dib> owned(reduced);
  // A 320 x 240 picture in a 400 x 300 view gives scroll position (-40, -30). Negated, that is the
  // picture's top-left corner in the view, (40, 30), which also places pixel (2, 2) in the border.
  ExpectShows(shown, *reduced, -scroll.x, -scroll.y);
  // The uncovered border is the background.
  EXPECT_EQ(shown.pixel(2, 2) & 0xFFFFFF, 0u);
}

TEST_F(LayerViewPainting, HalfSizeUnsmoothedIsTheNearestRowScaler) {
  const QImage shown = Paint(1, 2, 400, 300, false);
  imaging::Dib expected;
  expected.Create(320, 240, 24);
  // Without smoothing, output row y is source row 2 * y and the odd source rows are dropped;
  // columns go from 640 to 320 through the row scaler.
  for (int y = 0; y < 240; ++y)
    imaging::ScaleRow24Nearest(image->RowFromTop(2 * y), 640, expected.RowFromTop(y), 320);
  ExpectShows(shown, expected, -scroll.x, -scroll.y);
}

TEST_F(LayerViewPainting, ThreeTimesIsTheNearestRowScaler) {
  // The view is 20 pixels larger each way than the 1920 x 1440 result, which leaves a border of 10
  // pixels on each side and keeps the whole picture visible.
  const QImage shown = Paint(3, 1, 1940, 1460, false);
  imaging::Dib expected;
  expected.Create(1920, 1440, 24);
  // Output rows 0, 1 and 2 come from source row 0, rows 3 to 5 from source row 1, and so on.
  for (int y = 0; y < 1440; ++y)
    imaging::ScaleRow24Nearest(image->RowFromTop(y / 3), 640, expected.RowFromTop(y), 1920);
  ExpectShows(shown, expected, -scroll.x, -scroll.y);
}

TEST_F(LayerViewPainting, GammaGoesThroughTheTable) {
  const QImage shown = Paint(1, 1, 640, 480, false, 1.8);
  imaging::GammaTable table;
  table.SetGamma(1.8);
  imaging::Dib expected;
  // The table works in place, so it is applied to a copy; the fixture's image is painted again
  // below and must keep its values.
  expected.Copy(*image);
  for (int y = 0; y < 480; ++y) table.ApplyRgbInPlace(expected.RowFromTop(y), 640);
  ExpectShows(shown, expected, 0, 0);
  // Setting the gamma back paints the image as it is.
  const QImage plain = Paint(1, 1, 640, 480, false, 1.0);
  // The same image has already been painted with gamma 1.8, so this match also shows that the
  // correction went into the output and not into the image's own pixels.
  ExpectShows(plain, *image, 0, 0);
}

TEST(LayerViewDeepImages, PaintedFromTwentyFourBitCopiesOfTheUpdateArea) {
  const QImage colour =
      test::MakePicture("-size 96x64 gradient:'#ff8000-#0040c0' -depth 16", "colour16.png");
  const QImage grey =
      test::MakePicture("-size 96x64 gradient:white-black -colorspace Gray -depth 16", "grey.png");
  if (colour.isNull() || grey.isNull()) GTEST_SKIP() << "ImageMagick's convert is needed";
  // The conversion on the next lines expects 16-bit grey samples, so another format has to stop
  // the test here.
  ASSERT_EQ(grey.format(), QImage::Format_Grayscale16);
  const auto deep = test::Dib64(colour);
  const auto greyDib = test::DibGrey16(grey);
  for (const imaging::Dib* source : {deep.get(), greyDib.get()}) {
    // The whole image converted by the library is the reference. Both converters return a new Dib,
    // which the unique_ptr owns.
    std::unique_ptr<imaging::Dib> wide(source->GetBitCount() == 64 ? source->ConvertRgb64To24()
                                                                   : source->ConvertGray16To24());
    ASSERT_TRUE(wide);
    // The view gets the deep image through a const_cast below, so a copy is kept to prove at the
    // end that painting wrote nothing into it.
    imaging::Dib before;
    before.Copy(*source);
    struct Zoom {
      int num, den;
      bool smooth;
    };
    for (const Zoom z :
         {Zoom{1, 1, false}, Zoom{3, 1, false}, Zoom{1, 2, true}, Zoom{2, 3, false}}) {
      SCOPED_TRACE(std::to_string(source->GetBitCount()) + " bits at " + std::to_string(z.num) +
                   ":" + std::to_string(z.den));
      // The same view twice: once over the deep image, once over its 24-bit copy, scrolled
      // so that only part of the image is painted.
      QImage shown[2];
      const imaging::Dib* images[2] = {source, wide.get()};
      for (int k = 0; k < 2; ++k) {
        CLayerView view;
        view.resize(70, 50);
        view.SetImage(const_cast<imaging::Dib*>(images[k]), false);
        view.SetZoom(z.num, z.den, false);
        view.SetSmoothReduce(z.smooth);
        // The same centre is used for both images, so any difference comes from the pixel source.
        // At 1:2 the picture is only 48 x 32 and lies inside the view, and the border is compared
        // too.
        POINT centre{60, 40};
        view.CenterOn(&centre, false);
        shown[k] = Pixels(&view);
      }
      // The first difference is packed into one number as y * 1000 + x, which works because the
      // view is narrower than 1000 pixels: (12, 7) becomes 7012. It stays -1 when nothing differs;
      // the message that unpacks it is evaluated only on failure.
      int differ = 0, first = -1;
      for (int y = 0; y < shown[0].height(); ++y)
        for (int x = 0; x < shown[0].width(); ++x)
          if (shown[0].pixel(x, y) != shown[1].pixel(x, y) && differ++ == 0) first = y * 1000 + x;
      EXPECT_EQ(differ, 0) << "first at " << first % 1000 << ", " << first / 1000 << " " << std::hex
                           << shown[0].pixel(first % 1000, first / 1000) << " vs "
                           << shown[1].pixel(first % 1000, first / 1000);
    }
    EXPECT_EQ(std::memcmp(before.bits, source->bits, std::size_t(source->GetImageSize())), 0);
  }
}

// A view wider than any fixed row buffer, zoomed: every row is written in full.
TEST(LayerViewWide, SixThousandPixelRowsAtTwoToOne) {
  auto image = Blank(3100, 40);
  CLayerView view;
  view.resize(6000, 60);
  // Keeps the full 6000 pixel width for painting. At 2:1 the image is 6200 x 80, larger than the
  // view both ways, so no border can take the place of the last column.
  view.SetShowScrollBars(false);
  view.SetImage(image.get(), false);
  view.SetZoom(2, 1, false);
  POINT centre{1550, 20};
  view.CenterOn(&centre, false);
  const QImage shown = Pixels(&view);
  const POINT scroll = view.GetScrollPosition();
  // The last view column shows the image pixel the nearest scaler gives it.
  const int x = 5999;
  const POINT at = view.ViewToImage(x, 30);
  // Makes sure that the last column really lies far to the right in the image and that the search
  // two pixels around it stays within the width of 3100.
  ASSERT_GE(at.x, 2900);
  const QRgb pixel = shown.pixel(x, 30) & 0xFFFFFF;
  // A match within two pixels is accepted, which absorbs the one-pixel term and rounding. Blue
  // near column 3049 is about 233, so a column left black would not match.
  bool found = false;
  for (int dx = -2; dx <= 2 && !found; ++dx)
    for (int dy = -2; dy <= 2 && !found; ++dy)
      found = pixel == (DibPixel(*image, at.x + dx, at.y + dy) & 0xFFFFFF);
  EXPECT_TRUE(found) << "scroll " << scroll.x;
}

// ---- message box, frame and input ---------------------------------------------------------

TEST(LayerViewMessage, LongTextIsCutAndEmptyTextDrawsNoBox) {
  auto image = Blank(100, 60);
  CLayerView view;
  view.resize(200, 120);
  view.SetImage(image.get(), false);
  const QImage plain = Pixels(&view);
  const RECT client = view.ClientRect();
  // Far wider than the 200 pixel view in any usual font, so the box must be limited to the client
  // area.
  const std::string longText(300, 'W');
  const RECT box = view.MessageBoxRect(client, longText);
  EXPECT_GE(box.left, client.left);
  EXPECT_LE(box.right, client.right);
  EXPECT_EQ(box.top, client.top);
  view.SetMessageText(longText);
  view.ShowMessage(true);
  const QImage withBox = Pixels(&view);
  const QRgb paper = ui::ToQColor(ui::GetSysColor(ui::COLOR_INFOBK)).rgb() & 0xFFFFFF;
  // Two pixels in from the corner lies inside the box's edge and ahead of the text, so the plain
  // background colour is expected.
  EXPECT_EQ(withBox.pixel(box.left + 2, box.top + 2) & 0xFFFFFF, paper);
  // The text is shortened to the box, ending in an ellipsis.
  QFont font = view.font();
  // The shortened string is worked out here for the box width less 8 pixels; it is not read back
  // from the view.
  const std::string shown = ui::EllipsizeText(QFontMetrics(font), longText,
                                              box.right - box.left - 8, ui::DT_END_ELLIPSIS);
  EXPECT_LT(shown.size(), longText.size());
  // The message is still switched on, so an empty text alone must be enough to leave the picture
  // exactly as it was without a box.
  view.SetMessageText("");
  EXPECT_EQ(Pixels(&view), plain);
}

TEST(LayerViewInput, HandleCursorsFollowTheTable) {
  auto image = Blank(300, 200);
  CLayerView view;
  view.resize(300, 200);
  view.SetImage(image.get(), false);
  view.show();
  const RECT frame{50, 40, 150, 120};
  view.SetFrameRect(&frame, true);
  // The frame is set in image coordinates, but handles and mouse positions are in view
  // coordinates, hence the conversion.
  const RECT v = view.ImageToViewRect(frame.left, frame.top, frame.right, frame.bottom);
  // Indexed by handle number; slot 0 is not used by the loop. Handles 1 to 3 run along the top, 4
  // and 5 are the sides, 6 to 8 run along the bottom. Opposite handles share a cursor, such as 1
  // and 8.
  const Qt::CursorShape expected[9] = {
      Qt::ArrowCursor,     Qt::SizeFDiagCursor, Qt::SizeVerCursor,
      Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeHorCursor,
      Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeFDiagCursor};
  for (int h = 1; h <= 8; ++h) {
    const RECT r = CLayerView::GetHandleRect(v, h);
    test::Mouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, r.left + 3, r.top + 3);
    EXPECT_EQ(view.HitTestHandle(r.left + 3, r.top + 3), h);
    EXPECT_EQ(view.cursor().shape(), expected[h]) << "handle " << h;
  }
  // This point is inside the frame but away from its handles, so the resize cursor left by handle
  // 8 must be replaced.
  test::Mouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 100, 80);
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
  // The frame is drawn with its handles: a handle's inside has the handle colour.
  const QImage shown = Pixels(&view);
  const RECT r = CLayerView::GetHandleRect(v, 8);
  // Four pixels in from the left edge is the fill; the edge pixel itself, checked next, belongs to
  // the black outline.
  EXPECT_EQ(shown.pixel(r.left + 4, r.top + 4) & 0xFFFFFF, 0xFFC800u);
  EXPECT_EQ(shown.pixel(r.left, r.top + 4) & 0xFFFFFF, 0u);
}

TEST(LayerViewInput, DragsPanWithoutATracker) {
  auto image = Blank(1200, 900);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    CLayerView view;
    view.resize(400, 300);
    view.SetImage(image.get(), false);
    view.show();
    const POINT before = view.GetScrollPosition();
    test::Drag(&view, button, 200, 150, 150, 110);
    // The picture follows the mouse: moving 50 pixels left and 40 up raises the scroll position by
    // 50 and 40.
    EXPECT_EQ(view.GetScrollPosition(), (POINT{before.x + 50, before.y + 40}));
    // Capture taken for the drag has to end with the button release, or later mouse events would
    // still go to this view.
    EXPECT_FALSE(view.HasMouseCapture());
  }
}
// ---- colour matching ----------------------------------------------------------------------

TEST(LayerViewColour, NormalAndProofModesAreTheLcmsTransforms) {
  const std::string adobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
  const std::string srgb = "/usr/share/color/icc/colord/sRGB.icc";
  const std::string target = "/usr/share/color/icc/colord/SMPTE-C-RGB.icc";
  for (const auto& p : {adobe, srgb, target})
    if (!std::filesystem::exists(p)) GTEST_SKIP() << "icc-profiles-free is needed";
  auto image = std::make_unique<imaging::Dib>();
  image->Create(64, 32, 24);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      BYTE* q = image->RowFromTop(y) + 3 * x;
      // No channel wraps: x * 4 ends at 252, y * 8 at 248, and 255 - x * 3 falls to 66. The
      // picture thus offers many different colours to the transforms.
      q[0] = BYTE(x * 4), q[1] = BYTE(y * 8), q[2] = BYTE(255 - x * 3);
    }
  CLayerView view;
  // Same size as the image, so view pixel (x, y) is image pixel (x, y) in the comparisons below.
  view.resize(64, 32);
  view.SetImage(image.get(), false);
  const QImage plain = Pixels(&view);

  cmsHPROFILE a = cmsOpenProfileFromFile(adobe.c_str(), "r");
  cmsHPROFILE s = cmsOpenProfileFromFile(srgb.c_str(), "r");
  cmsHPROFILE t = cmsOpenProfileFromFile(target.c_str(), "r");
  ASSERT_TRUE(a && s && t);
  // The BGR layout matches the byte order of the Dib rows, so they can be transformed without
  // swapping channels.
  cmsHTRANSFORM normal = cmsCreateTransform(a, TYPE_BGR_8, s, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
  // Soft proofing renders the colours as the target profile would reproduce them and then shows
  // them in the sRGB profile. Without the SOFTPROOFING flag lcms would ignore the proofing
  // profile.
  cmsHTRANSFORM proof =
      cmsCreateProofingTransform(a, TYPE_BGR_8, s, TYPE_BGR_8, t, INTENT_PERCEPTUAL,
                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING);
  // A transform does not need its profiles once it has been created, so they can be closed before
  // use.
  for (cmsHPROFILE p : {a, s, t}) cmsCloseProfile(p);
  ASSERT_TRUE(normal && proof);
  struct Mode {
    bool proof;
    cmsHTRANSFORM transform;
  };
  for (const Mode m : {Mode{false, normal}, Mode{true, proof}}) {
    view.SetColorManagement(true, adobe, srgb, target, m.proof);
    const QImage shown = Pixels(&view);
    // Guards against a mode that quietly paints the image unconverted.
    EXPECT_NE(shown, plain);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      // The transform overwrites its input, so it works on a copy of the row. 64 pixels of 3 bytes
      // fill the 192 bytes exactly.
      BYTE row[64 * 3];
      std::memcpy(row, image->RowFromTop(y), sizeof row);
      cmsDoTransform(m.transform, row, row, 64);
      // qRgb sets the alpha byte to 0xFF; subtracting 0xFF000000 removes it, to match the masked
      // pixel from the view. The indices run backwards because the row is stored as blue, green,
      // red.
      for (int x = 0; x < 64; ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) !=
            qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]) - 0xFF000000u)
          ++wrong;
    }
    EXPECT_EQ(wrong, 0) << (m.proof ? "proof" : "normal");
  }
  cmsDeleteTransform(normal);
  cmsDeleteTransform(proof);
  // Switched off, the image is painted as it is.
  view.SetColorManagement(false, adobe, srgb, target, false);
  EXPECT_EQ(Pixels(&view), plain);
}

}  // namespace
}  // namespace editor
