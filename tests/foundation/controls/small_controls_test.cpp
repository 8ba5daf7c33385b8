/*
 * Tests three small widgets: an animated band that runs to and fro, a hyperlink label and an edit
 * field for decimal numbers. The band is advanced by explicit ticks and then checked through its
 * end positions and through pixels of a grabbed image. The link gets synthetic mouse events, while
 * a recording hook and a parent window catch the two ways it can react. The edit tests run under a
 * German default locale, set and restored by a scope object, so that the decimal separator is a
 * comma.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>
#include <string>
#include <vector>

#include "foundation/controls/my_hyperlink.h"
#include "foundation/controls/numeric_edit.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/format_helpers.h"
#include "ui/controls/tool_tip.h"
#include "ui/window.h"

namespace foundation {
namespace {

// The ends stay 39 units apart while both move. The head needs 100 ticks to reach its end; after
// one idle tick the tail covers 61 to 100 in 39 more, which makes 140. The way back mirrors this,
// with head and tail counting down.
TEST(SnakeCtrlTest, TheTailFollowsAfterTheSnakeLengthAndTheBandTurnsAtTheEnds) {
  CEZSnakeCtrl snake;
  struct Case {
    int steps;
    int head, tail;
    bool backward;
  } cases[] = {
      {39, 39, 0, false},      // the tail waits until the head is 40 away
      {40, 40, 1, false},      // and then moves with it
      {100, 100, 61, false},   // the head stops at the end
      {101, 100, 61, false},   // one tick to start the tail catching up
      {140, 100, 100, false},  // both at the end
      {141, 99, 100, true},    // the turn
      {179, 61, 100, true},    // the tail waits again
      {180, 60, 99, true},
  };
  int done = 0;
  for (const Case& c : cases) {
    // The step counts are cumulative: done carries over from case to case, so the table has to
    // stay in ascending order.
    for (; done < c.steps; ++done) snake.Step();
    EXPECT_EQ(snake.GetHead(), c.head) << c.steps;
    EXPECT_EQ(snake.GetTail(), c.tail) << c.steps;
    EXPECT_EQ(snake.IsBackward(), c.backward) << c.steps;
  }
  snake.Reset();
  EXPECT_EQ(snake.GetHead(), 0);
  EXPECT_FALSE(snake.IsBackward());
}

TEST(SnakeCtrlTest, TheHeadKeepsTheHeadColourBothWays) {
  CEZSnakeCtrl snake;
  snake.resize(200, 10);
  // The values are COLORREFs with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue,
  // the reverse of the usual web notation.
  snake.SetColors(0x0000FF, 0xFF0000);        // red tail, blue head
  for (int i = 0; i < 80; ++i) snake.Step();  // forward: tail 41 at 82 px, head 80 at 160 px
  QImage shot = snake.grab().toImage();
  // At 200 pixels for 100 units one unit is 2 pixels wide. Pixels 5 and 190 lie outside the band
  // from 82 to 160; 84 and 158 lie just inside its ends, where the gradient is nearly pure.
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(190, 5), QColor(Qt::white));
  EXPECT_GT(shot.pixelColor(84, 5).red(), 240);
  EXPECT_GT(shot.pixelColor(158, 5).blue(), 240);
  EXPECT_LT(shot.pixelColor(158, 5).red(), 15);
  for (int i = 0; i < 100; ++i) snake.Step();  // backward: head 60 at 120 px, tail 99 at 198
  ASSERT_TRUE(snake.IsBackward());
  shot = snake.grab().toImage();
  EXPECT_GT(shot.pixelColor(121, 5).blue(), 240);
  EXPECT_LT(shot.pixelColor(121, 5).red(), 15);
  EXPECT_GT(shot.pixelColor(196, 5).red(), 240);
  // The band ends at 198, so the last pixel column is still background.
  EXPECT_EQ(shot.pixelColor(199, 5), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(100, 5), QColor(Qt::white));
}

TEST(SnakeCtrlTest, EqualColoursPaintNoBand) {
  CEZSnakeCtrl snake;
  snake.resize(100, 10);
  snake.SetColors(0x00FF00, 0x00FF00);
  // After 60 ticks the band would reach from 21 to 60 at one pixel per unit, so pixel 40 lies
  // within it and pixel 80 beyond it.
  for (int i = 0; i < 60; ++i) snake.Step();
  const QImage shot = snake.grab().toImage();
  EXPECT_NE(shot.pixelColor(40, 5), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(80, 5), QColor(Qt::white));
}

// Records the link notifications it receives.
class LinkHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    // Built once, on the first call, and shared by all hosts; it extends the base window's map, so
    // other messages keep their usual handling.
    static const auto map = ui::MessageMap::For<LinkHost>(ui::Window::BaseMap())
                                .Message(WM_HYPERLINK_CLICKED, &LinkHost::OnLink);
    return map;
  }
  std::vector<WPARAM> clicks;

 private:
  LRESULT OnLink(WPARAM id, LPARAM) {
    clicks.push_back(id);
    return 0;
  }
};

// Diverts opened URLs into a list, so no browser starts. The hook captures this object's address,
// so the destructor has to remove it before the list is gone.
struct UrlRecorder {
  std::vector<std::string> opened;
  UrlRecorder() {
    SetOpenUrlHook([this](const std::string& url) { opened.push_back(url); });
  }
  ~UrlRecorder() { SetOpenUrlHook({}); }
};

// Takes separate points for press and release, so a drag off the widget can be played too.
// sendEvent() delivers at once and does not take ownership, which is why the events may live on
// the stack.
void Click(QWidget* w, QPoint press, QPoint release) {
  QMouseEvent down(QEvent::MouseButtonPress, press, w->mapToGlobal(QPointF(press)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
  // The last two button arguments differ on purpose: the left button caused the event, but none is
  // held down once it is released.
  QMouseEvent up(QEvent::MouseButtonRelease, release, w->mapToGlobal(QPointF(release)),
                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}

TEST(MyHyperLinkTest, AClickOpensTheUrlOrOnlyTellsTheParent) {
  UrlRecorder urls;
  LinkHost host;
  auto* link = new CMyHyperLink("首頁", &host);
  ui::SetControlId(link, 1234);
  link->setGeometry(0, 0, 100, 20);
  link->SetUrl("https://example.org/picora");
  Click(link, {5, 5}, {5, 5});
  EXPECT_EQ(urls.opened, (std::vector<std::string>{"https://example.org/picora"}));
  EXPECT_TRUE(host.clicks.empty());
  Click(link, {5, 5}, {150, 5});  // released outside
  EXPECT_EQ(urls.opened.size(), 1u);
  link->SetNotifyParent(true);
  // The count of opened URLs stays at 1 while the parent receives the control id: notifying
  // replaces opening.
  Click(link, {5, 5}, {5, 5});
  EXPECT_EQ(urls.opened.size(), 1u);
  EXPECT_EQ(host.clicks, (std::vector<WPARAM>{1234}));
}

TEST(MyHyperLinkTest, HoveringPaintsTheHoverColourAndLeavingRestoresIt) {
  QWidget host;
  auto* link = new CMyHyperLink("MMMMMMMM", &host);
  link->setGeometry(0, 0, 200, 30);
  host.show();
  EXPECT_TRUE(link->font().underline());
  // Text is smoothed: a pixel counts when that colour clearly dominates it.
  const auto hasColour = [&](const QColor& colour) {
    const QImage shot = link->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The larger channel of the wanted colour picks the comparison. Pure blue text gives 255 -
        // 0 = 255 and counts; a half-covered edge on white, about (127, 127, 255), gives 128 and
        // does not; white gives 0.
        if (colour.red() > colour.blue() ? c.red() - c.blue() > 150 : c.blue() - c.red() > 150)
          return true;
      }
    return false;
  };
  EXPECT_TRUE(hasColour(QColor(0, 0, 255)));
  EXPECT_FALSE(hasColour(QColor(255, 0, 0)));
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(link, &move);
  EXPECT_TRUE(link->IsHovering());
  EXPECT_TRUE(hasColour(QColor(255, 0, 0)));
  EXPECT_FALSE(hasColour(QColor(0, 0, 255)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_FALSE(link->IsHovering());
  EXPECT_TRUE(hasColour(QColor(0, 0, 255)));
  // The tip shows only once enabled.
  link->SetToolTipText("不會顯示");
  EXPECT_FALSE(link->ToolTip()->IsActive());
  link->EnableToolTip(true);
  link->SetToolTipText("開啟網站");
  EXPECT_TRUE(link->ToolTip()->IsActive());
  EXPECT_EQ(link->ToolTip()->TextAt(link, {5, 5}), "開啟網站");
}

// Switches the default locale for one scope. The caches have to be reset after both changes, or
// the separator of the previous locale would live on. The tests declare it before the edit, so the
// locale is in place when the control is built and until after it is destroyed.
class GermanLocale {
 public:
  GermanLocale() : saved_(QLocale()) {
    QLocale::setDefault(QLocale("de_DE"));
    ResetLocaleCaches();
  }
  ~GermanLocale() {
    QLocale::setDefault(saved_);
    ResetLocaleCaches();
  }

 private:
  QLocale saved_;
};

TEST(NumericEditTest, ValuesShowInTheUsersSeparatorAndReadBack) {
  GermanLocale de;
  CNumericEdit edit;
  ASSERT_EQ(edit.Separator(), ",");
  struct Case {
    double value;
    const char* shown;
  } cases[] = {{0, "0,00"}, {2.5, "2,5"}, {3, "3,00"}, {12.125, "12,125"}, {0.000001, "0,000001"}};
  // Whole numbers are shown with two decimals, while fractions keep just the digits they need,
  // down to the sixth decimal in the last case.
  for (const Case& c : cases) {
    edit.SetValue(c.value);
    EXPECT_EQ(edit.GetWindowText(), c.shown);
    EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.shown;
  }
}

TEST(NumericEditTest, OnlyDigitsAndOneSeparatorGetIn) {
  GermanLocale de;
  CNumericEdit edit;
  edit.show();
  QLineEdit* line = edit.lineEdit();
  line->setFocus();
  QTest::keyClicks(line, ",");
  // A separator typed first gets a leading zero.
  EXPECT_EQ(edit.GetWindowText(), "0,");
  // Typed onto "0,": the 5 and the 7 are taken, while the second comma, the signs, the letter and
  // the full stop are dropped one by one, which leaves "0,57".
  QTest::keyClicks(line, "5,-a+7.");
  EXPECT_EQ(edit.GetWindowText(), "0,57");
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_EQ(edit.GetWindowText(), "0,5");
  EXPECT_DOUBLE_EQ(edit.GetValue(), 0.5);
  // Pasted text passes the same rule.
  edit.SetWindowText("");
  const struct {
    const char* pasted;
    const char* after;
  } pastes[] = {{"1a2", ""}, {"-3", ""}, {"1,2,3", ""}, {"12,5", "12,5"}};
  for (const auto& p : pastes) {
    edit.SetWindowText("");
    QApplication::clipboard()->setText(QString::fromUtf8(p.pasted));
    line->paste();
    // Unlike typing, a paste is taken or refused as a whole: "1a2" leaves the field empty rather
    // than yielding "12".
    EXPECT_EQ(edit.GetWindowText(), p.after) << p.pasted;
  }
}

}  // namespace
}  // namespace foundation
