// The metadata-field picker over a fresh catalog's fields, driven by its controls: what it
// lists, what ticks an item (the tick image and Space on a field, nothing else), when OK is
// enabled, and what the two result lists hold after OK and after Cancel.
#include "properties/field_picker.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <algorithm>
#include <set>

#include "picker_fixture.h"
#include "qt_environment.h"

namespace {

using picker_test::HTREEITEM;

// Opens a field picker dialog, ticks items in its tree by mouse or keyboard, and checks the tick
// images, the OK button and the dialog's groups and tags lists. A group item's data is a pointer
// to its MetadataFieldTable, while a field item's data is an index into the table of its parent,
// so a field is resolved through its parent. The state image tells items apart: 0 is a group, 2 a
// ticked field and 3 an unticked one. Open hands ownership to the test, which must keep the dialog
// alive while it uses the tree or its items.
class FieldPickerTest : public picker_test::PickerFixture {
 protected:
  // Uses EXPECT_TRUE because googletest's fatal assertions work only in functions that return
  // void, and this one returns the dialog.
  std::unique_ptr<CMultiplePropertyPickerDialog> Open(int mask = 0, UINT caption = 0) {
    auto dialog =
        std::make_unique<CMultiplePropertyPickerDialog>(hub.get(), nullptr, mask, caption);
    EXPECT_TRUE(dialog->Create());
    QApplication::processEvents();
    return dialog;
  }
  // Valid for group items only: on a field item the data is a small index, and casting it would
  // give a meaningless pointer.
  static const MetadataFieldTable* TableOf(const ui::TreeCtrl& tree, HTREEITEM group) {
    return reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(group));
  }
  // The item of field `code` of group `group`.
  static HTREEITEM FieldItem(const ui::TreeCtrl& tree, int group, int code) {
    return Find(tree, [&](HTREEITEM item) {
      HTREEITEM parent = tree.GetParentItem(item);
      // Top-level items and groups are ruled out first, since only a field item's data may be read
      // as an index into its parent's table.
      if (!parent || StateImage(tree, item) == 0) return false;
      const MetadataFieldTable* table = TableOf(tree, parent);
      const MetadataField* field = table ? table->GetAt(int(tree.GetItemData(item))) : nullptr;
      return table->GetGroupIndex() == group && field && field->code == code;
    });
  }
  static HTREEITEM GroupItem(const ui::TreeCtrl& tree, int group) {
    return Find(tree, [&](HTREEITEM item) {
      return tree.GetChildItem(item) && TableOf(tree, item)->GetGroupIndex() == group;
    });
  }
  // Gives an item's place in the AllItems walk; an item that is not in the tree gets the number of
  // items, which is past the last place.
  static int PreOrderIndex(const ui::TreeCtrl& tree, HTREEITEM item) {
    const auto all = AllItems(tree);
    return int(std::find(all.begin(), all.end(), item) - all.begin());
  }
};

TEST_F(FieldPickerTest, TicksComeBackInTreeOrderWhateverTheOrderOfTicking) {
  auto dialog = Open();
  auto& tree = *dialog->GetTree();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "選取屬性");
  EXPECT_EQ(dialog->GetDlgItemText(CMultiplePropertyPickerDialog::kLabelId), "選取一或多個屬性:");
  const int a = Offered(1).front(), b = Offered(2).front();
  HTREEITEM first = FieldItem(tree, 1, a), second = FieldItem(tree, 2, b);
  ASSERT_TRUE(first && second);
  // Which of the two groups stands higher in the tree is not assumed; after the swap, first is the
  // upper item in either case.
  if (PreOrderIndex(tree, first) > PreOrderIndex(tree, second)) std::swap(first, second);
  EXPECT_FALSE(Enabled(*dialog, ui::IDOK));
  // The later one first.
  ClickTick(tree, second);
  ClickTick(tree, first);
  EXPECT_EQ(StateImage(tree, first), 2);
  EXPECT_EQ(StateImage(tree, second), 2);
  EXPECT_TRUE(Enabled(*dialog, ui::IDOK));
  Click(*dialog, ui::IDOK);
  EXPECT_EQ(dialog->GetResult(), ui::IDOK);
  std::vector<int> groups, tags;
  for (HTREEITEM item : {first, second}) {
    const MetadataFieldTable* table = TableOf(tree, tree.GetParentItem(item));
    groups.push_back(table->GetGroupIndex());
    tags.push_back(table->GetAt(int(tree.GetItemData(item)))->code);
  }
  // The two lists run in parallel: groups[i] and tags[i] together name one field, so both must
  // have the same order.
  EXPECT_EQ(dialog->groups, groups);
  EXPECT_EQ(dialog->tags, tags);
}

TEST_F(FieldPickerTest, OnlyTheTickImageOrSpaceOnAFieldTicks) {
  auto dialog = Open();
  auto& tree = *dialog->GetTree();
  HTREEITEM field = FieldItem(tree, 1, Offered(1).front());
  HTREEITEM group = tree.GetParentItem(field);
  ASSERT_TRUE(field && group);

  // Ticked and unticked again: OK stays disabled.
  ClickTick(tree, field);
  EXPECT_TRUE(Enabled(*dialog, ui::IDOK));
  // The second click has to lower the checked count back to 0, which is what disables OK again.
  ClickTick(tree, field);
  EXPECT_EQ(StateImage(tree, field), 3);
  EXPECT_EQ(tree.GetCheckedCount(), 0);
  EXPECT_FALSE(Enabled(*dialog, ui::IDOK));

  // A click on the label neither ticks nor selects.
  ClickLabel(tree, field);
  EXPECT_EQ(StateImage(tree, field), 3);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  ClickLabel(tree, group);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);

  // The keyboard's caret: Space on a group ticks nothing, on a field it ticks it.
  tree.setFocus();
  // The label clicks left nothing selected; Home puts the caret on the first item, which is a
  // group.
  QTest::keyClick(&tree, Qt::Key_Home);
  HTREEITEM top = tree.GetRootItem();
  ASSERT_EQ(tree.GetSelectedItem(), top);
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_EQ(StateImage(tree, top), 0);
  EXPECT_EQ(tree.GetCheckedCount(), 0);
  HTREEITEM first = Find(tree, [&](HTREEITEM item) { return StateImage(tree, item) != 0; });
  // Down moves only through items whose parents are expanded, so the field is brought into view
  // before the caret walks to it.
  tree.EnsureVisible(first);
  // The limit of 500 steps ends the loop if the caret never reaches the field; the assertion after
  // it then fails instead of the test hanging.
  for (int i = 0; i < 500 && tree.GetSelectedItem() != first; ++i)
    QTest::keyClick(&tree, Qt::Key_Down);
  ASSERT_EQ(tree.GetSelectedItem(), first);
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_EQ(StateImage(tree, first), 2);
  EXPECT_TRUE(Enabled(*dialog, ui::IDOK));
}

TEST_F(FieldPickerTest, ListsEveryFieldButSixteenSortedByName) {
  auto dialog = Open();
  const auto& tree = *dialog->GetTree();
  int fields = 0;
  for (HTREEITEM item : AllItems(tree)) {
    if (StateImage(tree, item) == 0) continue;  // a group
    const MetadataField* field =
        TableOf(tree, tree.GetParentItem(item))->GetAt(int(tree.GetItemData(item)));
    ASSERT_NE(field, nullptr);
    ++fields;
    EXPECT_NE(field->code, CMultiplePropertyPickerDialog::kHiddenField);
  }
  // A floor on the count, so that an empty or nearly empty tree cannot pass the loop above
  // unnoticed.
  EXPECT_GT(fields, 50);
  // Siblings stand sorted by their names.
  for (HTREEITEM item : AllItems(tree)) {
    // Comparing each item with its next sibling is enough to prove the whole level sorted. Case is
    // ignored and equal names are allowed; the last sibling has no next one and is skipped.
    if (HTREEITEM next = tree.GetNextSiblingItem(item)) {
      EXPECT_LE(QString::fromStdString(tree.GetItemText(item))
                    .compare(QString::fromStdString(tree.GetItemText(next)), Qt::CaseInsensitive),
                0);
    }
  }
}

TEST_F(FieldPickerTest, TheMaskListsOnlyTheFieldsTheManagerAdmits) {
  // The mask limits the fields and the caption id selects another window title than the default
  // call gives.
  auto dialog = Open(kFieldSearchCriterion, 1338);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "新增搜尋規則");
  const auto& tree = *dialog->GetTree();
  std::set<std::pair<int, int>> listed;
  for (HTREEITEM item : AllItems(tree)) {
    if (StateImage(tree, item) == 0) {  // a group: one without children has no field to offer
      // An empty group may stay listed, but only if its own table is empty too; otherwise fields
      // would have been lost.
      if (!tree.GetChildItem(item)) {
        EXPECT_EQ(TableOf(tree, item)->GetCount(), 0);
      }
      continue;
    }
    const MetadataFieldTable* table = TableOf(tree, tree.GetParentItem(item));
    const MetadataField* field = table->GetAt(int(tree.GetItemData(item)));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->flags & kFieldSearchCriterion) << field->name;
    listed.insert({table->GetGroupIndex(), field->code});
  }
  // Every admitted field is there.
  const ClientFieldRow* rows = nullptr;
  int count = 0;
  metadata->GetRows(rows, count);
  std::set<std::pair<int, int>> admitted;
  // The row index is the field code. A row counts if it has a field with the flag, its code is not
  // 16 and its group is above 0.
  for (int code = 0; code < count; ++code)
    if (rows[code].field && (rows[code].field->flags & kFieldSearchCriterion) && code != 16 &&
        rows[code].group > 0)
      admitted.insert({rows[code].group, code});
  // Comparing sets leaves tree order out of it and catches both a missing field and one that
  // should not be listed.
  EXPECT_EQ(listed, admitted);
}

TEST_F(FieldPickerTest, CancelLeavesBothListsEmpty) {
  auto dialog = Open();
  auto& tree = *dialog->GetTree();
  // A field is ticked first so that Cancel has something to discard; with no tick the lists would
  // be empty anyway.
  ClickTick(tree, FieldItem(tree, 1, Offered(1).front()));
  Click(*dialog, ui::IDCANCEL);
  EXPECT_EQ(dialog->GetResult(), ui::IDCANCEL);
  EXPECT_TRUE(dialog->groups.empty());
  EXPECT_TRUE(dialog->tags.empty());
}

}  // namespace
