// The resize wizard's settings page as a person uses it: Start in place of Next and no Back,
// sizes out of range refused with their messages, the aspect rule greying a size field, the
// unit change converting both print sizes, and Cancel writing no setting.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "batch/resize_tool.h"
#include "batch/resize_wizard.h"
#include "dialog_script.h"
#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/spin.h"
#include "ui/message_box.h"

namespace {

using D = batch::CBatchResizeDialog;

// An id that is missing or belongs to no button is passed over silently, and Qt ignores click() on
// a disabled button, so a click that had no effect shows up only in the expectations after it.
void Click(ui::Dialog& dialog, UINT id) {
  if (auto* button = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id))) button->click();
}

// Going through the QComboBox base runs Qt's own setCurrentIndex, which signals a change only when
// the index differs from the current one.
void Choose(ui::Dialog& dialog, UINT id, int index) {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(dialog.GetDlgItem(id)))
    static_cast<QComboBox*>(combo)->setCurrentIndex(index);
}

TEST(ResizeSettingsPage, RefusesBadSizesGreysByAspectConvertsUnitsAndCancelWritesNothing) {
  const std::string key = "Software\\PicoraTest\\ResizeSettingsPage";
  // Values left by an aborted run would change what the page starts with and spoil the final check
  // for unwritten settings, so the key goes before the wizard as well as after it.
  platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key.c_str());
  std::vector<std::string> boxes;
  // The hook keeps each message in order and answers OK at once, so no real box waits for a
  // person. It refers to the local vector, so the previous hook must be back before the test
  // returns.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return ui::IDOK;
  });
  std::list<std::string> changed, created, removed;
  batch::BatchToolResize tool(nullptr, &changed, &created, &removed, "Picora7.chm");
  CDirRefTable items;

  // An ASSERT inside the script step leaves just the lambda, not the test. The flag is set at the
  // lambda's end, so it tells a full pass from an early exit.
  bool checked = false;
  picora::test::DialogScript script;
  script.Then([&](QWidget* widget) {
    auto* sheet = dynamic_cast<batch::CResizePropertySheet*>(widget);
    ASSERT_NE(sheet, nullptr);
    auto* page = dynamic_cast<D*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet->GetButton(ui::ID_WIZBACK)->isVisible());
    EXPECT_EQ(sheet->GetButton(ui::ID_WIZNEXT)->text().toStdString(), resources::LoadString(4161));
    ASSERT_NE(sheet->HyperLink(), nullptr);

    // Percentage 5001 and an empty pixel width are refused and keep the page.
    Click(*page, D::kPercentRadio);
    // isVisibleTo asks whether the field would show along with its page, which does not depend on
    // the window being on screen.
    EXPECT_TRUE(page->GetDlgItem(D::kPercentEdit)->isVisibleTo(page));
    EXPECT_FALSE(page->GetDlgItem(D::kWidthEdit)->isVisibleTo(page));
    page->SetDlgItemText(D::kPercentEdit, "5001");
    sheet->PressButton(ui::PSBTN_NEXT);
    Click(*page, D::kPixelRadio);
    page->SetDlgItemText(D::kWidthEdit, "");
    sheet->PressButton(ui::PSBTN_NEXT);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);

    // Keep aspect with "width only" greys the height; "height only" the width.
    if (!page->IsDlgButtonChecked(D::kKeepAspectCheck)) Click(*page, D::kKeepAspectCheck);
    Choose(*page, D::kFitCombo, 0);
    EXPECT_FALSE(page->GetDlgItem(D::kHeightEdit)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(D::kWidthEdit)->isEnabled());
    Choose(*page, D::kFitCombo, 1);
    EXPECT_FALSE(page->GetDlgItem(D::kWidthEdit)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(D::kHeightEdit)->isEnabled());
    // The box is known to be ticked here, so this click clears it.
    Click(*page, D::kKeepAspectCheck);
    EXPECT_FALSE(page->GetDlgItem(D::kFitCombo)->isEnabled());

    // Inches to millimetres and back.
    Click(*page, D::kActualRadio);
    EXPECT_TRUE(page->GetDlgItem(D::kUnitCombo)->isVisibleTo(page));
    page->SetDlgItemText(D::kActualWidthEdit, "6");
    page->SetDlgItemText(D::kActualHeightEdit, "4");
    // Index 2 is millimetres and index 0 inches: 6 x 25.4 = 152.4 and 4 x 25.4 = 101.6. Going back
    // must give plain "6", without trailing zeros.
    Choose(*page, D::kUnitCombo, 2);
    EXPECT_EQ(page->GetDlgItemText(D::kActualWidthEdit), "152.4");
    EXPECT_EQ(page->GetDlgItemText(D::kActualHeightEdit), "101.6");
    Choose(*page, D::kUnitCombo, 0);
    EXPECT_EQ(page->GetDlgItemText(D::kActualWidthEdit), "6");

    // The print sizes' spins step by hundredths, never below 0, and keep their own place;
    // they go grey with their fields.
    auto* widthSpin = dynamic_cast<ui::SpinButton*>(page->GetDlgItem(D::kActualWidthSpin));
    auto* heightSpin = dynamic_cast<ui::SpinButton*>(page->GetDlgItem(D::kActualHeightSpin));
    ASSERT_TRUE(widthSpin && heightSpin);
    EXPECT_TRUE(widthSpin->isVisibleTo(page));
    const int place = widthSpin->GetPos();
    // Each row sets its own starting text and then steps one at a time: three steps down from 6.01
    // give 5.98, while a step down from 0.01 or from 0 ends at 0.
    const struct {
      ui::SpinButton* spin;
      UINT edit;
      const char* from;
      int steps;
      const char* to;
    } steps[] = {{widthSpin, D::kActualWidthEdit, "6", 1, "6.01"},
                 {widthSpin, D::kActualWidthEdit, "6.01", -3, "5.98"},
                 {heightSpin, D::kActualHeightEdit, "0.01", -1, "0"},
                 {heightSpin, D::kActualHeightEdit, "0", -1, "0"},
                 {heightSpin, D::kActualHeightEdit, "4", 2, "4.02"}};
    for (const auto& step : steps) {
      page->SetDlgItemText(step.edit, step.from);
      for (int i = 0; i < std::abs(step.steps); ++i) step.spin->Step(step.steps > 0 ? 1 : -1);
      EXPECT_EQ(page->GetDlgItemText(step.edit), step.to) << step.from << " " << step.steps;
    }
    // The steps changed the text of the field but must leave the spin's own position where it was.
    EXPECT_EQ(widthSpin->GetPos(), place);
    if (!page->IsDlgButtonChecked(D::kKeepAspectActualCheck))
      Click(*page, D::kKeepAspectActualCheck);
    Choose(*page, D::kFitActualCombo, 0);
    EXPECT_FALSE(heightSpin->isEnabled());
    EXPECT_TRUE(widthSpin->isEnabled());
    Click(*page, D::kPixelRadio);
    EXPECT_FALSE(widthSpin->isVisibleTo(page));
    // Set before Cancel, because that press ends the wizard.
    checked = true;
    sheet->PressButton(ui::PSBTN_CANCEL);
  });
  EXPECT_FALSE(tool.RunWizard(key, "/home/me/Pictures", &items, nullptr));
  ui::SetMessageBoxHook(previous);
  EXPECT_TRUE(checked);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], resources::LoadString(4168));
  EXPECT_EQ(boxes[1], resources::LoadString(4169));
  foundation::RegKey reg;
  reg.Open(platform::HKEY_CURRENT_USER, key.c_str());
  // 77 is the fallback handed to GetDWORD, so getting it back means that the value is absent from
  // the key.
  EXPECT_EQ(reg.GetDWORD("BatchResizeOperation", 77), 77u) << "Cancel writes no setting";
  platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
