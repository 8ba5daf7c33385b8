// The format pages inside a print dialog of their own (no window behind it): the size list
// keeps exactly one check mark and follows the stored choice, custom sizes come and go, the
// custom-size dialog converts between units and refuses sizes out of range, and the
// contact-sheet page shows pixels in the to-a-file layout.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "print/contact_sheet_format_dlg.h"
#include "print/full_page_format_dlg.h"
#include "print/print_dlg.h"
#include "print/print_format_store.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

using namespace print;

// Raised once for each test by SetUp and made part of the store key, so no test reads what an
// earlier one in the same process saved.
int dialogCounter = 0;

// A click on button `id` of `dialog`, as the user makes it.
void Click(ui::Dialog& dialog, UINT id) {
  // The cast gives null both for a missing control and for one that is not a button. The assertion
  // then leaves only this helper, and the test goes on.
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  // Qt ignores click() on a disabled button, so pressing a greyed Remove would show up as a list
  // that did not change.
  button->click();
}

// Holds one dialog and its own store key. A test first writes any stored values under `key`, then
// calls Open, then works the controls and compares the control texts with the dialog's records.
class FormatPages : public ::testing::Test {
 protected:
  void SetUp() override {
    key = "Software\\PicoraTest\\FormatPages" + std::to_string(++dialogCounter) + "\\PrintOptions";
    // Answers OK at once, so a message box never blocks the run, and keeps the text for the test
    // to count. The lambda holds `this`, so TearDown has to put the former hook back before the
    // fixture goes.
    previousBoxes_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      messages.push_back(r.text);
      return ui::IDOK;
    });
  }
  void TearDown() override {
    // The dialog goes while the hook is still set: a message raised during its destruction would
    // still land in `messages`.
    dialog.reset();
    ui::SetMessageBoxHook(previousBoxes_);
  }
  // A print dialog in `mode` over no items, built and initialised but not run.
  CPrintDlg& Open(int mode) {
    // The request is handed over before Create, and `key` must hold the wanted stored values by
    // then. The reference returned is valid until the next Open or TearDown, as the fixture owns
    // the dialog.
    PrintRequest request;
    request.productName = "Picora";
    request.optionsKey = key;
    dialog = std::make_unique<CPrintDlg>(mode, nullptr);
    dialog->TakeRequest(request, nullptr, {});
    dialog->Create();
    return *dialog;
  }
  void StoreFullPage(const char* name, DWORD value) {
    foundation::RegKey k;
    k.Open(platform::HKEY_CURRENT_USER, (key + kFullPageKey).c_str());
    k.SetDWORD(name, value);
  }
  void StoreFullPage(const char* name, const std::string& text) {
    foundation::RegKey k;
    k.Open(platform::HKEY_CURRENT_USER, (key + kFullPageKey).c_str());
    k.SetString(name, text);
  }
  // Counts the marks in the control itself and not through GetSelection, so two marks or none are
  // noticed even when the selected index is right.
  static int CheckCount(CFullPageFormatDlg& sizes) {
    auto* list = sizes.GetDlgItem<ui::ListCtrl>(IDC_SIZE_LIST);
    int checked = 0;
    for (int i = 0; i < list->GetItemCount(); ++i) checked += list->GetCheck(i) ? 1 : 0;
    return checked;
  }

  std::string key;
  std::unique_ptr<CPrintDlg> dialog;
  std::vector<std::string> messages;
  ui::MessageBoxHook previousBoxes_;
};

// Six fixed entries take positions 0 to 5, with fit to page last. The millimetres in a row's text
// are cut, not rounded: 3.5 x 25.4 = 88.9 shows as 88.
TEST_F(FormatPages, AFreshListChecksFitToPageAndOffersNoRemove) {
  CFullPageFormatDlg& sizes = *Open(kModeFullPage).FullPageFormatDlg();
  ASSERT_EQ(sizes.Entries().size(), 6u);
  EXPECT_EQ(sizes.GetSelection(), 5);
  EXPECT_EQ(CheckCount(sizes), 1);
  EXPECT_FALSE(sizes.GetDlgItem(IDC_SIZE_REMOVE)->isEnabled());
  auto* list = sizes.GetDlgItem<ui::ListCtrl>(IDC_SIZE_LIST);
  EXPECT_EQ(list->GetItemText(1, 0), "3.5\" x 5.0\" (88 x 127 mm)");
  EXPECT_EQ(list->GetItemText(4, 0), "10.0\" x 8.0\" (254 x 203 mm)");
}

// Six fixed and two custom sizes make eight entries, so the stored position 9 is brought back to
// 7, the second custom size. Being custom, it can be removed.
TEST_F(FormatPages, AStoredPositionBeyondTheListSelectsTheLastEntry) {
  StoreFullPage("iLastUsedFormat", 9);
  StoreFullPage("CustomFormats", std::string("2.000000 3.000000|6.000000 4.000000"));
  CFullPageFormatDlg& sizes = *Open(kModeFullPage).FullPageFormatDlg();
  ASSERT_EQ(sizes.Entries().size(), 8u);
  EXPECT_EQ(sizes.GetSelection(), 7);
  EXPECT_EQ(dialog->FullPage().nSize, kSizeCustom);
  EXPECT_TRUE(sizes.GetDlgItem(IDC_SIZE_REMOVE)->isEnabled());
}

TEST_F(FormatPages, AUserCheckMovesTheOneCheckMarkAndClearingItPutsItBack) {
  CFullPageFormatDlg& sizes = *Open(kModeFullPage).FullPageFormatDlg();
  auto* list = sizes.GetDlgItem<ui::ListCtrl>(IDC_SIZE_LIST);
  list->SetCheck(3, true);  // as a click on the box sends it
  EXPECT_EQ(sizes.GetSelection(), 3);
  EXPECT_EQ(CheckCount(sizes), 1);
  EXPECT_EQ(dialog->FullPage().nSize, kSize5x7);
  // Kind and position are both recorded, because custom sizes share one kind and only the position
  // tells them apart.
  EXPECT_EQ(dialog->FullPage().iLastUsedFormat, 3);
  list->SetCheck(3, false);  // unchecking the choice
  EXPECT_TRUE(list->GetCheck(3));
  EXPECT_EQ(CheckCount(sizes), 1);
}

// Custom sizes follow the fixed ones, so the first gets position 6. Removing 6 of 6 and 7 moves 7
// down to 6, which is checked next; removing that one leaves 5 as the last entry.
TEST_F(FormatPages, RemovingCustomSizesChecksTheirNeighbour) {
  CFullPageFormatDlg& sizes = *Open(kModeFullPage).FullPageFormatDlg();
  // A size already listed gives -1 and one message. The order of the sides counts: 6 x 4, added
  // next, is a new size.
  EXPECT_EQ(sizes.AddSize(4.0f, 6.0f, kSizeCustom), -1) << "the fixed kind 3 holds 4 x 6";
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(sizes.AddSize(6.0f, 4.0f, kSizeCustom), 6);
  EXPECT_EQ(sizes.AddSize(7.0f, 9.0f, kSizeCustom), 7);
  EXPECT_EQ(sizes.GetSelection(), 5) << "a new size stays unchecked";
  // Remove works on the checked entry, and adding a size does not check it, so the test has to
  // select it first.
  sizes.SelectIndex(6, false);
  Click(sizes, IDC_SIZE_REMOVE);
  EXPECT_EQ(sizes.GetSelection(), 6) << "the second custom size moved up";
  // The first argument of AddSize is the height, so this is the 7 x 9 entry.
  EXPECT_EQ(sizes.Entries()[6].height, 7.0f);
  Click(sizes, IDC_SIZE_REMOVE);
  EXPECT_EQ(sizes.GetSelection(), 5) << "fit to page, before the last one removed";
  EXPECT_FALSE(sizes.GetDlgItem(IDC_SIZE_REMOVE)->isEnabled());
  sizes.StoreCustomSizes();
  EXPECT_EQ(dialog->FullPage().CustomFormats, "");
}

TEST_F(FormatPages, TheCustomSizeDialogConvertsUnitsAndRefusesSizesOutOfRange) {
  CAddCustomFormat add("Picora7.chm", true, nullptr);
  add.Create();
  add.SetDlgItemText(IDC_CUSTOM_WIDTH, "4.0");
  add.SetDlgItemText(IDC_CUSTOM_HEIGHT, "6.0");
  // Whole millimetres, and both values come out rounded up: 101.6 gives 102 and 152.4 gives 153.
  // Back in inches, one decimal hides the difference: 102 / 25.4 = 4.016 shows as 4.0.
  add.SetUnit(false, false);
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_WIDTH), "102");
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_HEIGHT), "153");
  add.SetUnit(true, false);
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_WIDTH), "4.0");
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_HEIGHT), "6.0");
  // Typed past the maximum, or not a number.
  add.SetDlgItemText(IDC_CUSTOM_WIDTH, "130");
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_WIDTH), "120.0");
  add.SetDlgItemText(IDC_CUSTOM_HEIGHT, "6x");
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_HEIGHT), "1.0");
  // Add with a zero width: the message, and the maximum in its place.
  add.SetDlgItemText(IDC_CUSTOM_WIDTH, "0");
  Click(add, IDC_CUSTOM_ADD);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(add.GetDlgItemText(IDC_CUSTOM_WIDTH), "120.0");
  float width = 0, height = 0;
  // GetSize has a result only after Add accepted the fields; the refused zero left none.
  EXPECT_FALSE(add.GetSize(width, height));
  add.SetDlgItemText(IDC_CUSTOM_WIDTH, "5.5");
  Click(add, IDC_CUSTOM_ADD);
  ASSERT_TRUE(add.GetSize(width, height));
  EXPECT_FLOAT_EQ(width, 5.5f);
  // The height is still the 1.0 that replaced "6x".
  EXPECT_FLOAT_EQ(height, 1.0f);
}

// 130 is above the limit of 120 that holds in inches, yet it is accepted here: the range depends
// on the unit. The result is 130 / 25.4, about 5.118 inches.
TEST_F(FormatPages, ASizeInMillimetresComesBackInInches) {
  CAddCustomFormat add("Picora7.chm", false, nullptr);
  add.Create();
  add.SetDlgItemText(IDC_CUSTOM_WIDTH, "130");
  add.SetDlgItemText(IDC_CUSTOM_HEIGHT, "90");
  Click(add, IDC_CUSTOM_ADD);
  float width = 0, height = 0;
  ASSERT_TRUE(add.GetSize(width, height));
  EXPECT_NEAR(width, 130 / 25.4, 1e-5);
  EXPECT_NEAR(height, 90 / 25.4, 1e-5);
}

TEST_F(FormatPages, TheContactSheetToFilesShowsWholePixelsAndStepsByOne) {
  CPrintDlg& print = Open(kModeToFile);
  CContactSheetFormatDetailDlg& detail = *print.ContactSheetFormatDlg()->Detail();
  EXPECT_EQ(detail.GetDlgItemText(IDC_CS_SPACING_X), "30");
  EXPECT_EQ(print.GetDlgItemText(IDC_PRINT_PRINT), "確定");
  // isVisibleTo tells whether the list would show along with its dialog, so the dialog need not be
  // on the screen. Pixels leave no unit to choose.
  EXPECT_FALSE(print.GetDlgItem(IDC_PRINT_UNITS)->isVisibleTo(&print));
  auto* spin = detail.GetDlgItem<ui::SpinButton>(IDC_CS_SPACING_X_SPIN);
  ASSERT_NE(spin, nullptr);
  // The notification an arrow press would send, built by hand: a delta of 1 is one step, and one
  // step here is one pixel, from 30 to 31.
  ui::NMUPDOWN step;
  step.idFrom = IDC_CS_SPACING_X_SPIN;
  step.code = ui::UDN_DELTAPOS;
  step.iDelta = 1;
  ui::NotifyParent(spin, ui::UDN_DELTAPOS, &step);
  EXPECT_EQ(detail.GetDlgItemText(IDC_CS_SPACING_X), "31");
  EXPECT_EQ(print.ContactSheet().xThumbSpacing, 31.0f);
  // Text that is not a number becomes 0.
  detail.SetDlgItemText(IDC_CS_SPACING_Y, "x");
  EXPECT_EQ(detail.GetDlgItemText(IDC_CS_SPACING_Y), "0");
}

TEST_F(FormatPages, TheUnitsListShowsLengthsInMillimetresAndResetKeepsTheUnit) {
  foundation::RegKey k;
  k.Open(platform::HKEY_CURRENT_USER, (key + kContactSheetKey).c_str());
  // Stored explicitly, as without a value the locale would choose the unit and the first text
  // expected below could differ.
  k.SetDWORD("iMeasurementUnit", 0);
  k.Close();
  CPrintDlg& print = Open(kModeContactSheet);
  CContactSheetFormatDetailDlg& detail = *print.ContactSheetFormatDlg()->Detail();
  EXPECT_EQ(detail.GetDlgItemText(IDC_CS_SPACING_X), "0.50");
  // As the user picks it (a choice by code sends nothing).
  static_cast<QComboBox*>(print.GetDlgItem<ui::ComboBox>(IDC_PRINT_UNITS))->setCurrentIndex(1);
  // The factor leads from the stored inches to the length shown: 0.5 x 25.4 = 12.70. The record
  // itself stays in inches.
  EXPECT_EQ(print.DisplayFactor(), 25.4);
  EXPECT_EQ(print.ContactSheet().iMeasurementUnit, 1);
  EXPECT_EQ(detail.GetDlgItemText(IDC_CS_SPACING_X), "12.70");
  // Typed in millimetres, stored in inches.
  detail.SetDlgItemText(IDC_CS_SPACING_Y, "25.4");
  EXPECT_FLOAT_EQ(print.ContactSheet().yThumbSpacing, 1.0f);

  print.ContactSheet().iThumbColumns = 3;
  Click(print, IDC_PRINT_RESET);
  EXPECT_EQ(print.ContactSheet().iThumbColumns, 5);
  EXPECT_FLOAT_EQ(print.ContactSheet().yThumbSpacing, 0.5f);
  EXPECT_EQ(print.ContactSheet().iMeasurementUnit, 1) << "the unit stays";
  // Read from the store to see that the reset was saved as well. The unit proves it: the test had
  // stored 0 there.
  ContactSheetFormat stored;
  LoadContactSheetFormat(key, false, nullptr, stored);
  EXPECT_EQ(stored.iThumbColumns, 5);
  EXPECT_EQ(stored.iMeasurementUnit, 1);
}

TEST_F(FormatPages, ResetOfTheFullPageChecksFitToPageAgain) {
  CPrintDlg& print = Open(kModeFullPage);
  CFullPageFormatDlg& sizes = *print.FullPageFormatDlg();
  sizes.SelectKind(kSize5x7);
  print.FullPage().MarginLeft = 0.25f;
  Click(print, IDC_PRINT_RESET);
  EXPECT_EQ(sizes.GetSelection(), 5);
  EXPECT_EQ(print.FullPage().nSize, kSizeFitToPage);
  EXPECT_EQ(print.FullPage().MarginLeft, 1.0f);
  // With nothing stored, the last used position would load as -1, so the 5 shows that Reset wrote
  // the record.
  FullPageFormat stored;
  LoadFullPageFormat(key, stored);
  EXPECT_EQ(stored.MarginLeft, 1.0f);
  EXPECT_EQ(stored.iLastUsedFormat, 5);
}

}  // namespace
