// The page framework's own parts: the tab strip's trapezoids, clicks and wrapping, the tab
// height from the font, the scrolling window's stacking, steps and restored positions, the
// date picker's paste, and the folder-size walk over links, hard links and a stop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "properties/date_fields.h"
#include "properties/folder_size_walk.h"
#include "properties/property_tab_ctrl.h"
#include "properties/props_scrolling_wnd.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

TEST(PropertyTabCtrl, TabHeightIsAlwaysOddAndTheStripThreeTaller) {
  EXPECT_EQ(CPropertyTabCtrl::TabHeightFor(13), 17);
  EXPECT_EQ(CPropertyTabCtrl::TabHeightFor(12), 15);
  QWidget parent;
  CPropertyTabCtrl strip(&parent);
  EXPECT_EQ(strip.GetStripHeight(), strip.GetTabHeight() + 3);
  EXPECT_EQ(strip.GetTabHeight() % 2, 1);
}

TEST(PropertyTabCtrl, ClicksSelectByRegionAndTellOnlyRealChanges) {
  QWidget parent;
  parent.resize(400, 40);
  CPropertyTabCtrl strip(&parent);
  strip.setGeometry(0, 0, 400, strip.GetStripHeight());
  parent.show();
  int told = 0;
  strip.SetSelectionListener([&] { ++told; });
  EXPECT_EQ(strip.AddTab("資料庫", 2), 1);
  EXPECT_EQ(strip.AddTab("檔案", 4), 2);
  EXPECT_EQ(strip.AddTab("EXIF", 8), 3);
  EXPECT_TRUE(strip.SelectTabByValue(4));
  EXPECT_EQ(told, 0);  // selecting by value is no user change
  EXPECT_FALSE(strip.SelectTabByValue(1));
  EXPECT_EQ(strip.GetSelectedIndex(), -1);
  strip.SetSelectedIndex(0);
  strip.LayoutTabs();
  const CPropertyTabCtrlBtn* first = strip.GetTab(0);
  const CPropertyTabCtrlBtn* second = strip.GetTab(1);
  // Neighbours overlap by half the tab height.
  const int h = strip.GetTabHeight();
  EXPECT_EQ(first->rect.left() + first->rect.width() - second->rect.left(), h - h / 2);
  const int mid = strip.GetTabHeight() / 2;
  const QPoint onSecond(second->rect.center().x(), mid);
  QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(first->rect.center().x(), mid));
  EXPECT_EQ(told, 0);  // the selected tab clicked again
  QTest::mouseClick(&strip, Qt::LeftButton, {}, onSecond);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(strip.GetSelectedValue(), 4);
  EXPECT_EQ(strip.GetSelectedCaption(), "檔案");
  strip.SelectNextTab();
  strip.SelectNextTab();  // wraps to the first
  EXPECT_EQ(strip.GetSelectedValue(), 2);
  strip.SelectPreviousTab();  // wraps to the last
  EXPECT_EQ(strip.GetSelectedValue(), 8);
  EXPECT_EQ(told, 4);
  strip.RemoveAllTabs();
  EXPECT_EQ(strip.GetCount(), 0);
  EXPECT_EQ(strip.GetSelectedCaption(), "");
}

class FixedHost : public CPropertyPageHost {
 public:
  int GetItemCount() const override { return int(items.size()); }
  void CopyItems(CDirRefTable& out) const override { out = items; }
  void GetScopeItems(CDirRefTable& out) override { out.clear(); }
  void NotifyAttributesChanged(int) override {}
  void BrowseFolders(const CDirRefTable&, int) override {}
  CDirRefTable items;
};

class FixedPage : public PropertyPage {
 public:
  FixedPage(QWidget* parent, int height, bool applies)
      : window_(new QWidget(parent)), height_(height), applies_(applies) {}
  QWidget* GetWindow() override { return window_; }
  bool HasDataFor(const CDirRefTable&) override { return applies_; }
  void Refresh() override {}
  int GetPageHeight() override { return height_; }

 private:
  QWidget* window_;
  int height_;
  bool applies_;
};

TEST(PropsScrollingWnd, StacksThePagesThatApplyAndScrollsByLinesAndRestores) {
  FixedHost host;
  QWidget parent;
  CPropsScrollingWnd scroller(host, &parent);
  scroller.setGeometry(0, 0, 200, 300);
  parent.show();
  FixedPage a(&scroller, 250, true), skipped(&scroller, 100, false), b(&scroller, 250, true);
  for (PropertyPage* page : {static_cast<PropertyPage*>(&a), static_cast<PropertyPage*>(&skipped),
                             static_cast<PropertyPage*>(&b), static_cast<PropertyPage*>(&a)})
    scroller.AddPage(page);
  EXPECT_EQ(scroller.GetTotalHeight(host.items), 500);  // listed once, the other skipped
  scroller.LayoutPages(0);
  EXPECT_TRUE(a.GetWindow()->isVisible());
  EXPECT_FALSE(skipped.GetWindow()->isVisible());
  EXPECT_EQ(b.GetWindow()->y(), 250);
  EXPECT_EQ(scroller.GetScrollBar()->maximum(), 200);
  scroller.GetScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(scroller.GetScrollPosition(), CPropsScrollingWnd::kLineStep);
  EXPECT_EQ(b.GetWindow()->y(), 250 - CPropsScrollingWnd::kLineStep);
  scroller.ScrollTo(1000);  // clamped
  EXPECT_EQ(scroller.GetScrollPosition(), 200);
  // Emptied and stacked again with a saved position: it comes back.
  scroller.RemovePages();
  EXPECT_EQ(scroller.GetScrollPosition(), 0);
  scroller.AddPage(&a);
  scroller.AddPage(&b);
  scroller.LayoutPages(120);
  EXPECT_EQ(scroller.GetScrollPosition(), 120);
  EXPECT_EQ(a.GetWindow()->y(), -120);
  // A taller window shortens the range and moves the pages with the bar.
  scroller.resize(200, 450);
  EXPECT_EQ(scroller.GetScrollPosition(), 50);
  EXPECT_EQ(a.GetWindow()->y(), -50);
}

TEST(PropsScrollingWnd, APageOfHeightMinusOneFillsTheWindow) {
  FixedHost host;
  QWidget parent;
  CPropsScrollingWnd scroller(host, &parent);
  scroller.setGeometry(0, 0, 200, 300);
  parent.show();
  FixedPage full(&scroller, -1, true);
  scroller.AddPage(&full);
  scroller.LayoutPages(0);
  EXPECT_EQ(full.GetWindow()->height(), 295);
  EXPECT_EQ(scroller.GetScrollBar()->maximum(), 0);
}

TEST(DateFields, PastingTextThatIsNoDateLeavesThePickerAlone) {
  CDBDateTimeCtrl picker;
  SYSTEMTIME date{};
  date.wYear = 2020;
  date.wMonth = 5;
  date.wDay = 17;
  ASSERT_TRUE(picker.SetTime(&date));
  QApplication::clipboard()->setText("not a date");
  EXPECT_FALSE(picker.PasteDate());
  SYSTEMTIME now{};
  picker.GetTime(now);
  EXPECT_EQ(now.wYear, 2020);
  EXPECT_EQ(now.wDay, 17);
  // A date copied from an edit pastes into the picker.
  CDBDateEdit edit;
  EXPECT_EQ(edit.text().toStdString(), "---");
  EXPECT_FALSE(edit.CopyDate());  // nothing to copy
  SYSTEMTIME other{};
  other.wYear = 2011;
  other.wMonth = 3;
  other.wDay = 9;
  other.wHour = 8;
  edit.SetDate(other);
  ASSERT_TRUE(edit.CopyDate());
  EXPECT_TRUE(picker.PasteDate());
  picker.GetTime(now);
  EXPECT_EQ(now.wYear, 2011);
  EXPECT_EQ(now.wMonth, 3);
}

TEST(FolderSizeWalk, FollowsNoLinkCountsHardLinksOnceAndStops) {
  const fs::path root = picora::test::MakeTempDir("walk");
  fs::create_directories(root / "a" / "b");
  std::ofstream(root / "a" / "one") << std::string(1000, 'x');
  std::ofstream(root / "a" / "b" / "two") << std::string(234, 'y');
  fs::create_hard_link(root / "a" / "one", root / "a" / "b" / "same");
  fs::create_directory_symlink(root, root / "a" / "b" / "up");
  fs::create_symlink(root / "a" / "one", root / "a" / "link");
  FolderSizeWalk walk(nullptr, nullptr);
  ASSERT_TRUE(walk.AddFolder((root / "a").string()));
  walk.AddFile(6);
  EXPECT_EQ(walk.GetTotal(), 1240);
  // A folder that cannot be opened adds nothing.
  EXPECT_TRUE(walk.AddFolder((root / "missing").string()));
  EXPECT_EQ(walk.GetTotal(), 1240);
  // Asked to stop after the first entry: the walk says so.
  int entries = 0;
  FolderSizeWalk stopped([&] { return ++entries >= 1; }, nullptr);
  EXPECT_FALSE(stopped.AddFolder((root / "a").string()));
  EXPECT_EQ(entries, 1);
}

}  // namespace
