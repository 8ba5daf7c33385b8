/*
 * Tests the about box and the credits hidden behind it. The about parameters fill the dialog, and
 * a double click on its icon arms a field for the pass phrase; the right phrase hands a
 * CreditsSetup to a replaceable runner. CreditsAnimation turns such a setup into texts that move
 * over a painted background, one step per Tick, so most credits tests drive it directly with no
 * window or clock. The last test puts it in the real window, where a timer supplies the ticks and
 * a click ends it.
 */
#include "app/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/credits_wnd.h"
#include "foundation/controls/dialog_version_text.h"
#include "foundation/util/version_info.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/static.h"

namespace app {
namespace {

// Starts from the program's own setup and replaces just the names and the three lines, so the
// colours remain the real ones. The background test depends on that.
CreditsSetup CreditsOf(std::string names, std::string line1 = "Picora",
                       std::string line2 = "was developed by trained monkeys",
                       std::string line3 = {}) {
  CreditsSetup s = CreditsSetupFor(PicoraAboutParams(nullptr));
  s.names = std::move(names);
  s.lines[0] = std::move(line1);
  s.lines[1] = std::move(line2);
  s.lines[2] = std::move(line3);
  return s;
}

TEST(AboutBoxTest, TheRecordIsFilledAsTheProgramShowsIt) {
  const AboutBoxParams p = PicoraAboutParams(nullptr);
  EXPECT_EQ(p.recordSize, 156u);
  EXPECT_FALSE(p.modeless);
  EXPECT_EQ(p.productName, "Picora");
  EXPECT_EQ(p.bitmapId, 505u);
  EXPECT_EQ(p.iconId, 2u);
  // Checks the form of the phrase, a letter and then a digit. The pass phrase test reads the
  // phrase from the same parameters and needs the letter in front to make a variant in another
  // case.
  ASSERT_EQ(p.passPhrase.size(), 2u);
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(p.passPhrase[0])));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(p.passPhrase[1])));
  // Red is in the lowest byte: 0x548A04 means red 4, green 138, blue 84, the bar colour the
  // background test looks for.
  EXPECT_EQ(p.colour1, 0x548A04u);
  EXPECT_EQ(p.colour2, 0x7ECE06u);
  EXPECT_EQ(p.colour3, 0xD8FCA0u);
  EXPECT_EQ(p.textColour, 0xFFFFFFu);
  EXPECT_EQ(std::count(p.names.begin(), p.names.end(), ','), 8);  // nine names
  EXPECT_FALSE(p.acknowledgements.empty());
  EXPECT_TRUE(p.customLink.empty());
}

TEST(AboutBoxTest, VersionTextIsPutIntoTheControlsOwnText) {
  foundation::VersionInfo own = foundation::VersionInfo::ForOwnModule();
  DWORD major = 0, minor = 0, build = 0, revision = 0;
  ASSERT_EQ(own.GetProductVersion(major, minor, build, revision), 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%u.%u (Build %u)", unsigned(major), unsigned(minor),
                unsigned(build));
  EXPECT_EQ(foundation::FormatVersionText(own, "Build"), expected);
  struct Case {
    const char* control;
    std::string shown;
  } cases[] = {
      {"版號 %s", std::string("版號 ") + expected},
      {"%s", expected},
      {"no place", "no place"},
      {"100%d %s %n", std::string("100%d ") + expected + " %n"},  // never read as a format
  };
  for (const Case& c : cases)
    EXPECT_EQ(foundation::InsertVersionText(c.control, expected), c.shown) << c.control;
  // A file that cannot be read yields an empty text, not a version made of zeros.
  foundation::VersionInfo none("/no/such/file");
  EXPECT_EQ(foundation::FormatVersionText(none, "Build"), "");

  CAboutDlg dialog(AboutTemplate(), PicoraAboutParams(nullptr));
  dialog.Create();
  EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_VERSION), std::string("版號 ") + expected);
  EXPECT_EQ(dialog.GetWindowText(), "關於 Picora");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_PRODUCT), "Picora");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_NOTICES), resources::LoadString(IDS_ACKNOWLEDGEMENTS));
  // isVisibleTo tells whether a control would show along with its dialog, so the answer does not
  // depend on the dialog being on screen. The notices have a text in the parameters and the custom
  // link has none, which matches what is shown and hidden here.
  EXPECT_TRUE(dialog.GetDlgItem(IDC_ABOUT_NOTICES)->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.GetDlgItem(IDC_ABOUT_LINK)->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_COPYRIGHT).find("%d"), std::string::npos);
  dialog.EndDialog(ui::IDOK);
}

// Swaps the function that opens the credits for one that records the setup, so no credits window
// runs. The recorder holds a pointer to this fixture, so TearDown must put the old runner back
// before the fixture is gone.
class PassPhraseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = SetCreditsRunner([this](CAboutDlg&, const CreditsSetup& s) { runs.push_back(s); });
  }
  void TearDown() override { SetCreditsRunner(old_); }
  static void DoubleClick(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // The typed keys must reach the QLineEdit inside the ui::Edit control, since that child is the
  // widget that takes text.
  static QLineEdit* Typing(CAboutDlg& d) {
    return d.GetDlgItem(IDC_ABOUT_PASSPHRASE)->findChild<QLineEdit*>();
  }
  std::vector<CreditsSetup> runs;
  CreditsRunner old_;
};

TEST_F(PassPhraseTest, ThePhraseTypedTwiceOpensTheCreditsTwice) {
  AboutBoxParams params = PicoraAboutParams(nullptr);
  CAboutDlg dialog(AboutTemplate(), params);
  dialog.Create();
  auto* edit = dialog.GetDlgItem<ui::Edit>(IDC_ABOUT_PASSPHRASE);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->isVisibleTo(&dialog));
  DoubleClick(dialog.GetDlgItem(IDC_ABOUT_ICON));
  EXPECT_TRUE(dialog.IsPassPhraseArmed());
  EXPECT_TRUE(edit->isVisibleTo(&dialog));
  // The field counts as visible and can take keys, but it covers -40 to -31 in both directions and
  // so lies outside the dialog's area.
  EXPECT_EQ(edit->geometry(), QRect(-40, -40, 10, 10));

  QTest::keyClicks(Typing(dialog), QString::fromStdString(params.passPhrase));
  ASSERT_EQ(runs.size(), 1u);
  // A match empties the field; that is why the same phrase can be typed again straight away and
  // open the credits a second time.
  EXPECT_EQ(edit->GetWindowText(), "");
  EXPECT_EQ(runs[0].caption, "Picora " + resources::LoadString(IDS_CREDITS_CAPTION));
  EXPECT_EQ(runs[0].names, params.names);
  QTest::keyClicks(Typing(dialog), QString::fromStdString(params.passPhrase));
  EXPECT_EQ(runs.size(), 2u);

  // Exactly the phrase: another case or more characters in front open nothing.
  std::string upper = params.passPhrase;
  upper[0] = char(std::toupper(static_cast<unsigned char>(upper[0])));
  for (const std::string& typed : {upper, "x" + params.passPhrase}) {
    // Starts from an empty field, so characters left by an earlier try cannot decide the result.
    edit->SetWindowText({});
    QTest::keyClicks(Typing(dialog), QString::fromStdString(typed));
  }
  EXPECT_EQ(runs.size(), 2u);
  dialog.EndDialog(ui::IDOK);
}

// The order the credits have always shown, computed here from the classic sequence itself.
std::vector<std::string> ExpectedOrder(std::vector<std::string> names, unsigned seed) {
  unsigned state = seed;
  const auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Bits 16 to 30 form the
    // result, from 0 to 32767.
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    // One number is drawn and dropped before the one that is used; leaving this out would shift
    // the whole sequence and change the order.
    next();
    const int a = next();
    // The partner index runs from 1 to size - 1. With seed 1 the second draw is 18467, and 18467 %
    // 8 + 1 = 4, so nine names begin by swapping A with E. Later rounds do not touch position 0,
    // so the first name given never opens the credits. At least two names are needed, as one would
    // make the divisor 0.
    std::swap(names[i], names[std::size_t(a) % (names.size() - 1) + 1]);
  }
  return names;
}

TEST(CreditsTest, NamesAreShuffledByTheClassicRule) {
  const std::vector<std::string> nine = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (unsigned seed : {1u, 42u, 0xDEADBEEFu}) {
    platform::ClassicRand rand(seed);
    EXPECT_EQ(ShuffledNames("A,B,C,D,E,F,G,H,I", rand), ExpectedOrder(nine, seed)) << seed;
  }
  platform::ClassicRand rand(7);
  // A single name has nothing to swap with, so it must come back unchanged without reaching a
  // division by size - 1 = 0.
  EXPECT_EQ(ShuffledNames("Solo", rand), std::vector<std::string>{"Solo"});
  EXPECT_TRUE(ShuffledNames("", rand).empty());
  EXPECT_EQ(ShuffledNames("A,,B,", rand).size(), 2u);  // empty names are not shown
}

TEST(CreditsTest, EveryEffectEndsAndSlidesRunFromOutsideToOutside) {
  // The second size is only 40 wide, so the rules are also tried with a window that is narrow for
  // its text.
  for (QSize size : {QSize(640, 480), QSize(40, 300)}) {
    for (int effect = 1; effect <= 7; ++effect) {
      SCOPED_TRACE(testing::Message() << size.width() << " effect " << effect);
      CreditsAnimation credits(CreditsOf("Ines Carvalho"), size, 5);
      credits.StartLine("Ines Carvalho", 20, effect);
      const double halfWidth = credits.TextWidth() / 2.0;
      const bool slides =
          effect == CreditsAnimation::kSlide || effect == CreditsAnimation::kSlideBounce ||
          effect == CreditsAnimation::kBall || effect == CreditsAnimation::kFlyInOut;
      // X is the middle of the text. With a text 200 wide in a window of 640, a slide starts at
      // -100 or less and ends at 740 or more, fully outside on both sides.
      if (slides) {
        EXPECT_LE(credits.X() + halfWidth, 0.0);
      }
      EXPECT_GT(credits.RunLineToEnd(20000), 0);
      if (slides) {
        EXPECT_GE(credits.X() - credits.TextWidth() / 2.0, size.width());
      }
      if (effect == CreditsAnimation::kFade) {
        EXPECT_EQ(credits.Opacity(), 0);
      }
      // Y is the middle as well, so adding half the height gives the bottom edge, which must have
      // left the band at its top.
      if (effect == CreditsAnimation::kScrollUp) {
        EXPECT_LT(credits.Y() + credits.TextHeight() / 2.0, kCreditsBand);
      }
    }
  }
}

// The texts the window starts to show over `ticks` ticks, in order.
std::vector<std::string> Shown(CreditsAnimation& credits, int ticks) {
  std::vector<std::string> texts;
  for (int i = 0; i < ticks; ++i) {
    // A text counts when a tick changes the state from not showing to showing. Two texts are told
    // apart only if the animation shows nothing after at least one tick between them.
    const bool was = credits.IsShowing();
    credits.Tick();
    if (!was && credits.IsShowing()) texts.push_back(credits.Text());
  }
  return texts;
}

TEST(CreditsTest, LinesComeFirstAndThenTheNamesForEver) {
  // A missing line is skipped; with no names only the lines are shown.
  CreditsAnimation linesOnly(CreditsOf("", "One", "", "Three"), {640, 480}, 3);
  EXPECT_EQ(Shown(linesOnly, 3000), (std::vector<std::string>{"One", "Three"}));
  // With no names to go on to, the animation rests in the phase after the three lines.
  EXPECT_EQ(linesOnly.Phase(), 4);

  // One name shows again and again.
  CreditsAnimation solo(CreditsOf("Solo", "", "", ""), {640, 480}, 3);
  const std::vector<std::string> shown = Shown(solo, 20000);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), std::set<std::string>{"Solo"});

  // Every name comes in the shuffled order, then the order starts again.
  CreditsAnimation three(CreditsOf("X,Y,Z", "Head", "", ""), {640, 480}, 11);
  const std::vector<std::string> order = three.Names();
  const std::vector<std::string> seen = Shown(three, 40000);
  // Five entries are the heading, three names and the first name again, the shortest list in which
  // the restart can be seen.
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], "Head");
  // Entry 0 is the heading, hence i - 1: entries 1 and 4 both map to order[0].
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], order[(i - 1) % 3]) << i;
}

TEST(CreditsTest, BackgroundBarsGradientAndTheOpacityMix) {
  const CreditsSetup setup = CreditsOf("A");
  CreditsAnimation credits(setup, {200, 300}, 1);
  const QImage& bg = credits.Background();
  // The mask drops the alpha byte, which qRgb sets to 255, so just the colours are compared.
  const auto at = [&](int x, int y) { return bg.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(5, 49), qRgb(4, 138, 84) & 0xFFFFFFu);
  EXPECT_EQ(at(5, 250), qRgb(4, 138, 84) & 0xFFFFFFu);
  EXPECT_EQ(at(5, 299), qRgb(4, 138, 84) & 0xFFFFFFu);
  // The gradient fills rows 50 to 249 between the two bars. It starts at colour2 and runs towards
  // colour3, 0xD8FCA0 or (160, 252, 216); half way, red is 6 + (160 - 6) x 0.5 = 83.
  EXPECT_EQ(at(5, 50), qRgb(6, 206, 126) & 0xFFFFFFu);
  // Row 150 is half way: per channel top + (bottom - top) x 0.5, truncated.
  EXPECT_EQ(at(100, 150), qRgb(83, 229, 171) & 0xFFFFFFu);

  // The results fit old + (now - old) x opacity / 256 with the change cut towards zero. From 0 to
  // 255 at 128 the change is 127.5, cut to 127; from 255 to 0 it is -127, which leaves 128. Even
  // opacity 255 stops short of the new value: 100 + 99 = 199.
  struct Case {
    int old, now, opacity, mixed;
  } cases[] = {{0, 255, 128, 127},
               {255, 0, 128, 128},
               {100, 200, 255, 199},
               {200, 100, 1, 200},
               {10, 10, 77, 10}};
  for (const Case& c : cases) {
    QImage base(1, 1, QImage::Format_RGB32), drawn(1, 1, QImage::Format_RGB32);
    base.fill(qRgb(c.old, c.old, c.old));
    drawn.fill(qRgb(c.now, c.now, c.now));
    // The mix is written into the first image, so that is the one read afterwards.
    CreditsAnimation::MixBytes(base, drawn, c.opacity);
    EXPECT_EQ(qRed(base.pixel(0, 0)), c.mixed) << c.old << " " << c.now << " " << c.opacity;
  }

  // Half faded in, the text lies between the background and the text colour.
  credits.StartLine("MMMM", 40, CreditsAnimation::kFade);
  // 26 ticks reach opacity 130, an average of 5 a tick.
  for (int i = 0; i < 26; ++i) credits.Tick();
  ASSERT_EQ(credits.Opacity(), 130);
  // Paint receives a null image and has to give it a size itself.
  QImage work;
  credits.Paint(work);
  int between = 0, white = 0;
  for (int y = 50; y < 250; ++y)
    for (int x = 0; x < 200; ++x) {
      // At opacity 130 even the brightest background red, about 160, rises only to about 208 under
      // white text. Text pixels therefore stay below 250, and a pure white one would mean the mix
      // was skipped.
      const QRgb p = work.pixel(x, y);
      between += p != bg.pixel(x, y) && qRed(p) < 250;
      white += qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255;
    }
  EXPECT_GT(between, 20);
  EXPECT_EQ(white, 0);
}

TEST(CreditsTest, TheWindowAnimatesOnItsTimerAndAClickClosesIt) {
  CCreditsDlg window(CreditsOf("A,B"), nullptr, {320, 240});
  window.Create();
  ASSERT_NE(window.Animation(), nullptr);
  EXPECT_EQ(window.GetWindowText(), "Picora " + resources::LoadString(IDS_CREDITS_CAPTION));
  EXPECT_EQ(window.size(), QSize(320, 240));
  // The timer's first ticks start the first phase, however slowly they come.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Animation()->Phase() >= 1; }, 60000));
  // The first line is shown before the names; "Picora" is the default that CreditsOf sets for it.
  EXPECT_EQ(window.Animation()->Text(), "Picora");
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), window.mapToGlobal(QPointF(10, 10)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns after the press has been handled, so the checks can follow at once. Closing
  // must drop the animation and stop the timer together, or a later tick would find no animation
  // to advance.
  QApplication::sendEvent(&window, &press);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Animation(), nullptr);
  EXPECT_FALSE(window.HasTimer(kCreditsTimerId));
}

}  // namespace
}  // namespace app
