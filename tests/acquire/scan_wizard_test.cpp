// Scanning through the real browser window offscreen: File > Acquire from scanner opens the
// acquire wizard on its scanner row, SANE's "test:0" device is chosen, the scanner pages set
// the mode, the names and the folder, our scan dialog scans, and Finish shows the scanned
// files in the browser. One multi-page TIFF of pages reordered and removed on the organise
// page (read back by tiffinfo); one file per document; the combined file refused (a name
// clash skipped, a destination that fills up): every page survives as a file and the user
// hears where.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "acquire/acquire_wizards.h"
#include "acquire/twain/scan_dialog.h"
#include "acquire/twain/twain_connection.h"
#include "acquire/twain/twain_file_list.h"
#include "acquire/twain/twain_pages.h"
#include "acquire/wizard/acquire_duplicate_dlg.h"
#include "acquire/wizard/acquire_pages.h"
#include "acquire/wizard/acquire_source.h"
#include "acquire/wizard/acquire_wizard.h"
#include "acquire_fixture.h"
#include "app/settings/color_manager.h"
#include "browser/browser_frame.h"
#include "browser/sync_share_commands.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/acquire_wizard.h"
#include "platform/folders.h"
#include "plugins/plugin_abi.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using acquire::CAcquireWizard;
using acquire::CScanDialog;
using acquire::CTwainModePage;
using acquire::CTwainOrganizePage;
using acquire_test::Quoted;
using acquire_test::Shell;
using picora::test::PumpUntil;

constexpr uint32_t kJpeg = PI_FORMAT_ID('J', 'P', 'G', 0);
constexpr uint32_t kTiff = PI_FORMAT_ID('T', 'I', 'F', 0);

// Runs the wizard as a user would, from the menu command to Finish, without a person: Drive opens
// it and polls a step function, StepToScanning covers the pages the scanner tests share, and
// ScanAt works the scan dialog. The tests then look at the files in Destination() and at boxes.
class ScanWizardTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    acquire::RegisterAcquireWizards();
    root = picora::test::MakeTempDir("scan-wizard");
    pictures = root / "Pictures";
    fs::create_directories(pictures);
    // Pictures is pointed at a folder of the test's own before the window exists, so the scans
    // land under Destination() and not among the user's real pictures.
    picturesEnv = std::make_unique<picora::test::ScopedEnv>("XDG_PICTURES_DIR", pictures.string());
    saneEnv = std::make_unique<picora::test::ScopedEnv>("SANE_CONFIG_DIR",
                                                        picora::test::DataPath("sane").string());
    acquire_test::KeepSaneTestBackendLoaded();
    start = root / "start";
    fs::create_directories(start);
    picora::test::WriteFile(start / "readme.txt", "x");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
    browser->BrowsePath(start.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 1; }, 30000));
  }
  // The window goes first, as it was built on hub, options and colors; only then is the wizard
  // slot emptied and the environment restored, and the base fixture comes last.
  void TearDown() override {
    CloseWindow(browser);
    AcquireWizardsSlot() = nullptr;
    saneEnv.reset();
    picturesEnv.reset();
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() const { return browser->GetFileListController(); }
  fs::path Destination() const {
    return pictures / QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  }
  // Answers 0 while no page is active, so a step that compares it with the page it expects just
  // waits for the next poll.
  static UINT ActivePage(CAcquireWizard& wizard) {
    ui::PropertyPage* page = wizard.GetActivePage();
    return page ? page->GetTemplate().id : 0;
  }
  static bool NextEnabled(CAcquireWizard& wizard) {
    QPushButton* next = wizard.GetButton(ui::ID_WIZNEXT);
    return next && next->isVisible() && next->isEnabled();
  }
  // QAbstractButton::click does nothing on a disabled button, so a caller whose choice has just
  // changed must let the page refresh its buttons first, as the organise page's UpdateButtons
  // does. The ASSERT ends only this helper, not the test.
  static void Click(ui::Dialog* page, UINT id) {
    auto* button = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  static void SelectOnly(ui::ListCtrl* list, int row) {
    // Row -1 stands for all rows, as in the Windows list control: everything is deselected first,
    // so a single row stays chosen even where the list allows several.
    list->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                       ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }

  // File > Acquire from scanner, then `step` on the running wizard until it answers true.
  // A name clash is answered `duplicateAnswer`.
  void Drive(const std::function<bool(CAcquireWizard&)>& step) {
    // The menu command does not return until the wizard has closed, so the test cannot act after
    // it. Timers started beforehand run inside the wizard's own event loop and call step every 5
    // ms; step looks at the page, does at most a little and returns false to be asked again.
    bool ended = false;
    QTimer driver;
    driver.setInterval(5);
    // A timer does not fire again inside its own handler: the question a step's Next asks
    // is answered by a timer of its own.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      if (acquire::CAcquireDuplicateNameDlg* clash = acquire::CAcquireDuplicateNameDlg::Showing()) {
        clash->CheckRadioButton(acquire::CAcquireDuplicateNameDlg::kUniqueId,
                                acquire::CAcquireDuplicateNameDlg::kReplaceId, duplicateAnswer);
        clash->OnOK();
      }
    });
    answerer.start();
    QObject::connect(&driver, &QTimer::timeout, [&] {
      CAcquireWizard* wizard = CAcquireWizard::Running();
      // Once step has answered true it must not run again, although the timer can still fire while
      // the wizard closes. A wizard that exists but is not yet visible is left alone too.
      if (ended || !wizard || !wizard->isVisible()) return;
      ended = step(*wizard);
    });
    driver.start();
    EXPECT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    QWidget* focus = QApplication::focusWidget();
    // The command goes to the widget with the focus, or to the window if none has it. The same
    // target is asked for the command's state first, so a command that is greyed out is reported
    // as such and not merely as a wizard that did not appear.
    ui::CmdUI state(sync_share::FILE_ACQUIREIMAGESSCANNER);
    state.DoUpdate(focus ? focus : browser.get());
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_TRUE(
        ui::ExecuteCommand(focus ? focus : browser.get(), sync_share::FILE_ACQUIREIMAGESSCANNER));
    driver.stop();
    EXPECT_TRUE(ended);
  }

  // The steps from the welcome page to the scanned-documents page: "test:0" on the scanner
  // row, the mode page's choices, the output page's template and first number.
  enum Stage { kWelcome, kSource, kMode, kName, kScanning, kArrange, kFinish, kDone };
  // Each call handles at most one page: stage says which page is awaited, and while another one is
  // still showing the call returns false and the next poll tries again. The values are set and
  // Next pressed only once the page is there, and stage then names the following page. At
  // kScanning the caller takes over.
  bool StepToScanning(CAcquireWizard& wizard, Stage& stage, bool multiScan, bool multiPage,
                      uint32_t format, const std::string& tmpl, int first) {
    const UINT page = ActivePage(wizard);
    switch (stage) {
      case kWelcome:
        if (page != acquire::kWelcomePageId || !NextEnabled(wizard)) return false;
        stage = kSource;
        wizard.PressButton(ui::PSBTN_NEXT);
        return false;
      case kSource: {
        if (page != acquire::kSourcePageId) return false;
        auto* source = wizard.SourcePage();
        auto* kinds = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kKindListId);
        auto* devices = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kDeviceListId);
        // Asked for a scanner: the scanner row is chosen, and no camera row is offered.
        EXPECT_EQ(kinds->GetNextItem(-1, ui::LVNI_SELECTED),
                  source->RowOfKind(acquire::CAcquireSource::kScanners));
        EXPECT_EQ(source->RowOfKind(acquire::CAcquireSource::kCameraPlugIns), -1);
        int row = -1;
        for (int i = 0; i < devices->GetItemCount(); ++i)
          if (devices->GetItemText(i, 0) == "test:0") row = i;
        EXPECT_GE(row, 0);
        // True stops the driving, since without the device no later step can be reached.
        if (row < 0) return true;
        SelectOnly(devices, row);
        if (!NextEnabled(wizard)) return false;
        stage = kMode;
        wizard.PressButton(ui::PSBTN_NEXT);
        return false;
      }
      case kMode: {
        if (page != acquire::kScannerModePageId) return false;
        CTwainModePage* mode = wizard.TwainModePage();
        if (bool(mode->IsDlgButtonChecked(CTwainModePage::kMultiScanId)) != multiScan)
          Click(mode, CTwainModePage::kMultiScanId);
        if (multiScan)
          Click(mode, multiPage ? CTwainModePage::kMultiPageId : CTwainModePage::kSingleFilesId);
        // Read after the clicks: the settings keep one format for a multi-page file and another
        // for single files, so the offer is looked up for the choice just made.
        const std::vector<uint32_t> listed = mode->ListedFormats();
        EXPECT_NE(std::find(listed.begin(), listed.end(), format), listed.end());
        mode->SelectFormat(format);
        stage = kName;
        wizard.PressButton(ui::PSBTN_NEXT);
        return false;
      }
      case kName: {
        if (page != acquire::kScannerFileNamePageId) return false;
        auto* name = wizard.TwainFilenamePage();
        // The signs in the template are replaced by the number, padded to their count: "doc_##"
        // from 3 gives doc_03.
        name->SetDlgItemText(acquire::CTwainFilenamePage::kTemplateId, tmpl);
        name->SetDlgItemInt(acquire::CTwainFilenamePage::kStartId, first);
        stage = kScanning;
        wizard.PressButton(ui::PSBTN_NEXT);
        return false;
      }
      default:
        return false;
    }
  }

  // Scans one page at `dpi` once the dialog is idle; true when it started one.
  bool ScanAt(CAcquireWizard& wizard, int dpi) {
    // False while no dialog is up or the page before is still coming in, so a caller raises its
    // count only for a scan that really started. The resolution sets the width in pixels, and the
    // tests use it to tell one page from another.
    CScanDialog* dialog = CScanDialog::Showing();
    if (!dialog || wizard.GetTwain()->IsTransferring()) return false;
    dialog->SetDlgItemInt(CScanDialog::kResolutionId, dpi);
    dialog->OnScan();
    return true;
  }

  // What the browser shows: the folder and its file names.
  bool BrowserShows(const fs::path& folder, const std::vector<std::string>& names) {
    // True only for this folder with exactly these files. What the list shows is sorted before it
    // is compared, so names must be given in sorted order.
    DirEntryRefCountPtr shown;
    if (!browser->GetSingleFolder(shown) || shown->GetPath() != folder.string()) return false;
    std::vector<std::string> listed;
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      listed.push_back(fs::path(List()->GetItem(i)->GetPath()).filename().string());
    std::sort(listed.begin(), listed.end());
    return listed == names;
  }

  // The width of each page of a TIFF, as tiffinfo reads it.
  static std::vector<int> TiffPageWidths(const fs::path& file) {
    // tiffinfo prints one "Image Width" for each page, in file order, so the result gives both the
    // number of pages and their order. A file it cannot read gives an empty vector, as its
    // complaints go to /dev/null.
    const std::string info = Shell("tiffinfo " + Quoted(file) + " 2>/dev/null");
    std::vector<int> widths;
    const std::regex width("Image Width: ([0-9]+)");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), width);
         it != std::sregex_iterator(); ++it)
      widths.push_back(std::stoi((*it)[1]));
    return widths;
  }
  // The width of test:0's page at a resolution, as scanimage scans it.
  int ScanimageWidth(int dpi) {
    const fs::path out = root / "reference.pnm";
    // The reference is measured, not written down as a number, so it follows the device's page
    // size. The result is -1 if identify printed nothing, which matches no scanned width.
    EXPECT_EQ(acquire_test::Scanimage("--resolution " + std::to_string(dpi) + " --format=pnm -o " +
                                      Quoted(out)),
              0);
    const std::string width = Shell("identify -format '%w' " + Quoted(out));
    fs::remove(out);
    return width.empty() ? -1 : std::stoi(width);
  }
  static std::vector<std::string> Leftovers() {
    std::vector<std::string> out;
    for (const std::string& name : acquire_test::Names(platform::GetTempPath()))
      if (name.rfind("zav", 0) == 0 || name.rfind("twain", 0) == 0) out.push_back(name);
    return out;
  }

  // The wizard saves its choices under the key options was made with, which lets a test load them
  // again from there.
  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\ScanWindow";
  app::COptions options{kOptionsKey};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, pictures, start;
  std::unique_ptr<picora::test::ScopedEnv> picturesEnv, saneEnv;
  UINT duplicateAnswer = acquire::CAcquireDuplicateNameDlg::kUniqueId;
};

TEST_F(ScanWizardTest, FourPagesReorderedAndOneRemovedBecomeOneTiffOfThreeInTheNewOrder) {
  // Four resolutions give four widths, so each page can be recognised in the combined file after
  // the reordering.
  const int dpis[] = {20, 25, 30, 35};
  Stage stage = kWelcome;
  int scanned = 0;
  std::vector<std::string> pageNames;
  std::string organiseFolder;
  Drive([&](CAcquireWizard& wizard) {
    if (stage < kScanning) return StepToScanning(wizard, stage, true, true, kTiff, "scan-#", 1);
    CTwainOrganizePage* organise = wizard.TwainOrganizePage();
    if (ActivePage(wizard) != acquire::kScannerOrganizePageId) {
      if (stage == kFinish && ActivePage(wizard) == acquire::kFinishPageId) {
        EXPECT_EQ(wizard.GetTakenItems().size(), 1u);
        stage = kDone;
        wizard.PressButton(ui::PSBTN_FINISH);
        return true;
      }
      return false;
    }
    if (stage == kScanning) {
      // ScanAt is false until the dialog is idle, so the count moves by one for each scan started.
      // After the fourth start the last page may still be coming in, hence the further wait before
      // the dialog is closed.
      if (scanned < 4) {
        if (ScanAt(wizard, dpis[scanned])) ++scanned;
        return false;
      }
      if (wizard.GetTwain()->IsTransferring() || !CScanDialog::Showing()) return false;
      // Noted while the wizard lives, since the page folder's disappearance is checked after it
      // has closed.
      organiseFolder = organise->GetPageFolder();
      CScanDialog::Showing()->OnCancel();  // Close: the pages come into the list
      stage = kArrange;
      return false;
    }
    if (stage == kArrange) {
      acquire::CTwainFileList* list = organise->GetFileList();
      if (list->GetItemCount(true) != 4) return false;
      EXPECT_TRUE(NextEnabled(wizard));
      // Named "Scan 001" onwards in the page folder, listed as page 1, page 2, ...
      for (int i = 0; i < 4; ++i) {
        pageNames.push_back(list->GetItem(i)->GetPath());
        std::string shown;
        list->GetItemDisplayName(i, shown);
        EXPECT_EQ(shown, "第 " + std::to_string(i + 1) + " 頁");
      }
      EXPECT_EQ(fs::path(pageNames[0]).filename(), "Scan 001.tif");
      EXPECT_EQ(fs::path(pageNames[0]).parent_path(), organiseFolder);
      // The pages stand in small cells; their folder is left out of the catalog.
      SIZE small{0, 0};
      options.GetThumbnailOptions().Access()->GetThumbSize(&small, true);
      EXPECT_EQ(list->GetThumbSize().cx, small.cx);
      EXPECT_EQ(list->GetThumbSize().cy, small.cy);
      const DirEntryRefCountPtr pageFolder = hub->GetItem(organiseFolder);
      EXPECT_TRUE(pageFolder && pageFolder->IsExcluded()) << organiseFolder;
      // The fourth page twice up, to the second place; then the page now third removed.
      SelectOnly(list->GetList(), 3);
      organise->UpdateButtons();
      Click(organise, CTwainOrganizePage::kUpId);
      Click(organise, CTwainOrganizePage::kUpId);
      SelectOnly(list->GetList(), 2);
      organise->UpdateButtons();
      Click(organise, CTwainOrganizePage::kRemoveId);
      EXPECT_EQ(list->GetItemCount(true), 3);
      EXPECT_FALSE(fs::exists(pageNames[1])) << "a removed page's file goes";
      stage = kFinish;
      wizard.PressButton(ui::PSBTN_NEXT);
      return false;
    }
    return false;
  });
  ASSERT_EQ(stage, kDone);
  const fs::path combined = Destination() / "scan-1.tif";
  ASSERT_TRUE(fs::is_regular_file(combined));
  EXPECT_EQ(acquire_test::Names(Destination()), std::vector<std::string>{"scan-1.tif"});
  EXPECT_EQ(TiffPageWidths(combined),
            (std::vector<int>{ScanimageWidth(20), ScanimageWidth(35), ScanimageWidth(30)}));
  EXPECT_FALSE(fs::exists(organiseFolder)) << "the page folder goes with the wizard";
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(PumpUntil([&] { return BrowserShows(Destination(), {"scan-1.tif"}); }, 60000));

  // The pages' choices are the next run's.
  acquire::TwainWizardSettings next;
  next.Load(kOptionsKey);
  EXPECT_EQ(next.multiScan, 1u);
  EXPECT_EQ(next.multiPage, 1u);
  EXPECT_EQ(next.multiFormat, kTiff);
  EXPECT_EQ(next.singleFormat, acquire::TwainWizardSettings::kDefaultSingleFormat);
  EXPECT_EQ(next.nameTemplate, "scan-#");
  EXPECT_EQ(next.sequence, 1u);
  EXPECT_EQ(options.GetAcquireOptions().Access()->twainSource, "test:0");
}

TEST_F(ScanWizardTest, AScannerAmongTheImagingDevicesScansInItsDialogAndGoesOnToTheNaming) {
  // The scan dialog runs inside the source page's Next: a timer of its own drives it.
  int scans = 0;
  QTimer scanner;
  scanner.setInterval(5);
  QObject::connect(&scanner, &QTimer::timeout, [&] {
    CAcquireWizard* wizard = CAcquireWizard::Running();
    CScanDialog* dialog = CScanDialog::Showing();
    // A poll either starts a scan, closes the dialog or, during a transfer, does nothing. Closing
    // it lets the wizard's Next return, and the driver's handler, held up inside that call, goes
    // on.
    if (!wizard || !dialog || wizard->GetTwain()->IsTransferring()) return;
    if (scans < 2) {
      ++scans;
      dialog->SetDlgItemInt(CScanDialog::kResolutionId, 25);
      dialog->OnScan();
    } else {
      dialog->OnCancel();
    }
  });
  scanner.start();
  Stage stage = kWelcome;
  std::vector<UINT> shown;
  Drive([&](CAcquireWizard& wizard) {
    const UINT page = ActivePage(wizard);
    // The pages are recorded as they change, to compare the path at the end. Next can pass a page
    // faster than the poll sees it, so the page is also noted right after the two later presses of
    // Next.
    if (shown.empty() || shown.back() != page) shown.push_back(page);
    switch (stage) {
      case kWelcome:
        if (page != acquire::kWelcomePageId || !NextEnabled(wizard)) return false;
        stage = kSource;
        wizard.PressButton(ui::PSBTN_NEXT);
        return false;
      case kSource: {
        if (page != acquire::kSourcePageId) return false;
        auto* source = wizard.SourcePage();
        auto* kinds = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kKindListId);
        auto* devices = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kDeviceListId);
        const int kind = source->RowOfKind(acquire::CAcquireSource::kImagingDevices);
        EXPECT_GE(kind, 0);
        if (kinds->GetNextItem(-1, ui::LVNI_SELECTED) != kind) SelectOnly(kinds, kind);
        int row = -1;
        for (int i = 0; i < devices->GetItemCount(); ++i)
          if (devices->GetItemText(i, 0) == "test:0") row = i;
        // The devices are listed for the kind just chosen and may not be there yet, so a missing
        // row means waiting here, not a failure as in StepToScanning.
        if (row < 0) return false;
        SelectOnly(devices, row);
        if (!NextEnabled(wizard)) return false;
        stage = kName;
        wizard.PressButton(ui::PSBTN_NEXT);  // returns once the scan dialog has closed
        shown.push_back(ActivePage(wizard));
        return false;
      }
      case kName:
        if (page != acquire::kNamePageId) return false;
        stage = kFinish;
        wizard.PressButton(ui::PSBTN_NEXT);
        shown.push_back(ActivePage(wizard));  // the copy may end before the next poll
        return false;
      case kFinish:
        if (page != acquire::kFinishPageId) return false;
        EXPECT_EQ(wizard.GetTakenItems().size(), 2u);
        stage = kDone;
        wizard.PressButton(ui::PSBTN_FINISH);
        return true;
      default:
        return true;
    }
  });
  scanner.stop();
  ASSERT_EQ(stage, kDone);
  EXPECT_EQ(scans, 2);
  // No image page: the scanner's dialog chose what to take.
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kWelcomePageId, acquire::kSourcePageId,
                                      acquire::kNamePageId, acquire::kProgressPageId,
                                      acquire::kFinishPageId}));
  EXPECT_EQ(acquire_test::Names(Destination()),
            (std::vector<std::string>{"Scan 001.jpg", "Scan 002.jpg"}));
  EXPECT_EQ(options.GetAcquireOptions().Access()->wiaDeviceID, "test:0");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(PumpUntil(
      [&] {
        return BrowserShows(Destination(), {"Scan 001.jpg", "Scan 002.jpg"});
      },
      60000));
}

TEST_F(ScanWizardTest, OneScanOfOneDocumentGoesStraightToFinishAndTheBrowserShowsIt) {
  Stage stage = kWelcome;
  bool started = false;
  Drive([&](CAcquireWizard& wizard) {
    if (stage < kScanning) return StepToScanning(wizard, stage, false, false, kJpeg, "doc_##", 3);
    // Finish is reached without Next on the organise page: this step never presses it there, so a
    // wizard that stopped on that page would not get past it.
    if (ActivePage(wizard) == acquire::kFinishPageId) {
      EXPECT_EQ(wizard.GetTakenItems().size(), 1u);
      wizard.PressButton(ui::PSBTN_FINISH);
      return true;
    }
    if (ActivePage(wizard) != acquire::kScannerOrganizePageId) return false;
    if (!started) {
      started = ScanAt(wizard, 40);
      return false;
    }
    // Closing the scanner's dialog after one scan moves on at once.
    if (!wizard.GetTwain()->IsTransferring() && CScanDialog::Showing())
      CScanDialog::Showing()->OnCancel();
    return false;
  });
  EXPECT_EQ(acquire_test::Names(Destination()), std::vector<std::string>{"doc_03.jpg"});
  EXPECT_EQ(Shell("identify -format '%w' " + Quoted(Destination() / "doc_03.jpg")),
            std::to_string(ScanimageWidth(40)));
  EXPECT_TRUE(PumpUntil([&] { return BrowserShows(Destination(), {"doc_03.jpg"}); }, 60000));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ScanWizardTest, ACombinedFileThatCannotBePlacedLeavesEveryPageAFileAndSaysWhere) {
  struct Case {
    const char* what;
    bool clash;        // a file of the combined name is there and the answer is skip
    const char* size;  // the destination a small file system, else empty
  };
  const Case cases[] = {
      {"a skipped name clash", true, ""},
      {"a destination that fills up", false, "96k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts with an empty destination, made before the wizard runs so that a small
    // file system can be mounted on it or an earlier file put in it.
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    acquire_test::Mount mount;
    if (*c.size && !mount.Tmpfs(Destination(), c.size)) GTEST_SKIP() << mount.reason;
    if (c.clash) picora::test::WriteFile(Destination() / "scan-1.tif", "earlier");
    duplicateAnswer = acquire::CAcquireDuplicateNameDlg::kSkipId;
    boxes.clear();
    Stage stage = kWelcome;
    int scanned = 0;
    Drive([&](CAcquireWizard& wizard) {
      if (stage < kScanning) return StepToScanning(wizard, stage, true, true, kTiff, "scan-#", 1);
      if (ActivePage(wizard) == acquire::kFinishPageId) {
        wizard.PressButton(ui::PSBTN_FINISH);
        return true;
      }
      if (ActivePage(wizard) != acquire::kScannerOrganizePageId) return false;
      if (stage == kScanning) {
        if (scanned < 3) {
          if (ScanAt(wizard, 100)) ++scanned;
          return false;
        }
        if (wizard.GetTwain()->IsTransferring() || !CScanDialog::Showing()) return false;
        CScanDialog::Showing()->OnCancel();
        stage = kArrange;
        return false;
      }
      if (stage == kArrange && wizard.TwainOrganizePage()->GetFileList()->GetItemCount(true) == 3) {
        stage = kFinish;
        wizard.PressButton(ui::PSBTN_NEXT);
      }
      return false;
    });
    // The user is told, and every page named in the message is a whole file.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& told = boxes[0];
    std::vector<std::string> kept;
    // Each kept page stands in the message on a line of its own as an absolute path. The pattern
    // takes a newline followed by a slash up to the next newline, and the group leaves the first
    // newline out; the wording around the paths does not matter.
    const std::regex line("\n(/[^\n]+)");
    for (auto it = std::sregex_iterator(told.begin(), told.end(), line);
         it != std::sregex_iterator(); ++it)
      kept.push_back((*it)[1]);
    ASSERT_EQ(kept.size(), 3u) << told;
    for (const std::string& path : kept) {
      EXPECT_EQ(TiffPageWidths(path).size(), 1u) << path;
    }
    if (c.clash) {
      EXPECT_EQ(picora::test::ReadFile(Destination() / "scan-1.tif"), "earlier");
      // Skipping leaves the earlier file as it was and the pages are placed beside it under their
      // own names. The list is in byte order, where the capital S comes before the small s.
      EXPECT_EQ(
          acquire_test::Names(Destination()),
          (std::vector<std::string>{"Scan 001.tif", "Scan 002.tif", "Scan 003.tif", "scan-1.tif"}));
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    } else {
      // Nothing half written stands at the combined name.
      EXPECT_FALSE(fs::exists(Destination() / "scan-1.tif"));
      // Here temporary files may remain, so they are not checked but removed, or a later test's
      // check for leftovers would find them.
      for (const std::string& name : Leftovers())
        fs::remove_all(fs::path(platform::GetTempPath()) / name);
    }
  }
}

}  // namespace
