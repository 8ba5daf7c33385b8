// The program's look, checked by the pixels it paints: pane captions, splitters, the open
// menu item, disabled tool-bar text and bar backgrounds in the themed and classic looks.
#include "panes/visual_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <cstdlib>

#include "../ui/ui_test_util.h"
#include "browser/nav_bars.h"
#include "browser_doubles.h"
#include "foundation/controls/theme.h"
#include "panes/pane_bars.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "ui/draw.h"

namespace {

using browser_test::RecordingBrowser;

// Lets a COLORREF from the theme functions be compared with the QColor that QImage::pixelColor
// returns.
QColor C(COLORREF c) {
  return ui::ToQColor(c);
}

// Within `step` on every channel.
::testing::AssertionResult Near(const QColor& got, const QColor& want, int step) {
  // The limit is inclusive: with a step of 3, 200 against 203 passes and 200 against 204 fails.
  // One channel out of range is enough to fail.
  if (std::abs(got.red() - want.red()) <= step && std::abs(got.green() - want.green()) <= step &&
      std::abs(got.blue() - want.blue()) <= step)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.name().toStdString() << " is not "
                                       << want.name().toStdString() << " within " << step;
}

// Fixture that pins the themed look, so the expected colours don't depend on the desktop the tests
// run on. A test may switch to the classic look itself, because TearDown resets the theme state
// after it.
class VisualStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The look is forced before the style is installed, so whatever Install reads from the theme
    // is already the themed state.
    foundation::SetThemedLookForTesting(true);
    style = CPicoraVisualStyle::Install();
    ASSERT_NE(style, nullptr);
  }
  void TearDown() override { foundation::ResetThemeStateForTesting(); }

  // Paints on a fresh magenta image. Magenta is none of the expected style colours, so a pixel
  // that still has it was not painted, and several tests rely on that to prove a drawing stops
  // where it should.
  QImage Paint(QSize size, const std::function<void(QPainter&)>& paint) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    paint(p);
    return img;
  }

  // Borrowed from Install, which hands out the same object on a second call. The fixture doesn't
  // delete it, and a setting changed on it outlives the test.
  CPicoraVisualStyle* style = nullptr;
};

TEST_F(VisualStyleTest, PaneCaptionsUseTheAccentWhileActiveAndTheSelectionOtherwise) {
  EXPECT_EQ(CPicoraVisualStyle::Install(), style);  // once per process
  RecordingBrowser browser;
  auto* folders = new CFolderTreeBar(&browser, &browser.frame);
  auto* categories = new CCategoryTreeBar(&browser, &browser.frame);
  browser.frame.AddPane(folders, ui::CBRS_ALIGN_LEFT);
  browser.frame.AddPane(categories, ui::CBRS_ALIGN_RIGHT);
  browser.frame.resize(800, 600);
  browser.frame.show();
  QApplication::setActiveWindow(&browser.frame);
  // The tree needs a focus policy and an active window before setFocus can take effect. Focus
  // arrives through events, so the test pumps until the tree has it; otherwise both captions could
  // be grabbed while inactive.
  folders->GetTreeMain().setFocusPolicy(Qt::StrongFocus);
  folders->GetTreeMain().setFocus();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return folders->GetTreeMain().hasFocus(); }));

  const int h = folders->CaptionStrip().height();
  ASSERT_GT(h, 4);
  // Takes the first and last row of a caption at one column right of the middle, which are the two
  // ends of its vertical gradient. Both bars are read with the height of the folder bar's caption.
  auto rows = [&](CPicoraDockingControlBar* bar) {
    const QImage img = bar->grab().toImage();
    const int x = img.width() / 2 + 30;
    return std::pair{img.pixelColor(x, 0), img.pixelColor(x, h - 1)};
  };
  // The most a channel can change from one row to the next, plus one for rounding. A caption 20
  // rows high gives 255 / 19 + 1 = 14, so an end colour may be off by one row of the gradient. The
  // height check above also keeps the divisor from being zero.
  const int step = 255 / (h - 1) + 1;
  const auto [activeTop, activeBottom] = rows(folders);
  EXPECT_TRUE(Near(activeTop, QColor(255, 213, 140), step));
  EXPECT_TRUE(Near(activeBottom, QColor(255, 173, 85), step));
  // Focus is in the folder tree, so the category bar is the inactive one and shades from the
  // selection colour to the system highlight.
  const auto [inactiveTop, inactiveBottom] = rows(categories);
  EXPECT_TRUE(Near(inactiveTop, C(foundation::GetSelectionColor()), step));
  EXPECT_TRUE(Near(inactiveBottom, C(ui::GetSysColor(ui::COLOR_HIGHLIGHT)), step));
}

TEST_F(VisualStyleTest, SplittersOpenMenuItemsAndSeparators) {
  const QColor pane = C(foundation::GetPaneBackgroundColor());
  QStyleOption handle;
  handle.rect = QRect(0, 0, 6, 40);
  const QImage splitter = Paint({6, 40}, [&](QPainter& p) {
    style->drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, &handle, &p);
  });
  EXPECT_EQ(splitter.pixelColor(3, 20), pane);

  // A menu-bar item whose menu is open.
  QStyleOptionMenuItem item;
  item.rect = QRect(0, 0, 60, 20);
  // Sunken together with Selected is how Qt tells a style that the menu of this item is open;
  // Selected alone means it is merely highlighted.
  item.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Sunken;
  item.text = "檔案(&F)";
  item.menuItemType = QStyleOptionMenuItem::Normal;
  const QImage open =
      Paint({60, 20}, [&](QPainter& p) { style->drawControl(QStyle::CE_MenuBarItem, &item, &p); });
  // The item covers columns 0 to 59 and rows 0 to 19, so these points are the left edge, the top
  // edge and the bottom right corner. The point (2, 2) below lies inside the border and shows the
  // fill.
  EXPECT_EQ(open.pixelColor(0, 10), QColor(0, 45, 150));
  EXPECT_EQ(open.pixelColor(30, 0), QColor(0, 45, 150));
  EXPECT_EQ(open.pixelColor(59, 19), QColor(0, 45, 150));
  EXPECT_EQ(open.pixelColor(2, 2), QColor(255, 238, 194));

  // The separator pen: 80 % of the inactive caption gradient colour, 20 % black.
  const QColor pen = C(foundation::BlendColor(ui::GetSysColor(ui::COLOR_GRADIENTINACTIVECAPTION),
                                              RGB(0, 0, 0), 0.8));
  EXPECT_EQ(style->GetSeparatorPen().color(), pen);
  QStyleOption sep;
  sep.rect = QRect(0, 0, 8, 24);
  // Horizontal describes the tool bar, not the line: a separator in a horizontal bar is drawn
  // upright, here at column 8 / 2 = 4.
  sep.state = QStyle::State_Horizontal;
  const QImage vertical = Paint({8, 24}, [&](QPainter& p) {
    style->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &sep, &p);
  });
  EXPECT_EQ(vertical.pixelColor(4, 0), pen);
  EXPECT_EQ(vertical.pixelColor(4, 22), pen);
  EXPECT_NE(vertical.pixelColor(4, 23), pen);  // one pixel above the bottom
}

TEST_F(VisualStyleTest, DisabledToolButtonTextTakesTheWorkspaceColour) {
  QStyleOptionToolButton button;
  button.rect = QRect(0, 0, 80, 40);
  button.state = QStyle::State_None;  // disabled
  button.toolButtonStyle = Qt::ToolButtonTextOnly;
  button.text = QString(QChar(0x2588)).repeated(4);  // full blocks: solid text pixels
  button.font = QApplication::font();
  // A large pixel size makes the blocks wide enough to have interior pixels in the pure text
  // colour, untouched by the smoothing at glyph edges.
  button.font.setPixelSize(30);
  const QImage img = Paint({80, 40}, [&](QPainter& p) {
    // The painter made by Paint starts with its own default font, so the button's font has to be
    // set on it as well as in the option.
    p.setFont(button.font);
    style->drawControl(QStyle::CE_ToolButtonLabel, &button, &p);
  });
  const QColor want = C(ui::GetSysColor(ui::COLOR_APPWORKSPACE));
  bool found = false;
  // Where the glyphs land depends on the font, so the whole image is searched for one exact match
  // and both loops stop at the first.
  for (int y = 0; y < img.height() && !found; ++y)
    for (int x = 0; x < img.width() && !found; ++x) found = img.pixelColor(x, y) == want;
  EXPECT_TRUE(found);
}

TEST_F(VisualStyleTest, ToolBarGradientOnlyInTheClassicLook) {
  ui::FrameWnd frame;
  auto* bar = new CPicoraToolBar(0xE802, "測試", &frame, &frame);
  frame.AddToolBar(bar);
  // The gradient stays requested for the whole test. In the themed look it must have no effect,
  // which the equal pixels near the top and bottom edge show; in the classic look the same setting
  // must produce it.
  bar->SetGradientBackground(1);
  frame.resize(500, 300);
  frame.show();
  ui::test::PumpEvents();

  // Themed: the bar background of every bar, running left to right from the frame's edge.
  QImage themed = bar->grab().toImage();
  // Three columns in from the right edge. The same column is used again for the classic image, as
  // the bar keeps its size between the two grabs.
  const int x = themed.width() - 3;
  EXPECT_EQ(themed.pixelColor(x, 1), themed.pixelColor(x, themed.height() - 2));
  EXPECT_TRUE(
      Near(themed.pixelColor(0, themed.height() / 2), C(foundation::GetThemedCaptionColor()), 3));

  // Classic: the bar's own vertical gradient from the light blend to the button face.
  foundation::SetThemedLookForTesting(false);
  bar->update();
  const QImage classic = bar->grab().toImage();
  const QColor face = C(ui::GetSysColor(ui::COLOR_BTNFACE));
  const QColor light = C(foundation::BlendColor(ui::GetSysColor(ui::COLOR_WINDOW),
                                                ui::GetSysColor(ui::COLOR_BTNFACE), 0.85));
  // One row's share of a full 0 to 255 change, plus one for rounding: a bar 26 rows high gives 255
  // / 26 + 1 = 10.
  const int step = 255 / classic.height() + 1;
  EXPECT_TRUE(Near(classic.pixelColor(x, 0), light, step));
  EXPECT_TRUE(Near(classic.pixelColor(x, classic.height() - 1), face, step));
}

TEST_F(VisualStyleTest, PopUpMenusHaveATintedImageColumn) {
  QMenu menu;
  menu.addAction("開啟(&O)");
  menu.addSeparator();
  menu.addAction("結束(&X)");
  // The menu is never shown, so it is given its natural size by hand; the grab and the action
  // rectangles then refer to the same layout.
  menu.resize(menu.sizeHint());
  const QImage img = menu.grab().toImage();
  const int y = menu.actionGeometry(menu.actions()[0]).center().y();
  const QColor caption = C(foundation::GetThemedCaptionColor());
  const QColor window = C(ui::GetSysColor(ui::COLOR_WINDOW));
  // The image column shades from the caption colour at the left to the pane background at its
  // right end. The samples are not exactly on the ends, hence the tolerance of 12; beyond the
  // column the window colour must match exactly.
  EXPECT_TRUE(Near(img.pixelColor(1, y), caption, 12));
  EXPECT_TRUE(Near(img.pixelColor(CPicoraVisualStyle::kMenuImageColumn - 1, y),
                   C(foundation::GetPaneBackgroundColor()), 12));
  EXPECT_EQ(img.pixelColor(img.width() - 3, y), window);
  // The separator starts right of the image column.
  const QRect sep = menu.actionGeometry(menu.actions()[1]);
  // The line is expected in the middle row of the separator's rectangle: with a top of 30 and a
  // height of 6 that is row 33.
  const int sy = sep.top() + sep.height() / 2;
  EXPECT_EQ(img.pixelColor(img.width() - 3, sy), style->GetSeparatorPen().color());
  EXPECT_NE(img.pixelColor(CPicoraVisualStyle::kImageMargin, sy), style->GetSeparatorPen().color());
}

TEST_F(VisualStyleTest, TabsStatusPanesAndBarsLineUp) {
  // The active tab: accent gradient inside, outlined left, bottom and right.
  QStyleOptionTab tab;
  tab.rect = QRect(0, 0, 60, 24);
  tab.state = QStyle::State_Enabled | QStyle::State_Selected;
  const QImage active = Paint(
      {60, 24}, [&](QPainter& p) { style->drawControl(QStyle::CE_TabBarTabShape, &tab, &p); });
  const QColor hot = C(foundation::GetThemedHotTextColor());
  // Row 3 is slightly below the start of the accent gradient, so it is compared with the
  // gradient's first colour within 6. Row 0 lies above the tab's shape and must still show the
  // pane background.
  EXPECT_TRUE(Near(active.pixelColor(30, 3), QColor(255, 213, 140), 6));
  EXPECT_EQ(active.pixelColor(2, 12), hot);
  EXPECT_EQ(active.pixelColor(30, 22), hot);
  EXPECT_EQ(active.pixelColor(30, 0), C(foundation::GetPaneBackgroundColor()));
  // An inactive tab: a line at its right edge, none when the next tab is the active one.
  tab.state = QStyle::State_Enabled;
  const QImage inactive = Paint(
      {60, 24}, [&](QPainter& p) { style->drawControl(QStyle::CE_TabBarTabShape, &tab, &p); });
  // The line is present halfway down but not at row 2, so it doesn't run the full height of the
  // tab.
  EXPECT_EQ(inactive.pixelColor(59, 12), style->GetSeparatorPen().color());
  EXPECT_NE(inactive.pixelColor(59, 2), style->GetSeparatorPen().color());
  // Two neighbouring tabs would otherwise both draw at their common edge, the active one with its
  // outline and this one with its line.
  tab.selectedPosition = QStyleOptionTab::NextIsSelected;
  const QImage beforeActive = Paint(
      {60, 24}, [&](QPainter& p) { style->drawControl(QStyle::CE_TabBarTabShape, &tab, &p); });
  EXPECT_NE(beforeActive.pixelColor(59, 12), style->GetSeparatorPen().color());

  // A status pane's border: one line 5 pixels left of its right edge.
  QStyleOption pane;
  pane.rect = QRect(0, 0, 50, 20);
  const QImage border = Paint({50, 20}, [&](QPainter& p) {
    style->drawPrimitive(QStyle::PE_FrameStatusBarItem, &pane, &p);
  });
  // The pane ends at column 49, so the line is at 49 - 5 = 44. The magenta at row 2 and at column
  // 49 shows that the line stops short of the top and that nothing is painted to its right.
  EXPECT_EQ(border.pixelColor(44, 10), style->GetSeparatorPen().color());
  EXPECT_EQ(border.pixelColor(44, 2), QColor(Qt::magenta));
  EXPECT_EQ(border.pixelColor(49, 10), QColor(Qt::magenta));

  // Two tool bars side by side and the status bar share one gradient from the frame's edge.
  ui::FrameWnd frame;
  auto* first = new CPicoraToolBar(0xE803, "一", &frame, &frame);
  auto* second = new CPicoraToolBar(0xE804, "二", &frame, &frame);
  // The long label makes the first bar wide, which pushes the second one well away from the
  // frame's left edge, where a gradient of its own would differ visibly from the shared one.
  first->addAction("甲甲甲甲甲甲甲甲");
  second->addAction("乙");
  frame.AddToolBar(first);
  frame.AddToolBar(second);
  auto* status = new CPicoraStatusBar(&frame);
  frame.setStatusBar(status);
  // With the frame 900 wide, the last sample, 40 columns from the status bar's right end, falls
  // near column 860 and so past the 700 where the gradient is over.
  frame.resize(900, 300);
  frame.show();
  ui::test::PumpEvents();
  // Column 1 of the second bar in frame coordinates. Were the bar at the left edge, a gradient
  // restarting in each bar would pass unnoticed, so the position is checked first.
  const int x = second->mapTo(&frame, QPoint(0, 0)).x() + 1;
  ASSERT_GT(x, 20);
  const QImage secondImg = second->grab().toImage();
  const QImage statusImg = status->grab().toImage();
  // Converts the same frame column to the status bar's coordinates, so both samples are at one
  // distance from the frame's edge and must agree within rounding.
  const int statusX = x - status->mapTo(&frame, QPoint(0, 0)).x();
  EXPECT_TRUE(Near(secondImg.pixelColor(1, 1), statusImg.pixelColor(statusX, 1), 1));
  // Past 700 pixels the bars are the plain pane background.
  EXPECT_EQ(statusImg.pixelColor(statusImg.width() - 40, 1),
            C(foundation::GetPaneBackgroundColor()));
}

TEST_F(VisualStyleTest, ButtonBordersByStateAndTheBarBorder) {
  const QColor hot = C(foundation::GetThemedHotTextColor());
  // A checked button at rest (the bar's third button state) is framed in the base look's
  // colour, which the default colours make the same blue as the hot text.
  const QColor base = C(ui::VisualStyle::DefaultColors().highlightBorder);
  struct Case {
    const char* name;
    QStyle::State state;
    QColor frame;
  };
  const Case cases[] = {
      {"highlighted", QStyle::State_MouseOver, hot},
      {"pressed", QStyle::State_Sunken | QStyle::State_MouseOver, hot},
      {"checked and highlighted", QStyle::State_On | QStyle::State_MouseOver, hot},
      {"checked at rest keeps the base frame", QStyle::State_On, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStyleOptionToolButton button;
    button.rect = QRect(0, 0, 30, 24);
    // Enabled is added to each case's state here, so the table lists just the part that varies.
    button.state = QStyle::State_Enabled | c.state;
    const QImage img = Paint({30, 24}, [&](QPainter& p) {
      style->drawPrimitive(QStyle::PE_PanelButtonTool, &button, &p);
    });
    // In a button 30 wide the frame's right side is at column 28, which leaves column 29 unframed.
    EXPECT_EQ(img.pixelColor(0, 12), c.frame);
    EXPECT_EQ(img.pixelColor(28, 12), c.frame);
    EXPECT_NE(img.pixelColor(29, 12), c.frame) << "the last column is the neighbour's";
  }

  // A bar standing on its own: its border is the hot text colour.
  QStyleOption frame;
  frame.rect = QRect(0, 0, 40, 30);
  const QImage border = Paint(
      {40, 30}, [&](QPainter& p) { style->drawPrimitive(QStyle::PE_FrameDockWidget, &frame, &p); });
  EXPECT_EQ(border.pixelColor(0, 0), hot);
  EXPECT_EQ(border.pixelColor(39, 29), hot);
}

TEST_F(VisualStyleTest, AnOpenDropDownButtonRunsIntoItsMenuWithAShadow) {
  QWidget window;
  window.setGeometry(100, 100, 200, 80);
  auto* button = new QToolButton(&window);
  button->setGeometry(10, 10, 40, 24);
  QMenu menu;
  menu.addAction("依名稱");
  button->setMenu(&menu);
  window.show();
  ui::test::PumpEvents();

  const QColor border = C(CPicoraVisualStyle::MenuBorderColor());
  QStyleOptionToolButton option;
  // initFrom fills in the rectangle and state from the widget, so it has to come before the two
  // assignments that replace them.
  option.initFrom(button);
  option.rect = QRect(0, 0, 40, 24);
  option.state = QStyle::State_Enabled | QStyle::State_Sunken;
  // The option stays the same for all paints and the button is passed as the widget, so the closed
  // and open images differ through the menu's visibility and the shadow setting alone.
  auto paint = [&] {
    return Paint({40, 24}, [&](QPainter& p) {
      style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
    });
  };
  // The baseline before the menu opens: row 22 carries the bottom edge of the frame, which must be
  // gone once the menu is up.
  const QImage closed = paint();
  EXPECT_EQ(closed.pixelColor(20, 22), C(foundation::GetThemedHotTextColor()));

  menu.popup(button->mapToGlobal(QPoint(0, button->height())));
  ASSERT_TRUE(ui::test::PumpUntil([&] { return menu.isVisible(); }));
  struct Case {
    const char* name;
    bool shadows;
    int frameRight;  // the column of the frame's right side
  };
  // The shadow takes its columns from the button's own rectangle, so the frame's right side moves
  // left from 38 by the shadow's depth.
  for (const Case& c : {Case{"shadows on", true, 38 - CPicoraVisualStyle::kMenuShadowDepth},
                        Case{"shadows off", false, 38}}) {
    SCOPED_TRACE(c.name);
    style->SetMenuShadows(c.shadows);
    const QImage open = paint();
    // No bottom edge: the button's fill runs on into the menu below.
    EXPECT_NE(open.pixelColor(20, 22), C(foundation::GetThemedHotTextColor()));
    EXPECT_NE(open.pixelColor(20, 22), border);
    EXPECT_NE(open.pixelColor(20, 23), QColor(Qt::magenta));
    EXPECT_EQ(open.pixelColor(0, 12), border);
    EXPECT_EQ(open.pixelColor(20, 0), border);
    EXPECT_EQ(open.pixelColor(c.frameRight, 12), border);
    // Magenta has 255 in red and blue, and 75 % of that is 191. A higher red in column 39 means
    // the shadow is weaker at the outer edge.
    if (c.shadows) {
      // The magenta background darkened to 75 % next to the button, fading outwards.
      EXPECT_TRUE(Near(open.pixelColor(40 - CPicoraVisualStyle::kMenuShadowDepth, 12),
                       QColor(191, 0, 191), 2));
      EXPECT_GT(open.pixelColor(39, 12).red(), 191);
    } else {
      EXPECT_EQ(open.pixelColor(39, 12), QColor(Qt::magenta));
    }
  }
  // The style object is shared by the tests in this process, so the setting is put back for those
  // that follow.
  style->SetMenuShadows(true);
  menu.hide();
}

}  // namespace
