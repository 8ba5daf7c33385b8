// The Database menu over a real browser window and catalog: the maintenance wizards through a
// recording maintenance (restart or recovery of the window, another window refusing them,
// greyed while none is installed), the thumbnail rebuild of changed files, and "descript.ion"
// lists written from captions and read back into another folder's captions, a CP950 list
// read, and no list written without captions.
#include "browser/database_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_doubles.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "frames/db_maintenance.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/dialogs/import_description.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"
#include "ui/menu.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// Drives the Database commands by id through the window's own command routing, with doubles only
// around it. The host double stands for the application, the fake maintenance answers from a
// script and writes its calls there, and a hook replaces the file dialog with queued answers.
// Message texts collect in the inherited boxes list. A test therefore prepares script, answers and
// hooks first, runs the command, then reads what the doubles recorded and what reached the disk or
// catalog.
void Tool(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Binary mode keeps the "\r\n" line ends that the list tests compare. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The application as the maintenance commands use it.
class RecordingHost : public picora::test::WindowHostDouble {
 public:
  // Borrowed pointers, set by the test that needs a second window. In the other tests the list
  // stays empty, so no other window is reported.
  std::vector<IBrowser*> windows;
  bool busy = false, restart = false, trayShown = true;
  int closes = 0;
  std::vector<IBrowser*> CollectAllWindows() const override { return windows; }
  void SetBusy(bool on) override { busy = on; }
  void SetRestartOnExit(bool on) override { restart = on; }
  // The request is just counted and the browser stays open, so one window can serve several cases
  // in a loop.
  void CloseMainWindow() override { ++closes; }
  bool HideTrayIcon() override {
    // The answer is the state before hiding, so a caller can tell whether there was an icon to
    // bring back.
    const bool was = trayShown;
    trayShown = false;
    return was;
  }
  void ShowTrayIcon() override { trayShown = true; }
};

// What the maintenance wizards answer, and what they were asked.
struct MaintenanceScript {
  // The defaults describe a wizard that finished and wants a restart; a test changes the fields
  // that differ before it runs the command.
  bool wizardDone = true;
  bool restartNeeded = true;
  int maintenanceAnswer = 0;
  std::vector<std::string> calls;
  int exportKind = 0;
  std::vector<std::int64_t> exportIds;
  bool busyDuringWizard = false;
};

// Keeps nothing of its own: the maker builds a new object per call, so answers and records live in
// the fixture's script, where they outlast it.
class FakeMaintenance : public DBMaintenanceCommands {
 public:
  FakeMaintenance(MaintenanceScript& script, RecordingHost& host)
      : DBMaintenanceCommands("", ""), script_(script), host_(host) {}
  bool RunImportWizard(QWidget*, DataManager*, int mode) override {
    // The mode becomes part of the recorded text, so a command that passed another mode would fail
    // the comparison with "import 345".
    return Note("import " + std::to_string(mode));
  }
  bool RunOptimizeWizard(QWidget*, DataManager*) override { return Note("optimize"); }
  bool RunConvertWizard(QWidget*, DataManager*, bool& needsRestart) override {
    // Set even when the scripted wizard is cancelled, so a test can pair "restart needed" with
    // "not done" and see that the cancel wins.
    needsRestart = script_.restartNeeded;
    return Note("convert");
  }
  bool RunRestoreWizard(QWidget*) override { return Note("restore"); }
  bool IsRestartNeeded() const override { return script_.restartNeeded; }
  bool RunBackupWizard(QWidget*, DataManager*, bool) override { return Note("backup"); }
  bool RunExportWizard(QWidget*, int kind, const std::vector<std::int64_t>& ids) override {
    script_.exportKind = kind;
    script_.exportIds = ids;
    return Note("export");
  }
  int RunMaintenanceDialog(QWidget*, const std::string& helpFile, DataManager*) override {
    Note("maintain " + helpFile);
    // The dialog reports a number instead of success, so wizardDone has no effect on this command.
    return script_.maintenanceAnswer;
  }

 private:
  bool Note(const std::string& call) {
    script_.calls.push_back(call);
    // Sampled while the wizard would be on screen, because the host may be back to normal once the
    // command returns. It is true only when the busy mark is set and the tray icon is hidden
    // together; a later call overwrites it.
    script_.busyDuringWizard = host_.busy && !host_.trayShown;
    return script_.wizardDone;
  }
  MaintenanceScript& script_;
  RecordingHost& host_;
};

class DatabaseCommandsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("database-commands");
    folder = root / "Album";
    fs::create_directories(folder);
    // The space in "a b.jpg" exercises the quoting of names in descript.ion lists, and is why the
    // shell path is quoted here.
    for (const char* name : {"a b.jpg", "c.jpg", "d.jpg"})
      Tool("convert -size 48x36 xc:'#3070c0' '" + (folder / name).string() + "'");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
    // Answers are used up in the order they were queued. With none left the hook returns a default
    // answer, so an unexpected request is recorded without opening a dialog.
    previousFiles_ = ui::SetFileDialogHook([this](const ui::FileDialogRequest& request) {
      fileRequests.push_back(request);
      ui::FileDialogAnswer answer;
      if (fileAnswers.empty()) return answer;
      answer = fileAnswers.front();
      fileAnswers.erase(fileAnswers.begin());
      return answer;
    });
  }
  void TearDown() override {
    // The maker slot and the dialog hook outlive the fixture but capture it, so both are put back
    // before it is destroyed.
    DBMaintenanceMakerSlot() = nullptr;
    ui::SetFileDialogHook(previousFiles_);
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  void InstallMaintenance() {
    DBMaintenanceMakerSlot() = [this](const std::string&, const std::string&) {
      return std::make_unique<FakeMaintenance>(script, host);
    };
  }
  void Open(const fs::path& shown, int count) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1100, 760);
    browser->ShowFirstTime();
    browser->activateWindow();
    // Commands start from the focused widget, and Qt reports one only while a window of the
    // program is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    Browse(shown, count);
  }
  void Browse(const fs::path& shown, int count) {
    browser->BrowsePath(shown.string());
    // The count covers more than pictures: three JPEGs and a subfolder make 4, and so do three
    // JPEGs and a descript.ion file.
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == count; }, 20000));
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  }
  CFileListController* List() { return browser->GetFileListController(); }
  DirEntryRefCountPtr Item(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    return {};
  }
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    // A name that is not listed is skipped without a failure, so a misspelt one shows up only as a
    // smaller selection.
    for (const std::string& name : names)
      if (DirEntryRefCountPtr item = Item(name)) serials.push_back(item->GetSerial());
    List()->SelectItemsById(serials);
    QApplication::processEvents();
  }
  QWidget* Start() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : browser.get();
  }
  bool Run(UINT id) { return ui::ExecuteCommand(Start(), id); }
  bool Enabled(UINT id) {
    // The state is asked for along the same route that Run takes, starting at the same widget.
    ui::CmdUI state(id);
    state.DoUpdate(Start());
    return state.IsEnabled();
  }
  bool Boxed(UINT id) const {
    const std::string text = resources::LoadString(id);
    for (const std::string& box : boxes)
      if (box == text) return true;
    return false;
  }
  void AnswerFile(const fs::path& path, bool checked = false) {
    ui::FileDialogAnswer answer;
    answer.result = ui::IDOK;
    answer.paths = {path.string()};
    answer.checkBoxChecked = checked;
    fileAnswers.push_back(answer);
  }
  // Closes the import's progress window once it shows its result.
  void CloseImportWhenDone() {
    // The import runs inside the command, so the test cannot click afterwards. The timer must be
    // started before Run and fires from the event loop that the import keeps going; it ticks every
    // 5 ms until it is replaced or the fixture ends.
    closer_ = std::make_unique<QTimer>();
    QObject::connect(closer_.get(), &QTimer::timeout, [] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<CImportDescriptionDlg*>(top);
        if (!dialog || !dialog->isVisible()) continue;
        // The result line holds its template text from the start; it is shown once done.
        QWidget* result = dialog->GetDlgItem(CImportDescriptionDlg::kResultId);
        if (!result || !result->isVisible()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDCANCEL)))
          button->click();
      }
    });
    closer_->start(5);
  }
  std::string Caption(const fs::path& file) {
    DirEntryRefCountPtr item = hub->LookupItem(file.string());
    // The placeholder keeps a file unknown to the catalog apart from one whose caption is empty,
    // which some tests expect. The lookup goes by path, so the file need not be in the shown
    // folder.
    return item ? item->GetCaption(2) : std::string("(no item)");
  }

  // The window and the fakes refer to these members, so they are declared before the browser and
  // destroyed after it.
  RecordingHost host;
  MaintenanceScript script;
  app::COptions options{"Software\\PicoraTest\\DatabaseCommands"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, folder;
  std::vector<ui::FileDialogRequest> fileRequests;
  std::vector<ui::FileDialogAnswer> fileAnswers;

 private:
  ui::FileDialogHook previousFiles_;
  std::unique_ptr<QTimer> closer_;
};

// ---------------------------------------------------------------- maintenance wizards

TEST_F(DatabaseCommandsTest, WizardsThatNeedARestartCloseTheProgramWithTheirMessage) {
  struct Case {
    UINT id;
    UINT message;
    int maintenanceAnswer;
    const char* call;
  };
  // Each row pairs a command with its closing message. Only the maintenance dialog reads the
  // numeric answer, where 1 leads to the restart.
  const Case cases[] = {
      {DATABASE_IMPORTDATABASE, 5, 0, "import 345"},
      {DATABASE_CONVERTDATABASE, 4, 0, "convert"},
      {DATABASE_RESTORE, 767, 0, "restore"},
      {DATABASE_MAINTENANCE, 1509, 1, "maintain Picora7.chm"},
  };
  InstallMaintenance();
  Open(folder, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Assigned in place, not recreated: the open window holds the address of this host, and the
    // maker hands out references to both objects.
    host = RecordingHost();
    script = MaintenanceScript();
    script.maintenanceAnswer = c.maintenanceAnswer;
    boxes.clear();
    ASSERT_TRUE(Enabled(c.id));
    ASSERT_TRUE(Run(c.id));
    EXPECT_EQ(script.calls, std::vector<std::string>{c.call});
    EXPECT_TRUE(script.busyDuringWizard) << "busy, tray icon away while the wizard runs";
    EXPECT_TRUE(Boxed(c.message));
    EXPECT_TRUE(host.restart);
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(host.busy) << "the busy mark stays until the program ends";
    EXPECT_FALSE(host.trayShown);
    // A command that ends in closing may leave the window hidden, and the next case needs it
    // visible.
    if (!browser->isVisible()) browser->show();
  }
}

TEST_F(DatabaseCommandsTest, WizardsWithoutRestartGiveTheWindowBack) {
  struct Case {
    UINT id;
    bool done;
    bool restartNeeded;
    int maintenanceAnswer;
  };
  // A restart takes both a finished wizard and a need for it. Import is done but needs none (true,
  // false); convert needs one but was cancelled (false, true); both must leave the program
  // running.
  const Case cases[] = {
      {DATABASE_IMPORTDATABASE, true, false, 0},   // done, nothing to restart for
      {DATABASE_CONVERTDATABASE, false, true, 0},  // cancelled
      {DATABASE_RESTORE, false, true, 0},
      {DATABASE_OPTIMIZE, true, true, 0},  // optimising never restarts
      {DATABASE_BACKUP, true, true, 0},
      {DATABASE_MAINTENANCE, true, true, 2},  // folders changed
  };
  InstallMaintenance();
  Open(folder, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    host = RecordingHost();
    script = MaintenanceScript();
    script.wizardDone = c.done;
    script.restartNeeded = c.restartNeeded;
    script.maintenanceAnswer = c.maintenanceAnswer;
    ASSERT_TRUE(Run(c.id));
    EXPECT_EQ(script.calls.size(), 1u);
    EXPECT_TRUE(script.busyDuringWizard);
    EXPECT_FALSE(host.restart);
    EXPECT_EQ(host.closes, 0);
    EXPECT_FALSE(host.busy);
    EXPECT_TRUE(host.trayShown);
    EXPECT_TRUE(browser->isVisible()) << "maintenance shows the window again";
  }
}

TEST_F(DatabaseCommandsTest, AnotherVisibleWindowStopsTheCatalogCommands) {
  InstallMaintenance();
  Open(folder, 3);
  browser_test::RecordingBrowser other;
  other.frame.resize(200, 150);
  other.frame.show();
  // The window's own entry is in the list too, as in a real session, so the refusal has to come
  // from the other, visible one.
  host.windows = {browser.get(), &other};
  for (UINT id : {DATABASE_IMPORTDATABASE, DATABASE_RESTORE, DATABASE_MAINTENANCE, DATABASE_BACKUP,
                  DATABASE_IMPORTDESCRIPTION}) {
    SCOPED_TRACE(id);
    boxes.clear();
    ASSERT_TRUE(Run(id));
    EXPECT_TRUE(Boxed(1508));
    EXPECT_TRUE(script.calls.empty());
    // The description import asks for a file instead of running a wizard; no request here means
    // the refusal came before its dialog.
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_FALSE(host.busy);
  }
}

TEST_F(DatabaseCommandsTest, MaintenanceCommandsAreGreyedUntilTheWizardsAreInstalled) {
  Open(folder, 3);
  for (UINT id : {DATABASE_IMPORTDATABASE, DATABASE_OPTIMIZE, DATABASE_CONVERTDATABASE,
                  DATABASE_BACKUP, DATABASE_RESTORE, DATABASE_MAINTENANCE}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  // The menu says why.
  QMenu menu;
  ui::AppendMenuItem(&menu, DATABASE_RESTORE, "restore", browser.get());
  browser->MarkMaintenanceCommands(&menu);
  EXPECT_EQ(menu.actions().back()->statusTip().toStdString(), resources::LoadString(27900));
  // Installed with the window already open: the commands look at the slot when their state is
  // asked for, so no reopening is needed.
  InstallMaintenance();
  EXPECT_TRUE(Enabled(DATABASE_BACKUP));
}

TEST_F(DatabaseCommandsTest, ExportOfCatalogInformationGoesByFoldersWhenAFolderIsSelected) {
  fs::create_directories(folder / "inner");
  InstallMaintenance();
  Open(folder, 4);
  Select({"c.jpg", "d.jpg"});
  ASSERT_TRUE(Run(DATABASE_EXPORTDATABASEINFORMATION));
  EXPECT_EQ(script.exportKind, DBMaintenanceCommands::kExportAssets);
  EXPECT_EQ(script.exportIds.size(), 2u) << "missing asset records are made first";
  // One folder among the selected items switches the export to folders, and c.jpg is left out: two
  // items selected, one id passed.
  Select({"c.jpg", "inner"});
  ASSERT_TRUE(Run(DATABASE_EXPORTDATABASEINFORMATION));
  EXPECT_EQ(script.exportKind, DBMaintenanceCommands::kExportFolders);
  EXPECT_EQ(script.exportIds.size(), 1u) << "only the folder";
}

// ---------------------------------------------------------------- thumbnails

// Only a list that shows thumbnails makes them when it catalogues or rebuilds: the window shows
// this one as thumbnails. It does not watch its folder, so only the command sees the change.
TEST_F(DatabaseCommandsTest, RebuildThumbnailsReplacesTheStoredThumbnailOfAChangedFile) {
  options.GetFileListOptions().Access()->listStyle = 0;
  options.GetFileListOptions().Access()->autoRefresh = 0;
  Open(folder, 3);
  const fs::path file = folder / "c.jpg";
  // An empty string stands for "no thumbnail yet", which lets the waits below poll it. The pixels
  // are copied out before the shared bitmap is released.
  const auto stored = [&]() -> std::string {
    DirEntryRefCountPtr item = hub->LookupItem(file.string());
    imaging::SharedDib* dib = nullptr;
    if (!item || !item->GetStoredThumbnail(item, dib) || !dib) return {};
    std::string bytes(reinterpret_cast<const char*>(dib->dib.bits),
                      std::size_t(dib->dib.GetImageSize()));
    dib->Release();
    return bytes;
  };
  ASSERT_TRUE(PumpUntil([&] { return !stored().empty(); }, 20000));
  const std::string before = stored();
  // Size and name stay the same and only the colour changes, so a difference in the stored bytes
  // comes from the new pixels.
  Tool("convert -size 48x36 xc:'#e02020' '" + file.string() + "'");
  Select({"c.jpg"});
  ASSERT_TRUE(Enabled(DATABASE_REBUILDTHUMBNAILS));
  ASSERT_TRUE(Run(DATABASE_REBUILDTHUMBNAILS));
  // The check for empty matters: a thumbnail missing during the rebuild also differs from the old
  // one and would end the wait too early.
  EXPECT_TRUE(PumpUntil([&] { return !stored().empty() && stored() != before; }, 20000));
}

// ---------------------------------------------------------------- descript.ion

TEST_F(DatabaseCommandsTest, ExportedDescriptionsReadBackIntoAnotherFoldersCaptions) {
  const fs::path other = root / "Copy";
  fs::create_directories(other);
  // Copied before any caption is set, so captions found in the second folder can only come from
  // the imported list.
  for (const char* name : {"a b.jpg", "c.jpg", "d.jpg"}) fs::copy_file(folder / name, other / name);
  Open(folder, 3);
  Item("a b.jpg")->SetCaption("Harbour at dusk", 1);
  Item("c.jpg")->SetCaption("漁船", 1);
  ASSERT_TRUE(Enabled(DATABASE_EXPORTDESCRIPTION));
  AnswerFile(folder / "descript.ion");
  ASSERT_TRUE(Run(DATABASE_EXPORTDESCRIPTION));
  ASSERT_EQ(fileRequests.size(), 1u);
  EXPECT_EQ(fileRequests[0].fileName, "descript.ion");
  EXPECT_EQ(fileRequests[0].initialFolder, folder.string());
  const std::string written = ReadFile(folder / "descript.ion");
  // A name with a space is written in quotes, c.jpg goes without them, and d.jpg has no caption
  // and so no line.
  EXPECT_NE(written.find("\"a b.jpg\" Harbour at dusk\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("c.jpg 漁船\r\n"), std::string::npos) << "UTF-8: " << written;
  EXPECT_EQ(written.find("d.jpg"), std::string::npos);
  EXPECT_FALSE(Boxed(1492));

  fs::copy_file(folder / "descript.ion", other / "descript.ion");
  Browse(other, 4);
  AnswerFile(other / "descript.ion");
  CloseImportWhenDone();
  ASSERT_TRUE(Run(DATABASE_IMPORTDESCRIPTION));
  EXPECT_TRUE(Boxed(1494)) << "the overwrite question";
  ASSERT_GE(fileRequests.size(), 2u);
  EXPECT_EQ(fileRequests.back().checkBoxText, resources::LoadString(1495));
  EXPECT_EQ(Caption(other / "a b.jpg"), "Harbour at dusk");
  EXPECT_EQ(Caption(other / "c.jpg"), "漁船");
  EXPECT_EQ(Caption(other / "d.jpg"), "");
}

TEST_F(DatabaseCommandsTest, ACp950ListImportsAndCancelAtTheQuestionImportsNothing) {
  Open(folder, 3);
  const std::string line = "c.jpg 海邊\r\n";
  // The file holds CP950 bytes, so the caption comes out right only if the import reads them as
  // CP950 and not as UTF-8.
  Tool("printf '%s' '" + line + "' | iconv -f UTF-8 -t CP950 > '" +
       (folder / "descript.ion").string() + "'");
  // Cancel at the overwrite question.
  ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return ui::IDCANCEL;
  });
  // Message boxes can come through either the ui or the foundation hook, so both give the same
  // answer. These replace the fixture's hooks and must record the text themselves for Boxed to
  // find it.
  foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return foundation::IDCANCEL;
  });
  AnswerFile(folder / "descript.ion");
  ASSERT_TRUE(Run(DATABASE_IMPORTDESCRIPTION));
  EXPECT_TRUE(Boxed(1494));
  EXPECT_EQ(Caption(folder / "c.jpg"), "");

  foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return foundation::IDOK;
  });
  ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return ui::IDOK;
  });
  AnswerFile(folder / "descript.ion");
  CloseImportWhenDone();
  ASSERT_TRUE(Run(DATABASE_IMPORTDESCRIPTION));
  EXPECT_EQ(Caption(folder / "c.jpg"), "海邊");
}

TEST_F(DatabaseCommandsTest, NoCaptionWritesNoListAndSaysSo) {
  Open(folder, 3);
  const fs::path list = folder / "descript.ion";
  AnswerFile(list);
  ASSERT_TRUE(Run(DATABASE_EXPORTDESCRIPTION));
  EXPECT_TRUE(Boxed(1492));
  EXPECT_FALSE(fs::exists(list));
}

TEST_F(DatabaseCommandsTest, AListThatCannotBeReplacedKeepsItsOldContents) {
  Open(folder, 3);
  const fs::path list = folder / "descript.ion";
  { std::ofstream(list, std::ios::binary) << "old.jpg kept\r\n"; }
  Item("c.jpg")->SetCaption("new", 1);
  // The new list is written beside the old one first: when that cannot be made (its name is
  // taken by a folder), the old list is left whole.
  const fs::path blocker = folder / ("descript.ion.tmp-" + std::to_string(getpid()));
  // The name carries the process id, and it matches because the export below runs in this same
  // process.
  fs::create_directories(blocker);
  // Called directly to see the result: -1 when the list could not be written, otherwise the number
  // of captions exported. The later call gives 1, for c.jpg alone; the kept old.jpg line is not
  // counted.
  EXPECT_EQ(ExportDescriptionList(hub.get(), list.string()), -1);
  EXPECT_EQ(ReadFile(list), "old.jpg kept\r\n");
  fs::remove(blocker);
  EXPECT_EQ(ExportDescriptionList(hub.get(), list.string()), 1);
  const std::string now = ReadFile(list);
  EXPECT_NE(now.find("old.jpg kept\r\n"), std::string::npos) << "other entries stay";
  EXPECT_NE(now.find("c.jpg new\r\n"), std::string::npos);
}

}  // namespace
