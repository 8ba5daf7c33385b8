/*
 * Builds menus, popups and shortcuts from registered resource tables and checks that a chosen item
 * reaches the right handler of a frame window. The tables must be registered before anything is
 * loaded from them, which the fixture does ahead of each of its tests. Update handlers in the
 * frame set the state and text of an item before its menu shows, and also decide whether its
 * command may run. The tests play the user by emitting menu signals, triggering actions, sending
 * keys or answering popups through a hook, and then compare the list of commands the frame ran.
 * Icons are tested separately, without a frame.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "resources/icons.h"
#include "resources/menus.h"
#include "ui/accelerators.h"
#include "ui/icons.h"
#include "ui/window.h"
#include "ui_test_util.h"

namespace {

constexpr UINT kMenu = 9400, kAccel = 9401;
constexpr UINT ID_OPEN = 2020, ID_SORT = 2182, ID_GRID = 2422, ID_LOCKED = 2401, ID_LABEL = 2402;

class Frame : public ui::Wnd {
 public:
  // The map is built once and continues the base map. The ids differ on purpose in what they have:
  // open and grid have a command but no update, the label has an update but no command, and locked
  // has both.
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Frame>(ui::Wnd::BaseMap())
                                .Command(ID_OPEN, &Frame::OnOpen)
                                .Command(ID_SORT, &Frame::OnSort)
                                .Update(ID_SORT, &Frame::OnUpdateSort)
                                .Command(ID_GRID, &Frame::OnGrid)
                                .Command(ID_LOCKED, &Frame::OnLocked)
                                .Update(ID_LOCKED, &Frame::OnUpdateLocked)
                                .Update(ID_LABEL, &Frame::OnUpdateLabel);
    return map;
  }
  void OnOpen() { ran.push_back(ID_OPEN); }
  void OnSort() { ran.push_back(ID_SORT); }
  void OnUpdateSort(ui::CmdUI& ui) { ui.SetCheck(sorted ? 1 : 0); }
  void OnGrid() { ran.push_back(ID_GRID); }
  void OnLocked() { ran.push_back(ID_LOCKED); }
  // The item has a command handler as well, so if a disabled command did run, its id would show up
  // in the list of commands.
  void OnUpdateLocked(ui::CmdUI& ui) { ui.Enable(false); }
  void OnUpdateLabel(ui::CmdUI& ui) {
    // Enabled explicitly, since the label has no command handler that would speak for it.
    ui.Enable(true);
    // The number counts the updates, so the text shows how often the handler has run.
    ui.SetText("排序依 " + std::to_string(++labelUpdates));
  }
  std::vector<UINT> ran;
  bool sorted = true;
  int labelUpdates = 0;
};

void RegisterTables() {
  using namespace resources;
  // Position matters: the tests reach the file popup as 0 and the view popup as 1. The grid item
  // starts grayed, and 9999 has no handler in the frame.
  RegisterMenu({kMenu,
                {Popup("檔案(&F)", {Command(ID_OPEN, "開啟(&O)...\tCtrl+O"), Separator(),
                                    Popup("排列(&A)", {Command(ID_SORT, "排序(&S)"),
                                                       Command(ID_GRID, "格線", MF_GRAYED)})}),
                 Popup("檢視(&V)", {Command(ID_LOCKED, "鎖定"), Command(ID_LABEL, "標籤"),
                                    Command(9999, "無人處理")})}});
  RegisterAccelerators({kAccel,
                        {{FVIRTKEY | FCONTROL, Qt::Key_O, ID_OPEN},
                         {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_F, ID_LOCKED}}});
}

struct MenuFixture : testing::Test {
  MenuFixture() { RegisterTables(); }
  // The hook captures local variables of a test by reference and must not outlive them.
  ~MenuFixture() override { ui::SetPopupMenuHook(nullptr); }
  Frame frame;
};

TEST_F(MenuFixture, ResourceMenusBecomeQtMenusWithCommandIds) {
  std::unique_ptr<QMenu> menu(ui::LoadMenu(kMenu, &frame));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 2);
  QMenu* file = menu->actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->title(), "檔案(&F)");
  EXPECT_EQ(file->actions().size(), 3);
  EXPECT_TRUE(file->actions()[1]->isSeparator());
  // The item sits in a popup inside the file popup, so the search has to go down through nested
  // menus.
  QAction* grid = ui::FindMenuItem(menu.get(), ID_GRID);
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->isEnabled());  // grayed in the table until an update enables it
  EXPECT_EQ(ui::FindMenuItem(menu.get(), ID_OPEN)->text(), "開啟(&O)...\tCtrl+O");
  EXPECT_EQ(ui::LoadMenu(12345, &frame), nullptr);

  // Items are added, inserted and removed by id, as menus filled before opening need.
  QMenu* view = menu->actions()[1]->menu();
  ui::InsertMenuItem(view, 0, 6200, "人物", &frame);
  // Added at position 1, right behind the item just inserted; a separator needs neither id nor
  // text.
  ui::InsertMenuItem(view, 1, 0, {}, &frame, resources::MF_SEPARATOR);
  EXPECT_EQ(ui::CommandOf(view->actions()[0]), 6200u);
  EXPECT_TRUE(view->actions()[1]->isSeparator());
  EXPECT_TRUE(ui::RemoveMenuItem(view, 6200));
  // The first call already took the item out, so the second finds nothing and returns false.
  EXPECT_FALSE(ui::RemoveMenuItem(view, 6200));
}

TEST_F(MenuFixture, ItemsAreUpdatedJustBeforeTheMenuOpens) {
  QMenuBar bar;
  ui::LoadMenuBar(&bar, kMenu, &frame);
  QMenu* view = bar.actions()[1]->menu();
  // The nested popup has no id of its own, so it is found as the parent of an action it contains.
  auto* arrange =
      qobject_cast<QMenu*>(ui::FindMenuItem(bar.actions()[0]->menu(), ID_SORT)->parent());
  ASSERT_NE(arrange, nullptr);
  // Emitting the signal runs the updates without opening a menu on screen. Each popup is updated
  // by its own signal, so the nested one follows separately below.
  emit view->aboutToShow();
  EXPECT_FALSE(ui::FindMenuItem(view, ID_LOCKED)->isEnabled());
  EXPECT_EQ(ui::FindMenuItem(view, ID_LABEL)->text(), "排序依 1");
  EXPECT_FALSE(ui::FindMenuItem(view, 9999)->isEnabled());  // nobody handles it
  emit arrange->aboutToShow();
  EXPECT_TRUE(ui::FindMenuItem(arrange, ID_SORT)->isChecked());
  EXPECT_TRUE(ui::FindMenuItem(arrange, ID_GRID)->isEnabled());  // a handler exists
  frame.sorted = false;
  emit arrange->aboutToShow();
  EXPECT_FALSE(ui::FindMenuItem(arrange, ID_SORT)->isChecked());

  // Choosing an item routes its command; a disabled one is refused even when triggered.
  ui::FindMenuItem(arrange, ID_GRID)->trigger();
  // Qt ignores trigger on a disabled action. Enabling it by hand lets the command through to the
  // routing, which has to refuse it by itself.
  ui::FindMenuItem(view, ID_LOCKED)->setEnabled(true);
  ui::FindMenuItem(view, ID_LOCKED)->trigger();
  EXPECT_EQ(frame.ran, std::vector<UINT>{ID_GRID});
}

TEST_F(MenuFixture, PopupMenusAnswerOrRouteTheChosenCommand) {
  std::unique_ptr<QMenu> popup(ui::LoadPopupMenu(kMenu, 1, &frame));
  ASSERT_TRUE(popup);
  // Captured by reference, so each later assignment changes what the hook picks next.
  UINT choice = ID_LABEL;
  // The hook takes the place of the user and returns the id of the chosen item.
  ui::SetPopupMenuHook([&](QMenu* m) {
    // The file popup has no label item, so the check is skipped there.
    if (QAction* label = ui::FindMenuItem(m, ID_LABEL)) {  // updated before it shows
      EXPECT_EQ(label->text(), QString("排序依 %1").arg(frame.labelUpdates));
    }
    return choice;
  });
  // With this flag the id is only returned; without it, as further down, the command is also run.
  EXPECT_EQ(ui::TrackPopupMenu(popup.get(), {10, 10}, &frame, ui::TPM_RETURNCMD), ID_LABEL);
  EXPECT_TRUE(frame.ran.empty());
  choice = ID_LOCKED;  // disabled by its update handler: as if nothing was chosen
  EXPECT_EQ(ui::TrackPopupMenu(popup.get(), {10, 10}, &frame), 0u);
  std::unique_ptr<QMenu> file(ui::LoadPopupMenu(kMenu, 0, &frame));
  choice = ID_OPEN;
  EXPECT_EQ(ui::TrackPopupMenu(file.get(), {10, 10}, &frame), ID_OPEN);
  EXPECT_EQ(frame.ran, std::vector<UINT>{ID_OPEN});
}

TEST_F(MenuFixture, AcceleratorsRunCommandsUnlessHeldBack) {
  ui::Accelerators accel;
  ASSERT_TRUE(accel.Install(kAccel, &frame));
  EXPECT_EQ(accel.CommandFor(QKeySequence("Ctrl+O")), ID_OPEN);
  EXPECT_EQ(accel.CommandFor(QKeySequence("Ctrl+Shift+F")), ID_LOCKED);
  frame.show();
  QApplication::setActiveWindow(&frame);
  // Shortcuts work only in the active window, so the test waits for that before sending keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(&frame, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);  // disabled: refused
  bool allow = false;
  // The filter is asked at each key press, so changing the variable is enough to hold back or
  // release the shortcuts.
  accel.SetFilter([&] { return allow; });
  QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
  allow = true;
  QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
  // Of the three Ctrl+O presses the middle one was held back, and Ctrl+Shift+F is disabled, so two
  // commands remain.
  EXPECT_EQ(frame.ran, (std::vector<UINT>{ID_OPEN, ID_OPEN}));
}

TEST(Icons, KnownIdsGiveIconsEvenWithoutATheme) {
  EXPECT_FALSE(ui::LoadIcon(32515).isNull());  // the warning icon of message boxes
  // The theme icon is required only where the Adwaita folder is installed; elsewhere the line
  // passes.
  EXPECT_TRUE(QIcon::hasThemeIcon("dialog-warning") || !QFile::exists("/usr/share/icons/Adwaita"));
  EXPECT_FALSE(ui::LoadIconPixmap(32515, 16).isNull());
  EXPECT_TRUE(ui::LoadIcon(4'000'000u).isNull());
  resources::RegisterIcon(9500, {"", "類", 0x00336699});
  resources::RegisterToolBarImages(9600, {9500});
  // A QIcon may give a smaller pixmap than requested, so the exact size is worth checking.
  EXPECT_EQ(ui::ToolBarIcon(9600, 0).pixmap(24, 24).size(), QSize(24, 24));
  // The tool bar has a single image, so index 1 is past the end and gives a null icon.
  EXPECT_TRUE(ui::ToolBarIcon(9600, 1).isNull());
}

}  // namespace
