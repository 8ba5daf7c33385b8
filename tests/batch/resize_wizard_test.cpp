// Tools > Resize Images through the real browser window over a real catalog, with pictures
// made by ImageMagick and tagged by exiftool: half-size copies beside the sources with their
// EXIF and catalog rows, the browser listing them; in place with a read-only and a truncated
// file among them; a failing final rename that keeps the original; Cancel during a long run.
#include "batch/resize_wizard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/options.h"
#include "batch/batch_run.h"
#include "batch/batch_tools.h"
#include "batch/existing_target.h"
#include "batch/resize_tool.h"
#include "batch_wizard_fixture.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "filelist/file_list_controller.h"
#include "foundation/registry/reg_key.h"
#include "frames/batch_tools.h"
#include "plugins/image/file_replace.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"

namespace {

namespace fs = std::filesystem;
using batch_test::Bytes;
using batch_test::Shell;
using picora::test::PumpUntil;

// Adds picture making, stored settings and a driver for the modal wizard to the shared fixture,
// which supplies the folder, the browser and the hub. Tests make their files before OpenBrowser,
// whose argument is the number of files to expect.
class ResizeWizardTest : public batch_test::BatchWizardFixture {
 protected:
  ResizeWizardTest() : BatchWizardFixture("Software\\PicoraTest\\ResizeWindow", "resize") {}
  void TearDown() override {
    // One test takes the write permission from a picture. It is given back throughout the folder
    // before the base class tears down.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    BatchWizardFixture::TearDown();
  }
  void MakePictures(int count, const std::string& size = "64x48") {
    // One picture is drawn and tagged, and the others are byte copies of it, so any of them can be
    // compared with p_00.jpg. The fixed seed keeps the drawing the same between runs.
    ASSERT_EQ(std::system(("convert -size " + size + " -seed 1 plasma:fractal -quality 92 '" +
                           (folder / "p_00.jpg").string() + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Artist='Mara Olsen' -Make=Zav '" +
                           (folder / "p_00.jpg").string() + "'")
                              .c_str()),
              0);
    for (int i = 1; i < count; ++i) {
      char name[32];
      // The width of two is a minimum: index 7 gives p_07.jpg and index 150 gives p_150.jpg. Tests
      // that build names themselves use the same format.
      std::snprintf(name, sizeof name, "p_%02d.jpg", i);
      fs::copy_file(folder / "p_00.jpg", folder / name);
    }
  }
  // The tool's values under the program's key, as a former run left them.
  void StoreSettings(int operation, int percent, int fileOutput, int keepTime = 0) {
    std::string root;
    root = app::kRegistryRoot;
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, root.c_str());
    key.SetDWORD("BatchResizeOperation", DWORD(operation));
    key.SetDWORD("BatchResizePercent", DWORD(percent));
    // As the tests here use it, 0 replaces the sources in place, 1 writes _resize copies beside
    // them and 2 writes into BatchResizeOutputFolder.
    key.SetDWORD("BatchResizeFileOutput", DWORD(fileOutput));
    key.SetDWORD("BatchResizeSaveLastModified", DWORD(keepTime));
  }
  // Starts the tool from the browser, presses Start on the settings page and Finish when the
  // run is over; answers the texts of the finish page.
  std::string RunResizeFromBrowser() {
    bool started = false;
    std::string lines;
    // The command below does not return until the wizard closes, so the wizard has to be driven
    // from inside its own event loop. The timer looks every 10 ms and acts on the state it finds.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CResizePropertySheet* sheet = batch::RunningResizeSheet();
      if (!sheet || !sheet->isVisible()) return;
      // Start is pressed once; later ticks go on to watch the run.
      if (!started) {
        started = true;
        sheet->PressButton(ui::PSBTN_NEXT);
        return;
      }
      auto* progress = dynamic_cast<batch::CBatchResizeProgressDialog*>(sheet->GetPage(1));
      // Not running is also true before the run has begun. Asking for Run() as well keeps an early
      // tick from taking that moment for the end.
      if (!progress || progress->IsRunning() || !progress->Run()) return;
      QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
      if (!finish || !finish->isEnabled()) return;
      // The text is read before Finish closes the sheet. If the finish page was never created,
      // lines stays empty, which is also the answer for a run with nothing to report.
      if (auto* page = dynamic_cast<ui::PropertyPage*>(sheet->GetPage(2));
          page && page->IsCreated())
        lines = page->GetDlgItemText(batch::CBatchResizeFinishDialog::kLinesEdit);
      sheet->PressButton(ui::PSBTN_FINISH);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_RESIZEIMAGES));
    // Catches a command that came back without the sheet ever having been seen.
    EXPECT_TRUE(started);
    return lines;
  }
};

TEST_F(ResizeWizardTest, HalfSizeCopiesBesideTheSourcesKeepExifAndCatalogRows) {
  MakePictures(12);
  OpenBrowser(12);
  // The caption and rating set next are expected to reach the copy through the catalog, so the
  // source must have its row first.
  ASSERT_GT(Item("p_03.jpg")->GetAssetId(2), 0) << "the folder is catalogued";
  Item("p_03.jpg")->SetCaption("Harbour at dusk", 1);
  Item("p_03.jpg")->SetRating(4, 1);
  // Operation 0 at 50 percent turns 64x48 into 32x24, and output 1 leaves the sources alone.
  StoreSettings(0, 50, 1);
  SelectAll();
  ui::CmdUI state(TOOLS_RESIZEIMAGES);
  state.DoUpdate(QApplication::focusWidget());
  ASSERT_TRUE(state.IsEnabled());
  ui::CmdUI other(TOOLS_ADJUSTEXPOSURE);
  other.DoUpdate(QApplication::focusWidget());
  EXPECT_TRUE(other.IsEnabled()) << "the exposure tool takes the same writable pictures";

  EXPECT_EQ(RunResizeFromBrowser(), "");
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p_%02d_resize.jpg", i);
    const fs::path made = folder / name;
    ASSERT_TRUE(fs::exists(made)) << name;
    EXPECT_EQ(Shell("identify -format '%wx%h' '" + made.string() + "'"), "32x24") << name;
    EXPECT_EQ(Shell("exiftool -s3 -Artist '" + made.string() + "'"), "Mara Olsen") << name;
  }
  EXPECT_EQ(Shell("identify -format '%wx%h' '" + (folder / "p_00.jpg").string() + "'"), "64x48");
  // The twelve copies join the twelve sources in the list. The browser learns of them while events
  // are handled, so the test pumps for up to 30 seconds instead of checking at once.
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 24; }, 30000));
  DirEntryRefCountPtr copy = hub->LookupItem((folder / "p_03_resize.jpg").string());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(PumpUntil([&] { return copy->GetAssetId(2) > 0; }, 30000));
  // The entry is dropped from the hub and looked up anew, so that the caption and rating are not
  // checked on the entry already held.
  hub->RemoveItem(copy, false, false);
  copy = hub->LookupItem((folder / "p_03_resize.jpg").string());
  EXPECT_EQ(copy->GetCaption(2), "Harbour at dusk");
  EXPECT_EQ(copy->GetRating(2), 4);
}

// Two pictures of one name in two folders, resized into one output folder: whatever the
// existing-target setting, both results are there, one under the next free name, and a file
// that was there before is replaced only by one of them.
TEST_F(ResizeWizardTest, TwoSourcesOfOneNameResizedIntoOneFolderBothSurvive) {
  // Equal names with different plain colours let the test tell which source each result came from,
  // whatever name it was given.
  for (const auto& [sub, colour] : {std::pair{"A", "red"}, std::pair{"B", "blue"}}) {
    fs::create_directories(folder / sub);
    ASSERT_EQ(std::system(("convert -size 64x48 xc:" + std::string(colour) + " '" +
                           (folder / sub / "same.jpg").string() + "'")
                              .c_str()),
              0);
  }
  OpenBrowser(2);
  // Both folders are shown together, so one selection holds the two files named same.jpg.
  browser->BrowseFolders(
      CDirRefTable{hub->GetItem((folder / "A").string()), hub->GetItem((folder / "B").string())},
      0);
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 2; }, 30000));
  const fs::path out = folder.parent_path() / "out";
  // The colour a written picture shows, told by its strongest channel.
  const auto colourOf = [](const fs::path& file) {
    // One pixel at 4,4 is enough for a plain picture. JPEG shifts the values a little, hence
    // thresholds instead of exact numbers. A colour that fits none comes back as its raw numbers,
    // which then appear in the failure message.
    const std::string rgb = Shell("convert '" + file.string() +
                                  "' -format '%[fx:int(255*p{4,4}.r)] %[fx:int(255*p{4,4}.g)] "
                                  "%[fx:int(255*p{4,4}.b)]' info:");
    int r = 0, g = 0, b = 0;
    std::sscanf(rgb.c_str(), "%d %d %d", &r, &g, &b);
    return r > 150 && g < 100 && b < 100   ? std::string("red")
           : b > 150 && r < 100 && g < 100 ? std::string("blue")
           : g > 100 && r < 100 && b < 100 ? std::string("green")
                                           : rgb;
  };
  int asked = 0;
  // Each question is counted and answered Yes, so the run never waits for a person.
  const auto previous = batch::SetConfirmAllHookForTesting([&](const batch::ConfirmAllRequest&) {
    ++asked;
    return int(batch::kAnswerYes);
  });
  const struct {
    const char* name;
    int overwrite;
    bool oldFile;
  } cases[] = {{"replace", batch::kOverwriteReplace, false},
               {"ask", batch::kOverwriteAsk, false},
               {"rename", batch::kOverwriteRename, false},
               {"replace an old file", batch::kOverwriteReplace, true},
               {"ask over an old file", batch::kOverwriteAsk, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty output folder; results of the case before would otherwise
    // count as old files.
    fs::remove_all(out);
    fs::create_directories(out);
    if (c.oldFile) {
      ASSERT_EQ(std::system(
                    ("convert -size 64x48 xc:lime '" + (out / "same.jpg").string() + "'").c_str()),
                0);
    }
    StoreSettings(0, 50, 2);
    {
      foundation::RegKey key;
      key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
      key.SetString("BatchResizeOutputFolder", out.string());
      key.SetDWORD("BatchResizeOverwrite", DWORD(c.overwrite));
    }
    asked = 0;
    Select();
    EXPECT_EQ(RunResizeFromBrowser(), "");
    std::multiset<std::string> colours;
    for (const auto& entry : fs::directory_iterator(out)) {
      EXPECT_EQ(Shell("identify -format '%wx%h' '" + entry.path().string() + "'"), "32x24");
      colours.insert(colourOf(entry.path()));
    }
    // Comparing multisets also checks the number of files. A surviving old file would add "green",
    // and a source overwritten by the other would leave a single colour.
    EXPECT_EQ(colours, (std::multiset<std::string>{"blue", "red"}));
    EXPECT_TRUE(fs::exists(out / "same.jpg") && fs::exists(out / "same_2.jpg"));
    // In the last case the first source asks about the old same.jpg and replaces it, and the
    // second goes to same_2.jpg without a question. With no old file nothing is asked, even under
    // the asking setting.
    EXPECT_EQ(asked, c.overwrite == batch::kOverwriteAsk && c.oldFile ? 1 : 0)
        << "only the file that was there before is asked about, once";
  }
  batch::SetConfirmAllHookForTesting(previous);
}

// One run meets four situations: p_00 and p_03 are ordinary, p_01 cannot be read to its end, p_02
// needs consent and p_04 fails at the last step. Each must end in its own way without stopping the
// others.
TEST_F(ResizeWizardTest, InPlaceWithReadOnlyAndTruncatedFilesAndAFailedRename) {
  MakePictures(5);
  // p_01 is cut short, p_02 read-only, p_04's final rename will fail.
  const std::string whole = Bytes(folder / "p_01.jpg");
  // The first third of the bytes stays, so the file still begins as a JPEG but its picture data
  // breaks off.
  std::ofstream(folder / "p_01.jpg", std::ios::binary | std::ios::trunc)
      << whole.substr(0, whole.size() / 3);
  fs::permissions(folder / "p_02.jpg",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  struct stat before {};
  ASSERT_EQ(::stat((folder / "p_00.jpg").c_str(), &before), 0);
  const std::string p4 = Bytes(folder / "p_04.jpg");
  OpenBrowser(5);
  // The last argument turns on keeping the modification time, which is compared with the one taken
  // above.
  StoreSettings(0, 50, 0, 1);
  std::vector<std::string> questions;
  batch::SetConfirmAllHookForTesting([&](const batch::ConfirmAllRequest& r) {
    questions.push_back(r.text);
    return int(batch::kAnswerYes);
  });
  // The rename hook captures nothing, so it reaches the path through a static. The assignment
  // stands apart from the declaration because a static's initializer would run only once.
  static std::string failing;
  failing = (folder / "p_04.jpg").string();
  plugins::SetReplaceRenameForTesting([](const char* from, const char* to) {
    // Returning -1 with errno set is how rename itself reports failure. Other targets go on to the
    // real call.
    if (failing == to) {
      errno = EACCES;
      return -1;
    }
    return ::rename(from, to);
  });
  SelectAll();
  const std::string lines = RunResizeFromBrowser();

  // Just the read-only file raises a question, and the Yes lets it be resized.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("p_02.jpg"), std::string::npos);
  for (const char* name : {"p_00.jpg", "p_02.jpg", "p_03.jpg"})
    EXPECT_EQ(Shell("identify -format '%wx%h' '" + (folder / name).string() + "'"), "32x24")
        << name;
  struct stat after {};
  ASSERT_EQ(::stat((folder / "p_00.jpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the time is kept when asked";
  ASSERT_EQ(::stat((folder / "p_02.jpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IWUSR, 0u) << "read-only stays read-only";
  EXPECT_EQ(Bytes(folder / "p_04.jpg"), p4) << "a failed rename keeps the original";
  // A failed file has a line made of its name, " : " and the reason, while a file that went well
  // is not mentioned.
  EXPECT_NE(lines.find("p_01.jpg : "), std::string::npos) << lines;
  EXPECT_NE(lines.find("p_04.jpg : " + resources::LoadString(1528)), std::string::npos) << lines;
  EXPECT_EQ(lines.find("p_00.jpg"), std::string::npos) << lines;
  // The lines are in selection order.
  EXPECT_LT(lines.find("p_01.jpg"), lines.find("p_04.jpg"));
  // rfind with position 0 tests for a prefix: no name may still begin with "zav", not even after
  // the failed rename.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("zav", 0), 0u) << entry.path();
}

// Run in a process of its own by AKilledInPlaceRunLeavesEveryFileWhole: an in-place Resize
// to a quarter over PICORA_RESIZE_FOLDER on every core, killed (SIGKILL) once three files are
// done, with the others in flight.
TEST_F(ResizeWizardTest, DISABLED_KilledInPlaceRunInner) {
  // Without the variable there are no pictures to work on, so enabling disabled tests by hand just
  // skips this one.
  const char* where = std::getenv("PICORA_RESIZE_FOLDER");
  if (!where) GTEST_SKIP() << "run by AKilledInPlaceRunLeavesEveryFileWhole";
  // The run works on the parent's pictures. SIGKILL ends the process without TearDown or
  // destructors, so they stay as they were at that moment.
  folder = where;
  OpenBrowser(16);
  CDirRefTable items;
  for (int i = 0; i < 16; ++i) items.push_back(List()->GetItem(i));
  std::list<std::string> changed, created, removed;
  batch::BatchToolResize tool(browser.get(), &changed, &created, &removed, "");
  tool.SetItems(&items);
  tool.ReadSettings("Software\\PicoraTest\\ResizeKilled", "");
  // Set after ReadSettings, which would otherwise replace them with stored values, and before
  // PrepareRun.
  tool.Operation = 0, tool.Percent = 25, tool.FileOutput = 0;
  tool.PrepareRun();
  batch::BatchRun run(16, 0, batch::DefaultMemoryBudget());
  std::atomic<int> resized{0};
  run.Start(
      [&](int index) {
        tool.ResizeFile(index, &run);
        // Several workers count at once, so the counter is atomic, and each increment returns a
        // different number. Exactly one worker sees 3 and raises the signal, after its own file is
        // done.
        if (++resized == 3) ::raise(SIGKILL);
      },
      [](int) {}, [] {});
  run.Wait();
}

// An in-place Resize killed mid-run (a child process): every picture is its original or the
// whole smaller one, and the next run into the folder leaves no hidden or temporary file.
TEST_F(ResizeWizardTest, AKilledInPlaceRunLeavesEveryFileWhole) {
  MakePictures(16, "1200x900");
  const std::string original = Bytes(folder / "p_00.jpg");
  const int child = picora::test::SpawnSelf(
      "ResizeWizardTest.DISABLED_KilledInPlaceRunInner",
      {"GTEST_ALSO_RUN_DISABLED_TESTS=1", "PICORA_RESIZE_FOLDER=" + folder.string()});
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Dying by SIGKILL shows that the child reached its third file. A skipped, failed or completed
  // run would have exited normally.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  int smaller = 0;
  std::vector<std::string> pictures;
  for (int i = 0; i < 16; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p_%02d.jpg", i);
    pictures.push_back(name);
    // A picture with its original bytes was not replaced. Any other must be complete: 25 percent
    // of 1200x900 is 300x225, and a warning about damaged data would join the output through 2>&1
    // and break the comparison.
    if (Bytes(folder / name) == original) continue;
    EXPECT_EQ(
        Shell("identify -regard-warnings -format '%wx%h' '" + (folder / name).string() + "' 2>&1"),
        "300x225")
        << name;
    ++smaller;
  }
  // Three files were done before the signal; others in flight may have been finished too.
  EXPECT_GE(smaller, 3);

  // The next run, over one picture still whole: what the killed run left goes.
  OpenBrowser(int(std::distance(fs::directory_iterator(folder), {})));
  CDirRefTable items;
  // The first picture the killed run did not reach gives the second run real work. If there were
  // none, the assertion below would stop the test.
  for (const std::string& name : pictures)
    if (Bytes(folder / name) == original) {
      items.push_back(Item(name));
      break;
    }
  ASSERT_EQ(items.size(), 1u);
  std::list<std::string> changed, created, removed;
  batch::BatchToolResize tool(browser.get(), &changed, &created, &removed, "");
  tool.SetItems(&items);
  tool.ReadSettings("Software\\PicoraTest\\ResizeKilled", "");
  tool.Operation = 0, tool.Percent = 25, tool.FileOutput = 0;
  tool.PrepareRun();
  batch::BatchRun run(1, 1, batch::DefaultMemoryBudget());
  bool done = false;
  run.Start([&](int index) { tool.ResizeFile(index, &run); }, [](int) {}, [&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }, 60000));
  run.Wait();
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    found.push_back(entry.path().filename().string());
  // A directory is read in no particular order, while the expected names were built in ascending
  // order, so the found ones are sorted first. An extra or a missing name makes the lists differ.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, pictures) << "nothing hidden or temporary is left";
}

// The run is cancelled after at least three files. What was finished must be whole, files not yet
// started must be left out, and the list of created files must agree with the folder.
TEST_F(ResizeWizardTest, CancelStopsHandingOutFilesAndLeavesEveryFileWhole) {
  MakePictures(200, "1200x900");
  OpenBrowser(200);
  CDirRefTable items;
  for (int i = 0; i < 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p_%02d.jpg", i);
    items.push_back(Item(name));
    ASSERT_TRUE(items.back()) << name;
  }
  std::list<std::string> changed, created, removed;
  batch::BatchToolResize tool(browser.get(), &changed, &created, &removed, "");
  tool.SetItems(&items);
  tool.ReadSettings("Software\\PicoraTest\\ResizeCancel", "");
  tool.Operation = 0, tool.Percent = 25, tool.FileOutput = 1;
  tool.PrepareRun();
  batch::BatchRun run(200, 0, batch::DefaultMemoryBudget());
  bool done = false;
  // The user's Cancel comes from this thread, which a loaded machine may keep busy (the
  // browser drawing its 200 thumbnails) until the workers have done every file. Past the first
  // three, a file therefore waits for the Cancel (a minute at most) before it starts.
  const auto awaitCancel = [&run] {
    // The limit keeps a Cancel that never comes from hanging the workers; the test then fails in
    // its expectations instead.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!run.IsCancelled() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  run.Start(
      [&](int index) {
        // Indexes 0 to 2 never wait, so the three finishes that trigger the Cancel do not
        // themselves depend on it.
        if (index >= 3) awaitCancel();
        tool.ResizeFile(index, &run);
      },
      [&](int) {
        // The Cancel may come from here or from the call after the pump, whichever is reached
        // first, so the run has to accept it twice.
        if (run.FinishedCount() >= 3) run.Cancel();
      },
      [&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return run.FinishedCount() >= 3; }, 60000));
  run.Cancel();
  run.Wait();
  // The end callback is due for a cancelled run as well.
  EXPECT_TRUE(done);
  EXPECT_LT(run.FinishedCount(), 200);
  int whole = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.rfind("zav", 0), 0u) << "no temporary file is left: " << name;
    // The sources share the folder and are passed over. Each copy must have its full 300x225, so a
    // half-written one would fail here.
    if (name.find("_resize") == std::string::npos) continue;
    EXPECT_EQ(Shell("identify -format '%wx%h' '" + entry.path().string() + "'"), "300x225") << name;
    ++whole;
  }
  EXPECT_GE(whole, 3);
  // A copy on disk that was not reported, or a reported one that is not there, makes the two
  // counts differ.
  EXPECT_EQ(std::size_t(whole), created.size());
}

}  // namespace
