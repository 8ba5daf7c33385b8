// The acquire wizard through the real browser window over a real catalog, headless: File >
// Acquire goes from the welcome page through the source page (the camera plug-in's "disk:"
// camera) and the image page to the copy and Finish, after which the browser shows the
// destination with the new pictures selected and catalogued; a card that arrived opens the
// wizard on itself, past the source page; the image page's check boxes answer clicks and
// Space; Back returns to the page shown before; the files a run could not take are listed.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "acquire/acquire_wizards.h"
#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/sync/card_records.h"
#include "acquire/wizard/acquire_destination.h"
#include "acquire/wizard/acquire_duplicate_dlg.h"
#include "acquire/wizard/acquire_images.h"
#include "acquire/wizard/acquire_name.h"
#include "acquire/wizard/acquire_pages.h"
#include "acquire/wizard/acquire_progress.h"
#include "acquire/wizard/acquire_source.h"
#include "acquire/wizard/acquire_sync_pages.h"
#include "acquire/wizard/acquire_wizard.h"
#include "acquire_fixture.h"
#include "app/settings/color_manager.h"
#include "browser/browser_frame.h"
#include "browser/sync_share_commands.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/acquire_wizard.h"
#include "model/database_session.h"
#include "platform/mounts.h"
#include "platform/volume_serial.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/settings_key.h"
#include "properties/field_picker.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using acquire::CAcquireWizard;
using picora::test::PumpUntil;

// Runs the wizard inside a real browser window on folders made under one temporary root. A test
// opens the window with OpenBrowser, may change `options` after that, and then calls Drive with a
// function that starts the wizard and a step function that plays the user. What the wizard leaves
// behind is checked afterwards in `options`, in the destination folder, in the window's list and
// in `shownErrors`.
class AcquireWizardTest : public browser_test::BrowserWindowFixture {
 protected:
  // The base fixture and the catalog come first, then the wizards are registered, and all of it
  // stands before OpenBrowser makes the window. The two environment overrides last until TearDown,
  // so a window or wizard started in between sees the test's folders.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    acquire::RegisterAcquireWizards();
    root = picora::test::MakeTempDir("wizard");
    pictures = root / "Pictures";
    fs::create_directories(pictures);
    // Points the user's pictures folder into the temporary root. The wizard's default output goes
    // there, and Destination() builds its path on the same folder.
    picturesEnv = std::make_unique<picora::test::ScopedEnv>("XDG_PICTURES_DIR", pictures.string());
    card = root / "card";
    acquire_test::MakeCardTree(card);
    portEnv =
        std::make_unique<picora::test::ScopedEnv>("PICORA_CAMERA_PORT", "disk:" + card.string());
    start = root / "start";
    fs::create_directories(start);
    // One file is enough to tell that the folder has been listed: OpenBrowser waits for a count of
    // exactly 1, which an empty folder could not signal.
    picora::test::WriteFile(start / "readme.txt", "x");
  }
  // The window is closed while the wizard slot, the environment and the catalog still stand. The
  // slot is cleared next, so no registered wizard carries over into another test, and the base
  // fixture goes last.
  void TearDown() override {
    CloseWindow(browser);
    AcquireWizardsSlot() = nullptr;
    portEnv.reset();
    picturesEnv.reset();
    BrowserWindowFixture::TearDown();
  }
  // Makes the window, waits until it is active and then until the `start` folder is listed. Both
  // waits matter: commands go to the focused widget, and a test that later checks that the window
  // stayed or moved needs a known folder to begin from. An ASSERT that fails here ends this helper
  // only.
  void OpenBrowser() {
    // Set before the window exists, so that no tip can open and take the activation awaited below.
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
  CFileListController* List() const { return browser->GetFileListController(); }
  // The folder the wizard fills by default: the pictures folder plus today's date as year, month
  // and day joined by hyphens. The date is read at each call, so a check has to happen on the same
  // day as the run it looks at.
  fs::path Destination() const {
    return pictures / QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  }

  // Runs `start` (which opens the wizard) while `step` is called on the running wizard
  // whenever events are handled; `step` answers true once it has ended the wizard.
  void Drive(const std::function<void()>& begin, const std::function<bool(CAcquireWizard&)>& step) {
    // `begin` has to handle events until the wizard has been ended, because the timer is stopped
    // as soon as it returns. The timer fires every 5 ms inside the event loop that `begin` runs,
    // and each tick looks at the wizard as it stands and does at most a little. A step that finds
    // its page not ready answers false and is asked again at the next tick.
    bool ended = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      CAcquireWizard* wizard = CAcquireWizard::Running();
      // After the step has answered true, further ticks do nothing, although the wizard may still
      // be closing. Steps rely on this: one that has used up its table of actions is not called
      // again.
      if (ended || !wizard || !wizard->isVisible()) return;
      // The files a run did not take are said before it goes on.
      if (acquire::CAquireErrorDlg* errors = acquire::CAquireErrorDlg::Showing()) {
        // The dialog is answered here and not by the steps, so a test needs no code for it. The
        // text is kept for checks after the run, and a second dialog would replace the first one's
        // text.
        shownErrors = errors->GetDlgItemText(acquire::CAquireErrorDlg::kFilesId);
        errors->EndDialog(ui::IDOK);
        return;
      }
      ended = step(*wizard);
      // The output page keeps its defaults (the pictures folder, today's date) unless a
      // test asks to fill it itself.
      if (!ended && passNamePage && ActivePage(*wizard) == acquire::kNamePageId) {
        // The step has just seen the output page, so it could note it. It is asked once more
        // straight after Next, because a short copy may be over before the next tick and the
        // progress page would then be missing from the pages noted.
        wizard->PressButton(ui::PSBTN_NEXT);
        ended = step(*wizard);
      }
    });
    driver.start();
    begin();
    driver.stop();
    // Catches a wizard that did not open, or one that closed before the step reached its last
    // stage. Without it, the EXPECTs inside a step that was not called would pass unnoticed.
    EXPECT_TRUE(ended);
  }
  // The template id of the page on show, or 0 when the wizard has no active page, so that callers
  // can compare without a null check.
  static UINT ActivePage(CAcquireWizard& wizard) {
    ui::PropertyPage* page = wizard.GetActivePage();
    return page ? page->GetTemplate().id : 0;
  }
  // Notes the page shown unless it was the last one noted.
  static void NotePage(std::vector<UINT>& shown, CAcquireWizard& wizard) {
    const UINT page = ActivePage(wizard);
    if (shown.empty() || shown.back() != page) shown.push_back(page);
  }
  // A button that is missing or hidden counts as not enabled. Steps use this as their signal that
  // a page has finished loading, and try again at the next tick otherwise.
  static bool NextEnabled(CAcquireWizard& wizard) {
    QPushButton* next = wizard.GetButton(ui::ID_WIZNEXT);
    return next && next->isVisible() && next->isEnabled();
  }
  // As a click selects: that row alone.
  static void SelectRow(ui::ListCtrl* list, int row) {
    // Row -1 stands for all rows, as in the Windows list control. Clearing selection and focus
    // everywhere first leaves the given row as the only one selected.
    list->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                       ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }
  // The first row whose first column equals `text` exactly, or -1. Devices may turn up while the
  // page is already open, so steps take -1 to mean not listed yet and wait.
  static int RowOfText(ui::ListCtrl* list, const std::string& text) {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemText(i, 0) == text) return i;
    return -1;
  }
  // The cell's check box in list coordinates.
  static QPoint CheckBoxCentre(CFileListCtrl* list, int item) {
    // Takes the box from the same function the controller offers for its cells, so a click lands
    // on it whatever the cell size is. The centre is rounded towards the left and top for positive
    // coordinates: edges 4 and 17 give 10.
    const RECT box = acquire::CAcquireFLController::GetCheckBoxRect(list->GetThumbCellRect(item));
    return QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  // A command as the user gives it: a wizard that came and went leaves the window inactive.
  bool Run(UINT id) {
    // Activation has to come first, since the command is sent to the focused widget and an
    // inactive window has none. If there is still no focus after that, the window itself gets the
    // command.
    EXPECT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    QWidget* focus = QApplication::focusWidget();
    return ui::ExecuteCommand(focus ? focus : browser.get(), id);
  }

  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\AcquireWindow";
  // Declared before `browser` and so destroyed after it, like `colors`: the window is handed
  // pointers to both. Tests read the wizard's remembered choices back from here.
  app::COptions options{kOptionsKey};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, pictures, card, start;
  std::unique_ptr<picora::test::ScopedEnv> picturesEnv, portEnv;
  // The file list of the last error dialog that Drive closed. It stays empty when a run took
  // everything, which some tests check.
  std::string shownErrors;
  // While true, Drive presses Next on the output page itself. A test that sets it to false has to
  // leave that page in its own step, or the run does not go on.
  bool passNamePage = true;
};

// Each stage of the step names the page it waits for. A tick that meets another page, or a page
// still loading, returns false and changes nothing but the list of pages seen, so the test does
// not depend on how long the camera or the copy takes.
TEST_F(AcquireWizardTest, AcquireImagesFromTheCameraToFinishShowsTheNewPicturesSelected) {
  OpenBrowser();
  // Asks for the command's state in the same way a menu would, through the focused widget, without
  // running it. The run itself follows in Drive.
  ui::CmdUI state(sync_share::FILE_ACQUIREIMAGES);
  state.DoUpdate(QApplication::focusWidget());
  ASSERT_TRUE(state.IsEnabled());
  enum { kWelcome, kSource, kImages, kProgress, kDone } stage = kWelcome;
  std::vector<UINT> shown;
  int taken = 0;
  Drive([&] { EXPECT_TRUE(Run(sync_share::FILE_ACQUIREIMAGES)); },
        [&](CAcquireWizard& wizard) {
          const UINT page = ActivePage(wizard);
          if (shown.empty() || shown.back() != page) shown.push_back(page);
          switch (stage) {
            case kWelcome: {
              if (page != acquire::kWelcomePageId || !NextEnabled(wizard)) return false;
              EXPECT_FALSE(wizard.IsHeaderShown()) << "the welcome page has no header";
              // The stage is moved on before the button is pressed, so that a tick handled while
              // the press is under way would already look for the next page and not press twice.
              stage = kSource;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            }
            case kSource: {
              if (page != acquire::kSourcePageId) return false;
              auto* source = dynamic_cast<acquire::CAcquireSource*>(wizard.GetActivePage());
              auto* kinds = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kKindListId);
              auto* devices =
                  source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kDeviceListId);
              const int cameraRow = source->RowOfKind(acquire::CAcquireSource::kCameraPlugIns);
              EXPECT_EQ(cameraRow, 3);  // after mass storage, imaging devices and scanners
              SelectRow(kinds, cameraRow);
              // The camera that is there is chosen for the user.
              const int row = RowOfText(devices, "Directory Browse");
              EXPECT_GE(row, 0);
              // Selecting the kind of device is enough: the test selects nothing in the device
              // list itself, yet the camera's row has to be the selected one.
              EXPECT_EQ(devices->GetNextItem(-1, ui::LVNI_SELECTED), row);
              if (!NextEnabled(wizard)) return false;
              stage = kImages;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            }
            case kImages: {
              if (page != acquire::kImagesPageId) return false;
              auto* images = wizard.ImagesPage();
              acquire::CAcquireFLController* camera = images->GetController();
              if (!camera || !images->GetList()) return false;
              // The camera's previews become the thumbnails.
              int previews = 0;
              // Counts the items that have a thumbnail by now. A null means there is none yet, and
              // each picture that is returned carries a reference which has to be released here.
              // The count starts from nothing at every tick, until there is one preview for each
              // picture on the card.
              for (int i = 0; i < camera->GetItemCount(true); ++i)
                if (imaging::SharedDib* dib = camera->QueryItemThumbnail(i, false)) {
                  ++previews;
                  dib->Release();
                }
              if (previews < acquire_test::kCardPictureCount) return false;
              // Only the pictures are taken.
              for (int i = 0; i < camera->GetItemCount(true); ++i) {
                const std::string name = camera->GetItemFileName(i);
                const bool picture = name.find(".JPG") != std::string::npos;
                // The camera lists other files as well, and these are unchecked by their names.
                // The loop runs only in the tick that leaves this stage, so `taken` counts each
                // picture once.
                camera->SetItemChecked(i, picture);
                taken += picture ? 1 : 0;
              }
              stage = kProgress;
              wizard.PressButton(ui::PSBTN_NEXT);
              // The copy may end before the next poll: the page Next opened is noted now.
              NotePage(shown, wizard);
              return false;
            }
            case kProgress: {
              if (page != acquire::kFinishPageId) return false;
              auto* finish = dynamic_cast<acquire::CAcquireFinish*>(wizard.GetActivePage());
              // Browsing to the new pictures is on by default. That is what makes the window move
              // to the destination after Finish, as the wait further down expects.
              EXPECT_TRUE(finish->IsDlgButtonChecked(acquire::CAcquireFinish::kBrowseId));
              EXPECT_EQ(int(wizard.GetTakenItems().size()), taken);
              stage = kDone;
              wizard.PressButton(ui::PSBTN_FINISH);
              return true;
            }
            case kDone:
              return true;
          }
          return false;
        });
  // The list shows that no page was skipped or shown twice. The output page is noted right after
  // Next, Drive leaves it within the same tick, and its second call of the step notes the progress
  // page.
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kWelcomePageId, acquire::kSourcePageId,
                                      acquire::kImagesPageId, acquire::kNamePageId,
                                      acquire::kProgressPageId, acquire::kFinishPageId}));
  EXPECT_TRUE(shownErrors.empty()) << shownErrors;
  // The choices are remembered for the next run.
  // The camera plug-ins' row, after mass storage, the imaging devices and the scanners.
  EXPECT_EQ(options.GetAcquireOptions().Access()->deviceType, 3);
  EXPECT_EQ(options.GetAcquireOptions().Access()->dcName, "Directory Browse");

  // The browser shows the destination, the new pictures selected and catalogued.
  const fs::path destination = Destination();
  ASSERT_EQ(acquire_test::Names(destination).size(), std::size_t(taken));
  // After Finish the window lists the folder and selects the new items while events are handled,
  // so all conditions are polled together: one single folder, the right path, and both the listed
  // and the selected count equal to `taken`. If time runs out, the message says which of them was
  // missing.
  ASSERT_TRUE(PumpUntil(
      [&] {
        DirEntryRefCountPtr folder;
        return browser->GetSingleFolder(folder) && folder->GetPath() == destination.string() &&
               List()->GetItemCount(true) == taken && List()->GetSelectedCount() == taken;
      },
      90000))  // cataloguing the new pictures on a busy machine
      << [&] {
           DirEntryRefCountPtr folder;
           const bool single = browser->GetSingleFolder(folder);
           return "folder " + (single && folder ? folder->GetPath() : std::string("none")) +
                  ", listed " + std::to_string(List()->GetItemCount(true)) + ", selected " +
                  std::to_string(List()->GetSelectedCount()) + " of " + std::to_string(taken) +
                  ", remembered " + std::to_string(browser->GetRememberedIds().size());
         }();
  // A listed file alone proves little: an asset id above 0 shows that the picture also got its
  // record in the catalog.
  for (int i = 0; i < List()->GetItemCount(true); ++i) {
    const DirEntryRefCountPtr item = List()->GetItem(i);
    EXPECT_GT(item->GetAssetId(2), 0) << item->GetPath();
  }
  EXPECT_EQ(acquire_test::Exif(destination / "PICT0002.JPG", "ImageWidth"), "48")
      << "stood upright";
}

// The same card folder is reached as in the camera plug-in test, but through the imaging devices'
// row. The camera is therefore remembered by its port text and not by its name.
TEST_F(AcquireWizardTest, TheImagingDeviceRowTakesTheCameraOnItsPortToTheBrowser) {
  // The scanners listed beside the cameras are SANE's test device alone.
  picora::test::ScopedEnv sane("SANE_CONFIG_DIR", picora::test::DataPath("sane").string());
  acquire_test::KeepSaneTestBackendLoaded();
  OpenBrowser();
  enum { kWelcome, kSource, kImages, kProgress, kDone } stage = kWelcome;
  std::vector<UINT> shown;
  int taken = 0;
  Drive([&] { EXPECT_TRUE(Run(sync_share::FILE_ACQUIREIMAGES)); },
        [&](CAcquireWizard& wizard) {
          const UINT page = ActivePage(wizard);
          NotePage(shown, wizard);
          switch (stage) {
            case kWelcome:
              if (page != acquire::kWelcomePageId || !NextEnabled(wizard)) return false;
              stage = kSource;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            case kSource: {
              if (page != acquire::kSourcePageId) return false;
              auto* source = dynamic_cast<acquire::CAcquireSource*>(wizard.GetActivePage());
              auto* kinds = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kKindListId);
              auto* devices =
                  source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kDeviceListId);
              const int row = source->RowOfKind(acquire::CAcquireSource::kImagingDevices);
              EXPECT_EQ(row, 1);  // right after mass storage
              // Selects the row only if it is not selected yet, because this code runs again at
              // each tick while the scanner is still being looked for.
              if (kinds->GetNextItem(-1, ui::LVNI_SELECTED) != row) SelectRow(kinds, row);
              // The camera on the port, then the scanner.
              if (RowOfText(devices, "test:0") < 0) return false;
              // The camera has to stay in the first row and keep the selection even after the
              // scanner, which the step waits for, has joined the list.
              EXPECT_EQ(RowOfText(devices, "Directory Browse"), 0);
              EXPECT_EQ(devices->GetNextItem(-1, ui::LVNI_SELECTED), 0);
              if (!NextEnabled(wizard)) return false;
              stage = kImages;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            }
            case kImages: {
              if (page != acquire::kImagesPageId) return false;
              auto* images = wizard.ImagesPage();
              acquire::CAcquireFLController* camera = images->GetController();
              if (!camera || !images->GetList()) return false;
              int previews = 0;
              // The same wait for previews as in the camera plug-in test: pictures are checked and
              // counted only once each has its thumbnail, and each thumbnail handed out is
              // released.
              for (int i = 0; i < camera->GetItemCount(true); ++i)
                if (imaging::SharedDib* dib = camera->QueryItemThumbnail(i, false)) {
                  ++previews;
                  dib->Release();
                }
              if (previews < acquire_test::kCardPictureCount) return false;
              for (int i = 0; i < camera->GetItemCount(true); ++i) {
                const bool picture = camera->GetItemFileName(i).find(".JPG") != std::string::npos;
                camera->SetItemChecked(i, picture);
                taken += picture ? 1 : 0;
              }
              stage = kProgress;
              wizard.PressButton(ui::PSBTN_NEXT);
              NotePage(shown, wizard);
              return false;
            }
            case kProgress:
              if (page != acquire::kFinishPageId) return false;
              EXPECT_EQ(int(wizard.GetTakenItems().size()), taken);
              stage = kDone;
              wizard.PressButton(ui::PSBTN_FINISH);
              return true;
            case kDone:
              return true;
          }
          return false;
        });
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kWelcomePageId, acquire::kSourcePageId,
                                      acquire::kImagesPageId, acquire::kNamePageId,
                                      acquire::kProgressPageId, acquire::kFinishPageId}));
  EXPECT_TRUE(shownErrors.empty()) << shownErrors;
  // Shows that the filter by name found all of the card's pictures. The other checks compare
  // against `taken` and would also hold for a smaller number.
  EXPECT_EQ(taken, acquire_test::kCardPictureCount);
  // The stored number matches the row the kind was found in: 1 here, 3 for the camera plug-ins and
  // 0 for the drives.
  EXPECT_EQ(options.GetAcquireOptions().Access()->deviceType, 1);
  EXPECT_EQ(options.GetAcquireOptions().Access()->wiaDeviceID, "disk:" + card.string());

  const fs::path destination = Destination();
  ASSERT_EQ(acquire_test::Names(destination).size(), std::size_t(taken));
  ASSERT_TRUE(PumpUntil(
      [&] {
        DirEntryRefCountPtr folder;
        return browser->GetSingleFolder(folder) && folder->GetPath() == destination.string() &&
               List()->GetItemCount(true) == taken && List()->GetSelectedCount() == taken;
      },
      90000));  // cataloguing the new pictures on a busy machine
  for (int i = 0; i < List()->GetItemCount(true); ++i)
    EXPECT_GT(List()->GetItem(i)->GetAssetId(2), 0) << List()->GetItem(i)->GetPath();
}

// The message that a drive has arrived starts the wizard in place of the menu command. With the
// welcome page switched off it opens on the image page, and the whole play with the check boxes
// happens in one tick, so the marks checked at one point are exactly those left by the point
// before.
TEST_F(AcquireWizardTest, ACardThatArrivedOpensTheWizardOnItsPicturesWithCheckBoxes) {
  OpenBrowser();
  // Changed after the window is open and before the wizard starts, since the wizard is what reads
  // them. With browsing switched off the window has to stay on the `start` folder, which the end
  // of the test checks.
  options.GetAcquireOptions().Access()->showWelcome = 0;
  options.GetAcquireOptions().Access()->browseImages = 0;
  enum { kChecks, kProgress, kDone } stage = kChecks;
  std::vector<UINT> shown;
  Drive(
      [&] {
        // The record is made with new and handed over in the message's parameter; the test keeps
        // no pointer to it. The wizard runs while this call is being handled, which is why it
        // serves as the beginning of a Drive.
        browser->SendMessage(
            WM_DEVICE_ARRIVED, 0,
            LPARAM(new DeviceArrivalRecord{DeviceArrivalRecord::kDrivePath, card.string()}));
      },
      [&](CAcquireWizard& wizard) {
        const UINT page = ActivePage(wizard);
        if (shown.empty() || shown.back() != page) shown.push_back(page);
        if (stage == kChecks) {
          if (page != acquire::kImagesPageId) return false;
          auto* images = wizard.ImagesPage();
          CFileListCtrl* list = images->GetList();
          acquire::CAcquireFLController* controller = images->GetController();
          const int pictures = acquire_test::kCardPictureCount;
          // Waits until the list on screen is filled and not only the controller, because the
          // clicks below need real cells. Nothing has been changed up to here, so an early tick
          // can simply return.
          if (!list || !controller || list->GetItemCount() != pictures) return false;
          EXPECT_EQ(controller->GetCheckedCount(), pictures) << "every picture starts checked";
          EXPECT_TRUE(NextEnabled(wizard));
          // The first cell has to be in view before its rectangle can be used for a mouse click.
          list->EnsureVisible(0, false);
          // A click on an unselected item's box changes that item only.
          list->SetItemState(-1, 0, ui::LVIS_SELECTED);
          // The selection was cleared just before, so only item 0 changes: of six pictures five
          // stay checked.
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckBoxCentre(list, 0));
          EXPECT_FALSE(controller->IsItemChecked(0));
          EXPECT_EQ(controller->GetCheckedCount(), pictures - 1);
          // A click on a selected item's box gives every selected item the opposite of the
          // clicked item's mark.
          list->SetItemState(-1, 0, ui::LVIS_SELECTED);
          list->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
          list->SetItemState(1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
          // Item 0 is unchecked and item 1 checked at this point. The click lands on item 0, whose
          // opposite is checked, so both end up checked. Had each item been turned by itself, item
          // 1 would now be unchecked.
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckBoxCentre(list, 0));
          EXPECT_TRUE(controller->IsItemChecked(0));
          EXPECT_TRUE(controller->IsItemChecked(1));
          EXPECT_EQ(list->GetSelectedCount(), 2) << "the click kept the selection";
          // Space toggles the selection by the focused item's mark.
          list->SetItemState(1, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
          // Space goes to the widget that has the keyboard, so the list takes it first.
          list->setFocus();
          QTest::keyClick(list, Qt::Key_Space);
          EXPECT_FALSE(controller->IsItemChecked(0));
          EXPECT_FALSE(controller->IsItemChecked(1));
          // Nothing checked: no Next; all checked again.
          QTest::mouseClick(images->GetDlgItem<QPushButton>(acquire::CAcquireImages::kClearAllId),
                            Qt::LeftButton);
          // With no item checked there is nothing to copy, and Next has to be off. The remove page
          // of a card sync differs in this: there Next stays on.
          EXPECT_EQ(controller->GetCheckedCount(), 0);
          EXPECT_FALSE(NextEnabled(wizard));
          QTest::mouseClick(images->GetDlgItem<QPushButton>(acquire::CAcquireImages::kSelectAllId),
                            Qt::LeftButton);
          EXPECT_EQ(controller->GetCheckedCount(), pictures);
          EXPECT_TRUE(NextEnabled(wizard));
          // The first-run page has no way back.
          QPushButton* back = wizard.GetButton(ui::ID_WIZBACK);
          EXPECT_TRUE(!back || !back->isEnabled());
          // A picture goes from the card before the copy: it is listed as not taken.
          fs::remove(card / "DCIM/100PHOTO/PICT0003.JPG");
          // The picture just removed from the card is still checked, so the copy asks for a file
          // that is gone. Its name then has to appear in the error dialog that Drive reads, and
          // the other five have to be copied all the same.
          stage = kProgress;
          wizard.PressButton(ui::PSBTN_NEXT);
          NotePage(shown, wizard);
          return false;
        }
        if (stage == kProgress) {
          if (page != acquire::kFinishPageId) return false;
          stage = kDone;
          wizard.PressButton(ui::PSBTN_FINISH);
          return true;
        }
        return true;
      });
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kImagesPageId, acquire::kNamePageId,
                                      acquire::kProgressPageId, acquire::kFinishPageId}));
  // Drive took this text from the error dialog before the finish page was dealt with.
  EXPECT_NE(shownErrors.find("PICT0003.JPG"), std::string::npos) << shownErrors;
  EXPECT_EQ(acquire_test::Names(Destination()),
            (std::vector<std::string>{"HOLIDAY.JPG", "PICT0001.JPG", "PICT0002.JPG", "PICT0004.JPG",
                                      "PICT0005.JPG"}));
  // Not asked to browse the new pictures: the window stays where it was.
  DirEntryRefCountPtr folder;
  ASSERT_TRUE(browser->GetSingleFolder(folder));
  EXPECT_EQ(folder->GetPath(), start.string());
  // Nothing was deleted from the card (not asked to).
  EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0001.JPG"));
}

// Back returns to the page really shown before; Next again with the same device keeps its
// controller with the marks the user set; Cancel copies nothing.
TEST_F(AcquireWizardTest, BackReturnsToThePageShownBeforeAndCancelCopiesNothing) {
  OpenBrowser();
  struct Step {
    UINT page;
    int button;
  };
  // Each entry gives the page to wait for and the button to press on it, and the next entry is the
  // page that button has to lead to. The last Back from the source page goes to the welcome page,
  // although the image page was visited twice in between: going back undoes a step and does not
  // count as a new visit.
  const Step steps[] = {
      {acquire::kWelcomePageId, ui::PSBTN_NEXT},   {acquire::kSourcePageId, ui::PSBTN_NEXT},
      {acquire::kImagesPageId, ui::PSBTN_BACK},    {acquire::kSourcePageId, ui::PSBTN_NEXT},
      {acquire::kImagesPageId, ui::PSBTN_BACK},    {acquire::kSourcePageId, ui::PSBTN_BACK},
      {acquire::kWelcomePageId, ui::PSBTN_CANCEL},
  };
  std::vector<UINT> shown;
  std::size_t step = 0;
  // The controller met on the first visit to the image page. It is kept only to be compared with
  // the one of the second visit, and null means that there has been no visit yet.
  acquire::CAcquireFLController* first = nullptr;
  Drive([&] { EXPECT_TRUE(Run(sync_share::FILE_ACQUIREIMAGES)); },
        [&](CAcquireWizard& wizard) {
          const UINT page = ActivePage(wizard);
          if (shown.empty() || shown.back() != page) shown.push_back(page);
          if (page != steps[step].page) return false;
          if (page == acquire::kSourcePageId) {
            auto* source = dynamic_cast<acquire::CAcquireSource*>(wizard.GetActivePage());
            auto* kinds = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kKindListId);
            const int camera = source->RowOfKind(acquire::CAcquireSource::kCameraPlugIns);
            // On the second and third visit the kind is already selected and is left alone. The
            // test is about coming forward again with the same device, so the step does not touch
            // the choice without need.
            if (kinds->GetNextItem(-1, ui::LVNI_SELECTED) != camera) SelectRow(kinds, camera);
            if (!NextEnabled(wizard)) return false;
          }
          if (page == acquire::kImagesPageId) {
            acquire::CAcquireFLController* controller = wizard.ImagesPage()->GetController();
            if (!controller || !wizard.ImagesPage()->GetList()) return false;
            if (!first) {
              first = controller;
              // Leaves a mark that differs from the one a fresh page would show, so the second
              // visit can tell kept marks from new ones.
              controller->SetItemChecked(0, false);
            } else {
              EXPECT_EQ(controller, first) << "the same device keeps its controller";
              EXPECT_FALSE(controller->IsItemChecked(0)) << "and the user's marks";
            }
          }
          wizard.PressButton(steps[step].button);
          // True after the seventh button. Drive does not call the step again after that, which
          // keeps `step` from indexing past the end of the table.
          return ++step == std::size(steps);
        });
  // No page stands twice in a row in the table, so the list of pages seen, which drops repeats,
  // has to equal it entry for entry.
  std::vector<UINT> expected;
  for (const Step& s : steps) expected.push_back(s.page);
  EXPECT_EQ(shown, expected);
  // Not even the empty folder may be there: the wizard was cancelled before its output page.
  EXPECT_FALSE(fs::exists(Destination()));
  EXPECT_EQ(CAcquireWizard::Running(), nullptr);
}

// The drives are the removable and optical volumes; the one chosen is remembered by its mount
// point and chosen again next time.
TEST_F(AcquireWizardTest, TheDriveChosenIsListedByItsLabelAndRemembered) {
  const fs::path other = root / "other";
  fs::create_directories(other);
  // Three volumes stand in for the machine's own: an optical one without a label, a removable one
  // with a label, and a fixed one that must not be offered. That leaves two rows, "(path)" for the
  // first and "CARD (path)" for the second.
  std::vector<platform::MountPoint> mounts(3);
  mounts[0].mountPoint = other.string();
  mounts[0].driveType = platform::DRIVE_CDROM;
  mounts[1].mountPoint = card.string();
  mounts[1].driveType = platform::DRIVE_REMOVABLE;
  mounts[1].label = "CARD";
  mounts[2].mountPoint = "/";
  mounts[2].driveType = platform::DRIVE_FIXED;
  acquire::CAcquireSource::SetMountTableForTesting([&] { return mounts; });
  OpenBrowser();
  options.GetAcquireOptions().Access()->showWelcome = 0;
  // Both runs share the same options. The first chooses the card's row and the second has to find
  // it chosen. Each run ends with Cancel on the image page, so the choice has to be stored without
  // a copy having been made.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    bool listed = false;
    Drive([&] { EXPECT_TRUE(Run(sync_share::FILE_ACQUIREIMAGES)); },
          [&](CAcquireWizard& wizard) {
            const UINT page = ActivePage(wizard);
            if (page == acquire::kSourcePageId) {
              auto* source = dynamic_cast<acquire::CAcquireSource*>(wizard.GetActivePage());
              auto* devices =
                  source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kDeviceListId);
              if (run == 0) {
                // The first run starts on the first kind: the drives, the fixed one left out.
                EXPECT_EQ(devices->GetItemCount(), 2);
                EXPECT_EQ(devices->GetItemText(0, 0), "(" + other.string() + ")");
                EXPECT_EQ(devices->GetItemText(1, 0), "CARD (" + card.string() + ")");
                // Row 1 is the card. The page may start with another row selected, so the second
                // run can prove that the choice was remembered only if this row was chosen on
                // purpose.
                if (devices->GetNextItem(-1, ui::LVNI_SELECTED) != 1) SelectRow(devices, 1);
              } else {
                EXPECT_EQ(devices->GetNextItem(-1, ui::LVNI_SELECTED), 1) << "remembered";
              }
              if (!NextEnabled(wizard)) return false;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            }
            if (page != acquire::kImagesPageId) return false;
            acquire::CAcquireFLController* controller = wizard.ImagesPage()->GetController();
            if (!controller) return false;
            // Tells by the number of pictures that the chosen drive was opened: the other folder
            // is empty.
            listed = controller->GetItemCount(true) == acquire_test::kCardPictureCount;
            wizard.PressButton(ui::PSBTN_CANCEL);
            return true;
          });
    EXPECT_TRUE(listed);
    EXPECT_EQ(options.GetAcquireOptions().Access()->msdDrive, card.string());
    EXPECT_EQ(options.GetAcquireOptions().Access()->deviceType, 0);
  }
  // The function set above refers to the local `mounts`, so it has to be taken out before the test
  // returns.
  acquire::CAcquireSource::SetMountTableForTesting(nullptr);
}

// Cancel while a picture is downloaded: the button says it is cancelling and cannot be
// pressed again until the copy thread has reported; then the wizard closes. The download in
// hand is cut short and leaves nothing behind, nothing more is copied and nothing is deleted
// from the camera.
TEST_F(AcquireWizardTest, CancelDuringTheCopyWaitsForTheThreadAndDeletesNothing) {
  // A camera whose download waits for the test.
  const fs::path folder = picora::test::MakeTempDir("gated-apl");
  // The plug-in gets a folder of its own, to which the settings of a separate plug-in manager
  // point. Its camera is then found by the wizard without the normal plug-in folder being changed.
  fs::copy_file(PICORA_HOSTILE_CAMERA, folder / "DCP_HostileNames.apl");
  plugins::MemorySettingsStore store;
  store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
  plugins::PlugInManager manager(&store);
  plugins::InitRecord init;
  init.applicationFolder = picora::test::ExecutableDir().string();
  init.quiet = true;
  manager.Initialize(init);
  manager.RegisterPlugIns(-1);
  // The manager in use is kept so that it can be put back. The one made here is a local object and
  // must not stay installed beyond this test.
  plugins::PlugInManager* bundled = plugins::Image::GetPlugInManager();
  plugins::Image::SetPlugInManager(&manager);
  const fs::path gate = root / "gate";
  // The plug-in is loaded into this process and reads the variable at each download. The file does
  // not exist yet, so the first download waits.
  picora::test::ScopedEnv gateEnv("PICORA_TEST_CAMERA_GATE", gate.string());
  OpenBrowser();
  // Deleting after the copy is asked for, or else the count of 0 deletions at the end would prove
  // nothing.
  options.GetAcquireOptions().Access()->deleteFiles = 1;
  enum { kWelcome, kSource, kImages, kCopying, kCancelled } stage = kWelcome;
  bool relabelled = false;
  Drive([&] { EXPECT_TRUE(Run(sync_share::FILE_ACQUIREIMAGES)); },
        [&](CAcquireWizard& wizard) {
          const UINT page = ActivePage(wizard);
          switch (stage) {
            case kWelcome:
              if (page != acquire::kWelcomePageId || !NextEnabled(wizard)) return false;
              stage = kSource;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            case kSource: {
              if (page != acquire::kSourcePageId) return false;
              auto* source = dynamic_cast<acquire::CAcquireSource*>(wizard.GetActivePage());
              auto* kinds = source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kKindListId);
              auto* devices =
                  source->GetDlgItem<ui::ListCtrl>(acquire::CAcquireSource::kDeviceListId);
              const int camera = source->RowOfKind(acquire::CAcquireSource::kCameraPlugIns);
              if (kinds->GetNextItem(-1, ui::LVNI_SELECTED) != camera) SelectRow(kinds, camera);
              const int row = RowOfText(devices, "Hostile Camera");
              if (row < 0) return false;
              if (devices->GetNextItem(-1, ui::LVNI_SELECTED) != row) SelectRow(devices, row);
              if (!NextEnabled(wizard)) return false;
              stage = kImages;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            }
            case kImages:
              if (page != acquire::kImagesPageId || !NextEnabled(wizard)) return false;
              stage = kCopying;
              wizard.PressButton(ui::PSBTN_NEXT);
              return false;
            case kCopying: {
              // The page alone is not enough: the copy has to have been started, so that Cancel
              // meets a running thread and not an idle page.
              if (page != acquire::kProgressPageId || !wizard.ProgressPage()->IsStarted())
                return false;
              // The first download waits at the gate: the copy is running.
              wizard.PressButton(ui::PSBTN_CANCEL);
              QPushButton* cancel = wizard.GetButton(ui::IDCANCEL);
              // Looked at before the gate is opened, while the download is still held, so the
              // button cannot have gone on to a later state. PressButton therefore has to return
              // without waiting for the thread; if it waited, the gate would stay shut until the
              // plug-in gave up after a minute.
              relabelled = cancel && !cancel->isEnabled() &&
                           cancel->text().toStdString() == resources::LoadString(1090);
              EXPECT_TRUE(wizard.isVisible()) << "the sheet waits for the thread";
              // The plug-in asks only whether the file exists, every 10 ms, so an empty file lets
              // the download go on.
              picora::test::WriteFile(gate, "");
              stage = kCancelled;
              // The step is done, but the wizard is still up: it closes only when the thread has
              // reported. That is why its end is awaited separately after Drive.
              return true;
            }
            case kCancelled:
              return true;
          }
          return false;
        });
  ASSERT_TRUE(PumpUntil([&] { return CAcquireWizard::Running() == nullptr; }, 30000));
  EXPECT_TRUE(relabelled);
  EXPECT_TRUE(acquire_test::Names(Destination()).empty()) << "no partial or temporary file";
  using Deletes = int32_t (*)();
  // RTLD_NOLOAD gives a handle only if the library is already loaded. The counter read is thus the
  // one the wizard's run used, and not that of a fresh copy, which would be 0 in any case.
  void* library = dlopen((folder / "DCP_HostileNames.apl").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto deletes = reinterpret_cast<Deletes>(dlsym(library, "TestCameraDeletes"));
  ASSERT_NE(deletes, nullptr);
  EXPECT_EQ(deletes(), 0) << "a cancelled run deletes nothing from the camera";
  // Gives back the extra reference taken by dlopen above. The window is then closed and the former
  // manager put back before the local one shuts down, so neither goes on using a manager that is
  // gone.
  dlclose(library);
  CloseWindow(browser);
  plugins::Image::SetPlugInManager(bundled);
  manager.Shutdown();
}

// A delete that fails after the copy is said by a box on the window's thread (the copy thread
// waits for it), and the copies stay.
TEST_F(AcquireWizardTest, ADeleteThatFailsIsSaidAndTheCopiesStay) {
  acquire_test::Mount mount;
  const fs::path onTmpfs = root / "tmpfs-card";
  // Mounting needs rights that not every machine grants. Without them the test is skipped with the
  // reason and not counted as failed.
  if (!mount.Tmpfs(onTmpfs, "8m")) GTEST_SKIP() << mount.reason;
  acquire_test::MakeCardTree(onTmpfs);
  OpenBrowser();
  options.GetAcquireOptions().Access()->showWelcome = 0;
  options.GetAcquireOptions().Access()->browseImages = 0;
  options.GetAcquireOptions().Access()->deleteFiles = 1;
  enum { kImages, kName, kCopying } stage = kImages;
  // The card has to change between the output page and the copy, so the step leaves that page
  // itself.
  passNamePage = false;
  Drive(
      [&] {
        browser->SendMessage(
            WM_DEVICE_ARRIVED, 0,
            LPARAM(new DeviceArrivalRecord{DeviceArrivalRecord::kDrivePath, onTmpfs.string()}));
      },
      [&](CAcquireWizard& wizard) {
        const UINT page = ActivePage(wizard);
        if (stage == kImages) {
          if (page != acquire::kImagesPageId || !NextEnabled(wizard)) return false;
          stage = kName;
          wizard.PressButton(ui::PSBTN_NEXT);
          return false;
        }
        if (stage == kName) {
          if (page != acquire::kNamePageId) return false;
          EXPECT_TRUE(wizard.NamePage()->IsDlgButtonChecked(acquire::AcquireNameIds::kDeleteId));
          // The card turns read-only before the copy: its pictures cannot be deleted.
          EXPECT_EQ(::mount(nullptr, onTmpfs.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
          stage = kCopying;
          wizard.PressButton(ui::PSBTN_NEXT);
          return false;
        }
        if (page != acquire::kFinishPageId) return false;
        wizard.PressButton(ui::PSBTN_FINISH);
        return true;
      });
  // The box is found by its resource text among those recorded during the run, so the check holds
  // whatever language the strings are in.
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), resources::LoadString(658)), boxes.end());
  // A failed deletion must not undo the copy: all pictures are at the destination, and the card
  // still has its own too.
  EXPECT_EQ(int(acquire_test::Names(Destination()).size()), acquire_test::kCardPictureCount);
  EXPECT_TRUE(fs::exists(onTmpfs / "DCIM/100PHOTO/PICT0001.JPG"));
  EXPECT_TRUE(fs::exists(onTmpfs / "HOLIDAY.JPG"));
}

}  // namespace

// ---------------------------------------------------------------- memory-card sync

// A removable card through the window over three runs on a FAT card whose volume ID is
// 1A2B-3C4D: seen first, it is named and its settings filled (its removal settings among
// them), everything is copied and its record kept by the serial; next time only the files
// added since are copied, into a folder of their own; then, with rules edited for good in the
// settings dialog, the files it copied whole and those taken before leave the card, while a
// file whose overwrite failed and a file the user unchecked (a name the camera reused) stay.
class CardSyncWindowTest : public AcquireWizardTest {
 protected:
  // The base fixture has to run first, as it makes `root`. The picture tree is put into a FAT
  // image with a chosen serial, and the image is mounted at `at`. Only then are the volume
  // functions and the message box hook replaced.
  void SetUp() override {
    AcquireWizardTest::SetUp();
    tree = root / "card-tree";
    acquire_test::MakeCardTree(tree);
    at = root / "sync-card";
    image = root / "sync.img";
    ASSERT_TRUE(mount.FatImage(tree, image, at, "1A2B3C4D")) << mount.reason;
    // The card counts as removable; its serial is what libblkid reads from its image (a
    // FUSE mount does not name the image it serves).
    CAcquireWizard::SetVolumeForTesting(
        [this](const std::string& path) {
          // Only the exact mount path is called removable. All other paths keep their real type,
          // so the rest of the wizard behaves as usual.
          return path == at.string() ? platform::DRIVE_REMOVABLE : platform::GetDriveType(path);
        },
        [this](const std::string& path) {
          // The serial is read from the image each time it is asked for. Another path, or an image
          // whose serial cannot be read, gets the answer of the normal lookup.
          const std::optional<DWORD> serial = platform::ProbeVolumeSerial(image.string());
          return path == at.string() && serial ? *serial : platform::VolumeSerialOfPath(path);
        });
    // Notes the text of each box and answers it at once, so none can stop a run. The low four bits
    // of the type hold the set of buttons, as on Windows: a Yes/No box gets Yes, anything else OK.
    previousBox = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return (r.type & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
  }
  // The hook and the volume functions refer to this object and are taken out first. The base then
  // closes the window, and only after that is the card unmounted, so that nothing in the window
  // still holds a file or folder on it.
  void TearDown() override {
    ui::SetMessageBoxHook(previousBox);
    CAcquireWizard::SetVolumeForTesting(nullptr, nullptr);
    AcquireWizardTest::TearDown();
    mount.Unmount();
  }
  void Arrive() {
    browser->SendMessage(
        WM_DEVICE_ARRIVED, 0,
        LPARAM(new DeviceArrivalRecord{DeviceArrivalRecord::kDrivePath, at.string()}));
  }
  // The names of the pictures left on the card, in whichever folder, sorted so that they can be
  // compared with a plain list. Only the ending .JPG in capitals counts.
  std::vector<std::string> CardPictures() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(at))
      if (entry.path().extension() == ".JPG") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Written byte by byte: FUSE file systems may lack the kernel's copy calls.
  void AddToCard(const std::string& name) {
    std::ifstream in(tree / "DCIM/100PHOTO/PICT0005.JPG", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function and not a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The new file holds the same bytes as PICT0005.JPG, which the first run takes. The sync
    // therefore cannot tell new files by their content alone, or it would pass this one over.
    picora::test::WriteFile(at / name, bytes);
  }
  // Finds the record the wizard made for the card: the one with 255 in both `push` and `pull`.
  // There has to be exactly one. With none, the test fails and an empty record is returned, since
  // a function with a result cannot use ASSERT.
  catalog::CDBSyncDeviceRec CardRecord() {
    catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
    EXPECT_TRUE(hub->GetDatabase()->GetSyncDeviceList(devices));
    catalog::CDBSyncDeviceRec found;
    int cards = 0;
    for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext())
      if (d->push == 255 && d->pull == 255) {
        found = *d;
        ++cards;
      }
    EXPECT_EQ(cards, 1);
    return found;
  }

  // `tree` is the folder the card is filled from, `image` the FAT file made of it, and `at` the
  // place where that image is mounted and which the wizard sees as the card.
  fs::path tree, at, image;
  acquire_test::Mount mount;
  ui::MessageBoxHook previousBox;
};

TEST_F(CardSyncWindowTest, ACardIsSyncedOverThreeRunsAndOnlySafelyTakenFilesLeaveIt) {
  // Makes sure that the image really carries the chosen serial, because recognising the card in
  // the later runs depends on it.
  ASSERT_EQ(platform::ProbeVolumeSerial(image.string()), std::optional<DWORD>(0x1A2B3C4D));
  OpenBrowser();
  options.GetAcquireOptions().Access()->browseImages = 0;
  const int pictures = acquire_test::kCardPictureCount;
  using F = acquire::SyncChoicesForm;
  using D = acquire::CAcquireSyncDeleteSettings;

  // Run 1: a new card.
  enum { kWelcome, kSettings, kStorageDialog, kSettingsNext, kFinish } stage = kWelcome;
  // The stage moves to kStorageDialog before the removal dialog has opened, so the stage alone
  // cannot tell whether it has been answered. This flag can.
  bool removalAnswered = false;
  std::vector<UINT> shown;
  Drive([&] { Arrive(); },
        [&](CAcquireWizard& wizard) {
          // Looked for before the pages, since the dialog stands over the settings page and the
          // wizard below still reports that page as active.
          if (D* removal = D::Showing()) {
            // The position in this list is what gets compared with the stored option, so the
            // buttons have to stand in the order of those values: kRemoveAllId is in the place
            // that kRemoveAll stands for.
            const acquire::RadioGroup options = {D::kDoNotRemoveId, D::kAskId, D::kRemoveAllId,
                                                 D::kAutomaticId};
            EXPECT_EQ(acquire::CheckedRadioIndex(*removal, options), acquire::kRemoveAll)
                << "a new card removes all it copied";
            // Moves away from the default on purpose. The card then stays full for the second run,
            // and the stored rules show that the dialog's answer arrived.
            acquire::CheckOneRadio(*removal, options, D::kDoNotRemoveId);
            removal->OnOK();
            removalAnswered = true;
            return false;
          }
          NotePage(shown, wizard);
          const UINT page = ActivePage(wizard);
          ui::PropertyPage* active = wizard.GetActivePage();
          if (stage == kWelcome && page == acquire::kSyncWelcomePageId) {
            EXPECT_EQ(wizard.windowTitle().toStdString(), resources::LoadString(31));
            EXPECT_EQ(active->GetDlgItemText(acquire::CAcquireWelcomeSync::kNameId),
                      resources::LoadString(799) + "1");
            stage = kSettings;
            wizard.PressButton(ui::PSBTN_NEXT);
          } else if (stage == kSettings && page == acquire::kSyncSettingsPageId) {
            EXPECT_FALSE(active->GetDlgItem(F::kStorageSettingsId)->isEnabled());
            // A real click and not just a set mark, so that the page reacts and turns its settings
            // button on.
            active->GetDlgItem<QAbstractButton>(F::kCustomStorageId)->click();
            EXPECT_TRUE(active->GetDlgItem(F::kStorageSettingsId)->isEnabled());
            // The removal settings are modal: they open once this handler has returned.
            stage = kStorageDialog;
            QTimer::singleShot(0, active->GetDlgItem<QPushButton>(F::kStorageSettingsId),
                               &QAbstractButton::click);
          } else if (stage == kStorageDialog && removalAnswered) {
            EXPECT_TRUE(active->IsDlgButtonChecked(F::kCustomStorageId));
            stage = kSettingsNext;
            wizard.PressButton(ui::PSBTN_NEXT);
            NotePage(shown, wizard);
          } else if (page == acquire::kFinishPageId) {
            stage = kFinish;
            wizard.PressButton(ui::PSBTN_FINISH);
            return true;
          }
          return false;
        });
  // Neither the image page nor the output page appears: the rules of a new card already say what
  // to copy and how to name it.
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kSyncWelcomePageId, acquire::kSyncSettingsPageId,
                                      acquire::kProgressPageId, acquire::kFinishPageId}));
  const catalog::CDBSyncDeviceRec record = CardRecord();
  // The card is known by its serial written as a decimal number: 0x1A2B3C4D is 439041101.
  EXPECT_EQ(record.identity, "439041101");
  EXPECT_EQ(record.name, resources::LoadString(799) + "1");
  std::optional<acquire::SyncRules> rules = acquire::SyncRules::FromBlob(record.SyncRules());
  ASSERT_TRUE(rules);
  // Copying and naming were left as the settings page offered them, so these are the values for a
  // new card. Only the storage choice and the removal option come from the test's answers.
  EXPECT_EQ(rules->copyChoice, acquire::kCopyNewAutomatically);
  EXPECT_EQ(rules->namingChoice, acquire::kKeepNamesInSubfolder);
  EXPECT_EQ(rules->storageChoice, acquire::kStorageCustom);
  EXPECT_EQ(rules->removalOption, acquire::kDoNotRemove);
  EXPECT_EQ(int(acquire_test::Names(Destination()).size()), pictures);
  EXPECT_EQ(int(CardPictures().size()), pictures) << "nothing removed";
  // The list of taken files belongs to the card's record. Later runs go by it to tell which files
  // are new, so it has to hold each picture just copied.
  EXPECT_EQ(int(acquire::ReadTakenFiles(hub->GetDatabase(), record.id).size()), pictures);

  // Run 2: only the files added since, into a folder of this run's own.
  AddToCard("ADD1.JPG");
  AddToCard("ADD2.JPG");
  shown.clear();
  Drive([&] { Arrive(); },
        [&](CAcquireWizard& wizard) {
          NotePage(shown, wizard);
          if (ActivePage(wizard) != acquire::kFinishPageId) return false;
          wizard.PressButton(ui::PSBTN_FINISH);
          return true;
        });
  EXPECT_EQ(shown.back(), acquire::kFinishPageId);
  EXPECT_EQ(shown.front(), acquire::kProgressPageId) << "a known card asks nothing";
  // The dated folder exists from the first run, so this run's folder gets "-1" after the date. It
  // holds the two added files and none of those taken before.
  EXPECT_EQ(acquire_test::Names(Destination().string() + "-1"),
            (std::vector<std::string>{"ADD1.JPG", "ADD2.JPG"}));
  // The six first pictures and the two added ones are all there, as the stored rules say to remove
  // nothing.
  EXPECT_EQ(int(CardPictures().size()), pictures + 2);

  // The rules are edited for good: ask which files, ask where, remove after copying.
  QTimer settingsDriver;
  settingsDriver.setInterval(5);
  // The settings dialog is modal and holds the call that opens it, so a timer of its own answers
  // it, in the way Drive does for the wizard. Ticks before the dialog is up do nothing.
  QObject::connect(&settingsDriver, &QTimer::timeout, [&] {
    auto* dialog = acquire::CACQUIRE_SYNC_SETTINGSDIAG::Showing();
    if (!dialog) return;
    acquire::CheckOneRadio(*dialog, {F::kCopyNewId, F::kAskCopyId}, F::kAskCopyId);
    acquire::CheckOneRadio(*dialog, {F::kAskNamingId, F::kKeepNamesId, F::kCustomNamingId},
                           F::kAskNamingId);
    acquire::CheckOneRadio(*dialog, {F::kAskStorageId, F::kRemoveAfterId, F::kCustomStorageId},
                           F::kRemoveAfterId);
    dialog->GetDlgItem<QPushButton>(acquire::CACQUIRE_SYNC_SETTINGSDIAG::kOkId)->click();
  });
  settingsDriver.start();
  // As the saved synchronisations' list opens it, through the acquire slot.
  ASSERT_TRUE(AcquireWizardsSlot());
  // Returns once the timer has pressed OK. The rules are then read from the catalog and not from
  // the dialog, which shows that they were saved.
  EXPECT_TRUE(AcquireWizardsSlot()->EditCardSyncRules(browser.get(), record.id));
  settingsDriver.stop();
  // Read again from the catalog. This copy also serves at the end of the test as the measure that
  // the third run left the stored rules alone.
  rules = acquire::FindSyncDeviceById(hub->GetDatabase(), record.id)->rules;
  EXPECT_EQ(rules->copyChoice, acquire::kAskWhichToCopy);
  EXPECT_EQ(rules->namingChoice, acquire::kNamingAsk);
  EXPECT_EQ(rules->storageChoice, acquire::kRemoveAfterCopy);

  // Run 3: the camera wrote ADD1.JPG again (a reused name: new), which the user unchecks;
  // NEW.JPG is new and copied; CLASH.JPG meets a folder of its name that no answer replaces.
  AddToCard("NEW.JPG");
  AddToCard("CLASH.JPG");
  // Only the time tells this ADD1.JPG from the one taken before, as name and content are the same.
  // FAT keeps modification times in steps of two seconds; 1700000000 is even and survives
  // unchanged. It is read back below because the mounted file system might not have taken it.
  struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (at / "ADD1.JPG").c_str(), times, 0), 0);
  struct stat written {};
  ASSERT_EQ(::stat((at / "ADD1.JPG").c_str(), &written), 0);
  ASSERT_EQ(written.st_mtime, 1700000000);
  // A folder cannot be replaced by a file, so the answer Replace leads to a failed copy. The third
  // run writes into the dated folder itself, where this folder is in the way.
  fs::create_directories(Destination() / "CLASH.JPG");
  shown.clear();
  bool unchecked = false;
  Drive([&] { Arrive(); },
        [&](CAcquireWizard& wizard) {
          // The question about the existing name comes up during the copy and is answered before
          // any page is looked at. The copy cannot go on until it is closed.
          if (auto* question = acquire::CAcquireDuplicateNameDlg::Showing()) {
            question->CheckRadioButton(acquire::CAcquireDuplicateNameDlg::kUniqueId,
                                       acquire::CAcquireDuplicateNameDlg::kReplaceId,
                                       acquire::CAcquireDuplicateNameDlg::kReplaceId);
            question->OnOK();
            return false;
          }
          NotePage(shown, wizard);
          const UINT page = ActivePage(wizard);
          if (page == acquire::kImagesPageId && !unchecked) {
            acquire::CAcquireFLController* controller = wizard.ImagesPage()->GetController();
            if (!controller || !wizard.ImagesPage()->GetList()) return false;
            // Of the ten pictures on the card, the first six and ADD2.JPG were taken before and
            // have not changed. ADD1.JPG counts again because of its new time, which makes three
            // with NEW.JPG and CLASH.JPG.
            EXPECT_EQ(controller->GetCheckedCount(), 3) << "ADD1, NEW and CLASH are new";
            for (int i = 0; i < controller->GetItemCount(true); ++i)
              if (controller->GetItemFileName(i) == "ADD1.JPG")
                controller->SetItemChecked(i, false);
            // Keeps the marks from being set and Next from being pressed a second time if a later
            // tick still finds the image page.
            unchecked = true;
            wizard.PressButton(ui::PSBTN_NEXT);
            NotePage(shown, wizard);
          } else if (page == acquire::kFinishPageId) {
            wizard.PressButton(ui::PSBTN_FINISH);
            return true;
          }
          return false;
        });
  // The image and output pages come back because the edited rules now ask which files to take and
  // where to put them.
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kImagesPageId, acquire::kNamePageId,
                                      acquire::kProgressPageId, acquire::kFinishPageId}));
  EXPECT_TRUE(fs::exists(Destination() / "NEW.JPG"));
  // Eight of ten leave: the six from the first run, ADD2.JPG from the second and NEW.JPG from this
  // one. Being listed as taken once is not enough for ADD1.JPG, since the file now under that name
  // was not copied.
  EXPECT_EQ(CardPictures(), (std::vector<std::string>{"ADD1.JPG", "CLASH.JPG"}))
      << "everything taken left the card; the failed overwrite and the unchecked file stay";
  // The rules of the run changed nothing stored.
  EXPECT_EQ(acquire::FindSyncDeviceById(hub->GetDatabase(), record.id)->rules, *rules);
}

// The output page names the copies: rename by a template built in the template editor (its
// sample follows the text), a subfolder typed by the user, both remembered for the next run.
TEST_F(AcquireWizardTest, TheOutputPageNamesTheCopiesByATemplateInATypedSubfolder) {
  OpenBrowser();
  options.GetAcquireOptions().Access()->showWelcome = 0;
  options.GetAcquireOptions().Access()->browseImages = 0;
  // The step fills the output page itself, so Drive must not press Next on it.
  passNamePage = false;
  using Ids = acquire::AcquireNameIds;
  using E = acquire::CAcquireEditTemplateDlg;
  enum { kImages, kName, kEditor, kNext, kDone } stage = kImages;
  // Counts the editor's own three steps: open the field picker, choose a field in it, and write
  // the final template once the picker is gone.
  int editorStage = 0;
  std::string sample;
  Drive(
      [&] {
        browser->SendMessage(
            WM_DEVICE_ARRIVED, 0,
            LPARAM(new DeviceArrivalRecord{DeviceArrivalRecord::kDrivePath, card.string()}));
      },
      [&](CAcquireWizard& wizard) {
        if (E* editor = E::Showing()) {
          if (editorStage == 0) {
            // A field picked in the field picker goes in as its token.
            editorStage = 1;
            // Emptied first, so that what stands in the box after the picker has closed is the
            // inserted token and nothing else.
            editor->SetDlgItemText(E::kEditId, "");
            // The picker is modal too. Opening it from a zero timer lets this handler return
            // first, and the driver then goes on ticking in the picker's own event loop.
            QTimer::singleShot(0, editor, [editor] { editor->OnInsertItem(); });
          } else if (editorStage == 1) {
            auto* picker =
                dynamic_cast<CMultiplePropertyPickerDialog*>(QApplication::activeModalWidget());
            if (!picker) return false;
            CMultiplePropertyPickerDialogTree* tree = picker->GetTree();
            // Walks down from the root past the headings to the first entry that has a check box.
            // Which field it is does not matter, only that one is inserted.
            ui::HTREEITEM item = tree->GetRootItem();
            while (item && !picker->IsCheckable(item)) item = tree->GetNextItem(item);
            if (!item) return false;
            tree->SetCheck(item, true);
            picker->OnOK();
            editorStage = 2;
          } else if (editorStage == 2) {
            // The editor has to be the topmost modal window again, or the picker has not yet
            // finished putting its token in.
            if (QApplication::activeModalWidget() != editor) return false;
            const std::string token = editor->GetDlgItemText(E::kEditId);
            EXPECT_TRUE(token.size() > 2 && token.front() == '<' && token.back() == '>') << token;
            editor->SetDlgItemText(E::kEditId, "Pic_");
            // Each call adds one "#" to the text, and each "#" stands for one digit of the running
            // number. "Pic_" thus becomes "Pic_##", and the sample shows the first copy as
            // "Pic_01".
            editor->OnInsertSequence();
            editor->OnInsertSequence();
            // Read before OnOK, while the editor is still open.
            sample = editor->GetDlgItemText(E::kSampleId);
            editor->OnOK();
            stage = kNext;
          }
          return false;
        }
        const UINT page = ActivePage(wizard);
        if (stage == kImages && page == acquire::kImagesPageId && NextEnabled(wizard)) {
          stage = kName;
          wizard.PressButton(ui::PSBTN_NEXT);
        } else if (stage == kName && page == acquire::kNamePageId) {
          acquire::CAcquireName* name = wizard.NamePage();
          // A click, so that the page takes in the change as it would from the user. Renaming has
          // to be on for the template to be used.
          name->GetDlgItem<QAbstractButton>(Ids::kRenameId)->click();
          name->GetDlgItem<ui::ComboBox>(Ids::kSubfolderId)->SetWindowText("Trip");
          stage = kEditor;
          // The editor is modal: it opens once this handler has returned.
          QTimer::singleShot(0, name->GetDlgItem<QPushButton>(Ids::kEditTemplateId),
                             &QAbstractButton::click);
        } else if (stage == kNext && page == acquire::kNamePageId) {
          // The template built in the editor has to have come back to the page, and the page's own
          // sample has to follow it.
          EXPECT_EQ(wizard.NamePage()->GetDlgItemText(Ids::kTemplateId), "Pic_##");
          EXPECT_EQ(wizard.NamePage()->GetDlgItemText(Ids::kSampleId), "Pic_01");
          stage = kDone;
          wizard.PressButton(ui::PSBTN_NEXT);
        } else if (page == acquire::kFinishPageId) {
          wizard.PressButton(ui::PSBTN_FINISH);
          return true;
        }
        return false;
      });
  EXPECT_EQ(sample, "Pic_01");
  std::vector<std::string> expected;
  // The copies are numbered from 1 in two digits and keep their ending: Pic_01.JPG up to
  // Pic_06.JPG. The "0" written in front is right for counts below ten.
  for (int n = 1; n <= acquire_test::kCardPictureCount; ++n)
    expected.push_back("Pic_0" + std::to_string(n) + ".JPG");
  // The typed subfolder takes the place of the dated one, directly below the pictures folder.
  EXPECT_EQ(acquire_test::Names(pictures / "Trip"), expected);
  EXPECT_EQ(options.GetAcquireOptions().Access()->renameFiles, 1);
  EXPECT_EQ(options.GetAcquireOptions().Access()->nameTemplate, "Pic_##");
  const std::vector<std::string> remembered = acquire::ReadRecentList(
      platform::HKEY_CURRENT_USER, options.GetKeyPath(), acquire::kRecentSubfoldersValue);
  ASSERT_FALSE(remembered.empty());
  EXPECT_EQ(remembered.front(), "Trip");
}

// A known card whose rules ask which files to remove: after the copy the remove page offers
// the files just taken, all checked; Clear All leaves Next (it removes nothing) and no way
// back; the files left checked go, the one unchecked stays and is not taken again.
TEST_F(CardSyncWindowTest, TheRemovePageRemovesTheCheckedTakenFilesAndKeepsTheRest) {
  // The card's record is stored under the serial the wizard will read, so the serial is taken from
  // the image itself.
  const std::optional<DWORD> serial = platform::ProbeVolumeSerial(image.string());
  ASSERT_TRUE(serial);
  // Starts from the rules of a new card and changes only the removal. The option to ask counts
  // only together with the custom storage choice, so both are set.
  acquire::SyncRules rules = acquire::SyncRules::NewCard(pictures.string());
  rules.storageChoice = acquire::kStorageCustom;
  rules.removalOption = acquire::kAskWhichToRemove;
  // Stored before the card arrives, so the wizard meets a known card and opens neither the welcome
  // nor the settings page.
  const auto id = acquire::AddSyncDevice(hub->GetDatabase(), "card", *serial, rules);
  ASSERT_TRUE(id);
  OpenBrowser();
  options.GetAcquireOptions().Access()->browseImages = 0;
  std::vector<UINT> shown;
  // Also tells whether the remove page has been dealt with: it is empty until then, and later
  // ticks on that page do nothing.
  std::string kept;
  Drive([&] { Arrive(); },
        [&](CAcquireWizard& wizard) {
          NotePage(shown, wizard);
          const UINT page = ActivePage(wizard);
          if (page == acquire::kImagesPageId && kept.empty()) {
            acquire::CAcquireImages* remove = wizard.RemovePage();
            acquire::CAcquireFLController* controller = remove->GetController();
            if (!controller || !remove->GetList()) return false;
            // The remove page has the same template id as the image page, so the page object
            // itself is compared to tell the two apart.
            EXPECT_EQ(wizard.GetActivePage(), remove);
            EXPECT_EQ(controller->GetCheckedCount(), acquire_test::kCardPictureCount);
            QPushButton* back = wizard.GetButton(ui::ID_WIZBACK);
            // The files have been copied by now, so there is no earlier page to return to.
            EXPECT_TRUE(!back || !back->isEnabled());
            remove->GetDlgItem<QPushButton>(acquire::CAcquireImages::kClearAllId)->click();
            EXPECT_TRUE(NextEnabled(wizard)) << "nothing checked removes nothing";
            remove->GetDlgItem<QPushButton>(acquire::CAcquireImages::kSelectAllId)->click();
            controller->SetItemChecked(0, false);
            // The name is taken from the controller, since the test does not assume which picture
            // comes first.
            kept = controller->GetItemFileName(0);
            wizard.PressButton(ui::PSBTN_NEXT);
          } else if (page == acquire::kFinishPageId) {
            wizard.PressButton(ui::PSBTN_FINISH);
            return true;
          }
          return false;
        });
  // The progress page comes first here, and the second entry is the remove page under the image
  // page's id.
  EXPECT_EQ(shown, (std::vector<UINT>{acquire::kProgressPageId, acquire::kImagesPageId,
                                      acquire::kFinishPageId}));
  EXPECT_EQ(CardPictures(), std::vector<std::string>{kept});
  // The kept picture was copied like the others. Unchecking it on the remove page only spares the
  // card's own file.
  EXPECT_EQ(int(acquire_test::Names(Destination()).size()), acquire_test::kCardPictureCount);
  // Next time the file that stayed is not new: nothing to copy.
  Arrive();
  // No Drive is running here, so nothing would press a wizard's buttons. The arrival has to end
  // with a box alone, which the hook answers and records.
  EXPECT_EQ(CAcquireWizard::Running(), nullptr);
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), resources::LoadString(859)), boxes.end());
}
