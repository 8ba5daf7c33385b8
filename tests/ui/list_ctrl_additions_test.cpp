// The list view's support for lists that draw and track things themselves: hot-track and
// leave notices, divider double-clicks, header images on the right, item overlays, a paint
// hook over the items, an exact label-edit rectangle and style toggling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <optional>

#include "double_click.h"
#include "ui/draw.h"
#include "ui/views/image_list.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"
#include "ui_test_util.h"

namespace {

// A single flat colour lets the tests look for an image by comparing pixels exactly.
QPixmap Solid(QColor colour, int size) {
  QPixmap p(size, size);
  p.fill(colour);
  return p;
}

// An owner of an owner-data list that records the notifications this file is about.
class Owner : public ui::Wnd {
 public:
  // The list holds no texts of its own: it has 8 items and asks for their text through
  // OnControlNotify. The columns take 40 + 120 = 160 of 300 pixels, which leaves free space on the
  // right for the tracking test.
  explicit Owner(int view = ui::LVS_REPORT) {
    list = new ui::ListCtrl(this);
    ui::SetControlId(list, 4100);
    list->SetOwnerData(true);
    list->SetView(view);
    list->InsertColumn(0, "名稱", ui::LVCFMT_LEFT, 40);
    list->InsertColumn(1, "大小", ui::LVCFMT_LEFT, 120);
    list->SetItemCount(8);
    list->setGeometry(0, 0, 300, 200);
    resize(300, 200);
  }
  // Serves as data source and recorder at once. The public fields below steer its answers, so a
  // test sets them before it triggers the notice.
  bool OnControlNotify(UINT, int code, ui::NotifyHeader* h, LRESULT* result) override {
    switch (code) {
      case ui::LVN_GETDISPINFO: {
        auto* di = static_cast<ui::LVDISPINFO*>(h);
        // Item 5 alone has a long text, which decides the width when a column is fitted.
        di->text = di->iItem == 5 ? "一個相當長的相片名稱.jpg" : "相片";
        di->iImage = 0;
        break;
      }
      case ui::LVN_HOTTRACK: {
        const auto* nm = static_cast<ui::NMLISTVIEW*>(h);
        hot.push_back(nm->iItem);
        break;
      }
      case ui::LVN_MOUSELEAVE:
        ++leaves;
        break;
      case ui::HDN_DIVIDERDBLCLICK:
        dividers.push_back(static_cast<ui::NMHEADER*>(h)->iItem);
        // With a width set, the owner sizes the column and reports 1, which keeps the list from
        // fitting it. At 0 the result stays as it came and the list does its own fitting.
        if (ownDividerWidth > 0) {
          list->SetColumnWidth(static_cast<ui::NMHEADER*>(h)->iItem, ownDividerWidth);
          *result = 1;
        }
        break;
      case ui::LVN_BEGINLABELEDIT: {
        auto* di = static_cast<ui::LVDISPINFO*>(h);
        // The rectangle is given from inside the begin notice and holds for the edit about to
        // open.
        if (fixedRect) list->SetLabelEditRect(*fixedRect);
        if (!editText.empty()) di->text = editText;
        // 0 means no limit.
        di->textMax = editMax;
        break;
      }
      default:
        break;
    }
    return true;
  }

  ui::ListCtrl* list;
  std::vector<int> hot;
  int leaves = 0;
  std::vector<int> dividers;
  int ownDividerWidth = 0;
  std::optional<RECT> fixedRect;
  std::string editText;
  int editMax = 0;
};

// Gives a point in viewport coordinates, where the tests send mouse moves and read pixels.
QPoint ItemCentre(ui::ListCtrl* list, int item) {
  return ui::ToQRect(list->GetItemRect(item, ui::LVIR_BOUNDS)).center();
}

TEST(ListCtrlTracking, HotTrackNoticesOnEveryMoveAndOneLeaveWhenAsked) {
  Owner owner;
  owner.show();
  QWidget* view = owner.list->viewport();
  // Without the notice nor a hot-tracking style, moves say nothing.
  QTest::mouseMove(view, ItemCentre(owner.list, 2));
  EXPECT_TRUE(owner.hot.empty());

  owner.list->SetHotTrackNotify(true);
  const struct {
    QPoint at;
    int item;
  } moves[] = {
      {ItemCentre(owner.list, 3), 3},
      {ItemCentre(owner.list, 3) + QPoint(2, 0), 3},  // same item: still told
      {QPoint(250, 10), -1},                          // right of the last column
      {ItemCentre(owner.list, 1), 1},
  };
  for (const auto& move : moves) {
    // Taken anew for each move, so a move that sent no notice or two would fail at once.
    const size_t before = owner.hot.size();
    QTest::mouseMove(view, move.at);
    ASSERT_EQ(owner.hot.size(), before + 1) << move.at.x() << "," << move.at.y();
    EXPECT_EQ(owner.hot.back(), move.item);
  }

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(owner.list, &leave);
  // A leave goes unreported until TrackMouseLeave has been called.
  EXPECT_EQ(owner.leaves, 0);  // not asked for
  owner.list->TrackMouseLeave();
  EXPECT_TRUE(owner.list->IsTrackingMouseLeave());
  QApplication::sendEvent(owner.list, &leave);
  // The first leave used up the request, so this one finds tracking switched off; an owner that
  // wants another notice has to ask again.
  QApplication::sendEvent(owner.list, &leave);
  EXPECT_EQ(owner.leaves, 1);  // once per asking
  EXPECT_FALSE(owner.list->IsTrackingMouseLeave());
}

TEST(ListCtrlHeader, DividerDoubleClickFitsTheColumnUnlessTheOwnerSizedIt) {
  Owner owner;
  owner.show();
  QHeaderView* header = owner.list->GetHeaderCtrl();
  const QFontMetrics fm(owner.list->font());
  const int longest = fm.horizontalAdvance(QString::fromUtf8("一個相當長的相片名稱.jpg"));
  const auto doubleClickDivider = [&](int column) {
    // The last pixel of the section, close enough to the divider to grab it: a column at 0 that is
    // 40 wide gives 39. Position and size are read at call time, because fitting column 0 moves
    // the divider of column 1.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    picora::test::DoubleClick(header->viewport(), Qt::LeftButton, QPoint(x, header->height() / 2));
  };

  doubleClickDivider(0);
  ASSERT_EQ(owner.dividers, std::vector<int>{0});
  // At least the text's width, since the list may add a margin. The 40 pixels set by the owner
  // would be too narrow, so the fitting must have looked at item 5.
  EXPECT_GE(owner.list->GetColumnWidth(0), longest);  // the list's own fitting

  owner.ownDividerWidth = 77;
  doubleClickDivider(1);
  ASSERT_EQ(owner.dividers.size(), 2u);
  EXPECT_EQ(owner.dividers.back(), 1);
  EXPECT_EQ(owner.list->GetColumnWidth(1), 77);  // the owner's width stands
}

TEST(ListCtrlHeader, ColumnImageGoesRightOfTheTitleOnlyWhenAsked) {
  Owner owner;
  // The section splits into halves of 80 pixels, wide enough for the 12-pixel image to fall wholly
  // into one of them.
  owner.list->SetColumnWidth(1, 160);
  ui::ImageList images(12, 12);
  images.Add(Solid(Qt::red, 12));
  owner.list->SetHeaderImageList(&images);
  owner.show();
  QHeaderView* header = owner.list->GetHeaderCtrl();

  const struct {
    int format;
    bool right;
    bool left;
  } cases[] = {
      {ui::LVCFMT_IMAGE | ui::LVCFMT_BITMAP_ON_RIGHT, true, false},
      {ui::LVCFMT_IMAGE, false, true},
      {ui::LVCFMT_BITMAP_ON_RIGHT, false, false},  // no image flag: no image
      {0, false, false},
  };
  for (const auto& c : cases) {
    // The image index is 0 in every case, so the format flags alone decide whether and where it is
    // drawn.
    owner.list->SetColumnImage(1, 0);
    owner.list->SetColumnFormat(1, c.format);
    EXPECT_EQ(owner.list->GetColumnFormat(1), c.format);
    // A format without the image flag hides the image but keeps its index.
    EXPECT_EQ(owner.list->GetColumnImage(1), 0);
    const QImage img = header->grab().toImage();
    const int x0 = header->sectionViewportPosition(1), width = header->sectionSize(1);
    // Red comes from the header image alone, so finding it in a half tells on which side of the
    // title it was drawn.
    bool red[2] = {false, false};  // left half, right half
    for (int x = x0; x < x0 + width; ++x)
      for (int y = 0; y < img.height(); ++y)
        if (QColor(img.pixel(x, y)) == QColor(Qt::red)) red[x >= x0 + width / 2 ? 1 : 0] = true;
    EXPECT_EQ(red[1], c.right) << "format " << c.format;
    EXPECT_EQ(red[0], c.left) << "format " << c.format;
  }
}

TEST(ListCtrlOverlay, ItemOverlayStateDrawsTheMappedImageOverTheIcon) {
  Owner owner(ui::LVS_ICON);
  ui::ImageList icons(32, 32);
  icons.Add(Solid(Qt::blue, 32));
  icons.Add(Solid(Qt::red, 32));
  // Image 1 of the list becomes overlay number 2; items name the overlay number, not the image
  // index.
  ASSERT_TRUE(icons.SetOverlayImage(1, 2));
  EXPECT_FALSE(icons.SetOverlayImage(1, 16));  // overlay numbers are 1..15
  EXPECT_EQ(icons.GetOverlayImage(2), 1);
  EXPECT_EQ(icons.GetOverlayImage(3), -1);
  owner.list->SetImageList(&icons, ui::LVSIL_NORMAL);
  // The overlay number is stored within the item's state bits, and the mask limits the change to
  // those bits, leaving selection and focus as they are.
  owner.list->SetItemState(0, ui::INDEXTOOVERLAYMASK(2), ui::LVIS_OVERLAYMASK);
  EXPECT_EQ(owner.list->GetItemState(0, ui::LVIS_OVERLAYMASK), ui::INDEXTOOVERLAYMASK(2));
  EXPECT_EQ(owner.list->GetItemState(1, ui::LVIS_OVERLAYMASK), 0u);
  owner.show();
  const QImage img = owner.list->viewport()->grab().toImage();
  // The overlay is as large as the icon and covers it, so the centre pixel shows red with an
  // overlay and blue without one.
  const auto iconCentre = [&](int item) {
    return QColor(img.pixel(ui::ToQRect(owner.list->GetItemRect(item, ui::LVIR_ICON)).center()));
  };
  EXPECT_EQ(iconCentre(0), QColor(Qt::red));
  EXPECT_EQ(iconCentre(1), QColor(Qt::blue));
}

TEST(ListCtrlOverlay, PaintHookDrawsOverTheItemsUntilRemoved) {
  Owner owner;
  owner.show();
  const QPoint probe = ItemCentre(owner.list, 1);
  owner.list->SetOverlayPaint([&](QPainter& p) {
    // A bar three pixels high through the probed point, across the whole viewport, so it must lie
    // on top of the item there.
    p.fillRect(QRect(0, probe.y() - 1, owner.list->viewport()->width(), 3), Qt::red);
  });
  EXPECT_EQ(QColor(owner.list->viewport()->grab().toImage().pixel(probe)), QColor(Qt::red));
  owner.list->SetOverlayPaint(nullptr);
  // Passing null took the hook out, and the next painting shows the item again.
  EXPECT_NE(QColor(owner.list->viewport()->grab().toImage().pixel(probe)), QColor(Qt::red));
}

TEST(ListCtrlEditing, BeginNoticeMayFixTheRectangleTextAndLimitForThatEditOnly) {
  Owner owner;
  owner.show();
  QApplication::setActiveWindow(&owner);
  owner.fixedRect = RECT{10, 20, 110, 30};  // lower than a line edit would make itself
  owner.editText = "beach";
  owner.editMax = 7;
  QLineEdit* edit = owner.list->EditLabel(2);
  ASSERT_NE(edit, nullptr);
  // Right and bottom are exclusive, so 10..110 by 20..30 becomes 100 by 10 pixels.
  EXPECT_EQ(edit->geometry(), QRect(10, 20, 100, 10));
  EXPECT_EQ(edit->text(), "beach");
  EXPECT_EQ(edit->maxLength(), 7);
  // Ends this edit before the owner's settings change, so that the next EditLabel opens a new one.
  QTest::keyClick(edit, Qt::Key_Escape);

  owner.fixedRect.reset();
  owner.editText.clear();
  owner.editMax = 0;
  edit = owner.list->EditLabel(3);
  ASSERT_NE(edit, nullptr);
  // Nothing of the previous edit may linger: the rectangle, text and limit set in its notice are
  // gone.
  EXPECT_NE(edit->geometry().topLeft(), QPoint(10, 20));  // back over the item's label
  EXPECT_EQ(edit->text(), "相片");
  // 32767 is the length limit a QLineEdit has by default.
  EXPECT_EQ(edit->maxLength(), 32767);  // no limit
  QTest::keyClick(edit, Qt::Key_Escape);
}

TEST(ListCtrlEditing, EditLabelsStyleTogglesTheRenameKey) {
  Owner owner;
  owner.show();
  QApplication::setActiveWindow(&owner);
  owner.list->setFocus();
  // F2 renames the focused item, so one has to be focused before the key can open an editor.
  owner.list->SetItemState(1, ui::LVIS_FOCUSED | ui::LVIS_SELECTED,
                           ui::LVIS_FOCUSED | ui::LVIS_SELECTED);
  const struct {
    DWORD remove, add;
    bool changed, edits;
  } steps[] = {
      {0, ui::LVS_EDITLABELS, true, true},
      {0, ui::LVS_EDITLABELS, false, true},  // already there
      {ui::LVS_EDITLABELS, 0, true, false},
      {ui::LVS_EDITLABELS, 0, false, false},
  };
  for (const auto& s : steps) {
    // The result tells whether the style really changed: adding a style that is set, or removing
    // one that is not, gives false.
    EXPECT_EQ(owner.list->ModifyStyle(s.remove, s.add), s.changed);
    EXPECT_EQ((owner.list->GetStyle() & ui::LVS_EDITLABELS) != 0, s.edits);
    QTest::keyClick(owner.list, Qt::Key_F2);
    EXPECT_EQ(owner.list->GetEditControl() != nullptr, s.edits);
    // Closes the editor a step may have opened; left open, it would make the steps that expect
    // none fail.
    owner.list->CancelEditLabel();
  }
}

}  // namespace
