// The display control's companions: the magnifier (what it draws at which power, its shape,
// the mouse going through it while it floats) and the navigator (the visible-area marker,
// dragging that scrolls the view, the thumbnail made on the program's one thumbnail thread).
#include <gtest/gtest.h>

#include <QPainter>
#include <QtTest/QTest>
#include <memory>

#include "../image/scripted_decoder.h"
#include "imaging/dib.h"
#include "imaging/resize.h"
#include "imaging/scaled_draw.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/image_view.h"
#include "plugins/view/magnify_window.h"
#include "plugins/view/survey_window.h"
#include "test_env.h"
#include "view_fixture.h"

namespace picora::test {
namespace {

using plugins::Image;
using plugins::ImageView;
using plugins::MagnifyWindow;
using plugins::SurveyWindow;

// Counts the presses a widget receives.
class PressCounter : public QObject {
 public:
  // An event filter sees an event before the widget does. Qt forgets a filter object when it is
  // destroyed, so a counter may go before the widget it watches.
  explicit PressCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    presses += event->type() == QEvent::MouseButtonPress;
    // Returning false lets the event go on to the widget, so counting does not change what the
    // test observes.
    return false;
  }
  int presses = 0;
};

// A 24-bit section of `width` x `height` pixels, every pixel of one colour (0xRRGGBB) or the
// test pattern.
plugins::OwnedBitmap MakeSection(int width, int height, int colour = -1) {
  imaging::Dib dib;
  dib.Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A negative colour selects the pattern. The colour given carries no alpha, which does not
      // matter, because the next line takes only red, green and blue.
      const QRgb c = colour >= 0 ? QRgb(colour) : PatternPixel(x, y);
      dib.SetPixel24(x, y, DWORD(qRed(c)) << 16 | DWORD(qGreen(c)) << 8 | DWORD(qBlue(c)));
    }
  return plugins::OwnedBitmap(dib.ReleaseToDIBSection());
}

// The host is built first because the window takes its address. The settings travel as messages
// with wParam 0: a plain number sits in lParam itself, a size, point or power is passed by
// address.
struct Magnifier {
  RecordingHost host{200, 160};
  MagnifyWindow* window = plugins::CreateMagnifyWindow(&host);

  void Set(UINT msg, LPARAM value) { window->SendMessage(msg, 0, value); }
  void Size(int w, int h) {
    // A local is enough here, since SendMessage comes back only after the message is handled. The
    // address means nothing once this method returns.
    SIZE s{w, h};
    Set(plugins::WM_MAGNIFY_SET_SIZE, LPARAM(&s));
  }
  void Power(double power) { Set(plugins::WM_MAGNIFY_SET_POWER, LPARAM(&power)); }
  void Point(int x, int y) {
    POINT p{x, y};
    Set(plugins::WM_MAGNIFY_SET_POINT, LPARAM(&p));
  }
};

// ---- the magnifier ---------------------------------------------------------------------------

TEST(Magnifier, AFloatingOneLetsTheMouseThroughToTheViewADockedOneDoesNot) {
  for (const int docked : {0, 1}) {
    SCOPED_TRACE(docked);
    RecordingHost host(200, 160);
    auto* view = new ImageView(&host);
    view->SetImage(PatternImage(200, 160));
    plugins::MagnifierSettings settings;
    settings.docked = docked;
    settings.size = 80;
    view->SetMagnifierSettings(settings);
    view->ShowMagnifier(true);
    MagnifyWindow* magnifier = view->GetMagnifier();
    ASSERT_NE(magnifier, nullptr);
    // At (20, 20) with a size of 80 the magnifier has its centre at (60, 60), where the click
    // goes. The centre also lies inside the ellipse, so the round shape cannot explain a click
    // that passes through.
    magnifier->move(20, 20);
    host.show();
    // The click goes to the host's native window and Qt looks for the widget under it, which needs
    // a window on screen. An event sent straight to a widget would skip that search and prove
    // nothing about letting the mouse through.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    PressCounter onView(view), onMagnifier(magnifier);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(onView.presses, docked ? 0 : 1);
    EXPECT_EQ(onMagnifier.presses, docked ? 1 : 0);
    // Docked it is never round, whatever it is told.
    magnifier->SendMessage(plugins::WM_MAGNIFY_SET_ROUND, 0, 1);
    EXPECT_EQ(magnifier->GetState().round, docked ? 0 : 1);
    view->ShowMagnifier(false);
    // Switching the magnifier off also clears the view's pointer, so the local pointer taken above
    // must not be used after this.
    EXPECT_EQ(view->GetMagnifier(), nullptr);
  }
}

TEST(Magnifier, TheMaskIsTheEllipseOfTheClientAreaOrItsRectangle) {
  Magnifier m;
  m.Size(90, 60);
  m.Set(plugins::WM_MAGNIFY_SET_ROUND, 1);
  // The region is one pixel larger than the client area each way, 91 x 61 for 90 x 60, for the
  // ellipse and the rectangle alike.
  EXPECT_EQ(m.window->mask(), QRegion(0, 0, 91, 61, QRegion::Ellipse));
  m.Set(plugins::WM_MAGNIFY_SET_ROUND, 0);
  EXPECT_EQ(m.window->mask(), QRegion(0, 0, 91, 61));
  m.Set(plugins::WM_MAGNIFY_SET_DOCKED, 1);
  // Docking takes the attribute away again; with it Qt would hand the mouse to the widget behind.
  EXPECT_FALSE(m.window->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(Magnifier, StaysBlackUntilThePageIsDecodedAtFullSize) {
  Magnifier m;
  m.Size(60, 60);
  m.Set(plugins::WM_MAGNIFY_SET_ROUND, 0);
  m.Set(plugins::WM_MAGNIFY_SET_RELATIVE, 0);
  m.Power(2.0);
  m.Point(20, 15);
  // A reduced decode: the page claims twice the bitmap's size.
  auto reduced = PatternImage(40, 30, 80, 60);
  // The bitmap has 40 x 30 pixels while the page claims 80 x 60. The window must show nothing
  // rather than enlarge the coarse pixels.
  m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(reduced.get()));
  const QImage black = m.window->Render();
  for (int y = 0; y < black.height(); ++y)
    for (int x = 0; x < black.width(); ++x) ASSERT_EQ(black.pixel(x, y), qRgb(0, 0, 0));
  auto full = PatternImage(40, 30);
  m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(full.get()));
  // Power 2 shows 60 / 2 = 30 pixels, from 20 - 15 = 5 across and 15 - 15 = 0 down. The window's
  // centre (30, 30) is therefore the point (20, 15) itself.
  EXPECT_NE(m.window->Render().pixel(30, 30), qRgb(0, 0, 0));
}

// What each power and smoothing draws, against the drawing routine itself.
TEST(Magnifier, DrawsThePieceAroundThePointWithTheRoutineOfItsPowerAndSmoothing) {
  enum class Routine { Replicated, Linear, Cubic };
  struct Case {
    double power, viewZoom;
    int relative, smoothing;
    Routine routine;
  };
  // The total scale decides first: up to 1.2 the pixels are replicated even with smoothing 2. At 3
  // the smoothing picks the routine, 0 replicated, 1 linear, 2 cubic. The relative row 1.5 x 2.0
  // makes 3 and so draws cubic, though a power of 1.5 alone is half that.
  const Case cases[] = {
      {1.0, 1.0, 0, 2, Routine::Replicated}, {1.2, 1.0, 0, 2, Routine::Replicated},
      {1.2, 1.0, 0, 1, Routine::Replicated}, {3.0, 1.0, 0, 0, Routine::Replicated},
      {3.0, 1.0, 0, 1, Routine::Linear},     {3.0, 1.0, 0, 2, Routine::Cubic},
      {1.5, 2.0, 1, 2, Routine::Cubic},      {1.1, 1.0, 1, 2, Routine::Replicated},
  };
  auto image = PatternImage(100, 80);
  const imaging::HBITMAP section = image->GetPageBitmap();
  ASSERT_NE(section, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.power << " x " << c.viewZoom << " smoothing " << c.smoothing);
    Magnifier m;
    m.Size(60, 60);
    m.Set(plugins::WM_MAGNIFY_SET_ROUND, 0);
    m.Set(plugins::WM_MAGNIFY_SET_RELATIVE, c.relative);
    m.Set(plugins::WM_MAGNIFY_SET_SMOOTHING, c.smoothing);
    double zoom = c.viewZoom;
    m.Set(plugins::WM_MAGNIFY_SET_VIEW_ZOOM, LPARAM(&zoom));
    m.Power(c.power);
    m.Point(50, 40);
    m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(image.get()));
    const QImage shot = m.window->Render();

    const double total = c.relative ? c.power * c.viewZoom : c.power;
    const int area = int(60 / total);
    // For a total of 3 the piece is 60 / 3 = 20 pixels, starting at 50 - 10 = 40 and 40 - 10 = 30.
    // For 1.1 it is 54.5, cut to 54, starting at 23 and 13. The pieces of all rows lie inside the
    // 100 x 80 image, so no shifting at the borders disturbs the comparison.
    const int sx = 50 - area / 2, sy = 40 - area / 2;
    QImage expected(60, 60, QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter dc(&expected);
    switch (c.routine) {
      case Routine::Replicated:
        imaging::DrawBitmapEnlargedReplicated(&dc, 0, 0, 60, 60, section, sx, sy, area, area, 1,
                                              imaging::ExposureWarnings{0, 0, 1, 254}, nullptr);
        break;
      case Routine::Linear:
        imaging::DrawBitmapEnlargedLinear(&dc, 0, 0, 60, 60, section, sx, sy, area, area, 1,
                                          nullptr);
        break;
      case Routine::Cubic:
        imaging::DrawBitmapEnlargedCubic(&dc, 0, 0, 60, 60, section, sx, sy, area, area, 1,
                                         nullptr);
        break;
    }
    dc.end();
    // Everything inside the one-pixel frame.
    for (int y = 1; y < 59; ++y)
      for (int x = 1; x < 59; ++x)
        ASSERT_EQ(shot.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    // The frame itself is black, which is why the loop leaves out the outermost pixels.
    EXPECT_EQ(shot.pixel(0, 30), qRgb(0, 0, 0));
  }
}

TEST(Magnifier, ThePieceStaysInsideTheImageAndASmallImageIsCentred) {
  auto image = PatternImage(100, 80);
  Magnifier m;
  m.Size(40, 40);
  m.Set(plugins::WM_MAGNIFY_SET_ROUND, 0);
  m.Set(plugins::WM_MAGNIFY_SET_RELATIVE, 0);
  m.Power(1.0);
  m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(image.get()));
  // Near the bottom-right corner: the piece is the last 40 x 40 pixels.
  m.Point(99, 79);
  const QImage corner = m.window->Render();
  // At power 1 the piece is 40 x 40 and starts no later than 100 - 40 = 60 and 80 - 40 = 40. Pixel
  // 38 is then 60 + 38 = 98 across and 40 + 38 = 78 down. The samples at 1 and 38 keep clear of
  // the frame.
  EXPECT_EQ(corner.pixel(38, 38), PatternPixel(98, 78));
  EXPECT_EQ(corner.pixel(1, 1), PatternPixel(61, 41));
  // Near the top-left corner the piece starts at 0.
  m.Point(3, 2);
  EXPECT_EQ(m.window->Render().pixel(1, 1), PatternPixel(1, 1));

  // An image smaller than the piece shows whole at the power, centred on black.
  m.Power(2.0);
  auto small = PatternImage(10, 6);
  m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(small.get()));
  const QImage centred = m.window->Render();
  // At power 2 the 10 x 6 image takes 20 x 12 pixels, starting at (40 - 20) / 2 = 10 and (40 - 12)
  // / 2 = 14. It covers columns 10 to 29 and rows 14 to 25; the two black samples lie one pixel
  // outside.
  EXPECT_EQ(centred.pixel(10, 14), PatternPixel(0, 0));
  EXPECT_EQ(centred.pixel(29, 25), PatternPixel(9, 5));
  EXPECT_EQ(centred.pixel(9, 20), qRgb(0, 0, 0));
  EXPECT_EQ(centred.pixel(20, 13), qRgb(0, 0, 0));
}

TEST(Magnifier, FollowsThePointerOverTheViewWithThePointerHidden) {
  RecordingHost host(200, 160);
  auto* view = new ImageView(&host);
  view->SetImage(PatternImage(400, 300));
  view->SetZoom(2.0);
  // Read after SetZoom, because zooming may move the scroll position to keep the window's centre
  // in place.
  const POINT scroll = view->GetScrollPos();
  plugins::MagnifierSettings settings;
  settings.size = 50;
  view->SetMagnifierSettings(settings);
  view->ShowMagnifier(true);
  SendMouse(view, QEvent::MouseMove, QPoint(70, 40), Qt::NoButton, Qt::NoButton);
  const MagnifyWindow::State& state = view->GetMagnifier()->GetState();
  // Window to image: add the scroll position, then divide by the zoom of 2.
  EXPECT_EQ(state.centre.x, (70 + scroll.x) / 2);
  EXPECT_EQ(state.centre.y, (40 + scroll.y) / 2);
  EXPECT_EQ(state.viewZoom, 2.0);
  // The window is centred on the pointer: 70 - 25 = 45 and 40 - 25 = 15 for a size of 50.
  EXPECT_EQ(view->GetMagnifier()->geometry(), QRect(45, 15, 50, 50));
  EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
  view->ShowMagnifier(false);
  EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
}

// ---- the navigator ---------------------------------------------------------------------------

struct Navigator {
  RecordingHost host{300, 300};
  SurveyWindow* window = plugins::CreateSurveyWindow(&host, true);

  void Set(UINT msg, LPARAM value) { window->SendMessage(msg, 0, value); }
  void View(double zoom, POINT scroll, POINT range) {
    Set(plugins::WM_SURVEY_SET_ZOOM, LPARAM(&zoom));
    Set(plugins::WM_SURVEY_SET_SCROLL_POS, LPARAM(&scroll));
    Set(plugins::WM_SURVEY_SET_SCROLL_RANGE, LPARAM(&range));
  }
};

TEST(Navigator, TheVisibleAreaFollowsZoomScrollAndRange) {
  struct Case {
    double zoom;
    POINT scroll, range;
    double left, top, right, bottom;
  };
  // First row: the 400 x 300 image at 0.5 is 200 x 150. Less the range of 100 by 50, 100 x 100 of
  // it is visible. Scroll 20 is 20 / 200 = 0.1, and the visible 100 / 200 = 0.5 puts the right
  // side at 0.6. A range of 0 means that the whole image shows.
  const Case cases[] = {
      {0.5, {20, 10}, {100, 50}, 0.1, 10 / 0.5 / 300, 0.6, 10 / 0.5 / 300 + 200.0 / 300},
      {1.0, {0, 0}, {0, 0}, 0, 0, 1, 1},
      {2.0, {400, 300}, {400, 300}, 0.5, 0.5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Navigator n;
    SIZE size{400, 300};
    n.Set(plugins::WM_SURVEY_SET_SIZE, LPARAM(&size));
    n.View(c.zoom, c.scroll, c.range);
    const SurveyWindow::Fractions f = n.window->GetFractions();
    ASSERT_TRUE(f.valid);
    EXPECT_DOUBLE_EQ(f.left, c.left);
    EXPECT_DOUBLE_EQ(f.top, c.top);
    EXPECT_DOUBLE_EQ(f.right, c.right);
    EXPECT_DOUBLE_EQ(f.bottom, c.bottom);
  }
}

TEST(Navigator, TheMarkerIsInvertedOverThePicture) {
  Navigator n;
  imaging::Dib dib;
  dib.Create(400, 300, 24);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) dib.SetPixel24(x, y, 0x102030);
  n.Set(plugins::WM_SURVEY_SET_DIB, LPARAM(&dib));
  // Shaped to the picture: the longer side keeps the window's 200 pixels.
  EXPECT_EQ(n.window->size(), QSize(200, 150));
  n.View(0.5, POINT{20, 10}, POINT{100, 50});
  const QRect marker = n.window->GetMarkerRect();
  // At 0.5 the zoomed picture is as large as this window, so the marker starts at the scroll
  // position and is 100 x 100. The two-point QRect includes its last point, hence 119 and 109.
  EXPECT_EQ(marker, QRect(QPoint(20, 10), QPoint(119, 109)));
  const QImage shot = n.window->Render();
  const QRgb inverted = qRgb(0xFF - 0x10, 0xFF - 0x20, 0xFF - 0x30);
  // Two samples on the outline are inverted, while (60, 60) inside it and (5, 5) outside keep the
  // picture's colour: the marker is a frame, not a filled area.
  EXPECT_EQ(shot.pixel(marker.left(), 60), inverted);
  EXPECT_EQ(shot.pixel(60, marker.top()), inverted);
  EXPECT_EQ(shot.pixel(60, 60), qRgb(0x10, 0x20, 0x30));
  EXPECT_EQ(shot.pixel(5, 5), qRgb(0x10, 0x20, 0x30));
}

TEST(Navigator, WithoutAPictureItIsGreyWithoutMarker) {
  Navigator n;
  SIZE size{400, 300};
  // The size is known and the range is not empty, so a marker could be worked out. It must still
  // not be drawn, because there is no picture.
  n.Set(plugins::WM_SURVEY_SET_SIZE, LPARAM(&size));
  n.View(1.0, POINT{10, 10}, POINT{200, 100});
  const QImage shot = n.window->Render();
  const QRgb grey = shot.pixel(0, 0);
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ASSERT_EQ(shot.pixel(x, y), grey) << x << "," << y;
  // The grey comes from the window's palette, so the expected value follows the style in use
  // instead of being a fixed number.
  EXPECT_EQ(grey, n.window->palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
}

TEST(Navigator, DraggingScrollsTheViewToThePositionItAccepts) {
  RecordingHost host(100, 100);
  auto* view = new ImageView(&host);
  view->SetImage(PatternImage(400, 300));
  view->SetZoom(1.0);
  view->ShowNavigator(0);
  SurveyWindow* navigator = view->GetNavigator();
  ASSERT_NE(navigator, nullptr);
  ASSERT_EQ(navigator->size(), QSize(200, 150));
  // The thumbnail is made on a thread, so the marker is looked at only once it has arrived.
  ASSERT_TRUE(WaitFor([&] { return navigator->HasThumbnail(); }));
  // The view shows 100 x 100 of 400 x 300: a marker of 50 x 50 at the corner.
  EXPECT_EQ(navigator->GetMarkerRect(), QRect(0, 0, 50, 50));

  SendMouse(navigator, QEvent::MouseButtonPress, QPoint(100, 75), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(navigator->IsDragging());
  // The marker's centre goes under the pointer: its corner at (75, 50) of 200 x 150.
  EXPECT_EQ(view->GetScrollPos().x, 150);
  EXPECT_EQ(view->GetScrollPos().y, 100);
  EXPECT_EQ(navigator->GetMarkerRect(), QRect(75, 50, 50, 50));
  // Past the end the view keeps to its range, and the navigator shows where it went.
  SendMouse(navigator, QEvent::MouseMove, QPoint(190, 140), Qt::NoButton, Qt::LeftButton);
  // The corner would be at (165, 115), which asks for 330 and 230. The view stops at 400 - 100 =
  // 300 and 300 - 100 = 200, and the marker is set back to (150, 100) to match.
  EXPECT_EQ(view->GetScrollPos().x, 300);
  EXPECT_EQ(view->GetScrollPos().y, 200);
  EXPECT_EQ(navigator->GetMarkerRect(), QRect(150, 100, 50, 50));
  SendMouse(navigator, QEvent::MouseButtonRelease, QPoint(190, 140), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(navigator->IsDragging());
  // Without the drive-the-view flag only the navigator moves.
  navigator->SendMessage(plugins::WM_SURVEY_SET_DRIVE_VIEW, 0, 0);
  SendMouse(navigator, QEvent::MouseButtonPress, QPoint(25, 25), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(view->GetScrollPos().x, 300);
  // Pointer (25, 25) less half the marker gives (0, 0). The view's position above stays at 300, so
  // from here on the two no longer agree.
  EXPECT_EQ(navigator->GetMarkerRect(), QRect(0, 0, 50, 50));
}

TEST(Navigator, AThumbnailFromTheThreadEqualsOneMadeAtOnce) {
  // Declared before the navigators, so it is destroyed after them and outlives a thumbnail still
  // being made from it. The other thread tests below keep the same order.
  const plugins::OwnedBitmap section = MakeSection(400, 300);
  Navigator now, later;
  now.Set(plugins::WM_SURVEY_SET_BITMAP, LPARAM(section.get()));
  later.Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, LPARAM(section.get()));
  ASSERT_TRUE(WaitFor([&] { return later.window->HasThumbnail(); }));
  EXPECT_EQ(now.window->Render(), later.window->Render());
  // The filter-5 reduction of the bitmap to the window's size.
  imaging::Dib source;
  source.FromBitmap(section.get());
  // ResampleDib returns a raw pointer, and the unique_ptr takes it over to free it.
  std::unique_ptr<imaging::Dib> small(
      imaging::ResampleDib(&source, 200, 150, imaging::kFilterLanczos3));
  ASSERT_NE(small, nullptr);
  BYTE bgr[3];
  small->GetPixelColor(77, 33, bgr);
  // GetPixelColor fills the array as blue, green, red, so the order is turned round for qRgb.
  EXPECT_EQ(now.window->Render().pixel(77, 33), qRgb(bgr[2], bgr[1], bgr[0]));
}

TEST(Navigator, ClearingTheBitmapDuringAThumbnailWaitsForTheThread) {
  // Six million pixels make it likely that the thread is still at work when the next message
  // arrives.
  const plugins::OwnedBitmap big = MakeSection(3000, 2000);
  Navigator n;
  n.Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, LPARAM(big.get()));
  n.Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, 0);
  // Asked straight after the message, with no waiting: the call that clears the bitmap has to come
  // back with the thread already ended.
  EXPECT_FALSE(SurveyWindow::IsThumbnailThreadRunning());
  // Whatever the thread had finished stays out of the window.
  QApplication::processEvents();
  // A result posted just before the stop may still be queued for this window. The event loop gets
  // time to deliver it, and the window must then turn it away.
  QTest::qWait(30);
  EXPECT_FALSE(n.window->HasThumbnail());
  const QImage shot = n.window->Render();
  // Opposite corners of equal colour stand for the plain fill of a window without a picture.
  EXPECT_EQ(shot.pixel(10, 10), shot.pixel(shot.width() - 1, shot.height() - 1));
}

TEST(Navigator, TwoNavigatorsShareOneThread) {
  const plugins::OwnedBitmap big = MakeSection(2000, 1500);
  Navigator a, b;
  // The counter belongs to the class and runs on through the program, so the test compares against
  // its value at the start.
  const int before = SurveyWindow::ThumbnailThreadsStarted();
  a.Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, LPARAM(big.get()));
  // The second job stops the first: one thread at a time for the whole program.
  b.Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, LPARAM(big.get()));
  EXPECT_EQ(SurveyWindow::ThumbnailThreadsStarted(), before + 2);
  ASSERT_TRUE(WaitFor([&] { return b.window->HasThumbnail(); }));
  // The picture can arrive a moment before the thread has quite ended, hence the short wait before
  // asking.
  QTest::qWait(20);
  EXPECT_FALSE(SurveyWindow::IsThumbnailThreadRunning());
  // The first one's picture came back only if it was done before it was stopped.
  a.Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, LPARAM(big.get()));
  // Being stopped leaves the first navigator usable: a new job for the same bitmap runs to its
  // end.
  ASSERT_TRUE(WaitFor([&] { return a.window->HasThumbnail(); }));
}

TEST(Navigator, DestroyedDuringItsThumbnail) {
  const plugins::OwnedBitmap big = MakeSection(3000, 2000);
  for (int i = 0; i < 3; ++i) {
    auto* n = new Navigator;
    n->Set(plugins::WM_SURVEY_SET_BITMAP_ASYNC, LPARAM(big.get()));
    // The middle round waits 5 ms, so the thread is caught at another stage than in the rounds
    // that delete at once.
    if (i == 1) QTest::qWait(5);
    delete n;
    // Deleting the navigator destroys its host and the window, and this must not return while the
    // thread still runs. The events processed afterwards would bring out a late result addressed
    // to the window that is gone.
    EXPECT_FALSE(SurveyWindow::IsThumbnailThreadRunning());
    QApplication::processEvents();
  }
}

TEST(Navigator, AViewWithoutImageClearsIt) {
  RecordingHost host(100, 100);
  auto* view = new ImageView(&host);
  view->SetImage(PatternImage(400, 300));
  view->ShowNavigator(0);
  SurveyWindow* navigator = view->GetNavigator();
  // There has to be a finished thumbnail first, otherwise the check below would hold without any
  // clearing.
  ASSERT_TRUE(WaitFor([&] { return navigator->HasThumbnail(); }));
  view->SetImage(nullptr);
  EXPECT_FALSE(navigator->HasThumbnail());
  EXPECT_FALSE(navigator->GetFractions().valid);
}

// ---- vector pages ------------------------------------------------------------------------------

class VectorCompanions : public ::testing::Test {
 protected:
  // Sets up a plug-in manager whose decoder answers from script_. The manager and the script are
  // registered through static functions, so they are shared beyond this fixture until the
  // destructor takes them out.
  VectorCompanions() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.AddPlugIn(std::make_unique<ScriptedDecoder>(&manager_));
    Image::SetPlugInManager(&manager_);
    SetDecoderScript(&script_);
  }
  ~VectorCompanions() override {
    // The destructor's body runs before the members are destroyed, so the static pointers are
    // reset while the manager and the script still exist.
    Image::SetPlugInManager(nullptr);
    SetDecoderScript(nullptr);
  }

  // A page whose left half is red and right half blue, of the given size.
  std::shared_ptr<Image> VectorImage(int width, int height) {
    script_.width = width;
    script_.height = height;
    // The halves meet at width / 2. An odd width would leave one column at the right without
    // colour; the tests use even ones.
    const std::string w = std::to_string(width), h = std::to_string(height),
                      half = std::to_string(width / 2);
    script_.svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + w + "' height='" + h +
                  "'><rect width='" + half + "' height='" + h + "' fill='#ff0000'/><rect x='" +
                  half + "' width='" + half + "' height='" + h + "' fill='#0000ff'/></svg>";
    auto image = std::make_shared<Image>("", bytes_, sizeof bytes_);
    plugins::DecodeParams p;
    // With 0 the page stays a vector picture instead of being rendered to a bitmap, which the
    // metafile check below confirms.
    p.renderVector = 0;
    // EXPECT_ is needed here: the ASSERT_ macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(image->DecodePage(p));
    EXPECT_NE(image->GetPageMetafile(), nullptr);
    return image;
  }

  // The order matters: the manager is built with the address of store_, so store_ must be built
  // before it and destroyed after it.
  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
  DecoderScript script_;
  // The images get the address of these bytes, and as a member they last as long as the test body.
  const uint8_t bytes_[4] = {1, 2, 3, 4};
};

TEST_F(VectorCompanions, TheMagnifierPlaysThePieceOfAVectorPage) {
  auto image = VectorImage(100, 80);
  Magnifier m;
  m.Size(40, 40);
  m.Set(plugins::WM_MAGNIFY_SET_ROUND, 0);
  m.Set(plugins::WM_MAGNIFY_SET_RELATIVE, 0);
  m.Power(4.0);
  m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(image.get()));
  // Ten pixels across the border of the halves at x 50: red left of it, blue right.
  m.Point(50, 40);
  const QImage shot = m.window->Render();
  // The ten pixels run from 45 to 55, four window pixels each, so the border falls on window
  // column 20. Column 5 is about 46 in the page and column 34 about 53.
  EXPECT_EQ(shot.pixel(5, 20), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(34, 20), qRgb(0, 0, 255));
}

TEST_F(VectorCompanions, AHugeVectorPageAtAHighPowerRendersOnlyThePiece) {
  // At power 16 the smaller page would be 960000 pixels on a side, far too many to draw whole. The
  // larger, 1 << 27 times 16, is 1 << 31, one more than a 32-bit int can hold.
  for (const int side : {60000, 1 << 27}) {
    SCOPED_TRACE(side);
    auto image = VectorImage(side, side);
    Magnifier m;
    m.Size(60, 60);
    m.Set(plugins::WM_MAGNIFY_SET_RELATIVE, 0);
    m.Power(16.0);
    m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(image.get()));
    m.Point(side / 4, side / 2);
    const QImage shot = m.window->Render();
    // Coming back with a picture of the window's size is all that is asked; less than four page
    // pixels fit across it.
    EXPECT_EQ(shot.size(), QSize(60, 60));
  }
}

// Vector pages come from decoders: what they hand over is read as hostile.
TEST_F(VectorCompanions, HostilePicturesShowNothingOrWhatTheyCan) {
  // An empty text, one that is no markup, a tag that breaks off, sizes that are huge, negative or
  // beyond an int, and nested entities that expand to 3 x 1000 characters.
  const char* const pictures[] = {
      "",
      "not a picture at all",
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'><rect width='40'",
      "<svg xmlns='http://www.w3.org/2000/svg' width='999999999' height='1'/>",
      "<svg xmlns='http://www.w3.org/2000/svg' width='-5' height='-5'/>",
      "<svg xmlns='http://www.w3.org/2000/svg' width='1e300' height='1e300'/>",
      "<?xml version='1.0'?><!DOCTYPE s [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;"
      "&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]><svg>&c;&c;&c;</svg>",
  };
  for (const char* svg : pictures) {
    SCOPED_TRACE(svg);
    Navigator n;
    plugins::VectorPicture picture{svg};
    n.Set(plugins::WM_SURVEY_SET_METAFILE, LPARAM(&picture));
    n.View(1.0, POINT{0, 0}, POINT{0, 0});
    // What is drawn is left open. The test asks that rendering returns and that the picture has
    // the window's size.
    EXPECT_EQ(n.window->Render().size(), n.window->size());

    script_.width = 500;
    script_.height = 400;
    // The empty entry reaches the decoder as a single space; the navigator above gets it as it
    // stands.
    script_.svg = svg[0] ? svg : " ";
    Image image("", bytes_, sizeof bytes_);
    plugins::DecodeParams p;
    p.renderVector = 0;
    // The result is ignored on purpose: decoding may fail for these texts, and the magnifier has
    // to cope with the image either way.
    image.DecodePage(p);
    Magnifier m;
    m.Size(50, 50);
    m.Power(8.0);
    m.Point(250, 200);
    // The magnifier gets a plain address. The image is declared before it and so is destroyed
    // after it.
    m.Set(plugins::WM_MAGNIFY_SET_IMAGE, LPARAM(&image));
    EXPECT_EQ(m.window->Render().size(), QSize(50, 50));
  }
}

TEST_F(VectorCompanions, TheNavigatorShowsTheViewsVectorPage) {
  RecordingHost host(100, 100);
  auto* view = new ImageView(&host);
  // The navigator is opened before there is an image, so the vector page can reach it only through
  // the view's SetImage.
  view->ShowNavigator(0);
  SurveyWindow* navigator = view->GetNavigator();
  view->SetImage(VectorImage(200, 100));
  ASSERT_EQ(navigator->GetImageSize().cx, 200);
  ASSERT_EQ(navigator->GetImageSize().cy, 100);
  // At 200 x 100 one window pixel is one page pixel, so columns 50 and 150 lie in the middle of
  // the red and the blue half.
  navigator->resize(200, 100);
  const QImage shot = navigator->Render();
  EXPECT_EQ(shot.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(150, 50), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace picora::test
