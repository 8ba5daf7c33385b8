// The backup wizard through the real browser window over a real catalog, as a user meets it:
// Database > Backup through its pages to the finish page and the backup on disk, Cancel
// pressed while the backup runs, and the reminder when the browser starts two months after
// the last backup, with each of its answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "batch/resize_wizard.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "dialog_script.h"
#include "disc/recording/recorder_devices.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/shell_helpers.h"
#include "frames/db_maintenance.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_disc_dialogs.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/backup/backup_pages.h"
#include "maintenance/commands/backup_reminder_dialog.h"
#include "maintenance/commands/db_maintenance_commands.h"
#include "maintenance/last_backup_time.h"
#include "maintenance_fixture.h"
#include "platform/datetime.h"
#include "qt_environment.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/list_box.h"
#include "ui/help.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using picora::test::PumpUntil;

// Gives the clock in Unix seconds, the unit the reminder test hands to WriteLastBackupTime, so a
// moment in the past is plain subtraction: 62 days ago is this value minus 62 * 86400.
std::int64_t NowSeconds() {
  FILETIME now;
  platform::GetSystemTimeAsFileTime(&now);
  return platform::UnixSecondsFromFileTime(now);
}

// The tests of the backup command keep one order: catalogue pictures, open the browser, install a
// page script with Drive, then run the command. The script has to be in place first, because
// ExecuteCommand does not come back until the modal wizard has closed, and the expectations after
// it read what the script wrote into the test's local variables.
class BackupWizard : public maintenance_test::MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    // The machine's own recorders play no part: a test that wants one puts its own in place.
    disc::SetRecorderScanner([] { return std::vector<disc::RecorderAddress>{}; });
    RegisterDBMaintenance();
    album = root / "Album";
    // Six is also the number OpenBrowser waits for in the album, so the two have to change
    // together.
    pictures = MakePictures(album, 6);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    // The timer stops before anything else. A failed ASSERT can end a test while it still runs,
    // and its script then refers to local variables that no longer exist, so no later turn of the
    // event loop may reach it.
    driver.stop();
    disc::SetPseudoDiscChanger({});
    disc::SetRecorderScanner({});
    // The window goes while the hub, options and colors it was given by address are still there,
    // so this comes before the base fixture is taken down.
    CloseWindow(browser);
    DBMaintenanceMakerSlot() = nullptr;
    MaintenanceFixture::TearDown();
  }
  // `active`: wait for the window to be the active one (a reminder at its start leaves the
  // offscreen platform without an active window).
  void OpenBrowser(bool active = true) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    if (active) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
    }
    browser->BrowsePath(album.string());
    // The list is polled, not read once, so a test goes on only when all the album's pictures are
    // shown.
    ASSERT_TRUE(PumpUntil([&] { return browser->GetFileListController()->GetItemCount(true) == 6; },
                          30000));
  }
  // Sends a state object for the command through the browser and reads back whether it came out
  // enabled; the command itself is not run.
  bool Enabled(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(browser.get());
    return state.IsEnabled();
  }
  // Runs `act` on the running wizard's active page at every turn of the event loop.
  void Drive(const std::function<void(ui::PropertySheet&, ui::PropertyPage&)>& act) {
    // A zero interval makes the timer fire each time the event loop has dealt with its pending
    // events, including the loop of a modal sheet, which is how a script runs while ExecuteCommand
    // blocks.
    driver.setInterval(0);
    // A test may call Drive twice. Without this the first script would stay connected and press
    // buttons in the second wizard as well.
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    // The script is copied into the connection, so the temporary the caller passed may go. What
    // the script itself captured by reference has to live until the timer is stopped.
    QObject::connect(&driver, &QTimer::timeout, [act] {
      batch::CResizePropertySheet* sheet = RunningBackupSheet();
      // The timer already runs before the wizard exists and while it is being built. Such a turn
      // does nothing, and the next one looks again.
      if (!sheet || !sheet->isVisible() || !sheet->GetActivePage()) return;
      act(*sheet, *sheet->GetActivePage());
    });
    driver.start();
  }

  app::COptions options{"Software\\PicoraTest\\BackupWindow"};
  app::CPicoraColorManager colors;
  // Declared after options and colors, so it is destroyed before the objects it points to.
  std::unique_ptr<CBrowser> browser;
  QTimer driver;
  fs::path album;
  std::vector<fs::path> pictures;
};

// The second half builds on the first: the unit written for the new set is what makes the update
// choice available and what the update page shows.
TEST_F(BackupWizard, DatabaseBackupThroughEveryPageToTheFinish) {
  Catalogue(pictures);
  OpenBrowser();
  for (UINT offered : {DATABASE_BACKUP, DATABASE_CONVERTDATABASE})
    EXPECT_TRUE(Enabled(offered)) << offered;

  std::vector<UINT> visited;
  std::string size, finishText, finishName;
  bool headerHidden = false, updateOffered = true;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    const UINT id = page.GetTemplate().id;
    // The script meets the same page on many turns, so an ID is added only when it differs from
    // the last one. Turns on 6015, 6015, 6177 leave {6015, 6177}, while a step back to an earlier
    // page would still show up.
    if (visited.empty() || visited.back() != id) visited.push_back(id);
    switch (id) {
      case CBackupWelcomePage::kTemplateId:
        headerHidden = !sheet.IsHeaderShown();
        updateOffered = page.GetDlgItem(CBackupWelcomePage::kUpdateRadio)->isEnabled();
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupTypePage::kTemplateId:
        // A click toggles a check box, so the page has to be left in the same turn; a second turn
        // here would clear the choice again. The click takes effect at once, which lets the next
        // lines test the controls that depend on it.
        static_cast<QAbstractButton*>(page.GetDlgItem(CBackupTypePage::kFilesCheck))->click();
        EXPECT_TRUE(page.GetDlgItem(CBackupTypePage::kImages)->isEnabled());
        EXPECT_FALSE(page.GetDlgItem(CBackupTypePage::kFolderEdit)->isEnabled());
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupLocationPage::kTemplateId:
        page.SetDlgItemText(CBackupLocationPage::kNameEdit, "Album backup");
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupSummaryPage::kTemplateId:
        size = page.GetDlgItemText(CBackupSummaryPage::kSize);
        // The size field is empty until the amount has been worked out. The turn then ends without
        // pressing anything, and a later one finds the text.
        if (!size.empty()) sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupFinishPage::kTemplateId:
        finishText = page.GetDlgItemText(CBackupFinishPage::kMessage);
        finishName = page.GetDlgItemText(CBackupFinishPage::kName);
        EXPECT_FALSE(sheet.GetButton(ui::IDCANCEL)->isEnabled());
        sheet.PressButton(ui::PSBTN_FINISH);
        break;
      // The progress page lands here. Its ID is recorded above, but no button is pressed, since
      // the wizard moves on to the finish page by itself when the backup is done.
      default:
        break;
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_BACKUP));
  driver.stop();
  // In order: welcome, type, location, summary, progress, finish.
  EXPECT_EQ(visited, (std::vector<UINT>{6015, 6177, 6179, 6182, 6183, 6184}));
  EXPECT_TRUE(headerHidden);
  EXPECT_FALSE(updateOffered) << "no set to update yet";
  // Only the unit is fixed here; the amount depends on the size of the generated pictures.
  EXPECT_EQ(size.substr(size.size() - 3), " MB");
  EXPECT_EQ(finishText, resources::LoadString(11429));
  EXPECT_EQ(finishName, "Album backup");

  // The backup beside the catalog folder, as the default location proposed.
  const std::vector<catalog::CDBBackupRec> units = Units();
  ASSERT_EQ(units.size(), 1u);
  const fs::path unit = units[0].location;
  // The first parent_path only drops a closing slash and the second goes up one level: /x/Catalog/
  // becomes /x/Catalog, then /x, and the unit is expected in a folder under /x/PicoraBK.
  EXPECT_EQ(unit.parent_path(), fs::path(catalogFolder).parent_path().parent_path() / "PicoraBK");
  EXPECT_EQ(units[0].setName, "Album backup");
  EXPECT_TRUE(fs::is_regular_file(unit / BackupEngine::kArchiveName));
  catalog::CDBBackupRec read;
  EXPECT_EQ(ReadDescriptorFile((unit / kDescriptorName).string(), read), 1);
  EXPECT_EQ(read.unitId, units[0].unitId);
  // The backup repeats each picture's whole path below the unit. relative_path takes off the
  // leading slash; joining an absolute path would give that path itself, and the picture would be
  // compared with itself.
  for (const fs::path& p : pictures)
    EXPECT_EQ(maintenance_test::Bytes(unit / p.relative_path()), maintenance_test::Bytes(p)) << p;

  // A second backup updates this one: the update page shows the set, the summary follows.
  const fs::path added = MakePictures(album, 1, 6).front();
  Catalogue({added});
  visited.clear();
  std::string setName, location, thumbnails, types, scope;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    const UINT id = page.GetTemplate().id;
    if (visited.empty() || visited.back() != id) visited.push_back(id);
    switch (id) {
      case CBackupWelcomePage::kTemplateId:
        updateOffered = page.GetDlgItem(CBackupWelcomePage::kUpdateRadio)->isEnabled();
        static_cast<QAbstractButton*>(page.GetDlgItem(CBackupWelcomePage::kUpdateRadio))->click();
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupUpdatePage::kTemplateId: {
        auto* combo = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(CBackupUpdatePage::kSetCombo));
        // A control of another type gives an empty name, which fails the comparison after the run
        // instead of crashing inside the event loop.
        setName = combo ? combo->GetLBText(combo->GetCurSel()) : "";
        location = page.GetDlgItemText(CBackupUpdatePage::kLocation);
        thumbnails = page.GetDlgItemText(CBackupUpdatePage::kThumbnails);
        types = page.GetDlgItemText(CBackupUpdatePage::kFileTypes);
        scope = page.GetDlgItemText(CBackupUpdatePage::kScope);
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      }
      case CBackupSummaryPage::kTemplateId:
        if (!page.GetDlgItemText(CBackupSummaryPage::kSize).empty())
          sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupFinishPage::kTemplateId:
        sheet.PressButton(ui::PSBTN_FINISH);
        break;
      default:
        break;
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_BACKUP));
  driver.stop();
  EXPECT_TRUE(updateOffered);
  // The update page 6303 stands in for the type and location pages, as an existing set already
  // settles both.
  EXPECT_EQ(visited, (std::vector<UINT>{6015, 6303, 6182, 6183, 6184}));
  EXPECT_EQ(setName, "Album backup");
  EXPECT_EQ(location, unit.parent_path().string()) << "the folder that holds the set's units";
  EXPECT_EQ(thumbnails, resources::LoadString(6211));
  EXPECT_EQ(types, resources::LoadString(6311));
  EXPECT_EQ(scope, resources::LoadString(6248));
  const std::vector<catalog::CDBBackupRec> after = Units();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].setId, after[0].setId);
  const std::map<std::string, std::string> rows = UnitFiles(after[1].unitId);
  ASSERT_EQ(rows.size(), 1u) << "only the new picture";
  EXPECT_EQ(rows.begin()->first, added.string());
}

TEST_F(BackupWizard, ABackupToTwoDiscsThroughTheWriterAndItsWritePage) {
  // Pictures of more than a megabyte each: two small discs' worth.
  std::vector<fs::path> big = MakePictures(home / "Pictures" / "Trip", 16);
  // Sixteen files grown by 1,200,000 bytes each come to more than 19 MB. The zeros are appended,
  // so the picture data at the front stays as it was.
  for (const fs::path& p : big)
    std::ofstream(p, std::ios::binary | std::ios::app) << std::string(1200000, '\0');
  Catalogue(big);
  Catalogue(pictures);
  const fs::path drive = root / "drive.iso";
  // The path is captured by value because the scanner stays installed until TearDown, after this
  // test's local variables have gone.
  disc::SetRecorderScanner([drive] {
    return std::vector<disc::RecorderAddress>{{"stdio:" + drive.string(), "Test Writer", 12500}};
  });
  std::vector<fs::path> ejected;
  // Plays the person changing discs: the written image is moved aside under the next number and an
  // empty file takes its place as the blank disc. The number comes from the count so far, so the
  // first call makes disc1.iso and the second disc2.iso. The last disc is taken out too, which is
  // why two discs give two calls.
  disc::SetPseudoDiscChanger([&](const std::string&) {
    ejected.push_back(root / ("disc" + std::to_string(ejected.size() + 1) + ".iso"));
    fs::rename(drive, ejected.back());
    std::ofstream(drive, std::ios::binary).flush();
  });
  OpenBrowser();

  std::vector<UINT> visited;
  std::string writerRow, speed;
  bool finaliseOffered = false;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    const UINT id = page.GetTemplate().id;
    if (visited.empty() || visited.back() != id) visited.push_back(id);
    switch (id) {
      case CBackupWelcomePage::kTemplateId:
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupTypePage::kTemplateId:
        static_cast<QAbstractButton*>(page.GetDlgItem(CBackupTypePage::kFilesCheck))->click();
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupLocationPage::kTemplateId: {
        auto* list = dynamic_cast<ui::ListBox*>(page.GetDlgItem(CBackupLocationPage::kList));
        ASSERT_GE(list->GetCount(), 2);
        writerRow = list->GetText(0);
        EXPECT_NE(list->GetItemData(0), 0u) << "the writer comes first";
        EXPECT_EQ(list->GetItemData(list->GetCount() - 1), 0u) << "then the folder";
        // The chosen row decides the route: with the writer selected, the write page comes between
        // summary and progress.
        list->SetCurSel(0);
        page.SetDlgItemText(CBackupLocationPage::kNameEdit, "Trips");
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      }
      case CBackupSummaryPage::kTemplateId:
        if (!page.GetDlgItemText(CBackupSummaryPage::kSize).empty())
          sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CBackupWritePage::kTemplateId: {
        auto* combo = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(CBackupWritePage::kSpeedCombo));
        if (!combo || combo->GetCount() == 0) break;  // the writer is still being prepared
        speed = combo->GetLBText(combo->GetCurSel());
        finaliseOffered = page.GetDlgItem(CBackupWritePage::kFinalizeCheck)->isEnabled();
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      }
      case CBackupFinishPage::kTemplateId:
        sheet.PressButton(ui::PSBTN_FINISH);
        break;
      default:
        break;
    }
  });
  // The name reminders come while the backup runs, over the wizard's own modal sheet.
  std::vector<std::string> reminded;
  picora::test::DialogScript script;
  // The type is spelled out because the function queues itself again by name, which a lambda held
  // in an auto variable could not do.
  std::function<void(QWidget*)> answer = [&](QWidget* modal) {
    auto* dialog = dynamic_cast<CNameDiscReminderDlg*>(modal);
    if (!dialog) {
      script.Then(answer);  // the sheet: the step waits for the next dialog
      return;
    }
    reminded.push_back(dialog->GetDlgItemText(CNameDiscReminderDlg::kName));
    dialog->EndDialog(ui::IDOK);
    // Two reminders are expected, one for each disc, so nothing more is queued after the second.
    if (reminded.size() < 2) script.Then(answer);
  };
  script.Then(answer);
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_BACKUP));
  driver.stop();
  EXPECT_EQ(visited, (std::vector<UINT>{6015, 6177, 6179, 6182, 6181, 6183, 6184}));
  EXPECT_NE(writerRow.find("Test Writer"), std::string::npos) << writerRow;
  EXPECT_NE(writerRow.find(resources::LoadString(11425)), std::string::npos) << writerRow;
  // Single CD speed is 150 KB/s, and 80 * 150 = 12000.
  EXPECT_EQ(speed, "80x (12000 KB/s)");
  EXPECT_TRUE(finaliseOffered) << "a CD may stay open";
  EXPECT_EQ(reminded, (std::vector<std::string>{"Trips", "Trips(2)"}));
  ASSERT_EQ(ejected.size(), 2u);

  // Both discs read back: every picture on one of them, the master descriptor on the last.
  std::multiset<std::string> onDiscs;
  for (const fs::path& disc : ejected) {
    std::istringstream lines(maintenance_test::Shell(
        "xorriso -indev '" + disc.string() + "' -find / -type f -name '*.jpg' 2>/dev/null"));
    // The listing gives each path between quotes, which are cut off here: '/a.jpg' becomes /a.jpg.
    // Lines too short to hold a quoted path are passed over.
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 2) onDiscs.insert(line.substr(1, line.size() - 2));
  }
  EXPECT_EQ(onDiscs.size(), big.size() + pictures.size()) << ::testing::PrintToString(onDiscs);
  for (const fs::path& p : big)
    EXPECT_EQ(std::count_if(onDiscs.begin(), onDiscs.end(),
                            [&](const std::string& f) {
                              return f.ends_with("/Pictures/Trip/" + p.filename().string());
                            }),
              1)
        << p;
  const std::vector<catalog::CDBBackupRec> units = Units();
  ASSERT_EQ(units.size(), 2u);
  // The two units are separate rows, tied together as one backup by a shared span that is not
  // zero.
  EXPECT_EQ(units[0].span, units[1].span);
  EXPECT_NE(units[0].span, 0);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(BackupWizard, CancelWhileTheBackupRunsEndsTheWizardWithoutABackup) {
  Catalogue(pictures);
  OpenBrowser();
  const fs::path parent = fs::path(catalogFolder).parent_path().parent_path() / "PicoraBK";
  // A folder picker answers folders that are there.
  fs::create_directories(parent);
  // Taken after the folder has been created, so the comparison at the end is about its contents
  // alone.
  const std::set<std::string> before = Entries(parent);
  // A time that was never stored counts as 0 both here and at the end, so the test works with or
  // without a value in the registry.
  std::int64_t lastBefore = 0;
  if (!ReadLastBackupTime(app::kRegistryRoot, lastBefore)) lastBefore = 0;
  std::vector<UINT> visited;
  bool pressed = false, helped = false, browsed = false;
  const fs::path other = root / "Elsewhere";
  fs::create_directories(other);
  std::vector<std::string> locations;
  int selected = -1;
  std::vector<std::string> help;
  const ui::HelpHandler previousHelp =
      ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
        help.push_back(file + " " + std::to_string(command) + " " + std::to_string(data));
        return true;
      });
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    const UINT id = page.GetTemplate().id;
    if (visited.empty() || visited.back() != id) visited.push_back(id);
    if (id == CBackupWelcomePage::kTemplateId) {
      if (!helped) {
        helped = true;
        sheet.GetButton(ui::IDHELP)->click();
      }
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (id == CBackupLocationPage::kTemplateId) {
      if (!browsed) {
        browsed = true;
        // A folder listed already is selected again; a new one goes first.
        auto* list = dynamic_cast<ui::ListBox*>(page.GetDlgItem(CBackupLocationPage::kList));
        const std::string listed = list->GetText(0);
        auto* browse = static_cast<QAbstractButton*>(page.GetDlgItem(CBackupLocationPage::kBrowse));
        // The first answer is already in the list and only selects its row; the second is new and
        // goes to the top. The list then starts with Elsewhere, ends with PicoraBK, and has row 0
        // selected, so the cancelled backup is aimed at Elsewhere.
        for (const std::string& answer : {listed, other.string()}) {
          foundation::SetFolderPickerHook([answer](const std::string&) { return answer; });
          browse->click();
        }
        foundation::SetFolderPickerHook(nullptr);
        locations = {list->GetText(0), list->GetText(list->GetCount() - 1)};
        selected = list->GetCurSel();
      }
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (id == CBackupTypePage::kTemplateId) {
      static_cast<QAbstractButton*>(page.GetDlgItem(CBackupTypePage::kFilesCheck))->click();
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (id == CBackupSummaryPage::kTemplateId) {
      if (!page.GetDlgItemText(CBackupSummaryPage::kSize).empty())
        sheet.PressButton(ui::PSBTN_NEXT);
    } else if (auto* progress = dynamic_cast<CBackupProgressPage*>(&page);
               progress && progress->IsRunning() && !pressed) {
      // The flag is set before the click, because a message box opened by Cancel would run its own
      // event loop, and the script would otherwise press the button again from there.
      pressed = true;
      sheet.GetButton(ui::IDCANCEL)->click();
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_BACKUP));
  driver.stop();
  ui::SetHelpHandler(previousHelp);
  EXPECT_TRUE(pressed);
  // The list ends with the progress page: after Cancel the finish page 6184 is not shown.
  EXPECT_EQ(visited, (std::vector<UINT>{6015, 6177, 6179, 6182, 6183}));
  EXPECT_EQ(help, std::vector<std::string>{"Picora7.chm 15 4300"});
  EXPECT_TRUE(Boxed(11423));
  EXPECT_EQ(locations, (std::vector<std::string>{other.string(), (parent).string()}));
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(Entries(other).empty()) << "the cancelled backup left nothing there";
  EXPECT_TRUE(Units().empty());
  EXPECT_EQ(Entries(parent), before) << "the backup folder went again";
  std::int64_t last = 0;
  EXPECT_EQ(ReadLastBackupTime(app::kRegistryRoot, last) ? last : 0, lastBefore)
      << "only a backup made counts";
}

TEST_F(BackupWizard, TheReminderAtStartTwoMonthsAfterTheLastBackup) {
  struct Case {
    const char* what;
    UINT radio;
    bool doNotRemind;
    bool wizard;      // the wizard opens
    int optionAfter;  // the reminder's display option afterwards
  };
  const Case cases[] = {
      {"later", CBackupReminderDlg::kNoRadio, false, false, 1},
      {"later, and never again", CBackupReminderDlg::kNoRadio, true, false, 0},
      {"now", CBackupReminderDlg::kYesRadio, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 62 days is as long as any two neighbouring months can be, July and August for example, so
    // two months have passed whatever the date of the run.
    const std::int64_t twoMonthsAgo = NowSeconds() - 62 * 86400;
    WriteLastBackupTime(app::kRegistryRoot, twoMonthsAgo);
    options.GetDisplayOptions().Access()->showBackupReminder = 1;
    bool reminded = false, wizardShown = false;
    // Drive acts only on a running wizard, while the reminder comes before one exists, so this
    // test has a timer of its own that can answer both.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* dialog = dynamic_cast<CBackupReminderDlg*>(QApplication::activeModalWidget())) {
        reminded = true;
        // OK comes last because it closes the dialog; the radio button and the check box have to
        // be set by then.
        static_cast<QAbstractButton*>(dialog->GetDlgItem(c.radio))->click();
        if (c.doNotRemind)
          static_cast<QAbstractButton*>(dialog->GetDlgItem(CBackupReminderDlg::kDoNotRemind))
              ->click();
        static_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
      } else if (batch::CResizePropertySheet* sheet = RunningBackupSheet();
                 sheet && sheet->isVisible()) {
        wizardShown = true;
        // The wizard is cancelled, so no backup is made and the newer time found below can come
        // only from the reminder having been answered.
        sheet->PressButton(ui::PSBTN_CANCEL);
      }
    });
    answer.start();
    OpenBrowser(false);
    // In the cases without a wizard the wait ends with the reminder alone; waiting for a sheet
    // that is not due would run into the time limit.
    ASSERT_TRUE(PumpUntil([&] { return reminded && (!c.wizard || wizardShown); }, 30000));
    answer.stop();
    EXPECT_EQ(wizardShown, c.wizard);
    EXPECT_EQ(options.GetDisplayOptions().Access()->showBackupReminder, c.optionAfter);
    std::int64_t stored = 0;
    ASSERT_TRUE(ReadLastBackupTime(app::kRegistryRoot, stored));
    EXPECT_GT(stored, twoMonthsAgo) << "asked now: the next reminder counts from here";
    CloseWindow(browser);
  }
}

}  // namespace
