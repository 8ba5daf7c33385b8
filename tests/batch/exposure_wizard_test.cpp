// Tools > Adjust Exposure through the real browser window over a real catalog, with pictures
// made by ImageMagick: one brightness for all pictures; settings picture by picture with a
// skipped one; previews while the settings change fast and the wizard closing under one;
// deep, 1-bit and palette pictures; a corrupt file with auto close on; a declined page.
#include "batch/exposure_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "batch/batch_tools.h"
#include "batch/detached_filter.h"
#include "batch/exposure_tool.h"
#include "batch/filter_dialog.h"
#include "batch/resize_wizard.h"
#include "batch/transform_and_save.h"
#include "batch_wizard_fixture.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/pages/curves_dlg.h"
#include "editor/filters/pages/exposure_auto_dlg.h"
#include "editor/filters/pages/exposure_brightness_dlg.h"
#include "editor/filters/pages/exposure_levels_dlg.h"
#include "editor/filters/tab_filter_sheet.h"
#include "filelist/file_list_controller.h"
#include "foundation/registry/reg_key.h"
#include "frames/batch_tools.h"
#include "imaging/pixel_format.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"

namespace {

namespace fs = std::filesystem;
using batch_test::Bytes;
using batch_test::Shell;
using picora::test::PumpUntil;

// The group's pages for 24-bit pictures, in tab order.
constexpr int kAutoPage = 0, kBrightnessPage = 1, kLevelsPage = 2;

batch::FilterSnapshot Settings(int page, const char* command,
                               std::initializer_list<std::pair<const char*, int>> values) {
  editor::CommandDocument document;
  document.Create(command);
  for (const auto& [name, value] : values) document.SetIntParameter(name, value);
  std::string text;
  document.Write(&text);
  text.push_back('\0');
  return batch::FilterSnapshot{page, text};
}

batch::FilterSnapshot Brightness(int value) {
  return Settings(kBrightnessPage, editor::CExposureBrightnessDlg::kCommand,
                  {{"Brightness", value}, {"Contrast", 0}, {"Gamma", 50}, {"Warning", 0}});
}

batch::FilterSnapshot Levels() {
  return Settings(kLevelsPage, editor::CExposureLevelsDlg::kCommand,
                  {{"Luminance", 1}, {"LuminanceBlack", 40}, {"LuminanceWhite", 200}});
}

batch::FilterSnapshot AutoExposure() {
  return Settings(kAutoPage, editor::CExposureAutoDlg::kCommand,
                  {{"Strength", 60}, {"Levels", 0}, {"Warning", 0}});
}

// The settings loaded into the page's group as a preset would load them.
void Load(editor::IFilterBase& group, const batch::FilterSnapshot& settings) {
  group.SelectPage(settings.page);
  editor::SettingsBlob blob;
  settings.ToBlob(blob);
  group.ReadSettings(&blob);
}

std::unique_ptr<imaging::Dib> Decode(const fs::path& path, int bits) {
  plugins::Image image(path.c_str());
  if (image.ReadAllPageInfo() != plugins::kImageOk) return nullptr;
  if (image.SetCurrentPage(0) != plugins::kImageOk) return nullptr;
  plugins::DecodeParams params;
  params.bitsPerPixel = bits;
  params.raw = bits == 64 ? 1 : 0;
  if (!image.DecodePage(params)) return nullptr;
  return batch::TakePagePixels(image, 0);
}

// The picture in 24-bit colour (deep results are compared as they would be shown).
std::unique_ptr<imaging::Dib> TrueColour(const imaging::Dib& dib) {
  imaging::Dib* made = imaging::ConvertDibFormat(&dib, 40);
  if (!made || made == &dib) return nullptr;
  return std::unique_ptr<imaging::Dib>(made);
}

// The mean difference of two pictures of one size per colour sample; -1 when the sizes differ.
double MeanDifference(const imaging::Dib& a, const imaging::Dib& b) {
  if (a.GetBitCount() != 24) {
    std::unique_ptr<imaging::Dib> converted = TrueColour(a);
    return converted ? MeanDifference(*converted, b) : -1;
  }
  if (b.GetBitCount() != 24) {
    std::unique_ptr<imaging::Dib> converted = TrueColour(b);
    return converted ? MeanDifference(a, *converted) : -1;
  }
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return -1;
  double sum = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) {
      BYTE p[3], q[3];
      a.GetPixelColor(x, y, p);
      b.GetPixelColor(x, y, q);
      for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
    }
  return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

// What the page's own Process makes of the source with `settings`.
std::unique_ptr<imaging::Dib> Expected(const fs::path& source,
                                       const batch::FilterSnapshot& settings) {
  std::unique_ptr<imaging::Dib> pixels = Decode(source, 64);
  if (!pixels) return nullptr;
  batch::DetachedFilterGroup group("EXPOSURE");
  return group.Apply(settings, *pixels, nullptr, 0, false);
}

class ExposureWizardTest : public batch_test::BatchWizardFixture {
 protected:
  ExposureWizardTest()
      : BatchWizardFixture("Software\\PicoraTest\\ExposureWindow", "exposure", "Shoot") {}
  static std::string Name(int i, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "p_%02d.%s", i, extension);
    return name;
  }
  // Dark and bright pictures in turn: smooth ones for JPEG, whose second encoding then adds
  // little, busy ones otherwise.
  void MakePictures(int count, const char* extension, const std::string& size = "64x48") {
    const bool jpeg = std::string(extension) == "jpg";
    for (int i = 0; i < count; ++i) {
      const std::string picture =
          jpeg ? (i % 2 ? "gradient:gray60-gray90" : "gradient:'#102030'-'#506070'")
               // The seed goes first: given after the plasma it draws a new picture each run.
               : "-seed " + std::to_string(i + 1) + " plasma:fractal" +
                     (i % 2 ? " -level 0%,160%" : " -level 0%,60%");
      ASSERT_EQ(std::system(("convert -size " + size + " " + picture + " -quality 95 '" +
                             (folder / Name(i, extension)).string() + "'")
                                .c_str()),
                0);
    }
  }
  void StoreSettings(int fileOutput, int autoClose = 0) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.SetDWORD("EXPOSUREBatchFilterFileOutput", DWORD(fileOutput));
    key.SetDWORD("EXPOSUREBatchFilterAutoClose", DWORD(autoClose));
  }

  // The filter page's script runs at every tick once the page's picture is shown and no
  // preview runs; it answers true once it has left the page. Then the run is waited for and
  // Finish pressed; answers the finish page's lines ("" when it was not shown).
  using Script = std::function<bool(batch::CFilterDialog&, batch::CWizardSheet&)>;
  std::string RunExposureFromBrowser(const Script& script) {
    bool left = false;
    finishShown = false;
    std::string lines;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CWizardSheet* sheet = batch::RunningExposureSheet();
      if (!sheet || !sheet->isVisible()) return;
      auto* page = dynamic_cast<batch::CFilterDialog*>(sheet->GetPage(0));
      if (!left) {
        if (!page || sheet->GetActivePage() != page) return;
        if (page->ShownIndex() != page->CurrentIndex() || page->IsPreviewRunning()) return;
        left = script(*page, *sheet);
        return;
      }
      auto* progress = dynamic_cast<batch::CFilterProgressDialog*>(sheet->GetPage(1));
      if (!progress || progress->IsRunning() || !progress->Run()) return;
      QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
      if (!finish || !finish->isEnabled()) return;
      if (auto* last = dynamic_cast<ui::PropertyPage*>(sheet->GetPage(2));
          last && last->IsCreated() && sheet->GetActivePage() == last) {
        finishShown = true;
        lines = last->GetDlgItemText(batch::CFilterFinishDialog::kLinesEdit);
      }
      sheet->PressButton(ui::PSBTN_FINISH);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_ADJUSTEXPOSURE));
    EXPECT_TRUE(left);
    return lines;
  }
  // One set of settings for every picture.
  std::string RunForAll(const batch::FilterSnapshot& settings) {
    return RunExposureFromBrowser([&](batch::CFilterDialog& page, batch::CWizardSheet& sheet) {
      EXPECT_TRUE(page.IsDlgButtonChecked(batch::CFilterDialog::kApplyAllCheck))
          << "several pictures start with one set for all";
      Load(*page.Group(), settings);
      sheet.PressButton(ui::PSBTN_NEXT);
      return true;
    });
  }

  bool finishShown = false;
};

TEST_F(ExposureWizardTest, BrightnessForAllWritesTenCopiesBesideTheSources) {
  MakePictures(10, "jpg");
  OpenBrowser(10);
  StoreSettings(1);
  SelectAll();
  ui::CmdUI state(TOOLS_ADJUSTEXPOSURE);
  state.DoUpdate(QApplication::focusWidget());
  ASSERT_TRUE(state.IsEnabled());

  EXPECT_EQ(RunForAll(Brightness(20)), "");
  for (int i = 0; i < 10; ++i) {
    const fs::path source = folder / Name(i, "jpg");
    char name[32];
    std::snprintf(name, sizeof name, "p_%02d_exposure.jpg", i);
    std::unique_ptr<imaging::Dib> made = Decode(folder / name, 24);
    ASSERT_TRUE(made) << name;
    std::unique_ptr<imaging::Dib> expected = Expected(source, Brightness(20));
    std::unique_ptr<imaging::Dib> original = Decode(source, 24);
    ASSERT_TRUE(expected && original);
    // The copy went through the encoder once more: equal up to its rounding.
    EXPECT_LT(MeanDifference(*made, *expected), 2.0) << name;
    EXPECT_GT(MeanDifference(*made, *original), 5.0) << name << " is brighter than its source";
  }
  EXPECT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 20; }, 30000));
  // The tool's values were stored by Finish.
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  EXPECT_EQ(key.GetDWORD("EXPOSUREBatchFilterFileOutput", 9), 1u);
}

TEST_F(ExposureWizardTest, EachPictureKeepsItsOwnSettingsAndASkippedOneIsUntouched) {
  MakePictures(8, "png");
  const std::string seventh = Bytes(folder / Name(6, "png"));
  // The sources are replaced: their first state is kept outside the browsed folder.
  const fs::path originals = folder.parent_path() / "originals";
  fs::create_directories(originals);
  for (int i = 0; i < 8; ++i) fs::copy_file(folder / Name(i, "png"), originals / Name(i, "png"));
  OpenBrowser(8);
  StoreSettings(0);
  SelectAll();
  // Picture 2 levels, picture 5 auto exposure, picture 7 skipped, the rest brightness +30.
  const auto wanted = [](int i) {
    return i == 1 ? Levels() : i == 4 ? AutoExposure() : Brightness(30);
  };
  std::vector<std::string> nextTexts;
  std::vector<batch::FilterSnapshot> taken(8);
  bool wentBack = false;
  const std::string lines = RunExposureFromBrowser([&](batch::CFilterDialog& page,
                                                       batch::CWizardSheet& sheet) {
    const int i = page.CurrentIndex();
    if (i == 0 && page.IsDlgButtonChecked(batch::CFilterDialog::kApplyAllCheck))
      static_cast<QAbstractButton*>(page.GetDlgItem(batch::CFilterDialog::kApplyAllCheck))->click();
    nextTexts.push_back(sheet.GetButton(ui::ID_WIZNEXT)->text().toStdString());
    EXPECT_EQ(sheet.GetButton(ui::ID_WIZBACK)->isEnabled(), i > 0);
    if (wentBack && i == 2) {
      EXPECT_EQ(batch::FilterSnapshot::Take(*page.Group()), taken[2])
          << "picture 3 comes back with its own settings";
    }
    Load(*page.Group(), wanted(i));
    taken[std::size_t(i)] = batch::FilterSnapshot::Take(*page.Group());
    if (i == 6)
      static_cast<QAbstractButton*>(page.GetDlgItem(batch::CFilterDialog::kSkipCheck))->click();
    // Once, from picture 4: back to picture 3 (Backspace) and forward again; picture 3
    // must come back with its own settings.
    if (i == 3 && !wentBack) {
      wentBack = true;
      QTest::keyClick(&page, Qt::Key_Backspace);
      EXPECT_EQ(page.CurrentIndex(), 2);
      return false;
    }
    sheet.PressButton(ui::PSBTN_NEXT);
    return i == 7;
  });
  EXPECT_EQ(lines, "");
  ASSERT_EQ(nextTexts.size(), 10u);
  EXPECT_EQ(nextTexts.front(), resources::LoadString(4119));
  EXPECT_EQ(nextTexts.back(), resources::LoadString(4124)) << "the last picture filters all";
  EXPECT_EQ(Bytes(folder / Name(6, "png")), seventh) << "the skipped picture is untouched";
  for (int i = 0; i < 8; ++i) {
    if (i == 6) continue;
    std::unique_ptr<imaging::Dib> made = Decode(folder / Name(i, "png"), 24);
    std::unique_ptr<imaging::Dib> expected = Expected(originals / Name(i, "png"), wanted(i));
    // What another picture's settings would have made of it.
    std::unique_ptr<imaging::Dib> other =
        Expected(originals / Name(i, "png"), i == 1 ? AutoExposure() : Levels());
    ASSERT_TRUE(made && expected && other) << i;
    // The page filters 16 bits a channel; the encoder and the comparison round to 8 apart.
    EXPECT_LT(MeanDifference(*made, *expected), 0.5) << "picture " << i + 1;
    EXPECT_GT(MeanDifference(*made, *other), 3.0) << "picture " << i + 1;
  }
}

TEST_F(ExposureWizardTest, FastChangesRunOnePreviewAtATimeAndClosingWaitsForIt) {
  MakePictures(3, "jpg", "1600x1200");
  OpenBrowser(3);
  SelectAll();
  int changes = 0;
  int most = 0;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    batch::CWizardSheet* sheet = batch::RunningExposureSheet();
    if (!sheet || !sheet->isVisible() || changes > 120) return;
    auto* page = dynamic_cast<batch::CFilterDialog*>(sheet->GetPage(0));
    if (!page || !page->Group() || sheet->GetActivePage() != page) return;
    if (changes == 0)
      static_cast<QAbstractButton*>(page->GetDlgItem(batch::CFilterDialog::kApplyAllCheck))
          ->click();
    // A slider change every millisecond; every tenth tick steps to another picture, which
    // starts a preview that decodes at once.
    Load(*page->Group(), Brightness(changes % 100));
    ++changes;
    if (changes % 10 == 0) {
      const bool forward = page->CurrentIndex() < 2 && (changes / 10) % 3 != 0;
      if (forward || page->CurrentIndex() == 0)
        sheet->PressButton(ui::PSBTN_NEXT);
      else
        QTest::keyClick(page, Qt::Key_Backspace);
    }
    if (changes == 120) {
      most = page->MostPreviewJobsAtOnce();
      EXPECT_GT(page->PreviewJobsStarted(), 12);
      // Closing while the last preview decodes or filters: the page waits for it.
      sheet->PressButton(ui::PSBTN_CANCEL);
    }
  });
  driver.start();
  EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_ADJUSTEXPOSURE));
  EXPECT_EQ(changes, 120);
  EXPECT_EQ(most, 1) << "one preview job at a time";
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(fs::exists(folder / ("p_0" + std::to_string(i) + "_exposure.jpg")));
}

TEST_F(ExposureWizardTest, DeepPicturesKeepTheirDepthOneBitAndPaletteComeBackWithAPalette) {
  const auto make = [&](const std::string& args, const char* name) {
    ASSERT_EQ(std::system(
                  ("convert -size 48x32 " + args + " '" + (folder / name).string() + "'").c_str()),
              0);
  };
  make("gradient:navy-orange -depth 16", "deep.tif");
  make("-seed 3 plasma:fractal -monochrome", "mono.png");
  make("-seed 4 plasma:fractal -colors 40", "palette.gif");
  OpenBrowser(3);
  StoreSettings(1);
  SelectAll();
  EXPECT_EQ(RunForAll(Brightness(25)), "");
  // A 1-bit picture comes from the decoder as 8-bit grey: filtered in 24-bit colour and
  // written back with a palette, as a palette picture is.
  EXPECT_EQ(Shell("identify -format '%[type]' '" + (folder / "mono_exposure.png").string() + "'"),
            "Palette");
  EXPECT_EQ(Shell("identify -format '%z' '" + (folder / "deep_exposure.tif").string() + "'"), "16");
  EXPECT_EQ(
      Shell("identify -format '%[type]' '" + (folder / "palette_exposure.gif").string() + "'"),
      "Palette");
  std::unique_ptr<imaging::Dib> deep = Decode(folder / "deep.tif", 24);
  std::unique_ptr<imaging::Dib> deepMade = Decode(folder / "deep_exposure.tif", 24);
  ASSERT_TRUE(deep && deepMade);
  EXPECT_GT(MeanDifference(*deepMade, *deep), 5.0) << "the deep picture was brightened";
}

TEST_F(ExposureWizardTest, ACorruptFileGetsALineAndAutoCloseStillShowsIt) {
  MakePictures(3, "jpg");
  const std::string whole = Bytes(folder / Name(1, "jpg"));
  std::ofstream(folder / Name(1, "jpg"), std::ios::binary | std::ios::trunc)
      << whole.substr(0, whole.size() / 3);
  OpenBrowser(3);
  StoreSettings(1, 1);
  SelectAll();
  const std::string lines = RunForAll(Brightness(10));
  EXPECT_TRUE(finishShown) << "auto close does not hide a failure";
  EXPECT_EQ(lines.rfind("p_01.jpg : ", 0), 0u) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_TRUE(fs::exists(folder / "p_00_exposure.jpg"));
  EXPECT_TRUE(fs::exists(folder / "p_02_exposure.jpg"));
  EXPECT_FALSE(fs::exists(folder / "p_01_exposure.jpg"));
}

// A page the filter declines (here: settings its page cannot read) leaves the file unchanged
// with that said, not with a write failure.
TEST_F(ExposureWizardTest, ADeclinedPageIsReportedUnchangedNotAsAWriteFailure) {
  MakePictures(2, "jpg");
  const std::string first = Bytes(folder / Name(0, "jpg"));
  std::list<std::string> changed, created, removed;
  batch::BatchToolExposure tool(nullptr, &changed, &created, &removed, "");
  tool.FileOutput = 0;
  tool.PrepareRunForPaths(
      {(folder / Name(0, "jpg")).string(), (folder / Name(1, "jpg")).string()},
      batch::FilterSnapshot{kBrightnessPage, std::string("<not a document", 16)}, 1);
  EXPECT_FALSE(tool.FilterFile(0, nullptr));
  EXPECT_FALSE(tool.FilterFile(1, nullptr));
  tool.CollectResultLines();
  ASSERT_EQ(tool.ResultLines.size(), 2u);
  EXPECT_EQ(tool.ResultLines[0], Name(0, "jpg") + " : " + resources::LoadString(4105));
  EXPECT_EQ(tool.ResultLines[1], Name(1, "jpg") + " : " + resources::LoadString(4105));
  EXPECT_EQ(Bytes(folder / Name(0, "jpg")), first);
  EXPECT_TRUE(changed.empty() && created.empty());
}

}  // namespace
