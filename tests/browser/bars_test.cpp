// The menu bar's preparation of plug-in commands, the tool bar's flags, drop-downs and
// images, and the status bar's switches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <optional>

#include "../ui/ui_test_util.h"
#include "app/extensions/cmd_ext_table.h"
#include "browser_doubles.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"

namespace {

using resources::Command;
using resources::Popup;
using resources::Separator;

// File, Create and Tools menus with the fixed plug-in commands and the placeholders.
resources::Menu BrowserMenu() {
  // The tests reach a popup by its index here: 0 is File, 1 Create, 2 Tools. 2158 and 2159 are the
  // placeholders; 2030 is the one item that depends on no plug-in. The menu is returned by value,
  // so PrepareMenu can edit one copy and a later call still gives the untouched menu to compare
  // with.
  return {
      9001,
      {Popup("檔案", {Command(2030, "結束"), Command(2071, "電子郵件"), Command(2397, "TiVo")}),
       Popup("建立", {Command(2069, "HTML 相簿"), Command(2070, "封存"), Command(2158, "位置")}),
       Popup("工具", {Command(2073, "尋找重複"), Command(2159, "位置")})}};
}

// Flattens one popup to numbers so that content and order are compared together. A separator
// becomes 0, so {2073, 0, 2549} reads as a command, a separator and a command, and a missing or
// doubled separator fails the comparison. Nested popups are not descended into.
std::vector<UINT> Ids(const resources::MenuItem& popup) {
  std::vector<UINT> out;
  for (const auto& item : popup.items) out.push_back(item.IsSeparator() ? 0 : item.id);
  return out;
}

MenuPlugIns PlugIns(std::vector<std::string> present) {
  MenuPlugIns p;
  // Each entry is the index of the popup that a pass works on, and -1 means that the pass has no
  // menu. Entries 1 and 2 point at Create and Tools in BrowserMenu, so they must change if its
  // popups are reordered.
  p.positions = {0, 1, 2, -1};
  // The list is captured by value because the function lives on in the returned struct after the
  // parameter is gone. Only command 0 of a listed file is found; any other command number counts
  // as missing even when the file is present.
  p.findCommand = [present](const std::string& file, int command) {
    return command == 0 && std::find(present.begin(), present.end(), file) != present.end();
  };
  return p;
}

TEST(MenuBar, MissingFixedPlugInsLeaveAndNoPlugInsLeaveNoSeparator) {
  resources::Menu menu = BrowserMenu();
  CPicoraMenuBar::PrepareMenu(menu, PlugIns({"CX_HTML.apl", "CX_Email.apl"}), kMenuBarBrowser);
  // CX_Email.apl keeps 2071, while 2397 goes because neither listed file provides it. 2030 belongs
  // to no plug-in and stays whatever is present.
  EXPECT_EQ(Ids(menu.items[0]), (std::vector<UINT>{2030, 2071}));
  EXPECT_EQ(Ids(menu.items[1]), (std::vector<UINT>{2069}));  // placeholder gone
  // Both the fixed command and the placeholder go, which leaves the popup in place but empty.
  // There are no commands or panes to append, so the expected list is {} and not {0}.
  EXPECT_EQ(Ids(menu.items[2]), (std::vector<UINT>{}));
}

TEST(MenuBar, ABrowserAppendsPlugInCommandsThenPanesAfterOneSeparator) {
  resources::Menu menu = BrowserMenu();
  MenuPlugIns p = PlugIns({"CX_Archive.apl", "CX_HTML.apl", "CX_DFinder.apl"});
  // The first number picks the menu: 1 ends up in Create and 2 in Tools. The entry for Tools
  // stands between the two for Create, which shows that the entries are sorted out by menu and
  // keep their relative order within it.
  p.commands = {{1, "甲", 2548}, {2, "乙", 2549}, {1, "丙", 2550}};
  p.panes = {{1, "地圖", 2601}, {2, "記事", 2602}};
  CPicoraMenuBar::PrepareMenu(menu, p, kMenuBarBrowser);
  // Create keeps 2069 and 2070 and loses placeholder 2158. Then come one separator, commands 2548
  // and 2550 and finally pane 2601. The pane follows the commands directly, with no second
  // separator between the two groups.
  EXPECT_EQ(Ids(menu.items[1]), (std::vector<UINT>{2069, 2070, 0, 2548, 2550, 2601}));
  EXPECT_EQ(Ids(menu.items[2]), (std::vector<UINT>{2073, 0, 2549, 2602}));
  EXPECT_EQ(menu.items[1].items[3].text, "甲");
  EXPECT_EQ(menu.items[2].items[3].text, "記事");

  // Pass 1 is skipped at position -1, pass 2 at position 0.
  resources::Menu skipped = BrowserMenu();
  p.positions = {-1, -1, 0, -1};
  CPicoraMenuBar::PrepareMenu(skipped, p, kMenuBarBrowser);
  // The popups are compared with a fresh BrowserMenu, so a skipped pass must leave even the
  // placeholders 2158 and 2159 where they were, and must append neither commands nor panes.
  EXPECT_EQ(Ids(skipped.items[1]), Ids(BrowserMenu().items[1]));
  EXPECT_EQ(Ids(skipped.items[2]), Ids(BrowserMenu().items[2]));
}

TEST(MenuBar, AViewerRemovesMissingFixedCommandsButAddsNothing) {
  resources::Menu menu = BrowserMenu();
  MenuPlugIns p = PlugIns({"CX_HTML.apl"});
  p.commands = {{1, "甲", 2548}};
  p.panes = {{1, "地圖", 2601}};
  CPicoraMenuBar::PrepareMenu(menu, p, kMenuBarViewer);
  // The missing 2070 and 2073 go as they do in a browser, but here the placeholders stay and the
  // command and pane offered above are not appended. The window kind passed as the last argument
  // makes that difference.
  EXPECT_EQ(Ids(menu.items[1]), (std::vector<UINT>{2069, 2158}));
  EXPECT_EQ(Ids(menu.items[2]), (std::vector<UINT>{2159}));
}

TEST(MenuBar, CreatedOnTheFrameWithItsIdAndShowingEnables) {
  resources::RegisterMenu(BrowserMenu());
  ui::FrameWnd frame;
  app::CCmdExtTable commands;  // never loaded: no plug-in commands at all
  commands.SetMenuPositions(0, 1, 2);
  auto* bar = new CPicoraMenuBar;
  ASSERT_TRUE(bar->CreateMenuBar(&frame, &commands, nullptr, kMenuBarBrowser));
  EXPECT_EQ(frame.menuBar(), bar);
  EXPECT_EQ(ui::ControlId(bar), CPicoraMenuBar::kMenuBarId);
  ASSERT_TRUE(bar->LoadMenu(9001));
  QMenu* create = bar->actions()[1]->menu();
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->actions().size(), 0);  // every fixed plug-in is missing
  // No menu is registered under 9999, so loading reports failure through its result.
  EXPECT_FALSE(bar->LoadMenu(9999));
  frame.show();
  bar->setVisible(false);
  // Hiding the bar also disables it, and showing it enables it again. The frame is shown first, so
  // both changes happen in a visible window.
  EXPECT_FALSE(bar->isEnabled());
  bar->setVisible(true);
  EXPECT_TRUE(bar->isEnabled());
}

// ---------------------------------------------------------------- tool bar

TEST(ToolBarStrings, FlagsGiveTextAndDropDownIndex) {
  // A tool bar string holds up to three parts divided by line breaks: the tip, the label and the
  // flags. In the flags, T asks for a text label and D with a number names a drop-down menu, so
  // "TD0" means both, with menu 0.
  struct Case {
    const char* text;
    bool hasFlags;
    const char* label;
    int index;  // -1: no drop-down menu
  };
  // The edge cases are the point of the table. A D with no digits and a number as large as 99999
  // both give -1. An unknown letter before the D is passed over, and a fourth part is dropped, so
  // "XD5" still gives 5.
  const Case cases[] = {
      {"排序\n排序\nTD0", true, "排序", 0},
      {"選取\n檢視模式\nD1", true, "檢視模式", 1},
      {"色階\n色階\nD12", true, "色階", 12},  // every digit, never just the first
      {"篩選\n篩選\nT", true, "篩選", -1},
      {"只有提示\n標籤", false, "標籤", -1},
      {"只有提示", false, "", -1},
      {"提示\n\nTD3", true, "", 3},
      {"提示\n標籤\nD", true, "標籤", -1},
      {"提示\n標籤\nD99999", true, "標籤", -1},
      {"提示\n標籤\nXD5\n多餘", true, "標籤", 5},
  };
  for (const Case& c : cases) {
    const ToolBarStringParts parts = SplitToolBarString(c.text);
    EXPECT_EQ(parts.hasFlags, c.hasFlags) << c.text;
    EXPECT_EQ(parts.label, c.label) << c.text;
    EXPECT_EQ(DropDownIndex(parts.flags), c.index) << c.text;
  }
}

TEST(ToolBarStrings, ALongStringIsCutBetweenCharacters) {
  // 258 ASCII characters, then three-byte characters: the cut falls after the first of them.
  std::string text(250, 'p');
  text += "\n12345\n";  // 257 characters so far
  text += "T中文D";
  const ToolBarStringParts parts = SplitToolBarString(text);
  // The T is character 258 and the next character takes bytes 259 to 261. It must come through
  // whole, since half a character would be invalid UTF-8. What follows, including the final D, is
  // lost, while the label before it is intact.
  EXPECT_EQ(parts.flags, "T中");
  EXPECT_EQ(parts.label, "12345");
}

class ToolBarTest : public ::testing::Test {
 protected:
  static constexpr UINT kBar = 9100;
  static constexpr UINT kFrameMenu = 2;
  void SetUp() override {
    // The frame's menu is the process's: the one found here comes back when the test ends.
    if (const resources::Menu* menu = resources::FindMenu(kFrameMenu)) previousMenu_ = *menu;
    // Each button pairs a command with an image index, and the separator has command 0 and image
    // -1. The separator uses up no image, so 2061 after it continues with image 2.
    resources::RegisterToolBar({kBar,
                                kBar,
                                16,
                                16,
                                {{2063, 0},
                                 {2062, 1},
                                 {0, -1, resources::TBBS_SEPARATOR},
                                 {2061, 2},
                                 {2042, 3},
                                 {2169, 4},
                                 {2264, 5},
                                 {2030, 6}}});
    // The empty popups keep Create at index 3, the fourth place. The drop-down of button 2169 is
    // expected to show these two Create commands, so both their number and their ids matter to the
    // tests below.
    resources::RegisterMenu({kFrameMenu,
                             {Popup("檔案", {}), Popup("編輯", {}), Popup("檢視", {}),
                              Popup("建立", {Command(2069, "HTML 相簿"), Command(2070, "封存")})}});
    bar = new CPicoraToolBar(0xE800, "主要工具列", &frame, &frame);
    frame.AddToolBar(bar);
    ASSERT_TRUE(bar->LoadToolBar(kBar));
    frame.show();
    ui::test::PumpEvents();
  }
  void TearDown() override {
    // The menu registry outlives the test, so the copy taken in SetUp is put back. If nothing was
    // registered under this id before, the entry is removed instead of leaving the test's menu
    // behind.
    if (previousMenu_)
      resources::RegisterMenu(*previousMenu_);
    else
      resources::UnregisterMenu(kFrameMenu);
  }
  ui::FrameWnd frame;
  CPicoraToolBar* bar = nullptr;

 private:
  std::optional<resources::Menu> previousMenu_;
};

TEST_F(ToolBarTest, FlagsShapeTheButtons) {
  struct Case {
    UINT id;
    Qt::ToolButtonStyle style;
    QToolButton::ToolButtonPopupMode mode;
    int menuItems;  // -1: no menu
  };
  const Case cases[] = {
      {2063, Qt::ToolButtonTextBesideIcon, QToolButton::InstantPopup, 1},   // "TD0"
      {2062, Qt::ToolButtonIconOnly, QToolButton::InstantPopup, 9},         // "D1"
      {2061, Qt::ToolButtonTextBesideIcon, QToolButton::DelayedPopup, -1},  // "T"
      {2042, Qt::ToolButtonIconOnly, QToolButton::MenuButtonPopup, 2},      // split, "D7"
      {2169, Qt::ToolButtonTextBesideIcon, QToolButton::InstantPopup, 2},   // Create: menu 2
      {2264, Qt::ToolButtonIconOnly, QToolButton::MenuButtonPopup, 3},      // split, "D10"
      {2030, Qt::ToolButtonIconOnly, QToolButton::DelayedPopup, -1},        // no flags
  };
  for (const Case& c : cases) {
    QToolButton* b = bar->GetButton(c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(b->toolButtonStyle(), c.style) << c.id;
    // A button without a menu is checked for exactly that and then skipped, so the popup mode in
    // its row is never compared.
    if (c.menuItems < 0) {
      EXPECT_EQ(b->menu(), nullptr) << c.id;
      continue;
    }
    EXPECT_EQ(b->popupMode(), c.mode) << c.id;
    ASSERT_NE(b->menu(), nullptr) << c.id;
    EXPECT_EQ(b->menu()->actions().size(), c.menuItems) << c.id;
  }
  EXPECT_EQ(bar->GetAction(2063)->text(), "排序");
  EXPECT_EQ(bar->GetAction(2062)->text(), "檢視模式");
  EXPECT_NE(ui::FindMenuItem(bar->GetButton(2169)->menu(), 2070), nullptr);
}

TEST_F(ToolBarTest, AResetAppliesTheFlagsAgain) {
  bar->ShowTextLabel(2063, false);
  // Both changes contradict what the buttons' strings ask for: 2063 has the T flag and 2062 has
  // D1. ResetButtons must therefore work from the strings again, and the nine menu items must be
  // back as well as the popup mode.
  bar->SetDropDown(2062, nullptr, true);
  bar->ResetButtons();
  EXPECT_EQ(bar->GetButton(2063)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(bar->GetButton(2062)->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(bar->GetButton(2062)->menu()->actions().size(), 9);
}

TEST_F(ToolBarTest, ImagesAreSharedAndAddedAfterAnOffset) {
  EXPECT_EQ(CPicoraToolBar::CommandOfImage(kBar, 3), 2042u);
  EXPECT_EQ(CPicoraToolBar::CommandOfImage(kBar, 99), 0u);
  QPixmap three(48, 16);
  three.fill(Qt::red);
  QPixmap two(32, 16);
  two.fill(Qt::blue);
  // The image list is shared by all tool bars in the process, so its size depends on what was
  // loaded earlier. The test works with differences from this value rather than fixed numbers.
  const size_t before = CPicoraToolBar::SharedImages().size();
  EXPECT_EQ(bar->AddImages(three), int(before));
  EXPECT_EQ(bar->GetImageOffset(), int(before));
  CPicoraToolBar other(0xE801, "其他", &frame);
  // Strips are cut into 16 pixel images: 48 pixels give three and 32 give two. The second bar's
  // images therefore start at before + 3, the total grows by five, and the blue strip begins
  // exactly where the red one ends.
  EXPECT_EQ(other.AddImages(two), int(before + 3));
  EXPECT_EQ(CPicoraToolBar::SharedImages().size(), before + 5);
  EXPECT_EQ(CPicoraToolBar::SharedImages()[before + 3].toImage().pixelColor(0, 0),
            QColor(Qt::blue));
  EXPECT_EQ(other.AddImages(QPixmap()), -1);
}

// Counts the context-menu requests that reach a widget, and keeps its menu closed.
class ContextMenuCatcher : public QObject {
 public:
  int requests = 0;
  // Installed on the frame, this sees a request only after the bar it was sent to has let it
  // through, because Qt offers an ignored context-menu event to the parent widget. Returning true
  // ends the event there, so no real menu opens and blocks the test.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::ContextMenu) return false;
    ++requests;
    return true;
  }
};

TEST_F(ToolBarTest, TheContextMenuIsRefusedWhileCustomising) {
  ContextMenuCatcher frameMenu;
  frame.installEventFilter(&frameMenu);
  const QPoint at = bar->rect().center();
  QContextMenuEvent normal(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
  QApplication::sendEvent(bar, &normal);
  EXPECT_EQ(frameMenu.requests, 1);  // passed on to the frame's bar menu
  bar->SetCustomizeMode(true);
  QContextMenuEvent customising(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
  QApplication::sendEvent(bar, &customising);
  EXPECT_EQ(frameMenu.requests, 1);
  bar->SetCustomizeMode(false);
}

TEST_F(ToolBarTest, TheCursorIsFoundOnAndMovedToAButton) {
  EXPECT_EQ(bar->IsCursorOnButton(4242), 0);
  bar->MoveCursorToButton(4242);  // no such button: nothing happens
  bar->MoveCursorToButton(2061);
  // Some window systems ignore requests to move the pointer. The position is read back first, and
  // the test is skipped when it did not change, since the hit tests below would then say nothing
  // about the bar.
  if (QCursor::pos() != bar->GetButton(2061)->mapToGlobal(bar->GetButton(2061)->rect().center()))
    GTEST_SKIP() << "this window system does not let programs move the pointer";
  EXPECT_EQ(bar->IsCursorOnButton(2061), 1);
  EXPECT_EQ(bar->IsCursorOnButton(2030), 0);
}

// ---------------------------------------------------------------- status bar

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false lets the paint go on to the widget, so counting does not change what is drawn.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(StatusBar, SwitchesForTextContextMenuAndSizeGrip) {
  ui::FrameWnd frame;
  auto* status = new CPicoraStatusBar(&frame);
  frame.setStatusBar(status);
  status->SetIndicators({ui::ID_SEPARATOR});
  frame.resize(400, 300);
  frame.show();
  ui::test::PumpEvents();

  status->SetWindowText("第一");
  EXPECT_EQ(status->currentMessage(), "第一");
  status->SetIgnoreSetText(true);
  status->SetWindowText("第二");
  EXPECT_EQ(status->currentMessage(), "第一");

  ContextMenuCatcher frameMenu;
  frame.installEventFilter(&frameMenu);
  const QPoint at = status->rect().center();
  QContextMenuEvent before(QContextMenuEvent::Mouse, at, status->mapToGlobal(at));
  QApplication::sendEvent(status, &before);
  EXPECT_EQ(frameMenu.requests, 1);
  status->DisableContextMenu();
  QContextMenuEvent after(QContextMenuEvent::Mouse, at, status->mapToGlobal(at));
  QApplication::sendEvent(status, &after);
  EXPECT_EQ(frameMenu.requests, 1);

  // The frame calls ShowSizeGrip with every size: maximised 0, restored 1.
  PaintCounter counter;
  status->installEventFilter(&counter);
  struct Step {
    int show;
    bool grip;
    bool repaints;
  };
  // The grip starts out shown, so the first 0 is a change and repaints. Repeating 0 or 1 changes
  // nothing and must cost no paint, which matters because the call comes with every resize.
  const Step steps[] = {{0, false, true}, {0, false, false}, {1, true, true}, {1, true, false}};
  for (const Step& s : steps) {
    counter.paints = 0;
    status->ShowSizeGrip(s.show);
    // A repaint is only queued by the call, so the events are pumped before the counter is read.
    ui::test::PumpEvents();
    EXPECT_EQ(status->IsSizeGripShown(), s.grip) << s.show;
    EXPECT_EQ(counter.paints > 0, s.repaints) << s.show;
  }
}

}  // namespace
