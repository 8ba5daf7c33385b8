// Tools > Resize Images through the real browser window over a real catalog, with pictures
// made by ImageMagick and tagged by exiftool: half-size copies beside the sources with their
// EXIF and catalog rows, the browser listing them; in place with a read-only and a truncated
// file among them; a failing final rename that keeps the original; Cancel during a long run.
#include "batch/resize_wizard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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

class ResizeWizardTest : public batch_test::BatchWizardFixture {
 protected:
  ResizeWizardTest() : BatchWizardFixture("Software\\PicoraTest\\ResizeWindow", "resize") {}
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    BatchWizardFixture::TearDown();
  }
  void MakePictures(int count, const std::string& size = "64x48") {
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
    key.SetDWORD("BatchResizeFileOutput", DWORD(fileOutput));
    key.SetDWORD("BatchResizeSaveLastModified", DWORD(keepTime));
  }
  // Starts the tool from the browser, presses Start on the settings page and Finish when the
  // run is over; answers the texts of the finish page.
  std::string RunResizeFromBrowser() {
    bool started = false;
    std::string lines;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CResizePropertySheet* sheet = batch::RunningResizeSheet();
      if (!sheet || !sheet->isVisible()) return;
      if (!started) {
        started = true;
        sheet->PressButton(ui::PSBTN_NEXT);
        return;
      }
      auto* progress = dynamic_cast<batch::CBatchResizeProgressDialog*>(sheet->GetPage(1));
      if (!progress || progress->IsRunning() || !progress->Run()) return;
      QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
      if (!finish || !finish->isEnabled()) return;
      if (auto* page = dynamic_cast<ui::PropertyPage*>(sheet->GetPage(2));
          page && page->IsCreated())
        lines = page->GetDlgItemText(batch::CBatchResizeFinishDialog::kLinesEdit);
      sheet->PressButton(ui::PSBTN_FINISH);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_RESIZEIMAGES));
    EXPECT_TRUE(started);
    return lines;
  }
};

TEST_F(ResizeWizardTest, HalfSizeCopiesBesideTheSourcesKeepExifAndCatalogRows) {
  MakePictures(12);
  OpenBrowser(12);
  ASSERT_GT(Item("p_03.jpg")->GetAssetId(2), 0) << "the folder is catalogued";
  Item("p_03.jpg")->SetCaption("Harbour at dusk", 1);
  Item("p_03.jpg")->SetRating(4, 1);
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
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 24; }, 30000));
  DirEntryRefCountPtr copy = hub->LookupItem((folder / "p_03_resize.jpg").string());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(PumpUntil([&] { return copy->GetAssetId(2) > 0; }, 30000));
  hub->RemoveItem(copy, false, false);
  copy = hub->LookupItem((folder / "p_03_resize.jpg").string());
  EXPECT_EQ(copy->GetCaption(2), "Harbour at dusk");
  EXPECT_EQ(copy->GetRating(2), 4);
}

TEST_F(ResizeWizardTest, InPlaceWithReadOnlyAndTruncatedFilesAndAFailedRename) {
  MakePictures(5);
  // p_01 is cut short, p_02 read-only, p_04's final rename will fail.
  const std::string whole = Bytes(folder / "p_01.jpg");
  std::ofstream(folder / "p_01.jpg", std::ios::binary | std::ios::trunc)
      << whole.substr(0, whole.size() / 3);
  fs::permissions(folder / "p_02.jpg",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  struct stat before {};
  ASSERT_EQ(::stat((folder / "p_00.jpg").c_str(), &before), 0);
  const std::string p4 = Bytes(folder / "p_04.jpg");
  OpenBrowser(5);
  StoreSettings(0, 50, 0, 1);
  std::vector<std::string> questions;
  batch::SetConfirmAllHookForTesting([&](const batch::ConfirmAllRequest& r) {
    questions.push_back(r.text);
    return int(batch::kAnswerYes);
  });
  static std::string failing;
  failing = (folder / "p_04.jpg").string();
  plugins::SetReplaceRenameForTesting([](const char* from, const char* to) {
    if (failing == to) {
      errno = EACCES;
      return -1;
    }
    return ::rename(from, to);
  });
  SelectAll();
  const std::string lines = RunResizeFromBrowser();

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
  EXPECT_NE(lines.find("p_01.jpg : "), std::string::npos) << lines;
  EXPECT_NE(lines.find("p_04.jpg : " + resources::LoadString(1528)), std::string::npos) << lines;
  EXPECT_EQ(lines.find("p_00.jpg"), std::string::npos) << lines;
  // The lines are in selection order.
  EXPECT_LT(lines.find("p_01.jpg"), lines.find("p_04.jpg"));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("zav", 0), 0u) << entry.path();
}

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
  // The cancel comes once three files are resized, while most are still to be handed out: it
  // is given on the worker, since on a busy machine the window may hear of the first files
  // only after the workers have done them all.
  std::atomic<int> resized{0};
  run.Start(
      [&](int index) {
        tool.ResizeFile(index, &run);
        if (++resized == 3) run.Cancel();
      },
      [](int) {}, [&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }, 60000));
  run.Wait();
  EXPECT_TRUE(done);
  EXPECT_LT(run.FinishedCount(), 200);
  int whole = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.rfind("zav", 0), 0u) << "no temporary file is left: " << name;
    if (name.find("_resize") == std::string::npos) continue;
    EXPECT_EQ(Shell("identify -format '%wx%h' '" + entry.path().string() + "'"), "300x225") << name;
    ++whole;
  }
  EXPECT_GE(whole, 3);
  EXPECT_EQ(std::size_t(whole), created.size());
}

}  // namespace
