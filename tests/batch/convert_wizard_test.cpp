// Tools > Convert File Format through the real browser window over a real catalog, with
// pictures made by ImageMagick and tagged by exiftool: PNG copies of every kind of source
// with their catalog rows, a three-page TIFF split into JPEGs and ten pictures merged into
// one TIFF, JPEG to JPEG in place keeping the item's catalog data, merged output with
// replace originals that fails at its end, the data-loss questions with their to-all
// answers, a corrupt file among twenty, and Cancel leaving no temporary file.
#include "batch/convert_wizard.h"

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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "batch/batch_run.h"
#include "batch/batch_tools.h"
#include "batch/convert_tool.h"
#include "batch/existing_target.h"
#include "batch_wizard_fixture.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "filelist/file_list_controller.h"
#include "foundation/registry/reg_key.h"
#include "frames/batch_tools.h"
#include "frames/viewer.h"
#include "plugins/image/file_replace.h"
#include "plugins/plugin_abi.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "viewer/viewer_batch_tools.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;
using batch_test::Bytes;
using batch_test::Shell;
using picora::test::PumpUntil;

constexpr uint32_t kJpg = PI_FORMAT_JPG;
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr uint32_t kGif = PI_FORMAT_ID('G', 'I', 'F', 0);

std::string Identify(const fs::path& path, const std::string& format = "%m %wx%h") {
  return Shell("identify -format '" + format + "\\n' '" + path.string() +
               "' 2>/dev/null | head -1");
}

void Make(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void ChooseMerged(batch::CConvertPagesDialog& page) {
  using D = batch::CConvertPagesDialog;
  for (UINT id : {D::kNormalRadio, D::kSplitRadio, D::kMergedRadio})
    page.CheckDlgButton(id, id == D::kMergedRadio);
}

class ConvertWizardTest : public batch_test::BatchWizardFixture {
 protected:
  ConvertWizardTest() : BatchWizardFixture("Software\\PicoraTest\\ConvertWindow", "convert") {}
  fs::path Jpeg(const std::string& name, const std::string& size = "64x48", int seed = 1) {
    const fs::path path = folder / name;
    Make("convert -size " + size + " -seed " + std::to_string(seed) +
         " plasma:fractal -quality 92 '" + path.string() + "'");
    return path;
  }
  void Tag(const fs::path& path) {
    Make("exiftool -q -overwrite_original -Artist='Mara Olsen' -Make=Zav '" + path.string() + "'");
  }
  // The settings a former run left under the program's key: outputs beside the sources.
  void Store(uint32_t format, int overwrite = batch::kOverwriteAsk, int replaceOriginals = 0) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.SetDWORD("BatchConvertFormatID", format);
    key.SetDWORD("BatchConvertUseOutputFolder", 0);
    key.SetDWORD("BatchConvertOverwrite", DWORD(overwrite));
    key.SetDWORD("BatchConvertReplaceOriginals", DWORD(replaceOriginals));
    key.SetDWORD("BatchConvertPreserveTimeStamps", 1);
    key.SetDWORD("BatchConvertSkipOptions", 0);
    key.SetDWORD("BatchConvertAutoClose", 0);
  }
  // Starts the tool from the browser and walks the wizard: Next on the format, options and
  // pages pages (`onPages` sets the multi-page choices), Finish when the run is over.
  // Answers the finish page's lines.
  std::string RunConvertFromBrowser(
      const std::function<void(batch::CConvertPagesDialog&)>& onPages = nullptr,
      QWidget* window = nullptr, UINT command = TOOLS_CONVERTFILEFORMAT) {
    int pressed = -1;
    bool finished = false;
    std::string lines;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CWizardSheet* sheet = batch::RunningConvertSheet();
      if (!sheet || !sheet->isVisible() || finished) return;
      const int page = sheet->GetActiveIndex();
      if (page <= 2 && page > pressed) {
        pressed = page;
        if (page == 2 && onPages)
          onPages(*dynamic_cast<batch::CConvertPagesDialog*>(sheet->GetPage(2)));
        sheet->PressButton(ui::PSBTN_NEXT);
        return;
      }
      auto* progress = dynamic_cast<batch::CConvertProgressDialog*>(sheet->GetPage(3));
      if (!progress || progress->IsRunning() || !progress->Run()) return;
      QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
      if (!finish || !finish->isEnabled()) return;
      if (auto* last = dynamic_cast<ui::PropertyPage*>(sheet->GetPage(4));
          last && last->IsCreated())
        lines = last->GetDlgItemText(batch::CConvertFinishDialog::kLinesEdit);
      finished = true;
      sheet->PressButton(ui::PSBTN_FINISH);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(window ? window : QApplication::focusWidget(), command));
    EXPECT_TRUE(finished);
    return lines;
  }
  // Files of the folder whose names start with the temporary prefix, or are empty.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("zav", 0) == 0 || name.rfind("Zav", 0) == 0 ||
          (entry.is_regular_file() && entry.file_size() == 0))
        found.push_back(name);
    }
    return found;
  }
};

TEST_F(ConvertWizardTest, EveryKindOfSourceBecomesAPngBesideItWithItsCatalogRow) {
  Tag(Jpeg("a.jpg"));
  Make("convert -size 40x30 plasma:fractal -colors 16 '" + (folder / "b.gif").string() + "'");
  Make("convert -size 50x20 gradient: -colorspace Gray -depth 8 '" + (folder / "c.tif").string() +
       "'");
  Make("convert -size 30x30 gradient:red-blue -depth 16 '" + (folder / "d.tif").string() + "'");
  OpenBrowser(4);
  ASSERT_GT(Item("a.jpg")->GetAssetId(2), 0) << "the folder is catalogued";
  Item("a.jpg")->SetCaption("Harbour at dusk", 1);
  Item("a.jpg")->SetRating(4, 1);
  Store(kPng);
  Select();
  ui::CmdUI state(TOOLS_CONVERTFILEFORMAT);
  state.DoUpdate(QApplication::focusWidget());
  ASSERT_TRUE(state.IsEnabled());

  EXPECT_EQ(RunConvertFromBrowser(), "");
  const struct {
    const char* source;
    const char* made;
  } pairs[] = {{"a.jpg", "a.png"}, {"b.gif", "b.png"}, {"c.tif", "c.png"}, {"d.tif", "d.png"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.made);
    ASSERT_TRUE(fs::exists(folder / pair.made));
    EXPECT_EQ(Identify(folder / pair.made, "%m"), "PNG");
    EXPECT_EQ(Identify(folder / pair.made, "%wx%h"), Identify(folder / pair.source, "%wx%h"));
    EXPECT_TRUE(fs::exists(folder / pair.source)) << "originals stay unless asked";
  }
  EXPECT_EQ(Identify(folder / "d.png", "%z"), "16") << "deep pages stay deep";
  EXPECT_EQ(Shell("exiftool -s3 -Artist '" + (folder / "a.png").string() + "'"), "Mara Olsen");
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 8; }, 30000));
  DirEntryRefCountPtr copy = hub->LookupItem((folder / "a.png").string());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(PumpUntil([&] { return copy->GetAssetId(2) > 0; }, 30000));
  hub->RemoveItem(copy, false, false);
  copy = hub->LookupItem((folder / "a.png").string());
  EXPECT_EQ(copy->GetCaption(2), "Harbour at dusk");
  EXPECT_EQ(copy->GetRating(2), 4);
}

TEST_F(ConvertWizardTest, AThreePageTiffSplitsIntoJpegsAndTenPicturesMergeIntoOneTiff) {
  Make("convert -size 40x30 xc:red xc:green xc:blue '" + (folder / "three.tif").string() + "'");
  OpenBrowser(1);
  Store(kJpg);
  Select();
  EXPECT_EQ(RunConvertFromBrowser(), "");
  for (const char* name : {"three_p1.jpg", "three_p2.jpg", "three_p3.jpg"})
    EXPECT_EQ(Identify(folder / name), "JPEG 40x30") << name;

  // Ten pictures into one TIFF, merged in selection order, named after the first.
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m_%02d.jpg", i);
    Jpeg(name, "32x24", i + 1);
  }
  fs::remove(folder / "three.tif");
  for (const char* name : {"three_p1.jpg", "three_p2.jpg", "three_p3.jpg"})
    fs::remove(folder / name);
  browser->BrowsePath(folder.string());
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 10; }, 30000));
  Store(kTif);
  Select();
  EXPECT_EQ(RunConvertFromBrowser([](batch::CConvertPagesDialog& page) { ChooseMerged(page); }),
            "");
  const fs::path merged = folder / "m_00.tif";
  ASSERT_TRUE(fs::exists(merged));
  EXPECT_EQ(Shell("tiffinfo '" + merged.string() + "' 2>/dev/null | grep -c 'TIFF Directory'"),
            "10");
  EXPECT_FALSE(fs::exists(folder / "m_01.tif"));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ConvertWizardTest, JpegToJpegInPlaceKeepsTheItemsCatalogData) {
  const fs::path path = Jpeg("p.jpg", "64x48");
  const std::string before = Bytes(path);
  OpenBrowser(1);
  DirEntryRefCountPtr item = Item("p.jpg");
  ASSERT_GT(item->GetAssetId(2), 0);
  item->SetCaption("Old pier", 1);
  item->SetRating(5, 1);
  item->SetNotes("Shot from the ferry", 1);
  Store(kJpg, batch::kOverwriteReplace);
  Select();
  EXPECT_EQ(RunConvertFromBrowser(), "");
  EXPECT_NE(Bytes(path), before) << "the pixels were encoded again";
  EXPECT_EQ(Identify(path), "JPEG 64x48");
  EXPECT_TRUE(Leftovers().empty());
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 1; }, 30000));
  item = hub->LookupItem(path.string());
  ASSERT_TRUE(item);
  hub->RemoveItem(item, false, false);  // read back from the catalog
  item = hub->LookupItem(path.string());
  EXPECT_EQ(item->GetCaption(2), "Old pier");
  EXPECT_EQ(item->GetRating(2), 5);
  EXPECT_EQ(item->GetNotes(2), "Shot from the ferry");
}

// Merged output with replace originals: the sources go only once the output is in place.
TEST_F(ConvertWizardTest, MergedOutputRemovesOriginalsOnlyOnceItIsInPlace) {
  static std::string failing;
  const struct {
    const char* name;
    bool corruptLast;
    bool failRename;
  } cases[] = {{"the last source is corrupt", true, false},
               {"the finished output cannot take its name", false, true},
               {"all goes well", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    for (int i = 0; i < 4; ++i) Jpeg("s_" + std::to_string(i) + ".jpg", "32x24", i + 1);
    if (c.corruptLast) std::ofstream(folder / "s_3.jpg", std::ios::trunc) << "not a picture";
    failing = c.failRename ? (folder / "s_0.tif").string() : std::string();
    plugins::SetReplaceRenameForTesting([](const char* from, const char* to) {
      if (failing == to) {
        errno = EACCES;
        return -1;
      }
      return ::rename(from, to);
    });
    if (!browser)
      OpenBrowser(4);
    else
      browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 4; }, 30000));
    Store(kTif, batch::kOverwriteAsk, 1);
    Select();
    const std::string lines =
        RunConvertFromBrowser([](batch::CConvertPagesDialog& page) { ChooseMerged(page); });
    const bool fine = !c.corruptLast && !c.failRename;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(fs::exists(folder / ("s_" + std::to_string(i) + ".jpg")), !fine) << i;
    EXPECT_EQ(fs::exists(folder / "s_0.tif"), fine);
    EXPECT_EQ(lines.empty(), fine) << lines;
    if (c.corruptLast) {
      EXPECT_NE(lines.find("s_3.jpg : "), std::string::npos) << lines;
    }
    if (c.failRename) {
      EXPECT_NE(lines.find("s_0.tif : " + resources::LoadString(1528)), std::string::npos) << lines;
    }
    EXPECT_TRUE(Leftovers().empty());
    if (fine) {
      EXPECT_EQ(Shell("tiffinfo '" + (folder / "s_0.tif").string() +
                      "' 2>/dev/null | grep -c 'TIFF Directory'"),
                "4");
      ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 1; }, 30000));
    }
  }
}

TEST_F(ConvertWizardTest, DataLossIsAskedOnceWhenAnsweredForAll) {
  const struct {
    int answer;
    int written;
  } cases[] = {{batch::kAnswerNoToAll, 0}, {batch::kAnswerYesToAll, 3}};
  for (int i = 0; i < 3; ++i) Tag(Jpeg("t_" + std::to_string(i) + ".jpg", "32x24", i + 1));
  OpenBrowser(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::vector<std::string> questions;
    batch::SetConfirmAllHookForTesting([&](const batch::ConfirmAllRequest& r) {
      questions.push_back(r.caption + "|" + r.text);
      return c.answer;
    });
    Store(kGif);
    Select({"t_0.jpg", "t_1.jpg", "t_2.jpg"});
    const std::string lines = RunConvertFromBrowser();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(resources::LoadString(4034)), std::string::npos) << questions[0];
    int written = 0;
    for (int i = 0; i < 3; ++i) written += fs::exists(folder / ("t_" + std::to_string(i) + ".gif"));
    EXPECT_EQ(written, c.written);
    if (c.written == 0) {
      for (int i = 0; i < 3; ++i)
        EXPECT_NE(lines.find("t_" + std::to_string(i) + ".jpg : " + resources::LoadString(4039)),
                  std::string::npos)
            << lines;
    }
  }
}

// Heavy: twenty pictures made, converted and checked by the image tools.
TEST_F(ConvertWizardTest, HeavyACorruptFileAmongTwentyGetsOneLineAndCancelLeavesNoTemporaryFile) {
  Jpeg("f_00.jpg", "64x48");
  for (int i = 1; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f_%02d.jpg", i);
    fs::copy_file(folder / "f_00.jpg", folder / name);
  }
  const std::string whole = Bytes(folder / "f_07.jpg");
  std::ofstream(folder / "f_07.jpg", std::ios::binary | std::ios::trunc)
      << whole.substr(0, 20) << std::string(200, '\x55');
  OpenBrowser(20);
  Store(kPng);
  Select();
  const std::string lines = RunConvertFromBrowser();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_EQ(lines.rfind("f_07.jpg : ", 0), 0u) << lines;
  EXPECT_GT(lines.size(), std::string("f_07.jpg : \r\n").size()) << "the decoder says why";
  int made = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    made += entry.path().extension() == ".png";
  EXPECT_EQ(made, 19);

  // Cancel during a run of large pictures: no temporary file, no empty name kept.
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  Jpeg("big_00.jpg", "2400x1800");
  CDirRefTable items;
  for (int i = 1; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "big_%02d.jpg", i);
    fs::copy_file(folder / "big_00.jpg", folder / name);
  }
  browser->BrowsePath(folder.string());
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 40; }, 30000));
  for (int i = 0; i < 40; ++i) items.push_back(List()->GetItem(i));
  std::list<std::string> changed, created, removed;
  batch::BatchToolConvert tool(browser.get(), &changed, &created, &removed, "");
  tool.ReadSettings("Software\\PicoraTest\\ConvertCancel", "", &items);
  tool.ApplyFormat(kPng);
  tool.PrepareRun();
  batch::BatchRun run(40, 0, batch::DefaultMemoryBudget());
  // Cancelled on the worker once two are converted: a busy machine's window may hear of the
  // first files only after the workers have done them all.
  std::atomic<int> converted{0};
  bool done = false;
  run.Start(
      [&](int index) {
        tool.ConvertFile(index, &run);
        if (++converted == 2) run.Cancel();
      },
      [](int) {}, [&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }, 60000));
  run.Wait();
  EXPECT_LT(run.FinishedCount(), 40);
  EXPECT_TRUE(Leftovers().empty());
  tool.CollectResultLines();
  for (const std::string& line : tool.ResultLines)
    EXPECT_EQ(line.find(resources::LoadString(6743)), std::string::npos) << line;
  for (const std::string& path : created) EXPECT_EQ(Identify(path), "PNG 2400x1800") << path;
}

// Run in a process of its own by AKilledRunLeavesNoEmptyOrTemporaryFile: Convert to PNG with
// "replace originals" over the folder PICORA_CONVERT_FOLDER on every core, killed (SIGKILL,
// as kill -9) once PICORA_CONVERT_KILL_AFTER files are done, with the others in flight.
TEST_F(ConvertWizardTest, DISABLED_KilledRunInner) {
  const char* where = std::getenv("PICORA_CONVERT_FOLDER");
  const char* after = std::getenv("PICORA_CONVERT_KILL_AFTER");
  if (!where || !after) GTEST_SKIP() << "run by AKilledRunLeavesNoEmptyOrTemporaryFile";
  folder = where;
  const int count = int(std::distance(fs::directory_iterator(folder), {}));
  OpenBrowser(count);
  CDirRefTable items;
  for (int i = 0; i < count; ++i) items.push_back(List()->GetItem(i));
  std::list<std::string> changed, created, removed;
  batch::BatchToolConvert tool(browser.get(), &changed, &created, &removed, "");
  tool.ReadSettings("Software\\PicoraTest\\ConvertKilled", "", &items);
  tool.ApplyFormat(kPng);
  tool.ReplaceOriginals = 1;
  tool.PrepareRun();
  batch::BatchRun run(count, 0, batch::DefaultMemoryBudget());
  const int killAfter = std::atoi(after);
  std::atomic<int> converted{0};
  run.Start(
      [&](int index) {
        tool.ConvertFile(index, &run);
        if (++converted == killAfter) ::raise(SIGKILL);
      },
      [](int) {}, [] {});
  run.Wait();
}

// Convert with "replace originals" killed mid-run (a child process, each time after another
// number of files): no empty file under a final name is left, the next run removes what the
// killed one left and converts the rest, and in the end every original became one whole PNG
// under its own name (never "name_1.png"), every other byte of the folder gone.
TEST_F(ConvertWizardTest, AKilledRunLeavesNoEmptyOrTemporaryFile) {
  constexpr int kFiles = 24;
  const auto name = [](int i, const char* extension) {
    char text[32];
    std::snprintf(text, sizeof text, "k_%02d.%s", i, extension);
    return std::string(text);
  };
  for (const int killAfter : {1, 5, 11}) {
    SCOPED_TRACE("killed after " + std::to_string(killAfter) + " files");
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    std::vector<std::string> originals;
    for (int i = 0; i < kFiles; ++i) {
      Jpeg(name(i, "jpg"), "640x480", i + 1);
      originals.push_back(Bytes(folder / name(i, "jpg")));
    }
    const int child = picora::test::SpawnSelf(
        "ConvertWizardTest.DISABLED_KilledRunInner",
        {"GTEST_ALSO_RUN_DISABLED_TESTS=1", "PICORA_CONVERT_FOLDER=" + folder.string(),
         "PICORA_CONVERT_KILL_AFTER=" + std::to_string(killAfter)});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Right after the kill: each original still whole or already replaced by a whole PNG,
    // and no empty file anywhere.
    int left = 0;
    for (int i = 0; i < kFiles; ++i) {
      const fs::path jpg = folder / name(i, "jpg"), png = folder / name(i, "png");
      if (fs::exists(jpg)) {
        ++left;
        EXPECT_EQ(Bytes(jpg), originals[std::size_t(i)]) << jpg;
      }
      // A PNG is whole wherever it stands (its JPEG may still be there: the kill came
      // before the original's removal).
      if (fs::exists(png)) {
        EXPECT_EQ(std::system(("convert -regard-warnings '" + png.string() + "' null:").c_str()), 0)
            << png;
      }
    }
    EXPECT_GT(left, 0);
    // No empty file under a final name (the killed run's hidden folders hold its unfinished
    // work until the next run).
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) {
        EXPECT_GT(entry.file_size(), 0u) << entry.path();
      }

    // The next run, over what is left.
    CloseWindow(browser);
    // Opened once the JPEGs left are listed (the list shows the killed run's hidden folders
    // too, and its count may still change while the folder settles).
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    CDirRefTable items;
    ASSERT_TRUE(PumpUntil(
        [&] {
          items.clear();
          for (int i = 0; i < kFiles; ++i)
            if (fs::exists(folder / name(i, "jpg")))
              if (DirEntryRefCountPtr item = Item(name(i, "jpg"))) items.push_back(item);
          return int(items.size()) == left;
        },
        60000));
    std::list<std::string> changed, created, removed;
    batch::BatchToolConvert tool(browser.get(), &changed, &created, &removed, "");
    tool.ReadSettings("Software\\PicoraTest\\ConvertKilled", "", &items);
    tool.ApplyFormat(kPng);
    tool.ReplaceOriginals = 1;
    tool.Overwrite = batch::kOverwriteReplace;  // a PNG already made is made again
    tool.PrepareRun();
    batch::BatchRun run(left, 0, batch::DefaultMemoryBudget());
    bool done = false;
    run.Start([&](int index) { tool.ConvertFile(index, &run); }, [](int) {}, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }, 120000));
    run.Wait();
    std::vector<std::string> expected, found;
    for (int i = 0; i < kFiles; ++i) expected.push_back(name(i, "png"));
    for (const auto& entry : fs::directory_iterator(folder))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << "no JPEG, no second PNG, nothing hidden or temporary";
    for (const std::string& png : expected) EXPECT_EQ(Identify(folder / png), "PNG 640x480") << png;
  }
}

TEST_F(ConvertWizardTest, FromTheViewerTheShownPictureIsConvertedAndJoinsTheList) {
  const fs::path path = Jpeg("v.jpg", "48x32");
  Jpeg("w.jpg", "48x32", 2);
  OpenBrowser(2);
  Store(kPng);
  auto viewer =
      std::make_unique<Viewer>(WindowParts{hub.get(), nullptr, &options, &colors, nullptr});
  ASSERT_TRUE(viewer->LoadFrame());
  viewer->resize(800, 600);
  viewer->show();
  ViewerOpenRequest request;
  request.files = {path.string(), (folder / "w.jpg").string()};
  ASSERT_TRUE(viewer->OpenFiles(request));
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  ui::CmdUI state(VIEWER_TOOLS_CONVERTFILEFORMAT);
  state.DoUpdate(viewer.get());
  ASSERT_TRUE(state.IsEnabled());

  EXPECT_EQ(RunConvertFromBrowser(nullptr, viewer.get(), VIEWER_TOOLS_CONVERTFILEFORMAT), "");
  EXPECT_EQ(Identify(folder / "v.png"), "PNG 48x32");
  EXPECT_FALSE(fs::exists(folder / "w.png")) << "only the shown picture";
  const auto& items = viewer->GetItemState();
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(fs::path(items.items[0]->GetPath()).filename(), "v.jpg");
  EXPECT_EQ(fs::path(items.items[1]->GetPath()).filename(), "v.png") << "after the shown one";
  EXPECT_EQ(fs::path(items.items[2]->GetPath()).filename(), "w.jpg");
  viewer->StopSlideShow();
  viewer->ClearItems();
  viewer->hide();
}

}  // namespace
