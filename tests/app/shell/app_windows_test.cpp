// Windows built by the application: the catalog opened for the first browser, viewers that
// need only the decoders, reuse of viewers, closing everything, the tray and its menu, and
// the run from start to end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "../settings/store_helpers.h"
#include "app/app_messages.h"
#include "app/app_paths.h"
#include "app/options_dialog/options_dlg.h"
#include "app/tray_wnd.h"
#include "app_fixture.h"
#include "catalog/client/communication_layer.h"
#include "catalog/storage/change_notification_queue.h"
#include "dialog_script.h"
#include "foundation/controls/tip_dialog.h"
#include "platform/folders.h"
#include "qt_environment.h"
#include "ui/menu.h"
#include "ui/tray_icon.h"

namespace fs = std::filesystem;

namespace app::test {
namespace {

// Ends a run that never ends by itself. Generous: on a crowded machine the first windows can
// take seconds to come up, and a run cut short fails for the wrong reason.
constexpr int kSafetyNetMs = 60000;
// A window's start, from its creation to its title timer, on a crowded machine.
constexpr int kWindowStartMs = 30000;

class Windows : public AppFixture {};

TEST_F(Windows, FirstBrowserCreatesTheCatalogTheNextRunFindsIt) {
  const std::string catalog = cwd + "/catalog";
  SetText("DBPath", catalog);
  CPicoraApp& first = MakeApp();
  ASSERT_NE(first.NewBrowserWindow(nullptr), nullptr);
  EXPECT_EQ(first.GetLastCatalogResult(), kCatalogCreated);
  EXPECT_TRUE(first.PlugInsStarted());
  EXPECT_TRUE(first.CatalogLayerLoaded());
  EXPECT_TRUE(fs::is_directory(catalog));
  EXPECT_TRUE(fs::is_directory(GetClientLogFolder()));
  ASSERT_NE(first.NewBrowserWindow(nullptr), nullptr);  // the catalog is opened once a run
  EXPECT_EQ(first.GetLastCatalogResult(), kCatalogCreated);

  CPicoraApp& next = MakeApp();
  ASSERT_NE(next.NewBrowserWindow(nullptr), nullptr);
  EXPECT_EQ(next.GetLastCatalogResult(), kCatalogExists);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Windows, UnusableCatalogFolderGivesNoBrowserAndTheNextWindowTriesAgain) {
  picora::test::WriteFile(cwd + "/file", "not a folder");
  const std::string catalog = cwd + "/file/catalog";
  SetText("DBPath", catalog);
  CPicoraApp& application = MakeApp();
  EXPECT_EQ(application.NewBrowserWindow(nullptr), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{FormatString(kStringCatalogUnreachable, catalog)});
  EXPECT_FALSE(application.CatalogLayerLoaded());
  EXPECT_TRUE(application.Browsers().empty());
  EXPECT_EQ(Process({}), 0);  // start-up would end here
  EXPECT_EQ(messages.size(), 2u);
}

// A catalog whose tables are there but cannot be opened (a garbage Config.dbf beside a
// garbage Asset.dbf, so the defaults cannot be trusted) asks the user whether to go on
// without a catalog: yes opens every window of the run without one and leaves the damaged
// files as they are; no ends the start as before.
TEST_F(Windows, DamagedCatalogOffersToOpenWithoutOne) {
  struct Case {
    const char* name;
    UINT answer;
  };
  for (const Case& c : {Case{"yes", ui::IDYES}, Case{"no", ui::IDNO}}) {
    SCOPED_TRACE(c.name);
    const std::string catalog = MakeFolder(std::string("damaged-") + c.name);
    picora::test::WriteFile(catalog + "/Config.dbf", std::string(700, 'G'));
    picora::test::WriteFile(catalog + "/Asset.dbf", std::string(900, 'A'));
    SetText("DBPath", catalog);
    std::vector<std::string> asked;
    ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& request) {
      asked.push_back(request.text);
      return int(c.answer);
    });
    CPicoraApp& application = MakeApp();
    BrowserWindow* first = application.NewBrowserWindow(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], FormatString(kStringOpenWithoutCatalog, catalog));
    EXPECT_FALSE(application.CatalogLayerLoaded());
    if (c.answer == ui::IDYES) {
      ASSERT_NE(first, nullptr);
      EXPECT_TRUE(application.RunsWithoutCatalog());
      std::string path = "unset";
      Browser(0)->GetDataManager()->GetCatalogPath(path);
      EXPECT_EQ(path, "");
      // The next window asks nothing and has no catalog either.
      ASSERT_NE(application.NewBrowserWindow(nullptr), nullptr);
      EXPECT_EQ(asked.size(), 1u);
      Browser(1)->GetDataManager()->GetCatalogPath(path);
      EXPECT_EQ(path, "");
    } else {
      EXPECT_EQ(first, nullptr);
      EXPECT_FALSE(application.RunsWithoutCatalog());
      EXPECT_TRUE(application.Browsers().empty());
    }
    EXPECT_EQ(picora::test::ReadFile(catalog + "/Asset.dbf"), std::string(900, 'A'));
    ui::SetMessageBoxHook(previous);
  }
}

TEST_F(Windows, ClientLayerThatDoesNotStartIsReportedAndNothingOfItKeepsRunning) {
  const std::string catalog = cwd + "/catalog";
  SetText("DBPath", catalog);
  CPicoraApp& application = MakeApp();
  catalog::DBClientStartupFault() = 3;  // the query manager's start fails
  application.NewBrowserWindow(nullptr);
  catalog::DBClientStartupFault() = 0;
  EXPECT_EQ(messages, std::vector<std::string>{"Can't load CDBCommunicationLayer"});
  EXPECT_FALSE(application.CatalogLayerLoaded());
  EXPECT_EQ(catalog::CDBCommunicationLayer::Instance().RequestService().IsRunning(), 0);
  // The next window starts the client and reaches the catalog.
  messages.clear();
  ASSERT_NE(application.NewBrowserWindow(nullptr), nullptr);
  EXPECT_TRUE(application.CatalogLayerLoaded());
  EXPECT_EQ(application.GetLastCatalogResult(), kCatalogCreated);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Windows, ViewerFirstRegistersDecodersOnlyAndOpensNoCatalog) {
  const std::string catalog = cwd + "/catalog";
  SetText("DBPath", catalog);
  CPicoraApp& application = MakeApp();
  ASSERT_NE(application.GetOrCreateViewer(false), nullptr);
  EXPECT_FALSE(application.PlugInsStarted());
  EXPECT_FALSE(application.CatalogLayerLoaded());
  EXPECT_FALSE(fs::exists(catalog));
  EXPECT_FALSE(Viewer(0)->isVisible());  // the caller shows it
  EXPECT_EQ(Viewer(0)->GetUserData(), kProgramWindowMarker);
  ASSERT_NE(application.NewBrowserWindow(nullptr), nullptr);
  EXPECT_TRUE(application.PlugInsStarted());
  EXPECT_TRUE(application.CatalogLayerLoaded());
}

TEST_F(Windows, ViewerStartupModeDecidesReuse) {
  struct Case {
    DWORD mode;
    bool force;
    std::size_t viewers;
  } cases[] = {{0, false, 2}, {1, false, 1}, {2, false, 1}, {1, true, 2}};
  for (const auto& c : cases) {
    SetNumber("ViewerStartupMode", c.mode);
    CPicoraApp& application = MakeApp();
    ::ViewerWindow* first = application.GetOrCreateViewer(false);
    first->ShowInitial();  // only a visible, enabled viewer is reused
    application.GetOrCreateViewer(c.force);
    EXPECT_EQ(application.Viewers().size(), c.viewers) << c.mode << " " << c.force;
  }
}

TEST_F(Windows, CloseAllWindowsEndsOnlyWhenEveryWindowClosed) {
  CPicoraApp& application = MakeApp();
  application.NewBrowserWindow(nullptr);
  application.NewBrowserWindow(nullptr);
  application.GetOrCreateViewer(true)->ShowInitial();
  EXPECT_EQ(application.CountVisibleWindows(), 3);
  qputenv("PICORA_TEST_REFUSE_CLOSE", "1");
  EXPECT_EQ(application.CloseAllWindows(), 0);
  qunsetenv("PICORA_TEST_REFUSE_CLOSE");
  EXPECT_EQ(application.CountVisibleWindows(), 3);
  EXPECT_EQ(application.CloseAllWindows(), 1);
  Pump();
  EXPECT_TRUE(application.Browsers().empty());
  EXPECT_TRUE(application.Viewers().empty());
}

TEST_F(Windows, FirstRunIsTheFirstRunOfTheUserOnly) {
  EXPECT_TRUE(MakeApp().IsFirstRun());
  EXPECT_TRUE(application->IsFirstRun());  // the whole first run answers the same
  EXPECT_FALSE(MakeApp().IsFirstRun());
}

TEST_F(Windows, TrayMenuNewViewerAndIconAfterATrayHostRestart) {
  std::vector<ui::TrayRequest> requests;
  const auto previous = ui::SetTrayHook([&](const ui::TrayRequest& r) {
    requests.push_back(r);
    return true;
  });
  CPicoraApp& application = MakeApp({"/tray"});
  ASSERT_TRUE(application.InitInstance());
  CTrayWnd* tray = application.GetTrayWnd();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->GetWindowText(), "Picora-Tray");
  EXPECT_FALSE(tray->isVisible());
  EXPECT_FALSE(tray->IsIconShown());  // "ShowTrayIcon" is off by default

  const std::unique_ptr<QMenu> menu = tray->LoadTrayMenu();
  std::vector<UINT> ids;
  for (QAction* action : menu->actions()) ids.push_back(ui::CommandOf(action));
  EXPECT_EQ(ids, (std::vector<UINT>{kTrayAbout, 0, kTrayBrowse, kTrayNewViewer, kTrayScreenCapture,
                                    0, kTrayExit}));
  EXPECT_EQ(ui::GetMenuDefaultItem(menu.get()), kTrayAbout);

  // A restarted tray host: the icon stays away while the user wants none.
  const UINT taskbarCreated = ui::RegisterWindowMessage(kTaskbarCreatedMessage);
  tray->SendMessage(taskbarCreated);
  EXPECT_FALSE(tray->IsIconShown());
  SetNumber("ShowTrayIcon", 1);
  application.GetGlobalOptions().Access()->Load();
  tray->SendMessage(taskbarCreated);
  EXPECT_TRUE(tray->IsIconShown());
  EXPECT_EQ(requests.back().tip, "Picora");

  SetNumber("ViewerStartupMode", 1);
  tray->SendCommand(kTrayNewViewer);
  tray->SendCommand(kTrayNewViewer);
  EXPECT_EQ(application.Viewers().size(), 2u);  // always a new one
  EXPECT_TRUE(Viewer(1)->isVisible());
  ui::SetTrayHook(previous);
}

// Runs `then` in the run once `done` holds, after the events already posted (a close the
// program posted to itself among them) have been handled.
void WhenInRun(QObject* scope, std::function<bool()> done, std::function<void()> then) {
  auto* poll = new QTimer(scope);
  QObject::connect(poll, &QTimer::timeout, scope, [poll, scope, done, then] {
    if (!done()) return;
    poll->stop();
    QTimer::singleShot(0, scope, then);
  });
  poll->start(10);
}

TEST_F(Windows, LastWindowClosingEndsTheRunUnlessRunInTray) {
  qputenv("PICORA_TEST_TRAY_HOST", "1");
  for (DWORD runInTray : {0u, 1u}) {
    SetNumber("RunInTray", runInTray);
    CPicoraApp& application = MakeApp({});
    QObject scope;  // the timers die with the run they belong to
    bool stillRunning = false;
    QTimer::singleShot(0, &scope, [&] {
      ASSERT_EQ(application.Browsers().size(), 1u);
      application.Browsers().front()->GetFrameWnd()->close();
      if (!runInTray) return;  // the run must end by itself, well before the safety net
      // Once the window is gone the program stays, and the tray's Exit ends it.
      WhenInRun(
          &scope, [&] { return application.Browsers().empty(); },
          [&] {
            stillRunning = true;
            application.GetTrayWnd()->SendCommand(kTrayExit);
          });
    });
    QTimer::singleShot(kSafetyNetMs, &scope, [] { QApplication::exit(9); });  // safety net
    EXPECT_EQ(application.Run(), 0) << runInTray;
    if (runInTray) {
      EXPECT_TRUE(stillRunning);
      EXPECT_FALSE(application.IsFirstRun());
    }
  }
  // With no tray host to reach it, a program without windows ends all the same.
  qunsetenv("PICORA_TEST_TRAY_HOST");
  CPicoraApp& application = MakeApp({});
  QObject scope;
  QTimer::singleShot(0, &scope, [&] { application.Browsers().front()->GetFrameWnd()->close(); });
  QTimer::singleShot(kSafetyNetMs, &scope, [] { QApplication::exit(9); });
  EXPECT_EQ(application.Run(), 0);
}

TEST_F(Windows, ViewerLeftOpenKeepsTheProgram) {
  SetNumber("RunInTray", 0);
  CPicoraApp& application = MakeApp({});
  QObject scope;
  bool viewerKeptIt = false;
  QTimer::singleShot(0, &scope, [&] {
    application.GetOrCreateViewer(true)->ShowInitial();
    application.Browsers().front()->GetFrameWnd()->close();
    WhenInRun(
        &scope, [&] { return application.Browsers().empty(); },
        [&] {
          viewerKeptIt = application.Viewers().size() == 1;
          application.Viewers().front()->GetFrameWnd()->close();
        });
  });
  QTimer::singleShot(kSafetyNetMs, &scope, [] { QApplication::exit(9); });
  EXPECT_EQ(application.Run(), 0);
  EXPECT_TRUE(viewerKeptIt);
  EXPECT_TRUE(application.Viewers().empty());
}

TEST_F(Windows, ShutDownReleasesPlugInsAndOnlyAFirstInstanceRemovesSounds) {
  RemoveTemporarySounds();  // the private temporary folder is the process's: start it empty
  const std::string sound = platform::GetTempPath() + "Zav12.wav";
  const std::string other = platform::GetTempPath() + "Other.wav";
  picora::test::WriteFile(sound, "RIFF");
  picora::test::WriteFile(other, "RIFF");
  CPicoraApp& application = MakeApp({"/tray"});  // this channel was never opened: not first
  ASSERT_TRUE(application.InitInstance());
  application.ExitInstance();
  EXPECT_TRUE(fs::exists(sound));
  EXPECT_EQ(RemoveTemporarySounds(), 1);
  EXPECT_FALSE(fs::exists(sound));
  EXPECT_TRUE(fs::exists(other));
}

// The browser's Tools > Options, through the program's Options dialog: the window's settings
// are stored before the dialog runs, and only an OK that changed something stores them again
// and tells the window's observers.
TEST_F(Windows, TheBrowsersOptionsAreStoredBeforeTheDialogAndToldAfterOk) {
  struct Listener : foundation::Observer {
    int OnNotify(foundation::Observable*, foundation::ObserverEvent* e) override {
      if (e->code != kBrowserEventOptionsChanged) return 0;
      const auto* event = static_cast<BrowserOptionsChangedEvent*>(e);
      events.emplace_back(event->code, event->mask);
      from = event->browser;
      return 1;
    }
    std::vector<std::pair<int, DWORD>> events;
    IBrowser* from = nullptr;
  } listener;
  CPicoraApp& application = MakeApp();
  const std::string folder = MakeFolder("shown");
  ASSERT_NE(application.NewBrowserWindow(&folder), nullptr);
  CBrowser* browser = Browser(0);
  browser->AddObserver(&listener);
  browser->GetOptions()->GetBrowserOptions().Access()->previewDelay = 7;  // the window's only

  std::vector<UINT> pagesShown;
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<COptionsDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    pagesShown.push_back(dialog->GetActivePage()->GetPageId());
    dialog->OnCancel();
  });
  EXPECT_TRUE(browser->SendCommand(TOOLS_OPTIONS));
  EXPECT_EQ(GetDWORD("PreviewDelay"), 7u);
  EXPECT_TRUE(listener.events.empty());

  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<COptionsDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    pagesShown.push_back(dialog->GetActivePage()->GetPageId());
    dialog->GetActivePage()->GetDlgItem<QAbstractButton>(3243)->click();  // embedded thumbnails
    dialog->OnOK();
  });
  browser->ShowOptionsDialog(135);
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(pagesShown, (std::vector<UINT>{126, 135}));
  EXPECT_EQ(GetDWORD("UseEmbeddedThumbnails"), 0u);
  EXPECT_EQ(listener.events, (std::vector<std::pair<int, DWORD>>{{32, 0x40800}}));
  EXPECT_EQ(listener.from, static_cast<IBrowser*>(browser));
  browser->RemoveObserver(&listener);
}

// A user's first browser shows the tip of the day; once the user unticks its "show at
// start-up" box, the program's next browser shows none.
TEST_F(Windows, TheTipOfTheDayShowsUntilTheUserTurnsItOff) {
  SetNumber("ShowTipOfDay", 1);
  std::vector<std::string> shown;
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* tip = dynamic_cast<foundation::CTipDlg*>(modal);
    ASSERT_NE(tip, nullptr);
    shown.push_back(tip->GetTipText());
    tip->GetDlgItem<QAbstractButton>(foundation::IDC_TIP_STARTUP)->click();
    tip->OnOK();
  });
  // Whatever opens after that is no tip the user asked for.
  script.Then([&](QWidget* modal) {
    shown.push_back("unexpected");
    modal->close();
  });
  CPicoraApp& application = MakeApp();
  ASSERT_NE(application.NewBrowserWindow(nullptr), nullptr);
  // The window's start ends with its title timer, after the tip.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return Browser(0)->HasTimer(kBrowserTitleTimer); },
                                      kWindowStartMs));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].empty());
  Browser(0)->close();
  ASSERT_TRUE(picora::test::PumpUntil([&] { return application.Browsers().empty(); }));
  EXPECT_EQ(GetDWORD("ShowTipOfDay"), 0u);

  ASSERT_NE(application.NewBrowserWindow(nullptr), nullptr);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return Browser(0)->HasTimer(kBrowserTitleTimer); },
                                      kWindowStartMs));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(script.Left(), 1u);
}

// The parts registered for one application object are its own: one made after it finds no
// folder model and no browser maker, opens no window, says which part is missing and does
// not start.
TEST_F(Windows, ASecondApplicationFindsNoneOfTheFirstsParts) {
  CPicoraApp& first = MakeApp();
  ASSERT_NE(first.NewBrowserWindow(nullptr), nullptr);
  application.reset();
  CPicoraApp second(channel, {"/tray"}, cwd);
  EXPECT_EQ(second.Model(), nullptr);
  EXPECT_EQ(second.BrowserMaker(), nullptr);
  EXPECT_EQ(second.ViewerMaker(), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(second.NewBrowserWindow(nullptr), nullptr);
  EXPECT_EQ(second.GetOrCreateViewer(true), nullptr);
  EXPECT_FALSE(second.InitInstance());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no folder model is installed"), std::string::npos) << said;
  EXPECT_EQ(second.GetFailedStage(), "start folder model");
  EXPECT_TRUE(second.Browsers().empty());
  EXPECT_TRUE(second.Viewers().empty());
}

// The catalog changes one application object was told of are its own: a second application
// in the process starts with none waiting, and the process's own queue never saw them.
TEST_F(Windows, ASecondApplicationStartsWithNoChangesOfTheFirst) {
  auto& outside = catalog::ChangeNotificationQueue::Instance();
  outside.Clear();
  MakeApp({"/tray"});
  auto& first = catalog::ChangeNotificationQueue::Instance();
  EXPECT_NE(&first, &outside);
  first.Post(std::make_unique<catalog::ChangeNotification>("/photos/", 1));
  EXPECT_EQ(first.PendingCount(), 1u);
  application.reset();
  EXPECT_EQ(&catalog::ChangeNotificationQueue::Instance(), &outside);
  EXPECT_EQ(outside.PendingCount(), 0u);
  MakeApp({"/tray"});
  EXPECT_EQ(catalog::ChangeNotificationQueue::Instance().PendingCount(), 0u);
  EXPECT_EQ(catalog::ChangeNotificationQueue::Instance().Take(), nullptr);
}

}  // namespace
}  // namespace app::test
