// The file list window driven by a controller double: item counts and overlays, focus on
// reload, the visible-page state clearing, the cell geometry, the columns and their sort
// image, the divider double-click, the busy bar and an unknown look.
#include "filelist/file_list_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "filelist/file_list_controller_base.h"
#include "foundation/controls/snake_ctrl.h"
#include "frames/browser.h"
#include "ui/draw.h"

namespace {

// A controller whose items, columns and look are fields of the test.
class Controller : public CFileListControllerBase {
 public:
  // Without a host the list works from the fields below alone; the custom order test uses the
  // other constructor to supply a window.
  Controller() : CFileListControllerBase(nullptr, nullptr) {}
  explicit Controller(IBrowser* host) : CFileListControllerBase(host) {}

  int GetItemCount(bool) override { return int(names.size()); }
  // Column 0 shows the name and the others show the item's index, so item 3 reads "3" in column 1.
  // An index outside `names` answers false and leaves `text` untouched.
  bool GetItemColumnText(int item, int column, std::string& text) override {
    if (item < 0 || item >= int(names.size())) return false;
    text = column == 0 ? names[size_t(item)] : std::to_string(item);
    return true;
  }
  bool IsItemShortcut(int item) override { return shortcuts.count(item) != 0; }
  bool IsShortcutOverlayShown() override { return overlayShown; }
  int GetItemIconIndex(int) override { return -1; }
  int GetViewMode() override { return viewMode; }
  bool IsThumbnailsView() override { return viewMode == kViewThumbnails; }
  bool IsDetailsView() override { return viewMode == kViewDetails; }
  bool IsTilesView() override { return viewMode == kViewTiles; }
  bool IsThumbsDetailsView() override { return viewMode == kViewThumbsDetails; }
  int GetColumnCount() override { return int(titles.size()); }
  bool GetColumnTitle(int column, std::string& text) override {
    if (column < 0 || column >= int(titles.size())) return false;
    text = titles[size_t(column)];
    return true;
  }
  // A column without an entry in `widths` is 100 wide, and SetColumnWidth ignores such a column
  // instead of growing the vector.
  int GetColumnWidth(int column) override {
    return column >= 0 && column < int(widths.size()) ? widths[size_t(column)] : 100;
  }
  void SetColumnWidth(int column, int width) override {
    if (column >= 0 && column < int(widths.size())) widths[size_t(column)] = width;
  }
  int GetColumnFormat(int) override { return ui::LVCFMT_LEFT; }
  // `column` is written in either case; the return value tells whether it counts, and -1 means
  // that no column is sorted.
  bool GetSortColumn(int& column) override {
    column = sortColumn;
    return sortColumn >= 0;
  }
  bool IsSortReversed() override { return reversed; }
  std::vector<int> GetColumnOrder() override { return order; }
  void SetColumnOrder(const std::vector<int>& o) override { order = o; }
  SIZE GetThumbSize() override { return thumb; }
  SIZE GetThumbSpacing() override { return {4, 4}; }
  // The test sets the first visible item directly, so the visible page can be moved without
  // scrolling the window.
  int GetFirstVisibleIndex(bool) override { return firstVisible; }
  // Requests are only recorded, so a test can compare the range the list asked for.
  void QueueThumbnailRequest(int first, int last, int perRow, int rows) override {
    requests.push_back({first, last, perRow, rows});
  }
  void ReloadKeepSelection() override { ++reloads; }
  bool IsGridShown() override { return false; }
  bool IsClickToRename() override { return false; }
  bool IsColumnAutoWidth() override { return false; }
  COLORREF GetBackgroundColor() override { return RGB(255, 255, 255); }

  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return 0; }
  void GetTargetAt(DirEntryRefCountPtr&, const POINT*, int) override {}
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void OnBeginDrag(int) override {}

  std::vector<std::string> names;
  std::set<int> shortcuts;
  bool overlayShown = true;
  int viewMode = kViewDetails;
  std::vector<std::string> titles{"名稱", "大小", "日期"};
  std::vector<int> widths{100, 60, 80};
  std::vector<int> order{0, 1, 2};
  int sortColumn = -1;
  bool reversed = false;
  SIZE thumb{100, 75};
  int firstVisible = 0;
  struct Request {
    int first, last, perRow, rows;
  };
  std::vector<Request> requests;
  int reloads = 0;
};

class FileListCtrlTest : public ::testing::Test {
 protected:
  // The names run from IMG_100 to IMG_109, all of the same length.
  void SetUp() override {
    parent.resize(640, 480);
    for (int i = 0; i < 10; ++i) controller.names.push_back("IMG_" + std::to_string(100 + i));
  }
  // The look is set before Create and the items are loaded once the parent is shown. A second call
  // replaces the list, which destroys the former one. A failed ASSERT leaves only this helper,
  // with the list not fully set up.
  void Make(int viewMode, QSize size = {640, 480}) {
    controller.viewMode = viewMode;
    list = std::make_unique<CFileListCtrl>();
    ASSERT_TRUE(list->Create(&parent, 1200, &controller, true));
    list->setGeometry(QRect(QPoint(0, 0), size));
    parent.show();
    list->ReloadItems(0);
  }
  UINT Overlay(int item) { return list->GetItemState(item, ui::LVIS_OVERLAYMASK); }

  // The order of these members matters: `list` is destroyed first, and on its way out it still
  // stores its column order in `controller`.
  ui::Wnd parent;
  Controller controller;
  std::unique_ptr<CFileListCtrl> list;
};

TEST_F(FileListCtrlTest, ReloadFocusesTheLastItemAtMostAndScrollsItFullyIntoView) {
  controller.names.resize(10);
  Make(kViewDetails, {300, 90});  // a few rows a page
  // The wanted focus is clamped to the existing items: 50 of ten becomes 9, and -4 becomes 0. Each
  // row starts from the scroll position left by the one before, so going from 9 to 3 also checks
  // scrolling back up.
  const struct {
    int focus;
    int focused;
  } cases[] = {{50, 9}, {3, 3}, {-4, 0}, {0, 0}};
  for (const auto& c : cases) {
    list->ReloadItems(c.focus);
    EXPECT_EQ(list->GetNextItem(-1, ui::LVNI_FOCUSED), c.focused) << c.focus;
    // The whole row must lie inside the viewport; a row cut off at the bottom edge would fail.
    const QRect item = ui::ToQRect(list->GetItemRect(c.focused, ui::LVIR_BOUNDS));
    EXPECT_TRUE(list->viewport()->rect().contains(item)) << c.focus;
  }
  // With no items there is nothing to clamp to, so the focus has to be gone (-1) and not stay at
  // 0.
  controller.names.clear();
  list->ReloadItems(5);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetNextItem(-1, ui::LVNI_FOCUSED), -1);
}

TEST_F(FileListCtrlTest, GrowingTheCountMarksOnlyNewShortcutsWhileTheOverlayShows) {
  controller.names.resize(5);
  // Items 5 and 7 do not exist yet while the count is 5; they wait for the growth to 8 below.
  controller.shortcuts = {1, 5, 7};
  Make(kViewDetails);
  ASSERT_EQ(list->GetItemCount(), 5);
  // Item 1 came with the reload, which set the count from 0: it is marked too.
  EXPECT_EQ(Overlay(1), ui::INDEXTOOVERLAYMASK(2));
  // The mark is taken off by hand. If SyncItemCount went over old items again, item 1 would get it
  // back and the loop below would fail.
  list->SetItemState(1, 0, ui::LVIS_OVERLAYMASK);

  controller.names.resize(8, "new");
  list->SyncItemCount();
  ASSERT_EQ(list->GetItemCount(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Overlay(i), i == 5 || i == 7 ? ui::INDEXTOOVERLAYMASK(2) : 0u) << i;

  // Item 9 is both new and a shortcut, so only the switched-off overlay can keep it unmarked.
  controller.overlayShown = false;
  controller.shortcuts.insert(9);
  controller.names.resize(10, "more");
  list->SyncItemCount();
  EXPECT_EQ(Overlay(9), 0u);
}

TEST_F(FileListCtrlTest, ClearingVisibleStatesCoversThePagePlusTwoRows) {
  controller.names.assign(100, "x");
  controller.thumb = {100, 75};
  Make(kViewThumbnails);
  const SIZE cell = list->GetCellSize();
  // Four cells a row and three rows a page.
  list->resize(4 * (cell.cx + 4) + 40, 3 * (cell.cy + 4) + 40);
  // The new size has to reach the layout before the cells per row and the rows per page are read.
  QApplication::processEvents();
  // The ranges below rest on these two numbers, so the test stops here if the layout came out
  // differently.
  ASSERT_EQ(list->GetItemsPerRow(), 4);
  ASSERT_EQ(list->GetRowsPerPage(), 3);

  // A page of 3 rows plus 2 more, at 4 items each, makes 20 items. From item 20 that reaches 39,
  // from item 0 it reaches 19, and with only 30 items it ends at the last one, 29.
  const struct {
    int count;
    int first;
    int last;  // -1: nothing cleared
  } cases[] = {{100, 20, 39}, {30, 20, 29}, {100, 0, 19}};
  for (const auto& c : cases) {
    controller.names.assign(size_t(c.count), "x");
    list->ReloadItems(0);
    // Item -1 addresses all items. Setting a second bit along with the selection shows whether
    // clearing touches more than it was asked to.
    list->SetItemState(-1, ui::LVIS_SELECTED | ui::LVIS_CUT, ui::LVIS_SELECTED | ui::LVIS_CUT);
    controller.firstVisible = c.first;
    list->ClearItemStates(ui::LVIS_SELECTED, true);
    for (int i = 0; i < c.count; ++i) {
      const bool cleared = i >= c.first && i <= c.last;
      EXPECT_EQ(list->GetItemState(i, ui::LVIS_SELECTED) == 0, cleared) << c.count << ":" << i;
      EXPECT_NE(list->GetItemState(i, ui::LVIS_CUT), 0u);  // other bits stay
    }
  }
  // With false the clearing is not limited to the page: item 99 lies far beyond the last range, 0
  // to 19. The modulo keeps the index valid should the last row of the table have fewer items.
  list->ClearItemStates(ui::LVIS_CUT, false);
  EXPECT_EQ(list->GetItemState(99 % controller.names.size(), ui::LVIS_CUT), 0u);
}

TEST(FileListCtrlGeometry, IconRectangleShrinksToTheCellAndMovesLeft) {
  // In the odd row the surplus of 21 is halved to 10 on each side, so the result stays one pixel
  // larger than the cell: 10 - 5 = 5 on the left and 121 - 10 - 5 = 106 on the right. An icon that
  // already has the cell's size is not moved left either.
  const struct {
    RECT icon;
    SIZE cell;
    RECT expected;
  } cases[] = {
      // 120 x 140 around 100 x 120: centred (10 each side), then 5 to the left.
      {{0, 0, 120, 140}, {100, 120}, {5, 10, 105, 130}},
      {{50, 30, 170, 170}, {100, 120}, {55, 40, 155, 160}},
      {{0, 0, 100, 120}, {100, 120}, {0, 0, 100, 120}},   // already the cell
      {{0, 0, 121, 141}, {100, 120}, {5, 10, 106, 131}},  // odd: integer halves
  };
  for (const auto& c : cases) {
    const RECT r = CFileListCtrl::ShrinkToCell(c.icon, c.cell);
    EXPECT_EQ(ui::ToQRect(r), ui::ToQRect(c.expected));
  }
}

// The same call answers with two different rectangles: one of the full cell size in thumbnails,
// and the icon part of the row in thumbs-details.
TEST_F(FileListCtrlTest, ThumbCellIsTheCellInThumbnailsAndTheIconRowInThumbsDetails) {
  Make(kViewThumbnails);
  const SIZE cell = list->GetCellSize();
  const RECT r = list->GetThumbCellRect(0);
  EXPECT_EQ(r.right - r.left, cell.cx);
  EXPECT_EQ(r.bottom - r.top, cell.cy);
  EXPECT_TRUE(list->IsItemVisible(0));

  // Changing the field alone does not restyle the window; ApplyViewMode makes the list read the
  // new look.
  controller.viewMode = kViewThumbsDetails;
  list->ApplyViewMode();
  EXPECT_EQ(ui::ToQRect(list->GetThumbCellRect(0)),
            ui::ToQRect(list->GetItemRect(0, ui::LVIR_ICON)));
}

TEST_F(FileListCtrlTest, SortImageShowsOnTheSortColumnOnlyAndReadsTheDirection) {
  Make(kViewDetails);
  // Image 0 stands for the normal direction and 1 for the reversed one. The rows run on the same
  // header, so moving from column 1 to 2, and then to none, also checks that the former column
  // loses its image.
  const struct {
    int sortColumn;
    bool reversed;
    int imageColumn;  // -1: none
    int image;
  } cases[] = {{1, false, 1, 0}, {1, true, 1, 1}, {2, true, 2, 1}, {-1, false, -1, 0}};
  for (const auto& c : cases) {
    controller.sortColumn = c.sortColumn;
    controller.reversed = c.reversed;
    list->UpdateHeader(false);
    for (int i = 0; i < 3; ++i) {
      const int format = list->GetColumnFormat(i);
      // Both bits must be set: the column has an image, and it sits to the right of the title.
      const bool shows = (format & ui::LVCFMT_IMAGE) && (format & ui::LVCFMT_BITMAP_ON_RIGHT);
      EXPECT_EQ(shows, i == c.imageColumn) << c.sortColumn << " column " << i;
      if (shows) {
        EXPECT_EQ(list->GetColumnImage(i), c.image);
      }
    }
  }
  // A rebuilt header has the controller's titles again, in order.
  controller.titles = {"甲", "乙", "丙"};
  list->UpdateHeader(true);
  // Naming the base class asks for the columns the list itself holds, not for what the controller
  // reports.
  ASSERT_EQ(list->ui::ListCtrl::GetColumnCount(), 3);
  EXPECT_EQ(list->ui::ListCtrl::GetColumnTitle(2), "丙");
}

// A window whose list shows the user's own order: no column is the sort column then.
class CustomOrderHost : public IBrowser {
 public:
  // The null answers are enough here, as the test needs nothing from the host but its custom order
  // flag.
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  bool IsCustomSortActive() override { return customOrder; }
  bool customOrder = false;
};

TEST_F(FileListCtrlTest, SortImageIsWithheldWhileTheWindowShowsItsCustomOrder) {
  CustomOrderHost host;
  Controller hosted(&host);
  hosted.viewMode = kViewDetails;
  // The sort column stays set in all rows, so only the host's flag can make the image disappear.
  hosted.sortColumn = 1;
  auto hostedList = std::make_unique<CFileListCtrl>();
  ASSERT_TRUE(hostedList->Create(&parent, 1201, &hosted, true));
  // The last row switches the custom order off again: the image has to come back and not stay
  // hidden.
  const struct {
    bool customOrder;
    bool reversed;
    int imageColumn;  // -1: none
  } cases[] = {{false, false, 1}, {true, false, -1}, {true, true, -1}, {false, true, 1}};
  for (const auto& c : cases) {
    host.customOrder = c.customOrder;
    hosted.reversed = c.reversed;
    hostedList->UpdateHeader(false);
    for (int i = 0; i < 3; ++i) {
      const int format = hostedList->GetColumnFormat(i);
      EXPECT_EQ((format & ui::LVCFMT_IMAGE) != 0, i == c.imageColumn)
          << "custom " << c.customOrder << " column " << i;
    }
  }
  // A list being destroyed stores its column order in its controller, so it has to go while
  // `hosted` is alive.
  hostedList.reset();
}

TEST_F(FileListCtrlTest, DividerDoubleClickSizesColumnZeroToTextPlusCellInThumbsDetails) {
  controller.names = {"a", "一個很長很長的檔案名稱.jpg", ""};
  Make(kViewThumbsDetails);
  // Text widths depend on the font in use, so the expected values are measured with the list's own
  // font and not written as numbers.
  const QFontMetrics fm(list->font());
  const int cell = int(list->GetCellSize().cx);
  const int longest = fm.horizontalAdvance(QString::fromUtf8("一個很長很長的檔案名稱.jpg"));
  QHeaderView* header = list->GetHeaderCtrl();
  // Emitting the header's signal takes the place of a real double-click. The slot runs before emit
  // returns, so the new width can be read at once.
  emit header->sectionHandleDoubleClicked(0);
  // Column 0 holds the thumbnail beside the text, hence the longest name plus one cell plus 25.
  EXPECT_EQ(list->ui::ListCtrl::GetColumnWidth(0), longest + cell + 25);
  EXPECT_EQ(controller.widths[0], longest + cell + 25);  // the controller learns every width

  // Only the cell width counts for an empty text; the title with its arrow wins over it.
  controller.names = {""};
  controller.sortColumn = 0;
  list->ReloadItems(0);
  list->UpdateHeader(false);
  // The title counts as its text plus 30. The column takes the larger of title and cell, not their
  // sum, and adds 25: a title of 60 beside a cell of 110 would give 135.
  const int title = fm.horizontalAdvance(QString::fromUtf8("名稱")) + 30;
  emit header->sectionHandleDoubleClicked(0);
  EXPECT_EQ(list->ui::ListCtrl::GetColumnWidth(0), std::max(title, cell) + 25);

  // In the other looks AutoSizeColumn does nothing.
  for (int mode : {kViewThumbnails, kViewList, kViewIcons, kViewTiles}) {
    // Only the controller's answer changes here, without ApplyViewMode; AutoSizeColumn has to go
    // by that answer.
    controller.viewMode = mode;
    // 33 is set first so that any resizing would show as a different width.
    list->ui::ListCtrl::SetColumnWidth(1, 33);
    list->AutoSizeColumn(1);
    EXPECT_EQ(list->ui::ListCtrl::GetColumnWidth(1), 33) << mode;
  }
}

TEST_F(FileListCtrlTest, BusyBarSitsUnderTheHeaderAndIsOneWindow) {
  const struct {
    int viewMode;
    bool header;
  } cases[] = {{kViewDetails, true}, {kViewThumbnails, false}};
  // Each row builds a new list through Make, so the second one starts without a bar from the
  // first.
  for (const auto& c : cases) {
    Make(c.viewMode, {400, 300});
    list->ShowBusy(true);
    foundation::CEZSnakeCtrl* bar = list->GetBusyIndicator();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    const QRect client = list->contentsRect();
    // QRect::bottom() is the last pixel inside the rectangle, so the space below the header starts
    // one further down. Without a header the bar is placed from the top of the client area.
    const int top = c.header ? list->GetHeaderCtrl()->geometry().bottom() + 1 : client.top();
    EXPECT_EQ(bar->geometry(),
              QRect(client.left() + (client.width() - 100) / 2, top + 30, 100, 10));
    EXPECT_TRUE(list->HasTimer(CFileListCtrl::kBusyTimer));

    // Showing again after a resize moves and resets the same window.
    bar->Step();
    bar->Step();
    list->resize(500, 300);
    list->ShowBusy(true);
    EXPECT_EQ(list->GetBusyIndicator(), bar);
    // The bar was stepped twice before this second call, so a head at 0 shows that it was reset
    // and not just moved.
    EXPECT_EQ(bar->GetHead(), 0);
    EXPECT_EQ(bar->geometry().left(),
              list->contentsRect().left() + (list->contentsRect().width() - 100) / 2);
    // Comparing pointers would miss a second bar created beside the first, so the list's children
    // are counted too.
    int bars = 0;
    for (QObject* child : list->children())
      if (dynamic_cast<foundation::CEZSnakeCtrl*>(child)) ++bars;
    EXPECT_EQ(bars, 1);

    // The bar is hidden and not deleted: its pointer is still used on the next line.
    list->ShowBusy(false);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(list->HasTimer(CFileListCtrl::kBusyTimer));
  }
}

TEST_F(FileListCtrlTest, UnknownViewModeChangesNeitherStyleNorImageLists) {
  Make(kViewThumbnails);
  // These values are taken before the unknown mode is set and serve as the reference for the
  // comparisons below.
  const int view = list->GetView();
  ui::ImageList* normal = list->GetImageList(ui::LVSIL_NORMAL);
  ui::ImageList* small = list->GetImageList(ui::LVSIL_SMALL);
  controller.viewMode = 9;
  list->ApplyViewMode();
  // The switching flag must be down again even when no look matched; otherwise the list would go
  // on as if a change of layout were under way.
  EXPECT_FALSE(list->IsLayoutSwitching());
  list->SwitchViewMode();
  EXPECT_FALSE(list->IsLayoutSwitching());
  EXPECT_EQ(list->GetView(), view);
  EXPECT_EQ(list->GetImageList(ui::LVSIL_NORMAL), normal);
  EXPECT_EQ(list->GetImageList(ui::LVSIL_SMALL), small);

  // A known mode does change them.
  controller.viewMode = kViewDetails;
  list->ApplyViewMode();
  EXPECT_EQ(list->GetView(), ui::LVS_REPORT);
  EXPECT_EQ(list->GetImageList(ui::LVSIL_SMALL), GetSystemImageList(false));
}

TEST_F(FileListCtrlTest, TextAndIconAnswersFollowTheLook) {
  Make(kViewThumbnails);
  // In thumbnails and tiles the list leaves the text empty. In thumbs-details it gives the text
  // but answers -1 for the icon. The icon is checked only where `noIcon` is set.
  const struct {
    int viewMode;
    bool text;
    bool noIcon;
  } cases[] = {{kViewThumbnails, false, false},
               {kViewTiles, false, false},
               {kViewThumbsDetails, true, true},
               {kViewDetails, true, false}};
  for (const auto& c : cases) {
    controller.viewMode = c.viewMode;
    ui::LVDISPINFO info;
    info.mask = ui::LVIF_TEXT | ui::LVIF_IMAGE;
    info.iItem = 3;
    // A start value other than -1 proves that the handler wrote the -1 itself.
    info.iImage = 42;
    list->Notify(ui::LVN_GETDISPINFO, info);
    EXPECT_EQ(!info.text.empty(), c.text) << c.viewMode;
    if (c.noIcon) {
      EXPECT_EQ(info.iImage, -1);
    }
  }
}

TEST_F(FileListCtrlTest, CacheHintsBecomeThumbnailRequestsInDrawnLooksOnly) {
  // 200 items keep the hinted range of 10 to 30 inside the list.
  controller.names.assign(200, "x");
  Make(kViewThumbnails);
  for (int mode : {kViewThumbnails, kViewDetails, kViewTiles, kViewList, kViewThumbsDetails}) {
    // The window keeps its thumbnail layout throughout, as ApplyViewMode is not called; only the
    // controller's look decides whether a hint is passed on.
    controller.viewMode = mode;
    controller.requests.clear();
    ui::NMLVCACHEHINT hint;
    hint.iFrom = 10;
    hint.iTo = 30;
    list->Notify(ui::LVN_ODCACHEHINT, hint);
    const bool drawn = mode == kViewThumbnails || mode == kViewTiles || mode == kViewThumbsDetails;
    // This has to be an ASSERT, because the checks below read the first request.
    ASSERT_EQ(controller.requests.size(), drawn ? 1u : 0u) << mode;
    if (drawn) {
      EXPECT_EQ(controller.requests[0].first, 10);
      EXPECT_EQ(controller.requests[0].last, 30);
      EXPECT_EQ(controller.requests[0].perRow, list->GetItemsPerRow());
    }
  }
}

TEST_F(FileListCtrlTest, DestroyingTheWindowStoresTheColumnOrder) {
  Make(kViewDetails);
  // The controller still has its initial order {0, 1, 2}, so the new one can only reach it through
  // the list.
  list->SetColumnOrder({2, 0, 1});
  // Only the list is destroyed; the controller lives on in the fixture and can be read afterwards.
  list.reset();
  EXPECT_EQ(controller.order, (std::vector<int>{2, 0, 1}));
}

}  // namespace
