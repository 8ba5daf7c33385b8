// The column picker over a fresh catalog's fields and a window's file-list options, driven by
// its controls: the fixed column stays (button, Delete, double click), moves and comes back
// as column 0 at its display position, widths follow their columns (read back from the
// settings store), Reset gives the default columns in the manager's order, and group items
// leave the tree with their last field and come back with it.
#include "properties/column_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/settings/options.h"
#include "double_click.h"
#include "picker_fixture.h"
#include "qt_environment.h"

namespace {

using picker_test::HTREEITEM;
using D = CPropertyPickerDialog;
using Field = std::pair<int, int>;  // group, tag

// Runs a column picker dialog over a three-column list kept in the test's own options and compares
// the dialog's rows, tree and stored columns with what clicks and keys should have done. SetUp
// writes the columns, a test then calls Open, and after that acts through the dialog's controls.
// List and Tree dereference the dialog, so they and the helpers built on them need Open first.
// Rows and tree items carry an ItemDataStruct pointer as their item data, which is how the helpers
// identify them by group and code instead of by text.
constexpr const char* kKey = "Software\\PicoraTest\\ColumnPicker";

class ColumnPickerTest : public picker_test::PickerFixture {
 protected:
  void SetUp() override {
    PickerFixture::SetUp();
    // Takes the second offered field of group 1, or the third if the second has tag 4, so that a
    // never repeats the fixed column {1, 4}. With codes 2, 4, 9 it becomes {1, 9}; with 4, 7, 9 it
    // becomes {1, 7}.
    a = {1, Offered(1)[1] == 4 ? Offered(1)[2] : Offered(1)[1]};
    b = {2, Offered(2).front()};
    SetColumns({{1, 4}, a, b}, {150, 80, 60});
  }
  // The dialog goes first because it was built on a reference into options and on the fixture's
  // hub; the fixture is torn down last.
  void TearDown() override {
    dialog.reset();
    options.reset();
    PickerFixture::TearDown();
  }
  // Stores the fields in the given order, then sets widths by column index, so widths[i] belongs
  // to fields[i]. A widths list shorter than fields leaves the remaining columns' widths alone.
  void SetColumns(const std::vector<Field>& fields, const std::vector<int>& widths) {
    auto access = options->GetFileListOptions().Access();
    browse::ColumnInfoTable columns;
    // The ColumnInfo objects made with new below are not deleted here, so the table is made their
    // owner before the first Add.
    columns.ownsItems = 1;
    // ColumnInfo takes the tag before the group, the reverse of Field.
    for (const Field& f : fields) columns.Add(new browse::ColumnInfo{f.second, f.first, -1});
    access->SetColumns(columns);
    for (size_t i = 0; i < widths.size(); ++i) access->SetColumnWidth(int(i), widths[i]);
  }
  void Open() {
    dialog = std::make_unique<D>(hub.get(), options->GetFileListOptions(), nullptr);
    ASSERT_TRUE(dialog->Create());
    QApplication::processEvents();
  }
  ui::ListCtrl& List() { return *dialog->GetList(); }
  CMultiplePropertyPickerDialogTree& Tree() { return *dialog->GetTree(); }
  // Reads the rows from top to bottom, so the result is the display order, which can differ from
  // the stored column order.
  std::vector<Field> Rows() {
    std::vector<Field> rows;
    for (int r = 0; r < List().GetItemCount(); ++r) {
      const auto* data = reinterpret_cast<const ItemDataStruct*>(List().GetItemData(r));
      rows.emplace_back(data->group, data->field->code);
    }
    return rows;
  }
  QPoint RowPoint(int row) {
    const RECT r = List().GetItemRect(row, ui::LVIR_BOUNDS);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ClickRow(int row) {
    // Scrolling comes before the rectangle is read: a row outside the view would give a point
    // outside the viewport, and the click would miss it.
    List().EnsureVisible(row, false);
    QApplication::processEvents();
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, RowPoint(row));
  }
  const ItemDataStruct* DataOf(HTREEITEM item) {
    return reinterpret_cast<const ItemDataStruct*>(Tree().GetItemData(item));
  }
  // Finds a field's tree item by group and code, as the group is part of a field's identity here.
  // The result is nullptr when the field is not in the tree, which the tests use to tell that it
  // is shown as a column.
  HTREEITEM FieldItem(const Field& f) {
    return Find(Tree(), [&](HTREEITEM item) {
      const ItemDataStruct* d = DataOf(item);
      return d && d->field && d->group == f.first && d->field->code == f.second;
    });
  }
  // A group item has item data with a null field; that is what separates it from the fields of the
  // same group.
  HTREEITEM GroupItem(int group) {
    return Find(Tree(), [&](HTREEITEM item) {
      const ItemDataStruct* d = DataOf(item);
      return d && !d->field && d->group == group;
    });
  }

  std::unique_ptr<app::COptions> options = std::make_unique<app::COptions>(kKey);
  std::unique_ptr<D> dialog;
  Field a, b;
};

TEST_F(ColumnPickerTest, ShowsTheColumnsInDisplayOrderAndOffersTheRest) {
  {
    // Each entry is the column index shown at that position: position 0 shows column 2 (b),
    // position 1 column 0, position 2 column 1 (a).
    const int order[] = {2, 0, 1};
    options->GetFileListOptions().Access()->SetColumnOrder(order);
  }
  Open();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "選取詳細資料");
  EXPECT_EQ(dialog->GetDlgItemText(D::kAvailableLabelId), "可用詳細資料:");
  EXPECT_EQ(dialog->GetDlgItemText(D::kShownLabelId), "當前顯示明細:");
  EXPECT_EQ(Rows(), (std::vector<Field>{b, {1, 4}, a}));
  std::string groupName;
  metadata->GetGroupName(b.first, groupName);
  EXPECT_EQ(List().GetItemText(0, 0),
            groupName + ": " + metadata->GetField(b.first, b.second)->name);
  // Shown fields are not offered; 16 and 23 never are.
  for (const Field& f : {Field{1, 4}, a, b}) EXPECT_EQ(FieldItem(f), nullptr);
  for (HTREEITEM item : AllItems(Tree()))
    if (const ItemDataStruct* d = DataOf(item); d && d->field) {
      EXPECT_NE(d->field->code, 16);
      EXPECT_NE(d->field->code, 23);
      // State image 3 is an unticked box, so nothing is ticked when the dialog opens and Add
      // starts disabled.
      EXPECT_EQ(StateImage(Tree(), item), 3);
    }
  EXPECT_FALSE(Enabled(*dialog, D::kAddId));
  EXPECT_FALSE(Enabled(*dialog, D::kRemoveId));
}

TEST_F(ColumnPickerTest, TheFixedColumnCannotBeRemoved) {
  Open();
  ClickRow(0);
  ASSERT_EQ(List().GetSelectedItems(), std::vector<int>{0});
  EXPECT_FALSE(Enabled(*dialog, D::kRemoveId));
  // Row 0 cannot go up, but the fixed column can still go down: it is barred from removal, not
  // from moving.
  EXPECT_FALSE(Enabled(*dialog, D::kUpId));
  EXPECT_TRUE(Enabled(*dialog, D::kDownId));
  QTest::keyClick(&List(), Qt::Key_Delete);
  DoubleClick(List().viewport(), RowPoint(0));
  EXPECT_EQ(List().GetItemCount(), 3);

  // Another column goes back to the tree, by the Delete key and by a double click.
  ClickRow(1);
  EXPECT_TRUE(Enabled(*dialog, D::kRemoveId));
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(Rows(), (std::vector<Field>{{1, 4}, b}));
  EXPECT_NE(FieldItem(a), nullptr);
  // With a gone, b has moved up to row 1, so the same row number now hits b.
  DoubleClick(List().viewport(), RowPoint(1));
  EXPECT_EQ(Rows(), (std::vector<Field>{{1, 4}}));
  EXPECT_NE(FieldItem(b), nullptr);
  // The last row stays, selected or not.
  ClickRow(0);
  EXPECT_FALSE(Enabled(*dialog, D::kRemoveId));
}

TEST_F(ColumnPickerTest, TheFixedColumnMovedThirdIsStoredAsColumnZeroAtDisplayPositionTwo) {
  const Field notes = FieldNamed("附註");
  Open();
  ClickRow(0);
  // The selection has to follow the moved row for the second click to carry it on: {1, 4}, a, b
  // becomes a, {1, 4}, b and then a, b, {1, 4}.
  Click(*dialog, D::kDownId);
  Click(*dialog, D::kDownId);
  EXPECT_EQ(Rows(), (std::vector<Field>{a, b, {1, 4}}));
  EXPECT_FALSE(Enabled(*dialog, D::kDownId));
  EXPECT_TRUE(Enabled(*dialog, D::kUpId));
  // A new column after the selected row.
  HTREEITEM item = FieldItem(notes);
  ASSERT_NE(item, nullptr);
  ClickTick(Tree(), item);
  EXPECT_TRUE(Enabled(*dialog, D::kAddId));
  Click(*dialog, D::kAddId);
  EXPECT_EQ(Rows(), (std::vector<Field>{a, b, {1, 4}, notes}));
  EXPECT_EQ(FieldItem(notes), nullptr);
  EXPECT_FALSE(Enabled(*dialog, D::kAddId));
  Click(*dialog, ui::IDOK);
  ASSERT_EQ(dialog->GetResult(), ui::IDOK);
  dialog.reset();
  options->SaveAll();

  // A second options object on the same key reads what SaveAll wrote, so the checks below do not
  // depend on values still held in memory by the first.
  app::COptions stored(kKey);
  auto list = stored.GetFileListOptions().Access();
  browse::ColumnInfoTable columns;
  list->GetColumns(columns);
  std::vector<Field> fields;
  std::vector<int> widths;
  for (int i = 0; i < columns.GetCount(); ++i) {
    fields.emplace_back(columns.GetAt(i)->group, columns.GetAt(i)->tag);
    widths.push_back(list->GetColumnWidth(i));
  }
  EXPECT_EQ(fields, (std::vector<Field>{{1, 4}, a, b, notes}));
  // Columns and widths are indexed by column, the order by display position. Position 2 shows
  // column 0, so the fixed column is third on screen yet still first in the list, and its width
  // 150 stays at index 0. The added column becomes column 3, with width 100.
  EXPECT_EQ(list->GetColumnOrder(), (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(widths, (std::vector<int>{150, 80, 60, 100}));
}

TEST_F(ColumnPickerTest, ResetShowsTheDefaultColumnsInTheManagersOrder) {
  Open();
  Click(*dialog, D::kResetId);
  browse::ColumnInfoTable defaults;
  defaults.ownsItems = 1;
  metadata->BuildDefaultColumns(defaults);
  std::vector<const browse::ColumnInfo*> sorted;
  // The picker does not offer 16 and 23, so they are dropped from the expected list even if the
  // defaults hold them.
  for (int i = 0; i < defaults.GetCount(); ++i)
    if (defaults.GetAt(i)->tag != 16 && defaults.GetAt(i)->tag != 23)
      sorted.push_back(defaults.GetAt(i));
  // A stable sort keeps defaults with equal positions in the order the manager built them. The
  // sorted pointers refer to objects owned by defaults, which must outlive them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](auto* x, auto* y) { return x->position < y->position; });
  std::vector<Field> expected;
  for (const auto* c : sorted) expected.emplace_back(c->group, c->tag);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Rows(), expected);
  // What is not a default column went back to the tree.
  for (const Field& f : {a, b}) {
    // A field that is itself a default column stays in the list, so its absence from the tree
    // would be correct and is not checked.
    if (std::find(expected.begin(), expected.end(), f) == expected.end()) {
      EXPECT_NE(FieldItem(f), nullptr);
    }
  }
}

TEST_F(ColumnPickerTest, AGroupItemLeavesWithItsLastFieldAndComesBackUnderItsParent) {
  // The smallest EXIF group: the manager keeps those under group 4.
  int group = -1;
  // Picks the group from 6 to 17 with the fewest offered fields, skipping empty ones. The
  // comparison is strict, so a tie goes to the lower number: sizes 5, 3, 3 for groups 6, 7, 8 give
  // 7.
  for (int g = 6; g <= 17; ++g)
    if (!Offered(g).empty() && (group < 0 || Offered(g).size() < Offered(group).size())) group = g;
  ASSERT_GE(group, 0);
  Open();
  HTREEITEM groupItem = GroupItem(group);
  ASSERT_NE(groupItem, nullptr);
  HTREEITEM parent = Tree().GetParentItem(groupItem);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(DataOf(parent)->group, 4);
  // Every field of the group has to be ticked, because one left behind would keep the group item
  // in the tree.
  for (int code : Offered(group)) ClickTick(Tree(), FieldItem({group, code}));
  Click(*dialog, D::kAddId);
  EXPECT_EQ(GroupItem(group), nullptr);
  EXPECT_EQ(List().GetItemCount(), 3 + int(Offered(group).size()));
  EXPECT_EQ(Tree().GetCheckedCount(), 0);

  // The added rows are selected; removing the last one brings its group back.
  ClickRow(List().GetItemCount() - 1);
  Click(*dialog, D::kRemoveId);
  // The item is looked up again because the earlier handle belonged to an item that has left the
  // tree.
  groupItem = GroupItem(group);
  ASSERT_NE(groupItem, nullptr);
  ASSERT_NE(Tree().GetParentItem(groupItem), nullptr);
  EXPECT_EQ(DataOf(Tree().GetParentItem(groupItem))->group, 4);
  EXPECT_EQ(Tree().GetChildItem(groupItem) != nullptr, true);
  // The row before the removed one is selected now.
  EXPECT_EQ(List().GetSelectedItems(), std::vector<int>{List().GetItemCount() - 1});
}

TEST_F(ColumnPickerTest, CancelLeavesTheColumnsAsTheyWere) {
  Open();
  ClickRow(1);
  Click(*dialog, D::kRemoveId);
  Click(*dialog, ui::IDCANCEL);
  EXPECT_EQ(dialog->GetResult(), ui::IDCANCEL);
  // Reads the same options object the dialog worked on, so a removal written through before Cancel
  // would show up as two columns.
  auto list = options->GetFileListOptions().Access();
  browse::ColumnInfoTable columns;
  list->GetColumns(columns);
  EXPECT_EQ(columns.GetCount(), 3);
  EXPECT_EQ(list->GetColumnWidth(0), 150);
}

}  // namespace
