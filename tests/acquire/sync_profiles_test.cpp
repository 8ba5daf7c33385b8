// Saved folder synchronisations and their schedules: the unit files of a synchronisation's
// timer, for names with blanks, CJK and "%", are what systemd reads (systemd-analyze checks
// them, systemd-escape names them) and carry the program's arguments whole; rename and remove
// take the units along, a failed copy leaves the old task and a name that has units is
// refused; systemctl is asked exactly what the schedule needs. Then through the real browser
// window over a real catalog: Sync > create runs the wizard to its end, stores the record,
// writes the settings file and both units, and starts the synchronisation program (a recorder
// on PATH) with exactly its arguments; the lists of saved folder and memory-card
// synchronisations edit, rename, remove and reset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "acquire/acquire_device_sync.h"
#include "acquire/sync/card_records.h"
#include "acquire/sync/sync_dialogs.h"
#include "acquire/sync/sync_tasks.h"
#include "acquire/wizard/acquire_sync_pages.h"
#include "acquire_fixture.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/sync_share_commands.h"
#include "browser/wizard_entry_points.h"
#include "browser_window_fixture.h"
#include "catalog/storage/records.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/device_sync.h"
#include "frames/sync_profile.h"
#include "model/database_session.h"
#include "platform/volume_serial.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "ui/property_sheet.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using namespace sync_share;
using acquire_test::Quoted;
using picora::test::PumpUntil;
using picora::test::ReadFile;

// Records what systemctl would have been asked; the user manager runs unless told otherwise.
class RecordingSystemCtl : public synctask::SystemCtl {
 public:
  // Joins the arguments with blanks into one line of `calls` and then plays systemctl's part.
  // `arguments` must not be empty, because `front()` is read below. `output` may be null, in which
  // case the call is still recorded and still gets its exit code.
  int Run(const std::vector<std::string>& arguments, std::string* output) override {
    std::string line;
    for (const std::string& a : arguments) line += (line.empty() ? "" : " ") + a;
    calls.push_back(line);
    if (output && arguments == std::vector<std::string>{"is-system-running"})
      *output = managerRuns ? "running\n" : "offline\n";
    else if (output)
      *output = "inactive\n";
    // The one request that can fail is "is-system-running", with exit code 1 while `managerRuns`
    // is false. Everything else succeeds, so no test here sees a failing enable or disable.
    return arguments.front() == "is-system-running" && !managerRuns ? 1 : 0;
  }
  // One entry per call, in call order. The tests compare the whole vector, so an extra, missing or
  // reordered request fails them; they clear it first where earlier steps have already left
  // entries.
  std::vector<std::string> calls;
  // Has to be set before the scheduling call, since the answer is worked out when systemctl is
  // asked.
  bool managerRuns = true;
};

// The schedule dialog answered as a user would: weekly on Monday and Thursday at 07:30.
void AnswerWeekly(QWidget* modal) {
  // A failed ASSERT here leaves just this function. The test that queued the step carries on and
  // reports its own failures later.
  auto* dialog = dynamic_cast<acquire::CSyncScheduleDlg*>(modal);
  ASSERT_NE(dialog, nullptr);
  using D = acquire::CSyncScheduleDlg;
  // A new task starts out daily, so the daily choice is cleared as well as the weekly one set.
  dialog->CheckDlgButton(D::kDailyId, 0);
  dialog->CheckDlgButton(D::kWeeklyId, 1);
  // Days count from Monday: 0 is Monday and 3 is Thursday, which comes out as "Mon,Thu" in the
  // calendar text. The other five boxes are cleared explicitly, whatever they showed before.
  for (UINT d = 0; d < 7; ++d) dialog->CheckDlgButton(D::kFirstDayId + d, d == 0 || d == 3);
  dialog->SetDlgItemText(D::kHourId, "7");
  dialog->SetDlgItemText(D::kMinuteId, "30");
  dialog->OnOK();
}

// Acts on a dialog opened inside another's step (a script's step cannot answer a dialog its
// own action opens): looks for it every few milliseconds until `find` names it.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
  // The timer has no parent and outlives this function. The tick that finds the dialog also
  // disposes of it.
  auto* timer = new QTimer;
  timer->setInterval(10);
  // `find` and `act` are captured by value because WhenShown returns long before the first tick.
  // Whatever the caller's own lambdas hold by reference must live until the dialog has been
  // answered.
  QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
    QWidget* shown = find();
    // A dialog that exists but is not visible yet counts as not found, and the next tick looks
    // again.
    if (!shown || !shown->isVisible()) return;
    // Stopped before `act` runs: `act` may close the dialog or enter another event loop, and a
    // timer still ticking there would answer the same dialog twice.
    timer->stop();
    // deleteLater rather than delete, because this code runs inside the timer's own signal and
    // `act` is stored with that connection.
    timer->deleteLater();
    act(shown);
  });
  timer->start();
}

// Runs `body` once the script's step has returned, inside the dialog's own loop.
void Later(std::function<void()> body) {
  // A zero timeout fires on the next turn of the event loop, after the current step has returned.
  // Pointers that are local to the step must therefore be captured by value in `body`.
  QTimer::singleShot(0, std::move(body));
}

std::string Shell(const std::string& command) {
  return acquire_test::Shell(command);
}

// Calls the scheduling functions directly, with no browser window. Each test starts with an empty
// unit folder, a recorded systemctl and message boxes that are noted and answered with OK.
class SyncSchedules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slot holds a plain pointer to a member of this fixture, so TearDown has to clear it
    // before the fixture is destroyed.
    synctask::SystemCtlSlot() = &systemctl;
    // Installing a hook returns the one that was there, which TearDown puts back. Answering at
    // once keeps a modal box from blocking the test.
    boxHook_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return ui::IDOK;
    });
    // Units left by an earlier test would make a name count as taken or turn a new task into an
    // existing one. A folder that does not exist is no error for remove_all.
    fs::remove_all(synctask::UnitFolder());
  }
  void TearDown() override {
    synctask::SystemCtlSlot() = nullptr;
    ui::SetMessageBoxHook(boxHook_);
  }
  // The program path points next to the test executable. `systemd-analyze verify` complains about
  // a command it cannot execute, so picora-sync has to be built there for the unit check to pass.
  SyncCommand Command(const std::string& name) {
    return {name, (picora::test::ExecutableDir() / "picora-sync").string(),
            ScheduledParameters(name)};
  }
  RecordingSystemCtl systemctl;
  std::vector<std::string> boxes;

 private:
  ui::MessageBoxHook boxHook_;
};

// Each name aims at a different trap: a blank splits words, CJK is several bytes per character,
// "%" starts a systemd specifier, "$", quotes and backslash are special in ExecStart, and a
// leading "-" looks like an option.
TEST_F(SyncSchedules, UnitFilesNameAndRunTheSynchronisationWhateverItsName) {
  for (const std::string name : {"a b", "名稱", "x%y", "$HOME \"q\" \\z", "-lead.dot"}) {
    SCOPED_TRACE(name);
    // The expected calls at the end of the round cover one name, so the previous round's must go.
    systemctl.calls.clear();
    picora::test::DialogScript script;
    script.Then(&AnswerWeekly);
    // The schedule dialog is modal inside this call, hence the step is queued beforehand. The
    // result is 0 when the task was scheduled and -1 when the dialog was cancelled.
    ASSERT_EQ(ScheduleSyncTask(Command(name), nullptr), 0);
    // The unit name is systemd's own escaping of the name.
    const std::string escaped = Shell("systemd-escape -- " + Quoted(name));
    // Escaping turns a blank into "\x20", for instance, so "a b" becomes "a\x20b". The "--" in the
    // shell command keeps "-lead.dot" from being read as an option.
    EXPECT_EQ(synctask::EscapeUnitName(name), escaped);
    // A fresh object opened with kOpenExisting has to take its values from the unit files, so the
    // checks below cover what was written and not what the scheduling code had in memory.
    synctask::TaskObj task(name, synctask::TaskObj::kOpenExisting);
    ASSERT_TRUE(task.IsOpen());
    EXPECT_EQ(fs::path(task.ServicePath()).filename().string(),
              "Zav_" + synctask::EscapeUnitName(name) + ".service");
    // Read back, the arguments are the name's whole: nothing split or expanded.
    EXPECT_EQ(task.GetParameters(),
              (std::vector<std::string>{sync_settings::kScheduledSwitches, name + ".ini"}));
    EXPECT_EQ(task.GetApplicationName(), Command(name).program);
    ASSERT_TRUE(task.GetTrigger());
    // The dialog was given "7" and "30"; the calendar text pads the hour to two digits and adds
    // zero seconds.
    EXPECT_EQ(task.GetTrigger()->Calendar(), "Mon,Thu *-*-* 07:30:00");
    // systemd reads both units as written.
    const std::string verify = Shell("systemd-analyze --user verify " + Quoted(task.ServicePath()) +
                                     " " + Quoted(task.TimerPath()) + " 2>&1; echo rc=$?");
    // The exit code is echoed into the output because Shell hands back text. Any complaint from
    // systemd stands in front of it and is shown when the check fails.
    EXPECT_NE(verify.find("rc=0"), std::string::npos) << verify;
    EXPECT_EQ(Shell("systemd-analyze calendar " + Quoted(task.GetTrigger()->Calendar()) +
                    " >/dev/null 2>&1; echo $?"),
              "0");
    const std::string timer = "Zav_" + synctask::EscapeUnitName(name) + ".timer";
    // The reload has to come before enable, since systemd does not notice new unit files by
    // itself. What gets enabled is the timer, which in turn starts the service.
    EXPECT_EQ(systemctl.calls, (std::vector<std::string>{"is-system-running", "daemon-reload",
                                                         "enable --now " + timer}));
  }
}

// Covers both meanings of Cancel. ScheduleSyncTask returns -1 either way; the difference lies in
// what remains on disk.
TEST_F(SyncSchedules, TheDefaultScheduleIsDailyAtMidnightAndCancelTakesANewTaskAway) {
  {
    // Opening with 0 creates the task when the name has none, and WasCreated tells the two cases
    // apart.
    synctask::TaskObj made("n", 0);
    ASSERT_TRUE(made.WasCreated());
    ASSERT_TRUE(made.GetTrigger());
    EXPECT_EQ(made.GetTrigger()->Calendar(), "*-*-* 00:00:00");
    // With Persistent=true systemd catches up on a run that was missed while the timer was
    // inactive, for example because the machine was off at midnight.
    EXPECT_NE(ReadFile(made.TimerPath()).find("Persistent=true"), std::string::npos);
    // Without this the next step would find an existing "n", and cancelling would rightly keep it.
    made.Delete();
  }
  // Cancelled on a new task: nothing is left.
  picora::test::DialogScript script;
  script.Then([](QWidget* modal) { static_cast<ui::Dialog*>(modal)->EndDialog(ui::IDCANCEL); });
  EXPECT_EQ(ScheduleSyncTask(Command("n"), nullptr), -1);
  EXPECT_FALSE(synctask::TaskObj("n", synctask::TaskObj::kOpenExisting).IsOpen());
  // Cancelled on an existing one: it stays with its schedule.
  script.Then(&AnswerWeekly);
  ASSERT_EQ(ScheduleSyncTask(Command("n"), nullptr), 0);
  script.Then([](QWidget* modal) { static_cast<ui::Dialog*>(modal)->EndDialog(ui::IDCANCEL); });
  EXPECT_EQ(ScheduleSyncTask(Command("n"), nullptr), -1);
  synctask::TaskObj kept("n", synctask::TaskObj::kOpenExisting);
  ASSERT_TRUE(kept.IsOpen());
  // Still the weekly time and not the daily default, so the cancelled dialog wrote nothing over
  // the schedule.
  EXPECT_EQ(kept.GetTrigger()->Calendar(), "Mon,Thu *-*-* 07:30:00");
}

TEST_F(SyncSchedules, WithoutAUserManagerTheTimerWaitsForTheNextLogin) {
  systemctl.managerRuns = false;
  picora::test::DialogScript script;
  script.Then(&AnswerWeekly);
  ASSERT_EQ(ScheduleSyncTask(Command("later"), nullptr), 0);
  // After the answer "offline" nothing more is asked: a reload or enable would have no manager to
  // talk to. The link checked below does the work of enable.
  EXPECT_EQ(systemctl.calls, std::vector<std::string>{"is-system-running"});
  const fs::path wanted = fs::path(synctask::UnitFolder()) / "timers.target.wants/Zav_later.timer";
  // is_symlink looks at the link itself, while exists follows it. A dangling link would pass this
  // check and fail the next one.
  EXPECT_TRUE(fs::is_symlink(wanted));
  EXPECT_TRUE(fs::exists(wanted)) << "the link leads to the timer";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(26935));
}

TEST_F(SyncSchedules, RenameAndDeleteTakeTheUnitsAlongOrLeaveThemWhole) {
  picora::test::DialogScript script;
  for (const char* name : {"a b", "taken"}) {
    script.Then(&AnswerWeekly);
    ASSERT_EQ(ScheduleSyncTask(Command(name), nullptr), 0);
  }
  // The whole text of the service file, kept so that a refused rename can be shown to have changed
  // no byte of it.
  const std::string before = ReadFile(synctask::TaskObj("a b", 1).ServicePath());
  // A name that has units already is refused; so is one too long for a unit name. The old
  // task stays as it was.
  std::string tooLong;
  // In UTF-8 the character takes 3 bytes, and each byte is escaped as 4 characters such as "\xe9".
  // 30 characters thus give 30 * 3 * 4 = 360, past the 255 a file name may have, although the name
  // itself is short.
  for (int i = 0; i < 30; ++i) tooLong += "長";
  for (const std::string& to : {std::string("taken"), tooLong}) {
    EXPECT_EQ(RenameSyncTask("a b", to), -1) << to;
    synctask::TaskObj old("a b", synctask::TaskObj::kOpenExisting);
    ASSERT_TRUE(old.IsOpen());
    EXPECT_EQ(ReadFile(old.ServicePath()), before);
  }
  // Drops the calls made while scheduling the two tasks, so that the list below holds the rename
  // alone.
  systemctl.calls.clear();
  ASSERT_EQ(RenameSyncTask("a b", "c-d"), 0);
  EXPECT_FALSE(synctask::TaskObj("a b", synctask::TaskObj::kOpenExisting).IsOpen());
  synctask::TaskObj moved("c-d", synctask::TaskObj::kOpenExisting);
  ASSERT_TRUE(moved.IsOpen());
  // "-" has a meaning of its own in systemd names, where it stands for "/", so a real dash is
  // written as "\x2d".
  EXPECT_EQ(fs::path(moved.TimerPath()).filename(), "Zav_c\\x2dd.timer");
  EXPECT_EQ(moved.GetTrigger()->Calendar(), "Mon,Thu *-*-* 07:30:00");
  // The old service is asked about first, and the recorder's "inactive" lets the rename go on. The
  // new timer is enabled before the old one is disabled, so at no point is the synchronisation
  // without a timer. The last reload makes systemd forget the removed units.
  EXPECT_EQ(systemctl.calls,
            (std::vector<std::string>{"is-active Zav_a\\x20b.service",
                                      "is-active Zav_a\\x20b.service", "is-system-running",
                                      "daemon-reload", "enable --now Zav_c\\x2dd.timer",
                                      "disable --now Zav_a\\x20b.timer", "daemon-reload"}));
  EXPECT_EQ(DeleteSyncTask("c-d"), 0);
  EXPECT_FALSE(fs::exists(moved.ServicePath()));
  EXPECT_FALSE(fs::exists(moved.TimerPath()));
  // Nothing to delete counts as success, so callers need not check first whether a synchronisation
  // has a schedule.
  EXPECT_EQ(DeleteSyncTask("never scheduled"), 0);
}

TEST(SyncNames, InvalidCharactersBlanksAndDefaultNames) {
  std::string name = "a/b:c*d?\"e<f>g|h\\i";
  // Works in place and returns whether anything was taken out. Nine characters go here, and the
  // second call on the cleaned name finds nothing and returns false.
  EXPECT_TRUE(acquire::StripInvalidNameChars(name));
  EXPECT_EQ(name, "abcdefghi");
  EXPECT_FALSE(acquire::StripInvalidNameChars(name));
  EXPECT_TRUE(acquire::IsBlankText(" \t "));
  EXPECT_TRUE(acquire::IsBlankText(""));
  EXPECT_FALSE(acquire::IsBlankText(" x "));
  // A name the landed check refuses still escapes as systemd would ("/" becomes "-").
  EXPECT_EQ(synctask::EscapeUnitName("c/d"), acquire_test::Shell("systemd-escape c/d"));
  // Even opening for creation is refused, although the escaped form "c-d" would be a usable file
  // name.
  EXPECT_FALSE(synctask::TaskObj("c/d", 0).IsOpen());
  const acquire::SyncProfileRules rules = acquire::NewSyncProfileRules();
  EXPECT_TRUE(rules.stopOnErrors && rules.autoReplaceOldFiles && rules.logFileDetails);
  EXPECT_FALSE(rules.showCompletionDialog);
  EXPECT_EQ(rules.conflictResult, 0);
  // Parse is narrower than systemd, which would accept "daily" and "1:2:3". Hour 24 and the
  // weekday "Fun" are wrong for both.
  for (const char* calendar : {"*-*-* 24:00:00", "Fun *-*-* 01:00:00", "daily", "*-*-* 1:2:3"})
    EXPECT_FALSE(synctask::Schedule::Parse(calendar)) << calendar;
}

// ---------------------------------------------------------------- through the browser

class SyncThroughBrowser : public browser_test::BrowserWindowFixture {
 protected:
  // Prepares everything except the window, which each test opens with Open() when its records are
  // ready.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    synctask::SystemCtlSlot() = &systemctl;
    fs::remove_all(synctask::UnitFolder());
    root = picora::test::MakeTempDir("sync-browser");
    folder = root / "Album";
    fs::create_directories(folder / "Trips");
    // "Trips" is the single entry of "Album". Open waits for exactly one item and selects it, so
    // another file or folder placed directly in "Album" would break that wait.
    picora::test::WriteFile(folder / "Trips/a.jpg", "a");
    // The recorder stands in for the synchronisation program, first on the path.
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    record = root / "sync-run.txt";
    const fs::path script = bin / sync_settings::kProgram;
    // The script writes its working directory and then one argument per line. It fills a ".part"
    // file and renames it at the end, so once the record exists it is complete; Recorded waits for
    // nothing more than its existence.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                          << record.string() << ".part'\n"
                          << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    // The execute bit is needed for the script to be run as a program. The temporary stream above
    // was closed at the end of its statement, so the text is already on disk.
    fs::permissions(script, fs::perms::owner_all);
    // An unset PATH is kept as an empty string, because constructing a std::string from null is
    // undefined.
    previousPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + previousPath_).c_str(), 1);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
    // Yes to the remove question, OK to the others.
    ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      // The low four bits of the type select the buttons, as in Win32; the mask drops icon and
      // other flags that may be set along with MB_YESNO.
      return (r.type & 0xf) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
    acquire::RegisterDeviceSync();
  }
  // The window is closed before the base fixture is torn down, because it was built on that
  // fixture's hub and must not outlive it.
  void TearDown() override {
    DeviceSyncSlot() = nullptr;
    synctask::SystemCtlSlot() = nullptr;
    setenv("PATH", previousPath_.c_str(), 1);
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  // Shows the browser on "Album" with "Trips" selected and the focus in the file list, the state
  // from which the commands are given. A failed ASSERT leaves just this function, not the test.
  void Open() {
    browser =
        std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, nullptr});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the focus steps below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    // The list is filled while events are processed, so the item count is polled, for up to 20
    // seconds.
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount(true) == 1; }, 20000));
    list->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return list->GetList()->hasFocus(); }));
    list->SelectItemsById({list->GetItem(0)->GetSerial()});
    QApplication::processEvents();
  }
  // A command as the file list's keyboard gives it (a dialog closed before may have taken the
  // focus along).
  bool Run(UINT id) {
    QWidget* list = browser->GetFileListController()->GetList();
    browser->activateWindow();
    list->setFocus();
    EXPECT_TRUE(PumpUntil([&] { return list->hasFocus(); }));
    return ui::ExecuteCommand(QApplication::focusWidget(), id);
  }
  // Asks for the command's state the way a menu would, starting at the focused widget. With no
  // focus anywhere the question goes to the browser window.
  bool Enabled(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : browser.get());
    return state.IsEnabled();
  }
  std::vector<catalog::CDBSyncDeviceRec> Records() {
    catalog::CollectionClass<catalog::CDBSyncDeviceRec> list;
    EXPECT_TRUE(hub->GetDatabase()->GetSyncDeviceList(list));
    std::vector<catalog::CDBSyncDeviceRec> out;
    // The records are copied out, because `list` is local and its entries are not to be used after
    // this function returns.
    for (catalog::CDBSyncDeviceRec* d = list.GetFirst(); d; d = list.GetNext()) out.push_back(*d);
    return out;
  }
  std::vector<std::string> Recorded() {
    // The synchronisation program runs as a process of its own, so it may still be writing when
    // the command has returned.
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(record); }, 20000));
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::vector<std::string> Rows(acquire::CSyncMainSettings* dialog) {
    std::vector<std::string> rows;
    auto* list = dialog->GetDlgItem<ui::ListCtrl>(acquire::CSyncMainSettings::kListId);
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i, 0));
    return rows;
  }
  // Sets the state of every row and not just the wanted one: a row with other text gets 0 under
  // the same mask, which clears its marks. Text that matches no row leaves nothing selected.
  static void SelectRow(acquire::CSyncMainSettings* dialog, const std::string& text) {
    auto* list = dialog->GetDlgItem<ui::ListCtrl>(acquire::CSyncMainSettings::kListId);
    constexpr UINT kMarks = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    for (int i = 0; i < list->GetItemCount(); ++i)
      list->SetItemState(i, list->GetItemText(i, 0) == text ? kMarks : 0, kMarks);
    QApplication::processEvents();
  }
  static void Click(ui::Dialog* dialog, UINT id) {
    auto* button = qobject_cast<QPushButton*>(dialog->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    // QPushButton::click() does nothing on a disabled button. Without this check the test would go
    // on and fail later in a confusing place.
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }

  // `options` and `colors` are declared before `browser`, which keeps pointers to them; members
  // are destroyed in reverse order, so the window would go first even without TearDown.
  app::COptions options{"Software\\PicoraTest\\SyncThroughBrowser"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, folder, record;
  RecordingSystemCtl systemctl;

 private:
  std::string previousPath_;
};

TEST_F(SyncThroughBrowser, CreatingASynchronisationRunsTheWizardAndWritesEverything) {
  Open();
  // Asked with "Trips" selected, as Open left it.
  ASSERT_TRUE(Enabled(SYNC_CREATESYNC));
  // A record named from string 1504 with 1 and 3 taken: the default name takes 2.
  for (const char* taken : {"同步1", "同步3"}) {
    catalog::CDBSyncDeviceRec r;
    r.name = taken;
    r.push = catalog::kFlagUnset;
    ASSERT_TRUE(hub->GetDatabase()->AddSyncDevice(r));
  }
  const fs::path destination = root / "backup";
  picora::test::DialogScript script;
  // Runs while the command further down is blocked in the wizard's modal loop, so capturing the
  // test's locals by reference is fine.
  script.Then([&](QWidget* modal) {
    auto* wizard = dynamic_cast<acquire::CSyncWizard*>(modal);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->windowTitle().toStdString(), resources::LoadString(878));
    wizard->PressButton(ui::PSBTN_NEXT);
    QApplication::processEvents();
    // The options page: the selected folder is the source; Next waits for a destination.
    ui::PropertyPage* options = wizard->GetActivePage();
    using F = acquire::SyncOptionsForm;
    EXPECT_EQ(options->GetDlgItemText(F::kSourceId), (folder / "Trips").string());
    EXPECT_FALSE(wizard->GetButton(ui::ID_WIZNEXT)->isEnabled());
    options->SetDlgItemText(F::kDestinationId, destination.string());
    QApplication::processEvents();
    EXPECT_TRUE(wizard->GetButton(ui::ID_WIZNEXT)->isEnabled());
    // Skip in place of ask is what the check on the stored record finds again as conflictResult 2;
    // a new profile starts with 0.
    options->CheckDlgButton(F::kSkipId, 1);
    options->CheckDlgButton(F::kAskId, 0);
    wizard->PressButton(ui::PSBTN_NEXT);
    QApplication::processEvents();
    ui::PropertyPage* finish = wizard->GetActivePage();
    using S = acquire::SyncFinish;
    // The lowest free number is taken. Counting the records and adding one would give 3, which is
    // in use.
    EXPECT_EQ(finish->GetDlgItemText(S::kNameId), "同步2");
    // A slash or colon disappears at once; a name of blanks keeps Finish disabled.
    finish->SetDlgItemText(S::kNameId, "   ");
    QApplication::processEvents();
    EXPECT_FALSE(wizard->GetButton(ui::ID_WIZFINISH)->isEnabled());
    finish->SetDlgItemText(S::kNameId, "夜間/備份: x%y");
    QApplication::processEvents();
    // "/" and ":" are gone, while the blank after the colon and the "%" are legal and stay.
    EXPECT_EQ(finish->GetDlgItemText(S::kNameId), "夜間備份 x%y");
    finish->CheckDlgButton(S::kScheduleId, 1);
    // Ticked without any action by the test, which is why the recorder is started further down.
    EXPECT_TRUE(finish->IsDlgButtonChecked(S::kRunNowId));
    wizard->PressButton(ui::PSBTN_FINISH);
  });
  // The ticked schedule box brings up this second dialog within the same command, so both steps
  // have to be queued before Run.
  script.Then(&AnswerWeekly);
  ASSERT_TRUE(Run(SYNC_CREATESYNC));
  // A step left over would mean that the schedule dialog did not appear.
  EXPECT_EQ(script.Left(), 0u);

  const std::string name = "夜間備份 x%y";
  std::vector<catalog::CDBSyncDeviceRec> records = Records();
  ASSERT_EQ(records.size(), 3u);
  // Records come in the order they were added, so the new one stands last, after the two added by
  // hand.
  const catalog::CDBSyncDeviceRec& made = records.back();
  EXPECT_EQ(made.name, name);
  EXPECT_EQ(made.push, 1);
  EXPECT_EQ(made.pull, 255);
  const std::optional<SyncSettings> rules = sync_settings::Unpack(made.SyncRules());
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->sourcePath, (folder / "Trips").string());
  EXPECT_EQ(rules->destinationPath, destination.string());
  EXPECT_EQ(rules->conflictResult, 2);
  EXPECT_TRUE(rules->stopOnErrors && rules->autoReplaceOldFiles && rules->logFileDetails);
  // The file text is built again from the rules unpacked from the record, which shows that catalog
  // and settings file hold the same settings.
  EXPECT_EQ(ReadFile(sync_settings::GetSyncProfilePath(name)),
            *sync_settings::FileText(name, *rules));
  synctask::TaskObj task(name, synctask::TaskObj::kOpenExisting);
  ASSERT_TRUE(task.IsOpen());
  EXPECT_EQ(task.GetParameters(), ScheduledParameters(name));
  // The full path of the recorder: the program was looked up along PATH, where the fixture put its
  // folder first.
  EXPECT_EQ(task.GetApplicationName(), (root / "bin/picora-sync").string());
  EXPECT_EQ(task.GetWorkingDirectory(), picora::test::ExecutableDir().string());
  // Run now: the program with exactly the immediate run's word and the file's name.
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{sync_settings::Folder(), "jfmstx", name + ".ini"}));

  // A second wizard may not take the name again (compared without case).
  script.Then([&](QWidget* modal) {
    auto* wizard = dynamic_cast<acquire::CSyncWizard*>(modal);
    ASSERT_NE(wizard, nullptr);
    wizard->PressButton(ui::PSBTN_NEXT);
    QApplication::processEvents();
    wizard->GetActivePage()->SetDlgItemText(acquire::SyncOptionsForm::kDestinationId,
                                            destination.string());
    QApplication::processEvents();
    wizard->PressButton(ui::PSBTN_NEXT);
    QApplication::processEvents();
    wizard->GetActivePage()->SetDlgItemText(acquire::SyncFinish::kNameId, "同步1");
    QApplication::processEvents();
    // Drops boxes from the first run, so that the refusal is the one message compared.
    boxes.clear();
    wizard->PressButton(ui::PSBTN_FINISH);
    QApplication::processEvents();
    EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(1521)});
    // Pages count from 0, so this is the third and last one, where the name can be corrected.
    EXPECT_EQ(wizard->GetActivePage(), wizard->GetPage(2)) << "the wizard stays";
    // The refused Finish left the wizard open; without Cancel the command would not return.
    wizard->PressButton(ui::PSBTN_CANCEL);
  });
  ASSERT_TRUE(Run(SYNC_CREATESYNC));
  EXPECT_EQ(Records().size(), 3u);
}

TEST_F(SyncThroughBrowser, TheFolderListEditsRenamesAndRemoves) {
  SyncSettings settings = acquire::NewSyncProfileRules();
  settings.sourcePath = folder.string();
  settings.destinationPath = (root / "old").string();
  const std::string rules = *sync_settings::Pack(settings);
  for (const char* name : {"first", "second"}) {
    catalog::CDBSyncDeviceRec r;
    r.name = name;
    r.identity = "0";
    r.push = 1;
    r.SetSyncRules(rules.data(), std::uint32_t(rules.size()));
    ASSERT_TRUE(hub->GetDatabase()->AddSyncDevice(r));
    // Both names get a settings file, so the checks at the end that files are gone have something
    // to prove.
    ASSERT_TRUE(sync_settings::WriteSyncProfile(name, settings));
  }
  // A card record is not on this list.
  catalog::CDBSyncDeviceRec card;
  card.name = "card";
  ASSERT_TRUE(hub->GetDatabase()->AddSyncDevice(card));
  picora::test::DialogScript schedule;
  // Gives "second" units before the window opens. The rename and the removal below then have a
  // real task to move and delete.
  schedule.Then(&AnswerWeekly);
  ScheduleSyncProfile("second", nullptr);
  Open();
  ASSERT_TRUE(Enabled(SYNC_EDITSYNC));

  const fs::path moved = root / "new place";
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* list = dynamic_cast<acquire::CSyncMainSettings*>(modal);
    ASSERT_NE(list, nullptr);
    // `list` is captured by value because it is local to the step that has returned by then. The
    // rest is captured by reference and lives in the test body, which is waiting in Run.
    Later([&, list] {
      EXPECT_EQ(Rows(list), (std::vector<std::string>{"second", "first"}));
      // Edit "first": a new destination, its serial recomputed, the file written again.
      SelectRow(list, "first");
      // The watcher must be armed before the click: Click returns once the edit dialog has been
      // closed, and nobody else would close it.
      WhenShown([] { return acquire::CSyncSettingsDiag::Showing(); },
                [&](QWidget* edit) {
                  auto* dialog = static_cast<acquire::CSyncSettingsDiag*>(edit);
                  using F = acquire::SyncOptionsForm;
                  EXPECT_EQ(dialog->GetDlgItemText(F::kSourceId), folder.string());
                  dialog->SetDlgItemText(F::kDestinationId, "");
                  QApplication::processEvents();
                  EXPECT_FALSE(dialog->GetDlgItem(acquire::CSyncSettingsDiag::kOkId)->isEnabled());
                  dialog->SetDlgItemText(F::kDestinationId, moved.string());
                  QApplication::processEvents();
                  dialog->OnOK();
                });
      Click(list, acquire::CSyncMainSettings::kEditId);
      // Rename "second" to "first": in use, asked again; then to "third".
      SelectRow(list, "second");
      WhenShown([] { return acquire::CSyncRename::Showing(); },
                [&](QWidget* rename) {
                  auto* dialog = static_cast<acquire::CSyncRename*>(rename);
                  EXPECT_EQ(dialog->GetDlgItemText(acquire::CSyncRename::kNameId), "second");
                  dialog->SetDlgItemText(acquire::CSyncRename::kNameId, "fi:rst");
                  QApplication::processEvents();
                  EXPECT_EQ(dialog->GetDlgItemText(acquire::CSyncRename::kNameId), "first");
                  dialog->OnOK();
                  // Armed after OnOK, so that it cannot pick up the first dialog before its answer
                  // is given. The name in use brings up a message and then the rename dialog
                  // again.
                  WhenShown([] { return acquire::CSyncRename::Showing(); },
                            [](QWidget* again) {
                              auto* dialog = static_cast<acquire::CSyncRename*>(again);
                              dialog->SetDlgItemText(acquire::CSyncRename::kNameId, "third");
                              dialog->OnOK();
                            });
                });
      Click(list, acquire::CSyncMainSettings::kRenameId);
      // Click has returned, so both rename dialogs are over and the rows can be read at once. The
      // renamed entry keeps its place in the list.
      EXPECT_EQ(Rows(list), (std::vector<std::string>{"third", "first"}));
      // Remove "third": its file, record and task go.
      SelectRow(list, "third");
      // The question this raises is answered with Yes by the fixture's message box hook.
      Click(list, acquire::CSyncMainSettings::kRemoveId);
      EXPECT_EQ(Rows(list), std::vector<std::string>{"first"});
      // Ends the list's modal loop, which lets Run return.
      list->EndDialog(ui::IDCANCEL);
    });
  });
  ASSERT_TRUE(Run(SYNC_EDITSYNC));
  EXPECT_EQ(script.Left(), 0u);

  // One message for the name in use and one question before the removal, in that order; the edit
  // raised none.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], resources::LoadString(53));
  EXPECT_NE(boxes[1].find("third"), std::string::npos);
  const std::vector<catalog::CDBSyncDeviceRec> records = Records();
  // "first" and the card record are left, with "first" in front because it was added earlier.
  ASSERT_EQ(records.size(), 2u);
  const std::optional<SyncSettings> edited = sync_settings::Unpack(records[0].SyncRules());
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->destinationPath, moved.string());
  // The signature is stored as a signed 32-bit number, so a serial above 0x7FFFFFFF reads back
  // negative. The cast brings the expected value into the same form.
  EXPECT_EQ(edited->destDriveSignature, std::int32_t(platform::VolumeSerialOfPath(moved.string())));
  EXPECT_EQ(ReadFile(sync_settings::GetSyncProfilePath("first")),
            *sync_settings::FileText("first", *edited));
  // "second" must be gone through the rename and "third" through the removal, each with its file
  // and its units.
  for (const char* gone : {"second", "third"}) {
    EXPECT_FALSE(fs::exists(sync_settings::GetSyncProfilePath(gone))) << gone;
    EXPECT_FALSE(synctask::TaskObj(gone, synctask::TaskObj::kOpenExisting).IsOpen()) << gone;
  }
}

// SelectNewFiles gives one flag per card file, and each true adds 1 to the count.
int NewFiles(const std::vector<acquire::CardFile>& card,
             const std::vector<acquire::TakenFileRecord>& taken) {
  int n = 0;
  for (const bool isNew : acquire::SelectNewFiles(card, taken)) n += isNew;
  return n;
}

TEST_F(SyncThroughBrowser, TheCardListResetForgetsTheTakenFilesAndEditsTheRules) {
  // A last-write time the catalog keeps to the millisecond (100-ns ticks since 1601).
  constexpr std::uint64_t kWritten = 132'000'000'000'000'000ull;
  CDatabaseSession* session = hub->GetDatabase();
  acquire::SyncRules rules = acquire::SyncRules::NewCard((root / "Pictures").string());
  const std::optional<std::int64_t> id = acquire::AddSyncDevice(session, "相機卡", 0x1234, rules);
  ASSERT_TRUE(id);
  for (const char* name : {"A.JPG", "B.JPG"})
    acquire::RecordTakenFile(session, *id, acquire::CardFile{name, kWritten, 1000});
  // Both taken files are recorded with the name, time and size that the card listing below gives
  // them.
  ASSERT_EQ(acquire::ReadTakenFiles(session, *id).size(), 2u);
  // The next acquire of the card would take only what is new.
  const std::vector<acquire::CardFile> card = {
      {"A.JPG", kWritten, 1000}, {"B.JPG", kWritten, 1000}, {"C.JPG", kWritten, 1000}};
  // Three files less the two taken leaves C.JPG. The write time is a whole multiple of 10,000
  // ticks, which is one millisecond, so storing it loses nothing and A and B still match.
  EXPECT_EQ(NewFiles(card, acquire::ReadTakenFiles(session, *id)), 1);
  Open();
  ASSERT_TRUE(Enabled(ACQUIRE_EDITMEMCARDSYNC));

  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* list = dynamic_cast<acquire::CSyncMainSettings*>(modal);
    ASSERT_NE(list, nullptr);
    Later([&, list] {
      // This list is opened with one row, and the test selects nothing: Click's own check shows
      // that Reset is enabled as the dialog stands.
      EXPECT_EQ(Rows(list), std::vector<std::string>{"相機卡"});
      Click(list, acquire::CSyncMainSettings::kResetId);
      WhenShown([] { return acquire::CACQUIRE_SYNC_SETTINGSDIAG::Showing(); },
                [](QWidget* edit) {
                  auto* dialog = static_cast<acquire::CACQUIRE_SYNC_SETTINGSDIAG*>(edit);
                  // Clearing "copy new" and ticking "ask" together are what the last check finds
                  // as kAskWhichToCopy.
                  dialog->CheckDlgButton(acquire::SyncChoicesForm::kCopyNewId, 0);
                  dialog->CheckDlgButton(acquire::SyncChoicesForm::kAskCopyId, 1);
                  dialog->OnOK();
                });
      Click(list, acquire::CSyncMainSettings::kEditId);
      list->EndDialog(ui::IDCANCEL);
    });
  });
  ASSERT_TRUE(Run(ACQUIRE_EDITMEMCARDSYNC));
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_TRUE(boxes.empty()) << "reset asks nothing";
  // Read from the catalog after the dialog has closed, so the reset reached storage and not just
  // the list on screen.
  EXPECT_TRUE(acquire::ReadTakenFiles(session, *id).empty());
  // Now the card's every file is new again.
  EXPECT_EQ(NewFiles(card, acquire::ReadTakenFiles(session, *id)), 3);
  // Looked up by the id from the start: reset and edit kept the card's record and changed what
  // belongs to it.
  const std::optional<acquire::KnownCard> known = acquire::FindSyncDeviceById(session, *id);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->rules.copyChoice, acquire::kAskWhichToCopy);
}

}  // namespace
