// Tools > Rotate/Flip through the real browser window (and the viewer) over a real catalog,
// with pictures made by ImageMagick and tagged by exiftool: JPEGs turned losslessly exactly as
// jpegtran turns them, with their EXIF orientation and sizes set anew; a JPEG whose sides are
// not whole blocks written again (or trimmed when lossless is forced); a three-page TIFF
// turned on its first page only; per-picture choices walked with Next and Back; a failing
// final rename that keeps the original; a file that cannot be opened said so.
#include "batch/rotate_wizard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "batch/batch_tools.h"
#include "batch/existing_target.h"
#include "batch/resize_wizard.h"
#include "batch/rotate_tool.h"
#include "batch_wizard_fixture.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "filelist/file_list_controller.h"
#include "foundation/registry/reg_key.h"
#include "frames/batch_tools.h"
#include "frames/viewer.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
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
using D = batch::CBatchRotateDialog;

// The stored pixels of a JPEG, as djpeg decodes them (without regard to its orientation).
std::string Pixels(const fs::path& path) {
  return Shell("djpeg -pnm '" + path.string() + "' | md5sum");
}

// What jpegtran makes of `source` with `args`, as pixels.
std::string Jpegtran(const fs::path& source, const std::string& args, const fs::path& scratch) {
  const fs::path out = scratch / "jpegtran-out.jpg";
  Shell("jpegtran " + args + " -copy all -outfile '" + out.string() + "' '" + source.string() +
        "'");
  return Pixels(out);
}

std::string Exif(const fs::path& path, const std::string& tag) {
  return Shell("exiftool -n -s3 -" + tag + " '" + path.string() + "'");
}

void Click(ui::Dialog& dialog, UINT id) {
  if (auto* button = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id))) button->click();
}

UINT ButtonOf(int operation) {
  return D::kOperationButtons[operation - 1];
}

class RotateWizardTest : public batch_test::BatchWizardFixture {
 protected:
  RotateWizardTest() : BatchWizardFixture("Software\\PicoraTest\\RotateWindow", "rotate") {}
  void SetUp() override {
    BatchWizardFixture::SetUp();
    scratch = folder.parent_path() / "scratch";
    fs::create_directories(scratch);
  }
  // A JPEG of `size` made by ImageMagick (distinct content per seed), tagged by exiftool.
  fs::path Jpeg(const std::string& name, const std::string& size, int seed = 1,
                const std::string& tags = "") {
    const fs::path path = folder / name;
    EXPECT_EQ(std::system(("convert -size " + size + " -seed " + std::to_string(seed) +
                           " plasma:fractal -quality 90 '" + path.string() + "'")
                              .c_str()),
              0);
    EXPECT_EQ(std::system(("exiftool -q -overwrite_original -Make=Zav -ModifyDate='2001:02:03 "
                           "04:05:06' " +
                           tags + " '" + path.string() + "'")
                              .c_str()),
              0);
    return path;
  }
  // The tool's values under the program's key, as a former run left them.
  void Store(int previousOperation, int fileOutput, int force) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.SetDWORD("BatchRotatePreviousOperation", DWORD(previousOperation));
    key.SetDWORD("BatchRotateUsePreviousOperation", 1);
    key.SetDWORD("BatchRotateFileOutput", DWORD(fileOutput));
    key.SetDWORD("BatchRotateForce", DWORD(force));
    key.SetDWORD("BatchRotateAutoClose", 0);
  }
  // Starts the tool with `command` over `window`; `onOperations` works the first page once
  // (null: "rotate all" at once), Finish ends the wizard when the run is over. Answers the
  // finish page's lines.
  std::string RunRotate(const std::function<void(batch::CWizardSheet&, D&)>& onOperations,
                        QWidget* window = nullptr, UINT command = TOOLS_ROTATEFLIP) {
    bool worked = false, finished = false;
    std::string lines;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CWizardSheet* sheet = batch::RunningRotateSheet();
      if (!sheet || !sheet->isVisible() || finished) return;
      if (!worked) {
        auto* page = dynamic_cast<D*>(sheet->GetPage(0));
        if (!page || page->PreviewPending()) return;
        worked = true;
        if (onOperations)
          onOperations(*sheet, *page);
        else
          sheet->PressButton(ui::PSBTN_NEXT);
        return;
      }
      auto* progress = dynamic_cast<batch::CBatchRotateProgressDialog*>(sheet->GetPage(1));
      if (!progress || progress->IsRunning() || !progress->Run()) return;
      QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
      if (!finish || !finish->isEnabled()) return;
      if (auto* last = dynamic_cast<ui::PropertyPage*>(sheet->GetPage(2));
          last && last->IsCreated())
        lines = last->GetDlgItemText(batch::CRotateFinishDialog::kLinesEdit);
      finished = true;
      sheet->PressButton(ui::PSBTN_FINISH);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(window ? window : QApplication::focusWidget(), command));
    EXPECT_TRUE(finished);
    return lines;
  }
  // A tool over files given by path, with `configure` setting it up.
  std::vector<std::string> RunTool(const std::vector<fs::path>& files,
                                   const std::function<void(batch::BatchToolRotate&)>& configure) {
    std::list<std::string> changed, created, removed;
    batch::BatchToolRotate tool(nullptr, &changed, &created, &removed, "");
    tool.ReadSettings("Software\\PicoraTest\\RotateTool", "", nullptr);
    tool.Overwrite = batch::kOverwriteReplace;
    configure(tool);
    std::vector<std::string> paths;
    for (const fs::path& file : files) paths.push_back(file.string());
    tool.PrepareRunForPaths(paths);
    for (int i = 0; i < int(paths.size()); ++i) tool.RotateFile(i, nullptr);
    tool.CollectResultLines();
    return tool.ResultLines;
  }

  fs::path scratch;
};

// The turned file says Orientation 1 and who changed it when: the metadata is written again
// into the transformed file before it takes the name.
TEST_F(RotateWizardTest, AQuarterTurnForAllInPlaceIsLosslessWhereBlocksAreWhole) {
  // Stored 1024 x 768 and shown upright by Orientation 6; 1000 x 750 has partial blocks.
  const fs::path tagged =
      Jpeg("a.jpg", "1024x768", 1, "-Orientation#=6 -ExifImageWidth=1024 -ExifImageHeight=768");
  const fs::path odd = Jpeg("b.jpg", "1000x750", 2);
  const fs::path keep = scratch / "a-before.jpg";
  fs::copy_file(tagged, keep);
  OpenBrowser(2);
  Store(3, 0, 0);
  SelectAll();
  ui::CmdUI state(TOOLS_ROTATEFLIP);
  state.DoUpdate(QApplication::focusWidget());
  ASSERT_TRUE(state.IsEnabled());

  EXPECT_EQ(RunRotate(nullptr), "");
  // The picture as shown (upright by its tag) turned a quarter clockwise: the stored pixels
  // take the half turn, exactly as jpegtran does it, and the file says Orientation 1.
  EXPECT_EQ(Pixels(tagged), Jpegtran(keep, "-rotate 180 -perfect", scratch));
  EXPECT_EQ(Exif(tagged, "Orientation"), "1");
  EXPECT_EQ(Exif(tagged, "ExifImageWidth"), "1024");
  EXPECT_EQ(Exif(tagged, "ExifImageHeight"), "768");
  EXPECT_EQ(Exif(tagged, "Software"), resources::LoadString(1535));
  EXPECT_NE(Exif(tagged, "ModifyDate"), "2001:02:03 04:05:06");
  EXPECT_NE(Exif(tagged, "SubSecTime"), "");
  EXPECT_EQ(Exif(tagged, "Make"), "Zav") << "the markers are kept";
  // Written again: turned, no lossless stamp.
  EXPECT_EQ(Shell("identify -format '%wx%h' '" + odd.string() + "'"), "750x1000");
  EXPECT_NE(Exif(odd, "Software"), resources::LoadString(1535));
  EXPECT_EQ(Exif(odd, "Make"), "Zav");
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("zav", 0), 0u) << entry.path();
}

TEST_F(RotateWizardTest, EachOperationTurnsAJpegAsJpegtranDoes) {
  const fs::path photo = Jpeg("p.jpg", "64x48", 3);
  const fs::path odd = Jpeg("odd.jpg", "1000x750", 4);
  const struct {
    int operation;
    const char* jpegtran;
  } rows[] = {{1, "-rotate 270"},    {2, "-rotate 180"}, {3, "-rotate 90"}, {5, "-flip horizontal"},
              {6, "-flip vertical"}, {7, "-transpose"},  {8, "-transverse"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.jpegtran);
    const std::vector<std::string> lines = RunTool({photo}, [&](batch::BatchToolRotate& tool) {
      tool.ApplyToAll = 1;
      tool.CurrentOperation = row.operation;
      tool.FileOutput = 1;
      tool.ForceLossless = 0;
    });
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(Pixels(folder / "p_rotation.jpg"),
              Jpegtran(photo, std::string(row.jpegtran) + " -perfect", scratch));
  }
  // Forced lossless: the partial edge blocks are trimmed, as jpegtran -trim does.
  const std::vector<std::string> lines = RunTool({odd}, [](batch::BatchToolRotate& tool) {
    tool.ApplyToAll = 1;
    tool.CurrentOperation = 3;
    tool.FileOutput = 1;
    tool.ForceLossless = 1;
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Pixels(folder / "odd_rotation.jpg"), Jpegtran(odd, "-rotate 90 -trim", scratch));
}

TEST_F(RotateWizardTest, AThreePageTiffTurnsItsFirstPageOnly) {
  const fs::path tiff = folder / "pages.tif";
  ASSERT_EQ(std::system(("convert -size 64x48 gradient:red-blue -size 64x48 gradient:green-white "
                         "-size 64x48 gradient:black-yellow '" +
                         tiff.string() + "'")
                            .c_str()),
            0);
  const std::string before = Shell("convert '" + tiff.string() + "' -format '%#\\n' info:");
  const std::vector<std::string> lines = RunTool({tiff}, [](batch::BatchToolRotate& tool) {
    tool.ApplyToAll = 1;
    tool.CurrentOperation = 3;
    tool.AllPages = 0;
    tool.FileOutput = 0;
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Shell("identify -format '%wx%h ' '" + tiff.string() + "'"), "48x64 64x48 64x48 ");
  const std::string after = Shell("convert '" + tiff.string() + "' -format '%#\\n' info:");
  // Pages 2 and 3 are the same pixels as before.
  EXPECT_EQ(after.substr(after.find('\n') + 1), before.substr(before.find('\n') + 1));
}

TEST_F(RotateWizardTest, AFailedRenameKeepsTheOriginalAndEveryFailureHasALine) {
  const fs::path photo = Jpeg("q.jpg", "64x48", 5);
  const fs::path broken = folder / "broken.jpg";
  std::ofstream(broken, std::ios::binary) << "not a picture at all";
  const fs::path plain = Jpeg("plain.jpg", "64x48", 6);
  const std::string original = Bytes(photo);
  static std::string failing;
  failing = photo.string();
  plugins::SetReplaceRenameForTesting([](const char* from, const char* to) {
    if (failing == to) {
      errno = EACCES;
      return -1;
    }
    return ::rename(from, to);
  });
  const std::vector<std::string> lines =
      RunTool({photo, broken, plain}, [](batch::BatchToolRotate& tool) {
        tool.ApplyToAll = 0;
        tool.ItemOperations = {{3, 0}, {3, 0}, {4, 0}};
        tool.FileOutput = 0;
      });
  EXPECT_EQ(Bytes(photo), original) << "the original is whole";
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], photo.string().substr(photo.string().rfind('/') + 1) + " : " +
                          resources::LoadString(4142));
  EXPECT_EQ(lines[1].rfind("broken.jpg : ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "plain.jpg : " + resources::LoadString(4105)) << "no orientation to undo";
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("zav", 0), 0u) << entry.path();
}

TEST_F(RotateWizardTest, NextAndBackGiveEachPictureItsOwnOperation) {
  const fs::path p0 = Jpeg("c0.jpg", "64x48", 7), p1 = Jpeg("c1.jpg", "64x48", 8),
                 p2 = Jpeg("c2.jpg", "64x48", 9);
  std::vector<fs::path> before;
  for (const fs::path& p : {p0, p1, p2}) {
    before.push_back(scratch / p.filename());
    fs::copy_file(p, before.back());
  }
  OpenBrowser(3);
  Store(0, 0, 0);
  SelectAll();
  std::vector<std::string> nextTexts;
  const std::string lines = RunRotate([&](batch::CWizardSheet& sheet, D& page) {
    EXPECT_TRUE(page.IsDlgButtonChecked(D::kApplyToAllCheck));
    Click(page, D::kApplyToAllCheck);
    EXPECT_FALSE(sheet.GetButton(ui::ID_WIZBACK)->isEnabled()) << "nothing before the first";
    Click(page, ButtonOf(1));
    nextTexts.push_back(sheet.GetButton(ui::ID_WIZNEXT)->text().toStdString());
    sheet.PressButton(ui::PSBTN_NEXT);
    EXPECT_EQ(page.CurrentItem(), 1);
    Click(page, ButtonOf(2));
    sheet.PressButton(ui::PSBTN_NEXT);
    EXPECT_EQ(page.CurrentItem(), 2);
    nextTexts.push_back(sheet.GetButton(ui::ID_WIZNEXT)->text().toStdString());
    // Back to the second: its choice is shown again; a second click unchecks it, a third
    // checks it again.
    sheet.PressButton(ui::PSBTN_BACK);
    EXPECT_EQ(page.CurrentItem(), 1);
    EXPECT_TRUE(page.IsDlgButtonChecked(ButtonOf(2)));
    EXPECT_FALSE(page.IsDlgButtonChecked(ButtonOf(1)));
    Click(page, ButtonOf(2));
    Click(page, ButtonOf(2));
    sheet.PressButton(ui::PSBTN_NEXT);
    Click(page, ButtonOf(5));
    sheet.PressButton(ui::PSBTN_NEXT);
  });
  EXPECT_EQ(lines, "");
  ASSERT_EQ(nextTexts.size(), 2u);
  EXPECT_EQ(nextTexts[0], resources::LoadString(4119));
  EXPECT_EQ(nextTexts[1], resources::LoadString(4117));
  EXPECT_EQ(Pixels(p0), Jpegtran(before[0], "-rotate 270 -perfect", scratch));
  EXPECT_EQ(Pixels(p1), Jpegtran(before[1], "-rotate 180 -perfect", scratch));
  EXPECT_EQ(Pixels(p2), Jpegtran(before[2], "-flip horizontal -perfect", scratch));
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  EXPECT_EQ(key.GetDWORD("BatchRotatePreviousOperation", 99), 5u) << "the last picture's";
}

TEST_F(RotateWizardTest, FromTheViewerTheShownPictureIsTurnedAndShownTurned) {
  const fs::path path = Jpeg("v.jpg", "64x48", 10);
  OpenBrowser(1);
  Store(3, 0, 0);
  auto viewer =
      std::make_unique<Viewer>(WindowParts{hub.get(), nullptr, &options, &colors, nullptr});
  ASSERT_TRUE(viewer->LoadFrame());
  viewer->resize(800, 600);
  viewer->show();
  ViewerOpenRequest request;
  request.files = {path.string()};
  ASSERT_TRUE(viewer->OpenFiles(request));
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  ASSERT_TRUE(PumpUntil([&] {
    plugins::Image* image = viewer->GetCurrentImage();
    return image && image->GetWidth() == 64;
  }));
  ui::CmdUI state(VIEWER_TOOLS_ROTATEFLIP);
  state.DoUpdate(viewer.get());
  ASSERT_TRUE(state.IsEnabled());

  EXPECT_EQ(RunRotate(nullptr, viewer.get(), VIEWER_TOOLS_ROTATEFLIP), "");
  EXPECT_EQ(Shell("identify -format '%wx%h' '" + path.string() + "'"), "48x64");
  ASSERT_TRUE(PumpUntil([&] {
    plugins::Image* image = viewer->GetCurrentImage();
    return image && image->GetWidth() == 48 && image->GetHeight() == 64;
  })) << "the viewer shows the turned file";
  viewer->StopSlideShow();
  viewer->ClearItems();
  viewer->hide();
}

}  // namespace
