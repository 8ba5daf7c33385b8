// The task pane's buttons, lists and state manager in a small frame of the test's own: labels,
// widths and hit tests, a disabled or unhandled command never sent, split and menu buttons,
// the overflow menu, the state manager over a states file of one state, and the lists' mouse
// handling (press and release, a context change held off while pressed, the focus kept).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frames/browser.h"
#include "panes/taskpane/dynamic_data_bar.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"
#include "ui/message_map.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// The first three ids belong to this test alone. EDIT_SELECTNONE has to equal the id that the
// state manager gives the command of that name, because a task in the states file sends it to the
// frame below.
constexpr UINT kRun = 7001;             // handled; its update handler follows `enabled`
constexpr UINT kUnhandled = 7002;       // nobody handles it
constexpr UINT kFromMenu = 7003;        // handled, offered by the pop-ups
constexpr UINT EDIT_SELECTNONE = 2040;  // handled: runs `whileRunning`

// Stands in for the main window in both of its roles: the frame that routes and enables commands,
// and the browser that the bar is given. The handlers only count calls, so a test sees from the
// counters whether a command arrived.
class Frame : public ui::FrameWnd, public IBrowser {
 public:
  // The line edit gives the keyboard focus a place to be, so that a click in the task list that
  // took the focus away would be noticed.
  Frame() {
    setCentralWidget(edit = new QLineEdit(this));
    resize(900, 300);
  }
  // The map is built once, on top of the base class's map, and shared by all frames. That works
  // because it holds pointers to member functions and no particular frame. kUnhandled is left out
  // on purpose, and EDIT_SELECTALL is not handled here either.
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Frame>(ui::FrameWnd::BaseMap())
                                .Command(kRun, &Frame::OnRun)
                                .Update(kRun, &Frame::OnUpdateRun)
                                .Command(kFromMenu, &Frame::OnFromMenu)
                                .Command(EDIT_SELECTNONE, &Frame::OnSelectNone);
    return map;
  }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  void OnRun() { ++runs; }
  // Reads the flag when the state is asked for, so a test can switch the command off between two
  // calls without telling the buttons.
  void OnUpdateRun(ui::CmdUI& state) { state.Enable(enabled); }
  void OnFromMenu() { ++fromMenu; }
  void OnSelectNone() {
    // Calling an empty std::function throws, so a test that sets no callback must be able to run
    // the command too.
    if (whileRunning) whileRunning();
  }
  // Counts and then passes the call on, so the base class still does its own work on the pop-up.
  void OnShowPopupMenu(QMenu* popup) override {
    ++popupsFilled;
    ui::FrameWnd::OnShowPopupMenu(popup);
  }

  QLineEdit* edit;
  bool enabled = true;
  int runs = 0;
  int fromMenu = 0;
  int popupsFilled = 0;
  std::function<void()> whileRunning;
};

// Chooses `id` from the next pop-up shown and records its items.
struct PopupChoice {
  // Answers in place of the user: the hook returns the chosen id without a menu on the screen, so
  // the test does not block. The hook keeps a pointer to this object, which is why the destructor
  // must put the previous hook back.
  explicit PopupChoice(UINT id) {
    previous = ui::SetPopupMenuHook([this, id](QMenu* menu) {
      ++shown;
      // Separators are recorded too, with command 0, so the list shows the whole layout of the
      // pop-up.
      for (QAction* a : menu->actions()) items.push_back(ui::CommandOf(a));
      return id;
    });
  }
  ~PopupChoice() { ui::SetPopupMenuHook(previous); }
  ui::PopupMenuHook previous;
  int shown = 0;
  std::vector<UINT> items;
};

// Draws for the sake of the rectangle, which the button remembers; hit tests and the arrow of a
// split button depend on it. The picture itself is not examined. The painter is declared after the
// image so that it ends first.
void Draw(CDDBarButton& button, RECT rc) {
  QImage canvas(400, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter dc(&canvas);
  button.Draw(dc, rc, false, CTaskIconPainter(), true);
}

TEST(TaskButtons, LabelsComeFromTheCommandsStringWithMnemonicsRemoved) {
  // Prompt, tip and drop-down part: the tip labels the button.
  EXPECT_EQ(resources::LoadString(2042), "開始投影片\n投影片\nD7");
  EXPECT_EQ(CDDBarButton(2042, 3).GetText(), "投影片");
  // A single line labels it as it stands.
  EXPECT_EQ(CDDBarButton(2379, 5).GetText(), "設定類別");
  EXPECT_EQ(CDDBarButton(0, 0).GetText(), "");
  // A single & is dropped and a pair is kept as two characters. "&&&a" is read as a pair and then
  // a single one, which gives "&&a"; an & at the very end goes as well.
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"&Open", "Open"}, {"A&&B", "A&&B"}, {"x&", "x"}, {"&&&a", "&&a"}, {"", ""}};
  for (const auto& row : rows) EXPECT_EQ(CDDBarButton::RemoveMnemonics(row.in), row.out) << row.in;
  // A button made from a text of its own goes through the same removal: "(&W)" becomes "(W)". It
  // has no command, so its id is 0, and the last argument is the icon's id.
  CDDBarMenuButton menu("設定桌布(&W)", 4, resources::Popup("", {}), 2264);
  EXPECT_EQ(menu.GetText(), "設定桌布(W)");
  EXPECT_EQ(menu.GetCommandId(), 0u);
  EXPECT_EQ(menu.GetIconId(), 2264u);
}

TEST(TaskButtons, WidthsAndHitTestsOfEveryKind) {
  CDDBarButton plain(kRun, 0);
  CDDBarMenuButton split(kRun, 0, resources::Popup("", {}));
  CNavBarButton nav(kRun);
  CNavBarMenuButton navMenu(kRun, resources::Popup("", {}));
  CNavBarSeperator separator;
  // A plain button adds 26 to the text: 10 gives 36, 60 gives 86. The strip's button adds 8, as 60
  // gives 68, but with the short text it stays at 32 instead of 18, so a least width holds. A menu
  // arrow adds 8 to either kind, and the separator ignores the text.
  const struct {
    CDDBarButton* button;
    int shortText;  // width with a 10-pixel text
    int longText;   // with a 60-pixel text
  } rows[] = {
      {&plain, 36, 86}, {&split, 44, 94}, {&nav, 32, 68}, {&navMenu, 40, 76}, {&separator, 2, 2}};
  for (const auto& row : rows) {
    row.button->SetTextSize(SIZE{10, 12});
    EXPECT_EQ(row.button->GetWidth(), row.shortText);
    row.button->SetTextSize(SIZE{60, 12});
    EXPECT_EQ(row.button->GetWidth(), row.longText);
  }
  EXPECT_EQ(navMenu.GetCommandId(), 0u) << "the strip's menu button only opens its menu";
  EXPECT_EQ(navMenu.GetIconId(), kRun);

  // Must come before the hit tests, as the rectangle is set by drawing.
  Draw(plain, RECT{10, 5, 110, 25});
  Draw(split, RECT{10, 5, 110, 25});
  Draw(separator, RECT{10, 5, 12, 25});
  // Left and top belong to the button, right and bottom do not: 109,24 is inside, while x 110 or y
  // 25 is outside. The arrow of the split button takes the last 8 pixels, from 102 to 109. A
  // separator answers outside even within its own rectangle.
  const struct {
    CDDBarButton* button;
    int x, y, part;
  } hits[] = {{&plain, 10, 5, kHitCommand},     {&plain, 109, 24, kHitCommand},
              {&plain, 110, 10, kHitOutside},   {&plain, 50, 25, kHitOutside},
              {&split, 101, 10, kHitCommand},   {&split, 102, 10, kHitArrow},
              {&split, 109, 10, kHitArrow},     {&split, 110, 10, kHitOutside},
              {&separator, 10, 10, kHitOutside}};
  for (const auto& h : hits) EXPECT_EQ(h.button->HitTest(h.x, h.y), h.part) << h.x << "," << h.y;
}

TEST(TaskButtons, ACommandRunsOnlyWhenTheFrameCanRunIt) {
  Frame frame;
  CDDBarButton run(kRun, 0);
  CDDBarButton unhandled(kUnhandled, 0);
  // The button has not been drawn and has no rectangle yet. It runs all the same, so a plain
  // button does not look at the position.
  run.Execute(&frame, nullptr, 0, 0);
  EXPECT_EQ(frame.runs, 1);
  // The button's own flag still says enabled here, so the refusal can come only from asking the
  // frame again at the moment of the click.
  frame.enabled = false;  // the update handler disables it
  run.Execute(&frame, nullptr, 0, 0);
  EXPECT_EQ(frame.runs, 1);
  frame.enabled = true;
  // The opposite case: the frame would allow the command, but the button's own flag stops it. Both
  // must agree before anything is sent.
  run.SetDisabled(true);  // the list saw it disabled
  run.Execute(&frame, nullptr, 0, 0);
  EXPECT_EQ(frame.runs, 1);
  unhandled.Execute(&frame, nullptr, 0, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
}

TEST(TaskButtons, MenuButtonsOpenTheirMenuFromTheArrowOrEverywhere) {
  Frame frame;
  const resources::MenuItem popup =
      resources::Popup("p", {resources::Command(kFromMenu, "從選單"), resources::Separator(),
                             resources::Command(kRun, "執行")});
  CDDBarMenuButton split(kRun, 0, popup);
  CDDBarMenuButton menuOnly("選單", 0, popup, 0);
  // With a width of 100 the arrow begins at 92, so x 50 below is the main part, 95 the arrow and
  // 150 outside.
  Draw(split, RECT{0, 0, 100, 20});
  Draw(menuOnly, RECT{0, 0, 100, 20});
  {
    PopupChoice choice(kFromMenu);
    split.Execute(&frame, nullptr, 50, 10);  // the main part
    EXPECT_EQ(choice.shown, 0);
    EXPECT_EQ(frame.runs, 1);
    split.Execute(&frame, nullptr, 95, 10);  // the arrow
    EXPECT_EQ(choice.shown, 1);
    EXPECT_EQ(frame.fromMenu, 1);
    // The 0 in the middle is the separator.
    EXPECT_EQ(choice.items, (std::vector<UINT>{kFromMenu, 0, kRun}));
    EXPECT_GE(frame.popupsFilled, 1) << "the frame fills the pop-up's placeholders";
    split.Execute(&frame, nullptr, 150, 10);   // outside: nothing
    menuOnly.Execute(&frame, nullptr, 5, 10);  // anywhere
    EXPECT_EQ(choice.shown, 2);
    EXPECT_EQ(frame.fromMenu, 2);
    menuOnly.SetDisabled(true);
    menuOnly.Execute(&frame, nullptr, 5, 10);
    EXPECT_EQ(choice.shown, 2) << "a disabled menu button opens no menu";
  }
  {
    // A command chosen that the frame disables is not sent either.
    PopupChoice choice(kRun);
    // The menu still opens and the choice is made; the frame is asked after that, and runs stays
    // at 1 from the first click.
    frame.enabled = false;
    split.Execute(&frame, nullptr, 95, 10);
    EXPECT_EQ(frame.runs, 1);
  }

  // The overflow menu: plain entries as items, a menu button's pop-up as a sub-menu.
  CDDBarButton plain(kRun, 0);
  // menuOnly is still disabled from above, yet it gets its sub-menu: building the overflow menu
  // does not leave out disabled buttons. The entries are passed by pointer and have to outlive the
  // button's use of them.
  CPicoraCommand a{&plain, 1, "A"}, b{&menuOnly, 1, "B"};
  CDDBarCustomizeButton more(nullptr);
  more.SetItems({&a, &b});
  // The menu belongs to the caller, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(more.BuildMenu(&frame));
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(ui::CommandOf(menu->actions()[0]), kRun);
  QMenu* sub = menu->actions()[1]->menu();
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->title().toStdString(), "選單");
  ASSERT_EQ(sub->actions().size(), 3);
  EXPECT_EQ(ui::CommandOf(sub->actions()[0]), kFromMenu);
  EXPECT_TRUE(sub->actions()[1]->isSeparator());
}

class TaskBarTest : public ::testing::Test {
 protected:
  // The slot is shared by the whole process. Left set, it would lead a bar in a later test to this
  // test's file.
  void TearDown() override { StatesFilePathSlot().clear(); }
  // A bar over a states file of the test's own, in the small frame.
  void Open(const std::string& states) {
    const fs::path path = picora::test::MakeTempDir("bar-states") / "PicoraStates.xml";
    std::ofstream(path) << states;
    // Set before the bar is made, so that its state manager finds this file.
    StatesFilePathSlot() = path.string();
    frame = std::make_unique<Frame>();
    // The frame owns the bar as its Qt child, so the fixture keeps a plain pointer and must not
    // delete it. The frame is passed twice, as window and as browser.
    bar = new CDynamicDataBar(frame.get(), frame.get());
    bar->Create(frame.get());
    frame->addToolBar(Qt::TopToolBarArea, bar);
    frame->show();
    frame->activateWindow();
    // Keyboard focus goes to widgets of the active window, so activation has to finish before the
    // edit can be given the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->edit->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return frame->edit->hasFocus(); }));
  }
  CMyTaskList* Tasks() const { return bar->GetTaskList(); }
  // Painting lays out the buttons, so this must run before a test takes a button's rectangle to
  // aim the mouse.
  void Paint() {
    Tasks()->repaint();
    QApplication::processEvents();
  }

  std::unique_ptr<Frame> frame;
  CDynamicDataBar* bar = nullptr;
};

TEST_F(TaskBarTest, OnlyTheStatesTheFileDefinesAreShownAndTextsAreMeasuredOnce) {
  Open(R"(<StateCollection Version="1">
      <PicoraState Name="Unknown_State"><Commands><Command Name="TOOLS_OPTIONS" Visible="1"/></Commands></PicoraState>
      <PicoraState Name="FileList_NoSelection"><Commands>
        <Command Name="EDIT_SELECTALL" Visible="1"/><Command Name="NOT_A_COMMAND" Visible="1"/>
        <Command Name="AUTO_EXPOSURE" Visible="FALSE"/><Command Name="TOOLS_OPTIONS" Visible="1"/>
      </Commands></PicoraState>
      <PicoraState Name="FileList_NoSelection"><Commands/></PicoraState>
      <PicoraState Name="SearchPane"><Commands><Command Name="TOOLS_OPTIONS" Visible="1"/></Commands></PicoraState>
    </StateCollection>)");
  CStateManager* manager = bar->GetStateManager();
  ASSERT_EQ(manager->GetStateCount(), 3) << "the unknown state is left out, the others kept";
  // The number is 18 even before a context is set, so it does not tell whether a state is shown;
  // GetState does.
  EXPECT_EQ(bar->GetStateId(), 18) << "no state yet";
  bar->SetContext(18);
  CPicoraState* state = Tasks()->GetState();
  ASSERT_TRUE(state);
  EXPECT_EQ(state, manager->GetStateAt(0)) << "of two states of one name the first";
  // Four commands are listed and three kept: NOT_A_COMMAND is dropped for its unknown name, while
  // AUTO_EXPOSURE stays as a hidden entry at index 1.
  ASSERT_EQ(state->GetCount(), 3);
  std::vector<std::string> walked;
  // First, IsDone and Next walk the visible entries and step over the hidden one, unlike GetCount
  // and GetAt, which include it.
  for (state->First(); !state->IsDone(); state->Next()) walked.push_back(state->Current()->name);
  EXPECT_EQ(walked, (std::vector<std::string>{"EDIT_SELECTALL", "TOOLS_OPTIONS"}));
  EXPECT_TRUE(state->IsMeasured());
  EXPECT_GT(state->GetAt(1)->button->GetTextSize().cx, 0) << "a hidden entry is measured too";

  // One button per command, shared by every state that names it.
  EXPECT_EQ(manager->GetStateAt(2)->GetAt(0)->button, state->GetAt(2)->button);
  // A width of 1 serves as a marker: measuring again would overwrite it with the real width of the
  // text.
  state->GetAt(2)->button->SetTextSize(SIZE{1, 1});
  bar->SetContext(18);
  EXPECT_EQ(state->GetAt(2)->button->GetTextSize().cx, 1) << "measured only the first time";

  // No state stands behind these numbers, among them a negative one and one far too large. The
  // list becomes empty, but the bar keeps 18, the last number that had a state.
  for (int number : {3, 26, 41, -1, 1000}) {
    bar->SetContext(number);
    EXPECT_EQ(Tasks()->GetState(), nullptr) << number;
    EXPECT_EQ(bar->GetStateId(), 18);
  }
  bar->SetContext(27);
  EXPECT_EQ(bar->GetStateId(), 27);
  EXPECT_EQ(manager->CategoryName(CStateManager::Calendar), "Calendar");
}

TEST_F(TaskBarTest, APressHoldsTheStateAndAClickKeepsTheFocus) {
  Open(R"(<StateCollection Version="1">
      <PicoraState Name="FileList_NoSelection"><Commands>
        <Command Name="EDIT_SELECTALL" Visible="1"/><Command Name="EDIT_SELECTNONE" Visible="1"/>
      </Commands></PicoraState>
      <PicoraState Name="SearchPane"><Commands/></PicoraState>
    </StateCollection>)");
  // The test frame handles EDIT_SELECTNONE only.
  bar->SetContext(18);
  // Sets the disabled flags by asking the frame about each command. Without it both buttons would
  // still stand as enabled.
  bar->OnIdleUpdate();
  CPicoraState* state = Tasks()->GetState();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->GetAt(0)->button->IsDisabled()) << "nobody handles it here";
  EXPECT_FALSE(state->GetAt(1)->button->IsDisabled());
  // The rectangles used below come from this paint.
  Paint();
  const auto centre = [](const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const QPoint at = centre(state->GetAt(0)->button->GetRect());
  // The move comes before the press, as a user's mouse would do it, and makes the button hot.
  QTest::mouseMove(Tasks(), at);
  EXPECT_EQ(Tasks()->GetHotButton(), state->GetAt(0)->button);
  // The button is disabled, yet the press counts and holds the state just the same.
  QTest::mousePress(Tasks(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(Tasks()->IsPressed());
  bar->SetContext(27);
  EXPECT_EQ(Tasks()->GetState(), state) << "held while the button is pressed";
  // The change asked for during the press is dropped, not put off: the steps below still find the
  // buttons of the old state.
  QTest::mouseRelease(Tasks(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_FALSE(Tasks()->IsPressed());
  EXPECT_TRUE(frame->edit->hasFocus());

  // While a task's command runs, the list stays as it was; the next report takes effect.
  int runs = 0;
  // Runs from inside the click: the list executes the button, the button sends EDIT_SELECTNONE to
  // the frame, and its handler calls this. Replacing the state here would take away the entries
  // the list is still working with. The captures refer to locals of this test, so the callback is
  // good only while the test runs.
  frame->whileRunning = [&] {
    ++runs;
    EXPECT_TRUE(Tasks()->IsExecuting());
    bar->SetContext(27);
    EXPECT_EQ(Tasks()->GetState(), state);
  };
  const QPoint second = centre(state->GetAt(1)->button->GetRect());
  QTest::mouseMove(Tasks(), second);
  // Press and release at one place, which is what makes a task run.
  QTest::mouseClick(Tasks(), Qt::LeftButton, Qt::NoModifier, second);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(Tasks()->IsExecuting());
  EXPECT_TRUE(frame->edit->hasFocus());
  // Pressed on one button, released on another: nothing runs.
  QTest::mouseMove(Tasks(), second);
  QTest::mousePress(Tasks(), Qt::LeftButton, Qt::NoModifier, second);
  QTest::mouseRelease(Tasks(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(runs, 1);

  bar->SetContext(27);
  EXPECT_EQ(bar->GetStateId(), 27);
  // A state without commands is still a state: GetState gives an object with no entries, not null
  // as for a number the file lacks.
  EXPECT_EQ(Tasks()->GetState()->GetCount(), 0);
  Paint();
  // The point lay on a button of the previous state, so a leftover rectangle would show up here.
  EXPECT_EQ(Tasks()->HitTest(at.x(), at.y()), nullptr) << "an empty state hits nothing";
}

}  // namespace
