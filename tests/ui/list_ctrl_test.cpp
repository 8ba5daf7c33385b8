/*
 * Drives the list view with synthetic mouse, key, wheel and help events and checks both its state
 * and what it reports. In the owner-data tests the list asks its parent window for texts, and the
 * parent looks them up through an order vector and records questions, cache hints, drags and
 * edits. Other tests store items in the list itself, or override its notification method to answer
 * before the base class does. Points for the events mostly come from rectangles the list reports,
 * so view, columns and items have to be set up before a test aims at them.
 */
#include "ui/views/list_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <set>

#include "ui/draw.h"
#include "ui/window.h"
#include "ui_test_util.h"

namespace {

// The owner of an owner-data list: answers texts on demand and counts what it was asked.
class Owner : public ui::Wnd {
 public:
  // Row i starts out showing record i. The order is filled before the list exists, so a request
  // for text finds a record from the start. The list is a child of this window, which deletes it,
  // so the plain pointer needs no cleanup.
  explicit Owner(int count) : order(size_t(count)) {
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    list = new ui::ListCtrl(this);
    ui::SetControlId(list, 3833);
    list->SetOwnerData(true);
    list->SetView(ui::LVS_REPORT);
    list->InsertColumn(0, "名稱", ui::LVCFMT_LEFT, 120);
    list->InsertColumn(1, "大小", ui::LVCFMT_RIGHT, 80);
    list->SetItemCount(count);
    list->setGeometry(0, 0, 300, 200);
    resize(300, 200);
  }
  // Returns true to mark each notification as handled. An answer is written to the result only
  // where the list waits for one: when an edit starts or ends and when an item is searched for.
  bool OnControlNotify(UINT id, int code, ui::NotifyHeader* h, LRESULT* result) override {
    EXPECT_EQ(id, 3833u);
    switch (code) {
      // The row is translated to a record first, so sorting changes what a row shows without
      // touching the list. If row 0 holds record 49, its first column reads 相片 49 and its second
      // 490.
      case ui::LVN_GETDISPINFO: {
        auto* di = static_cast<ui::LVDISPINFO*>(h);
        // The set holds rows, not cells, so asking for both columns of a row counts once.
        asked.insert(di->iItem);
        const int item = order[size_t(di->iItem)];
        di->text = di->iSubItem == 0 ? "相片 " + std::to_string(item) : std::to_string(item * 10);
        break;
      }
      case ui::LVN_ODCACHEHINT: {
        auto* hint = static_cast<ui::NMLVCACHEHINT*>(h);
        hints.emplace_back(hint->iFrom, hint->iTo);
        break;
      }
      case ui::LVN_ITEMCHANGED:
        changes.push_back(static_cast<ui::NMLISTVIEW*>(h)->iItem);
        break;
      case ui::LVN_BEGINDRAG:
        drags.push_back(static_cast<ui::NMLISTVIEW*>(h)->iItem);
        break;
      case ui::LVN_COLUMNCLICK: {
        // The owner sorts its own data and shows the arrow.
        const int column = static_cast<ui::NMLISTVIEW*>(h)->iSubItem;
        // The flag flips before sorting, so the first click sorts from high to low. The arrow
        // takes true for ascending, hence the negation below.
        descending = !descending;
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return descending ? a > b : a < b; });
        list->SetSortArrow(column, !descending);
        // The number of rows is the same after sorting, so a repaint is what makes the list ask
        // for the texts in their new order.
        list->viewport()->update();
        break;
      }
      case ui::LVN_BEGINLABELEDIT:
        *result = refuseEdit ? 1 : 0;
        break;
      case ui::LVN_ENDLABELEDIT: {
        auto* di = static_cast<ui::LVDISPINFO*>(h);
        // A cancelled edit carries no text. The marker still leaves an entry, so a test can tell a
        // cancelled edit from one that was never reported.
        edits.push_back(di->hasText ? di->text : "<cancelled>");
        *result = 1;
        break;
      }
      // The answer is the row to go to, or -1 when nothing matches.
      case ui::LVN_ODFINDITEM: {
        auto* find = static_cast<ui::NMLVFINDITEM*>(h);
        *result = find->text == "9" ? 9 : -1;
        break;
      }
      default:
        break;
    }
    return true;
  }
  // Clearing first and then drawing the list at once with grab leaves in the set just the rows
  // this one painting asked for.
  void Paint() {
    asked.clear();
    list->grab();
  }
  ui::ListCtrl* list;
  std::vector<int> order;
  // An ordered set, so its first and last elements are the lowest and highest row asked for.
  std::set<int> asked;
  std::vector<std::pair<int, int>> hints;
  // Holds -1 when one notification stands for all items.
  std::vector<int> changes;
  std::vector<int> drags;
  std::vector<std::string> edits;
  bool descending = false;
  bool refuseEdit = false;
};

TEST(ListCtrl, OwnerDataAsksOnlyForTheRowsShown) {
  Owner owner(100000);
  owner.show();
  owner.Paint();
  const auto [first, last] = owner.list->GetVisibleRange();
  ASSERT_GE(last, first);
  EXPECT_EQ(first, 0);
  // A list 200 pixels high shows fewer than 20 rows, a tiny part of the 100000.
  EXPECT_LT(last, 20);
  ASSERT_FALSE(owner.asked.empty());
  EXPECT_GE(*owner.asked.begin(), first);
  EXPECT_LE(*owner.asked.rbegin(), last);
  EXPECT_EQ(owner.hints.back(), std::make_pair(first, last));

  // Far down the list: only the rows around the new position are asked for.
  owner.list->EnsureVisible(99990, false);
  owner.Paint();
  const auto [f2, l2] = owner.list->GetVisibleRange();
  EXPECT_TRUE(f2 <= 99990 && l2 >= 99990);
  EXPECT_GE(*owner.asked.begin(), f2);
  // Both ends of the visible range count, hence the added 1: rows 10 to 14 would allow five
  // questions.
  EXPECT_LE(owner.asked.size(), size_t(l2 - f2 + 1));
  // Reading a row that is not on screen asks the owner at that moment: record 12345 times 10.
  EXPECT_EQ(owner.list->GetItemText(12345, 1), "123450");
}

TEST(ListCtrl, ClicksAndKeysSelectWithFocusAndAnchor) {
  Owner owner(100000);
  owner.show();
  QApplication::setActiveWindow(&owner);
  ui::ListCtrl* list = owner.list;
  // The rectangle is read at each call, so the point stays right after scrolling.
  auto rowPoint = [&](int i) { return ui::ToQRect(list->GetItemRect(i, ui::LVIR_LABEL)).center(); };
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(2));
  EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{2});
  EXPECT_EQ(list->GetNextItem(-1, ui::LVNI_FOCUSED), 2);
  // Shift selects from the anchor, row 2, to the clicked row 5.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(5));
  EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{2, 3, 4, 5}));
  // Ctrl takes row 3 out of the selection and still makes it the new anchor, which the Shift+Down
  // below starts from.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
  EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(list->GetSelectionMark(), 3);
  QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);  // range from the anchor 3 to 4
  // The new range replaces the old selection, so rows 2 and 5 drop out.
  EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{3, 4}));
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{99999});
  EXPECT_EQ(list->GetVisibleRange().second, 99999);
  QTest::keyClicks(list, "9");  // the owner finds the item for the letters typed
  EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{9});
  EXPECT_FALSE(owner.changes.empty());

  // Index -1 addresses all items at once.
  list->SetItemState(-1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  EXPECT_EQ(list->GetSelectedCount(), 100000);
  EXPECT_EQ(owner.changes.back(), -1);  // one notification for all
  list->SetItemState(-1, 0, ui::LVIS_SELECTED);
  EXPECT_EQ(list->GetSelectedCount(), 0);
}

TEST(ListCtrl, DraggingASelectionKeepsItAndAClickWithoutDragNarrowsIt) {
  Owner owner(20);
  owner.show();
  ui::ListCtrl* list = owner.list;
  // Setting the state of one item leaves the others alone, so the three calls add up to one
  // selection.
  for (int i : {2, 3, 4}) list->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  const QPoint at = ui::ToQRect(list->GetItemRect(3, ui::LVIR_LABEL)).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
  // The event is built by hand because a drag needs the left button among the held buttons, while
  // the button that caused the event is none. The 40 pixels exceed Qt's default drag distance of
  // 10.
  QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 40)),
                   list->viewport()->mapToGlobal(QPointF(at + QPoint(0, 40))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at + QPoint(0, 40));
  EXPECT_EQ(owner.drags, std::vector<int>{3});
  EXPECT_EQ(list->GetSelectedItems(),
            (std::vector<int>{2, 3, 4}));  // the whole selection is dragged
  // Press and release at the same point start no drag, so now the selection shrinks to the clicked
  // row.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{3});
}

TEST(ListCtrl, ColumnClickLetsTheOwnerSortAndHitTestingFindsCells) {
  Owner owner(50);
  owner.show();
  // Calling the header's signal directly stands for a click on the title of column 0.
  owner.list->GetHeaderCtrl()->sectionClicked(0);
  EXPECT_TRUE(owner.descending);
  // The 50 records run from 0 to 49, and the first click sorts them downwards.
  EXPECT_EQ(owner.list->GetItemText(0, 0), "相片 49");
  EXPECT_TRUE(owner.list->GetHeaderCtrl()->isSortIndicatorShown());
  EXPECT_EQ(owner.list->GetHeaderCtrl()->sortIndicatorOrder(), Qt::DescendingOrder);

  const QRect cell = ui::ToQRect(owner.list->GetSubItemRect(3, 1, ui::LVIR_BOUNDS));
  UINT flags = 0;
  int sub = -1;
  EXPECT_EQ(owner.list->HitTest(cell.center(), &flags, &sub), 3);
  EXPECT_EQ(sub, 1);
  // LVHT_ONITEM combines several hit bits, so this accepts a hit on any part of the item.
  EXPECT_TRUE(flags & ui::LVHT_ONITEM);
  // The columns are 120 and 80 pixels wide and end at 200, so x = 250 is inside the list but
  // beside its cells.
  EXPECT_EQ(owner.list->HitTest({250, 5}), -1);  // right of the last column
  owner.list->SetColumnOrder({1, 0});
  EXPECT_EQ(owner.list->GetColumnOrder(), (std::vector<int>{1, 0}));
}

TEST(ListCtrl, LabelEditingAsksTheOwnerAndReportsTheText) {
  Owner owner(10);
  owner.show();
  QApplication::setActiveWindow(&owner);
  QLineEdit* edit = owner.list->EditLabel(4);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "相片 4");
  edit->setText("新名稱");
  // Return ends the edit and sends the text to the owner.
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(owner.edits, std::vector<std::string>{"新名稱"});
  edit = owner.list->EditLabel(5);
  ASSERT_NE(edit, nullptr);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(owner.edits.back(), "<cancelled>");
  // The owner now answers 1 when an edit begins, so no editor is made and the caller gets null.
  owner.refuseEdit = true;
  EXPECT_EQ(owner.list->EditLabel(6), nullptr);
}

TEST(ListCtrl, InfoTipsAreAskedPerItem) {
  Owner owner(10);
  owner.show();
  owner.list->SetExtendedStyle(ui::LVS_EX_INFOTIP);
  // Overriding Notify lets the list answer its own question for the tip before the base class sees
  // the notification.
  struct TipOwner : ui::ListCtrl {
    LRESULT Notify(int code, ui::NotifyHeader& h) override {
      if (code == ui::LVN_GETINFOTIP) {
        auto& tip = static_cast<ui::NMLVGETINFOTIP&>(h);
        asked.push_back(tip.iItem);
        tip.text = "第 " + std::to_string(tip.iItem) + " 項";
      }
      return ui::ListCtrl::Notify(code, h);
    }
    std::vector<int> asked;
  } list;
  list.resize(200, 200);
  list.SetExtendedStyle(ui::LVS_EX_INFOTIP);
  list.SetView(ui::LVS_REPORT);
  list.InsertColumn(0, "x", ui::LVCFMT_LEFT, 200);
  for (int i = 0; i < 5; ++i) list.InsertItem(i, "t");
  list.show();
  const QPoint at = ui::ToQRect(list.GetItemRect(3, ui::LVIR_LABEL)).center();
  // This is the event Qt sends once the mouse has rested; sending it directly saves the wait.
  QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &help);
  EXPECT_EQ(list.asked, std::vector<int>{3});
  QHelpEvent nowhere(QEvent::ToolTip, QPoint(5, 190), list.viewport()->mapToGlobal(QPoint(5, 190)));
  QApplication::sendEvent(list.viewport(), &nowhere);
  EXPECT_EQ(list.asked.size(), 1u);  // no item there, nothing asked
}

TEST(ListCtrl, StoredItemsInEveryView) {
  ui::ListCtrl list;
  list.resize(400, 300);
  ui::ImageList images(32, 32);
  QPixmap pm(32, 32);
  pm.fill(Qt::red);
  images.Add(pm);
  list.SetImageList(&images, ui::LVSIL_NORMAL);
  for (int i = 0; i < 30; ++i) list.InsertItem(i, "項目 " + std::to_string(i), 0);
  list.SetItemData(7, 77);
  // Deleting the first item moves the others up by one, so the data set on item 7 is now found at
  // 6, and item 1 is at 0.
  list.DeleteItem(0);
  EXPECT_EQ(list.GetItemCount(), 29);
  EXPECT_EQ(list.GetItemData(6), 77u);
  EXPECT_EQ(list.GetItemText(0, 0), "項目 1");
  for (int view :
       {ui::LVS_ICON, ui::LVS_SMALLICON, ui::LVS_LIST, ui::LVS_REPORT, ui::LV_VIEW_TILE}) {
    list.SetView(view);
    list.show();
    // Read before scrolling, which does not matter here: the test only asks whether the rectangle
    // is empty.
    const QRect icon = ui::ToQRect(list.GetItemRect(10, ui::LVIR_ICON));
    list.EnsureVisible(10, false);
    const QRect shown = ui::ToQRect(list.GetItemRect(10, ui::LVIR_BOUNDS));
    EXPECT_TRUE(list.viewport()->rect().contains(shown)) << view;
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(ui::ToQRect(list.GetItemRect(10, ui::LVIR_LABEL)).center(), &flags), 10)
        << view;
    EXPECT_EQ(flags, ui::LVHT_ONITEMLABEL) << view;
    if (view != ui::LVS_REPORT) {
      EXPECT_FALSE(icon.isNull()) << view;  // report rows use the small list
    }
    EXPECT_GE(list.GetCountPerPage(), 1) << view;
  }
  // This view fills a column from top to bottom and then starts the next one, so extra items lead
  // to sideways scrolling.
  list.SetView(ui::LVS_LIST);
  list.resize(150, 120);  // more columns than fit
  // The loop above may have left the list scrolled, and the check after the wheel compares with 0.
  list.horizontalScrollBar()->setValue(0);
  ASSERT_GT(list.horizontalScrollBar()->maximum(), 0);
  // One notch of a vertical wheel, -120, turned towards the user.
  QWheelEvent wheel(QPointF(10, 10), list.viewport()->mapToGlobal(QPointF(10, 10)), {},
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list.viewport(), &wheel);
  EXPECT_GT(list.horizontalScrollBar()->value(), 0);  // the wheel moves list columns sideways
  list.resize(400, 300);
  list.SetView(ui::LVS_ICON);
  list.SetIconSpacing(100, 120);
  // Whole cells only: a viewport 400 pixels wide holds four of 100, one 399 wide holds three.
  EXPECT_EQ(list.GetItemsPerRow(), list.viewport()->width() / 100);
  const QRect second = ui::ToQRect(list.GetItemRect(1, ui::LVIR_BOUNDS));
  EXPECT_EQ(second.left(), 100);
  EXPECT_EQ(second.top(), ui::ToQRect(list.GetItemRect(0, ui::LVIR_BOUNDS)).top());
}

// A list that paints its own items, as thumbnail lists do, and skips the default drawing.
class PaintingList : public ui::ListCtrl {
 public:
  // Drawing goes in stages. The answer to the first one asks for a call per item; without it the
  // item stage would not come. At that stage the item is recorded and filled, and the answer keeps
  // the default drawing from covering it.
  LRESULT Notify(int code, ui::NotifyHeader& h) override {
    if (code == ui::NM_CUSTOMDRAW) {
      auto& cd = static_cast<ui::NMLVCUSTOMDRAW&>(h);
      if (cd.dwDrawStage == ui::CDDS_PREPAINT) return ui::CDRF_NOTIFYITEMDRAW;
      if (cd.dwDrawStage == ui::CDDS_ITEMPREPAINT) {
        painted.push_back(cd.iItem);
        cd.painter->fillRect(ui::ToQRect(cd.rc), Qt::green);
        return ui::CDRF_SKIPDEFAULT;
      }
    }
    return ui::ListCtrl::Notify(code, h);
  }
  std::vector<int> painted;
};

TEST(ListCtrl, CustomDrawingPaintsEachShownItem) {
  PaintingList list;
  list.resize(200, 100);
  list.SetView(ui::LVS_REPORT);
  list.InsertColumn(0, "x", ui::LVCFMT_LEFT, 200);
  for (int i = 0; i < 100; ++i) list.InsertItem(i, "t");
  const QImage img = list.grab().toImage();
  ASSERT_FALSE(list.painted.empty());
  EXPECT_EQ(list.painted.front(), 0);
  // A list 100 pixels high shows fewer than ten rows, so the 100 items are not all painted.
  EXPECT_LT(list.painted.back(), 10);
  // The picture covers the whole list with its header, while item rectangles are relative to the
  // viewport, so the point is mapped first.
  const QPoint inside =
      list.viewport()->mapTo(&list, ui::ToQRect(list.GetItemRect(0, ui::LVIR_BOUNDS)).center());
  EXPECT_EQ(QColor(img.pixel(inside)), QColor(Qt::green));
}

}  // namespace
