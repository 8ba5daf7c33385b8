// The slide show's media and play bar over a show of the test's own: videos and sounds made
// by ffmpeg play through the real player (headless, without a sound server), the waits run
// on the test's clock, and the bar's buttons are clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "foundation/controls/alpha_icons.h"
#include "foundation/threads/thread_lib.h"
#include "slide_show_clock.h"
#include "test_env.h"
#include "viewer/slideshow/play_control_bar.h"
#include "viewer/slideshow/slide_show.h"

namespace {

namespace fs = std::filesystem;
using viewer::CPlayControlBar;
using viewer::CSlideShow;
using viewer::CSlideShowItem;
using viewer_test::TestTimers;

// Polls done while letting Qt deliver its events, bounded by real time and not by the test's
// clock, so players and decoders really get to run. done is asked once more after the loop: a
// condition met during the last round still counts. It is called many times, so it must be a plain
// query without side effects.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  return done();
}

// A medium's first use may wait for the media framework to scan its plug-ins.
constexpr int kMediaWait = 20000;

// The arguments pass through the shell, so callers put paths in single quotes. -y overwrites an
// existing file instead of asking, which would block the run.
bool Ffmpeg(const std::string& args) {
  return std::system(("ffmpeg -v error -y " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives no image, so slides built on it show just their background colour, and there is nothing to
// release.
struct NoPicture : viewer::CImageSrc {
  plugins::Image* GetImage() override { return nullptr; }
  void ReleaseImage(plugins::Image*) override {}
};

// A video within the area keeps its size and is centred: left is 34 + (956 - 320) / 2 = 352. A
// larger one is scaled by the tighter side: 1920 x 1080 is bound by the width, 1080 * 956 / 1920 =
// 537.75 rounds to 538, and top is 34 + (700 - 538) / 2 = 115. 400 x 1400 is bound by the height
// and halves to 200 x 700.
TEST(SlideShowVideo, FitVideoRectKeepsSmallVideosAndScalesLargeOnesIntoTheArea) {
  const QRect area(34, 34, 956, 700);  // a 1024 x 768 show less 34 pixels a side
  struct Case {
    QSize video;
    QRect expected;
  } cases[] = {
      {{320, 240}, {352, 264, 320, 240}},
      {{1920, 1080}, {34, 115, 956, 538}},
      {{956, 700}, {34, 34, 956, 700}},
      {{400, 1400}, {412, 34, 200, 700}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSlideShow::FitVideoRect(area, c.video.width(), c.video.height()), c.expected)
        << c.video.width() << "x" << c.video.height();
}

// The media files are made once and shared by the tests, while the show, its clock and its parent
// window are new for each test. A test calls Make, sets the show's options, then calls Start,
// since Start already brings up the first slide.
class SlideShowMedia : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    foundation::ThreadLib::Init();
    folder = new fs::path(picora::test::MakeTempDir("slide_media"));
    // A failure is kept in ok instead of asserted here, so that SetUp can stop each test with a
    // clear message. The clip runs 2 seconds, well within kMediaWait.
    ok = Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v mpeg4 '" +
                (*folder / "clip.avi").string() + "'") &&
         Ffmpeg("-f lavfi -i sine=frequency=440:duration=3 '" + (*folder / "a.wav").string() + "'");
    // These hold text, not picture data: the tests need their names, and whether a sound of the
    // same name lies beside them.
    std::ofstream(*folder / "a.jpg") << "a picture with its sound beside it";
    std::ofstream(*folder / "b.jpg") << "a picture without sound";
    // The fixed seed gives the same 40000 bytes on each run, so the broken video fails alike every
    // time.
    std::mt19937 random(11);
    std::ofstream broken(*folder / "broken.avi", std::ios::binary);
    for (int i = 0; i < 40000; ++i) broken.put(char(random()));
  }
  void SetUp() override { ASSERT_TRUE(ok) << "ffmpeg made no test media"; }

  CSlideShowItem* Picture(QColor colour) {
    auto* slide = new CSlideShowItem(&noPicture);
    slide->background = RGB(colour.red(), colour.green(), colour.blue());
    slide->SetTransition(-1);
    return slide;
  }
  // image decides how the show treats the file: true for a picture, false for a video. The file
  // need not exist when a test uses just its name.
  CSlideShowItem* File(const std::string& name, bool image) {
    auto* slide = new CSlideShowItem((*folder / name).string());
    slide->isImage = image;
    slide->background = RGB(0, 0, 0);
    slide->SetTransition(-1);
    return slide;
  }
  void Make(std::vector<CSlideShowItem*> slides) {
    auto timers = std::make_unique<TestTimers>(&clock);
    // Taken before the move, which leaves timers empty. The test needs this pointer to fire the
    // delay by hand once the show owns the timers.
    clocks = timers.get();
    show = std::make_unique<CSlideShow>(std::move(timers));
    for (CSlideShowItem* slide : slides) show->AddSlide(slide);
    show->SetTransitionFrames(3);
    show->SetDelay(3000);
  }
  // A 1024 x 768 show inside a window, or the full-screen show with its bar.
  void Start(bool fullScreen = false) {
    if (fullScreen) {
      ASSERT_TRUE(show->Create(nullptr));
      show->show();
    } else {
      parent.resize(1024, 768);
      ASSERT_TRUE(show->CreateChild(&parent, QRect(0, 0, 1024, 768), 320));
      parent.show();
      show->show();
    }
    ASSERT_TRUE(PumpUntil([&] { return show->IsFramesReady(); }));
  }
  // Lets the pending wait run out at once. The clock is moved on before the callback, so code that
  // reads the time there sees the full wait as passed. A delay of -1 means that no wait is set, so
  // there is nothing to fire.
  void FireDelay() {
    ASSERT_GE(clock.delay, 0);
    clock.now += clock.delay;
    clocks->onDelay();
  }

  static inline fs::path* folder = nullptr;
  static inline bool ok = false;
  NoPicture noPicture;
  QWidget parent;
  TestTimers::State clock;
  TestTimers* clocks = nullptr;
  // Declared last and so destroyed first, while the parent window, the clock and the picture
  // source it points to still exist.
  std::unique_ptr<CSlideShow> show;
};

TEST_F(SlideShowMedia, AVideoSlidePlaysAtItsFittedPlaceAndTheShowStepsOnAtItsEnd) {
  Make({Picture(Qt::red), File("clip.avi", false), Picture(Qt::blue)});
  Start();
  FireDelay();
  ASSERT_EQ(show->CurrentSlide(), 1);
  EXPECT_FALSE(show->IsImageMode());
  EXPECT_EQ(show->MediaFile(), (*folder / "clip.avi").string());
  EXPECT_EQ(clock.delay, -1) << "the video holds the show, not a wait";
  ASSERT_TRUE(PumpUntil([&] { return show->VideoWidget() && show->VideoWidget()->isVisible(); },
                        kMediaWait));
  EXPECT_EQ(show->VideoWidget()->geometry(), QRect(352, 264, 320, 240));
  // No delay is fired here, so the step to slide 2 can come just from the clip's own end.
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 2; }, kMediaWait));
  EXPECT_FALSE(show->HasMedia());
  EXPECT_EQ(show->VideoWidget(), nullptr);
  EXPECT_TRUE(show->IsImageMode());
}

TEST_F(SlideShowMedia, StretchedVideoFillsTheAreaAndANonRepeatingShowStopsOnItsLastVideo) {
  Make({Picture(Qt::red), File("clip.avi", false)});
  // Without repeat the last slide has no successor, so the end of its video has to stop the show.
  show->repeat = false;
  show->stretchVideo = true;
  Start(true);
  CPlayControlBar* bar = show->Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->Button(viewer::ID_PLAY)->isHidden());
  FireDelay();
  ASSERT_EQ(show->CurrentSlide(), 1);
  // True as soon as the last slide is current, even though its video has yet to play.
  EXPECT_TRUE(show->IsAtEnd());
  EXPECT_EQ(clock.end, -1) << "the video, not the end timer, ends the show";
  ASSERT_TRUE(PumpUntil([&] { return show->VideoWidget() && show->VideoWidget()->isVisible(); },
                        kMediaWait));
  EXPECT_EQ(show->VideoWidget()->geometry(), show->VideoArea());
  ASSERT_TRUE(PumpUntil([&] { return show->PlayState() == 2; }, kMediaWait));
  EXPECT_EQ(show->CurrentSlide(), 1);
  EXPECT_FALSE(bar->Button(viewer::ID_PLAY)->isHidden());
  EXPECT_TRUE(bar->Button(viewer::ID_PAUSE)->isHidden());
  EXPECT_FALSE(bar->Button(viewer::ID_STOP)->isEnabled());
  EXPECT_FALSE(show->HasMedia());
}

TEST_F(SlideShowMedia, AVideoThatCannotPlayIsPassedAfterTheSlidesWait) {
  Make({Picture(Qt::red), File("broken.avi", false), Picture(Qt::blue)});
  Start();
  FireDelay();
  ASSERT_EQ(show->CurrentSlide(), 1);
  // Both parts matter: while the video is being tried no wait is set, and after it is dropped the
  // slide's usual 3000 ms must be running, or the show would stand still.
  ASSERT_TRUE(PumpUntil([&] { return !show->HasMedia() && clock.delay >= 0; }, kMediaWait));
  EXPECT_EQ(clock.delay, 3000);
  EXPECT_TRUE(show->IsImageMode());
  EXPECT_TRUE(show->IsRunning());
  ASSERT_TRUE(PumpUntil([&] { return show->IsFramesReady(); }));
  FireDelay();
  EXPECT_EQ(show->CurrentSlide(), 2);
}

TEST_F(SlideShowMedia, APicturesSoundPlaysWhileItIsCurrentAndGoesOnTheNextStep) {
  Make({File("a.jpg", true), File("b.jpg", true), File("a.jpg", true)});
  show->playEmbeddedAudio = true;
  Start();
  EXPECT_EQ(show->MediaFile(), (*folder / "a.wav").string());
  // Unlike a video, a sound does not hold the show: the wait is already set while it plays, and
  // firing it cuts the sound off.
  FireDelay();
  ASSERT_EQ(show->CurrentSlide(), 1);
  EXPECT_FALSE(show->HasMedia());
  ASSERT_TRUE(PumpUntil([&] { return show->IsFramesReady(); }));
  FireDelay();
  EXPECT_EQ(show->MediaFile(), (*folder / "a.wav").string());
  // Esc mid-sound lets go of the player before the slides go.
  QTest::keyClick(show.get(), Qt::Key_Escape);
  EXPECT_TRUE(show->IsCleanedUp());
  EXPECT_FALSE(show->HasMedia());
  EXPECT_TRUE(fs::exists(*folder / "a.wav")) << "a sound beside a picture is the user's";
}

// ---------------------------------------------------------------- the bar

TEST(PlayControlBar, SlideMenuOpensAboveTheBarWhenItFitsElseFromTheTop) {
  // The menu's bottom lies 5 pixels above the button, which is the bar's top edge: 739 - 5 - 300 =
  // 434. A height of 734 just fits at 0; 735 would give -1 and is held at 0.
  struct Case {
    QRect button;
    int menuHeight;
    QPoint expected;
  } cases[] = {
      {{100, 739, 24, 24}, 300, {100, 434}},
      {{100, 739, 24, 24}, 734, {100, 0}},
      {{100, 739, 24, 24}, 735, {100, 0}},
      {{100, 105, 24, 24}, 200, {100, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CPlayControlBar::SlideMenuPoint(c.button, c.menuHeight), c.expected) << c.menuHeight;
}

TEST_F(SlideShowMedia, TheBarsButtonsShowTheirIconsAndTheSlideMenuGoesToTheChosenSlide) {
  // b&w.jpg and c.jpg are never created; their names serve the menu texts.
  Make({File("a.jpg", true), File("b&w.jpg", true), File("c.jpg", true)});
  // This order runs backwards, so positions and slide numbers differ: position 0 is slide 2
  // (c.jpg), position 1 is slide 1, position 2 is slide 0 (a.jpg).
  show->SetOrder(1);
  show->autoHideControlBar = false;
  Start(true);
  CPlayControlBar* bar = show->Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry(), QRect(0, show->height() - 34, show->width(), 34));
  EXPECT_FALSE(bar->IsHideTimerRunning());
  for (int command : {viewer::ID_PLAY, viewer::ID_PAUSE, viewer::ID_STOP, viewer::ID_PREVIOUS,
                      viewer::ID_SLIDE_MENU, viewer::ID_NEXT, viewer::ID_CLOSE}) {
    const QImage& icon = bar->Button(command)->Icon();
    EXPECT_EQ(icon.size(), QSize(24, 24)) << command;
    EXPECT_EQ(icon.format(), QImage::Format_ARGB32_Premultiplied) << command;
  }
  EXPECT_EQ(bar->Button(viewer::ID_CLOSE)->geometry(), QRect(show->width() - 30, 5, 24, 24));
  // A disabled button is drawn in grey over the bar's gradient.
  bar->Button(viewer::ID_STOP)->setEnabled(false);
  const QImage grey = bar->Button(viewer::ID_STOP)->Drawn();
  const QRgb middle = grey.pixel(12, 12);
  EXPECT_EQ(qRed(middle), qGreen(middle));
  EXPECT_EQ(qGreen(middle), qBlue(middle));
  bar->Button(viewer::ID_STOP)->setEnabled(true);
  // Shows that the icon has a clear blue at this pixel when enabled, so the equal channels above
  // come from the disabled drawing.
  const QRgb coloured = bar->Button(viewer::ID_STOP)->Drawn().pixel(12, 12);
  EXPECT_GT(qBlue(coloured), qRed(coloured) + 40);
  // The button's top is at row 5 of the bar, so its own row 0 must match the bar's row 5.
  EXPECT_EQ(grey.pixel(0, 0), bar->RowColour(5).rgb()) << "the gradient behind the icon";

  QStringList texts;
  int checked = -1;
  // Stands in for the popup and answers at once, so it must be set before the click. The result
  // counts entries from 1: 2 picks position 1, which is slide 1.
  bar->SetMenuRunner([&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions()) {
      if (action->isChecked()) checked = int(texts.size());
      texts << action->text();
    }
    return 2;
  });
  QTest::mouseClick(bar->Button(viewer::ID_SLIDE_MENU), Qt::LeftButton);
  // The ampersand is doubled because QMenu takes a single one as a shortcut mark.
  EXPECT_EQ(texts, (QStringList{"1 c.jpg", "2 b&&w.jpg", "3 a.jpg"}));
  EXPECT_EQ(checked, 0);
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 1; }));
  EXPECT_EQ(show->CurrentPosition(), 1);
  EXPECT_TRUE(show->IsAutoAdvancing()) << "the show plays on after the choice";

  // Next and Previous step at once and leave the show playing.
  QTest::mouseClick(bar->Button(viewer::ID_NEXT), Qt::LeftButton);
  // Next goes from position 1 to position 2, so the slide number falls from 1 to 0.
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 0; }));
  QTest::mouseClick(bar->Button(viewer::ID_PREVIOUS), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 1; }));
  EXPECT_TRUE(show->IsAutoAdvancing());
  // Without auto-hide mouse moves leave the bar alone.
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), show->mapToGlobal(QPointF(300, 300)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(show.get(), &move);
  EXPECT_FALSE(bar->IsHideTimerRunning());
  EXPECT_TRUE(bar->isVisible());
  // Esc on the bar ends the show.
  QTest::keyClick(bar, Qt::Key_Escape);
  EXPECT_TRUE(show->IsCleanedUp());
  EXPECT_FALSE(show->isVisible());
}

}  // namespace
