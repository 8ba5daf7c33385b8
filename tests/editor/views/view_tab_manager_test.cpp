/*
 * Runs the manager of the saved, current and preview panes inside an assembled editor and checks
 * which pane is visible, at what zoom and at what place. A tab can be chosen by a direct call, an
 * arrow key or a click on the strip, and the strip's selection, the manager's current tab and the
 * visible pane have to agree afterwards. The preview tab can be taken away, which shortens the
 * range of valid indexes. The last test follows a zoom on to the filter group that is asked for a
 * new preview.
 */
#include "editor/views/view_tab_manager.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include "../assembled_editor_fixture.h"

namespace editor::test {
namespace {

class ViewTabManagerTest : public AssembledEditorTest {
 protected:
  ViewTabManagerTest() {
    Attach();
    LoadImage(1500, 1200);
  }
  static std::pair<int, int> Ratio(const CEditDIBView* view) {
    int num = 0, den = 0;
    view->GetZoomRatio(&num, &den);
    return {num, den};
  }
  // The order is that of the tab indexes 0, 1 and 2. isVisible() is also false while a parent is
  // hidden, so a true here needs the surrounding window to be shown.
  std::vector<bool> Shown() const {
    return {tabs->GetSavedPane()->isVisible(), tabs->GetCurrentStatePane()->isVisible(),
            tabs->GetPreviewPane()->isVisible()};
  }
  QTabBar* Strip() const { return tabs->GetTabCtrl()->tabBar(); }
};

TEST_F(ViewTabManagerTest, StartsOnThePreviewTabOverTheStrip) {
  ASSERT_EQ(tabs->GetTabCtrl()->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(0), "保存");
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(1), "當前");
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(2), "預覽");
  EXPECT_EQ(tabs->GetCurrentTab(), 2);
  EXPECT_EQ(tabs->GetCurrentPane(), tabs->GetPreviewPane());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(tabs->GetTabCtrl()->geometry(), QRect(0, 0, kTabsWidth, 30));
  // The strip takes the top 30 pixels, and the pane gets the rest of the height below it.
  EXPECT_EQ(tabs->GetPreviewPane()->geometry(), QRect(0, 30, kTabsWidth, kHeight - 30));
  // The manager's edit view is the preview pane.
  EXPECT_EQ(manager->GetEditView(), tabs->GetPreviewPane());
}

// Flipping keeps the zoom and the place, so states can be compared.
TEST_F(ViewTabManagerTest, SwitchingKeepsZoomAndPlace) {
  tabs->SetZoom(1, 3, 0, 1);
  // One third is 33.3 percent, reported as the whole number 33.
  EXPECT_EQ(tabs->GetZoomPercent(), 33);
  tabs->GetPreviewPane()->ScrollBy(40, 25);
  // Read back instead of computed from 40 and 25, so the comparison holds even if the view limits
  // the scroll.
  const POINT place = tabs->GetPreviewPane()->GetScrollPosition();

  tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  EXPECT_EQ(tabs->GetCurrentPane(), tabs->GetCurrentStatePane());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Ratio(tabs->GetCurrentStatePane()), std::make_pair(1, 3));
  EXPECT_EQ(tabs->GetCurrentStatePane()->GetScrollPosition().x, place.x);
  EXPECT_EQ(tabs->GetCurrentStatePane()->GetScrollPosition().y, place.y);
  EXPECT_EQ(tabs->GetTabCtrl()->GetCurSel(), 1);

  tabs->SelectTab(CViewTabManager::kSavedTab, 0);
  EXPECT_EQ(Ratio(tabs->GetSavedPane()), std::make_pair(1, 3));
  EXPECT_EQ(tabs->GetSavedPane()->GetScrollPosition().x, place.x);
  EXPECT_EQ(tabs->GetSavedPane()->GetScrollPosition().y, place.y);
}

TEST_F(ViewTabManagerTest, ReselectingChangesNothingUnlessForced) {
  tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  // Hiding the pane behind the manager's back is the probe: an unforced reselection leaves it
  // hidden, while a forced one shows it again.
  tabs->GetCurrentStatePane()->hide();
  tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  tabs->SelectTab(CViewTabManager::kCurrentTab, 1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

// An index the strip does not have leaves strip and pane as they are.
TEST_F(ViewTabManagerTest, TabsTheStripDoesNotHaveAreIgnored) {
  tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  tabs->ShowPreviewTab(0);
  // With the preview tab gone only 0 and 1 are valid, so 2 is refused although it named the
  // preview before. The selection is forced to show that force does not get round the range check.
  for (const int index : {-1, 2, 3, 7}) {
    tabs->SelectTab(index, 1);
    EXPECT_EQ(tabs->GetTabCtrl()->GetCurSel(), 1) << index;
    EXPECT_EQ(tabs->GetCurrentTab(), 1) << index;
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false})) << index;
  }
}

TEST_F(ViewTabManagerTest, ArrowKeysStepWithinTheTabs) {
  tabs->ShowPreviewTab(0);
  ASSERT_EQ(tabs->GetTabCtrl()->GetItemCount(), 2);
  tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  // The key goes to the strip itself, so the change starts there and has to find its way to the
  // manager and the panes.
  QTest::keyClick(Strip(), Qt::Key_Right);
  EXPECT_EQ(tabs->GetCurrentTab(), 1);
  EXPECT_EQ(tabs->GetCurrentPane(), tabs->GetCurrentStatePane());
  QTest::keyClick(Strip(), Qt::Key_Left);
  EXPECT_EQ(tabs->GetCurrentTab(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  // Already on the first tab, so another step left must neither wrap round nor leave the range.
  QTest::keyClick(Strip(), Qt::Key_Left);
  EXPECT_EQ(tabs->GetCurrentTab(), 0);

  tabs->ShowPreviewTab(1);
  // With three tabs again, the same step right from index 1 now reaches 2.
  tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  QTest::keyClick(Strip(), Qt::Key_Right);
  EXPECT_EQ(tabs->GetCurrentTab(), 2);
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(2), "預覽");
}

TEST_F(ViewTabManagerTest, ClickingATabShowsItsPane) {
  // tabRect() is in the strip's own coordinates, which is what mouseClick() expects for this
  // widget.
  QTest::mouseClick(Strip(), Qt::LeftButton, Qt::NoModifier, Strip()->tabRect(0).center());
  EXPECT_EQ(tabs->GetCurrentTab(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(ViewTabManagerTest, TabTexts) {
  const struct {
    std::string text, current, preview;
  } cases[] = {
      {"", "當前", "預覽"},
      {"亮度 +20", "當前 (此後: 亮度 +20)", "預覽: 亮度 +20"},
  };
  // The last case leaves its longer text on the preview tab, which gives the check after the loop
  // something to reset.
  for (const auto& c : cases) {
    tabs->SetCurrentTabText(c.text);
    tabs->SetPreviewTabText(c.text);
    EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(1), c.current);
    EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(2), c.preview);
  }
  // Shown again, the preview tab has its plain text.
  tabs->ShowPreviewTab(1);
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(2), "預覽");
}

// A zoom of the preview pane asks the manager for a preview at the new zoom.
TEST_F(ViewTabManagerTest, ZoomOfThePreviewPaneRefreshesThePreview) {
  BrightnessGroup* group = nullptr;
  Install("EXPOSURE", &group);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", -1), 1);
  group->Change(20);
  // The first preview must be complete before the zoom, or its calls could be mistaken for the
  // ones the zoom causes.
  ASSERT_TRUE(WaitFor([&] { return tabs->GetPreviewPane()->HasResult(); }));
  Settle();
  // Without this the wait below would end at once on a call left from the change to 20.
  group->calls.clear();
  tabs->SetZoom(1, 4, 0, 1);
  // Asserted rather than expected, because back() on an empty vector is undefined.
  ASSERT_TRUE(WaitFor([&] { return !group->calls.empty(); }));
  EXPECT_EQ(group->calls.back().num, 1);
  EXPECT_EQ(group->calls.back().den, 4);
  EXPECT_EQ(tabs->GetZoomPercent(), 25);
}

}  // namespace
}  // namespace editor::test
