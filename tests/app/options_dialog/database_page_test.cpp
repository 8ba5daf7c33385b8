// The database page, read back from the store after OK, and its excluded-folders button.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/options_dialog/exclusion_list_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "exclusion_doubles.h"
#include "page_fixture.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/date_time.h"

namespace app {
namespace {

using namespace app::test;
using D = COptionsNewDatabaseDlg;

// The browser window that opens the dialog: a widget with the host interface.
class FakeBrowserWindow : public QWidget, public FakeCatalog {};

// Adds a folder picker hook to the page fixture. The lambda holds this fixture and reads picked
// when the page asks for a folder, so a test can set or change the answer after SetUp has run.
class DatabasePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    previousPicker_ = ui::SetFolderPickerHook(
        [this](const ui::FolderPickerRequest&) -> std::optional<std::string> { return picked; });
  }
  void TearDown() override {
    // The hook points into this fixture, so it must be taken out before the fixture is destroyed.
    ui::SetFolderPickerHook(previousPicker_);
    PageTest::TearDown();
  }
  // The folder the picker answers with; no value stands for a cancelled picker.
  std::optional<std::string> picked;

 private:
  ui::FolderPickerHook previousPicker_;
};

// Folder names differ by case on this system: a catalog path changed only in case is
// another folder, so it is stored and the restart notice shown.
TEST_F(DatabasePageTest, TheCatalogPathIsComparedWithCase) {
  // The store starts each case with /Data/Catalog. Picking /data/catalog gives IDOK, one notice
  // and bit 0x100. Picking the same text again, or cancelling, is no change, so OK answers
  // IDCANCEL and no box appears.
  struct Case {
    const char* picked;  // null: the picker is cancelled
    bool stored;
  } cases[] = {
      {"/data/catalog", true},
      {"/Data/Catalog", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked ? c.picked : "cancelled");
    ClearStore();
    PutString("DBPath", "/Data/Catalog");
    // The fixture lives through the whole loop, so a notice from an earlier case would be counted
    // again without this.
    boxes.clear();
    picked = c.picked ? std::optional<std::string>(c.picked) : std::nullopt;
    D* page = Open<D>(D::kPageId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPathText(), "/Data/Catalog");
    Click(page, D::kBrowseId);
    EXPECT_EQ(Ok(), c.stored ? ui::IDOK : ui::IDCANCEL);
    EXPECT_EQ(StoredText("DBPath"), c.stored ? c.picked : "/Data/Catalog");
    // Ends the test on a wrong count, because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), c.stored ? 1u : 0u);
    if (c.stored) {
      EXPECT_EQ(boxes[0].text, resources::LoadString(1054));
      EXPECT_EQ(boxes[0].caption, resources::LoadString(1055));
      EXPECT_EQ(Mask(), 0x100u);
    }
  }
}

TEST_F(DatabasePageTest, SwitchingExifImportOnReportsItsOwnBit) {
  // One click flips the stored value, and the direction decides the bit: 0 to 1 reports 0x80000,
  // while 1 to 0 reports 0x100, the bit a changed catalog path gives too.
  struct Case {
    DWORD stored;
    DWORD mask;
  } cases[] = {{0, 0x80000}, {1, 0x100}};
  for (const Case& c : cases) {
    ClearStore();
    PutDWORD("ImportExifMetadata", c.stored);
    D* page = Open<D>(D::kPageId);
    Click(page, D::kImportExifId);
    EXPECT_EQ(Ok(), ui::IDOK);
    EXPECT_EQ(Mask(), c.mask);
    EXPECT_EQ(GetDWORD("ImportExifMetadata"), c.stored ? 0u : 1u);
  }
}

TEST_F(DatabasePageTest, BackupReminderEnablesItsInterval) {
  // Must be stored before Open, which builds new option groups from the store. With the reminder
  // off, the interval starts disabled.
  PutDWORD("ShowBackupReminder", 0);
  D* page = Open<D>(D::kPageId);
  EXPECT_FALSE(Enabled(page, D::kIntervalId));
  Click(page, D::kBackupId);
  EXPECT_TRUE(Enabled(page, D::kIntervalId));
  EXPECT_TRUE(Enabled(page, D::kEveryLabelId));
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ShowBackupReminder"), 1u);
}

// The date rule is written on every save, yet counts as no change.
TEST_F(DatabasePageTest, TheDateRuleIsAlwaysWrittenWithoutAChange) {
  D* page = Open<D>(D::kPageId);
  EXPECT_FALSE(Enabled(page, D::kExifDateId));
  Click(page, D::kSetDateId);
  EXPECT_TRUE(Enabled(page, D::kExifDateId));
  EXPECT_TRUE(Enabled(page, D::kPickerId));
  SYSTEMTIME before{};
  platform::GetLocalTime(&before);
  // Ok runs the opener's save whatever the dialog answered, so the date rule reaches the store
  // even with IDCANCEL.
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  // A second COptions reads the store afresh, so the checks below see what was saved and not what
  // the dialog's own groups hold in memory.
  COptions reread;
  const auto fileList = reread.GetFileListOptions();
  auto access = fileList.Access();
  EXPECT_EQ(access->dateMode, 1);
  SYSTEMTIME saved{};
  ASSERT_TRUE(platform::FileTimeToSystemTime(&access->specificDate, &saved));
  EXPECT_EQ(saved.wYear, before.wYear);
  EXPECT_EQ(saved.wDay, before.wDay);
}

TEST_F(DatabasePageTest, AGivenDateIsStoredAsPicked) {
  // Mode 3 goes with the given-date button; the test above got mode 1 from kSetDateId.
  PutDWORD("DateMode", 3);
  D* page = Open<D>(D::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(D::kGivenDateId), 1);
  SYSTEMTIME when{};
  when.wYear = 2011;
  when.wMonth = 4;
  when.wDay = 9;
  when.wHour = 13;
  when.wMinute = 5;
  page->GetDlgItem<ui::DateTimeCtrl>(D::kPickerId)->SetTime(&when);
  Ok();
  COptions reread;
  const auto fileList = reread.GetFileListOptions();
  auto access = fileList.Access();
  EXPECT_EQ(access->dateMode, 3);
  SYSTEMTIME saved{};
  ASSERT_TRUE(platform::FileTimeToSystemTime(&access->specificDate, &saved));
  EXPECT_EQ(saved.wYear, 2011);
  EXPECT_EQ(saved.wMonth, 4);
  EXPECT_EQ(saved.wDay, 9);
  // 13 comes back as 13, so the picked time goes through the file time without a time zone shift.
  EXPECT_EQ(saved.wHour, 13);
}

TEST_F(DatabasePageTest, ResetToDefaultsPointsAtTheDefaultCatalog) {
  // Both values differ from the defaults, so the reset has something to change and OK answers
  // IDOK; the interval goes from 6 to 3.
  PutString("DBPath", "/elsewhere/catalog");
  PutDWORD("BackupTimeInterval", 6);
  Open<D>(D::kPageId);
  dlg->ResetToDefaults(false);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(StoredText("DBPath"), CGlobalOptions::DefaultCatalogPath());
  EXPECT_EQ(GetDWORD("BackupTimeInterval"), 3u);
}

// The excluded-folders dialog acts on the catalog at once; what it changed marks the page.
TEST_F(DatabasePageTest, TheExcludedFoldersDialogMarksThePageWhenItChangedTheList) {
  // This window is a local while dlg is a fixture member that would outlive it, hence the explicit
  // reset at the end of the test.
  FakeBrowserWindow browser;
  browser.excluded = {"/a", "/b"};
  D* page = Open<D>(D::kPageId, &browser);
  // Queued before the click, because the click does not return until the modal dialog closes; the
  // timer fires inside that dialog's event loop.
  WhenModalOpens<COptionsExclusionListDlg>([](COptionsExclusionListDlg& list) {
    EXPECT_EQ(list.GetListedPaths(), (std::vector<std::string>{"/a", "/b"}));
    // The list opens with its first entry selected, so Remove takes /a and leaves /b.
    Click(&list, COptionsExclusionListDlg::kRemoveId);
    list.OnOK();
  });
  Click(page, D::kExcludedId);
  EXPECT_EQ(browser.excluded, (std::vector<std::string>{"/b"}));
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(Mask(), 0x100u);
  dlg.reset();  // before its parent window goes
}

}  // namespace
}  // namespace app
