// The rename editor that holds its rectangle, and the list with yes/no cells picked from an
// in-place drop-down.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "filelist/drop_list_ctrl.h"
#include "filelist/list_view_edit.h"
#include "resources/strings.h"
#include "ui/controls/combo_item.h"
#include "ui/messages.h"

namespace {

// The rectangle given to SetRect is not used as it stands: the edit lies 1 right of its left, 2
// below its top, and is 2 taller. {10, 20, 110, 40} is 100 x 20 and becomes (11, 22, 100, 22); {0,
// 0, 50, 10} becomes (1, 2, 50, 12).
TEST(ListViewEdit, KeepsItsRectangleWhateverTheListAsks) {
  QWidget list;
  list.resize(300, 200);
  auto* edit = new QLineEdit(&list);
  list.show();
  CListViewEdit holder;
  // The rectangle is set before there is an edit, so Subclass itself has to apply it; the first
  // expectation checks that.
  holder.SetRect(RECT{10, 20, 110, 40});
  holder.Subclass(edit);
  const QRect held(11, 22, 100, 22);
  EXPECT_EQ(edit->geometry(), held);
  // The list lays its edit out again (a scroll, a new label size): the rectangle stays.
  edit->setGeometry(0, 0, 40, 12);
  EXPECT_EQ(edit->geometry(), held);
  edit->move(5, 5);
  EXPECT_EQ(edit->geometry(), held);
  // A new rectangle moves it; letting go leaves it free.
  holder.SetRect(RECT{0, 0, 50, 10});
  EXPECT_EQ(edit->geometry(), QRect(1, 2, 50, 12));
  holder.Subclass(nullptr);
  edit->move(30, 30);
  EXPECT_EQ(edit->pos(), QPoint(30, 30));
}

// Both flags start at -1, a value no answer writes, so a test can tell "never set" from a 0 or a 1
// that was stored.
struct Row : IYesNoRow {
  void SetFirstFlag(int value) override { first = value; }
  void SetSecondFlag(int value) override { second = value; }
  int first = -1, second = -1;
};

// A shown window with a report list of two rows and four columns of 60. Column 0 holds plain text,
// columns 1 to 3 the yes text, and each list row carries a pointer to its entry in `rows`, through
// which the answers come back.
class DropListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    list = new CDropListCtrl(&window);
    layout->addWidget(list);
    list->SetView(ui::LVS_REPORT);
    for (int c = 0; c < 4; ++c) list->InsertColumn(c, "c" + std::to_string(c), ui::LVCFMT_LEFT, 60);
    for (int r = 0; r < 2; ++r) {
      list->InsertItem(r, "row");
      for (int c = 1; c < 4; ++c) list->SetItemText(r, c, Yes());
      // The cast to the interface comes before the pointer turns into an integer, because whoever
      // turns it back gets no base-class adjustment.
      list->SetItemData(r, std::uintptr_t(static_cast<IYesNoRow*>(&rows[r])));
    }
    window.resize(400, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    // hasFocus() is true only in the active window, so the focus checks of the tests would mean
    // nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  static std::string Yes() { return resources::LoadString(CDropListCtrl::kYesString); }
  static std::string No() { return resources::LoadString(CDropListCtrl::kNoString); }
  // Searches the live children of the viewport, so a drop-down waiting for its deferred delete
  // still counts.
  QList<ui::CComboItem*> DropDowns() const {
    return list->viewport()->findChildren<ui::CComboItem*>();
  }
  // Sends the click notification straight to the list, aimed at the middle of the cell. Only the
  // row and the point are filled in; the column has to be found from the point.
  void Click(int item, int subItem) {
    const RECT cell = list->GetSubItemRect(item, subItem, ui::LVIR_BOUNDS);
    ui::NMLISTVIEW click;
    click.iItem = item;
    click.ptAction = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    list->Notify(ui::NM_CLICK, click);
  }
  // The user picks entry `index` and the drop-down closes.
  static void Pick(ui::CComboItem* combo, int index) {
    // The events processed below may delete the drop-down; the QPointer then turns null and the
    // second half is skipped.
    QPointer<ui::CComboItem> guard = combo;
    combo->SetCurSel(index);
    // hidePopup is virtual, so an override still runs when called through the base class.
    static_cast<QComboBox*>(combo)->hidePopup();
    QApplication::processEvents();
    // The focus leaving the closed drop-down is what commits. A headless platform need not
    // hand the activation back to the window after the pop-up, so no focus event may come:
    // deliver the one a desktop sends (a drop-down that already committed ignores it).
    if (guard) {
      QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
      QApplication::sendEvent(guard, &leave);
    }
  }

  QWidget window;
  CDropListCtrl* list = nullptr;
  Row rows[2];
};

}  // namespace

// The click in column 2 is the counter-check: it is built the same way and does open a drop-down,
// so the empty results before it are not clicks that missed.
TEST_F(DropListFixture, ClicksOnTheFirstTwoColumnsOnlyFocusTheList) {
  QWidget other(&window);
  other.setFocusPolicy(Qt::StrongFocus);
  other.setFocus();
  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    Click(0, column);
    EXPECT_TRUE(DropDowns().empty());
  }
  EXPECT_TRUE(list->hasFocus());
  Click(0, 2);
  EXPECT_EQ(DropDowns().size(), 1);
}

// The columns and flags are crossed: column 2 sets the second flag, column 3 the first. Entry 0 is
// yes and stores 1, entry 1 is no and stores 0. In the first case rows[0].second goes from -1 to 0
// and the cell changes to the no text.
TEST_F(DropListFixture, TheAnswerGoesToTheCellAndTheColumnsFlag) {
  // With equal texts the cell could not show which entry was taken.
  if (Yes().empty() || Yes() == No()) GTEST_SKIP() << "the yes and no texts are not in the table";
  struct Case {
    int item, column, entry;
    int Row::*flag;
    int expected;
  };
  const Case cases[] = {
      {0, 2, 1, &Row::second, 0},  // "no" in column 2 clears the second flag
      {1, 2, 0, &Row::second, 1},
      {0, 3, 1, &Row::first, 0},
      {1, 3, 0, &Row::first, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << "," << c.column);
    ui::CComboItem* combo = list->ShowCellDropDown(c.item, c.column);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), 0) << "the cell's text is selected";
    Pick(combo, c.entry);
    EXPECT_EQ(rows[c.item].*c.flag, c.expected);
    EXPECT_EQ(list->GetItemText(c.item, c.column), c.entry ? No() : Yes());
    // processEvents does not carry out a deleteLater made outside a running event loop, so the
    // deferred deletes are sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(DropDowns().empty()) << "the drop-down deletes itself";
  }
}

TEST_F(DropListFixture, EscapeChangesNothingAndEnterCommits) {
  // The drop-down over the cell with its list closed, as after the user closed it.
  struct Case {
    Qt::Key key;
    bool cancelled;
    int flag;
  };
  // Escape must leave the flag at -1. Return commits an entry that is not the yes text, which
  // stores 0.
  const Case cases[] = {{Qt::Key_Escape, true, -1}, {Qt::Key_Return, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Both turns use the same cell, so the flag and the text are put back first.
    rows[0].second = -1;
    list->SetItemText(0, 2, Yes());
    QPointer<ui::CComboItem> combo = new ui::CComboItem(list, 0, 2, {Yes(), "another answer"});
    combo->show();
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());
    combo->SetCurSel(1);
    QTest::keyClick(combo, c.key);
    // The key handler may only schedule the deletion, since IsCancelled is still read from the
    // object afterwards.
    ASSERT_FALSE(combo.isNull()) << "deleted only once back in the event loop";
    EXPECT_EQ(combo->IsCancelled(), c.cancelled);
    QApplication::processEvents();
    EXPECT_TRUE(list->hasFocus()) << "the focus goes back to the list";
    EXPECT_EQ(rows[0].second, c.flag);
    EXPECT_EQ(list->GetItemText(0, 2), c.cancelled ? Yes() : "another answer");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull()) << "the drop-down deletes itself";
  }
}

// Left, top and width must match the cell, 60 being the column width from SetUp; the height is
// left unchecked.
TEST_F(DropListFixture, TheDropDownLiesOverTheCellWithRoomBelow) {
  ui::CComboItem* combo = list->ShowCellDropDown(1, 3);
  ASSERT_NE(combo, nullptr);
  const RECT cell = list->GetSubItemRect(1, 3, ui::LVIR_BOUNDS);
  EXPECT_EQ(combo->geometry().left(), cell.left);
  EXPECT_EQ(combo->geometry().top(), cell.top);
  EXPECT_EQ(combo->geometry().width(), 60);
  EXPECT_EQ(combo->GetRow(), 1);
  EXPECT_EQ(combo->GetColumn(), 3);
  Pick(combo, 0);
}

TEST_F(DropListFixture, TheFocusGoingElsewhereCommitsOnlyAChosenEntry) {
  if (Yes().empty() || Yes() == No()) GTEST_SKIP() << "the yes and no texts are not in the table";
  QLineEdit elsewhere(&window);
  // A child added to a window already on screen stays hidden until shown, and a hidden widget
  // cannot take the focus.
  elsewhere.show();
  // {entry chosen (-1 none), the cell afterwards, the flag afterwards}
  struct Case {
    int entry;
    bool changes;
  };
  for (const Case c : {Case{1, true}, Case{-1, false}}) {
    SCOPED_TRACE(c.entry);
    rows[1].first = -1;
    list->SetItemText(1, 3, Yes());
    QPointer<ui::CComboItem> combo = new ui::CComboItem(list, 1, 3, {Yes(), No()});
    combo->show();
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());
    // Index -1 clears the selection, so losing the focus finds nothing to commit.
    combo->SetCurSel(c.entry);
    elsewhere.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(1, 3), c.changes ? No() : Yes());
    EXPECT_EQ(rows[1].first, c.changes ? 0 : -1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull()) << "closed and deleted either way";
  }
}

TEST_F(DropListFixture, TheListGoingWithTheDropDownOpenTakesItAlong) {
  QPointer<ui::CComboItem> combo = list->ShowCellDropDown(0, 2);
  ASSERT_FALSE(combo.isNull());
  delete list;
  // The window forgets a deleted child by itself; only the fixture's own pointer has to be
  // cleared.
  list = nullptr;
  EXPECT_TRUE(combo.isNull());
  // Runs whatever is still queued, so that a late event reaching for the deleted list would show
  // here.
  QApplication::processEvents();
}
