// The tray icon answered through its hook: clicks reach the owner as its callback
// message, and the tray menu shows its bold default item and routes the chosen command.
#include "ui/tray_icon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <memory>

#include "resources/menus.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

constexpr UINT WM_TRAY = ui::WM_USER + 1;
constexpr UINT kTrayMenu = 9403, ID_ABOUT = 2113, ID_BROWSE = 2111, ID_EXIT = 2110;
constexpr UINT kIconId = 1001;

class TrayWnd : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    // Built once and shared by all instances. The range 2109 to 2113 covers the three menu
    // commands 2110, 2111 and 2113, so they all end in OnCommand.
    static const auto map = ui::MessageMap::For<TrayWnd>(ui::Wnd::BaseMap())
                                .Message(WM_TRAY, &TrayWnd::OnTray)
                                .CommandRange(2109, 2113, &TrayWnd::OnCommand);
    return map;
  }
  // The icon's id arrives in WPARAM and the mouse message in LPARAM. Both are logged before
  // anything else happens. The menu opens for the right button alone, and only if `tray` is set,
  // so a test that just counts clicks can leave it null.
  LRESULT OnTray(WPARAM id, LPARAM mouse) {
    log.push_back({UINT(id), UINT(mouse)});
    if (mouse == ui::WM_RBUTTONDOWN && tray) {
      // The menu belongs to this function and is deleted after TrackMenu has returned. The default
      // item and its font are therefore read now and kept in members for the test to look at
      // later.
      std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kTrayMenu, 0, this));
      defaultItem = ui::GetMenuDefaultItem(menu.get());
      QAction* about = ui::FindMenuItem(menu.get(), ID_ABOUT);
      defaultBold = about && about->font().bold();
      tray->TrackMenu(menu.get());
    }
    return 0;
  }
  void OnCommand(UINT id) { commands.push_back(id); }
  std::vector<std::pair<UINT, UINT>> log;
  std::vector<UINT> commands;
  ui::TrayIcon* tray = nullptr;
  UINT defaultItem = 0;
  bool defaultBold = false;
};

// Puts hooks in place of the tray host and of the popup menu, so no real tray or menu is needed.
// Both lambdas capture `this`, so the destructor puts the previous hooks back before the fixture's
// members are gone.
struct TrayFixture : testing::Test {
  TrayFixture() {
    using namespace resources;
    RegisterMenu({kTrayMenu,
                  {Popup("tray", {Command(ID_ABOUT, "關於 Picora(&A)...", MFS_DEFAULT), Separator(),
                                  Command(ID_BROWSE, "新增瀏覽視窗(&B)"), Separator(),
                                  Command(ID_EXIT, "結束(&X)")})}});
    // The request is recorded before the answer is given, so one that the host turns down is
    // counted too. The return value plays the host's answer.
    previous = ui::SetTrayHook([this](const ui::TrayRequest& r) {
      requests.push_back(r);
      return hostPresent;
    });
    // Gives the command id the user would have picked; 0 stands for a menu closed without a
    // choice.
    previousMenu = ui::SetPopupMenuHook([this](QMenu*) { return menuAnswer; });
  }
  ~TrayFixture() override {
    ui::SetTrayHook(std::move(previous));
    ui::SetPopupMenuHook(std::move(previousMenu));
  }
  std::vector<ui::TrayRequest> requests;
  bool hostPresent = true;
  UINT menuAnswer = 0;
  ui::TrayHook previous;
  ui::PopupMenuHook previousMenu;
  TrayWnd wnd;
};

TEST_F(TrayFixture, AddModifyAndDeleteReachTheHostInOrder) {
  {
    // The inner block ends the icon's life while the hook is still installed, so the removal sent
    // by its destructor is recorded as the third request.
    ui::TrayIcon icon(&wnd, kIconId, WM_TRAY);
    EXPECT_TRUE(icon.Add(QIcon(), "Picora"));
    EXPECT_TRUE(icon.IsAdded());
    EXPECT_TRUE(icon.Modify(QIcon(), "Picora - 忙碌"));
    EXPECT_EQ(icon.GetTip(), "Picora - 忙碌");
  }  // destroyed: removed
  using Op = ui::TrayRequest::Op;
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].op, Op::Add);
  EXPECT_EQ(requests[0].id, kIconId);
  EXPECT_EQ(requests[1].op, Op::Modify);
  EXPECT_EQ(requests[2].op, Op::Delete);

  // No tray host: Add reports it, and nothing is left to remove.
  hostPresent = false;
  requests.clear();
  ui::TrayIcon icon(&wnd, kIconId, WM_TRAY);
  EXPECT_FALSE(icon.Add(QIcon(), "Picora"));
  EXPECT_FALSE(icon.IsAdded());
  EXPECT_FALSE(icon.Delete());
  // The one request is the Add that failed. Delete on an icon that was not added returns false
  // without asking the host.
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(TrayFixture, ClicksReachTheOwnerAsItsCallbackMessage) {
  ui::TrayIcon icon(&wnd, kIconId, WM_TRAY);
  ASSERT_TRUE(icon.Add(QIcon(), "Picora"));
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<UINT> messages;
  };
  const Case cases[] = {
      {QSystemTrayIcon::Trigger, {ui::WM_LBUTTONDOWN, ui::WM_LBUTTONUP}},
      {QSystemTrayIcon::DoubleClick, {ui::WM_LBUTTONDBLCLK}},
      {QSystemTrayIcon::MiddleClick, {ui::WM_MBUTTONDOWN, ui::WM_MBUTTONUP}},
  };
  // The log is cleared for each reason, so the order within one click is compared: a Trigger must
  // give button down and then button up.
  for (const auto& c : cases) {
    wnd.log.clear();
    icon.Activate(c.reason);
    std::vector<UINT> got;
    for (auto [id, mouse] : wnd.log) {
      EXPECT_EQ(id, kIconId);
      got.push_back(mouse);
    }
    EXPECT_EQ(got, c.messages) << int(c.reason);
  }
}

TEST_F(TrayFixture, TheMenuShowsItsBoldDefaultAndRoutesTheChoiceToTheOwner) {
  ui::TrayIcon icon(&wnd, kIconId, WM_TRAY);
  wnd.tray = &icon;
  ASSERT_TRUE(icon.Add(QIcon(), "Picora"));
  // Each round plays one choice: 2110 and 2111 must arrive as exactly one command, and 0 must send
  // none. Context has to reach the owner as WM_RBUTTONDOWN, or OnTray would not open the menu at
  // all.
  for (UINT answer : {ID_EXIT, ID_BROWSE, 0u}) {
    menuAnswer = answer;
    wnd.commands.clear();
    icon.Activate(QSystemTrayIcon::Context);
    EXPECT_EQ(wnd.commands, answer ? std::vector<UINT>{answer} : std::vector<UINT>{});
  }
  // Recorded by OnTray when it loaded the menu, and independent of the command that was chosen.
  EXPECT_EQ(wnd.defaultItem, ID_ABOUT);
  EXPECT_TRUE(wnd.defaultBold);
}

TEST(MenuDefaultItem, OneBoldItemAtATime) {
  QMenu menu;
  QAction* a = ui::AppendMenuItem(&menu, 10, "a", nullptr);
  QAction* b = ui::AppendMenuItem(&menu, 11, "b", nullptr);
  // 0 means that the menu has no default item.
  EXPECT_EQ(ui::GetMenuDefaultItem(&menu), 0u);
  EXPECT_TRUE(ui::SetMenuDefaultItem(&menu, 10));
  // Making item 11 the default must also take the bold font away from item 10.
  EXPECT_TRUE(ui::SetMenuDefaultItem(&menu, 11));
  EXPECT_FALSE(a->font().bold());
  EXPECT_TRUE(b->font().bold());
  EXPECT_EQ(menu.defaultAction(), b);
  EXPECT_FALSE(ui::SetMenuDefaultItem(&menu, 99));  // no such item: unchanged
  EXPECT_EQ(ui::GetMenuDefaultItem(&menu), 11u);
  // An id of 0 is no search for an item: it clears the default and succeeds, unlike the unknown id
  // 99.
  EXPECT_TRUE(ui::SetMenuDefaultItem(&menu, 0));
  EXPECT_EQ(ui::GetMenuDefaultItem(&menu), 0u);
  EXPECT_FALSE(b->font().bold());
}

}  // namespace
