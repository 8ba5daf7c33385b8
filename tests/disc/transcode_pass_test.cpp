// Around a conversion pass: a private folder made anew for each pass with the copies' names,
// and the progress callback that moves the window's file bar and stops once Cancel was
// pressed.
#include "disc/wizard/transcode_pass.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPushButton>
#include <filesystem>

#include "disc/wizard/transcoding_progress_dlg.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using disc::MediaConversion;

TEST(ConversionFolder, PrivateAndNewForEachPass) {
  disc::CConversionFolder folder;
  ASSERT_TRUE(folder.Create());
  const std::string first = folder.Path();
  struct stat info {};
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  picora::test::WriteFile(folder.CopyPath(0, MediaConversion::kToWmv), "x");
  EXPECT_EQ(folder.CopyPath(0, MediaConversion::kToWmv), first + "/zav0.wmv");
  EXPECT_EQ(folder.CopyPath(7, MediaConversion::kToWma), first + "/zav7.wma");
  EXPECT_EQ(folder.CopyPath(12, MediaConversion::kToJpeg), first + "/zav12.jpg");
  EXPECT_EQ(folder.CopyPath(3, MediaConversion::kNone), "");

  ASSERT_TRUE(folder.Create());  // the next pass: a new folder, the old one gone
  EXPECT_NE(folder.Path(), first);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  const std::string second = folder.Path();
  folder.Remove();
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(folder.CopyPath(0, MediaConversion::kToWmv), "");
}

TEST(ConversionFolder, ProgressMovesTheFileBarAndCancelStops) {
  disc::CTranscodingProgressDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(nullptr));
  auto* bar = dialog.GetDlgItem<ui::ProgressCtrl>(disc::CTranscodingProgressDlg::kFileBar);
  ASSERT_TRUE(bar);
  const struct {
    std::uint64_t position, total;
    int percent;
  } cases[] = {{0, 100, 0}, {1, 3, 33}, {2, 3, 66}, {50000000, 100000000, 50}, {7, 7, 100}};
  for (const auto& c : cases) {
    EXPECT_TRUE(disc::TranscodeProgressCallback(&dialog, c.position, c.total, nullptr, nullptr, 0));
    EXPECT_EQ(bar->GetPos(), c.percent) << c.position << "/" << c.total;
  }
  EXPECT_TRUE(disc::TranscodeProgressCallback(&dialog, 5, 0, nullptr, nullptr, 0));  // no total
  dialog.GetDlgItem<QPushButton>(ui::IDCANCEL)->click();
  EXPECT_FALSE(disc::TranscodeProgressCallback(&dialog, 1, 2, nullptr, nullptr, 0));
  EXPECT_EQ(bar->GetPos(), 50);
}

}  // namespace
