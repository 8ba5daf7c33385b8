// The maintenance wizard driven headless over real catalogs as a user meets it: an export to a
// compressed copy imported into a second catalog, an exchange text file of selected items with
// their keywords and categories imported into a fresh one, the refusals of the location and
// import pages, the optimise that removes the records of deleted files while keeping those of
// a volume that is away, a wizard cancelled or stopped that leaves a catalog that opens, and
// the Database menu's export, import and optimise through the real browser window.
#include "maintenance/tools/maintenance_wizard.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "batch/wizard_sheet.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/catalog_converters.h"
#include "ddf_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/registry/reg_key.h"
#include "frames/db_maintenance.h"
#include "imaging/dib.h"
#include "maintenance/commands/db_maintenance_commands.h"
#include "maintenance/convert/converter_jobs.h"
#include "maintenance/tools/convert_catalog_pages.h"
#include "maintenance/tools/convert_catalog_worker.h"
#include "maintenance/tools/export_catalog_worker.h"
#include "maintenance/tools/maintenance_operation_pages.h"
#include "maintenance_fixture.h"
#include "model/catalog_ids.h"
#include "old_catalog_fixture.h"
#include "platform/folders.h"
#include "platform/mounts.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "qt_environment.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using picora::test::PumpUntil;

// The full paths of a catalog's local records, as the orphan check lists them.
struct PathCollector {
  std::mutex lock;
  std::set<std::string> paths;
  std::binary_semaphore ended{0};
};

std::int32_t CollectPaths(void* context, const catalog::AsyncQueryStatus*, void* payload,
                          std::int32_t count, const char*, std::int32_t done) {
  auto& c = *static_cast<PathCollector*>(context);
  auto* rows = static_cast<catalog::CDBOrphanAssetCheckRec*>(payload);
  {
    std::lock_guard guard(c.lock);
    for (std::int32_t i = 0; rows && i < count; ++i) c.paths.insert(rows[i].fullPath);
  }
  delete[] rows;
  if (done) c.ended.release();
  return 0;
}

std::set<std::string> CatalogPaths(const std::string& folder) {
  PathCollector c;
  if (catalog::DBAsyncGetOrphanAssetCheckRecMap(new catalog::CLocalDatabase(folder), &CollectPaths,
                                                &c) != catalog::kClientOk)
    return {};
  c.ended.acquire();
  return c.paths;
}

// Whether the catalog opens as the program opens it for maintenance.
bool CatalogOpens(const std::string& folder) {
  catalog::CLocalDatabase db(folder);
  std::int32_t ticket = 0;
  if (catalog::DBOpenExclusiveConnection(&db, &ticket) != catalog::kClientOk) return false;
  db.SetTicket(ticket);
  catalog::CDBFolderRootRec* roots = nullptr;
  std::int32_t count = 0;
  const int listed = catalog::DBGetFolderRootList(&db, &roots, &count);
  delete[] roots;
  catalog::DBCloseExclusiveConnection(&db);
  return listed == catalog::kClientOk;
}

// The system's mounts with one more local volume mounted at `at`.
std::vector<platform::MountPoint> MountsWith(const fs::path& at) {
  std::vector<platform::MountPoint> mounts = platform::ListMountPoints();
  platform::MountPoint extra;
  extra.mountPoint = at.string();
  extra.source = "/dev/picora-test";
  extra.fsType = "ext4";
  extra.root = "/";
  extra.driveType = platform::DRIVE_FIXED;
  mounts.push_back(extra);
  return mounts;
}

// Where an export run on the worker alone reports; waits for its end.
class EndWaiter : public MaintenanceProgressTarget {
 public:
  void Post(ProgressEvent event) override {
    std::lock_guard guard(lock_);
    ended_ = ended_ || event.kind == ProgressEvent::kOperationEnded;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock_);
    EXPECT_TRUE(changed_.wait_for(guard, std::chrono::minutes(2), [&] { return ended_; }));
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool ended_ = false;
};

std::string Text(UINT id) {
  return resources::LoadString(id);
}

class RestartHost : public picora::test::WindowHostDouble {
 public:
  void SetRestartOnExit(bool on) override { restart = on; }
  void CloseMainWindow() override { ++closes; }
  bool IsFirstRun() override { return firstRun; }
  bool firstRun = false;
  bool restart = false;
  int closes = 0;
};

// Calls `changed` each time a property of the watched widget is set, as it is set: a poll
// between two events can miss a state that comes and goes within one batch of them.
class PropertyWatch : public QObject {
 public:
  PropertyWatch(QObject* watched, std::function<void()> changed) : changed_(std::move(changed)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange) changed_();
    return false;
  }

 private:
  std::function<void()> changed_;
};

class MaintenanceWizardTest : public maintenance_test::MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    RegisterDBMaintenance();
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    previousBox = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer ? answer(r) : ui::IDOK;
    });
  }
  void TearDown() override {
    driver.stop();
    CloseWindow(browser);
    ui::SetMessageBoxHook(previousBox);
    ui::SetFileDialogHook(nullptr);
    ui::SetFolderPickerHook(nullptr);
    catalog_ids::SetMountTableSource({});
    DBMaintenanceMakerSlot() = nullptr;
    MaintenanceFixture::TearDown();
  }

  // Acts on the running wizard's active page until it closes.
  void Drive(const std::function<void(ui::PropertySheet&, ui::PropertyPage&)>& act) {
    driver.setInterval(0);
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [this, act] {
      batch::CWizardSheet* sheet = RunningMaintenanceSheet();
      if (!sheet || !sheet->isVisible() || !sheet->GetActivePage()) return;
      // A question over the sheet is answered by its own driver.
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != sheet) return;
      const UINT id = sheet->GetActivePage()->GetTemplate().id;
      if (visited.empty() || visited.back() != id) visited.push_back(id);
      act(*sheet, *sheet->GetActivePage());
    });
    driver.start();
  }
  static void Click(ui::PropertyPage& page, UINT id) {
    static_cast<QAbstractButton*>(page.GetDlgItem(id))->click();
  }
  static bool Visible(ui::PropertyPage& page, UINT id) {
    QWidget* w = page.GetDlgItem(id);
    return w && !w->isHidden();
  }
  static bool Enabled(ui::PropertyPage& page, UINT id) {
    QWidget* w = page.GetDlgItem(id);
    return w && w->isEnabled();
  }
  static std::vector<std::string> Rows(ui::PropertyPage& page) {
    std::vector<std::string> rows;
    for (UINT label : CMaintenanceProgressPage::kLabels)
      if (Visible(page, label)) rows.push_back(page.GetDlgItemText(label));
    return rows;
  }
  static std::vector<std::string> SummaryLines(ui::PropertyPage& page) {
    std::vector<std::string> lines;
    for (UINT line : CMaintenanceSummaryPage::kLines) lines.push_back(page.GetDlgItemText(line));
    return lines;
  }
  // The export or import of `folder`'s catalog with the default choices, its pages acted on by
  // `choose` (on the operation's own pages); the summary's lines, the progress rows and the
  // finish page's title and body are kept.
  struct Seen {
    std::vector<std::string> summary, rows;
    std::string finishTitle, finishBody;
  };
  void DriveToFinish(Seen& seen, const std::function<void(ui::PropertyPage&)>& choose) {
    Drive([this, &seen, choose](ui::PropertySheet& sheet, ui::PropertyPage& page) {
      switch (page.GetTemplate().id) {
        case CMaintenanceWelcomePage::kTemplateId:
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case CMaintenanceSummaryPage::kTemplateId:
          seen.summary = SummaryLines(page);
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case CMaintenanceProgressPage::kTemplateId:
          if (seen.rows.empty()) seen.rows = Rows(page);
          break;
        case CMaintenanceFinishPage::kTemplateId:
          seen.finishTitle = page.GetDlgItemText(CMaintenanceFinishPage::kTitle);
          seen.finishBody = page.GetDlgItemText(CMaintenanceFinishPage::kBody);
          sheet.PressButton(ui::PSBTN_FINISH);
          break;
        default:
          // A page that refuses keeps the sheet: the test ends instead of asking forever.
          if (++operationPageTries > 200) {
            sheet.PressButton(ui::PSBTN_CANCEL);
            break;
          }
          if (choose) choose(page);
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
      }
    });
  }
  std::unique_ptr<maintenance::DBMaintenanceCommands> Commands(const std::string& folder) {
    auto commands =
        std::make_unique<maintenance::DBMaintenanceCommands>(folder, app::kRegistryRoot);
    return commands;
  }
  static std::string NewCatalog() {
    const std::string folder = picora::test::MakeTempDir("second-catalog").string() + "/";
    catalog::CLocalDatabase db(folder);
    EXPECT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    return folder;
  }
  void OpenBrowser(const fs::path& folder, int count) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil(
        [&] { return browser->GetFileListController()->GetItemCount(true) == count; }, 30000));
  }
  bool CommandEnabled(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(browser.get());
    return state.IsEnabled();
  }

  app::COptions options{"Software\\PicoraTest\\MaintenanceWizard"};
  app::CPicoraColorManager colors;
  RestartHost host;
  std::unique_ptr<CBrowser> browser;
  QTimer driver;
  ui::MessageBoxHook previousBox;
  std::function<int(const ui::MessageBoxRequest&)> answer;
  std::vector<UINT> visited;
  int operationPageTries = 0;
};

TEST_F(MaintenanceWizardTest, ACompressedCopyExportedAndImportedIntoASecondCatalogGivesItsRows) {
  Catalogue(MakePictures(root / "pictures", 500));
  const std::set<std::string> rows = CatalogPaths(catalogFolder);
  ASSERT_GE(rows.size(), 500u);
  const fs::path target = root / "exports" / "copy";

  Seen exported;
  bool wholeChecked = false, selectedOff = false, textOn = false, boxesOff = false;
  DriveToFinish(exported, [&](ui::PropertyPage& page) {
    if (page.GetTemplate().id == CExportOptionsPage::kTemplateId) {
      page.GetSheet()->GetButton(ui::IDHELP)->click();
      wholeChecked = page.IsDlgButtonChecked(CExportOptionsPage::kWholeRadio) == 1;
      selectedOff = !Enabled(page, CExportOptionsPage::kSelectedRadio);
      textOn = Enabled(page, CExportOptionsPage::kTextRadio);
      boxesOff = !Enabled(page, CExportOptionsPage::kKeywordsCheck) &&
                 !Enabled(page, CExportOptionsPage::kItemsCheck);
    } else if (page.GetTemplate().id == CExportLocationPage::kTemplateId) {
      page.SetDlgItemText(CExportLocationPage::kFolderEdit, target.string());
    }
  });
  auto commands = Commands(catalogFolder);
  std::vector<std::string> help;
  commands->SetHelpCallback([&](QWidget*, UINT command, std::uintptr_t data) {
    help.push_back(std::to_string(command) + " " + std::to_string(data));
  });
  EXPECT_TRUE(commands->RunExportWizard(nullptr, ::DBMaintenanceCommands::kExportAssets, {}));
  driver.stop();
  EXPECT_TRUE(commands->Succeeded());
  EXPECT_EQ(help, std::vector<std::string>{"15 4000"}) << "the export's topic";
  EXPECT_EQ(visited, (std::vector<UINT>{6002, 6006, 6185, 6013, 6010, 6003}));
  EXPECT_TRUE(wholeChecked) << "the whole catalog's copy is the first choice";
  EXPECT_TRUE(selectedOff) << "no selection to export";
  EXPECT_TRUE(textOn);
  EXPECT_TRUE(boxesOff);
  EXPECT_EQ(exported.summary, (std::vector<std::string>{Text(6138), Text(6059), Text(6067),
                                                        "  " + target.string(), ""}));
  EXPECT_TRUE(Boxed(6088)) << "asked before the folder was made";
  EXPECT_EQ(exported.rows, (std::vector<std::string>{Text(6122), Text(6103)}));
  EXPECT_EQ(exported.finishTitle, Text(6108));
  EXPECT_EQ(exported.finishBody, Text(6163));
  EXPECT_TRUE(fs::exists(target / "Config.dbf"));
  EXPECT_TRUE(fs::exists(target / "Asset.dbf"));
  EXPECT_EQ(Entries(target.parent_path()), std::set<std::string>{"copy"}) << "nothing beside it";

  // The second catalog's import finds the copy where the export left it.
  const std::string second = NewCatalog();
  visited.clear();
  Seen imported;
  std::string shownSource;
  bool copyChecked = false;
  DriveToFinish(imported, [&](ui::PropertyPage& page) {
    shownSource = page.GetDlgItemText(CImportOptionsPage::kSource);
    copyChecked = page.IsDlgButtonChecked(CImportOptionsPage::kCopyRadio) == 1 &&
                  page.IsDlgButtonChecked(CImportOptionsPage::kOptimizeCheck) == 1;
  });
  auto importer = Commands(second);
  EXPECT_TRUE(importer->RunImportWizard(nullptr, nullptr, ::DBMaintenanceCommands::kImportMode));
  driver.stop();
  EXPECT_TRUE(importer->Succeeded());
  EXPECT_TRUE(importer->IsRestartNeeded());
  EXPECT_EQ(visited, (std::vector<UINT>{6002, 6007, 6013, 6010, 6003}));
  EXPECT_EQ(shownSource, target.string());
  EXPECT_TRUE(copyChecked) << "a compressed copy, optimised after";
  EXPECT_EQ(imported.summary, (std::vector<std::string>{Text(6069), Text(6059), Text(6077),
                                                        "  " + target.string(), ""}));
  EXPECT_EQ(imported.rows, (std::vector<std::string>{Text(6104), Text(6114)}));
  EXPECT_EQ(imported.finishTitle, Text(6109));
  EXPECT_EQ(CatalogPaths(second), rows);
  fs::remove_all(second);
}

TEST_F(MaintenanceWizardTest, ATextFileOfTwentySelectedItemsCarriesTheirKeywordsAndCategories) {
  const std::vector<fs::path> files = MakePictures(root / "pictures", 40);
  const std::vector<std::int64_t> ids = Catalogue(files);
  std::vector<std::int64_t> selected;
  std::set<std::string> chosen, others;
  for (std::size_t i = 0; i < files.size(); ++i) {
    DirEntryRefCountPtr item = hub->GetItem(files[i].string());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->SetKeywords({"kw" + std::to_string(i)}));
    (i % 2 == 0 ? chosen : others).insert(files[i].string());
    if (i % 2 == 0) selected.push_back(ids[i]);
  }
  {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBCategoryRootRec tree;
    tree.name = "Trips";
    std::int64_t top = 0;
    ASSERT_EQ(catalog::DBAddCategoryRoot(&db, &tree, &top, 1), catalog::kClientOk);
    catalog::CDBCategoryRec beach;
    beach.rootId = tree.id;
    beach.name = "Beach";
    ASSERT_EQ(catalog::DBAddCategory(&db, top, 0, &beach), catalog::kClientOk);
    ASSERT_EQ(catalog::DBAddAssetsToCategory(&db, beach.id, selected.data(), 5),
              catalog::kClientOk);
  }
  ASSERT_EQ(selected.size(), 20u);

  Seen exported;
  std::string name;
  DriveToFinish(exported, [&](ui::PropertyPage& page) {
    if (page.GetTemplate().id == CExportOptionsPage::kTemplateId) {
      if (page.IsDlgButtonChecked(CExportOptionsPage::kTextRadio) != 1) {
        Click(page, CExportOptionsPage::kTextRadio);
        for (UINT box : {CExportOptionsPage::kItemsCheck, CExportOptionsPage::kKeywordsCheck,
                         CExportOptionsPage::kCategoriesCheck})
          Click(page, box);
      }
    } else if (page.GetTemplate().id == CExportLocationPage::kTemplateId) {
      page.SetDlgItemText(CExportLocationPage::kFolderEdit, (root / "text").string());
      page.SetDlgItemText(CExportLocationPage::kNameEdit, "notes");
    }
  });
  auto commands = Commands(catalogFolder);
  EXPECT_TRUE(commands->RunExportWizard(nullptr, ::DBMaintenanceCommands::kExportAssets, selected));
  driver.stop();
  EXPECT_TRUE(commands->Succeeded());
  const fs::path file = root / "text" / "notes.txt";
  ASSERT_TRUE(fs::exists(file)) << "the name gets its .txt";
  EXPECT_EQ(exported.summary,
            (std::vector<std::string>{Text(6138), Text(11502), Text(6067), "  " + file.string(),
                                      Text(6238) + ", " + Text(6233)}));

  // Into a fresh catalog, the file chosen through the import page's picker.
  const std::string fresh = NewCatalog();
  ui::SetFileDialogHook([&](const ui::FileDialogRequest&) {
    ui::FileDialogAnswer a;
    a.result = ui::IDOK;
    a.paths = {file.string()};
    return a;
  });
  Seen imported;
  bool nextOffOnTheFolder = false;
  DriveToFinish(imported, [&](ui::PropertyPage& page) {
    if (page.IsDlgButtonChecked(CImportOptionsPage::kTextRadio) == 1) return;
    Click(page, CImportOptionsPage::kTextRadio);
    // The source shown is the folder the export remembered: no text file yet.
    nextOffOnTheFolder = !page.GetSheet()->GetButton(ui::ID_WIZNEXT)->isEnabled();
    Click(page, CImportOptionsPage::kBrowse);
  });
  auto importer = Commands(fresh);
  EXPECT_TRUE(importer->RunImportWizard(nullptr, nullptr, ::DBMaintenanceCommands::kImportMode));
  driver.stop();
  EXPECT_TRUE(nextOffOnTheFolder);
  EXPECT_TRUE(importer->Succeeded()) << imported.finishBody;
  EXPECT_EQ(imported.summary[1], Text(6246));
  std::set<std::string> assets;
  for (const std::string& path : CatalogPaths(fresh))
    if (path.ends_with(".jpg")) assets.insert(path);
  EXPECT_EQ(assets, chosen);

  // What came with them: the fresh catalog's own exchange file gives the chosen items their
  // keywords, and holds the category.
  MaintenanceWizardData again;
  again.catalogFolder = fresh;
  again.registryKey = std::string(app::kRegistryRoot) + "\\DBMaint";
  again.path = (root / "again").string();
  fs::create_directories(again.path);
  again.textFormat = 1;
  again.textFileName = "all.txt";
  again.includeCategories = again.includeItemInformation = 1;
  {
    EndWaiter page;
    DBMaintenanceWorkerThread worker(again, page, &ExportCatalogWorker);
    worker.Start();
    page.Wait();
  }
  ASSERT_EQ(again.status, kMaintenanceSucceeded);
  const std::string text = maintenance_test::Bytes(root / "again" / "all.txt");
  EXPECT_NE(text.find("Beach"), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("Trips"), std::string::npos);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(
        text.find("<AssetKeyword>kw" + std::to_string(i) + "</AssetKeyword>") != std::string::npos,
        i % 2 == 0)
        << i;
  fs::remove_all(fresh);
}

TEST_F(MaintenanceWizardTest, AWholeCopyChosenAfterTheTextChoiceHoldsTheWholeCatalog) {
  const std::vector<std::int64_t> ids = Catalogue(MakePictures(root / "pictures", 6));
  const fs::path target = root / "whole";
  Seen seen;
  DriveToFinish(seen, [&](ui::PropertyPage& page) {
    if (page.GetTemplate().id == CExportOptionsPage::kTemplateId) {
      // The items' box ticked for a text export, then the whole catalog's copy chosen.
      if (page.IsDlgButtonChecked(CExportOptionsPage::kItemsCheck) != 1) {
        Click(page, CExportOptionsPage::kTextRadio);
        Click(page, CExportOptionsPage::kItemsCheck);
        Click(page, CExportOptionsPage::kWholeRadio);
      }
    } else if (page.GetTemplate().id == CExportLocationPage::kTemplateId) {
      page.SetDlgItemText(CExportLocationPage::kFolderEdit, target.string());
    }
  });
  auto commands = Commands(catalogFolder);
  EXPECT_TRUE(
      commands->RunExportWizard(nullptr, ::DBMaintenanceCommands::kExportAssets, {ids[0], ids[1]}));
  driver.stop();
  ASSERT_TRUE(commands->Succeeded());
  EXPECT_EQ(seen.summary[1], Text(6059));
  const std::string second = NewCatalog();
  DriveToFinish(seen, {});
  auto importer = Commands(second);
  EXPECT_TRUE(importer->RunImportWizard(nullptr, nullptr, ::DBMaintenanceCommands::kImportMode));
  driver.stop();
  EXPECT_EQ(CatalogPaths(second), CatalogPaths(catalogFolder));
  fs::remove_all(second);
}

TEST_F(MaintenanceWizardTest, AVolumeWithoutRoomKeepsTheProgressPageWithBackUntilAnotherIsChosen) {
  Catalogue(MakePictures(root / "pictures", 4));
  const fs::path small = root / "small";
  fs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "no tmpfs mount here";
  const fs::path roomy = root / "roomy";
  bool stayed = false, cancelOn = false, retried = false;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    switch (page.GetTemplate().id) {
      case CExportLocationPage::kTemplateId:
        page.SetDlgItemText(CExportLocationPage::kFolderEdit,
                            (stayed ? roomy : small / "copy").string());
        retried = stayed;
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
      case CMaintenanceSummaryPage::kTemplateId:
        sheet.PressButton(stayed && !retried ? ui::PSBTN_BACK : ui::PSBTN_NEXT);
        break;
      case CMaintenanceProgressPage::kTemplateId:
        if (!stayed && sheet.GetButton(ui::ID_WIZBACK)->isEnabled()) {
          stayed = true;
          cancelOn = sheet.GetButton(ui::IDCANCEL)->isEnabled();
          sheet.PressButton(ui::PSBTN_BACK);
        }
        break;
      case CMaintenanceFinishPage::kTemplateId:
        sheet.PressButton(ui::PSBTN_FINISH);
        break;
      default:
        sheet.PressButton(ui::PSBTN_NEXT);
        break;
    }
  });
  auto commands = Commands(catalogFolder);
  const bool finished =
      commands->RunExportWizard(nullptr, ::DBMaintenanceCommands::kExportAssets, {});
  driver.stop();
  EXPECT_EQ(::umount(small.c_str()), 0);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(cancelOn) << "Cancel comes back with Back";
  EXPECT_TRUE(Boxed(6123));
  EXPECT_EQ(visited,
            (std::vector<UINT>{6002, 6006, 6185, 6013, 6010, 6013, 6185, 6013, 6010, 6003}));
  EXPECT_TRUE(commands->Succeeded());
  EXPECT_TRUE(fs::exists(roomy / "Config.dbf"));
}

TEST_F(MaintenanceWizardTest, TheLocationAndImportPagesRefuseWhatCannotBeDone) {
  Catalogue(MakePictures(root / "pictures", 3));
  const fs::path earlier = root / "earlier";
  fs::create_directories(earlier);
  { std::ofstream(earlier / "Config.dbf") << "x"; }
  { std::ofstream(root / "old.txt") << "x"; }
  const fs::path noCopy = root / "no-copy";
  fs::create_directories(noCopy);
  { std::ofstream(noCopy / "Config.dbf") << "x"; }
  std::string catalogUpper = catalogFolder;
  std::transform(catalogUpper.begin(), catalogUpper.end(), catalogUpper.begin(), ::toupper);
  // A folder path of exactly `length` characters with its trailing '/'.
  auto ofLength = [&](std::size_t length) {
    std::string path = root.string() + "/";
    while (path.size() + 1 < length) path += path.size() % 50 == 0 ? '/' : 'd';
    return path + "/";
  };
  struct Case {
    std::string label;
    int text;
    std::string folder, name;
    int answer;     // the answer to a question
    bool accepted;  // Next goes on
    UINT shown;     // the message (0: none)
  };
  const std::vector<Case> cases = {
      {"the catalog's own folder", 0, catalogFolder, {}, ui::IDOK, false, 6087},
      {"the catalog's folder in capitals", 0, catalogUpper, {}, ui::IDOK, false, 6087},
      {"a device name", 0, (root / "con").string(), {}, ui::IDOK, false, 6173},
      {"220 characters", 0, ofLength(220), {}, ui::IDOK, true, 0},
      {"221 characters", 0, ofLength(221), {}, ui::IDOK, false, 6166},
      {"an earlier copy kept", 0, earlier.string(), {}, ui::IDCANCEL, false, 6105},
      {"an earlier copy replaced", 0, earlier.string(), {}, ui::IDOK, true, 6105},
      {"a text file named CON", 1, root.string(), "CON", ui::IDOK, true, 0},
      {"229 characters of text target", 1, root.string(),
       std::string(229 - root.string().size() - 1 - 4, 'n') + ".txt", ui::IDOK, true, 0},
      {"230 characters of text target", 1, root.string(),
       std::string(230 - root.string().size() - 1 - 4, 'n') + ".txt", ui::IDOK, false, 6167},
      {"an earlier text file kept", 1, root.string(), "old.txt", ui::IDCANCEL, false, 6106},
  };
  for (int text : {0, 1}) {
    bool ran = false;
    Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
      switch (page.GetTemplate().id) {
        case CMaintenanceWelcomePage::kTemplateId:
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case CExportOptionsPage::kTemplateId:
          if (text && page.IsDlgButtonChecked(CExportOptionsPage::kTextRadio) != 1) {
            Click(page, CExportOptionsPage::kTextRadio);
            Click(page, CExportOptionsPage::kKeywordsCheck);
          }
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case CExportLocationPage::kTemplateId: {
          if (ran) break;
          ran = true;
          auto& location = static_cast<CExportLocationPage&>(page);
          for (const Case& c : cases) {
            if (c.text != text) continue;
            SCOPED_TRACE(c.label);
            answer = [&c](const ui::MessageBoxRequest&) { return c.answer; };
            boxes.clear();
            location.SetDlgItemText(CExportLocationPage::kFolderEdit, c.folder);
            location.SetDlgItemText(CExportLocationPage::kNameEdit, c.name);
            EXPECT_EQ(location.OnWizardNext() == 0, c.accepted);
            if (c.shown) {
              EXPECT_EQ(boxes, std::vector<std::string>{Text(c.shown)});
            } else {
              EXPECT_TRUE(boxes.empty()) << boxes.front();
            }
            if (c.name == "CON") {
              EXPECT_EQ(location.GetDlgItemText(CExportLocationPage::kNameEdit), "CON.txt");
            }
          }
          answer = nullptr;
          sheet.PressButton(ui::PSBTN_CANCEL);
          break;
        }
        default:
          break;
      }
    });
    auto commands = Commands(catalogFolder);
    EXPECT_FALSE(commands->RunExportWizard(nullptr, ::DBMaintenanceCommands::kExportAssets, {}));
    driver.stop();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(commands->Succeeded()) << "a cancelled wizard did nothing";
  }

  // The import of a folder: the catalog's own, one without a whole copy.
  bool ran = false;
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    if (page.GetTemplate().id == CMaintenanceWelcomePage::kTemplateId) {
      sheet.PressButton(ui::PSBTN_NEXT);
      return;
    }
    if (page.GetTemplate().id != CImportOptionsPage::kTemplateId || ran) return;
    ran = true;
    auto& import = static_cast<CImportOptionsPage&>(page);
    for (const auto& [folder, shown] :
         {std::pair{catalogFolder, 6087u}, {noCopy.string(), 6168u}}) {
      SCOPED_TRACE(folder);
      boxes.clear();
      import.SetDlgItemText(CImportOptionsPage::kSource, folder);
      EXPECT_EQ(import.OnWizardNext(), -1);
      EXPECT_EQ(boxes, std::vector<std::string>{Text(shown)});
    }
    sheet.PressButton(ui::PSBTN_CANCEL);
  });
  auto importer = Commands(catalogFolder);
  EXPECT_FALSE(importer->RunImportWizard(nullptr, nullptr, ::DBMaintenanceCommands::kImportMode));
  driver.stop();
  EXPECT_TRUE(ran);
}

TEST_F(MaintenanceWizardTest, OptimiseRemovesTheDeletedFilesAndKeepsThoseOfAVolumeThatIsAway) {
  const std::vector<fs::path> files = MakePictures(root / "pictures", 70);
  Catalogue(files);
  // A volume of its own while its pictures are catalogued, then away: its mount point stays
  // empty behind, as an unmounted volume leaves it.
  const fs::path away = root / "away";
  fs::create_directories(away);
  catalog_ids::SetMountTableSource([away] { return MountsWith(away); });
  const std::vector<fs::path> offline = MakePictures(away, 30);
  Catalogue(offline);
  catalog_ids::SetMountTableSource({});
  for (const fs::path& f : offline) fs::remove(f);
  const std::set<std::string> before = CatalogPaths(catalogFolder);
  std::set<std::string> expected = before;
  for (int i = 0; i < 50; ++i) {
    fs::remove(files[std::size_t(i)]);
    expected.erase(files[std::size_t(i)].string());
  }

  Seen seen;
  bool nextOffAtFirst = false, helpHidden = false;
  DriveToFinish(seen, [&](ui::PropertyPage& page) {
    if (page.IsDlgButtonChecked(COptimizeOptionsPage::kOrphansCheck) == 1) return;
    nextOffAtFirst = !page.GetSheet()->GetButton(ui::ID_WIZNEXT)->isEnabled();
    helpHidden = !page.GetSheet()->GetButton(ui::IDHELP)->isVisible();
    Click(page, COptimizeOptionsPage::kOrphansCheck);
  });
  auto commands = Commands(catalogFolder);
  EXPECT_TRUE(commands->RunOptimizeWizard(nullptr, hub.get()));
  driver.stop();
  EXPECT_TRUE(commands->Succeeded());
  EXPECT_TRUE(nextOffAtFirst) << "nothing chosen yet";
  EXPECT_TRUE(helpHidden) << "the optimise wizard has no help";
  EXPECT_EQ(seen.summary, (std::vector<std::string>{Text(6078) + " " + Text(6142), "",
                                                    Text(6140) + " " + Text(6141), "", ""}));
  EXPECT_EQ(seen.rows, (std::vector<std::string>{Text(6152), Text(6147), Text(6148)}));
  EXPECT_EQ(seen.finishTitle, Text(6110));
  EXPECT_EQ(CatalogPaths(catalogFolder), expected);
  for (const fs::path& f : offline) EXPECT_TRUE(expected.count(f.string())) << f;
}

TEST_F(MaintenanceWizardTest, AWizardCancelledOrStoppedAtAnyStepLeavesACatalogThatOpens) {
  Catalogue(MakePictures(root / "pictures", 12));
  // Four files deleted since they were catalogued; made and catalogued again for each run.
  auto deleteFour = [&] {
    const std::vector<fs::path> four = MakePictures(root / "pictures", 4);
    Catalogue(four);
    for (const fs::path& f : four) fs::remove(f);
  };
  deleteFour();
  const std::set<std::string> before = CatalogPaths(catalogFolder);

  // Cancelled before the progress page: nothing changes.
  Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
    if (page.GetTemplate().id == CMaintenanceWelcomePage::kTemplateId) {
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (page.GetTemplate().id == COptimizeOptionsPage::kTemplateId) {
      Click(page, COptimizeOptionsPage::kOrphansCheck);
      sheet.PressButton(ui::PSBTN_NEXT);
    } else {
      sheet.PressButton(ui::PSBTN_CANCEL);
    }
  });
  {
    auto commands = Commands(catalogFolder);
    EXPECT_FALSE(commands->RunOptimizeWizard(nullptr, hub.get()));
    driver.stop();
    EXPECT_FALSE(commands->Succeeded());
  }
  EXPECT_EQ(CatalogPaths(catalogFolder), before);

  // The sheet going away while a row runs: the step under way ends, no later one starts.
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    if (row > 0) deleteFour();
    ASSERT_EQ(CatalogPaths(catalogFolder), before);
    bool stopped = false, cancelOff = false;
    std::unique_ptr<PropertyWatch> watch;
    Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
      switch (page.GetTemplate().id) {
        case CMaintenanceWelcomePage::kTemplateId:
        case CMaintenanceSummaryPage::kTemplateId:
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case COptimizeOptionsPage::kTemplateId:
          if (page.IsDlgButtonChecked(COptimizeOptionsPage::kOrphansCheck) != 1) {
            Click(page, COptimizeOptionsPage::kOrphansCheck);
            Click(page, COptimizeOptionsPage::kOptimizeCheck);
          }
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case CMaintenanceProgressPage::kTemplateId: {
          QWidget* icon = page.GetDlgItem(CMaintenanceProgressPage::kIcons[row]);
          if (!icon) break;
          auto* progress = static_cast<CMaintenanceProgressPage*>(&page);
          ui::PropertySheet* running = &sheet;
          // The row's first change from waiting stops the run, then and there: the last row
          // and the end of the operation can arrive in one batch of the page's events.
          const auto stopOnceStarted = [&stopped, &cancelOff, icon, progress, running] {
            const int state = icon->property("stepIcon").toInt();
            if (stopped || state == 6055 || state == 0) return;
            stopped = true;
            cancelOff = !running->GetButton(ui::IDCANCEL)->isEnabled();
            progress->StopRun();
          };
          if (!watch) watch = std::make_unique<PropertyWatch>(icon, stopOnceStarted);
          stopOnceStarted();
          break;
        }
        case CMaintenanceFinishPage::kTemplateId:
          sheet.PressButton(ui::PSBTN_FINISH);
          break;
        default:
          break;
      }
    });
    auto commands = Commands(catalogFolder);
    commands->RunOptimizeWizard(nullptr, hub.get());
    driver.stop();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(cancelOff) << "no cancel while the operation runs";
    EXPECT_TRUE(CatalogOpens(catalogFolder));
    // The removal ran whole or not at all.
    const std::set<std::string> now = CatalogPaths(catalogFolder);
    EXPECT_TRUE(now == before || now.size() == before.size() - 4) << now.size();
  }
}

TEST_F(MaintenanceWizardTest, TheDatabaseMenuExportsOptimisesAndImportsThroughTheBrowser) {
  const fs::path album = root / "Album";
  std::vector<fs::path> pictures = MakePictures(album, 10);
  Catalogue(pictures);
  OpenBrowser(album, 10);
  for (UINT id : {DATABASE_EXPORTDATABASEINFORMATION, DATABASE_IMPORTDATABASE, DATABASE_OPTIMIZE})
    EXPECT_TRUE(CommandEnabled(id)) << id;
  const fs::path target = root / "menu-copy";

  Seen exported;
  DriveToFinish(exported, [&](ui::PropertyPage& page) {
    if (page.GetTemplate().id == CExportLocationPage::kTemplateId)
      page.SetDlgItemText(CExportLocationPage::kFolderEdit, target.string());
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_EXPORTDATABASEINFORMATION));
  driver.stop();
  EXPECT_EQ(exported.finishBody, Text(6163));
  EXPECT_TRUE(fs::exists(target / "Asset.dbf"));

  // The browser's selected items as an exchange text file.
  {
    ASSERT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    CFileListCtrl* list = browser->GetFileListController()->GetList();
    list->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }, 30000));
    CFileListController* files = browser->GetFileListController();
    for (int i = 0; i < files->GetItemCount(true); ++i) {
      const std::string name = files->GetItem(i)->GetName();
      list->SetItemState(i, name == "img003.jpg" || name == "img007.jpg" ? ui::LVIS_SELECTED : 0,
                         ui::LVIS_SELECTED);
    }
    files->ComputeSelectionProperties();
  }
  Seen text;
  bool selectionOffered = false;
  DriveToFinish(text, [&](ui::PropertyPage& page) {
    if (page.GetTemplate().id == CExportOptionsPage::kTemplateId) {
      if (page.IsDlgButtonChecked(CExportOptionsPage::kTextRadio) != 1) {
        selectionOffered = Enabled(page, CExportOptionsPage::kSelectedRadio);
        Click(page, CExportOptionsPage::kTextRadio);
        Click(page, CExportOptionsPage::kItemsCheck);
      }
    } else if (page.GetTemplate().id == CExportLocationPage::kTemplateId) {
      page.SetDlgItemText(CExportLocationPage::kFolderEdit, (root / "menu-text").string());
      page.SetDlgItemText(CExportLocationPage::kNameEdit, "chosen.txt");
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_EXPORTDATABASEINFORMATION));
  driver.stop();
  EXPECT_TRUE(selectionOffered);
  EXPECT_EQ(text.summary[1], Text(11503));
  const std::string chosen = maintenance_test::Bytes(root / "menu-text" / "chosen.txt");
  for (const char* name : {"img003.jpg", "img007.jpg"})
    EXPECT_NE(chosen.find(name), std::string::npos) << name;
  for (const char* name : {"img000.jpg", "img005.jpg"})
    EXPECT_EQ(chosen.find(name), std::string::npos) << name;

  fs::remove(pictures[0]);
  const std::set<std::string> before = CatalogPaths(catalogFolder);
  Seen optimised;
  DriveToFinish(optimised, [&](ui::PropertyPage& page) {
    if (page.IsDlgButtonChecked(COptimizeOptionsPage::kOrphansCheck) != 1) {
      Click(page, COptimizeOptionsPage::kOrphansCheck);
      Click(page, COptimizeOptionsPage::kOptimizeCheck);
    }
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_OPTIMIZE));
  driver.stop();
  EXPECT_EQ(optimised.finishBody, Text(6163));
  EXPECT_EQ(optimised.rows.size(), 6u);
  EXPECT_EQ(CatalogPaths(catalogFolder).size(), before.size() - 1);
  EXPECT_FALSE(host.restart);

  // The copy is chosen again through the import page's folder picker: the last export was
  // the text file's.
  std::string pickerStart;
  ui::SetFolderPickerHook([&](const ui::FolderPickerRequest& r) -> std::optional<std::string> {
    pickerStart = r.initialFolder;
    return target.string();
  });
  Seen imported;
  DriveToFinish(imported, [&](ui::PropertyPage& page) {
    if (page.GetDlgItemText(CImportOptionsPage::kSource) != target.string())
      Click(page, CImportOptionsPage::kBrowse);
  });
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_IMPORTDATABASE));
  driver.stop();
  EXPECT_EQ(imported.finishBody, Text(6163));
  EXPECT_EQ(pickerStart, (root / "menu-text").string()) << "the picker starts where it was";
  // The import is finished by starting the program again.
  EXPECT_TRUE(Boxed(5));
  EXPECT_TRUE(host.restart);
  EXPECT_EQ(host.closes, 1);
}

// ---------------------------------------------------------------- the conversion

// A store of versions 3.1 and 4.x: volume C with "Photos" (two pictures), "Photos\Trip 2003"
// (one) and an empty folder, a network share and a removable disc. `imageType`: the format
// the old version recorded for the pictures (0: none).
// `volumeRoot`: where volume C's root was when the store was written.
void WriteOldStore(const fs::path& path, std::int32_t imageType = 0,
                   const std::string& volumeRoot = "C:\\") {
  using namespace ddf_fixture;
  SampleTree s = MakeSampleTree();
  s.tree.nodes[std::size_t(s.volumeC)].rootPath = volumeRoot;
  auto file = [imageType](const std::string& name, const std::string& keywords) {
    FileSpec f = Named(name);
    f.imageType = imageType;
    f.keywords = keywords;
    f.size = 4096;
    f.width = 640;
    f.height = 480;
    return FileEntry(f);
  };
  fs::create_directories(path.parent_path());
  WriteStore(path, s.tree,
             {{s.volumeC, FileList(0, {})},
              {s.photos, FileList(0, {file("beach.jpg", "sea"), file("hill.jpg", "")})},
              {s.trip, FileList(0, {file("tent.jpg", "camp")})},
              {s.empty, FileList(0, {})},
              {s.server, FileList(0, {})},
              {s.disc, FileList(0, {})}});
}

// The files of a catalog's roots as "root|\folder\name", and its folders as "root|\folder".
std::set<std::string> CatalogTree(const std::string& folder) {
  std::set<std::string> out;
  catalog::CLocalDatabase db(folder);
  catalog::CDBFolderRootRec* roots = nullptr;
  std::int32_t rootCount = 0;
  EXPECT_EQ(catalog::DBGetFolderRootList(&db, &roots, &rootCount), catalog::kClientOk);
  for (int r = 0; r < rootCount; ++r) {
    std::int32_t created = 0;
    std::int64_t top = 0;
    if (catalog::DBGetFolderIDByPath(&db, roots[r].id, "\\", 0, 0, &created, &top) !=
        catalog::kClientOk)
      continue;
    std::vector<std::pair<std::int64_t, std::string>> open{{top, ""}};
    while (!open.empty()) {
      const auto [id, path] = open.back();
      open.pop_back();
      foundation::CollectionClass<catalog::CDBAssetRec> listed;
      EXPECT_EQ(catalog::DBGetAssetList(&db, "*", &id, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                                        nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, &listed),
                catalog::kClientOk);
      std::vector<std::int64_t> ids;
      for (auto* a = listed.GetFirst(); a; a = listed.GetNext()) ids.push_back(a->id);
      foundation::CollectionClass<catalog::CDBAssetRec> rows;
      std::uint32_t mask = catalog::kAssetMaskAllColumns;
      if (!ids.empty()) {
        EXPECT_EQ(db.GetProtocols()->GetAssetInfoListByFields(
                      &db, ids.data(), std::int32_t(ids.size()), nullptr, 0, &mask, &rows),
                  catalog::kClientOk);
      }
      for (auto* a = rows.GetFirst(); a; a = rows.GetNext())
        if (a->folderId == id) out.insert(roots[r].name + "|" + path + "\\" + a->name);
      foundation::CollectionClass<catalog::CDBFolderRec> children;
      EXPECT_EQ(catalog::DBGetChildList(&db, id, &children), catalog::kClientOk);
      for (auto* c = children.GetFirst(); c; c = children.GetNext()) {
        out.insert(roots[r].name + "|" + path + "\\" + c->name);
        open.push_back({c->id, path + "\\" + c->name});
      }
    }
  }
  delete[] roots;
  return out;
}

// The conversions' temporary catalogs left in the cache folder.
std::set<std::string> TemporaryCatalogs() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(platform::CacheFolder()))
    if (e.path().filename().string().starts_with("ConvDB")) out.insert(e.path().string());
  return out;
}

class ConvertWizardTest : public MaintenanceWizardTest {
 protected:
  void SetUp() override {
    MaintenanceWizardTest::SetUp();
    // The converters as start-up installs them.
    savedConverters = catalog::RegisteredCatalogConverters();
    maintenance::convert::InstallCatalogConverters();
    prefix = root / "wine";
    wineEnv = std::make_unique<picora::test::ScopedEnv>("WINEPREFIX", prefix.string());
    store = prefix / "drive_c/users/me/Application Data/Zav Systems/Picora/ImageDB.ddf";
    // The conversion's two questions are answered as they show: their captions are kept,
    // and the button is the one `confirmAnswer` names.
    confirmer.setInterval(5);
    QObject::connect(&confirmer, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<CConfirmDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      captions.push_back(dialog->windowTitle().toStdString());
      confirmTexts.push_back(dialog->GetDlgItemText(CConfirmDialog::kText));
      UINT button = confirmAnswer;
      if (!confirmFirst.empty()) {
        button = confirmFirst.front();
        confirmFirst.erase(confirmFirst.begin());
      }
      static_cast<QAbstractButton*>(dialog->GetDlgItem(button))->click();
    });
    confirmer.start();
  }
  void TearDown() override {
    confirmer.stop();
    wineEnv.reset();
    MaintenanceWizardTest::TearDown();
    catalog::RegisterCatalogConverters(savedConverters);
  }
  // The conversion of the shown catalog with the default choices; `source` acts on the
  // source page first.
  void DriveConversion(Seen& seen, const std::function<void(ui::PropertyPage&)>& source = {}) {
    DriveToFinish(seen, [this, source](ui::PropertyPage& page) {
      if (page.GetTemplate().id != CConvertSourcePage::kTemplateId) return;
      if (shownPath.empty()) {
        shownPath = page.GetDlgItemText(CConvertSourcePage::kPathEdit);
        storeChecked = page.IsDlgButtonChecked(CConvertSourcePage::kStoreRadio) == 1;
      }
      if (source) source(page);
    });
  }
  fs::path prefix, store;
  catalog::CatalogConverters savedConverters;
  std::unique_ptr<picora::test::ScopedEnv> wineEnv;
  std::string shownPath;
  bool storeChecked = false;
  QTimer confirmer;
  UINT confirmAnswer = ui::IDOK;
  std::vector<UINT> confirmFirst;  // answered before `confirmAnswer`, in order
  std::vector<std::string> captions, confirmTexts;
};

const std::set<std::string> kConvertedTree = {
    "C:|\\Photos",           "C:|\\Photos\\Trip 2003",
    "C:|\\Photos\\Empty",    "C:|\\Photos\\beach.jpg",
    "C:|\\Photos\\hill.jpg", "C:|\\Photos\\Trip 2003\\tent.jpg"};

bool Holds(const std::set<std::string>& tree, const std::set<std::string>& part) {
  return std::includes(tree.begin(), tree.end(), part.begin(), part.end());
}

TEST_F(ConvertWizardTest, AnOlderStoreIsConvertedIntoTheOpenCatalogAndTheTemporaryCatalogGoes) {
  WriteOldStore(store);
  const std::vector<uint8_t> before = ddf_fixture::ReadBytes(store);
  // Cancel on the warning keeps the summary page; OK the second time starts the work.
  confirmFirst = {ui::IDCANCEL};
  Seen seen;
  DriveConversion(seen);
  auto commands = Commands(catalogFolder);
  bool restart = false;
  EXPECT_TRUE(commands->RunConvertWizard(nullptr, hub.get(), restart));
  driver.stop();
  EXPECT_TRUE(commands->Succeeded()) << seen.finishBody;
  EXPECT_TRUE(restart);
  EXPECT_EQ(visited, (std::vector<UINT>{6002, 6009, 6302, 6013, 6010, 6003}));
  EXPECT_EQ(shownPath, store.string()) << "the catalog found below the Wine prefix";
  EXPECT_TRUE(storeChecked);
  EXPECT_EQ(seen.summary[0], Text(6126).substr(0, Text(6126).find("%1")) + "  " + store.string());
  EXPECT_NE(seen.summary[1].find(Text(6120)), std::string::npos);
  EXPECT_EQ(captions, (std::vector<std::string>{"警告!", "警告!"}))
      << "the warning before the work";
  ASSERT_EQ(confirmTexts.size(), 2u);
  EXPECT_NE(confirmTexts[0].find("按「確定」開始轉換。"), std::string::npos);
  EXPECT_EQ(seen.rows, (std::vector<std::string>{Text(6143), Text(6144), Text(6145), Text(6146),
                                                 Text(6200), Text(6114), Text(6153)}));
  EXPECT_EQ(seen.finishTitle, Text(6111));
  EXPECT_EQ(seen.finishBody, Text(6163));
  const std::set<std::string> tree = CatalogTree(catalogFolder);
  EXPECT_TRUE(Holds(tree, kConvertedTree)) << ::testing::PrintToString(tree);
  EXPECT_TRUE(TemporaryCatalogs().empty());
  EXPECT_EQ(ddf_fixture::ReadBytes(store), before) << "the older catalog is only read";
  EXPECT_TRUE(CatalogOpens(catalogFolder));
}

// With only a 5.x store found, the source page opens with its radio; without an
// "ExtendedDB" folder beside it the store converts as one of 4.x.
TEST_F(ConvertWizardTest, AFiveStoreWithoutItsExtendedFolderConvertsAsAnOlderStore) {
  store = prefix / "drive_c/users/me/AppData/Roaming/Zav Systems/ImageDB/ImageDB.ddf";
  WriteOldStore(store);
  bool fiveChecked = false;
  Seen seen;
  DriveConversion(seen, [&](ui::PropertyPage& page) {
    fiveChecked = page.IsDlgButtonChecked(CConvertSourcePage::kExtendedRadio) == 1 &&
                  page.IsDlgButtonChecked(CConvertSourcePage::kStoreRadio) == 0;
  });
  auto commands = Commands(catalogFolder);
  bool restart = false;
  EXPECT_TRUE(commands->RunConvertWizard(nullptr, hub.get(), restart));
  driver.stop();
  EXPECT_TRUE(fiveChecked);
  EXPECT_EQ(shownPath, store.string());
  EXPECT_NE(seen.summary[1].find(Text(6121)), std::string::npos);
  EXPECT_EQ(seen.finishBody, Text(6163));
  EXPECT_TRUE(Holds(CatalogTree(catalogFolder), kConvertedTree));
  EXPECT_TRUE(TemporaryCatalogs().empty());
}

// A 6.x catalog folder in its default place is the first choice; its conversion has no
// album row.
TEST_F(ConvertWizardTest, ASixCatalogFolderIsUpgradedWithoutAnAlbumStep) {
  const fs::path six = prefix / "drive_c/users/me/AppData/Roaming/Zav Systems/Catalogs/Default";
  upgrade_test::WriteOldCatalog(six, upgrade_test::OldCatalog(0));
  WriteOldStore(store);
  bool sixChecked = false;
  Seen seen;
  DriveConversion(seen, [&](ui::PropertyPage& page) {
    sixChecked = page.IsDlgButtonChecked(CConvertSourcePage::kFolderRadio) == 1;
  });
  auto commands = Commands(catalogFolder);
  bool restart = false;
  EXPECT_TRUE(commands->RunConvertWizard(nullptr, hub.get(), restart));
  driver.stop();
  EXPECT_TRUE(sixChecked) << "the newest generation found comes first";
  EXPECT_EQ(shownPath, six.string());
  EXPECT_EQ(seen.rows, (std::vector<std::string>{Text(6143), Text(6144), Text(6145), Text(6146),
                                                 Text(6200), Text(6114)}));
  EXPECT_EQ(seen.finishBody, Text(6163));
  // "Trip" was excluded in the old catalog: the import keeps the folder but none of its files.
  const std::set<std::string> tree = CatalogTree(catalogFolder);
  EXPECT_TRUE(
      Holds(tree, {"C:|\\Photos", "C:|\\Photos\\Trip", "C:|\\Photos\\Other", "C:|\\Photos\\b.jpg"}))
      << ::testing::PrintToString(tree);
  EXPECT_FALSE(tree.count("C:|\\Photos\\Trip\\a.jpg"));
  EXPECT_TRUE(TemporaryCatalogs().empty());
}

TEST_F(ConvertWizardTest, APathThatIsNoOlderCatalogIsRefusedAndADamagedOneFails) {
  // What the source page takes for each kind.
  const fs::path txt = root / "notes.txt", folder = root / "no-catalog";
  fs::create_directories(folder);
  std::ofstream(txt) << "x";
  WriteOldStore(store);
  fs::create_directories(root / "six");
  std::ofstream(root / "six" / "Config.dbf") << "x";
  struct Case {
    std::string path;
    int kind;
    bool valid;
  } cases[] = {
      {store.string(), kOldCatalogStore, true},
      {store.string(), kOldCatalogExtended, true},
      {txt.string(), kOldCatalogStore, false},
      {(root / "gone.ddf").string(), 1, false},
      {folder.string(), kOldCatalogFolder, false},
      {(root / "six").string(), 3, true},
      {(root / "six").string(), kOldCatalogStore, false},
      {"", kOldCatalogFolder, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidOldCatalogPath(c.path, c.kind), c.valid) << c.path << " " << c.kind;

  // Through the page: the 6.x radio with a folder lacking "Config.dbf" stays, with 6051;
  // then a store with a wrong signature converts to nothing and says why.
  const fs::path damaged = root / "damaged" / "ImageDB.ddf";
  fs::create_directories(damaged.parent_path());
  std::vector<uint8_t> bytes = ddf_fixture::ReadBytes(store);
  bytes[0] ^= 0xFF;
  ddf_fixture::WriteBytes(damaged, bytes);
  const std::set<std::string> treeBefore = CatalogTree(catalogFolder);
  int tries = 0;
  bool stayed = false;
  Seen seen;
  DriveConversion(seen, [&](ui::PropertyPage& page) {
    ++tries;
    if (tries == 1) {
      Click(page, CConvertSourcePage::kFolderRadio);
      page.SetDlgItemText(CConvertSourcePage::kPathEdit, folder.string());
    } else {
      stayed = stayed || (tries == 2 && Boxed(6051));
      Click(page, CConvertSourcePage::kStoreRadio);
      page.SetDlgItemText(CConvertSourcePage::kPathEdit, damaged.string());
    }
  });
  auto commands = Commands(catalogFolder);
  bool restart = false;
  EXPECT_TRUE(commands->RunConvertWizard(nullptr, hub.get(), restart));
  driver.stop();
  EXPECT_TRUE(stayed) << "refused with 6051 and kept on the source page";
  EXPECT_FALSE(commands->Succeeded());
  EXPECT_FALSE(restart);
  EXPECT_EQ(seen.finishTitle, Text(6160));
  // A store the converters cannot open is no catalog to connect to.
  EXPECT_EQ(seen.finishBody, Text(6165));
  EXPECT_EQ(CatalogTree(catalogFolder), treeBefore) << "nothing came in";
  EXPECT_TRUE(TemporaryCatalogs().empty());
}

TEST_F(ConvertWizardTest, TheDatabaseMenuConvertsTheFoundCatalogThroughTheBrowser) {
  WriteOldStore(store);
  const fs::path album = root / "Album";
  Catalogue(MakePictures(album, 3));
  OpenBrowser(album, 3);
  EXPECT_TRUE(CommandEnabled(DATABASE_CONVERTDATABASE));
  Seen seen;
  DriveConversion(seen);
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_CONVERTDATABASE));
  driver.stop();
  EXPECT_EQ(visited, (std::vector<UINT>{6002, 6009, 6302, 6013, 6010, 6003}));
  EXPECT_EQ(shownPath, store.string());
  EXPECT_EQ(seen.finishBody, Text(6163));
  EXPECT_TRUE(Holds(CatalogTree(catalogFolder), kConvertedTree));
  EXPECT_TRUE(TemporaryCatalogs().empty());
  // The converted catalog is taken up by starting the program again.
  EXPECT_TRUE(Boxed(4));
  EXPECT_TRUE(host.restart);
  EXPECT_EQ(host.closes, 1);
}

// ---------------------------------------------------------------- the rebuild after a conversion

// The older catalog's volume C lies on a disk of this machine, mounted at `disk` (a short
// path: the store keeps 31 bytes of a volume's root): its pictures are local and are
// catalogued again after the conversion. "hill.jpg" is gone from the disk; the store claims
// 640 by 480 for every picture.
class ConvertRebuildTest : public ConvertWizardTest {
 protected:
  void SetUp() override {
    ConvertWizardTest::SetUp();
    std::string pattern = "/tmp/pcv-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    disk = pattern;
    catalog_ids::SetMountTableSource([d = disk] { return MountsWith(d); });
    for (const auto& [file, date] :
         {std::pair{disk / "Photos" / "beach.jpg", "2003:07:14 10:20:30"},
          {disk / "Photos" / "Trip 2003" / "tent.jpg", "2003:08:02 18:05:00"}}) {
      fs::create_directories(file.parent_path());
      ASSERT_EQ(std::system(("convert -size 64x48 gradient:red-blue '" + file.string() +
                             "' && exiftool -q -overwrite_original -Make=Picora -Model=Rebuild"
                             " '-DateTimeOriginal=" +
                             date + "' '" + file.string() + "'")
                                .c_str()),
                0);
    }
    WriteOldStore(store, kJpegFormat, disk.string() + "\\");
  }
  void TearDown() override {
    ConvertWizardTest::TearDown();
    std::error_code ec;
    fs::remove_all(disk, ec);
  }
  // The root the disk's volume became.
  std::int64_t DiskRoot() {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBFolderRootRec* roots = nullptr;
    std::int32_t count = 0;
    std::int64_t id = 0;
    if (catalog::DBGetFolderRootList(&db, &roots, &count) == catalog::kClientOk)
      for (int r = 0; r < count; ++r)
        if (roots[r].name == disk.string()) id = roots[r].id;
    delete[] roots;
    return id;
  }

  // The catalog's record of a converted picture, read afresh.
  struct Converted {
    bool found = false;
    catalog::CDBAssetRec record;
    bool thumbnail = false;
  };
  Converted Record(const std::string& folder, const std::string& name) {
    Converted out;
    catalog::CLocalDatabase db(catalogFolder);
    std::int32_t created = 0;
    std::int64_t folderId = 0;
    if (catalog::DBGetFolderIDByPath(&db, DiskRoot(), folder.c_str(), 0, 0, &created, &folderId) !=
        catalog::kClientOk)
      return out;
    foundation::CollectionClass<catalog::CDBAssetRec> listed;
    EXPECT_EQ(catalog::DBGetAssetList(&db, "*", &folderId, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                                      nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, &listed),
              catalog::kClientOk);
    std::vector<std::int64_t> ids;
    for (auto* a = listed.GetFirst(); a; a = listed.GetNext()) ids.push_back(a->id);
    foundation::CollectionClass<catalog::CDBAssetRec> rows;
    std::uint32_t mask = catalog::kAssetMaskAllColumns;
    if (!ids.empty()) {
      EXPECT_EQ(db.GetProtocols()->GetAssetInfoListByFields(
                    &db, ids.data(), std::int32_t(ids.size()), nullptr, 0, &mask, &rows),
                catalog::kClientOk);
    }
    for (auto* a = rows.GetFirst(); a; a = rows.GetNext()) {
      if (a->folderId != folderId || a->name != name) continue;
      out.found = true;
      out.record = *a;
      imaging::SharedDib* dib = nullptr;
      for (int definition : {1, 2}) {
        if (hub->GetDatabase()->ReadStoredThumbnail(a->id, dib, definition) && dib) {
          out.thumbnail = true;
          dib->Release();
          dib = nullptr;
        }
      }
    }
    return out;
  }
  // Whether the picture was read from its file: its own size, its EXIF date, its thumbnail.
  bool ReadFromFile(const Converted& c, int month) {
    const SYSTEMTIME taken = c.record.exifDate.ToSystemTime();
    return c.found && c.thumbnail && c.record.width == 64 && c.record.height == 48 &&
           c.record.hasExifScan == 1 && taken.wYear == 2003 && taken.wMonth == month;
  }
  static std::string Described(const Converted& c) {
    return (c.found ? "" : "missing ") + std::to_string(c.record.width) + "x" +
           std::to_string(c.record.height) + (c.thumbnail ? " thumbnail" : " no thumbnail") +
           " exif " + std::to_string(c.record.hasExifScan) + " taken " +
           std::to_string(c.record.exifDate.ToSystemTime().wYear);
  }
  static plugins::PlugInManager& PlugIns() { return *plugins::Image::GetPlugInManager(); }

  static constexpr std::int32_t kJpegFormat = 0x47504A;  // "JPG"
  fs::path disk;
};

TEST(ConvertRebuildBatches, AHundredthOfTheAssetsAtLeastOneAtMostFiveHundred) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 1}, {3, 1}, {50, 1}, {199, 1}, {200, 2}, {49999, 499}, {50000, 500}, {120000, 500}};
  for (const auto& [count, batch] : cases) EXPECT_EQ(RescanBatchSize(count), batch) << count;
}

TEST_F(ConvertRebuildTest, TheDatabaseMenuConvertsAndReadsTheLocalPicturesAgain) {
  const fs::path album = root / "Album";
  Catalogue(MakePictures(album, 3));
  OpenBrowser(album, 3);
  Seen seen;
  DriveConversion(seen);
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_CONVERTDATABASE));
  driver.stop();
  EXPECT_EQ(seen.finishBody, Text(6163));
  EXPECT_EQ(seen.rows, (std::vector<std::string>{Text(6143), Text(6144), Text(6145), Text(6146),
                                                 Text(6200), Text(6114), Text(6153)}));
  const Converted beach = Record("\\Photos", "beach.jpg");
  const Converted tent = Record("\\Photos\\Trip 2003", "tent.jpg");
  const Converted hill = Record("\\Photos", "hill.jpg");
  EXPECT_TRUE(ReadFromFile(beach, 7)) << Described(beach);
  EXPECT_TRUE(ReadFromFile(tent, 8)) << Described(tent);
  ASSERT_TRUE(hill.found) << "a picture that is away keeps its converted record";
  EXPECT_EQ(hill.record.width, 640);
  EXPECT_FALSE(hill.thumbnail);
  EXPECT_FALSE(PlugIns().IsScanning());
  EXPECT_TRUE(TemporaryCatalogs().empty());
  EXPECT_TRUE(Boxed(4));
}

// Without the rebuild chosen nothing is read from the files; a batch that fails, or a stop
// while the pictures are read, ends the rebuild with the plug-ins' prompts back and a catalog
// that opens; the temporary catalog goes in every case.
TEST_F(ConvertRebuildTest, TheRebuildIsLeftOutOrEndsWithTheScanningFlagCleared) {
  enum Ending { kNotChosen, kFails, kStopped };
  for (Ending ending : {kNotChosen, kFails, kStopped}) {
    SCOPED_TRACE(int(ending));
    if (ending != kNotChosen) {
      // Converted again over what the last round brought: the same records, updated.
      ASSERT_TRUE(Record("\\Photos", "beach.jpg").found);
    }
    auto commands = Commands(catalogFolder);
    std::vector<bool> scanning;
    std::atomic<bool> stopAsked{false};
    CBrowseAndScanManager* manager = hub->GetBrowseAndScanManager();
    CScanParam scan;
    scan.makeThumbnails = true;
    scan.readMetadata = true;
    commands->WizardData().rescanBatch = [&](const std::int64_t* ids, std::size_t n,
                                             const std::atomic<bool>* quit) {
      scanning.push_back(PlugIns().IsScanning());
      if (ending == kFails && scanning.size() == 2) throw std::runtime_error("the disk went away");
      if (ending == kStopped) {
        stopAsked = true;
        EXPECT_TRUE(picora::test::WaitUntil([&] { return quit->load(); }));
      }
      return manager->RescanAssets(ids, n, scan, quit);
    };
    bool stopped = false;
    Seen seen;
    Drive([&](ui::PropertySheet& sheet, ui::PropertyPage& page) {
      switch (page.GetTemplate().id) {
        case CConvertOptionsPage::kTemplateId:
          if (ending == kNotChosen && page.IsDlgButtonChecked(CConvertOptionsPage::kRebuildCheck))
            Click(page, CConvertOptionsPage::kRebuildCheck);
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
        case CMaintenanceProgressPage::kTemplateId:
          if (seen.rows.empty()) seen.rows = Rows(page);
          if (ending == kStopped && stopAsked && !stopped) {
            stopped = true;
            static_cast<CMaintenanceProgressPage&>(page).StopRun();
          }
          break;
        case CMaintenanceFinishPage::kTemplateId:
          seen.finishBody = page.GetDlgItemText(CMaintenanceFinishPage::kBody);
          sheet.PressButton(ui::PSBTN_FINISH);
          break;
        default:
          sheet.PressButton(ui::PSBTN_NEXT);
          break;
      }
    });
    bool restart = false;
    commands->RunConvertWizard(nullptr, hub.get(), restart);
    driver.stop();
    EXPECT_FALSE(PlugIns().IsScanning());
    EXPECT_TRUE(CatalogOpens(catalogFolder));
    EXPECT_TRUE(TemporaryCatalogs().empty());
    const bool rebuildRow =
        std::find(seen.rows.begin(), seen.rows.end(), Text(6200)) != seen.rows.end();
    switch (ending) {
      case kNotChosen:
        EXPECT_FALSE(rebuildRow);
        EXPECT_TRUE(scanning.empty());
        EXPECT_TRUE(commands->Succeeded());
        EXPECT_FALSE(Record("\\Photos", "beach.jpg").thumbnail) << "nothing read from the files";
        break;
      case kFails:
        // Two pictures to read again, one per batch: the first was read, the second failed.
        EXPECT_EQ(scanning, (std::vector<bool>{true, true}));
        EXPECT_TRUE(rebuildRow);
        EXPECT_FALSE(commands->Succeeded());
        EXPECT_EQ(seen.finishBody.find(Text(6163)), std::string::npos);
        break;
      case kStopped:
        EXPECT_TRUE(stopped);
        EXPECT_EQ(scanning, std::vector<bool>{true}) << "no batch after the stop";
        EXPECT_FALSE(commands->Succeeded());
        break;
    }
  }
}

TEST_F(ConvertWizardTest, TheFirstStartOffersToConvertAnOlderCatalogFoundBelowTheWinePrefix) {
  host.firstRun = true;
  const fs::path album = root / "Album";
  Catalogue(MakePictures(album, 2));
  // Nothing found: nothing asked.
  {
    auto commands = Commands(catalogFolder);
    EXPECT_FALSE(commands->CheckForOldCatalog(nullptr));
    EXPECT_TRUE(captions.empty());
  }
  // A 6.x catalog folder in the default place is found too; No keeps the program going.
  const fs::path six = prefix / "drive_c/users/me/AppData/Roaming/Zav Systems/Catalogs/Default";
  fs::create_directories(six);
  std::ofstream(six / "Config.dbf") << "x";
  confirmAnswer = ui::IDCANCEL;
  {
    auto commands = Commands(catalogFolder);
    EXPECT_FALSE(commands->CheckForOldCatalog(nullptr));
    EXPECT_EQ(captions, std::vector<std::string>{"已發現資料庫"});
    EXPECT_NE(confirmTexts.at(0).find("要將它複製到目前的資料庫嗎?"), std::string::npos);
    MaintenanceWizardData found;
    EXPECT_TRUE(FindOldCatalog(found));
    EXPECT_EQ(found.oldPaths[kOldCatalogFolder], six.string());
  }
  fs::remove_all(prefix / "drive_c");

  // The browser's first start: the offer, Yes, the wizard with the found store, the restart.
  WriteOldStore(store);
  captions.clear();
  confirmAnswer = ui::IDOK;
  Seen seen;
  DriveConversion(seen);
  // The offer comes from the window's deferred start, before anything is browsed.
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1000, 700);
  browser->ShowFirstTime();
  ASSERT_TRUE(PumpUntil([&] { return host.closes == 1; }, 120000));
  driver.stop();
  EXPECT_EQ(captions, (std::vector<std::string>{"已發現資料庫", "警告!"}));
  EXPECT_EQ(shownPath, store.string());
  EXPECT_EQ(seen.finishBody, Text(6163));
  EXPECT_TRUE(Holds(CatalogTree(catalogFolder), kConvertedTree));
  EXPECT_TRUE(host.restart);
}

}  // namespace
