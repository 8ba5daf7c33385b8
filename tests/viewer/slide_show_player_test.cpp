// The slide-show engine as the slide-show player program reaches it through its slot: slides
// whose pictures the player decodes itself, the caption standing on the footer, the first
// frame of a show, and a screen saver that any key ends.
#include "viewer/slideshow/slide_show_player.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/threads/thread_lib.h"
#include "qt_environment.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/slide_show_item.h"

namespace {

using viewer::CSlideShowItem;

bool Near(QRgb a, QColor b, int tolerance = 30) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

QImage Solid(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The rows of `image` in column `x` that show `colour`: the first and the last.
std::pair<int, int> RowsOf(const QImage& image, int x, QColor colour) {
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    if (Near(image.pixel(x, y), colour, 10)) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

TEST(SlideShowItem, APictureFromItsSourceIsFittedAndTheCaptionStandsOnTheFooter) {
  std::vector<QSize> asked;
  CSlideShowItem slide([&asked](QSize box) {
    asked.push_back(box);
    return Solid({400, 100}, Qt::red);
  });
  slide.background = RGB(0, 0, 64);
  ui::LOGFONT font;
  font.lfHeight = -16;
  slide.SetFooter("footer words", true, RGB(255, 255, 0), 1);
  slide.SetFooterFont(font, RGB(0, 0, 0));
  slide.SetCaption("caption words", true, RGB(0, 255, 0), 1);
  slide.SetCaptionFont(font, RGB(0, 0, 0));
  EXPECT_EQ(slide.GetCaptionText(), "caption words");
  QImage image(200, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  slide.Render(image.rect(), painter, false);
  painter.end();
  ASSERT_EQ(asked, std::vector<QSize>{QSize(200, 300)}) << "asked once, for the slide's size";
  // Reduced to fit the width (200 x 50) and centred.
  EXPECT_TRUE(Near(image.pixel(100, 150), Qt::red));
  EXPECT_TRUE(Near(image.pixel(100, 110), QColor(0, 0, 64))) << "the background around it";
  const auto [footerTop, footerBottom] = RowsOf(image, 100, QColor(255, 255, 0));
  const auto [captionTop, captionBottom] = RowsOf(image, 100, QColor(0, 255, 0));
  ASSERT_GE(footerTop, 0);
  ASSERT_GE(captionTop, 0);
  EXPECT_LE(footerBottom, 300 - 50 - 1) << "the footer ends 50 pixels above the bottom";
  EXPECT_LT(captionBottom, footerTop) << "the caption stands on the footer";
  EXPECT_GE(captionBottom, footerTop - 4);
  // A second render draws from what it holds; a release asks again.
  QImage again(200, 300, QImage::Format_RGB32);
  QPainter second(&again);
  slide.Render(again.rect(), second, true);
  second.end();
  EXPECT_EQ(asked.size(), 1u);
  slide.ReleaseImage();
  QPainter third(&again);
  slide.Render(again.rect(), third, true);
  third.end();
  EXPECT_EQ(asked.size(), 2u);
  // Its sound is the caller's file, kept when the slide goes.
  slide.SetAudioFile("/music/slide.wma");
  EXPECT_EQ(slide.GetAudioFile(), "/music/slide.wma");
}

class SlideShowPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    foundation::ThreadLib::Init();
    viewer::RegisterSlideShowPlayer();
  }
  static void TearDownTestSuite() {
    SlideShowPlayerSlot() = nullptr;
    // A show's render thread is waited for until its function has returned; the thread's own
    // end (Qt's per-thread font cache freed on the way out) comes a moment later. The process
    // waits for it, so that the leak check at exit does not see that cache still held.
    const auto renderThreadLeft = [] {
      std::error_code error;
      for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "SlideShowRender") return true;
      }
      return false;
    };
    EXPECT_TRUE(picora::test::PumpUntil([&] { return !renderThreadLeft(); }, 60000))
        << "the render thread did not end";
  }

  static PlayerShow TwoSlides() {
    PlayerShow show;
    show.background = RGB(0, 0, 64);
    for (QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
      PlayerSlide slide;
      slide.picture = [colour](QSize) { return Solid({160, 120}, colour); };
      slide.header.text = "header";
      slide.header.useBackground = true;
      slide.header.background = RGB(255, 255, 0);
      slide.transition = 2;
      show.slides.push_back(slide);
    }
    return show;
  }
};

TEST_F(SlideShowPlayerTest, TheFirstFrameShowsTheFirstSlideFullScreen) {
  SlideShowPlayer* player = SlideShowPlayerSlot();
  ASSERT_NE(player, nullptr);
  const QImage frame = player->FirstFrame(TwoSlides());
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame.size(), QApplication::primaryScreen()->geometry().size());
  const int w = frame.width(), h = frame.height();
  EXPECT_TRUE(Near(frame.pixel(w / 2, h / 2), Qt::red)) << "the picture at its size, centred";
  EXPECT_TRUE(Near(frame.pixel(w / 2, h / 2 + 70), QColor(0, 0, 64))) << "the background";
  EXPECT_EQ(RowsOf(frame, w / 2, QColor(255, 255, 0)).first, 0) << "the header's band, centred";
  PlayerShow stretched = TwoSlides();
  stretched.stretchImages = true;
  const QImage filled = player->FirstFrame(stretched);
  EXPECT_TRUE(Near(filled.pixel(w / 2, h / 2 + 70), Qt::red)) << "stretched to the screen";
  // A show of one slide does not start.
  PlayerShow one = TwoSlides();
  one.slides.pop_back();
  EXPECT_TRUE(player->FirstFrame(one).isNull());
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<viewer::CSlideShow*>(window) && window->isVisible());
}

// A screen saver ends at the first key; a show ends at Esc alone.
TEST_F(SlideShowPlayerTest, AScreenSaverEndsAtAnyKeyAndAShowAtEscape) {
  struct Row {
    bool screenSaver;
    std::vector<Qt::Key> keys;  // pressed in turn once the show is up
  };
  const Row rows[] = {{true, {Qt::Key_A}}, {false, {Qt::Key_Space, Qt::Key_Escape}}};
  // A show still up this many turns after its keys is ended by Esc, and the test fails.
  constexpr int kTurnsAfterTheKeys = 500;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screenSaver);
    PlayerShow show = TwoSlides();
    show.screenSaver = row.screenSaver;
    show.delayMs = 60 * 60 * 1000;  // nothing moves on by itself
    std::size_t pressed = 0;
    int turns = 0;
    bool fallback = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      viewer::CSlideShow* shown = nullptr;
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* s = dynamic_cast<viewer::CSlideShow*>(window); s && s->IsRunning()) shown = s;
      if (!shown) return;
      if (pressed < row.keys.size()) {
        QTest::keyClick(shown, row.keys[pressed++]);
      } else if (++turns > kTurnsAfterTheKeys && !fallback) {
        fallback = true;
        shown->Close();
      }
    });
    driver.start();
    EXPECT_EQ(SlideShowPlayerSlot()->Play(show), 0);
    driver.stop();
    EXPECT_EQ(pressed, row.keys.size());
    EXPECT_FALSE(fallback) << "the show went on after its last key";
  }
}

}  // namespace
