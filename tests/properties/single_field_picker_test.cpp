// The single-field picker over a fresh catalog's fields: OK only with a field selected, a
// double click ends with a field and opens or closes a group, Cancel leaves -1.
#include "properties/single_field_picker.h"

#include <gtest/gtest.h>

#include "double_click.h"
#include "picker_fixture.h"
#include "qt_environment.h"

namespace {

using picker_test::HTREEITEM;
using S = CSinglePropertyPickerDialog;

class SingleFieldPickerTest : public picker_test::PickerFixture {
 protected:
  void Open() {
    dialog = std::make_unique<S>(hub.get(), nullptr);
    ASSERT_TRUE(dialog->Create());
    QApplication::processEvents();
  }
  void TearDown() override {
    // The dialog was built on the raw pointer hub.get(), so it is destroyed before the base
    // fixture tears down.
    dialog.reset();
    PickerFixture::TearDown();
  }
  ui::TreeCtrl& Tree() { return *dialog->GetTree(); }
  // Matches a field's code together with its group, whose index comes from the table stored as the
  // parent row's item data. Rows without a field or a parent are passed over before that data is
  // read. Callers treat a null result as no such field.
  HTREEITEM FieldItem(int group, int code) {
    return Find(Tree(), [&](HTREEITEM item) {
      const MetadataField* field = dialog->FieldOf(item);
      HTREEITEM parent = Tree().GetParentItem(item);
      return field && field->code == code && parent &&
             reinterpret_cast<const MetadataFieldTable*>(Tree().GetItemData(parent))
                     ->GetGroupIndex() == group;
    });
  }
  std::unique_ptr<S> dialog;
};

TEST_F(SingleFieldPickerTest, OkOnlyWithAFieldSelected) {
  Open();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "選取屬性");
  EXPECT_EQ(dialog->GetDlgItemText(S::kLabelId), "選取屬性:");
  EXPECT_FALSE(Enabled(*dialog, ui::IDOK));
  HTREEITEM field = FieldItem(2, Offered(2).front());
  ASSERT_NE(field, nullptr);
  // The group row can be selected as well, but it stands for no field, so OK has to stay disabled.
  ClickLabel(Tree(), Tree().GetParentItem(field));
  EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetParentItem(field));
  EXPECT_FALSE(Enabled(*dialog, ui::IDOK));
  ClickLabel(Tree(), field);
  EXPECT_TRUE(Enabled(*dialog, ui::IDOK));
  Click(*dialog, ui::IDOK);
  EXPECT_EQ(dialog->GetResult(), ui::IDOK);
  EXPECT_EQ(dialog->group, 2);
  EXPECT_EQ(dialog->tag, Offered(2).front());
  // 16 and 23 are never offered.
  for (HTREEITEM item : AllItems(Tree()))
    if (const MetadataField* f = dialog->FieldOf(item)) {
      EXPECT_NE(f->code, 16);
      EXPECT_NE(f->code, 23);
    }
}

TEST_F(SingleFieldPickerTest, ADoubleClickOpensAGroupAndEndsWithAField) {
  Open();
  HTREEITEM field = FieldItem(1, Offered(1).back());
  ASSERT_NE(field, nullptr);
  HTREEITEM group = Tree().GetParentItem(field);
  // Collapsed beforehand so that the first double click has something to open and the second
  // something to close.
  Tree().Expand(group, ui::TVE_COLLAPSE);
  QApplication::processEvents();
  DoubleClick(Tree().viewport(), LabelPoint(Tree(), group));
  EXPECT_TRUE(Tree().GetItemState(group, ui::TVIS_EXPANDED));
  DoubleClick(Tree().viewport(), LabelPoint(Tree(), group));
  EXPECT_FALSE(Tree().GetItemState(group, ui::TVIS_EXPANDED));
  EXPECT_TRUE(dialog->isVisible());
  // Two double clicks on a group have neither closed the dialog nor stored a choice.
  EXPECT_EQ(dialog->group, -1);
  DoubleClick(Tree().viewport(), LabelPoint(Tree(), field));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->GetResult(), ui::IDOK);
  EXPECT_EQ(dialog->group, 1);
  EXPECT_EQ(dialog->tag, Offered(1).back());
}

TEST_F(SingleFieldPickerTest, CancelLeavesMinusOne) {
  Open();
  // A field is selected before Cancel, so the -1 values below show that a mere selection is not
  // handed out as the result.
  ClickLabel(Tree(), FieldItem(2, Offered(2).front()));
  Click(*dialog, ui::IDCANCEL);
  EXPECT_EQ(dialog->GetResult(), ui::IDCANCEL);
  EXPECT_EQ(dialog->group, -1);
  EXPECT_EQ(dialog->tag, -1);
}

}  // namespace
