// The task pane in the real browser window over a real catalog and two JPEGs made by
// ImageMagick: the commands it shows follow the focused pane and its selection, a click runs
// the same handler as the menu item of that id, a command the frame cannot run is drawn
// disabled, command 2151 hides and shows it, it keeps its height at every width and sends what
// does not fit to its overflow menu, and a broken states file leaves it empty without a word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "panes/calendar/calendar_view.h"
#include "panes/pane_bars.h"
#include "panes/taskpane/dynamic_data_bar.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/views/list_ctrl.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

constexpr UINT TOOLS_OPTIONS = 2050;
constexpr UINT VIEW_DYNAMICDATABAR = 2151;

// The commands a state shows, by the program's own file: its visible entries in file order.
std::vector<std::string> FileOrder(const std::string& stateName) {
  const fs::path own =
      fs::path(QCoreApplication::applicationDirPath().toStdString()) / "PicoraStates.xml";
  const auto root = taskpane::ParseStatesFile(own.string());
  std::vector<std::string> names;
  if (!root) return names;
  for (const auto& child : root->GetChildren()) {
    const auto& state = dynamic_cast<const taskpane::xmlState&>(*child);
    if (state.Name != stateName) continue;
    for (const auto& c : state.GetChildren()) {
      const auto& command = dynamic_cast<const taskpane::xmlCommand&>(*c);
      if (command.Visible.value_or(false)) names.push_back(*command.Name);
    }
  }
  return names;
}

class TaskPaneWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("taskpane") / "Photos";
    fs::create_directories(folder);
    const std::string command =
        "convert -size 64x48 xc:red xc:blue -quality 90 '" + (folder / "p_%d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    CloseWindow(browser);
    StatesFilePathSlot().clear();
    BrowserWindowFixture::TearDown();
  }
  void Open() {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 2; }, 20000));
  }
  CFileListController* Controller() const { return browser->GetFileListController(); }
  CFileListCtrl* List() const { return Controller()->GetList(); }
  CDynamicDataBar* Bar() const { return browser->GetTaskPane(); }
  CMyTaskList* Tasks() const { return Bar()->GetTaskList(); }

  void FocusList(int selected) {
    List()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->hasFocus(); }));
    listSelection_ = selected;
    SelectFirst(selected);
  }
  void SelectFirst(int selected) {
    List()->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    for (int i = 0; i < selected; ++i)
      List()->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  }
  // Waits for the browser's 50 ms tick to make `number` current. The list's background pass
  // may refresh it meanwhile, which drops the selection FocusList made: it is made again.
  bool WaitForState(int number) {
    return PumpUntil([&] {
      if (List()->hasFocus() && List()->GetSelectedCount() != listSelection_)
        SelectFirst(listSelection_);
      return Bar()->GetStateId() == number && Tasks()->GetState();
    });
  }
  int listSelection_ = 0;
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    if (CPicoraState* state = Tasks()->GetState())
      for (CPicoraCommand* entry : state->VisibleEntries()) names.push_back(entry->name);
    return names;
  }
  CDDBarButton* ShownButton(const std::string& name) const {
    if (CPicoraState* state = Tasks()->GetState())
      for (CPicoraCommand* entry : state->VisibleEntries())
        if (entry->name == name) return entry->button;
    return nullptr;
  }
  // The buttons as painted, in the order of the columns: upper, then lower.
  void Paint() {
    Tasks()->repaint();
    QApplication::processEvents();
  }
  static QPoint Centre(const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  picora::test::WindowHostDouble host;
  app::COptions options{"Software\\PicoraTest\\TaskPane"};
  app::CPicoraColorManager colors;
  fs::path folder;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(TaskPaneWindowTest, TheCommandsShownFollowTheFocusedPaneAndItsSelection) {
  Open();
  ASSERT_TRUE(Bar());
  EXPECT_FALSE(Bar()->isHidden());

  // The folder tree: one of the folder states, with the file's commands in its order.
  browser->ShowPane(browser->GetFolderBar(), true);
  browser->GetFolderBar()->GetTreeMain().setFocus();
  ASSERT_TRUE(PumpUntil([&] { return Bar()->GetStateId() <= 3 && Tasks()->GetState(); }));
  const std::string folderState = Tasks()->GetState()->GetName();
  EXPECT_EQ(folderState.rfind("FolderPane_", 0), 0u) << folderState;
  EXPECT_EQ(Shown(), FileOrder(folderState));

  // The file list with both pictures selected.
  FocusList(2);
  ASSERT_TRUE(WaitForState(32));
  EXPECT_EQ(Tasks()->GetState()->GetName(), "FileList_MultipleImagesSelected");
  EXPECT_EQ(Shown(), FileOrder("FileList_MultipleImagesSelected"));
  // Painted left to right, two to a column.
  Paint();
  const std::vector<CPicoraCommand*> entries = Tasks()->GetState()->VisibleEntries();
  ASSERT_GE(entries.size(), 4u);
  EXPECT_EQ(entries[0]->button->GetRect().left, entries[1]->button->GetRect().left);
  EXPECT_LT(entries[0]->button->GetRect().top, entries[1]->button->GetRect().top);
  EXPECT_LT(entries[1]->button->GetRect().left, entries[2]->button->GetRect().left);

  // The search pane.
  browser->ShowPane(browser->GetSearchBar(), true);
  browser->GetSearchBar()->setFocus();
  ASSERT_TRUE(WaitForState(27));
  EXPECT_EQ(Shown(), FileOrder("SearchPane"));

  // The calendar in its month view.
  browser->ShowPane(browser->GetCalendarBar(), true);
  ASSERT_TRUE(PumpUntil([&] { return browser->GetCalendarBar()->GetCalendar() != nullptr; }));
  browser->GetCalendarBar()->GetCalendar()->SetViewMode(1);
  browser->GetCalendarBar()->setFocus();
  ASSERT_TRUE(WaitForState(9));
  EXPECT_EQ(Shown(), FileOrder("CalendarPane_MonthView"));

  // The focus outside the panes keeps the state shown.
  Bar()->GetNavigationBar()->setFocus();
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
  EXPECT_EQ(Bar()->GetStateId(), 9);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TaskPaneWindowTest, AClickRunsTheMenuItemsHandlerAndADisabledCommandIsNotSent) {
  Open();
  FocusList(0);
  ASSERT_TRUE(WaitForState(18));
  CDDBarButton* options = ShownButton("TOOLS_OPTIONS");
  ASSERT_TRUE(options);
  Bar()->OnIdleUpdate();
  EXPECT_FALSE(options->IsDisabled());
  Paint();
  ASSERT_GT(options->GetRect().right, options->GetRect().left);

  int shown = 0;
  host.answerOptions = [&](const OptionsDialogRequest&) {
    ++shown;
    return OptionsDialogResult{int(ui::IDCANCEL)};
  };
  const QPoint at = Centre(options->GetRect());
  QTest::mouseMove(Tasks(), at);
  QTest::mouseClick(Tasks(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(shown, 1) << "the task opens the Options dialog";
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), TOOLS_OPTIONS));
  EXPECT_EQ(shown, 2) << "as the menu command of the same id does";
  // The click left the keyboard focus where it was.
  EXPECT_TRUE(List()->hasFocus());

  // Every command that no handler takes is drawn disabled, the others enabled.
  Bar()->OnIdleUpdate();
  for (CPicoraCommand* entry : Tasks()->GetState()->VisibleEntries()) {
    const UINT id = entry->button->GetCommandId();
    if (!id) {
      EXPECT_FALSE(entry->button->IsDisabled()) << entry->name << " only opens its menu";
      continue;
    }
    ui::CmdUI state(id);
    state.DoUpdate(ui::CommandStart(browser.get()), true);
    EXPECT_EQ(entry->button->IsDisabled(), !state.IsEnabled()) << entry->name;
    if (!ui::RouteCmdMsg(ui::CommandStart(browser.get()), id, ui::CN_COMMAND, nullptr, true)) {
      EXPECT_TRUE(entry->button->IsDisabled()) << entry->name;
      // A click on it runs nothing and says nothing.
      Paint();
      const QPoint p = Centre(entry->button->GetRect());
      QTest::mouseMove(Tasks(), p);
      QTest::mouseClick(Tasks(), Qt::LeftButton, Qt::NoModifier, p);
    }
  }
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TaskPaneWindowTest, TheEditorsMenuOfATaskListsTheConfiguredEditors) {
  Open();
  ASSERT_TRUE(browser->GetPhotoEditors()->AddEditor(
      std::make_unique<app::PhotoEditor>("/usr/bin/true", "小畫家", 0, 0)));
  FocusList(1);
  ASSERT_TRUE(WaitForState(28));
  CDDBarButton* edit = ShownButton("EDITIMAGE");
  ASSERT_TRUE(edit);
  Paint();
  std::vector<std::string> items;
  const ui::PopupMenuHook previous = ui::SetPopupMenuHook([&](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (a->isVisible() && !a->isSeparator()) items.push_back(a->text().toStdString());
    return UINT(0);
  });
  // The arrow part of the split button opens the editors' menu, its placeholder filled with
  // the editors and followed by the command that sets them up.
  const RECT r = edit->GetRect();
  const QPoint arrow(r.right - 3, (r.top + r.bottom) / 2);
  QTest::mouseMove(Tasks(), arrow);
  QTest::mouseClick(Tasks(), Qt::LeftButton, Qt::NoModifier, arrow);
  ui::SetPopupMenuHook(previous);
  std::vector<std::string> editors;
  for (int i = 0; i < browser->GetPhotoEditors()->GetSize(); ++i)
    editors.push_back(browser->GetPhotoEditors()->GetAt(i)->GetName());
  editors.push_back("設定編輯器(&C)...");
  EXPECT_EQ(items, editors);
  EXPECT_NE(std::find(items.begin(), items.end(), "小畫家"), items.end());
}

TEST_F(TaskPaneWindowTest, Command2151HidesAndShowsTheBarWhichKeepsItsHeightAndOverflows) {
  Open();
  const auto checked = [&] {
    ui::CmdUI state(VIEW_DYNAMICDATABAR);
    state.DoUpdate(browser.get(), true);
    return state.GetCheck();
  };
  EXPECT_EQ(checked(), 1);
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_DYNAMICDATABAR));
  EXPECT_TRUE(Bar()->isHidden());
  EXPECT_EQ(checked(), 0);
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_DYNAMICDATABAR));
  EXPECT_FALSE(Bar()->isHidden());
  EXPECT_EQ(checked(), 1);

  FocusList(2);
  ASSERT_TRUE(WaitForState(32));
  for (int width : {1600, 900, 500}) {
    SCOPED_TRACE(width);
    browser->resize(width, 700);
    ASSERT_TRUE(PumpUntil([&] { return browser->width() == width; }));
    QApplication::processEvents();
    EXPECT_EQ(Bar()->height(), CDynamicDataBar::kHeight);
    EXPECT_GE(Bar()->width(), width - 40) << "the bar spans the window";
    // The three parts side by side across the bar.
    EXPECT_EQ(Bar()->GetNavigationBar()->x(), 0);
    EXPECT_EQ(Tasks()->x(), Bar()->GetNavigationBar()->width());
    EXPECT_EQ(Bar()->GetRightList()->geometry().right() + 1, Bar()->width());
  }

  // Narrow: the columns past the edge go, in order, to the overflow button at the right.
  Paint();
  CDDBarCustomizeButton* more = Tasks()->GetCustomizeButton();
  const std::vector<CPicoraCommand*> overflow = more->GetItems();
  ASSERT_FALSE(overflow.empty());
  const std::vector<CPicoraCommand*> entries = Tasks()->GetState()->VisibleEntries();
  const auto firstOut = std::find(entries.begin(), entries.end(), overflow.front());
  ASSERT_NE(firstOut, entries.end());
  EXPECT_EQ(std::vector<CPicoraCommand*>(firstOut, entries.end()), overflow);
  EXPECT_EQ(more->GetRect().right, Tasks()->width());
  EXPECT_EQ(Tasks()->HitTest(Tasks()->width() - 5, 20), more);
  std::unique_ptr<QMenu> menu(more->BuildMenu(browser.get()));
  EXPECT_EQ(menu->actions().size(), qsizetype(overflow.size()));

  // Wide: everything fits, the overflow button is neither drawn nor hit.
  browser->resize(2400, 700);
  ASSERT_TRUE(PumpUntil([&] { return Tasks()->width() > 1500; }));
  Paint();
  EXPECT_TRUE(more->GetItems().empty());
  EXPECT_NE(Tasks()->HitTest(Tasks()->width() - 5, 20), more);
}

TEST_F(TaskPaneWindowTest, ABrokenStatesFileShowsAnEmptyPaneWithNoMessage) {
  const fs::path broken = picora::test::MakeTempDir("broken") / "PicoraStates.xml";
  std::ofstream(broken)
      << "<StateCollection Version=\"1\"><PicoraState Name=\"FileList_NoSelection\"/>"
         "</StateCollection>";
  StatesFilePathSlot() = broken.string();
  Open();
  EXPECT_EQ(Bar()->GetStateManager()->GetStateCount(), 0);
  EXPECT_EQ(Bar()->GetStateManager()->GetLoadError(), "Char expected: >\n");
  FocusList(2);
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
  EXPECT_EQ(Tasks()->GetState(), nullptr);
  EXPECT_EQ(Bar()->GetStateId(), 18);
  Paint();
  EXPECT_EQ(Tasks()->HitTest(20, 20), nullptr);
  // The navigation strip is the bar's own and stays.
  EXPECT_TRUE(Bar()->GetNavigationBar()->GetState());
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
