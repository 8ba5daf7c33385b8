/*
 * Drives the disc wizard through its pages from a timer while the call that opened it still runs
 * its own event loop. A WizardDriver holds a queue of steps; a tick runs the front one on the open
 * sheet and drops it when it answers true, so a step that answers false is a wait. The fixture
 * prepares the catalog, the options and a recorder that is a plain file, opens a browser on a
 * folder of made pictures and sends the command that starts the wizard. Run plays the queued steps
 * and answers whether all of them were done.
 */
#include "burn_wizard_fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>

#include "app/settings/options_template.h"
#include "browser/tool_commands.h"
#include "disc/wizard/disc_wizards.h"
#include "foundation/registry/reg_key.h"
#include "foundation/threads/thread_lib.h"
#include "frames/disc_wizard.h"
#include "model/photo_disc_commands.h"
#include "model/photodisc/disc_folders_dialog.h"
#include "platform/disc_drives.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/property_sheet.h"

namespace burn_test {

namespace {

// Initialised at program start, before the tests run; nothing here reads the pointer.
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();

// The longest a whole wizard run may take on a busy machine before the driver gives up.
constexpr int kRunBoundMs = 300000;

}  // namespace

// ---------------------------------------------------------------- the driver

WizardDriver::WizardDriver() {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

// The body has to block until the wizard closes: the ticks come from the event loop it runs, and
// the timer stops as soon as it returns. Steps still queued then make the answer false.
bool WizardDriver::Run(const std::function<void()>& body) {
  QElapsedTimer running;
  running.start();
  QTimer guard;
  guard.setInterval(1000);
  // A wizard whose steps stall is closed, so that the test fails rather than hangs.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (running.elapsed() < kRunBoundMs) return;
    if (CBurnWizardSheet* sheet = CBurnWizardSheet::Running()) {
      ADD_FAILURE() << "the wizard did not get through its steps; " << steps_.size() << " left";
      sheet->EndDialog(ui::IDCANCEL);
    }
  });
  guard.start();
  timer_.start();
  body();
  timer_.stop();
  return steps_.empty();
}

void WizardDriver::Tick() {
  CBurnWizardSheet* sheet = CBurnWizardSheet::Running();
  if (!sheet) return;
  // The photo-disc add asks for the disc's name and folders in dialogs of its own.
  QWidget* modal = QApplication::activeModalWidget();
  // A dialog above the wizard is answered here and the tick ends, so no step runs while one is
  // open. A dialog of another kind is left alone, and the steps wait for it to go.
  if (modal && modal != sheet) {
    if (auto* name = dynamic_cast<CNameDiscDlg*>(modal)) {
      answered.push_back("name");
      name->OnOK();
    } else if (auto* folders = dynamic_cast<model::CSpecifyFoldersDlg*>(modal)) {
      answered.push_back("folders");
      folders->OnOK();
    }
    return;
  }
  // A step's click may open a dialog with its own event loop, and the timer then ticks inside the
  // step. The flag keeps that inner tick from running the same step again, while the dialogs above
  // are still answered because they are looked at first.
  static bool inStep = false;
  if (inStep || steps_.empty()) return;
  inStep = true;
  // The step stays at the front while it runs and leaves the queue only after answering true;
  // otherwise the next tick, 20 ms later, asks it again.
  const bool done = steps_.front()(*sheet);
  inStep = false;
  if (done) steps_.pop_front();
}

bool ButtonEnabled(CBurnWizardSheet& sheet, UINT buttonId) {
  QPushButton* button = sheet.GetButton(buttonId);
  return button && button->isVisible() && button->isEnabled();
}

WizardDriver::Step OnPage(UINT pageId) {
  return [pageId](CBurnWizardSheet& sheet) {
    ui::PropertyPage* page = sheet.GetActivePage();
    return page && page->GetTemplate().id == pageId;
  };
}

WizardDriver::Step PressWhenEnabled(UINT buttonId) {
  return [buttonId](CBurnWizardSheet& sheet) {
    if (!ButtonEnabled(sheet, buttonId)) return false;
    // The sheet is not touched after the click, which may have closed it.
    sheet.GetButton(buttonId)->click();
    return true;
  };
}

WizardDriver::Step Do(std::function<void(CBurnWizardSheet&)> action) {
  return [action = std::move(action)](CBurnWizardSheet& sheet) {
    action(sheet);
    return true;
  };
}

// ---------------------------------------------------------------- the fixture

void BurnWizardFixture::SetUp() {
  BrowserWindowFixture::SetUp();
  OpenCatalog();
  disc::RegisterDiscWizards();
  dir = picora::test::MakeTempDir("burn");
  staging = dir / "staging";
  discFile = dir / "disc.iso";
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  options.GetCategoryTreeOptions().Access()->burnImageLocation = staging.string();
  recorders = std::make_unique<disc_test::ScopedRecorders>(
      std::vector<disc::RecorderAddress>{{"stdio:" + discFile.string(), "Test disc", 0}});
  // The wizard starts from a data disc in its folders, without the catalogue the stored
  // default adds: the tests of the catalogue ask for it.
  {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.SetDWORD("CreateDiscDiscOptions", 0x24);
  }
  basePicture = dir / "base.jpg";
  ASSERT_EQ(
      std::system(("convert -size 24x16 xc:'#4080c0' '" + basePicture.string() + "'").c_str()), 0);
}

void BurnWizardFixture::TearDown() {
  // The browser goes first, while the recorders and the wizards it can start are still in place;
  // the base class, which was set up first, comes last.
  CloseWindow(browser);
  recorders.reset();
  platform::SetDiscDriveLister(nullptr);
  DiscWizardsSlot() = nullptr;
  BrowserWindowFixture::TearDown();
}

// Picture i is the base picture followed by 200 + 37 * i bytes, so the first three are 200, 237
// and 274 bytes longer than it. With the prefix "p" they are p00.jpg, p01.jpg and p02.jpg. The
// answer maps each name to its bytes, for comparison with the disc.
disc_test::FileSet BurnWizardFixture::MakePictures(const fs::path& folder, int count,
                                                   const std::string& prefix) {
  fs::create_directories(folder);
  const std::string base = picora::test::ReadFile(basePicture);
  disc_test::FileSet made;
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d.jpg", prefix.c_str(), i);
    // Bytes after the picture's end make each file of its own.
    const std::string bytes = base + disc_test::Bytes(std::size_t(200 + 37 * i), unsigned(i + 1));
    picora::test::WriteFile(folder / name, bytes);
    made[name] = bytes;
  }
  return made;
}

void BurnWizardFixture::OpenBrowser(const fs::path& folder, int expected) {
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1000, 700);
  browser->ShowFirstTime();
  browser->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
  browser->BrowsePath(folder.string());
  // The list fills while events are pumped. The wait is for exactly the expected count, so a
  // folder with more or fewer items fails here after a minute.
  ASSERT_TRUE(
      picora::test::PumpUntil([&] { return List()->GetItemCount(true) == expected; }, 60000));
}

// An empty list of names selects everything; a name that is not in the folder is passed over.
void BurnWizardFixture::Select(const std::vector<std::string>& names) {
  ASSERT_TRUE(picora::test::ActivateWindowOf(browser.get()));
  CFileListCtrl* list = List()->GetList();
  list->setFocus();
  ASSERT_TRUE(picora::test::PumpUntil([&] { return list->hasFocus(); }, 30000));
  for (int i = 0; i < List()->GetItemCount(true); ++i) {
    const DirEntryRefCountPtr item = List()->GetItem(i);
    const bool on =
        names.empty() || std::find(names.begin(), names.end(), item->GetName()) != names.end();
    list->SetItemState(i, on ? ui::LVIS_SELECTED : 0, ui::LVIS_SELECTED);
  }
  List()->ComputeSelectionProperties();
}

bool BurnWizardFixture::RunCreateDisc(WizardDriver& driver) {
  return driver.Run([&] { browser->SendCommand(CREATE_CREATECD); });
}

bool BurnWizardFixture::WizardWorkersEnded() {
  return picora::test::PumpUntil(
      [] {
        return foundation::ThreadLib::CountThreadsNamed({"BurnBuildThread", "BurnImageThread",
                                                         "BurnCleanupThread", "BurnEraseThread",
                                                         "BurnRecordThread"}) == 0;
      },
      60000);
}

// Only queues the steps; nothing happens until the driver runs. The label is captured by value for
// that reason, and the summary and result pointers, null when not wanted, have to stay valid until
// the run is over.
void BurnWizardFixture::StandardSteps(WizardDriver& driver, bool structure,
                                      const std::string& label, std::string* summary, int* result,
                                      std::function<void(CBurnWizardSheet&)> atFinish) {
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([structure](CBurnWizardSheet& s) {
    s.TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck,
                                            structure ? 1 : 0);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  // Waits without pressing, so the label is written once the page is ready to go on and before it
  // is left.
  driver.Then([](CBurnWizardSheet& s) { return ButtonEnabled(s, ui::ID_WIZNEXT); });
  driver.Then(Do([label](CBurnWizardSheet& s) {
    s.MediaPage().SetDlgItemText(disc::CBurnSelMediaPage::kLabelEdit, label);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
  driver.Then(Do([summary](CBurnWizardSheet& s) {
    if (summary) *summary = s.SummaryPage().summary;
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_FINISH));
  // Read while the finish page is still open, since the next step closes the wizard.
  driver.Then(Do([result, atFinish](CBurnWizardSheet& s) {
    if (result) *result = s.FinishPage().result;
    if (atFinish) atFinish(s);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
}

}  // namespace burn_test
