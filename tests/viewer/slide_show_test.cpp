// The slide-show engine away from any window of the program: the geometry and transition
// choice of a slide, its captions and sound, the twelve transitions' pixels, and the engine's
// steps driven by a clock of the test's own (the render thread is real).
#include "viewer/slideshow/slide_show.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/threads/thread_lib.h"
#include "slide_show_clock.h"
#include "test_env.h"
#include "viewer/slideshow/transitions.h"

namespace {

namespace fs = std::filesystem;
using viewer::CSlideShow;
using viewer::CSlideShowItem;

bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  return done();
}

bool Near(QRgb a, QColor b, int tolerance = 24) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

COLORREF Ref(QColor c) {
  return RGB(c.red(), c.green(), c.blue());
}

// ---------------------------------------------------------------- slide tables

TEST(SlideShowItem, FitsAndCentresPicturesAsTheTableSays) {
  struct Case {
    QSize picture;
    bool stretch;
    QRect expected;
  } cases[] = {
      {{400, 300}, false, {312, 234, 400, 300}},
      {{400, 300}, true, {0, 0, 1024, 768}},
      {{2000, 1000}, false, {0, 128, 1024, 512}},
      {{2000, 1000}, true, {0, 128, 1024, 512}},
  };
  const QRect area(0, 0, 1024, 768);
  for (const Case& c : cases) {
    QSize size = c.picture;
    if (c.stretch) size = CSlideShowItem::FitSize(1024, 768, size.width(), size.height());
    EXPECT_EQ(CSlideShowItem::CenterRect(area, size), c.expected) << c.picture.width();
  }
  // A zero side of the area leaves that side's factor at 1; nothing shrinks below a pixel.
  EXPECT_EQ(CSlideShowItem::FitSize(0, 150, 400, 300), QSize(200, 150));
  EXPECT_EQ(CSlideShowItem::FitSize(0, 0, 400, 300), QSize(400, 300));
  EXPECT_EQ(CSlideShowItem::FitSize(10, 1000, 4000, 10), QSize(10, 1));
}

TEST(SlideShowItem, ChoosesTransitionsFromItsListInTurn) {
  std::minstd_rand random(7);
  CSlideShowItem slide("x.jpg");
  EXPECT_EQ(slide.PeekTransition(), -1);  // an empty list has none
  slide.SetTransition(-1);
  EXPECT_EQ(slide.PeekTransition(), -1);
  EXPECT_EQ(slide.NextTransition(random), -1);
  slide.SetTransitions({4, 7, 9}, 1);
  std::vector<int> chosen;
  for (int i = 0; i < 4; ++i) chosen.push_back(slide.NextTransition(random));
  EXPECT_EQ(chosen, (std::vector<int>{9, 4, 7, 9}));
  // A start outside the list starts at some entry, then cycles from it.
  slide.SetTransitions({4, 7, 9}, 5);
  const std::vector<int> list{4, 7, 9};
  const auto first = std::find(list.begin(), list.end(), slide.NextTransition(random));
  ASSERT_NE(first, list.end());
  EXPECT_EQ(slide.PeekTransition(), *first);
  EXPECT_EQ(slide.NextTransition(random), list[std::size_t(first - list.begin() + 1) % 3]);
}

TEST(SlideShowItem, SideCarSoundIsAnsweredAndLeftOnDisk) {
  const fs::path folder = picora::test::MakeTempDir("slide_audio");
  std::ofstream(folder / "a.jpg") << "not decoded here";
  std::ofstream(folder / "a.wav") << "RIFF";
  std::ofstream(folder / "b.jpg") << "no sound beside it";
  {
    CSlideShowItem a((folder / "a.jpg").string());
    EXPECT_EQ(a.GetAudioFile(), (folder / "a.wav").string());
    CSlideShowItem b((folder / "b.jpg").string());
    EXPECT_EQ(b.GetAudioFile(), "");
    CSlideShowItem gone((folder / "gone.jpg").string());
    EXPECT_EQ(gone.GetAudioFile(), "");
  }
  EXPECT_TRUE(fs::exists(folder / "a.wav"));
}

// A slide drawn from a source without a picture shows its background and captions only.
struct NoPicture : viewer::CImageSrc {
  plugins::Image* GetImage() override { return nullptr; }
  void ReleaseImage(plugins::Image*) override {}
};

// The rows and columns where anything but the background was drawn.
QRect Inked(const QImage& image, QRgb background) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(SlideShowItem, HeaderHangsFromTheTopAndFooterEndsFiftyPixelsAboveTheBottom) {
  NoPicture source;
  const QString words = "one two three four five six seven eight nine ten eleven twelve";
  ui::LOGFONT font;
  font.lfHeight = -14;
  for (bool footer : {false, true}) {
    SCOPED_TRACE(footer);
    CSlideShowItem slide(&source);
    slide.background = RGB(0, 0, 0);
    if (footer) {
      slide.SetFooter(words.toStdString(), false, 0, 1);
      slide.SetFooterFont(font, RGB(255, 255, 255));
    } else {
      slide.SetHeader(words.toStdString(), false, 0, 1);
      slide.SetHeaderFont(font, RGB(255, 255, 255));
    }
    QImage image(200, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    slide.Render(image.rect(), painter, false);
    painter.end();
    const QRect ink = Inked(image, qRgb(0, 0, 0));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 189);
    EXPECT_GT(ink.height(), 30);  // wrapped into several lines
    if (footer) {
      EXPECT_LE(ink.bottom(), 300 - 50 - 1);
      EXPECT_GE(ink.bottom(), 300 - 50 - 8);
    } else {
      EXPECT_LE(ink.top(), 6);
    }
  }
}

// ---------------------------------------------------------------- transitions

struct Probe {
  QPoint blue;  // a point the new slide has reached at half way
  QPoint red;   // a point still showing the old one
};

TEST(SlideShowTransitions, EachEffectGoesFromTheOldSlideToTheNewThroughItsOwnRegions) {
  const QColor red(255, 0, 0), blue(0, 0, 255);
  QImage from(200, 100, QImage::Format_RGB32), to(200, 100, QImage::Format_RGB32);
  from.fill(red);
  to.fill(blue);
  const Probe probes[viewer::kTransitionCount] = {
      {{100, 50}, {5, 50}},   // Barn: the centre strip
      {{100, 2}, {100, 8}},   // Blinds: the top of each band
      {},                     // Fade: every pixel mixed
      {{10, 10}, {190, 90}},  // Inset: from the top-left corner
      {{100, 5}, {5, 5}},     // Iris: a cross from the centre
      {},                     // Pixelate: mixed under the blocks
      {{150, 50}, {50, 50}},  // Radial wipe: clockwise from twelve
      {{150, 50}, {50, 50}},  // Slide: the old slide moves out to the left
      {{2, 2}, {100, 50}},    // Spiral: the outer ring first
      {{100, 50}, {5, 50}},   // Stretch: opening from the centre line
      {{110, 5}, {90, 5}},    // Wheel: four spokes sweeping clockwise
      {{5, 5}, {5, 95}},      // Zigzag: the top rows first
  };
  for (int index = 0; index < viewer::kTransitionCount; ++index) {
    SCOPED_TRACE(viewer::TransitionTable()[index].kind);
    EXPECT_FALSE(viewer::TransitionName(index).empty());
    for (double progress : {0.0, 0.5, 1.0}) {
      QImage out(200, 100, QImage::Format_RGB32);
      out.fill(Qt::green);
      QPainter painter(&out);
      viewer::DrawTransition(index, painter, from, to, progress);
      painter.end();
      if (progress != 0.5) {
        const QColor all = progress == 0.0 ? red : blue;
        for (QPoint p : {QPoint(0, 0), QPoint(199, 99), QPoint(100, 50), QPoint(150, 20)})
          EXPECT_TRUE(Near(out.pixel(p), all)) << progress << " at " << p.x() << "," << p.y();
        continue;
      }
      if (probes[index].blue.isNull()) {
        for (QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(199, 99)})
          EXPECT_TRUE(Near(out.pixel(p), QColor(128, 0, 127), 40)) << p.x() << "," << p.y();
      } else {
        EXPECT_TRUE(Near(out.pixel(probes[index].blue), blue));
        EXPECT_TRUE(Near(out.pixel(probes[index].red), red));
      }
    }
  }
}

// ---------------------------------------------------------------- the engine

using viewer_test::TestTimers;

const QColor kColours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan};

class SlideShowEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { foundation::ThreadLib::Init(); }
  // A show of `count` slides of solid colours, each followed by `transition`.
  void Make(int count, int transition, int frames = 10, int delay = 3000) {
    auto timers = std::make_unique<TestTimers>(&clock);
    clocks = timers.get();
    show = std::make_unique<CSlideShow>(std::move(timers));
    for (int i = 0; i < count; ++i) {
      auto* slide = new CSlideShowItem(&noPicture);  // drawn as its background alone
      slide->background = Ref(kColours[i]);
      slide->SetTransition(transition);
      show->AddSlide(slide);
    }
    show->SetTransitionFrames(frames);
    show->SetDelay(delay);
  }
  void Start() {
    parent.resize(64, 48);
    ASSERT_TRUE(show->CreateChild(&parent, QRect(0, 0, 64, 48), 320));
    parent.show();
    show->show();
  }
  bool Ready() {
    return PumpUntil([&] { return show->IsFramesReady(); });
  }
  void Wait(int ms) { clock.now += ms; }
  void FireDelay() {
    ASSERT_GE(clock.delay, 0);
    Wait(clock.delay);
    clocks->onDelay();
  }
  void Tick(int ms) {
    Wait(ms);
    clocks->onFrame();
  }
  QRgb Centre() { return show->Frame().pixel(32, 24); }

  NoPicture noPicture;
  QWidget parent;
  TestTimers::State clock;
  TestTimers* clocks = nullptr;
  std::unique_ptr<CSlideShow> show;
};

TEST_F(SlideShowEngine, FramesAndDelaysAreClampedAndOrdersAreBuilt) {
  Make(5, 2);
  const int frames[][2] = {{0, 3}, {24, 24}, {30, 25}};
  for (auto [set, got] : frames) {
    show->SetTransitionFrames(set);
    EXPECT_EQ(show->GetTransitionFrames(), got);
  }
  show->SetTransitionFrames(10);
  show->SetDelay(100);
  EXPECT_EQ(show->GetDelay(), 550);
  show->SetTransitionFrames(25);
  show->SetDelay(1000);
  EXPECT_EQ(show->GetDelay(), 1300);

  show->SetOrder(0);
  ASSERT_TRUE(show->Restart());
  EXPECT_EQ(show->GetOrder(), (std::vector<unsigned>{0, 1, 2, 3, 4}));
  show->SetOrder(1);
  ASSERT_TRUE(show->Restart());
  EXPECT_EQ(show->GetOrder(), (std::vector<unsigned>{4, 3, 2, 1, 0}));
  EXPECT_EQ(show->CurrentSlide(), 4);
  show->SetOrder(2);
  ASSERT_TRUE(show->Restart());
  std::vector<unsigned> shuffled = show->GetOrder();
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, (std::vector<unsigned>{0, 1, 2, 3, 4}));
}

TEST_F(SlideShowEngine, SlidesWaitTheirBudgetThenStepThroughTheTransitionInItsTime) {
  Make(3, 2);  // fade, 10 frames: a step takes 550 ms
  Start();
  ASSERT_TRUE(show->IsRunning());
  EXPECT_EQ(clock.delay, 3000 - 550);
  EXPECT_TRUE(Near(Centre(), kColours[0]));
  ASSERT_TRUE(Ready());
  FireDelay();
  EXPECT_TRUE(show->IsTransitionRunning());
  EXPECT_TRUE(clock.frames);
  Tick(275);
  EXPECT_NEAR(show->Progress(), 0.5, 0.01);
  EXPECT_TRUE(Near(Centre(), QColor(128, 0, 127), 40));  // red fading into blue
  Tick(275);
  EXPECT_FALSE(show->IsTransitionRunning());
  EXPECT_FALSE(clock.frames);
  EXPECT_EQ(show->CurrentSlide(), 1);
  EXPECT_EQ(clock.delay, 2450);  // the fresh wait of the slide now shown
  EXPECT_TRUE(Near(Centre(), kColours[1]));
}

TEST_F(SlideShowEngine, LongWaitsAreChunkedAndAPauseInPlaceKeepsTheRest) {
  Make(3, 2);
  show->SetLargestWait(1000);
  Start();
  EXPECT_EQ(clock.delays, (std::vector<int>{1000}));
  FireDelay();
  FireDelay();
  EXPECT_EQ(clock.delays, (std::vector<int>{1000, 1000, 450}));
  Wait(200);
  show->PauseInPlace();
  EXPECT_EQ(clock.delay, -1);
  EXPECT_EQ(show->BudgetLeft(), 250);
  Wait(5000);  // paused: nothing runs out
  show->Resume(1);
  EXPECT_EQ(clock.delay, 250);
  ASSERT_TRUE(Ready());
  FireDelay();
  EXPECT_TRUE(show->IsTransitionRunning());
}

TEST_F(SlideShowEngine, ANonRepeatingShowStopsOnItsLastSlideAndARepeatingOneWraps) {
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat);
    Make(2, -1);  // cuts: every slide waits the whole delay
    show->repeat = repeat;
    Start();
    EXPECT_EQ(clock.delay, 3000);
    ASSERT_TRUE(Ready());
    FireDelay();
    EXPECT_EQ(show->CurrentSlide(), 1);
    EXPECT_TRUE(Near(Centre(), kColours[1]));
    if (!repeat) {
      EXPECT_TRUE(show->IsAtEnd());
      EXPECT_EQ(clock.end, 3000);
      Wait(3000);
      clocks->onEnd();
      EXPECT_EQ(show->PlayState(), 2);
      EXPECT_FALSE(show->IsAutoAdvancing());
      EXPECT_TRUE(Near(Centre(), kColours[1]));
      // Play steps to the first slide at once.
      show->Resume(1);
      ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 0; }));
    } else {
      EXPECT_FALSE(show->IsAtEnd());
      EXPECT_EQ(clock.end, -1);
      ASSERT_TRUE(Ready());
      FireDelay();
      EXPECT_EQ(show->CurrentSlide(), 0);
    }
    show.reset();
  }
}

TEST_F(SlideShowEngine, StepsDuringATransitionGoOnFromTheArrivingSlideAndWrap) {
  Make(4, 2);
  Start();
  ASSERT_TRUE(Ready());
  FireDelay();
  Tick(200);  // slide 1 half arrived
  show->Next();
  EXPECT_EQ(show->CurrentSlide(), 1);
  EXPECT_EQ(show->NextSlide(), 2);
  ASSERT_TRUE(PumpUntil([&] { return show->IsTransitionRunning(); }));
  Tick(600);
  EXPECT_EQ(show->CurrentSlide(), 2);
  EXPECT_TRUE(Near(Centre(), kColours[2]));
  // Previous from the first position steps to the last; GoTo past the end means the first.
  show->Pause(1);
  EXPECT_EQ(show->CurrentSlide(), 0);
  show->Previous();
  EXPECT_EQ(show->NextSlide(), 3);
  show->GoTo(10);
  EXPECT_EQ(show->NextPosition(), 0);
  show->GoTo(2);
  EXPECT_EQ(show->NextSlide(), 2);
}

TEST_F(SlideShowEngine, EscapeMidTransitionClosesWithTheRenderThreadEnded) {
  Make(3, 5);
  Start();
  ASSERT_TRUE(Ready());
  FireDelay();
  Tick(100);
  show->Next();  // the render thread draws the coming slide now
  QTest::keyClick(show.get(), Qt::Key_Escape);
  EXPECT_TRUE(show->IsClosing());
  EXPECT_TRUE(show->IsCleanedUp());
  EXPECT_FALSE(show->isVisible());
  EXPECT_EQ(show->GetSlideCount(), 0);
  // Every later call returns at once.
  show->Next();
  show->Resume(1);
  EXPECT_EQ(clock.delay, -1);
  EXPECT_FALSE(clock.frames);
}

TEST_F(SlideShowEngine, FewerThanTwoSlidesCloseTheShow) {
  Make(1, 2);
  Start();
  EXPECT_TRUE(show->IsClosing());
  EXPECT_FALSE(show->IsRunning());
}

TEST_F(SlideShowEngine, AltF4DoesNotEndTheShow) {
  Make(2, 2);
  Start();
  EXPECT_FALSE(show->close());
  EXPECT_TRUE(show->IsRunning());
}

}  // namespace
