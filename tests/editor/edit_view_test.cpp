#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "edit_view_fixture.h"
#include "editor/tools/edit_view_tool.h"
#include "editor/views/edit_dib_view.h"
#include "qt_environment.h"
#include "ui/draw.h"

namespace editor {
namespace {

const auto* const kQt = picora::test::AddQtEnvironment();

using test::Entry;
using test::Log;
using test::Mouse;
using test::Pixels;

// A picture whose every pixel differs from its neighbours', in the colours `seed` picks.
std::unique_ptr<imaging::Dib> Pattern(int w, int h, int seed) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = dib->RowFromTop(y) + 3 * x;
      p[0] = BYTE(x * 7 + seed), p[1] = BYTE(y * 5 + seed * 3), p[2] = BYTE((x ^ y) + seed);
    }
  return dib;
}

// Records the tool slots into the shared log and answers what it is told to.
class RecordingTool : public CEditViewTool {
 public:
  explicit RecordingTool(Log* l, int a = 0) : log(l), answer(a) {}
  int OnButtonDown(UINT flags, int x, int y) override {
    log->push_back(Entry("tool down", flags, x, y));
    return answer;
  }
  int OnButtonUp(UINT flags, int x, int y) override {
    log->push_back(Entry("tool up", flags, x, y));
    return answer;
  }
  int OnDoubleClick(UINT flags, int x, int y) override {
    log->push_back(Entry("tool dbl", flags, x, y));
    return answer;
  }
  int OnMouseMove(UINT flags, int x, int y) override {
    log->push_back(Entry("tool move", flags, x, y));
    return answer;
  }
  Log* log;
  int answer;
};

// The layer view's own handling, seen through the tracker it hands the left button to.
class RecordingTracker : public CLayerInput {
 public:
  explicit RecordingTracker(Log* l) : log(l) {}
  void OnButtonDown(UINT flags, int x, int y) override {
    log->push_back(Entry("base down", flags, x, y));
  }
  void OnMouseMove(UINT flags, int x, int y) override {
    log->push_back(Entry("base move", flags, x, y));
  }
  void OnButtonUp(UINT flags, int x, int y) override {
    log->push_back(Entry("base up", flags, x, y));
  }
  void OnDoubleClick(UINT flags, int x, int y) override {
    log->push_back(Entry("base dbl", flags, x, y));
  }
  void OnKeyDown(UINT, UINT, UINT) override {}
  Log* log;
};

// ---- mouse routing -------------------------------------------------------------------------

struct RouteCase {
  const char* name;
  std::function<void(QWidget*)> send;
  Log withTool;      // tool answering 0
  Log toolConsumes;  // tool answering 1
  bool capturedAfter;
};

TEST(EditViewMouse, EachEventReachesToolHostAndBaseInOrder) {
  using E = QEvent;
  const RouteCase cases[] = {
      {"left down",
       [](QWidget* v) { Mouse(v, E::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 50, 60); },
       {"tool down 1 50,60", "host down 1 50,60", "base down 1 50,60"},
       {"tool down 1 50,60"},
       true},
      {"right down",
       [](QWidget* v) { Mouse(v, E::MouseButtonPress, Qt::RightButton, Qt::RightButton, 50, 60); },
       {"tool down 2 50,60", "host down 2 50,60"},
       {"tool down 2 50,60"},
       true},
      {"left up",
       [](QWidget* v) { Mouse(v, E::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 51, 61); },
       {"tool up 0 51,61", "host up 1 51,61", "base up 0 51,61"},
       {"tool up 0 51,61"},
       false},
      // The right button up is the tool's never.
      {"right up",
       [](QWidget* v) { Mouse(v, E::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 51, 61); },
       {"host up 2 51,61"},
       {"host up 2 51,61"},
       false},
      {"left double-click",
       [](QWidget* v) { Mouse(v, E::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 52, 62); },
       {"tool dbl 1 52,62", "host down 1 52,62", "host up 1 52,62", "base dbl 1 52,62"},
       {"tool dbl 1 52,62"},
       false},
      // The window does nothing of its own with it: no pan starts.
      {"right double-click",
       [](QWidget* v) {
         Mouse(v, E::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, 52, 62);
       },
       {"host down 2 52,62", "host up 2 52,62"},
       {"host down 2 52,62", "host up 2 52,62"},
       false},
      // With a tool installed the host hears no cursor update.
      {"move",
       [](QWidget* v) { Mouse(v, E::MouseMove, Qt::NoButton, Qt::NoButton, 53, 63); },
       {"tool move 0 53,63", "base move 0 53,63"},
       {"tool move 0 53,63"},
       false},
  };
  auto image = Pattern(800, 600, 1);
  for (const RouteCase& c : cases) {
    for (int answer : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (answer ? ", tool consumes" : ""));
      Log log;
      test::RecordingHost host(&log);
      test::RecordingManager manager(&host);
      RecordingTracker tracker(&log);
      RecordingTool tool(&log, answer);
      test::ViewWindow w;
      w.view->SetImage(image.get(), false);
      w.view->SetManager(&manager);
      w.view->SetForwardToHost(1);
      w.view->SetLayerTracker(&tracker);
      // The base's handlers run with the tool switch on whatever it is outside them.
      w.view->SetToolEnabled(false);
      ASSERT_EQ(w.view->SetTool(&tool), 0);
      c.send(w.view);
      EXPECT_EQ(log, answer ? c.toolConsumes : c.withTool);
      EXPECT_FALSE(w.view->IsToolEnabled());
      if (!answer && c.capturedAfter) {
        EXPECT_TRUE(w.view->HasMouseCapture());
      }
      if (!c.capturedAfter) {
        EXPECT_FALSE(w.view->HasMouseCapture());
      }
      w.view->SetTool(nullptr);
    }
  }
}

TEST(EditViewMouse, HostHearsNothingUnlessForwarded) {
  Log log;
  test::RecordingHost host(&log);
  test::RecordingManager manager(&host);
  test::ViewWindow w;
  auto image = Pattern(800, 600, 1);
  w.view->SetImage(image.get(), false);
  w.view->SetManager(&manager);
  test::Drag(w.view, Qt::LeftButton, 100, 100, 140, 120);
  test::Drag(w.view, Qt::RightButton, 100, 100, 140, 120);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(host.cursorRequests, 0);
}

TEST(EditViewMouse, CursorUpdatesOnlyForChangedMovesWithoutTool) {
  Log log;
  test::RecordingHost host(&log);
  test::RecordingManager manager(&host);
  test::ViewWindow w;
  w.view->SetManager(&manager);
  w.view->SetForwardToHost(1);
  // Called directly, a repeated move reaches the view again; a real one never would.
  w.view->OnMouseMove(0, 10, 10);
  w.view->OnMouseMove(0, 10, 10);
  w.view->OnMouseMove(0, 11, 10);
  w.view->OnMouseMove(MK_LBUTTON, 11, 10);
  EXPECT_EQ(log, (Log{"host cursor 0 10,10", "host cursor 0 11,10", "host cursor 1 11,10"}));
  // A move through the window asks the host about the cursor too, inside the client area.
  Mouse(w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 30, 40);
  EXPECT_EQ(host.cursorRequests, 1);
  EXPECT_EQ(host.lastHitTest, HTCLIENT);
  EXPECT_EQ(host.lastMessage, kCursorRequestMessage);

  log.clear();
  CEditViewTool tool;  // the base tool consumes nothing
  w.view->SetTool(&tool);
  w.view->OnMouseMove(0, 20, 20);
  w.view->OnMouseMove(0, 21, 20);
  EXPECT_TRUE(log.empty());
  // With a tool that leaves the cursor alone, the view shows the arrow; the host is not asked.
  w.view->setCursor(Qt::CrossCursor);
  Mouse(w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 31, 40);
  EXPECT_EQ(host.cursorRequests, 1);
  EXPECT_EQ(w.view->cursor().shape(), Qt::ArrowCursor);
  w.view->SetTool(nullptr);
}

TEST(EditViewMouse, ToolTakingTheButtonKeepsTheViewFromPanning) {
  auto image = Pattern(1200, 900, 2);
  for (int answer : {0, 1}) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      SCOPED_TRACE(std::to_string(answer) + (button == Qt::LeftButton ? " left" : " right"));
      Log log;
      RecordingTool tool(&log, answer);
      test::ViewWindow w;
      w.view->SetImage(image.get(), false);
      w.view->SetTool(&tool);
      const POINT before = w.view->GetScrollPosition();
      // Moves answered 0: only the press decides.
      tool.answer = answer;
      Mouse(w.view, QEvent::MouseButtonPress, button, button, 200, 200);
      tool.answer = 0;
      Mouse(w.view, QEvent::MouseMove, Qt::NoButton, button, 170, 180);
      Mouse(w.view, QEvent::MouseButtonRelease, button, Qt::NoButton, 170, 180);
      const POINT after = w.view->GetScrollPosition();
      if (answer)
        EXPECT_EQ(after, before);
      else
        EXPECT_EQ(after, (POINT{before.x + 30, before.y + 20}));
      w.view->SetTool(nullptr);
    }
  }
}

// ---- results -------------------------------------------------------------------------------

// A plain layer view of the same size showing `dib` at `num`:`den`, centred.
QImage PlainPixels(imaging::Dib* dib, int num, int den, int w = 400, int h = 300) {
  QWidget top;
  top.resize(w, h);
  auto* plain = new CLayerView(&top);
  plain->setGeometry(0, 0, w, h);
  plain->SetShowScrollBars(false);
  plain->SetZoom(num, den, false);
  plain->SetImage(dib, false);
  top.show();
  return Pixels(plain);
}

TEST(EditViewResult, RemovingTheResultShowsThePlainImage) {
  auto image = Pattern(300, 200, 3);
  auto* result = Pattern(300, 200, 90).release();
  test::ViewWindow w;
  w.view->SetShowScrollBars(false);
  w.view->SetImage(image.get(), false);
  const QImage plain = Pixels(w.view);
  EXPECT_EQ(plain, PlainPixels(image.get(), 1, 1));
  w.view->SetResultImage(result, 1, 1, 1, 1);
  EXPECT_TRUE(w.view->HasResult());
  EXPECT_NE(Pixels(w.view), plain);
  w.view->SetResultImage(nullptr, 0, 0, 0, 1);  // deletes the owned result
  EXPECT_FALSE(w.view->HasResult());
  EXPECT_EQ(Pixels(w.view), plain);
}

TEST(EditViewResult, FullResultPaintsAsTheResultDrawnDirectly) {
  struct Case {
    const char* name;
    int imageW, imageH;  // the image
    int resultW, resultH;
    int atImageScale;
    int viewNum, viewDen;    // the view's zoom when the result is set
    int ratioNum, ratioDen;  // SetResultRatio; 0 : 0 never set
    int plainNum, plainDen;  // the zoom a plain view shows the result at
    int depth;
  };
  const Case cases[] = {
      {"full width at image scale", 300, 200, 300, 200, 1, 1, 1, 0, 0, 1, 1, 24},
      {"full width at image scale, zoomed out", 600, 400, 600, 400, 1, 1, 2, 0, 0, 1, 2, 24},
      {"full width at image scale, zoomed in", 150, 100, 150, 100, 1, 2, 1, 0, 0, 2, 1, 24},
      {"reduced scale at 1:3", 900, 600, 300, 200, 0, 1, 3, 1, 3, 1, 1, 24},
      {"64-bit result", 300, 200, 300, 200, 1, 1, 1, 0, 0, 1, 1, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Pattern(c.imageW, c.imageH, 4);
    auto result24 = Pattern(c.resultW, c.resultH, 77);
    std::unique_ptr<imaging::Dib> result;
    if (c.depth == 64) {
      result = test::Dib64(
          QImage(result24->bits, c.resultW, c.resultH, c.resultW * 3, QImage::Format_BGR888)
              .mirrored());
      ASSERT_EQ(result->GetBitCount(), 64);
    } else {
      result = std::move(result24);
    }
    test::ViewWindow w;
    w.view->SetShowScrollBars(false);
    w.view->SetZoom(c.viewNum, c.viewDen, false);
    w.view->SetImage(image.get(), false);
    if (c.ratioNum) w.view->SetResultRatio(c.ratioNum, c.ratioDen);
    w.view->SetResultImage(result.get(), 1, 1, c.atImageScale, 0);
    EXPECT_EQ(Pixels(w.view), PlainPixels(result.get(), c.plainNum, c.plainDen));
  }
}

TEST(EditViewResult, ReducedResultFollowsTheZoomEitherWay) {
  auto image = Pattern(900, 600, 5);
  auto result = Pattern(300, 200, 50);
  const QImage half = PlainPixels(result.get(), 1, 2);
  for (bool keeping : {false, true}) {
    SCOPED_TRACE(keeping ? "SetZoomKeepingResult" : "SetZoom");
    test::ViewWindow w;
    w.view->SetShowScrollBars(false);
    w.view->SetZoom(1, 3, false);
    w.view->SetImage(image.get(), false);
    w.view->SetResultRatio(1, 3);
    w.view->SetResultImage(result.get(), 1, 1, 0, 0);
    if (keeping)
      w.view->SetZoomKeepingResult(1, 6, false);
    else
      w.view->SetZoom(1, 6, false);
    EXPECT_EQ(Pixels(w.view), half);
  }
}

TEST(EditViewResult, ReducedResultWithoutRatioPaints) {
  // A result set at reduced scale before any ratio: drawn as if computed at 1 : 1.
  auto image = Pattern(900, 600, 6);
  auto result = Pattern(900, 600, 60);
  test::ViewWindow w;
  w.view->SetShowScrollBars(false);
  w.view->SetZoom(1, 3, false);
  w.view->SetImage(image.get(), false);
  w.view->SetResultImage(result.get(), 1, 1, 0, 0);
  EXPECT_EQ(Pixels(w.view), PlainPixels(result.get(), 1, 3));
}

TEST(EditViewResult, WiderResultStaysCentredOnTheImage) {
  auto image = Pattern(200, 100, 7);
  // Twice the image's width: left half red, right half blue.
  imaging::Dib wide;
  wide.Create(400, 100, 24);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) wide.SetPixel24(x, y, x < 200 ? 0xFF0000 : 0x0000FF);
  test::ViewWindow w;
  w.view->SetShowScrollBars(false);
  w.view->SetBackground(0x00FF00);  // green
  w.view->SetImage(image.get(), false);
  ASSERT_EQ(w.view->GetScrollPosition(), (POINT{-100, -100}));  // the image at 100..299
  w.view->SetResultScale(2.0, 1.0);
  w.view->SetResultImage(&wide, 1, 1, 1, 0);
  w.view->SetGeometryChanged(1);
  QImage shown = Pixels(w.view);
  // Centred where the image's centre is (client column 200): 0..199 red, 200..399 blue.
  EXPECT_EQ(shown.pixel(0, 150) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(199, 150) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(200, 150) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shown.pixel(399, 150) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shown.pixel(200, 50) & 0xFFFFFF, 0x00FF00u);  // above: background
  // A new result is no longer taken as of another size.
  w.view->SetResultImage(&wide, 1, 1, 1, 0);
  shown = Pixels(w.view);
  EXPECT_EQ(shown.pixel(99, 150) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shown.pixel(100, 150) & 0xFFFFFF, 0xFF0000u);
}

TEST(EditViewResult, LabelShowsOverTheResult) {
  auto image = Pattern(300, 200, 8);
  auto result = Pattern(300, 200, 80);
  test::ViewWindow w;
  w.view->SetShowScrollBars(false);
  w.view->SetImage(image.get(), false);
  w.view->SetResultImage(result.get(), 1, 1, 1, 0);
  const QImage bare = Pixels(w.view);
  w.view->SetLabel("之後");
  EXPECT_EQ(Pixels(w.view), bare);  // set, not shown
  w.view->ShowLabel(1);
  const QImage labelled = Pixels(w.view);
  const RECT client = w.view->ClientRect();
  const RECT box = w.view->MessageBoxRect(client, "之後");
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_NE(labelled.copy(ui::ToQRect(box)), bare.copy(ui::ToQRect(box)));
  // Outside the box the result is untouched.
  EXPECT_EQ(labelled.pixel(10, client.bottom - 10), bare.pixel(10, client.bottom - 10));
  w.view->ShowLabel(0);
  EXPECT_EQ(Pixels(w.view), bare);
}

// ---- scrolling, linking and the manager ----------------------------------------------------

struct PreviewBar {
  PreviewBar() {
    before.view->SetInPreviewBar(1);
    after.view->SetInPreviewBar(1);
    for (test::ViewWindow* w : {&before, &after}) {
      w->view->SetImage(image.get(), false);
      w->view->SetManager(&manager);
    }
    before.view->SetLinkedView(after.view);
    after.view->SetLinkedView(before.view);
    manager.calls.clear();
  }
  std::unique_ptr<imaging::Dib> image = Pattern(1600, 1200, 9);
  test::RecordingManager manager;
  test::ViewWindow before, after;
};

TEST(EditViewScroll, LinkedViewsScrollTogetherOnce) {
  PreviewBar bar;
  const POINT b0 = bar.before.view->GetScrollPosition(), a0 = bar.after.view->GetScrollPosition();
  bar.before.view->ScrollBy(30, 20);
  EXPECT_EQ(bar.before.view->GetScrollPosition(), (POINT{b0.x + 30, b0.y + 20}));
  EXPECT_EQ(bar.after.view->GetScrollPosition(), (POINT{a0.x + 30, a0.y + 20}));
  // Each preview-bar view asks for its own preview once.
  EXPECT_EQ(bar.manager.calls, (std::vector<std::string>{"refresh 0 1", "refresh 0 1"}));
  bar.manager.calls.clear();
  bar.after.view->ScrollBy(-10, -5);
  EXPECT_EQ(bar.before.view->GetScrollPosition(), (POINT{b0.x + 20, b0.y + 15}));
  EXPECT_EQ(bar.after.view->GetScrollPosition(), (POINT{a0.x + 20, a0.y + 15}));
  EXPECT_EQ(bar.manager.calls.size(), 2u);
  // Left out on request.
  bar.before.view->ScrollByLinked(5, 0, 0);
  EXPECT_EQ(bar.before.view->GetScrollPosition().x, b0.x + 25);
  EXPECT_EQ(bar.after.view->GetScrollPosition().x, a0.x + 20);
  // A drag pans both.
  test::Drag(bar.before.view, Qt::LeftButton, 200, 200, 180, 190);
  EXPECT_EQ(bar.before.view->GetScrollPosition(), (POINT{b0.x + 45, b0.y + 25}));
  EXPECT_EQ(bar.after.view->GetScrollPosition(), (POINT{a0.x + 40, a0.y + 25}));
}

TEST(EditViewScroll, SelfLinksAndRingsEnd) {
  auto image = Pattern(1600, 1200, 10);
  test::RecordingManager manager;
  test::ViewWindow a, b, c;
  for (test::ViewWindow* w : {&a, &b, &c}) {
    w->view->SetImage(image.get(), false);
    w->view->SetManager(&manager);
  }
  a.view->SetLinkedView(a.view);
  const POINT a0 = a.view->GetScrollPosition();
  a.view->ScrollBy(10, 0);
  EXPECT_EQ(a.view->GetScrollPosition().x, a0.x + 10);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"refresh 1 0"}));

  // a -> b -> c -> a: every scroll ends, and no view moves twice.
  manager.calls.clear();
  a.view->SetLinkedView(b.view);
  b.view->SetLinkedView(c.view);
  c.view->SetLinkedView(a.view);
  const POINT a1 = a.view->GetScrollPosition(), b1 = b.view->GetScrollPosition();
  a.view->ScrollBy(7, 3);
  EXPECT_EQ(a.view->GetScrollPosition(), (POINT{a1.x + 7, a1.y + 3}));
  EXPECT_EQ(b.view->GetScrollPosition(), (POINT{b1.x + 7, b1.y + 3}));
  EXPECT_LE(manager.calls.size(), 3u);
}

TEST(EditViewScroll, ManagerAskedOnScrollAndResizeOnlyWhenSet) {
  auto image = Pattern(1600, 1200, 11);
  test::ViewWindow w;
  w.view->SetImage(image.get(), false);
  // No manager: scrolling and resizing just happen.
  const POINT p0 = w.view->GetScrollPosition();
  w.view->ScrollBy(12, 8);
  EXPECT_EQ(w.view->GetScrollPosition(), (POINT{p0.x + 12, p0.y + 8}));
  w.view->resize(350, 250);
  QCoreApplication::processEvents();

  test::RecordingManager manager;
  w.view->SetManager(&manager);
  w.view->ScrollBy(1, 1);
  w.view->resize(380, 260);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"refresh 1 0", "update 1 1 0 0"}));
  // Without an image a resize asks for nothing.
  manager.calls.clear();
  w.view->SetImage(nullptr, false);
  w.view->resize(300, 200);
  EXPECT_TRUE(manager.calls.empty());
}

TEST(EditViewScroll, DeletedLinkedViewIsNotFollowed) {
  auto image = Pattern(1600, 1200, 12);
  test::ViewWindow a, c;
  a.view->SetImage(image.get(), false);
  {
    test::ViewWindow b;
    b.view->SetImage(image.get(), false);
    a.view->SetLinkedView(b.view);
    b.view->SetLinkedView(a.view);
    // A one-way link to the view that goes, and one from it.
    c.view->SetLinkedView(b.view);
  }
  EXPECT_EQ(a.view->GetLinkedView(), nullptr);
  EXPECT_EQ(c.view->GetLinkedView(), nullptr);
  a.view->ScrollBy(5, 5);  // asan: no use of the deleted view
  c.view->ScrollBy(5, 5);
  // Relinking leaves no stale back link: deleting the old target later touches nothing.
  {
    test::ViewWindow d;
    a.view->SetLinkedView(d.view);
    a.view->SetLinkedView(c.view);
  }
  EXPECT_EQ(a.view->GetLinkedView(), c.view);
}

}  // namespace
}  // namespace editor
