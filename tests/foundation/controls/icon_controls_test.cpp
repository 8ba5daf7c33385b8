/*
 * Exercises three small controls: a button that drops a checkable choice list, a button that holds
 * a themed image or a plain icon, and a combo box that maps icon ids to entries. The tests drive
 * them as a user or a dialog would, through mouse clicks, key presses and data exchange in both
 * directions. The themed look is shared state, so the test that forces it resets it at the end.
 */
#include "foundation/controls/icon_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTest>
#include <stdexcept>

#include "foundation/controls/theme.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/views/list_ctrl.h"

namespace foundation {
namespace {

TEST(ChoiceWindowBtnTest, EnabledExactlyWhileItHoldsChoices) {
  CChoiceWindowBtn button;
  EXPECT_FALSE(button.isEnabled());
  button.AddChoice("顯示檔名", 1);
  EXPECT_TRUE(button.isEnabled());
  button.AddChoice("顯示日期", 0);
  EXPECT_EQ(button.GetChoiceValue(1), 0);
  EXPECT_THROW(button.GetChoiceValue(2), std::out_of_range);
  EXPECT_THROW(button.SetChoiceValue(-1, 1), std::out_of_range);
  button.RemoveAllChoices();
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.GetChoiceCount(), 0);
}

TEST(ChoiceWindowBtnTest, EscapeAndClosingOutsideKeepTheChecks) {
  QWidget host;
  auto* button = new CChoiceWindowBtn(&host);
  button->setGeometry(10, 10, 80, 24);
  button->AddChoice("名稱", 1);
  button->AddChoice("大小", 0);
  button->AddChoice("日期", 0);
  host.show();
  QTest::mouseClick(button, Qt::LeftButton);
  CChoiceWindow* drop = button->GetChoiceWindow();
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(drop->isVisible());
  ui::ListCtrl* list = drop->GetList();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_TRUE(list->GetCheck(0));
  EXPECT_FALSE(list->GetCheck(1));
  EXPECT_GE(drop->width(), button->width());
  EXPECT_EQ(drop->pos(), button->mapToGlobal(QPoint(0, button->height())));

  list->SetCheck(1, true);
  list->SetCheck(0, false);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(drop->isVisible());
  // Both touched checks were flipped while the list was open, so 1, 0 has become 0, 1: Escape
  // commits the list instead of reverting it.
  EXPECT_EQ(button->GetChoiceValue(0), 0);
  EXPECT_EQ(button->GetChoiceValue(1), 1);

  button->DropDown();
  // The pointer taken at the first opening is used again here, so the button has to keep the same
  // pop-up between openings.
  drop->GetList()->SetCheck(2, true);
  drop->hide();  // what a click outside the pop-up does
  EXPECT_EQ(button->GetChoiceValue(2), 1);
}

TEST(IconButtonTest, ClassicLookFallsBackToThePlainIcon) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  CIconButton button;
  SetThemedLookForTesting(false);
  // The result tells which path was taken: 1 when the plain icon is set, 0 when a themed image is
  // held.
  EXPECT_EQ(button.SetThemedIcon(QIcon(pixmap)), 1);
  EXPECT_FALSE(button.HasThemedImage());
  EXPECT_FALSE(button.icon().isNull());
  SetThemedLookForTesting(true);
  EXPECT_EQ(button.SetThemedIcon(QIcon(pixmap)), 0);
  EXPECT_TRUE(button.HasThemedImage());
  EXPECT_EQ(button.iconSize(), QSize(16, 16));
  button.FreeThemedIcon();
  EXPECT_TRUE(button.icon().isNull());
  ResetThemeStateForTesting();
}

TEST(SmallIconComboTest, IconsByIdAndDataExchange) {
  ui::Dialog dialog(ui::tpl::Template(7100));
  auto* combo = new CSmallIconComboBox(&dialog);
  dialog.AddControl(4100, combo);
  EXPECT_EQ(combo->AddIcon(4'000'000u), -1) << "no such icon";
  EXPECT_EQ(combo->AddIcon(32513), 0);
  EXPECT_EQ(combo->AddIcon(32514), 1);
  // Starts at neither 0 nor a listed id, so the 0 expected after saving can only come from the
  // exchange.
  UINT id = 77;
  {
    ui::DataExchange save(dialog, true);
    DDX_IconId(save, 4100, id);
  }
  EXPECT_EQ(id, 0u) << "nothing selected";
  id = 32514;
  {
    ui::DataExchange load(dialog, false);
    DDX_IconId(load, 4100, id);
  }
  EXPECT_EQ(combo->GetCurSel(), 1);
  // An unknown id has to leave the selection alone: the save below still yields 32514.
  EXPECT_EQ(combo->SelectIcon(12345), -1);
  id = 0;
  {
    ui::DataExchange save(dialog, true);
    DDX_IconId(save, 4100, id);
  }
  EXPECT_EQ(id, 32514u);
}

}  // namespace
}  // namespace foundation
