// The phone-folder import through the real browser window offscreen: File > Import > From a
// mobile-phone folder runs the wizard (a device-sync slot of the test's own hands the
// command to the import, as the program's does); the welcome page refuses folders that
// cannot work, the copy page copies with a stop and a resume in the middle, the finish
// page counts the copies and Finish shows the dated destination in the browser. A second
// run finds nothing new: the empty list, the empty dated folder removed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquire/acquire_device_sync.h"
#include "acquire/phone/mobile_phone_entry.h"
#include "acquire/phone/mobile_phone_pages.h"
#include "acquire_fixture.h"
#include "app/settings/color_manager.h"
#include "browser/browser_frame.h"
#include "browser/sync_share_commands.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/shell_helpers.h"
#include "frames/device_sync.h"
#include "platform/file_copy.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"

namespace {

namespace fs = std::filesystem;
using acquire::CMobilePhoneCopyPhotosPage;
using acquire::CMobilePhoneFinishPage;
using acquire::CMobilePhoneWelcomePage;
using acquire::CMobilePhoneWizardSheet;
using acquire_test::Quoted;
using picora::test::PumpUntil;

// Fixture that lays out a phone folder of dated JPEGs, opens a real browser window on an unrelated
// start folder, and lets a test play the user in the import wizard. Drive starts the command and
// calls the test's step from a timer; ActivePage, Enabled and Click are what a step uses to read
// and press the sheet; BrowserShows checks the window after the wizard has ended.
class PhoneWizardTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    acquire::RegisterDeviceSync();  // as the program does at start-up
    root = picora::test::MakeTempDir("phone-wizard");
    phone = root / "phone";
    destination = root / "Imported";  // made by the wizard
    const fs::path base = root / "base.jpg";
    ASSERT_EQ(acquire_test::Run("convert -size 64x48 -seed 3 plasma:fractal " + Quoted(base)), 0);
    // Makes IMG_101.JPG to IMG_112.JPG from one base picture. Each gets its own day, 2024:03:11 to
    // 2024:03:22, so the files differ in their bytes and a copy under the wrong name shows up in
    // the comparison.
    for (int i = 1; i <= kPictures; ++i) {
      const fs::path file = phone / "DCIM" / ("IMG_" + std::to_string(100 + i) + ".JPG");
      fs::create_directories(file.parent_path());
      fs::copy_file(base, file);
      ASSERT_EQ(acquire_test::Run("exiftool -q -overwrite_original -DateTimeOriginal='2024:03:" +
                                  std::to_string(10 + i) + " 12:00:00' " + Quoted(file)),
                0);
    }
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
    // The start folder holds one file, so a count of 1 means its listing has arrived. The later
    // switch to the import's folder can then be told apart from this first view.
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 1; }, 30000));
  }
  void TearDown() override {
    // The hook a test sets captures that test's locals by reference, and those are gone by now, so
    // it has to be cleared before another copy can call it.
    platform::SetCopyFaultHook({});
    CloseWindow(browser);
    DeviceSyncSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() const { return browser->GetFileListController(); }
  // Answers 0 while no page is active, so a step can compare the result with the page ids without
  // a null check.
  static UINT ActivePage(CMobilePhoneWizardSheet& sheet) {
    ui::PropertyPage* page = sheet.GetActivePage();
    return page ? page->GetTemplate().id : 0;
  }
  // A missing or hidden button counts as not enabled, so expecting false here does not prove that
  // the button is on show.
  static bool Enabled(CMobilePhoneWizardSheet& sheet, UINT id) {
    QPushButton* button = sheet.GetButton(id);
    return button && button->isVisible() && button->isEnabled();
  }
  // The assertion leaves only this helper: after a failed lookup the calling step carries on.
  static void Click(ui::Dialog* page, UINT id) {
    auto* button = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }

  // The phone-import command, then `step` on the running sheet until it answers true.
  void Drive(const std::function<bool(CMobilePhoneWizardSheet&)>& step) {
    // Set once the step answers true. The timer may tick again while the sheet is still closing,
    // and this flag keeps the step from running on it.
    bool ended = false;
    QTimer driver;
    driver.setInterval(5);
    // The wizard runs inside the ExecuteCommand call below, so the test cannot go on in a straight
    // line. These ticks come from the event loop that runs meanwhile, on the same thread as the
    // widgets, which lets a step touch the pages directly.
    QObject::connect(&driver, &QTimer::timeout, [&] {
      CMobilePhoneWizardSheet* sheet = CMobilePhoneWizardSheet::Running();
      if (ended || !sheet || !sheet->isVisible()) return;
      ended = step(*sheet);
    });
    driver.start();
    EXPECT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    // With no focus widget the command is sent to the browser window itself. Its state is updated
    // and checked first, so a disabled command fails here.
    QWidget* focus = QApplication::focusWidget();
    ui::CmdUI state(sync_share::FILE_GETPHOTOSFROMMOBILEPHONE);
    state.DoUpdate(focus ? focus : browser.get());
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_TRUE(ui::ExecuteCommand(focus ? focus : browser.get(),
                                   sync_share::FILE_GETPHOTOSFROMMOBILEPHONE));
    driver.stop();
    // Still false if the wizard closed, or never opened, before the step reached its last page.
    EXPECT_TRUE(ended);
  }

  bool BrowserShows(const fs::path& folder, std::size_t count) {
    DirEntryRefCountPtr shown;
    // The entry is read only after GetSingleFolder has succeeded; until then, or on another
    // folder, the answer is false and the caller polls again.
    if (!browser->GetSingleFolder(shown) || shown->GetPath() != folder.string()) return false;
    return std::size_t(List()->GetItemCount(true)) == count;
  }

  // Has to be above 5, because the stop test holds the fifth copy and expects pictures to be left
  // over. It also sets the day in SetUp, 10 + i, which stays a valid March date only up to 21
  // pictures.
  static constexpr int kPictures = 12;
  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\PhoneWindow";
  // Members are destroyed in reverse order, so the browser, which was given the addresses of
  // options and colors, goes before them.
  app::COptions options{kOptionsKey};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, phone, destination, start;
};

TEST_F(PhoneWizardTest, TheCommandCopiesThroughTheWizardWithAStopAndShowsTheDatedFolder) {
  // The fifth copy waits until the user's Stop has asked the pass to give up.
  std::mutex lock;
  std::condition_variable wake;
  // Counted in the hook on the copying thread and read by the step on the window's thread, hence
  // atomic.
  std::atomic<int> copies{0};
  bool release = false;
  platform::SetCopyFaultHook([&](const std::string&) {
    // Only the count of exactly 5 waits, so the sixth and later copies after the resume pass
    // straight through. The 0 returned means no error is injected.
    if (++copies == 5) {
      std::unique_lock guard(lock);
      wake.wait(guard, [&] { return release; });
    }
    return 0;
  });
  std::thread releaser;
  auto releaseWhenPaused = [&](acquire::MobilePhoneImportJob& job) {
    // Stop is clicked on the window's thread while the fifth copy is held, so another thread has
    // to let that copy go. It waits for the pause request first; an earlier release would let the
    // worker run on to further pictures. The flag is set even if the wait runs out, so the worker
    // is not left hanging.
    releaser = std::thread([&] {
      picora::test::WaitUntil([&] { return job.Worker().IsPauseRequested(); });
      {
        std::lock_guard guard(lock);
        // Changed under the lock so that the copy cannot test the flag, miss the notify and then
        // sleep for good.
        release = true;
      }
      wake.notify_all();
    });
  };

  // Where the step stands between ticks. Returning false asks to be called again, and a stage
  // whose condition is not met yet simply returns false and is tried on the next tick.
  enum Stage { kWelcome, kRefusals, kCopying, kStopped, kResumed, kFinish } stage = kWelcome;
  fs::path target;
  Drive([&](CMobilePhoneWizardSheet& sheet) {
    auto* page = sheet.GetActivePage();
    switch (stage) {
      case kWelcome: {
        if (ActivePage(sheet) != acquire::kMobilePhoneWelcomePageId) return false;
        // Nothing chosen yet: no Next.
        EXPECT_FALSE(Enabled(sheet, ui::ID_WIZNEXT));
        auto* welcome = static_cast<CMobilePhoneWelcomePage*>(page);
        EXPECT_TRUE(welcome->IsDlgButtonChecked(CMobilePhoneWelcomePage::kSubfolderId));
        // Next is enabled as soon as both fields are filled; whether the folders can work is
        // decided only when it is pressed.
        const auto next = [&](const fs::path& source, const fs::path& dest) {
          welcome->SetDlgItemText(CMobilePhoneWelcomePage::kSourceId, source.string());
          welcome->SetDlgItemText(CMobilePhoneWelcomePage::kDestinationId, dest.string());
          welcome->UpdateButtons();
          EXPECT_TRUE(Enabled(sheet, ui::ID_WIZNEXT));
          sheet.PressButton(ui::PSBTN_NEXT);
        };
        // Three presses, three messages in this order: the destination is the phone folder itself,
        // it lies inside the phone folder, the phone folder does not exist. The page must not
        // change after them.
        next(phone, phone);
        next(phone, phone / "DCIM" / "copies");
        next(root / "no-such-phone", destination);
        EXPECT_EQ(boxes,
                  (std::vector<std::string>{resources::LoadString(866), resources::LoadString(38),
                                            resources::LoadString(874)}));
        EXPECT_EQ(ActivePage(sheet), acquire::kMobilePhoneWelcomePageId);
        // Emptied so that the check after the wizard sees only messages from the accepted run.
        boxes.clear();
        // The phone folder as the picker gives it; the destination typed (the wizard makes it).
        welcome->SetDlgItemText(CMobilePhoneWelcomePage::kSourceId, "");
        welcome->SetDlgItemText(CMobilePhoneWelcomePage::kDestinationId, destination.string());
        foundation::SetFolderPickerHook(
            [&](const std::string&) -> std::optional<std::string> { return phone.string(); });
        // The source field was blanked above, so the path found in it afterwards can only have
        // come from the picker.
        Click(welcome, CMobilePhoneWelcomePage::kBrowseSourceId);
        foundation::SetFolderPickerHook({});
        EXPECT_EQ(welcome->GetDlgItemText(CMobilePhoneWelcomePage::kSourceId), phone.string());
        if (!Enabled(sheet, ui::ID_WIZNEXT)) {
          ADD_FAILURE() << "no Next with both folders chosen";
          return true;
        }
        stage = kRefusals;
        sheet.PressButton(ui::PSBTN_NEXT);
        return false;
      }
      case kRefusals:
        // The refusals are already checked by now; this stage just waits for the copy page to come
        // up.
        if (ActivePage(sheet) != acquire::kMobilePhoneCopyPageId) return false;
        stage = kCopying;
        return false;
      case kCopying: {
        auto* copy = static_cast<CMobilePhoneCopyPhotosPage*>(page);
        // At 5 the worker is held inside the hook, so the pass cannot end while the buttons are
        // being checked.
        if (copies < 5) return false;
        // Copying: no way back or on.
        EXPECT_FALSE(Enabled(sheet, ui::ID_WIZNEXT));
        EXPECT_FALSE(Enabled(sheet, ui::ID_WIZBACK));
        releaseWhenPaused(sheet.Job());
        Click(copy, CMobilePhoneCopyPhotosPage::kStopId);
        releaser.join();
        EXPECT_TRUE(copy->IsPaused());
        EXPECT_EQ(copy->GetDlgItemText(CMobilePhoneCopyPhotosPage::kStopId),
                  resources::LoadString(872));
        EXPECT_TRUE(Enabled(sheet, ui::ID_WIZNEXT));
        EXPECT_TRUE(Enabled(sheet, ui::ID_WIZBACK));
        EXPECT_LT(sheet.Job().GetCopiedCount(), kPictures);
        stage = kStopped;
        return false;
      }
      case kStopped: {
        auto* copy = static_cast<CMobilePhoneCopyPhotosPage*>(page);
        // The same button that stopped the pass resumes it.
        Click(copy, CMobilePhoneCopyPhotosPage::kStopId);
        EXPECT_FALSE(copy->IsPaused());
        EXPECT_FALSE(Enabled(sheet, ui::ID_WIZNEXT));
        stage = kResumed;
        return false;
      }
      case kResumed: {
        auto* copy = static_cast<CMobilePhoneCopyPhotosPage*>(page);
        // The job's count and the page's list are separate, so both must reach 12 along with Next
        // before the page is judged.
        if (!Enabled(sheet, ui::ID_WIZNEXT) || sheet.Job().GetCopiedCount() != kPictures ||
            copy->GetFileList()->GetItemCount(true) != kPictures)
          return false;
        EXPECT_FALSE(copy->GetDlgItem(CMobilePhoneCopyPhotosPage::kStopId)->isEnabled());
        // Kept in a local because the job is reached through the sheet, and the checks on the
        // folder come after the wizard has ended.
        target = sheet.Job().GetTargetFolder();
        stage = kFinish;
        sheet.PressButton(ui::PSBTN_NEXT);
        return false;
      }
      case kFinish: {
        if (ActivePage(sheet) != acquire::kMobilePhoneFinishPageId) return false;
        auto* finish = static_cast<CMobilePhoneFinishPage*>(page);
        EXPECT_EQ(finish->GetDlgItemText(CMobilePhoneFinishPage::kCountId),
                  "已複製的相片: " + std::to_string(kPictures));
        EXPECT_TRUE(finish->IsDlgButtonChecked(CMobilePhoneFinishPage::kBrowseId));
        EXPECT_FALSE(Enabled(sheet, ui::IDCANCEL));
        sheet.PressButton(ui::PSBTN_FINISH);
        return true;
      }
    }
    return false;
  });
  // Needed if the step ended between starting the thread and joining it: destroying a joinable
  // std::thread terminates the program. If it was never started or is already joined, nothing
  // happens.
  if (releaser.joinable()) releaser.join();
  ASSERT_FALSE(target.empty());
  // The subfolder box was left checked, so the target is a folder one level below the chosen
  // destination.
  EXPECT_EQ(target.parent_path(), destination);
  EXPECT_EQ(acquire_test::Names(target / "DCIM").size(), std::size_t(kPictures));
  for (int i = 1; i <= kPictures; ++i) {
    const std::string name = "DCIM/IMG_" + std::to_string(100 + i) + ".JPG";
    EXPECT_EQ(picora::test::ReadFile(target / name), picora::test::ReadFile(phone / name));
  }
  EXPECT_TRUE(PumpUntil([&] { return BrowserShows(target, 1); }, 60000));  // the DCIM folder
  EXPECT_TRUE(boxes.empty());

  // The same folders again: the welcome page has them, nothing is new.
  platform::SetCopyFaultHook({});
  bool emptyShown = false;
  Drive([&](CMobilePhoneWizardSheet& sheet) {
    auto* page = sheet.GetActivePage();
    // Each page needs one action here, so the page id alone selects the case and no stage is kept.
    switch (ActivePage(sheet)) {
      case acquire::kMobilePhoneWelcomePageId:
        // Nothing is typed in this run: Next can only become enabled from the folders remembered
        // by the first.
        if (!Enabled(sheet, ui::ID_WIZNEXT)) return false;
        EXPECT_EQ(page->GetDlgItemText(CMobilePhoneWelcomePage::kSourceId), phone.string());
        sheet.PressButton(ui::PSBTN_NEXT);
        return false;
      case acquire::kMobilePhoneCopyPageId: {
        auto* copy = static_cast<CMobilePhoneCopyPhotosPage*>(page);
        // Scanned (every picture listed, each known) and the pass ended.
        if (sheet.Job().GetSourceCount() != kPictures || !Enabled(sheet, ui::ID_WIZNEXT) ||
            !sheet.Job().Worker().IsIdle() ||
            copy->GetDlgItem(CMobilePhoneCopyPhotosPage::kStopId)->isEnabled())
          return false;
        // An empty list would also be seen before the scan. It counts only now that all 12 sources
        // are known and the worker is idle.
        if (copy->GetFileList()->GetItemCount(true) != 0) return false;
        emptyShown = true;
        sheet.PressButton(ui::PSBTN_NEXT);
        return false;
      }
      case acquire::kMobilePhoneFinishPageId:
        EXPECT_EQ(page->GetDlgItemText(CMobilePhoneFinishPage::kCountId), "已複製的相片: 0");
        sheet.PressButton(ui::PSBTN_FINISH);
        return true;
    }
    return false;
  });
  EXPECT_TRUE(emptyShown);
  // Only the first run's dated folder stands: the second's, empty, went again.
  EXPECT_EQ(acquire_test::Names(destination), std::vector<std::string>{target.filename().string()});
}

}  // namespace
