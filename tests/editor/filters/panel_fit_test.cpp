// The filter groups' pages, opened in the edit panel, show every control whole with the fonts a
// Traditional Chinese desktop lays them out with: each page as wide as the panel, as tall as it
// needs, the panel's commands below it, and the panel scrolling what its height cannot show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTabBar>

#include "editor/filters/pages/redeye_dlg.h"
#include "filter_pages_fixture.h"
#include "ui/messages.h"
#include "widget_fit.h"

namespace editor::test {
namespace {

using PanelFitTest = FilterPagesTest;

// The panel's layout follows the page shown: what its showing asks for is posted.
std::vector<std::string> ProblemsOnceLaidOut(const QWidget* panel) {
  std::vector<std::string> problems = picora::test::FitProblems(panel);
  for (int round = 0; round < 5 && !problems.empty(); ++round) {
    QApplication::processEvents();
    problems = picora::test::FitProblems(panel);
  }
  return problems;
}

// Every group with the number of its pages.
constexpr struct {
  const char* key;
  int tabs;
} kGroups[] = {{"COLOR", 4},        {"EXPOSURE", 4},   {"SHARPNESS", 3},    {"NOISE", 2},
               {"EFFECTS", 1},      {"ROTATE", 2},     {"RESIZE", 1},       {"REDEYE", 1},
               {"CROP", 1},         {"BUBBLETEXT", 1}, {"DISTORT", 7},      {"ARTISTIC", 12},
               {"USER_DEFINED", 1}, {"LIGHT", 1},      {"EFFECTS_COLOR", 2}};

// The width the viewer docks the panel at unless the system's defaults give another.
constexpr int kViewerPanelWidth = 250;

TEST_F(PanelFitTest, EveryGroupShowsEachOfItsPagesWholeInThePanel) {
  if (!picora::test::InChineseDesktop()) return;
  ASSERT_NE(Picture("-size 64x48 plasma:fractal"), nullptr);
  for (const auto& group : kGroups) {
    SCOPED_TRACE(group.key);
    ASSERT_EQ(manager->OpenFilter(group.key, -1), 1);
    sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetTabCtrl()->GetItemCount(), group.tabs);
    for (int tab = 0; tab < group.tabs; ++tab) {
      SCOPED_TRACE("tab " + std::to_string(tab));
      sheet->GetTabCtrl()->tabBar()->setCurrentIndex(tab);
      EXPECT_THAT(ProblemsOnceLaidOut(panel), testing::IsEmpty());
      // The page takes the panel's width, not the width of its row of tabs.
      EXPECT_EQ(sheet->GetWindow()->width(), Filter().width());
    }
    manager->CloseFilter();
    QApplication::processEvents();
  }
}

// At the viewer's panel width every page narrows to the panel, except the one whose histogram
// is drawn a pixel to a level: that one asks for the width it needs, which shows it whole.
TEST_F(PanelFitTest, AtTheViewersWidthOnlyTheLevelsPageAsksForAWiderPanel) {
  if (!picora::test::InChineseDesktop()) return;
  ASSERT_NE(Picture("-size 64x48 plasma:fractal"), nullptr);
  panel->resize(kViewerPanelWidth, kHeight);
  std::vector<std::string> wider;
  for (const auto& group : kGroups) {
    SCOPED_TRACE(group.key);
    ASSERT_EQ(manager->OpenFilter(group.key, -1), 1);
    sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
    ASSERT_NE(sheet, nullptr);
    for (int tab = 0; tab < group.tabs; ++tab) {
      const std::string page = std::string(group.key) + " " + std::to_string(tab);
      SCOPED_TRACE(page);
      sheet->GetTabCtrl()->tabBar()->setCurrentIndex(tab);
      QApplication::processEvents();
      // As the viewer's pane does: never narrower than its width, wider where asked.
      const int asked = panel->minimumSizeHint().width();
      if (asked > kViewerPanelWidth) wider.push_back(page);
      panel->resize(std::max(kViewerPanelWidth, asked), kHeight);
      EXPECT_THAT(ProblemsOnceLaidOut(panel), testing::IsEmpty());
      panel->resize(kViewerPanelWidth, kHeight);
    }
    manager->CloseFilter();
    QApplication::processEvents();
    EXPECT_EQ(panel->minimumSizeHint().width(), 0);
  }
  EXPECT_THAT(wider, testing::ElementsAre("EXPOSURE 2"));
}

// A panel shorter than a page and the commands below it scrolls them all into view.
TEST_F(PanelFitTest, AShortPanelScrollsToTheCommandsBelowATallPage) {
  if (!picora::test::InChineseDesktop()) return;
  ASSERT_NE(Picture("-size 64x48 plasma:fractal"), nullptr);
  ASSERT_EQ(manager->OpenFilter("BUBBLETEXT", -1), 1);
  sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
  ASSERT_NE(sheet, nullptr);
  QApplication::processEvents();
  panel->resize(kPanelWidth, 300);
  QApplication::processEvents();
  QWidget* redo = Filter().GetButton(CFilterDlg::kRedoButton);
  ASSERT_NE(redo, nullptr);
  // The commands stand below the page, which is taller than the panel.
  EXPECT_GE(redo->y(), sheet->GetWindow()->geometry().bottom());
  EXPECT_GT(redo->geometry().bottom(), Filter().height());
  Filter().SendMessage(ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
  EXPECT_GT(Filter().GetScrollPos(), 0);
  EXPECT_LE(redo->geometry().bottom(), Filter().height());
  EXPECT_GE(redo->y(), 0);
  manager->CloseFilter();
}

TEST_F(PanelFitTest, TheRedEyeInstructionsWrapWithinThePanel) {
  if (!picora::test::InChineseDesktop()) return;
  ASSERT_NE(Picture("-size 64x48 plasma:fractal"), nullptr);
  ASSERT_EQ(manager->OpenFilter("REDEYE", -1), 1);
  QApplication::processEvents();
  // The page class has no meta-object of its own, so findChild would answer any dialog of the
  // panel: the page is the one the sheet shows.
  sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
  ASSERT_NE(sheet, nullptr);
  auto* page = dynamic_cast<CRedeyeDlg*>(sheet->GetCurrentPage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(panel->isAncestorOf(page));
  auto* instructions = page->GetDlgItem<QLabel>(CRedeyeDlg::kInstructions);
  ASSERT_NE(instructions, nullptr);
  EXPECT_TRUE(instructions->wordWrap());
  const QRect shown(instructions->mapTo(panel, QPoint(0, 0)), instructions->size());
  EXPECT_TRUE(panel->rect().contains(shown))
      << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  EXPECT_THAT(picora::test::FitProblems(page), testing::IsEmpty());
  manager->CloseFilter();
}

}  // namespace
}  // namespace editor::test
