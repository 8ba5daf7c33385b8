// The browser's docking panes in a frame of their own: when their hosted windows are made,
// what the forwarding operations do before and after, sizes, insets, focus and dropping.
#include "panes/pane_bars.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <memory>

#include "../ui/ui_test_util.h"
#include "browser/nav_bars.h"
#include "browser_doubles.h"
#include "panes/search/search_quick_dlg.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"

namespace {

using browser_test::RecordingBrowser;

// A frame shown with a central widget standing for the file list.
struct Shown {
  explicit Shown(RecordingBrowser& b) : browser(b) {
    fileList = new QWidget;
    fileList->setFocusPolicy(Qt::StrongFocus);
    b.frame.setCentralWidget(fileList);
    b.frame.resize(900, 700);
    b.frame.show();
    QApplication::setActiveWindow(&b.frame);
    ui::test::PumpEvents();
  }
  RecordingBrowser& browser;
  QWidget* fileList;
};

TEST(PaneBars, TitlesIdsAndDefaultSizesFollowTheTable) {
  struct Row {
    UINT id;
    UINT title;
    QSize size;
  };
  const Row rows[] = {{2000, 984, {235, 600}},  {2001, 985, {235, 600}}, {2002, 988, {200, 100}},
                      {2004, 986, {235, 600}},  {2005, 987, {235, 200}}, {2006, 983, {235, 600}},
                      {2007, 1011, {120, 140}}, {2601, 710, {200, 200}}, {2620, 710, {200, 200}}};
  for (const Row& r : rows) {
    const PaneBarInfo* info = FindPaneBarInfo(r.id);
    ASSERT_NE(info, nullptr) << r.id;
    EXPECT_EQ(info->titleString, r.title) << r.id;
    EXPECT_EQ(info->defaultSize, r.size) << r.id;
  }
  EXPECT_EQ(FindPaneBarInfo(2003), nullptr);
  EXPECT_EQ(FindPaneBarInfo(2621), nullptr);
  EXPECT_EQ(PaneBarTitle(VIEW_CALENDAR), "日曆");
  EXPECT_EQ(PaneBarTitle(VIEW_IMAGEBASKETBAR), "選圖櫃");
}

TEST(PaneBars, ContentsAreCreatedOnceAtTheMomentEachPaneNames) {
  struct Case {
    const char* what;
    int folders, dateRanges, startInLastDir;
    bool folderTreeAtOnce, calendarAtOnce;
  };
  const Case cases[] = {
      {"a folder in scope", 1, 0, 1, true, false},
      {"no folder, not starting in the last folder", 0, 0, 0, true, false},
      {"no folder, starting in the last folder", 0, 0, 1, false, false},
      {"a date range in scope", 0, 2, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingBrowser browser;
    browser.scope.folders = c.folders;
    browser.scope.dateRanges = c.dateRanges;
    browser.SetStartInLastDir(c.startInLastDir);
    auto* folders = new CFolderTreeBar(&browser, &browser.frame);
    auto* categories = new CCategoryTreeBar(&browser, &browser.frame);
    auto* calendar = new CCalendarBar(&browser, &browser.frame);
    auto* search = new CSearchBar(&browser, &browser.frame);
    auto* basket = new CImageBasketBar(&browser, &browser.frame);
    auto* preview = new CPreviewBar(&browser, nullptr, &browser.frame);
    EXPECT_EQ(folders->IsContentCreated(), c.folderTreeAtOnce);
    EXPECT_EQ(calendar->IsContentCreated(), c.calendarAtOnce);
    // The category tree waits for the pane's first show, or the first use of the tree.
    EXPECT_EQ(categories->IsContentCreated(), 0);
    EXPECT_EQ(search->IsContentCreated(), 0);
    EXPECT_EQ(basket->IsContentCreated(), 0);
    // The preview control exists from the start, yet counts as created only once shown.
    ASSERT_NE(preview->GetPreview(), nullptr);
    EXPECT_EQ(preview->GetPreview()->objectName(), "PreviewCtrl");
    EXPECT_EQ(ui::ControlId(preview->GetPreview()), 101u);
    EXPECT_EQ(preview->IsContentCreated(), 0);

    for (auto* bar : std::initializer_list<ui::DockPane*>{folders, categories, calendar, search,
                                                          basket, preview})
      browser.frame.AddPane(bar, ui::CBRS_ALIGN_LEFT);
    browser.frame.show();
    ui::test::PumpEvents();
    browser.frame.ShowPane(search, false);
    browser.frame.ShowPane(search, true);
    ui::test::PumpEvents();
    for (auto* bar : {static_cast<CPicoraDockingControlBar*>(folders),
                      static_cast<CPicoraDockingControlBar*>(categories),
                      static_cast<CPicoraDockingControlBar*>(calendar),
                      static_cast<CPicoraDockingControlBar*>(search),
                      static_cast<CPicoraDockingControlBar*>(basket),
                      static_cast<CPicoraDockingControlBar*>(preview)})
      EXPECT_EQ(bar->IsContentCreated(), 1) << bar->GetId();
    EXPECT_TRUE(folders->isAncestorOf(&folders->GetTreeMain()));
    int searchWindows = 0;
    for (QWidget* child : search->findChildren<QWidget*>())
      searchWindows += dynamic_cast<CSearchMainWnd*>(child) != nullptr;
    EXPECT_EQ(searchWindows, 1);
    EXPECT_EQ(ui::ControlId(&folders->GetTreeMain()), 1u);
    EXPECT_EQ(ui::ControlId(search->GetSearchWnd()), 1u);
    EXPECT_EQ(ui::ControlId(basket->GetBasket()), 10u);
    EXPECT_EQ(basket->GetBasket()->objectName(), "ImageBasket");
    // The category tree was made under the frame and then moved into its bar.
    EXPECT_TRUE(categories->isAncestorOf(&categories->GetTreeMain()));
  }
}

TEST(PaneBars, ForwardingBeforeCreationDoesNothingAndAnswersEmpty) {
  RecordingBrowser browser;
  browser.SetStartInLastDir(1);
  auto* folders = new CFolderTreeBar(&browser, &browser.frame);
  auto* calendar = new CCalendarBar(&browser, &browser.frame);
  auto* search = new CSearchBar(&browser, &browser.frame);
  auto* preview = new CPreviewBar(&browser, nullptr, &browser.frame);
  ASSERT_EQ(folders->IsContentCreated(), 0);

  // EDIT_DELETE with the Folders pane active before the pane was ever shown.
  EXPECT_EQ(folders->DeleteSelected(), 0);
  EXPECT_EQ(folders->GetSelectedItems(), nullptr);
  EXPECT_FALSE(folders->GetSelectedFolderItem());
  EXPECT_EQ(folders->Cut(), 0);
  EXPECT_EQ(folders->CanPaste(), 0);
  EXPECT_EQ(folders->NewShortcut(nullptr), 0);
  EXPECT_EQ(folders->IsEditingLabel(), 0);
  folders->NewFolder();
  folders->Copy();
  folders->Paste();
  folders->RenameSelected();
  folders->ExcludeSelected();
  folders->ClearCutMarks();
  folders->AddToFavourites(nullptr);
  folders->AddPhotoDisc("/media/disc");
  folders->ImportPhotoDiscFiles("/media/disc");
  EXPECT_EQ(calendar->GetCalendarMode(), 0);
  EXPECT_EQ(calendar->GetCalendar(), nullptr);
  search->StartSearch(3);
  search->SearchCategory(nullptr);
  search->SearchItem({});
  EXPECT_EQ(search->GetSearchWnd(), nullptr);
  preview->ClearPreview();
  preview->RefreshPreview();
  EXPECT_EQ(preview->ReloadPreview(), 0);
  EXPECT_FALSE(preview->GetPreview()->GetShownItem());

  // Once shown, every operation reaches the hosted window.
  for (auto* bar : std::initializer_list<ui::DockPane*>{folders, calendar, search, preview})
    browser.frame.AddPane(bar, ui::CBRS_ALIGN_LEFT);
  browser.frame.show();
  ui::test::PumpEvents();
  folders->DeleteSelected();
  folders->ClearCutMarks();
  folders->ExcludeSelected();
  EXPECT_NE(folders->GetSelectedItems(), nullptr);
  search->StartSearch(4);
  EXPECT_EQ(preview->ReloadPreview(), 1);
  // The file list's search: the chosen folders and categories.
  EXPECT_EQ(search->GetSearchWnd()->GetQuickDlg()->GetSearchType(), 1);
}

TEST(PaneBars, HidingTheSearchPaneLeavesTheFocusOffTheFileList) {
  RecordingBrowser browser;
  auto* search = new CSearchBar(&browser, &browser.frame);
  browser.frame.AddPane(search, ui::CBRS_ALIGN_LEFT);
  Shown shown(browser);
  ASSERT_NE(search->GetSearchWnd(), nullptr);
  search->GetSearchWnd()->setFocusPolicy(Qt::StrongFocus);
  search->StartSearch(1);
  ASSERT_TRUE(ui::test::PumpUntil(
      [&] { return search->GetSearchWnd()->isAncestorOf(QApplication::focusWidget()); }));
  browser.frame.ShowPane(search, false);
  ui::test::PumpEvents();
  EXPECT_FALSE(shown.fileList->hasFocus());
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(!focus || focus == search || search->isAncestorOf(focus));
  // Shown again, the search window takes the focus.
  browser.frame.ShowPane(search, true, false, false);
  EXPECT_TRUE(ui::test::PumpUntil([&] { return search->GetSearchWnd()->hasFocus(); }));
}

TEST(PaneBars, MinimumSizesResizeStepAndNoAutoHide) {
  RecordingBrowser browser;
  auto* folders = new CFolderTreeBar(&browser, &browser.frame);
  auto* calendar = new CCalendarBar(&browser, &browser.frame);
  auto* basket = new CImageBasketBar(&browser, &browser.frame);
  auto* ext = new CPicoraPaneExtBar(2601, "", &browser.frame);
  EXPECT_EQ(folders->GetMinSize(), QSize(100, 100));
  EXPECT_EQ(folders->minimumSize(), QSize(100, 100));
  EXPECT_EQ(basket->GetMinSize(), QSize(110, 130));
  EXPECT_EQ(basket->minimumSize(), QSize(110, 130));
  EXPECT_EQ(calendar->GetResizeStep(), 356);
  EXPECT_EQ(folders->GetResizeStep(), 0);
  EXPECT_EQ(basket->GetResizeStep(), 0);
  EXPECT_EQ(ext->windowTitle().toStdString(), "延伸窗格");
  EXPECT_EQ(CPicoraPaneExtBar(2602, "地圖", nullptr).windowTitle().toStdString(), "地圖");
  for (ui::DockPane* bar : std::initializer_list<ui::DockPane*>{folders, calendar, basket, ext}) {
    browser.frame.AddPane(bar, ui::CBRS_ALIGN_LEFT);
    EXPECT_FALSE(bar->CanAutoHide());
    EXPECT_FALSE(browser.frame.SetAutoHide(bar, true));
  }
}

// Dragging the edge of the docked Calendar pane sizes it to whole month blocks of 356 pixels
// (the nearest, at least one); the Folders pane beside it takes any size. The drag is the
// user's: a press on the separator, a move and a release on the frame.
TEST(PaneBars, DraggingTheCalendarsEdgeSizesItInStepsOfAMonthBlock) {
  RecordingBrowser browser;
  auto* calendar = new CCalendarBar(&browser, &browser.frame);
  auto* folders = new CFolderTreeBar(&browser, &browser.frame);
  browser.frame.AddPane(calendar, ui::CBRS_ALIGN_LEFT);
  browser.frame.AddPane(folders, ui::CBRS_ALIGN_RIGHT);
  Shown shown(browser);
  browser.frame.resize(1600, 700);
  ui::test::PumpEvents();
  // Drags the separator beside `bar`'s inner edge by `dx` and answers the bar's width.
  const auto drag = [&](QWidget* bar, bool innerIsRight, int dx) {
    const QRect r = bar->geometry();
    const int gap = browser.frame.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    const QPoint from(innerIsRight ? r.right() + 1 + gap / 2 : r.left() - 1 - gap / 2,
                      r.center().y());
    QTest::mousePress(&browser.frame, Qt::LeftButton, Qt::NoModifier, from);
    // The frame moves the separator on a zero timer after each move, as the user's pause
    // between moving and letting go gives it.
    for (const int step : {dx / 2, dx}) {
      QTest::mouseMove(&browser.frame, from + QPoint(step, 0));
      ui::test::PumpEvents();
    }
    QTest::mouseRelease(&browser.frame, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    ui::test::PumpEvents();
    return bar->width();
  };
  struct Case {
    int dragTo;  // the width the drag alone would give
    int width;   // the width the pane ends at
  };
  for (const Case& c : {Case{600, 712}, Case{300, 356}, Case{150, 356}, Case{800, 712}}) {
    SCOPED_TRACE(c.dragTo);
    EXPECT_EQ(drag(calendar, true, c.dragTo - calendar->width()), c.width);
  }
  // A pane without a step keeps the width the drag gave it.
  const int before = folders->width();
  EXPECT_EQ(drag(folders, false, -37), before + 37);
  EXPECT_EQ(calendar->width(), 712);
}

TEST(PaneBars, TheOnePixelFrameFollowsFloatingAndTheTabCount) {
  RecordingBrowser browser;
  auto* folders = new CFolderTreeBar(&browser, &browser.frame);
  auto* categories = new CCategoryTreeBar(&browser, &browser.frame);
  browser.frame.AddPane(folders, ui::CBRS_ALIGN_LEFT);
  Shown shown(browser);
  auto inset = [&](CPicoraDockingControlBar* bar) {
    ui::test::PumpEvents();
    return bar->GetClientInset();
  };
  // Docked alone: inset on the left, right and bottom, not at the top.
  EXPECT_EQ(inset(folders), 1);
  const QRect client = folders->GetClient()->geometry();
  const QRect outer = folders->GetClient()->parentWidget()->rect();
  EXPECT_EQ(client.left(), 1);
  EXPECT_EQ(client.top(), 0);
  EXPECT_EQ(outer.right() - client.right(), 1);
  EXPECT_EQ(outer.bottom() - client.bottom(), 1);
  // The hosted window covers the client area.
  EXPECT_EQ(folders->GetTreeMain().geometry(), folders->ClientRect());

  // Two tabs: the group draws the frame, the panes none.
  browser.frame.AttachAsTab(categories, folders);
  categories->show();
  EXPECT_EQ(inset(folders), 0);
  EXPECT_EQ(inset(categories), 0);
  QTabBar* tabs = folders->GetTabBar();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(CZavTabbedControlBar::For(tabs)->GetClientInset(), 1);
  EXPECT_TRUE(CZavTabbedControlBar::For(tabs)->GetTabArea().isEmpty());
  EXPECT_FALSE(tabs->drawBase());

  // One visible tab left: the pane draws its own frame again.
  browser.frame.ShowPane(categories, false);
  EXPECT_EQ(inset(folders), 1);

  // Floating alone: the floating frame draws the border.
  browser.frame.FloatPane(folders, QRect(50, 50, 300, 300));
  EXPECT_EQ(inset(folders), 0);
}

TEST(PaneBars, TheActiveTabHandsTheFocusToItsPane) {
  RecordingBrowser browser;
  auto* folders = new CFolderTreeBar(&browser, &browser.frame);
  auto* categories = new CCategoryTreeBar(&browser, &browser.frame);
  browser.frame.AddPane(folders, ui::CBRS_ALIGN_LEFT);
  browser.frame.AttachAsTab(categories, folders);
  Shown shown(browser);
  folders->GetTreeMain().setFocusPolicy(Qt::StrongFocus);
  categories->GetTreeMain().setFocusPolicy(Qt::StrongFocus);
  QTabBar* tabs = folders->GetTabBar();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  auto* group = CZavTabbedControlBar::For(tabs);
  for (int i = 0; i < 2; ++i) {
    auto* pane = dynamic_cast<CBaseNavBar*>(group->PaneAt(i));
    ASSERT_NE(pane, nullptr);
    tabs->setCurrentIndex(i);
    EXPECT_EQ(group->OnChangingActiveTab(i), 0);
    EXPECT_TRUE(ui::test::PumpUntil([&] { return pane->GetContentWindow()->hasFocus(); })) << i;
  }
}

TEST(PaneBars, DropsAreAcceptedOutsideTheCaptionAndAsTabsOnlyWhenBothMayJoin) {
  // A bar that refuses to join others as a tab.
  class Loner : public CPicoraDockingControlBar {
   public:
    using CPicoraDockingControlBar::CPicoraDockingControlBar;
    bool CanBeAttached() const override { return false; }
  };
  RecordingBrowser browser;
  auto* target = new CFolderTreeBar(&browser, &browser.frame);
  auto* lonerTarget = new Loner(2100, "loner", &browser.frame);
  auto* dragged = new CCategoryTreeBar(&browser, &browser.frame);
  auto* lonerDragged = new Loner(2101, "loner 2", &browser.frame);
  auto* plainPane = new ui::DockPane(2102, "plain", &browser.frame);
  QWidget notADock;
  QWidget emptyFrame;
  QWidget frameWithLoner;
  auto* inner = new Loner(2103, "inner", &frameWithLoner);
  (void)inner;
  browser.frame.AddPane(target, ui::CBRS_ALIGN_LEFT);
  browser.frame.AddPane(lonerTarget, ui::CBRS_ALIGN_RIGHT);
  Shown shown(browser);

  auto caption = [](CPicoraDockingControlBar* bar) { return bar->CaptionStrip().center(); };
  auto body = [](CPicoraDockingControlBar* bar) {
    const QRect strip = bar->CaptionStrip();
    return QPoint(strip.center().x(), strip.bottom() + 20);
  };
  ASSERT_GT(target->CaptionStrip().height(), 0);
  ASSERT_LT(body(target).y(), target->mapToGlobal(QPoint(0, target->height())).y());

  struct Case {
    const char* what;
    CPicoraDockingControlBar* onto;
    const QWidget* bar;
    bool inCaption;
    bool accepted, acceptedByGroup;
  };
  const Case cases[] = {
      {"both attachable, caption", target, dragged, true, true, true},
      {"both attachable, body", target, dragged, false, true, true},
      {"dragged refuses, caption", target, lonerDragged, true, false, false},
      {"dragged refuses, body", target, lonerDragged, false, true, true},
      {"target refuses, caption", lonerTarget, dragged, true, false, true},
      {"target refuses, body", lonerTarget, dragged, false, true, true},
      {"another docking pane, caption", target, plainPane, true, true, true},
      {"no docking pane, caption", target, &notADock, true, false, false},
      {"no docking pane, body", target, &notADock, false, true, true},
      {"missing bar, body", target, nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    const QPoint at = c.inCaption ? caption(c.onto) : body(c.onto);
    EXPECT_EQ(c.onto->CanAcceptBar(c.bar, at), c.accepted) << c.what;
    EXPECT_EQ(CZavTabbedControlBar::CanAcceptBar(c.onto, c.bar, at), c.acceptedByGroup) << c.what;
  }

  // Floating frames are judged by their first docking bar; one without any counts as
  // attachable.
  EXPECT_TRUE(target->CanAcceptMiniFrame(&emptyFrame, caption(target)));
  EXPECT_FALSE(target->CanAcceptMiniFrame(&frameWithLoner, caption(target)));
  EXPECT_TRUE(target->CanAcceptMiniFrame(&frameWithLoner, body(target)));
  EXPECT_TRUE(target->CanAcceptMiniFrame(dragged, caption(target)));
  EXPECT_FALSE(lonerTarget->CanAcceptMiniFrame(&emptyFrame, caption(lonerTarget)));
  EXPECT_FALSE(target->CanAcceptMiniFrame(nullptr, body(target)));

  // While a pane is dragged, the frame offers tab drops only where the pane under the
  // cursor accepts, and gets its options back when the drag ends.
  for (QWidget* w : std::initializer_list<QWidget*>{dragged, lonerDragged, plainPane}) w->hide();
  const auto tabbed = QMainWindow::AllowTabbedDocks;
  ASSERT_TRUE(browser.frame.dockOptions() & tabbed);
  EXPECT_EQ(lonerDragged->DropTargetAt(caption(target)), target);
  EXPECT_FALSE(lonerDragged->FilterDropArea(caption(target)));
  EXPECT_FALSE(browser.frame.dockOptions() & tabbed);
  EXPECT_TRUE(lonerDragged->FilterDropArea(body(target)));
  EXPECT_TRUE(browser.frame.dockOptions() & tabbed);
  EXPECT_FALSE(dragged->FilterDropArea(caption(lonerTarget)));
  dragged->EndDropFilter();
  EXPECT_TRUE(browser.frame.dockOptions() & tabbed);
  EXPECT_TRUE(dragged->FilterDropArea(caption(target)));
  dragged->EndDropFilter();
}

TEST(PaneBars, NavigationPanesPassTheirCommandsToTheBrowserFrame) {
  RecordingBrowser browser;
  // The pane sits in another frame, so only the pane's forwarding reaches the browser's.
  ui::FrameWnd other;
  auto* folders = new CFolderTreeBar(&browser, &other);
  other.AddPane(folders, ui::CBRS_ALIGN_LEFT);
  other.show();
  ui::test::PumpEvents();
  // A command from the tree's context menu starts at the tree.
  EXPECT_TRUE(ui::ExecuteCommand(&folders->GetTreeMain(), browser_test::Frame::kFrameCommand));
  EXPECT_EQ(browser.frame.commands, 1);
}

TEST(PaneBars, CalendarAndPreviewFollowShowingAndHiding) {
  RecordingBrowser browser;
  browser.scope.dateRanges = 1;
  browser.focused = std::make_shared<browser_test::Item>();
  auto* calendar = new CCalendarBar(&browser, &browser.frame);
  auto* preview = new CPreviewBar(&browser, nullptr, &browser.frame);
  browser.frame.AddPane(calendar, ui::CBRS_ALIGN_LEFT);
  browser.frame.AddPane(preview, ui::CBRS_ALIGN_LEFT);
  Shown shown(browser);
  ASSERT_NE(calendar->GetCalendar(), nullptr);
  EXPECT_TRUE(ui::test::PumpUntil([&] { return calendar->GetCalendar()->isVisible(); }));
  EXPECT_EQ(calendar->GetCalendar()->geometry(), calendar->ClientRect());
  browser.frame.ShowPane(calendar, false);
  EXPECT_TRUE(ui::test::PumpUntil([&] { return !calendar->GetCalendar()->isVisible(); }));

  // Shown, the pane shows the active pane's focused item; hidden, it holds no image.
  EXPECT_EQ(preview->GetPreview()->GetShownItem(), browser.focused);
  browser.frame.ShowPane(preview, false);
  EXPECT_EQ(preview->GetPreview()->GetImageView()->GetImage(), nullptr);
  EXPECT_EQ(preview->GetPreview()->geometry(), preview->ClientRect());
}

TEST(PaneBars, APlugInWindowFillsTheClientArea) {
  RecordingBrowser browser;
  auto* ext = new CPicoraPaneExtBar(2601, "地圖", &browser.frame);
  browser.frame.AddPane(ext, ui::CBRS_ALIGN_LEFT);
  Shown shown(browser);
  ext->SetPlugInWindow(nullptr);
  EXPECT_EQ(ext->GetPlugInWindow(), nullptr);
  auto* window = new QWidget;
  ext->SetPlugInWindow(window);
  EXPECT_EQ(window->parentWidget(), ext->GetClient());
  EXPECT_EQ(window->geometry(), ext->ClientRect());
  EXPECT_TRUE(window->isVisible());
  ext->resize(ext->width() + 40, ext->height() + 30);
  ui::test::PumpEvents();
  EXPECT_EQ(window->geometry(), ext->ClientRect());
}

TEST(PaneBars, TheBasketLeavesTheObserversBeforeItIsFreed) {
  RecordingBrowser browser;
  auto* basket = new CImageBasketBar(&browser, &browser.frame);
  browser.frame.AddPane(basket, ui::CBRS_ALIGN_LEFT);
  Shown shown(browser);
  ASSERT_NE(basket->GetBasket(), nullptr);
  EXPECT_TRUE(basket->GetBasket()->IsCreated());
  browser.Notify(kBrowserEventCurrentItemChanged);
  delete basket;
  // A freed observer left on the list would be called here (the sanitizer run sees it).
  browser.Notify(kBrowserEventCurrentItemChanged);
  browser.Notify(kBrowserEventCurrentItemChanged);
}

}  // namespace
