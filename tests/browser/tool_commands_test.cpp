// The browser's Tools and Create commands in the real window over a real catalog: each
// command of a subsystem that is not installed is greyed with its reason, and with a
// recording subsystem in its slot it runs with the selection and its arguments; what a batch
// tool wrote, made and removed reaches the window; the disc wizard is kept to one per user across
// processes; the desktop wallpaper keeps the picture a shortcut points to.
#include "browser/tool_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/desktop_wallpaper.h"
#include "frames/batch_tools.h"
#include "frames/comparator.h"
#include "frames/creation_wizards.h"
#include "frames/disc_wizard.h"
#include "frames/file_list_generator.h"
#include "frames/print_request.h"
#include "frames/slide_show.h"
#include "frames/viewer.h"
#include "model/dir_entry.h"
#include "platform/named_sync.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// Runs a shell command and fails the test on a nonzero status. ASSERT_EQ returns from this helper
// alone, so the caller goes on with its next line.
void Tool(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Single quotes keep spaces and shell characters in the path literal. The path itself must hold no
// single quote.
std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Joins the names in table order, so a recorded line checks the order of the items as well as
// which they are. A null entry shows as "-", and an empty table gives an empty string.
std::string Names(const CDirRefTable& items) {
  std::string out;
  for (const DirEntryRefCountPtr& item : items) {
    if (!out.empty()) out += ",";
    out += item ? item->GetName() : "-";
  }
  return out;
}

// Every subsystem the commands hand their items to, recording each call as a line.
struct Recorder : BatchTools,
                  PrintDialogs,
                  ImageComparators,
                  SlideShows,
                  CreationWizards,
                  DiscWizards,
                  FileListGenerators {
  std::vector<std::string> calls;
  BatchToolResult nextResult;  // what the next batch tool reports it did
  // Called from inside a recorded call, while the command that made it has not returned yet. A
  // test uses it to look at the window, or start another command, in the middle of a tool's run.
  std::function<void()> whileRunning;

  // The line is stored before the hook runs, so a command started by the hook is recorded after
  // this one.
  void Note(const std::string& line) {
    calls.push_back(line);
    if (whileRunning) whileRunning();
  }
  void RunWizard(const BatchToolRequest& r, BatchToolResult& result) override {
    // The fields are parted by single spaces, so an empty filter name leaves two in a row, as in
    // "batch 0 a.jpg,b.jpg  Picora7.chm".
    Note("batch " + std::to_string(int(r.kind)) + " " + Names(r.items) + " " + r.filterName + " " +
         r.helpFile);
    // Handed over after the hook has returned, as a real tool reports its files at the end of its
    // work.
    result = nextResult;
  }
  int ShowPrintDialog(const PrintRequest& r, DataManager&, const CDirRefTable& items) override {
    Note("print " + Names(items) + " " + r.layoutHelpFile);
    return kPrintShown;
  }
  int ShowPrintImagesDialog(const PrintRequest&, DataManager&, const CDirRefTable& items) override {
    Note("print-images " + Names(items));
    return kPrintShown;
  }
  int ShowPrintContactSheetDialog(const PrintRequest&, DataManager&,
                                  const CDirRefTable& items) override {
    Note("print-sheet " + Names(items));
    return kPrintShown;
  }
  int ShowCreateContactSheetDialog(const PrintRequest& r, DataManager&,
                                   const CDirRefTable& items) override {
    // Keeps the key from its last backslash on, so the line ends in "\PrintOptions" whatever
    // stands above it. The key must contain a backslash: without one rfind gives npos and substr
    // throws.
    Note("create-sheet " + Names(items) + " " + r.optionsKey.substr(r.optionsKey.rfind('\\')));
    return kPrintShown;
  }
  bool OpenComparator(const CDirRefTable& items, DataManager&, IBrowser*, app::COptions*) override {
    Note("compare " + Names(items));
    return true;
  }
  void RunSlideShow(const SlideShowRequest& r) override {
    // Showing and configuring arrive through the same call; the flag in the request decides the
    // first word of the line.
    Note(std::string(r.configure ? "configure " : "show ") + Names(r.listSelection));
  }
  void RunGlimmerboxWizard(DataManager&, QWidget*, bool fromBasket) override {
    Note("glimmerbox " + std::to_string(fromBasket));
  }
  void RunKespaDialog(QWidget*) override { Note("kespa"); }
  void RunPdfWizard(DataManager&, const char* title, QWidget*) override {
    Note(std::string("pdf ") + title);
  }
  void RunBurnWizard(const std::string& caption, IBrowser*, bool list, bool basket) override {
    // The two flags are written side by side, list first: "10" means from the list and not from
    // the basket.
    Note("disc " + caption + " " + std::to_string(list) + std::to_string(basket));
  }
  void RunBurnWizardForItem(const std::string& caption, IBrowser*,
                            const DirEntryRefCountPtr& item) override {
    Note("disc-item " + caption + " " + (item ? item->GetName() : std::string()));
  }
  void GenerateFileList(IBrowser*, CFileListControllerBase* list, bool fromBasket,
                        const std::string&) override {
    // A missing list controller adds words to the line, so a comparison with "file-list 0" also
    // proves that one was passed.
    Note("file-list " + std::to_string(fromBasket) + (list ? "" : " without a list"));
  }

  // Each slot gets a plain pointer to this recorder, converted to the base class that slot takes.
  // The slots own nothing, so they must be emptied before the recorder goes away.
  void Install() {
    BatchToolsSlot() = this;
    PrintDialogsSlot() = this;
    ImageComparatorsSlot() = this;
    SlideShowsSlot() = this;
    CreationWizardsSlot() = this;
    DiscWizardsSlot() = this;
    FileListGeneratorsSlot() = this;
  }
  // Static, since emptying the slots needs no recorder. It can be called when Install never ran,
  // as TearDown does for each test.
  static void Uninstall() {
    BatchToolsSlot() = nullptr;
    PrintDialogsSlot() = nullptr;
    ImageComparatorsSlot() = nullptr;
    SlideShowsSlot() = nullptr;
    CreationWizardsSlot() = nullptr;
    DiscWizardsSlot() = nullptr;
    FileListGeneratorsSlot() = nullptr;
  }
};

// Gives each test a folder of three pictures, a catalog and options of its own. SetUp leaves the
// window closed and the slots unfilled, so a test can add files first and choose when to call Open
// and Install.
class ToolCommands : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("tools") / "Album";
    fs::create_directories(folder);
    for (const char* name : {"a", "b", "c"})
      Tool("convert -size 48x36 xc:'#3070c0' " + Quoted(folder / (std::string(name) + ".jpg")));
    // The options are changed here, ahead of Open, because the window is given them when it is
    // built.
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;  // details: one row per item
  }
  void TearDown() override {
    // The slots are emptied before the window closes, so nothing it does while closing can reach
    // the recorder.
    Recorder::Uninstall();
    ViewerFactorySlot() = previousViewers_;
    // A window closed while hidden behind its viewer would save a hidden placement.
    if (browser && !browser->isVisible()) browser->ShowBrowserWindow();
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  // Opens the window on the folder and waits up to 20 seconds until the list holds count rows.
  // Subfolders and files that are not pictures count as rows too, so a test that adds entries
  // beforehand must raise the number.
  void Open(int count = 3) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->activateWindow();
    // A widget gets the keyboard focus only in an active window, and the commands start from the
    // focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == count; }, 20000));
    FocusList();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  void FocusList() {
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  }
  // Searches the rows as they stand now and returns a null pointer when the name is not listed, so
  // it can serve as the condition of a wait while the list changes.
  DirEntryRefCountPtr Item(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    return {};
  }
  // Turns names into serials and selects those. A name that is not listed is passed over without
  // an error, and an empty list of names clears the selection. Pending events are then handled, so
  // the window has reacted before a command's state is read.
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    for (const std::string& name : names)
      if (DirEntryRefCountPtr item = Item(name)) serials.push_back(item->GetSerial());
    List()->SelectItemsById(serials);
    QApplication::processEvents();
  }
  // Commands are routed from the focused widget, as they are for a user. The window itself stands
  // in when nothing has the focus.
  QWidget* Start() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : browser.get();
  }
  // False means that the command was not carried out, which the tests expect of a greyed one.
  bool Run(UINT id) { return ui::ExecuteCommand(Start(), id); }
  // Asks the command targets for the state without running the command.
  ui::CmdUI State(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(Start());
    return state;
  }

  // options and colors are declared ahead of browser because the window holds pointers to both:
  // members are destroyed in reverse order, so these two outlive it.
  app::COptions options{"Software\\PicoraTest\\ToolCommands"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  Recorder recorder;
  // Read while the fixture is constructed, before SetUp and the test body, so TearDown can put
  // back the factory that was there at the start.
  ViewerFactory* previousViewers_ = ViewerFactorySlot();
};

// ---------------------------------------------------------------- greyed, then run

struct SlotCase {
  UINT id;
  const char* reasonWord;  // a word of the reason while the slot is empty
  const char* call;        // the recorded call once a subsystem is there
};

// Goes over one table twice, first with the slots empty and then with the recorder in them. The
// same selection is used both times, so the slots alone account for the change from greyed to
// enabled.
TEST_F(ToolCommands, EachSubsystemCommandIsGreyedWithItsReasonUntilItsSlotIsFilled) {
  // The number after "batch" is the tool's kind as an integer. Only the exposure tool names a
  // filter, so the other batch lines have two spaces before the help file. Lines without names
  // come from calls that are given no items to record.
  const SlotCase cases[] = {
      {TOOLS_CONVERTFILEFORMAT, "批次", "batch 0 a.jpg,b.jpg  Picora7.chm"},
      {TOOLS_ROTATEFLIP, "批次", "batch 1 a.jpg,b.jpg  Picora7.chm"},
      {TOOLS_RESIZEIMAGES, "批次", "batch 2 a.jpg,b.jpg  Picora7.chm"},
      {TOOLS_ADJUSTEXPOSURE, "批次", "batch 3 a.jpg,b.jpg EXPOSURE Picora7.chm"},
      {TOOLS_CHANGETIMESTAMP, "批次", "batch 4 a.jpg,b.jpg  Picora7.chm"},
      {TOOLS_BATCHRENAME, "批次", "batch 5 a.jpg,b.jpg  Picora7.chm"},
      {DATABASE_COPYEXIF, "批次", "batch 6 a.jpg,b.jpg  Picora7.chm"},
      {TOOLS_SETEXIF, "批次", "batch 7 a.jpg,b.jpg  Picora7.chm"},
      {FILE_PRINT1, "列印", "print a.jpg,b.jpg Printwise3_CS.chm"},
      {PRINT_IMAGES, "列印", "print-images a.jpg,b.jpg"},
      {PRINT_CONTACTSHEET, "列印", "print-sheet a.jpg,b.jpg"},
      {CREATE_CONTACTSHEET, "列印", "create-sheet a.jpg,b.jpg \\PrintOptions"},
      {CREATE_SLIDESHOW, "投影片", "show a.jpg,b.jpg"},
      {CREATE_SLIDESHOW_CONFIGURE, "投影片", "configure a.jpg,b.jpg"},
      {CREATE_GLIMMERBOX, "建立", "glimmerbox 0"},
      {CREATE_KESPA, "建立", "kespa"},
      {CREATE_PDF, "建立", "pdf Export PDF"},
      {CREATE_CREATECD, "光碟", "disc Create Disc Wizard 10"},
      {TOOLS_GENERATEFILELIST, "檔案列表", "file-list 0"},
      {TOOLS_COMPARE, "比對", "compare a.jpg,b.jpg"},
  };
  Open();
  Select({"a.jpg", "b.jpg"});
  QMenu menu;
  for (const SlotCase& c : cases) ui::AppendMenuItem(&menu, c.id, "item", browser.get());
  browser->OnShowPopupMenu(&menu);
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(State(c.id).IsEnabled());
    // Takes just the command's id, so the reason does not depend on what is selected.
    const std::string reason = CBrowser::ToolUnavailableReason(c.id);
    EXPECT_NE(reason.find(c.reasonWord), std::string::npos) << reason;
    // The menu item's prompt in the status bar says why.
    for (QAction* action : menu.actions())
      if (ui::CommandOf(action) == c.id) {
        EXPECT_EQ(action->statusTip().toStdString(), reason);
      }
    // A greyed command must also refuse to run when it is called directly; the check after the
    // loop confirms that nothing was recorded.
    EXPECT_FALSE(Run(c.id));
  }
  EXPECT_TRUE(recorder.calls.empty());

  recorder.Install();
  // The menu has to be shown again: the status tips still hold the reasons from the first time.
  browser->OnShowPopupMenu(&menu);
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(CBrowser::ToolUnavailableReason(c.id).empty());
    // Its own prompt again.
    const std::string prompt = resources::LoadString(c.id);
    for (QAction* action : menu.actions())
      if (ui::CommandOf(action) == c.id) {
        // The prompt is the resource text up to its first line break: "Print\nTip" would give
        // "Print". Without a break, find returns npos and substr keeps the whole text.
        EXPECT_EQ(action->statusTip().toStdString(), prompt.substr(0, prompt.find('\n')));
      }
    // Emptied each time round, so a size of one proves that this command made exactly one call.
    recorder.calls.clear();
    // The previous command may have moved the focus or hidden the window, so focus and selection
    // are set afresh for each case.
    FocusList();
    Select({"a.jpg", "b.jpg"});
    ASSERT_TRUE(State(c.id).IsEnabled());
    ASSERT_TRUE(Run(c.id));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], c.call);
    // The comparator hides the window: it comes back for the next command.
    if (browser->isHidden()) {
      browser->ShowBrowserWindow();
      browser->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    }
  }
}

TEST_F(ToolCommands, SelectionDecidesTheBatchAndPrintCommandsOnceInstalled) {
  recorder.Install();
  // Written before the window opens, so the list has four rows: this file and the three pictures.
  picora::test::WriteFile(folder / "notes.txt", "not a picture");
  Open(4);
  Select({});
  for (UINT id : {TOOLS_CONVERTFILEFORMAT, TOOLS_ROTATEFLIP, FILE_PRINT1, PRINT_IMAGES,
                  TOOLS_COMPARE, TOOLS_WALLPAPER_CENTERED})
    EXPECT_FALSE(State(id).IsEnabled()) << id;
  // Restore and the slide-show settings never depend on the selection.
  EXPECT_TRUE(State(TOOLS_WALLPAPER_RESTORE).IsEnabled());
  EXPECT_TRUE(State(CREATE_SLIDESHOW_CONFIGURE).IsEnabled());
  // A text file and a picture: the print of images and the comparator need pictures
  // throughout; Rotate gets only what an encoder writes.
  Select({"notes.txt", "c.jpg"});
  // Plain printing accepts the mixed selection, while printing images and comparing do not.
  EXPECT_TRUE(State(FILE_PRINT1).IsEnabled());
  EXPECT_FALSE(State(PRINT_IMAGES).IsEnabled());
  EXPECT_FALSE(State(TOOLS_COMPARE).IsEnabled());
  EXPECT_FALSE(State(TOOLS_WALLPAPER_TILED).IsEnabled());
  // Rotate stays enabled because one item is left for it, and the recorded line shows that
  // notes.txt was dropped before the tool was called.
  ASSERT_TRUE(Run(TOOLS_ROTATEFLIP));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0], "batch 1 c.jpg  Picora7.chm");
  // A tool whose items all drop out does not start.
  recorder.calls.clear();
  Select({"notes.txt"});
  EXPECT_FALSE(State(TOOLS_ROTATEFLIP).IsEnabled());
  EXPECT_FALSE(State(DATABASE_COPYEXIF).IsEnabled());
}

TEST_F(ToolCommands, ACommandGreyedForTheSelectionSaysWhyInItsPrompt) {
  recorder.Install();
  fs::create_directories(folder / "Trip");
  picora::test::WriteFile(folder / "notes.txt", "not a picture");
  // Five rows: the folder Trip, notes.txt and the three pictures.
  Open(5);
  QMenu menu;
  for (UINT id : {CREATE_CONTACTSHEET, PRINT_IMAGES, FILE_PRINT1})
    ui::AppendMenuItem(&menu, id, "item", browser.get());
  // Shows the menu each time, since that is when the prompts are refreshed, then reads the tip of
  // the matching item. The fallback text makes a missing item show up clearly in the failure
  // message.
  auto prompt = [&](UINT id) {
    browser->OnShowPopupMenu(&menu);
    for (QAction* action : menu.actions())
      if (ui::CommandOf(action) == id) return action->statusTip().toStdString();
    return std::string("(no item)");
  };
  // The first three cases are greyed for different reasons: a folder in the selection, a file that
  // is no picture, and nothing selected. The last two are enabled and must show the command's
  // usual prompt, the very last one although notes.txt is selected.
  const struct {
    std::vector<std::string> selected;
    UINT id;
    bool enabled;
    const char* word;  // a word of the prompt; empty: the command's own prompt
  } cases[] = {
      {{"Trip", "a.jpg"}, CREATE_CONTACTSHEET, false, "資料夾"},
      {{"notes.txt", "a.jpg"}, PRINT_IMAGES, false, "非圖像"},
      {{}, CREATE_CONTACTSHEET, false, "選取"},
      {{"a.jpg", "b.jpg"}, CREATE_CONTACTSHEET, true, ""},
      {{"notes.txt", "a.jpg"}, FILE_PRINT1, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(testing::PrintToString(c.selected));
    Select(c.selected);
    // Works out the selection's properties at once, so the state and the prompt read below belong
    // to this case and not to the one before.
    List()->ComputeSelectionProperties();
    EXPECT_EQ(State(c.id).IsEnabled(), c.enabled);
    const std::string shown = prompt(c.id);
    // Tests the first character: an empty word starts with the terminating zero, which selects the
    // other branch.
    if (*c.word) {
      EXPECT_NE(shown.find(c.word), std::string::npos) << shown;
    } else {
      const std::string text = resources::LoadString(c.id);
      EXPECT_EQ(shown, text.substr(0, text.find('\n')));
    }
  }
}

// ---------------------------------------------------------------- what a tool did

TEST_F(ToolCommands, WhatABatchToolMadeJoinsTheListAndWhatItRemovedLeaves) {
  recorder.Install();
  Open();
  // The recorder touches no files, so the test does the tool's work on disk itself and reports it
  // through nextResult. The files are made after Open, which waited for three rows.
  Tool("convert -size 20x20 xc:red " + Quoted(folder / "a_small.jpg"));
  Tool("convert -size 20x20 xc:red " + Quoted(folder / "b_small.jpg"));
  recorder.nextResult.created = {(folder / "a_small.jpg").string(),
                                 (folder / "b_small.jpg").string()};
  fs::remove(folder / "c.jpg");
  recorder.nextResult.removed = {(folder / "c.jpg").string()};
  // While the tool works the window's jobs and watchers leave the folder alone.
  bool watching = true;
  // Samples the window in the middle of the tool's call. The variable starts as true, so the check
  // below also fails if the hook is never reached.
  recorder.whileRunning = [&] { watching = browser->IsWatchingFolders(); };
  ASSERT_TRUE(browser->IsWatchingFolders());
  Select({"a.jpg", "b.jpg"});
  ASSERT_TRUE(Run(TOOLS_RESIZEIMAGES));
  EXPECT_FALSE(watching);
  // Watching must be back on once the command has returned, or later changes to the folder would
  // go unseen.
  EXPECT_TRUE(browser->IsWatchingFolders());
  // The list takes in the changes while events are pumped, so the rows are waited for, up to 10
  // seconds for each check.
  ASSERT_TRUE(PumpUntil([&] { return Item("a_small.jpg") && Item("b_small.jpg"); }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return !Item("c.jpg"); }, 10000));
}

// ---------------------------------------------------------------- the others

TEST_F(ToolCommands, ASecondDiscWizardWhileOneIsOpenInAnotherProcessIsRefused) {
  recorder.Install();
  Open();
  // Another process holds the wizard's lock while it runs.
  int ready[2];
  // The pipe lets the child say when it has tried for the lock; without it the parent could run
  // the command too early.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The lock lives as long as this variable, and the byte tells the parent whether it was
    // obtained: 1 for yes, 0 for no.
    auto lock = platform::NamedMutex::Create(kDiscWizardLockName);
    char byte = lock ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    // Keeps the child alive, and the lock with it, until the parent's signal arrives. The child
    // must never get back into the test body, which belongs to the parent.
    pause();
    _exit(0);
  }
  char byte = 0;
  // Blocks until the child has written its byte, so from here on the lock is known to be held or
  // the test stops.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  boxes.clear();
  // Run returns true even though no wizard opens: the command is enabled and handled, and the
  // refusal is a message box.
  ASSERT_TRUE(Run(CREATE_CREATECD));
  EXPECT_TRUE(recorder.calls.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1510));
  kill(child, SIGTERM);
  // Waiting for the child to end, and not just signalling it, makes sure that its lock is gone
  // before the command runs again.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // Once the other wizard is gone, this window's opens.
  ASSERT_TRUE(Run(CREATE_CREATECD));
  ASSERT_EQ(recorder.calls.size(), 1u);
  // While it runs, a second one in this process is refused too.
  recorder.calls.clear();
  boxes.clear();
  recorder.whileRunning = [&] {
    recorder.whileRunning = nullptr;
    Run(CREATE_CREATECD);
  };
  // The hook asks for a second wizard from inside the first one's call. One recorded line and one
  // message box together show that the inner command was turned away before it reached the
  // recorder.
  ASSERT_TRUE(Run(CREATE_CREATECD));
  EXPECT_EQ(recorder.calls.size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1510));
}

// ---------------------------------------------------------------- wallpaper

class ToolWallpaper : public ToolCommands {
 protected:
  void SetUp() override {
    // Nothing here reaches the session's desktop: no bus, GSettings in a key file of the test.
    setenv("DBUS_SESSION_BUS_ADDRESS",
           ("unix:path=" + (picora::test::TempRoot() / "no-bus").string()).c_str(), 1);
    // The last argument replaces a value already in the environment. Both variables are set before
    // the base SetUp, so they are in place before a window or a command can use them.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ToolCommands::SetUp();
    // Each test starts without stored desktop values, so what Value reads later was written during
    // that test.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, foundation::kDesktopKey);
  }
  static std::string Value(const char* name) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, foundation::kDesktopKey);
    DWORD size = 0;
    auto data = key.GetString(name, &size);
    return data ? std::string(reinterpret_cast<const char*>(data.get())) : std::string("<none>");
  }
};

TEST_F(ToolWallpaper, ShortcutKeepsItsPictureTiledAndCentredReachTheDesktopAndRestoreGoesBack) {
  // The link is made before the window opens and is listed as a row of its own, which makes four.
  fs::create_symlink(folder / "a.jpg", folder / "z-link.jpg");
  Open(4);
  Select({"z-link.jpg"});
  ASSERT_TRUE(State(TOOLS_WALLPAPER_TILED).IsEnabled());
  ASSERT_TRUE(Run(TOOLS_WALLPAPER_TILED));
  EXPECT_EQ(Value("TileWallpaper"), "1");
  // Kept for the end of the test, where the restored desktop must no longer name this file.
  const std::string picture = Value("Wallpaper");
  EXPECT_TRUE(fs::exists(picture)) << picture;
  // The shortcut's picture is the user's own: it stays, and so does the shortcut.
  EXPECT_TRUE(fs::exists(folder / "a.jpg"));
  EXPECT_TRUE(fs::is_symlink(folder / "z-link.jpg"));

  Select({"b.jpg"});
  ASSERT_TRUE(Run(TOOLS_WALLPAPER_CENTERED));
  // Centring is stored as "0" in the same value that tiling set to "1", so the second command must
  // overwrite what the first one left.
  EXPECT_EQ(Value("TileWallpaper"), "0");
  EXPECT_TRUE(fs::exists(folder / "b.jpg"));

  Select({});
  // Restore is enabled with nothing selected, since it works from the earlier desktop and not from
  // the list.
  ASSERT_TRUE(State(TOOLS_WALLPAPER_RESTORE).IsEnabled());
  ASSERT_TRUE(Run(TOOLS_WALLPAPER_RESTORE));
  // Back to what the desktop had before the program touched it: no picture of ours.
  EXPECT_NE(Value("Wallpaper"), picture);
}

}  // namespace
