// The restore wizard through the real browser window over a real catalog and a real backup
// made by the backup's own run, as a user meets it: Database > Restore, the set and date
// chosen, the question answered, the progress, the finish page with its link to the error
// log, and the message that the program starts again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "batch/resize_wizard.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/hyperlink_wnd.h"
#include "foundation/controls/my_hyperlink.h"
#include "frames/db_maintenance.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/commands/db_maintenance_commands.h"
#include "maintenance/restore/restore_engine.h"
#include "maintenance/restore/restore_pages.h"
#include "maintenance_fixture.h"
#include "qt_environment.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/static.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::Bytes;
using maintenance_test::RecordingProgress;
using picora::test::PumpUntil;

// Stands in for the program's window host and only records what a finished restore asks of it, the
// restart flag and the number of closes, so a test can read both once the command has returned.
class RestartHost : public picora::test::WindowHostDouble {
 public:
  void SetRestartOnExit(bool on) override { restart = on; }
  void CloseMainWindow() override { ++closes; }
  bool restart = false;
  int closes = 0;
};

// Takes the links the program opens instead of the desktop.
struct OpenedUrls {
  OpenedUrls() {
    // The hook holds `this`, so the object has to stay in scope for as long as the wizard can open
    // a link.
    previous = foundation::SetOpenUrlHook([this](const std::string& url) { paths.push_back(url); });
  }
  // Putting the earlier hook back here also covers a test that returns early from a failed ASSERT.
  ~OpenedUrls() { foundation::SetOpenUrlHook(previous); }
  std::vector<std::string> paths;
  foundation::OpenUrlHook previous;
};

class RestoreWizard : public maintenance_test::MaintenanceFixture {
 protected:
  // The base fixture comes first because it prepares the folders and the catalog. The options are
  // changed before OpenBrowser, which hands the window a pointer to them.
  void SetUp() override {
    MaintenanceFixture::SetUp();
    RegisterDBMaintenance();
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    // The question before the catalog is replaced is answered Yes; every box is noted.
    previousBox = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      // The low four bits of a Win32 box type hold the button set and the bits above them the
      // icon: a Yes/No question with a question mark is 0x24, and 0x24 & 0xF leaves 4, MB_YESNO.
      // Comparing the whole value would miss it.
      return (r.type & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
  }
  // The order matters: the timer stops first so that no tick meets a closing window, and the
  // window closes while the message hook still answers, so a box shown then cannot wait for a
  // user. The base fixture goes last, after everything built on it.
  void TearDown() override {
    driver.stop();
    CloseWindow(browser);
    ui::SetMessageBoxHook(previousBox);
    ui::SetFileDialogHook(nullptr);
    DBMaintenanceMakerSlot() = nullptr;
    MaintenanceFixture::TearDown();
  }
  // `count` is the number of items the folder should list, so pictures deleted beforehand are
  // subtracted by the caller. The ASSERTs leave only this helper: after a failure the test that
  // called it still goes on.
  void OpenBrowser(const fs::path& folder, int count) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
    browser->BrowsePath(folder.string());
    // The list fills while events are pumped, so the count is polled for up to 30 seconds instead
    // of being read once.
    ASSERT_TRUE(PumpUntil(
        [&] { return browser->GetFileListController()->GetItemCount(true) == count; }, 30000));
  }
  // A full backup of the catalogued pictures, files and all thumbnails, by the backup's run.
  CDBBackupRec BackUp(const fs::path& target, const std::string& name) {
    BackupEngine engine;
    EXPECT_TRUE(engine.Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
    BackupTypeChoices c;
    c.backUpFiles = true;
    c.thumbnails = 2;
    c.images = true;
    engine.BuildNewSet(c);
    fs::create_directories(target);
    const BackupLocationEntry place{target.string(), 0};
    // The two calls report success differently: 0 from ApplyLocation, 1 from RunBackup. If the run
    // fails, the texts of the boxes shown so far are printed with it.
    EXPECT_EQ(engine.ApplyLocation(&place, name), 0);
    RecordingProgress progress;
    EXPECT_EQ(engine.RunBackup(progress), 1) << ::testing::PrintToString(boxes);
    return engine.CurrentSet();
  }
  bool Enabled(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(browser.get());
    return state.IsEnabled();
  }
  // The wizard is modal: the call that opens it returns only when it has closed, so the test acts
  // from a timer inside the wizard's own event loop. With interval 0, `act` runs again and again
  // on the same page, so whatever must happen once needs a flag in the caller. `act` usually
  // refers to the test's locals, which is why each test stops the driver right after the wizard
  // returns.
  void Drive(const std::function<void(ui::PropertySheet&, ui::PropertyPage&)>& act) {
    driver.setInterval(0);
    // Drops the action of an earlier call; otherwise a second Drive in one test would run both on
    // every tick.
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [act] {
      batch::CResizePropertySheet* sheet = RunningRestoreSheet();
      // Ticks that come before the sheet is shown, or after it has gone, do nothing.
      if (!sheet || !sheet->isVisible() || !sheet->GetActivePage()) return;
      act(*sheet, *sheet->GetActivePage());
    });
    driver.start();
  }
  // A control that is missing or is no combo box gives an empty list, so the test fails on a
  // comparison and not on a null pointer.
  static std::vector<std::string> Entries(ui::PropertyPage& page, UINT combo) {
    std::vector<std::string> out;
    if (auto* box = dynamic_cast<ui::ComboBox*>(page.GetDlgItem(combo)))
      for (int i = 0; i < box->GetCount(); ++i) out.push_back(box->GetLBText(i));
    return out;
  }
  // isHidden() tells whether the control itself was hidden, whereas isVisible() would also be
  // false when only its parent is not on screen. A missing control counts as not visible.
  static bool Visible(ui::PropertyPage& page, UINT id) {
    QWidget* w = page.GetDlgItem(id);
    return w && !w->isHidden();
  }

  app::COptions options{"Software\\PicoraTest\\RestoreWindow"};
  app::CPicoraColorManager colors;
  RestartHost host;
  // Declared after the options, colours and host it points to, so it is destroyed before them.
  std::unique_ptr<CBrowser> browser;
  QTimer driver;
  ui::MessageBoxHook previousBox;
};

// Two sets are made at different times and the older one is restored, so the result shows which
// was used: the lost and the changed picture must both return, and the catalog must no longer know
// the later set.
TEST_F(RestoreWizard, DatabaseRestoreOfAChosenSetAndDateThenTheRestart) {
  const fs::path album = root / "Album";
  std::vector<fs::path> pictures = MakePictures(album, 8);
  Catalogue(pictures);
  std::map<fs::path, std::string> before;
  for (const fs::path& p : pictures) before[p] = Bytes(p);
  const CDBBackupRec first = BackUp(root / "backups", "Album");
  // Later: a picture lost, one changed, a second unit of another set.
  fs::remove(pictures[0]);
  std::ofstream(pictures[1], std::ios::binary) << "changed";
  BackUp(root / "later", "Later");
  OpenBrowser(album, 7);
  EXPECT_TRUE(Enabled(DATABASE_RESTORE));

  std::vector<UINT> visited;
  std::vector<std::string> names, dates, rows;
  std::string location, question;
  bool listChoice = false, searchDisabled = false, nameHidden = false, cancelOff = false;
  bool chose = false;
  std::map<int, int> icons;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    const UINT id = page.GetTemplate().id;
    // Ticks repeat on a page, so an id is noted only when it differs from the last: 6186, 6186,
    // 6187 is kept as 6186, 6187. Going back to a page would add it again and fail the comparison.
    if (visited.empty() || visited.back() != id) visited.push_back(id);
    switch (id) {
      case CRestoreWelcomePage::kTemplateId:
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CRestoreOptionPage::kTemplateId: {
        // The first tick reads the page's initial state before changing the choice; later ticks
        // only press Next.
        if (!chose) {
          chose = true;
          names = Entries(page, CRestoreOptionPage::kNameCombo);
          listChoice = page.IsDlgButtonChecked(CRestoreOptionPage::kListRadio) == 1;
          searchDisabled = !page.GetDlgItem(CRestoreOptionPage::kSearch)->isEnabled();
          nameHidden = !Visible(page, CRestoreOptionPage::kName);
          // The older set is chosen by name: its dates and its folder show.
          auto* combo =
              dynamic_cast<ui::ComboBox*>(page.GetDlgItem(CRestoreOptionPage::kNameCombo));
          // As the user picks it: the page hears of the change.
          for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetLBText(i) == "Album") static_cast<QComboBox*>(combo)->setCurrentIndex(i);
          // Read in the same tick as the choice, so the page has to refill its dates and folder
          // before setCurrentIndex returns.
          dates = Entries(page, CRestoreOptionPage::kDateCombo);
          location = page.GetDlgItemText(CRestoreOptionPage::kLocation);
        }
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      }
      case CRestoreProgressPage::kTemplateId:
        // Taken once, while the restore is under way; if no row label is shown yet, the next tick
        // tries again.
        if (rows.empty())
          for (UINT label : CRestoreProgressPage::kRowLabels)
            if (Visible(page, label)) rows.push_back(page.GetDlgItemText(label));
        break;
      case CRestoreFinishPage::kTemplateId:
        question = page.GetDlgItemText(CRestoreFinishPage::kMessage);
        cancelOff = !sheet.GetButton(ui::IDCANCEL)->isEnabled();
        // Page 2, counted from 0, is the progress page. Its icons are read from the finish page
        // because only then has each step reached its final state.
        for (int icon : RestoreEngine::kRowIcons)
          if (auto* w = sheet.GetPage(2)->GetDlgItem(UINT(icon)))
            icons[icon] = w->property("stepIcon").toInt();
        EXPECT_FALSE(Visible(page, CRestoreFinishPage::kLogLink));
        sheet.PressButton(ui::PSBTN_FINISH);
        break;
      default:
        break;
    }
  });
  // Blocks until the wizard has closed, so the values collected by the action are complete when
  // they are checked below.
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_RESTORE));
  driver.stop();
  EXPECT_EQ(visited, (std::vector<UINT>{6186, 6187, 6188, 6189}));
  EXPECT_EQ(names, (std::vector<std::string>{"Later", "Album"})) << "newest set first";
  EXPECT_TRUE(listChoice);
  EXPECT_TRUE(searchDisabled);
  EXPECT_TRUE(nameHidden);
  EXPECT_EQ(dates.size(), 1u);
  EXPECT_EQ(location, first.location);
  EXPECT_EQ(rows,
            (std::vector<std::string>{resources::LoadString(6217), resources::LoadString(6215),
                                      resources::LoadString(6099), resources::LoadString(6219)}));
  EXPECT_EQ(question, resources::LoadString(11426));
  EXPECT_TRUE(cancelOff);
  for (int icon : RestoreEngine::kRowIcons) EXPECT_EQ(icons[icon], kIconDone) << icon;
  EXPECT_TRUE(Boxed(RestoreEngine::kStringReplaceCatalog)) << "asked before replacing";
  // The files are back, and the program starts again on the restored catalog.
  for (const auto& [path, bytes] : before) EXPECT_EQ(Bytes(path), bytes) << path;
  EXPECT_TRUE(Boxed(767));
  EXPECT_TRUE(host.restart);
  EXPECT_EQ(host.closes, 1);
  // Opens the catalog afresh from its folder, so the count comes from the restored data and not
  // from the browser's view. Two units were recorded before the restore; the older backup holds
  // only its own.
  catalog::CLocalDatabase db(catalogFolder);
  std::vector<CDBBackupRec> units;
  ASSERT_EQ(catalog::DBGetBackupList(&db, &units), catalog::kClientOk);
  EXPECT_EQ(units.size(), 1u) << "the catalog as the first backup left it";
}

// One picture is missing both from the album and from the backup, so it cannot return. The restore
// must still finish and ask for the restart, with the loss reported in the log.
TEST_F(RestoreWizard, ABrowsedMovedBackupWithALostCopyEndsWithTheErrorLog) {
  const fs::path album = root / "Album";
  std::vector<fs::path> pictures = MakePictures(album, 5);
  Catalogue(pictures);
  const CDBBackupRec unit = BackUp(root / "backups", "Album");
  // The backup moved elsewhere and one of its copies lost.
  const fs::path moved = root / "moved";
  fs::rename(root / "backups", moved);
  // Only the parent folder was renamed; the unit's folder keeps its name, so the last part of the
  // recorded location is looked up under the new parent.
  const fs::path folder = moved / fs::path(unit.location).filename();
  // The backup repeats a picture's full path below its folder. relative_path() drops the leading
  // slash; without that, joining an absolute path would discard `folder` and point at the original
  // picture.
  const fs::path lost = folder / pictures[2].relative_path();
  ASSERT_TRUE(fs::remove(lost));
  fs::remove(pictures[2]);
  OpenBrowser(album, 4);

  int dialogs = 0;
  ui::SetFileDialogHook([&](const ui::FileDialogRequest& r) {
    ui::FileDialogAnswer a;
    // The first search is cancelled; the second finds the moved descriptor.
    if (dialogs++ == 0 || r.filters.empty() ||
        r.filters[0].patterns != std::vector<std::string>{"*.bkup"})
      return a;
    a.result = ui::IDOK;
    a.paths = {(folder / "Picora.bkup").string()};
    return a;
  });
  OpenedUrls opened;
  bool browsed = false, linkShown = false;
  int clicks = 0, nexts = 0;
  bool detailsHiddenAfterCancel = false, nextOffAfterCancel = false, nameShown = false;
  std::string shownLocation, finishText;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    switch (page.GetTemplate().id) {
      case CRestoreWelcomePage::kTemplateId:
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CRestoreOptionPage::kTemplateId:
        if (!browsed) {
          browsed = true;
          // The dialog hook answers within click(), so the page can be read on the lines that
          // follow each search.
          static_cast<QAbstractButton*>(page.GetDlgItem(CRestoreOptionPage::kBrowseRadio))->click();
          auto* search =
              static_cast<QAbstractButton*>(page.GetDlgItem(CRestoreOptionPage::kSearch));
          search->click();
          detailsHiddenAfterCancel = !Visible(page, CRestoreOptionPage::kLocation);
          nextOffAfterCancel = !sheet.GetButton(ui::ID_WIZNEXT)->isEnabled();
          search->click();
          nameShown = Visible(page, CRestoreOptionPage::kName);
          shownLocation = page.GetDlgItemText(CRestoreOptionPage::kLocation);
        }
        // A choice the page refuses keeps it: the test ends instead of asking forever.
        sheet.PressButton(++nexts < 50 ? ui::PSBTN_NEXT : ui::PSBTN_CANCEL);
        break;
      case CRestoreFinishPage::kTemplateId: {
        finishText = page.GetDlgItemText(CRestoreFinishPage::kMessage);
        linkShown = Visible(page, CRestoreFinishPage::kLogLink);
        auto* link =
            dynamic_cast<foundation::HyperLinkWnd*>(page.GetDlgItem(CRestoreFinishPage::kLogLink));
        // The link takes a click once it has been laid out and drawn; a bounded number of
        // tries, then the page is finished whatever happened.
        if (link && opened.paths.empty() && ++clicks < 500) {
          // The click aims at the middle of the drawn text, not of the control, which may be
          // larger than its text.
          const RECT r = link->TextRect();
          QTest::mouseClick(link, Qt::LeftButton, {},
                            QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
        // Looked at again in the same tick, so a click that opened the log finishes the page at
        // once. A missing link finishes it too, and the test then fails on its checks instead of
        // hanging.
        if (!opened.paths.empty() || !link || clicks >= 500) sheet.PressButton(ui::PSBTN_FINISH);
        break;
      }
      default:
        break;
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_RESTORE));
  driver.stop();
  EXPECT_EQ(dialogs, 2);
  EXPECT_TRUE(Boxed(RestoreEngine::kStringUnreadableDescriptor)) << "the cancelled search";
  EXPECT_TRUE(detailsHiddenAfterCancel);
  EXPECT_TRUE(nextOffAfterCancel);
  EXPECT_TRUE(nameShown);
  EXPECT_EQ(shownLocation, folder.string());
  EXPECT_EQ(finishText, resources::LoadString(11465));
  EXPECT_TRUE(linkShown);
  ASSERT_EQ(opened.paths.size(), 1u);
  // The log names the copy that could not be put back, and only that one.
  const std::string log = Bytes(opened.paths[0]);
  EXPECT_NE(log.find(pictures[2].string()), std::string::npos) << log;
  // All pictures but index 2, the lost one.
  for (const fs::path& p : {pictures[0], pictures[1], pictures[3], pictures[4]})
    EXPECT_EQ(log.find(p.string()), std::string::npos) << p;
  EXPECT_FALSE(fs::exists(pictures[2]));
  EXPECT_TRUE(host.restart);
  fs::remove(opened.paths[0]);
}

// Runs the command object directly, with no browser and no parent window, since an empty catalog
// needs neither.
TEST_F(RestoreWizard, ACatalogWithoutBackupsStartsOnTheBrowseChoice) {
  bool listOff = false, browseOn = false, detailsHidden = false, nextOff = false;
  bool seen = false;
  std::vector<std::string> help;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    if (page.GetTemplate().id == CRestoreWelcomePage::kTemplateId) {
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (page.GetTemplate().id == CRestoreOptionPage::kTemplateId && !seen) {
      seen = true;
      listOff = !page.GetDlgItem(CRestoreOptionPage::kListRadio)->isEnabled();
      browseOn = page.IsDlgButtonChecked(CRestoreOptionPage::kBrowseRadio) == 1 &&
                 page.GetDlgItem(CRestoreOptionPage::kSearch)->isEnabled();
      detailsHidden = !Visible(page, CRestoreOptionPage::kLocation) &&
                      !Visible(page, CRestoreOptionPage::kThumbnails);
      nextOff = !sheet.GetButton(ui::ID_WIZNEXT)->isEnabled();
      sheet.GetButton(ui::IDHELP)->click();
      sheet.PressButton(ui::PSBTN_CANCEL);
    }
  });
  maintenance::DBMaintenanceCommands commands(catalogFolder, app::kRegistryRoot);
  commands.SetHelpCallback([&](QWidget*, UINT command, std::uintptr_t data) {
    // One entry is added per call, so the comparison below checks both numbers and also that help
    // was asked for exactly once.
    help.push_back(std::to_string(command) + " " + std::to_string(data));
  });
  EXPECT_FALSE(commands.RunRestoreWizard(nullptr));
  driver.stop();
  EXPECT_FALSE(commands.Succeeded());
  EXPECT_TRUE(seen);
  EXPECT_TRUE(listOff);
  EXPECT_TRUE(browseOn);
  EXPECT_TRUE(detailsHidden);
  EXPECT_TRUE(nextOff);
  EXPECT_EQ(help, std::vector<std::string>{"15 4400"});
  // A wizard cancelled before its progress page must leave no working folder two levels above the
  // catalog.
  EXPECT_FALSE(fs::exists(fs::path(catalogFolder).parent_path().parent_path() / "Restore"));
}

TEST_F(RestoreWizard, CancelWhileTheRestoreRunsLeavesTheOpenCatalog) {
  const fs::path album = root / "Album";
  std::vector<fs::path> pictures = MakePictures(album, 6);
  Catalogue(pictures);
  BackUp(root / "backups", "Album");
  fs::remove(pictures[0]);
  Catalogue(MakePictures(album, 2, 6));
  BackUp(root / "later", "Later");
  // Six pictures, less the removed one, plus two new ones make 7.
  OpenBrowser(album, 7);
  bool pressed = false;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    if (page.GetTemplate().id == CRestoreWelcomePage::kTemplateId ||
        page.GetTemplate().id == CRestoreOptionPage::kTemplateId) {
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (auto* progress = dynamic_cast<CRestoreProgressPage*>(&page);
               progress && progress->IsRunning() && !pressed) {
      pressed = true;
      sheet.GetButton(ui::IDCANCEL)->click();
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_RESTORE));
  driver.stop();
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(host.restart);
  EXPECT_FALSE(Boxed(767));
  EXPECT_FALSE(fs::exists(pictures[0])) << "nothing was put back";
  EXPECT_FALSE(fs::exists(fs::path(catalogFolder).parent_path().parent_path() / "Restore"));
  catalog::CLocalDatabase db(catalogFolder);
  std::vector<CDBBackupRec> units;
  ASSERT_EQ(catalog::DBGetBackupList(&db, &units), catalog::kClientOk);
  // Both backups are still recorded; a replaced catalog would have lost at least the newest entry,
  // as in the first test, where one unit remains.
  EXPECT_EQ(units.size(), 2u) << "the open catalog is as it was";
}

}  // namespace
