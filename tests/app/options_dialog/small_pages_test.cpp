// The preview, folders, categories, calendar and file management pages, read back from the
// store after OK.
#include <gtest/gtest.h>

#include "app/options_dialog/options_pages.h"
#include "page_fixture.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"

namespace app {
namespace {

using namespace app::test;

using SmallPagesTest = PageTest;

// ---------------------------------------------------------------- preview

TEST_F(SmallPagesTest, PreviewDelayIsKeptInTensOfTheSlider) {
  PutDWORD("PreviewDelay", 15);
  auto* page = Open<COptionsNewUIDlg>(COptionsNewUIDlg::kPageId);
  ASSERT_NE(page, nullptr);
  auto* slider = page->GetDlgItem<ui::SliderCtrl>(COptionsNewUIDlg::kDelayId);
  EXPECT_EQ(slider->GetPos(), 1);
  EXPECT_EQ(slider->GetRangeMax(), 99);
  EXPECT_EQ(Ok(), ui::IDOK) << "15 is not a position the slider can show";
  EXPECT_EQ(GetDWORD("PreviewDelay"), 10u);
  EXPECT_EQ(Mask(), 0x2000u);
}

TEST_F(SmallPagesTest, AutomaticPlayIsTheMediaPlugInsOwnValue) {
  auto* page = Open<COptionsNewUIDlg>(COptionsNewUIDlg::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsNewUIDlg::kAutoPlayId), 0);
  Click(page, COptionsNewUIDlg::kAutoPlayId);
  Pick(page->GetDlgItem<ui::ComboBox>(COptionsNewUIDlg::kSizeId), 2);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("MDEAutoPlay", 0xDEADBEEF, COptionsNewUIDlg::kMediaKey), 1u);
  EXPECT_EQ(GetDWORD("PreviewMode"), 2u);

  page = Open<COptionsNewUIDlg>(COptionsNewUIDlg::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsNewUIDlg::kAutoPlayId), 1);
  EXPECT_EQ(Ok(), ui::IDCANCEL);
}

// ---------------------------------------------------------------- folders and categories

TEST_F(SmallPagesTest, EasySelectEnablesItsTooltipBoxWhichKeepsItsState) {
  auto* folders = Open<COptionsFolderDlg>(COptionsFolderDlg::kPageId);
  EXPECT_TRUE(Enabled(folders, kEasySelectTooltipId));
  Click(folders, kEasySelectId);
  EXPECT_FALSE(Enabled(folders, kEasySelectTooltipId));
  EXPECT_EQ(folders->IsDlgButtonChecked(kEasySelectTooltipId), 1);
  Click(folders, COptionsFolderDlg::kArchivesId);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(Mask(), 0x20u);
  EXPECT_EQ(GetDWORD("ShowFolderTreeEasySelect"), 0u);
  EXPECT_EQ(GetDWORD("ShowArchivesInTree"), 1u);

  PutDWORD("ShowCategoryTreeEasySelect", 0);
  auto* categories = Open<COptionsCategoriesDlg>(COptionsCategoriesDlg::kPageId);
  EXPECT_FALSE(Enabled(categories, kEasySelectTooltipId));
  Click(categories, kEasySelectId);
  EXPECT_TRUE(Enabled(categories, kEasySelectTooltipId));
  Click(categories, COptionsCategoriesDlg::kConfirmSubCategoriesId);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(Mask(), 0x4u);
  EXPECT_EQ(GetDWORD("ShowCategoryTreeEasySelect"), 1u);
  EXPECT_EQ(GetDWORD("CategoryConfirmDelWithSubDirs"), 0u);
}

// ---------------------------------------------------------------- calendar

TEST_F(SmallPagesTest, CalendarDateTypeIsAPairOfValues) {
  using C = COptionsCalendarDlg;
  for (const C::DateField& field : C::kDateFields) {
    SCOPED_TRACE(field.radio);
    ClearStore();
    PutDWORD("CalendarGroupName", static_cast<DWORD>(field.group));
    PutDWORD("CalendarTagName", static_cast<DWORD>(field.tag));
    auto* page = Open<C>(C::kPageId);
    for (const C::DateField& other : C::kDateFields)
      EXPECT_EQ(page->IsDlgButtonChecked(other.radio), other.radio == field.radio ? 1 : 0);
    const UINT pick = field.radio == C::kExifDateId ? C::kDatabaseDateId : C::kExifDateId;
    Click(page, pick);
    EXPECT_EQ(Ok(), ui::IDOK);
    EXPECT_EQ(Mask(), 0x2u);
    EXPECT_EQ(GetDWORD("CalendarGroupName"), pick == C::kExifDateId ? 8u : 2u);
    EXPECT_EQ(GetDWORD("CalendarTagName"), pick == C::kExifDateId ? 61u : 18u);
  }
}

TEST_F(SmallPagesTest, AnUnmatchedCalendarPairShowsNoRadioAndIsKept) {
  using C = COptionsCalendarDlg;
  PutDWORD("CalendarGroupName", 3);
  PutDWORD("CalendarTagName", 7);
  auto* page = Open<C>(C::kPageId);
  for (const C::DateField& field : C::kDateFields)
    EXPECT_EQ(page->IsDlgButtonChecked(field.radio), 0);
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  EXPECT_EQ(GetDWORD("CalendarGroupName"), 3u);
  EXPECT_EQ(GetDWORD("CalendarTagName"), 7u);
}

TEST_F(SmallPagesTest, CalendarWeekFilterAndClock) {
  using C = COptionsCalendarDlg;
  auto* page = Open<C>(C::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(C::kMediaOnlyId), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(C::k12HourId), 1);
  Pick(page->GetDlgItem<ui::ComboBox>(C::kStartOfWeekId), 1);
  Click(page, C::kFileListFiltersId);
  Click(page, C::k24HourId);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("CalendarStartOfWeek"), 1u);
  EXPECT_EQ(GetDWORD("CalendarUseFileListFilters"), 1u);
  EXPECT_EQ(GetDWORD("CalendarUse24HourClock"), 1u);
}

// ---------------------------------------------------------------- file management

// A separator that a file name cannot hold, or that makes the numbered name ambiguous,
// would break every collision rename: it is refused and the page kept.
TEST_F(SmallPagesTest, RenameSeparatorsThatBreakFileNamesAreRefused) {
  using F = COptionsNewFileMgmtDlg;
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {
      {"-", true},  {"~", true},  {" ", true},   {"a", false}, {"Z", false}, {"7", false},
      {"*", false}, {"/", false}, {"\\", false}, {"|", false}, {"", false},  {"é", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    ClearStore();
    boxes.clear();
    auto* page = Open<F>(F::kPageId);
    auto* edit = page->GetDlgItem<ui::Edit>(F::kSeparatorId);
    EXPECT_EQ(edit->GetWindowText(), "_");
    EXPECT_TRUE(boxes.empty());
    edit->SetWindowText(c.typed);
    // The warning comes as the text changes, and again when the page is left.
    EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u);
    Ok();
    if (c.accepted) {
      EXPECT_EQ(dlg->GetResult(), ui::IDOK);
      EXPECT_EQ(GetDWORD("RenameSeparator"),
                static_cast<DWORD>(static_cast<unsigned char>(c.typed[0])));
      EXPECT_EQ(Mask(), 0x400u);
    } else {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1].text, resources::LoadString(F::kInvalidSeparatorText));
      EXPECT_EQ(dlg->GetActivePage(), page);
      EXPECT_EQ(GetDWORD("RenameSeparator"), static_cast<DWORD>('_'))
          << "the typed one is not saved";
    }
  }
}

TEST_F(SmallPagesTest, FileManagementSavesItsSwitchesAndTheCollisionAction) {
  using F = COptionsNewFileMgmtDlg;
  auto* page = Open<F>(F::kPageId);
  Click(page, F::kConfirmReadOnlyId);
  Click(page, F::kClickToRenameId);
  Click(page, F::kReplaceId);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ConfirmReadOnly"), 0u);
  EXPECT_EQ(GetDWORD("ClickToRename"), 0u);
  EXPECT_EQ(GetDWORD("MoveCopyCollideAction"), 2u);

  page = Open<F>(F::kPageId);
  dlg->ResetToDefaults(false);
  EXPECT_EQ(page->IsDlgButtonChecked(F::kAskId), 1);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ConfirmReadOnly"), 1u);
  EXPECT_EQ(GetDWORD("MoveCopyCollideAction"), 0u);
}

}  // namespace
}  // namespace app
