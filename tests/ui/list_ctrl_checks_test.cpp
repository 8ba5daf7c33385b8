// Check boxes, sub-item images, hot tracking and auto-sized columns of the list view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "ui/views/list_ctrl.h"
#include "ui_test_util.h"

namespace ui {
namespace {

// A list that records its own notifications.
class RecordingList : public ListCtrl {
 public:
  // The base class is fully built by now, so two report columns with fixed widths give the tests
  // known cells to aim at.
  RecordingList() {
    SetView(LVS_REPORT);
    InsertColumn(0, "名稱", LVCFMT_LEFT, 120);
    InsertColumn(1, "狀態", LVCFMT_LEFT, 100);
    resize(300, 200);
  }
  // Each notification is stored by copy, so a record stays readable after the call that sent it
  // has returned. The cast to NMLISTVIEW depends on the code and is made only after the code has
  // been compared. Hot tracking is answered here and does not reach the base class; the rest is
  // passed on.
  LRESULT Notify(int code, NotifyHeader& h) override {
    if (code == LVN_ITEMCHANGED) changes.push_back(static_cast<NMLISTVIEW&>(h));
    if (code == LVN_HOTTRACK) {
      hotTracks.push_back(static_cast<NMLISTVIEW&>(h).iItem);
      return refuseHot ? 1 : 0;
    }
    if (code == LVN_ITEMACTIVATE) activations.push_back(static_cast<NMLISTVIEW&>(h).iItem);
    return ListCtrl::Notify(code, h);
  }
  std::vector<NMLISTVIEW> changes;
  std::vector<int> hotTracks;
  std::vector<int> activations;
  // A nonzero answer to LVN_HOTTRACK makes the list keep the hot item it has.
  bool refuseHot = false;
};

QPoint Centre(const RECT& r) {
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(ListCheckBoxTest, ToggleByCodeClickAndSpaceNotifiesEachChange) {
  RecordingList list;
  list.InsertItem(0, "a.jpg");
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);  // existing items get an unchecked box
  list.InsertItem(1, "b.jpg");               // new ones too
  EXPECT_FALSE(list.GetCheck(0));
  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_TRUE(list.changes.empty()) << "turning boxes on says nothing";

  EXPECT_TRUE(list.SetCheck(1));
  EXPECT_TRUE(list.GetCheck(1));
  ASSERT_EQ(list.changes.size(), 1u);
  EXPECT_EQ(list.changes[0].iItem, 1);
  // State image 1 is the empty box and 2 the ticked one. The mask drops the other state bits, such
  // as selection and focus, from the comparison.
  EXPECT_EQ(list.changes[0].uOldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  EXPECT_EQ(list.changes[0].uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  // Without this the record of the first SetCheck would still be there and hide whether the
  // repeated call reported anything.
  list.changes.clear();
  list.SetCheck(1);
  EXPECT_TRUE(list.changes.empty()) << "no change, no notification";

  list.show();
  UINT flags = 0;
  const RECT bounds = list.GetItemRect(0, LVIR_BOUNDS);
  // Ten pixels in from the left edge of the row, at half its height, lies on the box; the hit test
  // below confirms that before the click relies on it.
  const QPoint box(bounds.left + 10, (bounds.top + bounds.bottom) / 2);
  EXPECT_EQ(list.HitTest(box, &flags), 0);
  EXPECT_EQ(flags, LVHT_ONITEMSTATEICON);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_EQ(list.GetSelectedCount(), 0) << "a click on the box does not select";
  // The click may report other state changes too, so the test looks for a record whose state image
  // bits differ instead of assuming its position. XOR leaves just the differing bits: image 1
  // against image 2 gives a nonzero result, equal images give zero.
  const auto checkChange = std::find_if(list.changes.begin(), list.changes.end(), [](auto& n) {
    return (n.uOldState ^ n.uNewState) & LVIS_STATEIMAGEMASK;
  });
  ASSERT_NE(checkChange, list.changes.end());
  EXPECT_EQ(checkChange->iItem, 0);

  list.setFocus();
  // Space toggles the focused item. Item 1 was ticked by code above, so it loses its tick, while
  // item 0 keeps the one the mouse gave it.
  list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_TRUE(list.GetCheck(0));
}

TEST(ListCheckBoxTest, OwnerDataListsKeepTheirChecks) {
  RecordingList list;
  list.SetOwnerData(true);
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.SetItemCount(3);
  list.SetCheck(2, true);
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_FALSE(list.GetCheck(0));
  // Growing the list from 3 to 5 rows must keep the tick at index 2 and start the new index 4
  // without one.
  list.SetItemCount(5);
  EXPECT_FALSE(list.GetCheck(4));
  EXPECT_TRUE(list.GetCheck(2));
}

TEST(ListSubItemImageTest, ImagesOfSubItemsAreDrawnAndHit) {
  RecordingList list;
  ImageList images(16, 16);
  QPixmap red(16, 16);
  red.fill(Qt::red);
  images.Add(red);
  list.SetImageList(&images, LVSIL_SMALL);
  list.InsertItem(0, "a.jpg", -1);
  list.SetItemText(0, 1, "完成");
  list.SetSubItemImage(0, 1, 0);
  EXPECT_EQ(list.GetSubItemImage(0, 1), 0);
  // Index 2 lies past the two columns of this list, and the answer is -1, the value for no image.
  EXPECT_EQ(list.GetSubItemImage(0, 2), -1);

  const QPoint icon = Centre(list.GetSubItemRect(0, 1, LVIR_ICON));
  UINT flags = 0;
  int sub = -1;
  list.SetExtendedStyle(0);
  EXPECT_EQ(list.HitTest(icon, &flags, &sub), 0);
  EXPECT_EQ(flags, LVHT_ONITEMLABEL) << "without the style a sub-item shows no image";
  list.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
  // The rectangle is asked for again because the style can change where the image and text of the
  // cell lie.
  const QPoint shownIcon = Centre(list.GetSubItemRect(0, 1, LVIR_ICON));
  EXPECT_EQ(list.HitTest(shownIcon, &flags, &sub), 0);
  EXPECT_EQ(flags, LVHT_ONITEMICON);
  EXPECT_EQ(sub, 1);
  const RECT label = list.GetSubItemRect(0, 1, LVIR_LABEL);
  EXPECT_GE(label.left, list.GetSubItemRect(0, 1, LVIR_ICON).right) << "text after the image";

  list.show();
  const QImage shot = list.viewport()->grab().toImage();
  // The picture is taken of the viewport, so at a device pixel ratio of 1 a viewport point indexes
  // it directly. The image is solid red, which makes its centre enough to check.
  EXPECT_EQ(shot.pixelColor(shownIcon), QColor(Qt::red));
}

TEST(ListHotTrackTest, HotItemFollowsTheMouseAndOneClickActivates) {
  RecordingList list;
  for (int i = 0; i < 3; ++i) list.InsertItem(i, "item " + std::to_string(i));
  list.SetExtendedStyle(LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE);
  list.show();
  const QPoint second = Centre(list.GetItemRect(1, LVIR_LABEL));
  QTest::mouseMove(list.viewport(), second);
  test::PumpEvents();
  EXPECT_EQ(list.GetHotItem(), 1);
  ASSERT_FALSE(list.hotTracks.empty());
  // Only the last record is compared, so hot items reported on the way to this row do no harm.
  EXPECT_EQ(list.hotTracks.back(), 1);

  list.refuseHot = true;
  // The list asks about item 2, gets 1 from Notify and stays on item 1.
  QTest::mouseMove(list.viewport(), Centre(list.GetItemRect(2, LVIR_LABEL)));
  test::PumpEvents();
  EXPECT_EQ(list.GetHotItem(), 1) << "the owner refused the change";

  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(list.activations, std::vector<int>{1});
  // Dropping the styles also clears the hot item, which then reads as -1.
  list.SetExtendedStyle(0);
  EXPECT_EQ(list.GetHotItem(), -1);
}

TEST(ListAutoSizeTest, ColumnsFitTheirWidestTextOrTitle) {
  RecordingList list;
  list.InsertItem(0, "short");
  list.InsertItem(1, "a much longer name of a photograph.jpg");
  list.SetItemText(0, 1, "x");
  // Measuring with the list's own font keeps the expected widths right whatever font the machine
  // uses.
  const QFontMetrics fm(list.font());
  list.SetColumnWidth(0, LVSCW_AUTOSIZE);
  const int longest = fm.horizontalAdvance("a much longer name of a photograph.jpg");
  EXPECT_GE(list.GetColumnWidth(0), longest);
  // The 40 pixels leave room for cell padding but still catch a column that is far too wide.
  EXPECT_LT(list.GetColumnWidth(0), longest + 40);

  // With a third column, column 1 is no longer the last. As the last one it would stretch over the
  // remaining width, and its size would say nothing about its title.
  list.InsertColumn(2, "一個很長的欄位標題", LVCFMT_LEFT, 10);
  list.SetColumnWidth(1, LVSCW_AUTOSIZE);
  const int narrow = list.GetColumnWidth(1);
  list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
  EXPECT_GT(list.GetColumnWidth(1), narrow) << "the title is wider than the text";
  EXPECT_GE(list.GetColumnWidth(1), fm.horizontalAdvance("狀態"));

  // The last column takes the rest of the client width.
  list.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
  const int used = list.GetColumnWidth(0) + list.GetColumnWidth(1);
  EXPECT_GE(list.GetColumnWidth(2), list.viewport()->width() - used);
}

}  // namespace
}  // namespace ui
