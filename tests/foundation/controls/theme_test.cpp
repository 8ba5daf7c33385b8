/*
 * Tests the colour and drawing helpers that switch between a themed and a classic look. The look
 * is forced through process-wide test hooks, and the fixture pins the system colours so that
 * expected values are the same on every machine; both have to be undone after a test. Drawing goes
 * through a holder that is opened for a class name, drawn with and then closed. The results are
 * read back as single pixels of small in-memory images.
 */
#include "foundation/controls/theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/draw.h"

namespace foundation {
namespace {

// The four overridden colours are the inputs of the expected blends below. TearDown() also resets
// the forced look, so a test may set it and leave it.
class ThemeTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, RGB(0, 0, 255));
    ui::SetSysColorOverride(ui::COLOR_WINDOW, RGB(255, 255, 255));
    ui::SetSysColorOverride(ui::COLOR_BTNFACE, RGB(212, 208, 200));
    ui::SetSysColorOverride(ui::COLOR_ACTIVECAPTION, RGB(0, 84, 227));
  }
  void TearDown() override {
    for (int index :
         {ui::COLOR_HIGHLIGHT, ui::COLOR_WINDOW, ui::COLOR_BTNFACE, ui::COLOR_ACTIVECAPTION})
      ui::SetSysColorOverride(index, 0, true);
    ResetThemeStateForTesting();
  }
};

// The weight is the share of the foreground, and each channel is weight * fg + (1 - weight) * bg.
// In the first case red is 0.6 * 0 + 0.4 * 255 = 102, while blue stays 255 because both colours
// have it.
TEST(BlendColorTest, MixesEachChannelAndTruncates) {
  struct Case {
    COLORREF fg, bg;
    double weight;
    COLORREF expected;
  } cases[] = {
      {RGB(0, 0, 255), RGB(255, 255, 255), 0.6, RGB(102, 102, 255)},
      {RGB(0, 0, 255), RGB(255, 255, 255), 0.4, RGB(153, 153, 255)},
      {RGB(10, 20, 30), RGB(0, 0, 0), 0.0, RGB(0, 0, 0)},
      {RGB(10, 20, 30), RGB(0, 0, 0), 1.0, RGB(10, 20, 30)},
      // 0.5 x 255 = 127.5 truncates to 127, not 128.
      {RGB(255, 255, 255), RGB(0, 0, 0), 0.5, RGB(127, 127, 127)},
      // A selected row of a focused list: 0.7 x 153 + 0.3 x 255 = 183.6 stays 183.
      {RGB(51, 153, 255), RGB(255, 255, 255), 0.7, RGB(112, 183, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(BlendColor(c.fg, c.bg, c.weight), c.expected) << c.weight;
}

TEST_F(ThemeTest, ThemedAndClassicVariants) {
  SetThemedLookForTesting(true);
  EXPECT_TRUE(IsThemedLook());
  EXPECT_EQ(GetSelectionColor(), RGB(102, 102, 255));
  // The caption colour at 23 percent over white: green is 0.23 * 84 + 0.77 * 255 = 215.67, so 215.
  EXPECT_EQ(GetPaneBackgroundColor(), BlendColor(RGB(0, 84, 227), RGB(255, 255, 255), 0.23));
  // Blue at weight 0.7 over white leaves 0.3 * 255 = 76.5 for red and green, cut to 76. The
  // classic look returns the highlight colour unblended.
  EXPECT_EQ(GetThemedSelectionBlend(RGB(255, 255, 255)), RGB(76, 76, 255));
  EXPECT_EQ(ThemeApi::IsAppThemed(), 1);

  SetThemedLookForTesting(false);
  EXPECT_FALSE(IsThemedLook());
  EXPECT_EQ(GetSelectionColor(), RGB(153, 153, 255));
  EXPECT_EQ(GetPaneBackgroundColor(), RGB(212, 208, 200));
  EXPECT_EQ(GetThemedSelectionBlend(RGB(255, 255, 255)), RGB(0, 0, 255));
  EXPECT_EQ(GetThemedCaptionColor(), RGB(212, 208, 200));
  EXPECT_EQ(ThemeApi::IsAppThemed(), 0);
  // Fixed accents do not depend on the look.
  EXPECT_EQ(GetLightAccentColor(), RGB(255, 213, 140));
  EXPECT_EQ(GetPaleAccentColor(), RGB(255, 238, 194));
}

TEST_F(ThemeTest, ClassicLookRefusesThemedDrawing) {
  SetThemedLookForTesting(false);
  ThemeHolder holder;
  EXPECT_FALSE(ThemeApi::OpenThemeData(holder, nullptr, "BUTTON"));
  EXPECT_FALSE(holder.IsOpen());
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // Drawing with a holder that was never opened has to report failure and leave the image alone;
  // the white pixel read below confirms it.
  EXPECT_EQ(ThemeApi::DrawThemeBackground(holder, p, BP_PUSHBUTTON, PBS_NORMAL, RECT{0, 0, 20, 20},
                                          nullptr),
            E_FAIL);
  EXPECT_EQ(ThemeApi::CloseThemeData(holder), E_FAIL);
  // The painter has to finish before the image is read.
  p.end();
  EXPECT_EQ(image.pixel(10, 10), QColor(Qt::white).rgb());
}

TEST_F(ThemeTest, ThemedLookDrawsTheButtonClassOnly) {
  SetThemedLookForTesting(true);
  ThemeHolder holder;
  EXPECT_FALSE(ThemeApi::OpenThemeData(holder, nullptr, "TREEVIEW"));
  // A semicolon-separated list opens as soon as one of its names is supported, so Button is enough
  // here.
  EXPECT_TRUE(ThemeApi::OpenThemeData(holder, nullptr, "Tab;Button"));
  QImage image(40, 24, QImage::Format_RGB32);
  // A fill that no button face would use, so a changed centre pixel proves that something was
  // drawn.
  image.fill(Qt::magenta);
  QPainter p(&image);
  EXPECT_EQ(
      ThemeApi::DrawThemeBackground(holder, p, BP_PUSHBUTTON, PBS_HOT, RECT{0, 0, 40, 24}, nullptr),
      S_OK);
  p.end();
  EXPECT_NE(image.pixel(20, 12), QColor(Qt::magenta).rgb()) << "the button face was drawn";
  EXPECT_EQ(ThemeApi::CloseThemeData(holder), S_OK);
  EXPECT_FALSE(holder.IsOpen());
}

TEST(DrawingTest, FillSolidRectKeepsTheBackgroundAndFramesAreOnePixel) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setBackground(QColor(1, 2, 3));
  // Right and bottom are exclusive: the fill covers 2 to 4, so pixel 5 in the same row stays
  // white.
  FillSolidRect(p, RECT{2, 2, 5, 5}, RGB(255, 0, 0));
  EXPECT_EQ(p.background().color(), QColor(1, 2, 3));
  // The frame lies inside its rectangle, with its right edge in column 9 rather than 10.
  DrawFrameRect(p, RECT{5, 5, 10, 10}, RGB(0, 0, 255));
  p.end();
  EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(5, 3), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(9, 7), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::white)) << "inside stays untouched";
}

TEST(DrawingTest, DropShadowDarkensOnlyOutsideTheRightAndBottomEdges) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // The rectangle covers pixels 5 to 24, so a shadow of depth 6 takes columns 25 to 30 on the
  // right and the same rows below. Row and column 18 are sampled because they lie well away from
  // the corners.
  CDropShadow().Draw(p, 5, 5, 25, 25, 6);
  p.end();
  EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white)) << "the rectangle itself";
  EXPECT_EQ(image.pixelColor(3, 15), QColor(Qt::white)) << "the left side";
  EXPECT_LT(image.pixelColor(25, 18).red(), 255) << "right strip";
  EXPECT_LT(image.pixelColor(18, 25).red(), 255) << "bottom strip";
  EXPECT_LT(image.pixelColor(25, 18).red(), image.pixelColor(30, 18).red()) << "fades outward";
  EXPECT_EQ(image.pixelColor(35, 18), QColor(Qt::white)) << "beyond the depth";
}

}  // namespace
}  // namespace foundation
