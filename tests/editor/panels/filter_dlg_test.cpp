/*
 * Runs the filter host dialog inside an assembled editor and checks its buttons, compare key,
 * tips, scrolling, stored state and help. A test opens a fake group, changes it or presses a
 * button, and reads the outcome from the widgets, from the log lines counted by Count(), from the
 * registry values read by Stored() or from the calls the group recorded. A change only starts a
 * timer for the preview, so tests wait for the Apply button or an idle manager before they go on.
 * The log and the host's undo and redo lists outlive a manager, so a test that attaches a second
 * one clears them first.
 */
#include "editor/panels/filter_dlg.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QTest>
#include <QToolTip>

#include "../assembled_editor_fixture.h"
#include "ui/help.h"

namespace editor::test {
namespace {

// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
 public:
  // Returning false lets the event go on to the widget, so counting doesn't alter what is tested.
  // A key that is taken before it reaches the widget leaves the count unchanged.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++presses;
    return false;
  }
  int presses = 0;
};

class FilterDlgTest : public AssembledEditorTest {
 protected:
  // The manager attached, the image loaded and the group opened. The table's maker writes
  // each group it makes to opened_, for as long as the test runs: a test may open it again.
  BrightnessGroup* Open(const std::string& name, int kind = 0) {
    // Cleared first, so that a failed opening returns null and not the group of an earlier call.
    opened_ = nullptr;
    Install(name, &opened_);
    // kind counts only when there is no manager yet. A test that wants another kind must reset the
    // manager before it calls this again.
    if (!manager) {
      Attach(kind);
      LoadImage(320, 240);
    }
    EXPECT_EQ(manager->OpenFilter(name.c_str(), -1), 1);
    return opened_;
  }
  ui::Button* Button(UINT id) { return Filter().GetButton(id); }
  // The event is delivered synchronously and straight to target, whichever widget has the focus,
  // so its effects can be checked on return.
  void Key(QEvent::Type type, Qt::KeyboardModifiers modifiers, QWidget* target) {
    QKeyEvent key(type, Qt::Key_Z, modifiers, QStringLiteral("z"));
    QApplication::sendEvent(target, &key);
  }
  BrightnessGroup* opened_ = nullptr;
};

TEST_F(FilterDlgTest, OpeningAGroupShowsTheHostWithItsWindowInThePlaceholder) {
  QWidget caption;
  // The steps of Open() are done by hand here, because captionWindow has to be set after attaching
  // and before the group opens.
  Attach();
  manager->captionWindow = &caption;
  LoadImage(320, 240);
  BrightnessGroup* group = nullptr;
  Install("EXPOSURE", &group);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", -1), 1);
  EXPECT_TRUE(Filter().isVisible());
  EXPECT_FALSE(panel->SelectionDlg().isVisible());
  ASSERT_NE(Filter().GetFilterWindow(), nullptr);
  const RECT place = Filter().GetPlaceholderRect();
  EXPECT_EQ(Filter().GetFilterWindow()->pos(), QPoint(place.left, place.top));
  // The caption carries the group's display name, not the table name EXPOSURE it was opened by.
  EXPECT_EQ(caption.windowTitle().toStdString(), "編輯控制台 : 亮度");
  // The compare button took the template's place with its own id.
  EXPECT_EQ(Filter().GetDlgItem(CFilterDlg::kCompareButton), Filter().GetCompareButton());

  Button(CFilterDlg::kCancelButton)->Click();
  EXPECT_EQ(Filter().GetFilterWindow(), nullptr);
  EXPECT_FALSE(Filter().isVisible());
  EXPECT_TRUE(panel->SelectionDlg().isVisible());
}

// Z held down compares; with Ctrl or Shift it is the page's key.
TEST_F(FilterDlgTest, ZKeyComparesOnlyWithoutCtrlOrShift) {
  Open("COLOR");
  QWidget* page = Filter().GetFilterWindow();
  ASSERT_NE(page, nullptr);
  KeyCounter counter;
  page->installEventFilter(&counter);
  const struct {
    Qt::KeyboardModifiers modifiers;
    bool compares;
  } cases[] = {{Qt::NoModifier, true},
               {Qt::ControlModifier, false},
               {Qt::ShiftModifier, false},
               {Qt::ControlModifier | Qt::ShiftModifier, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.modifiers));
    log.clear();
    counter.presses = 0;
    Key(QEvent::KeyPress, c.modifiers, page);
    // A comparing press is taken before the page sees it. With Ctrl or Shift the page gets the key
    // and the tab must not flip.
    EXPECT_EQ(counter.presses, c.compares ? 0 : 1);
    EXPECT_EQ(Count("view tab"), c.compares ? 1 : 0);
    if (c.compares) {
      EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kCurrentTab);
    }
    Key(QEvent::KeyRelease, c.modifiers, page);
    EXPECT_EQ(Count("edit tab"), c.compares ? 1 : 0);
    // This holds in all four cases: either the release has flipped back, or the preview tab was
    // never left.
    EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kPreviewTab);
  }
}

TEST_F(FilterDlgTest, DiffButtonAndZKeyFlipToTheCurrentTabWhileHeld) {
  Open("SHARPNESS");
  QWidget* diff = Filter().GetCompareButton();
  QTest::mousePress(diff, Qt::LeftButton);
  EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kCurrentTab);
  EXPECT_TRUE(tabs->GetCurrentStatePane()->isVisible());
  EXPECT_FALSE(tabs->GetPreviewPane()->isVisible());
  QTest::mouseRelease(diff, Qt::LeftButton);
  EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kPreviewTab);
  EXPECT_TRUE(tabs->GetPreviewPane()->isVisible());

  // Held down the key repeats: one flip there and one back.
  Key(QEvent::KeyPress, Qt::NoModifier, &Filter());
  // The last argument marks the press as an auto-repeat, as sent while a key is held down.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true);
  QApplication::sendEvent(&Filter(), &repeat);
  EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kCurrentTab);
  Key(QEvent::KeyRelease, Qt::NoModifier, &Filter());
  EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kPreviewTab);
  // One flip comes from the mouse and one from the key. If the repeated press flipped as well,
  // there would be three.
  EXPECT_EQ(Count("view tab"), 2);
  EXPECT_EQ(Count("edit tab"), 2);
}

TEST_F(FilterDlgTest, FirstOpeningStartsWithTheBarHiddenAndWritesNothing) {
  Open("NOISE");
  EXPECT_EQ(Filter().GetPreviewBarCheck()->GetCheck(), 0);
  EXPECT_TRUE(Filter().GetPreviewBarCheck()->isVisible());
  EXPECT_FALSE(bar->isVisible());
  // Opening must not store a state by itself: a written one would read 0 here, the value a hidden
  // bar gets when the group is left with Done.
  EXPECT_EQ(Stored("NOISE", CFilterDlg::kStateValue), 0xFFFFFFFFu);
  EXPECT_EQ(Stored("NOISE", CFilterDlg::kZoomValue), 0xFFFFFFFFu);
}

TEST_F(FilterDlgTest, CancelAfterShowingTheBarStoresItsZoomForTheNextOpening) {
  Open("ROTATE");
  Filter().GetPreviewBarCheck()->Click();
  EXPECT_TRUE(bar->isVisible());
  // No stored zoom yet: the group's default, fit.
  EXPECT_EQ(bar->GetZoomLevel(), CEditPreviewBar::kFitLevel);
  bar->GetButton(CEditPreviewBar::kZoomOutButton)->Click();
  const int zoom = bar->GetZoomLevel();
  // The zoom has to differ from the default, or the comparison after reopening would pass without
  // anything being restored.
  ASSERT_NE(zoom, CEditPreviewBar::kFitLevel);

  Button(CFilterDlg::kCancelButton)->Click();
  EXPECT_EQ(Stored("ROTATE", CFilterDlg::kStateValue), 1u);
  EXPECT_EQ(Stored("ROTATE", CFilterDlg::kZoomValue), DWORD(zoom));

  // The bar is put back to hidden and fit by hand, so what shows after reopening can only come
  // from the stored values.
  bar->hide();
  bar->SetZoomLevel(CEditPreviewBar::kFitLevel);
  ASSERT_EQ(manager->OpenFilter("ROTATE", -1), 1);
  EXPECT_EQ(Filter().GetPreviewBarCheck()->GetCheck(), 1);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->GetZoomLevel(), zoom);
  // Restoring must leave registry writing enabled, or the next leave could not store its state.
  EXPECT_EQ(Filter().IsRegistryWriteEnabled(), 1);
}

TEST_F(FilterDlgTest, DoneWithTheBarHiddenStoresStateZeroAndKeepsTheZoom) {
  BrightnessGroup* group = nullptr;
  Install("RESIZE", &group);
  {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER,
             (resources::LoadString(CFilterDlg::kIdsStateKey) + "RESIZE").c_str());
    key.SetDWORD(CFilterDlg::kStateValue, 1);
    key.SetDWORD(CFilterDlg::kZoomValue, 7);
  }
  Attach();
  LoadImage(320, 240);
  ASSERT_EQ(manager->OpenFilter("RESIZE", -1), 1);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->GetZoomLevel(), 7);

  Filter().GetPreviewBarCheck()->Click();
  EXPECT_FALSE(bar->isVisible());
  group->Change(20);
  // Apply becomes enabled some time after the change, so this waits for it before Done is pressed.
  ASSERT_TRUE(WaitFor([&] { return Button(CFilterDlg::kApplyButton)->isEnabled(); }));
  Button(CFilterDlg::kDoneButton)->Click();
  EXPECT_EQ(Count("commit 亮度 0"), 1);
  EXPECT_EQ(Stored("RESIZE", CFilterDlg::kStateValue), 0u);
  EXPECT_EQ(Stored("RESIZE", CFilterDlg::kZoomValue), 7u);
  EXPECT_EQ(Filter().IsRegistryWriteEnabled(), 1);
}

// The tip buffer holds 80 characters (not bytes): Traditional Chinese descriptions of up to 75
// characters fit after "撤銷: ".
TEST_F(FilterDlgTest, UndoAndRedoTipsFitEightyCharacters) {
  Open("EXPOSURE");
  // Whole strings are appended, so n counts characters even where one takes three bytes in UTF-8.
  const auto repeat = [](const std::string& character, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += character;
    return text;
  };
  // Both prefixes are four characters long. 75 + 4 = 79 leaves one place in the buffer for the
  // ending zero, while 76 + 4 = 80 leaves none, and the tip is then dropped as a whole, not cut.
  const struct {
    std::string description;
    bool shown;
  } cases[] = {
      {repeat("亮", 27), true},  // 81 bytes
      {repeat("亮", 75), true},  // 79 characters with the prefix
      {repeat("亮", 76), false}, {repeat("a", 75), true}, {repeat("a", 76), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    host.undoSteps = {c.description};
    host.redoSteps = {c.description};
    // The lists were filled behind the dialog's back, so it has to be told to read them again.
    // Only an enabled button has a tip.
    Filter().UpdateUndoRedoButtons();
    EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kUndoButton)),
              c.shown ? "撤銷: " + c.description : "");
    EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kRedoButton)),
              c.shown ? "重做: " + c.description : "");
  }
  // A disabled button has no tip.
  host.undoSteps.clear();
  Filter().UpdateUndoRedoButtons();
  EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kUndoButton)), "");
}

TEST_F(FilterDlgTest, TipsFollowTheButtonsState) {
  Open("COLOR");
  EXPECT_EQ(Filter().ToolTipText(Filter().GetCompareButton()),
            "按此按鈕，當發現有變化時您所做的改變才能保存。");
  EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kDoneButton)), "套用改變並退出");
  EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kCancelButton)), "退出");
  EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kHelpButton)), "幫助");
  // Nothing changed yet: Apply is disabled and silent.
  EXPECT_FALSE(Button(CFilterDlg::kApplyButton)->isEnabled());
  EXPECT_EQ(Filter().ToolTipText(Button(CFilterDlg::kApplyButton)), "");
  EXPECT_EQ(Filter().ToolTipText(Filter().GetPreviewBarCheck()), "顯示預覽欄");
  Filter().GetPreviewBarCheck()->Click();
  EXPECT_EQ(Filter().ToolTipText(Filter().GetPreviewBarCheck()), "隱藏預覽欄");

  // The tip is what the button's tool-tip event shows.
  QWidget* done = Button(CFilterDlg::kDoneButton);
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), done->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(done, &help);
  EXPECT_EQ(QToolTip::text().toStdString(), "套用改變並退出");
}

TEST_F(FilterDlgTest, ShorterDialogScrollsInFourPixelUnits) {
  Open("EXPOSURE");
  const RECT initial = Filter().GetInitialClientRect();
  const int initialHeight = initial.bottom - initial.top;
  panel->resize(kPanelWidth, initialHeight - 10);
  EXPECT_EQ(Filter().height(), initialHeight - 10);
  // Ten pixels are missing: 10 / 4 gives two whole units, and the remaining two pixels don't make
  // a third.
  EXPECT_EQ(Filter().GetOverflowUnits(), 2);
  EXPECT_EQ(Filter().GetScrollMax(), 2);
  QWidget* done = Button(CFilterDlg::kDoneButton);
  const int top = done->y();
  Filter().SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
  EXPECT_EQ(Filter().GetScrollPos(), 2);
  // Two units of four pixels move the button up by 8. After one line up, a single unit leaves it 4
  // above its first place.
  EXPECT_EQ(done->y(), top - 8);
  // Clamped at the end of the range; a line up is one unit.
  Filter().SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
  EXPECT_EQ(Filter().GetScrollPos(), 2);
  Filter().SendMessage(ui::WM_VSCROLL, ui::SB_LINEUP, 0);
  EXPECT_EQ(Filter().GetScrollPos(), 1);
  EXPECT_EQ(done->y(), top - 4);
  // A new size starts at the top again; taller than at first, there is nothing to scroll.
  panel->resize(kPanelWidth, initialHeight + 40);
  EXPECT_EQ(Filter().GetScrollPos(), 0);
  EXPECT_EQ(Filter().GetScrollMax(), 0);
  EXPECT_EQ(done->y(), top);
  Filter().SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
  EXPECT_EQ(Filter().GetScrollPos(), 0);
}

// Undo and Redo re-run the preview on the new image, except in a host of kind 1.
TEST_F(FilterDlgTest, UndoAndRedoRerunThePreviewUnlessHostKindIsOne) {
  for (const int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    // Without a manager, Open() attaches a new one with this round's kind. The log and the step
    // lists belong to the fixture and would carry over from the round before.
    manager.reset();
    log.clear();
    host.undoSteps.clear();
    host.redoSteps.clear();
    BrightnessGroup* group = Open(kind == 0 ? "COLOR" : "NOISE", kind);
    group->Change(30);
    ASSERT_TRUE(WaitFor([&] { return Button(CFilterDlg::kApplyButton)->isEnabled(); }));
    Button(CFilterDlg::kApplyButton)->Click();
    ASSERT_EQ(host.undoSteps.size(), 1u);
    EXPECT_TRUE(Button(CFilterDlg::kUndoButton)->isEnabled());
    // The preview the change asked for has run (however slowly), before the calls are counted.
    WaitFor([&] { return !Filter().HasTimer(CFilterDlg::kPreviewTimer) && !manager->IsBusy(); });
    Settle();
    // From here on, a recorded call can only come from the Undo click.
    group->calls.clear();

    Button(CFilterDlg::kUndoButton)->Click();
    EXPECT_EQ(Count("undo"), 1);
    EXPECT_FALSE(Button(CFilterDlg::kUndoButton)->isEnabled());
    EXPECT_TRUE(Button(CFilterDlg::kRedoButton)->isEnabled());
    // Kind 0 can wait for the first call. For kind 1 none should come, so Settle() gives a stray
    // preview time to appear before the list is checked.
    if (kind == 0) {
      EXPECT_TRUE(WaitFor([&] { return !group->calls.empty(); }));
    } else {
      Settle();
    }
    EXPECT_EQ(group->calls.empty(), kind == 1);

    group->calls.clear();
    Button(CFilterDlg::kRedoButton)->Click();
    EXPECT_EQ(Count("redo"), 1);
    EXPECT_TRUE(Button(CFilterDlg::kUndoButton)->isEnabled());
    if (kind == 0) {
      EXPECT_TRUE(WaitFor([&] { return !group->calls.empty(); }));
    } else {
      Settle();
    }
    EXPECT_EQ(group->calls.empty(), kind == 1);
  }
}

TEST_F(FilterDlgTest, FilterApplyRequestAppliesOnlyWhileShown) {
  BrightnessGroup* group = Open("CROP");
  group->Change(15);
  // The last argument shows up as the number in the commit line. With 1 the group stays open and
  // can be changed again below; with 0 the selection page comes back.
  Filter().SendMessage(WM_FILTER_APPLY, 0, 1);
  EXPECT_EQ(Count("commit 亮度 1"), 1);
  // The request of a page whose host is not shown is dropped.
  group->Change(25);
  Filter().hide();
  Filter().SendMessage(WM_FILTER_APPLY, 0, 0);
  // The dropped request carried 0 and the earlier one 1, so the first commit cannot be mistaken
  // for this one.
  EXPECT_EQ(Count("commit 亮度 0"), 0);
  Filter().show();
  Filter().SendMessage(WM_FILTER_APPLY, 0, 0);
  EXPECT_EQ(Count("commit 亮度 0"), 1);
  EXPECT_TRUE(panel->SelectionDlg().isVisible());
}

TEST_F(FilterDlgTest, CommandsWaitingForARenderAreHeldBackWhileItPumps) {
  SleepingGroup* group = nullptr;
  Install<SleepingGroup>("EXPOSURE", &group);
  Attach();
  LoadImage(320, 240);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", -1), 1);
  // With a step to undo, the Undo button would be enabled if no render were running, which gives
  // its disabled state below a meaning.
  host.undoSteps = {"earlier"};
  Filter().UpdateUndoRedoButtons();
  group->steps = 40;
  std::vector<bool> enabledDuringRender;
  // The group calls this from within its render, so the buttons are sampled at step 30 of 40 while
  // the render is still under way. Cancel has to stay usable then.
  group->onStep = [&](int step) {
    if (step != 30) return;
    for (UINT id : {CFilterDlg::kDoneButton, CFilterDlg::kApplyButton, CFilterDlg::kUndoButton})
      enabledDuringRender.push_back(Button(id)->isEnabled());
    EXPECT_TRUE(Button(CFilterDlg::kCancelButton)->isEnabled());
  };
  group->Change(10);
  // Both conditions are needed: the sample must have been taken, and the render must be over
  // before the buttons are checked again. It must also end before the locals that the callback
  // refers to go away.
  ASSERT_TRUE(WaitFor([&] { return !enabledDuringRender.empty() && !manager->IsBusy(); }));
  // Exactly three values also means that step 30 was reached once, so the change caused a single
  // render.
  EXPECT_EQ(enabledDuringRender, std::vector<bool>(3, false));
  EXPECT_EQ(Filter().IsBusyShown(), 0);
  EXPECT_TRUE(Button(CFilterDlg::kDoneButton)->isEnabled());
  EXPECT_TRUE(Button(CFilterDlg::kUndoButton)->isEnabled());
}

// The viewer's windows outlive the manager: none of them may reach it afterwards.
TEST_F(FilterDlgTest, ManagerLeavingTakesItsTimerAndGroupWindowAlong) {
  BrightnessGroup* group = Open("EXPOSURE");
  group->Change(10);
  // Makes sure that a preview is pending when the manager goes, or the check after the reset would
  // prove nothing.
  ASSERT_TRUE(Filter().HasTimer(CFilterDlg::kPreviewTimer));
  manager.reset();
  EXPECT_FALSE(Filter().HasTimer(CFilterDlg::kPreviewTimer));
  EXPECT_EQ(Filter().GetFilterWindow(), nullptr);
  // The buttons and the compare key do nothing now.
  for (UINT id : {CFilterDlg::kApplyButton, CFilterDlg::kDoneButton, CFilterDlg::kCancelButton,
                  CFilterDlg::kUndoButton})
    Filter().OnCmdMsg(id, ui::CN_COMMAND, nullptr);
  Key(QEvent::KeyPress, Qt::NoModifier, &Filter());
  Key(QEvent::KeyRelease, Qt::NoModifier, &Filter());
  QTest::mousePress(Filter().GetCompareButton(), Qt::LeftButton);
  QTest::mouseRelease(Filter().GetCompareButton(), Qt::LeftButton);
  // Gives anything still queued a chance to run before the log is checked for a flip.
  Settle();
  EXPECT_EQ(Count("view tab"), 0);
}

TEST_F(FilterDlgTest, HelpOpensThePageOfTheGroupInTheManagersHelpFile) {
  Open("EXPOSURE");
  manager->SetHelpFilePath("/opt/picora/help.chm");
  std::vector<std::pair<std::string, std::uintptr_t>> opened;
  const ui::HelpHandler previous =
      ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(command, ui::HH_HELP_CONTEXT);
        opened.emplace_back(file, data);
        return true;
      });
  Button(CFilterDlg::kHelpButton)->Click();
  // The old handler is put back before the checks, because a failing ASSERT leaves the test at
  // once and the new handler refers to the local list.
  ui::SetHelpHandler(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "/opt/picora/help.chm");
  EXPECT_EQ(opened[0].second, 0u);
}

}  // namespace
}  // namespace editor::test
