/*
 * Checks how a command id finds its handler, how update handlers gate it, and how idle work runs.
 * The fixture nests a line edit in a Pane in a Frame and gives the edit the focus, so a command
 * sent to the frame starts at the edit and climbs through the parents to TestApp. Handlers append
 * "who:id" to the shared g_log, and comparing the whole log shows both who ran and that nobody
 * else did. The fixture empties the log at the start of each test; a test that sends several
 * commands clears it again where it needs to.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/window.h"
#include "ui_test_util.h"

namespace {

constexpr UINT ID_PANE_ONLY = 2000;  // handled by the focused pane
constexpr UINT ID_BOTH = 2001;       // pane and frame: the pane sees it first
constexpr UINT ID_LOCKED = 2002;     // frame; its update handler disables it
constexpr UINT ID_APP = 2003;        // only the application
constexpr UINT ID_NOBODY = 2004;
constexpr UINT ID_RANGE_FIRST = 6200, ID_RANGE_LAST = 6698;

std::vector<std::string> g_log;

class Pane : public ui::Wnd {
 public:
  using ui::Wnd::Wnd;
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Pane>(ui::Wnd::BaseMap())
                                .Command(ID_PANE_ONLY, &Pane::OnPaneOnly)
                                .Command(ID_BOTH, &Pane::OnBoth);
    return map;
  }
  void OnPaneOnly() { g_log.push_back("pane:2000"); }
  void OnBoth() { g_log.push_back("pane:2001"); }
};

class Frame : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map =
        ui::MessageMap::For<Frame>(ui::Wnd::BaseMap())
            .Command(ID_BOTH, &Frame::OnBoth)
            .Command(ID_LOCKED, &Frame::OnLocked)
            .Update(ID_LOCKED, &Frame::OnUpdateLocked)
            .CommandRange(ID_RANGE_FIRST, ID_RANGE_LAST, &Frame::OnCategory)
            .UpdateRange(ID_RANGE_FIRST, ID_RANGE_LAST, &Frame::OnUpdateCategory);
    return map;
  }
  void OnBoth() { g_log.push_back("frame:2001"); }
  void OnLocked() { g_log.push_back("frame:2002"); }
  // Runs before the command itself is allowed: with `unlocked` false the command is refused. The
  // check value 2 must reach the CmdUI unchanged, neither 0 nor 1.
  void OnUpdateLocked(ui::CmdUI& ui) {
    ui.Enable(unlocked);
    ui.SetCheck(2);
  }
  void OnCategory(UINT id) { g_log.push_back("frame:" + std::to_string(id)); }
  void OnUpdateCategory(ui::CmdUI& ui) {
    ui.SetRadio(ui.Id() == 6201);
    ui.SetText("類別 " + std::to_string(ui.Id()));
  }
  bool unlocked = false;
};

class TestApp : public ui::App {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map =
        ui::MessageMap::For<TestApp>(ui::App::BaseMap()).Command(ID_APP, &TestApp::OnAppCommand);
    return map;
  }
  void OnAppCommand() { g_log.push_back("app:2003"); }
  // The answer depends on idleMore alone, not on the base class. With idleMore 2, counts 0 and 1
  // answer true and count 2 answers false, which ends the chain and quits the waiting loop at the
  // same moment.
  bool OnIdle(LONG count) override {
    ui::App::OnIdle(count);
    idleCounts.push_back(count);
    if (count == idleMore && loop) loop->quit();
    return count < idleMore;
  }
  std::vector<LONG> idleCounts;
  LONG idleMore = 0;
  QEventLoop* loop = nullptr;
};

// Members are built in declaration order, so the application exists before the frame and outlives
// it. The pane and the edit are children, deleted with their parents. The events are pumped last,
// so that the activation and focus changes have been handled before a test body starts.
struct CommandFixture : testing::Test {
  CommandFixture() {
    g_log.clear();
    pane = new Pane(&frame);
    edit = new QLineEdit(pane);
    frame.show();
    QApplication::setActiveWindow(&frame);
    edit->setFocus();
    ui::test::PumpEvents();
  }
  TestApp app;
  Frame frame;
  Pane* pane;
  QLineEdit* edit;
};

TEST_F(CommandFixture, RoutesFromTheFocusThroughParentsToTheApplication) {
  ASSERT_EQ(QApplication::focusWidget(), edit);
  struct Case {
    UINT id;
    bool ran;
    const char* who;
  };
  // 6250 lies inside 6200 to 6698, so the frame's range handler takes it and logs the id it was
  // given. For ID_BOTH the log must hold the pane's entry alone: the first handler found ends the
  // search.
  const Case cases[] = {
      {ID_PANE_ONLY, true, "pane:2000"}, {ID_BOTH, true, "pane:2001"}, {ID_APP, true, "app:2003"},
      {6250, true, "frame:6250"},        {ID_NOBODY, false, ""},
  };
  for (const auto& c : cases) {
    g_log.clear();
    EXPECT_EQ(frame.SendCommand(c.id), c.ran) << c.id;
    EXPECT_EQ(g_log, c.ran ? std::vector<std::string>{c.who} : std::vector<std::string>{}) << c.id;
  }
  // With the focus outside the pane, the frame's own handler takes the shared command.
  edit->clearFocus();
  frame.setFocus();
  g_log.clear();
  EXPECT_TRUE(frame.SendCommand(ID_BOTH));
  EXPECT_EQ(g_log, std::vector<std::string>{"frame:2001"});
}

TEST_F(CommandFixture, ADialogsCommandsStayInTheDialogAndTheApplication) {
  QDialog dialog(&frame);
  // This pane's dialog has the frame as its parent, so a walk that simply followed parents would
  // arrive there. The search has to stop at the dialog and then go on to the application.
  auto* inside = new Pane(&dialog);
  EXPECT_FALSE(ui::ExecuteCommand(inside, 6250));  // the owning frame's command: not reached
  EXPECT_TRUE(ui::ExecuteCommand(inside, ID_PANE_ONLY));
  EXPECT_TRUE(ui::ExecuteCommand(inside, ID_APP));
  EXPECT_EQ(g_log, (std::vector<std::string>{"pane:2000", "app:2003"}));
}

TEST_F(CommandFixture, ADisabledCommandIsNeverExecutedWhoeverSendsIt) {
  EXPECT_FALSE(frame.SendCommand(ID_LOCKED));
  EXPECT_FALSE(ui::ExecuteCommand(pane, ID_LOCKED));
  // The message answers 1 although the handler does not run, so this result is no proof of
  // execution; the empty log checked below is.
  EXPECT_EQ(frame.SendMessage(ui::WM_COMMAND, ID_LOCKED, 0), 1);
  // A command button with that id is refused the same way.
  auto* button = new QPushButton("locked", pane);
  ui::SetControlId(button, ID_LOCKED);
  QObject::connect(button, &QPushButton::clicked,
                   [button] { ui::NotifyParent(button, ui::BN_CLICKED); });
  button->click();
  EXPECT_TRUE(g_log.empty());
  // The state is asked anew for each command: the same button that was refused now works, and
  // click and SendCommand add one entry each.
  frame.unlocked = true;
  button->click();
  EXPECT_TRUE(frame.SendCommand(ID_LOCKED));
  EXPECT_EQ(g_log, (std::vector<std::string>{"frame:2002", "frame:2002"}));
}

TEST_F(CommandFixture, UpdateStatesComeFromHandlersOrFromTheExistenceOfOne) {
  ui::CmdUI locked(ID_LOCKED);
  EXPECT_TRUE(locked.DoUpdate(edit));
  EXPECT_FALSE(locked.IsEnabled());
  EXPECT_EQ(locked.GetCheck(), 2);

  ui::CmdUI category(6201);
  category.DoUpdate(edit);
  EXPECT_TRUE(category.IsRadio());
  EXPECT_EQ(category.GetText().value_or(""), "類別 6201");

  ui::CmdUI handledOnly(ID_APP), nobody(ID_NOBODY);
  // False means that no update handler took part; the enabled state then comes from looking for a
  // command handler.
  EXPECT_FALSE(handledOnly.DoUpdate(edit));
  EXPECT_TRUE(handledOnly.IsEnabled());  // a handler exists: enabled
  nobody.DoUpdate(edit);
  EXPECT_FALSE(nobody.IsEnabled());
}

// Runs a real event loop (idle needs one that can block) until the idle chain ends.
void RunUntilIdleChainEnds(TestApp& app) {
  QEventLoop loop;
  app.loop = &loop;
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);  // safety net
  loop.exec();
  // The loop is a local, so the pointer must not outlast it.
  app.loop = nullptr;
}

TEST_F(CommandFixture, IdleRunsWhenTheQueueEmptiesAgainWhileItAnswersTrue) {
  app.idleMore = 2;
  int ran = 0;
  app.AddIdleUpdate(pane, [&] { ++ran; });
  // Events pumped by the fixture may already have recorded idle counts.
  app.idleCounts.clear();
  // An empty timer gives the loop one event to handle, after which the queue runs empty and idle
  // can begin.
  QTimer::singleShot(0, [] {});
  RunUntilIdleChainEnds(app);
  ASSERT_GE(app.idleCounts.size(), 3u);
  EXPECT_EQ(std::vector<LONG>(app.idleCounts.end() - 3, app.idleCounts.end()),
            (std::vector<LONG>{0, 1, 2}));
  EXPECT_GE(ran, 1);
  // Updates of objects that are gone are dropped.
  delete pane;
  pane = nullptr;
  app.RunIdleUpdates();
}

}  // namespace
