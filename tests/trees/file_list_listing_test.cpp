// The folder contents listing through Ctrl+G in the real browser window over a real catalog:
// the file in the private temporary folder (header, summary, titles, rules, one row per
// item), folders in brackets, captions on one line, a wide cell capped at 80 columns yet
// written whole, a CJK name lined up by display width, and the file handed to the default
// handler (a recording xdg-open on PATH). With the basket active the source is "選圖櫃";
// Cancel while measuring writes nothing, Cancel while writing leaves the part written
// unopened, and a folder that cannot take the file gives box 953.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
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
#include "browse/column_info.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/progress_dialog.h"
#include "foundation/util/mount_points.h"
#include "frames/file_list_generator.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "platform/utf8.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/dialogs/generate_file_list.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using picora::test::ReadFile;
using picora::test::WriteFile;
using platform::utf8::DisplayWidth;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The byte where display column `column` of the line begins; npos past its end.
std::size_t ByteAtColumn(const std::string& line, std::size_t column) {
  std::size_t at = 0;
  while (at < line.size() && DisplayWidth(line.substr(0, at)) < column)
    at = platform::utf8::Next(line, at);
  return DisplayWidth(line.substr(0, at)) == column ? at : std::string::npos;
}

class FileListListingTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterFileListGenerators();
    folder = picora::test::MakeTempDir("listing") / "Photos";
    fs::create_directories(folder / "Holiday");
    for (int i = 0; i < 10; ++i) MakeJpeg("p_" + std::to_string(i) + ".jpg");
    MakeJpeg("海灘照片.jpg");
    InstallRecordingOpener();
    // The name, the caption and the size, in that order.
    browse::ColumnInfoTable columns;
    columns.ownsItems = 1;
    columns.Add(new browse::ColumnInfo{4, 1});
    columns.Add(new browse::ColumnInfo{19, 2});
    columns.Add(new browse::ColumnInfo{8, 1});
    options.GetFileListOptions().Access()->SetColumns(columns);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 12; }, 30000));
    fs::remove(Listing());
  }
  void TearDown() override {
    CloseWindow(browser);
    FileListGeneratorsSlot() = nullptr;
    setenv("PATH", path_.c_str(), 1);
    BrowserWindowFixture::TearDown();
  }
  void MakeJpeg(const std::string& name) {
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + (folder / name).string() + "'").c_str()),
              0);
  }
  // An xdg-open first on PATH that writes down what it was asked to open. The record appears
  // whole (written aside, then renamed), so a test that sees it never reads it half written.
  void InstallRecordingOpener() {
    const fs::path bin = picora::test::MakeTempDir("opener");
    record = bin / "opened.txt";
    WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() +
                                    ".part' && mv '" + record.string() + ".part' '" +
                                    record.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
  }
  CFileListController* List() const { return browser->GetFileListController(); }
  DirEntryRefCountPtr Item(const std::string& name) const {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (auto item = List()->GetItem(i); item && item->GetName() == name) return item;
    return {};
  }
  static fs::path Listing() { return fs::path(foundation::TempFolder()) / "Folder-Contents.txt"; }
  void PressCtrlG() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  }

  app::COptions options{"Software\\PicoraTest\\FileListListing"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder, record;

 private:
  std::string path_;
};

TEST_F(FileListListingTest, CtrlGWritesTheListInItsColumnsAndOpensIt) {
  ASSERT_GT(Item("p_1.jpg")->GetAssetId(2), 0);
  Item("p_1.jpg")->SetCaption("line one\nline\ttwo", 1);
  Item("p_2.jpg")->SetCaption(std::string(120, 'w'), 1);
  List()->GetList()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  PressCtrlG();
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(record); }, 10000)) << "the file was opened";
  EXPECT_EQ(ReadFile(record), Listing().string());
  struct stat info {};
  ASSERT_EQ(::stat(Listing().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the private folder";

  const std::vector<std::string> lines = Lines(ReadFile(Listing()));
  ASSERT_EQ(lines.size(), 5u + 12u);
  // "列表", the scope's description, "在" the time "在" the date.
  EXPECT_EQ(lines[0].rfind("列表 ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("Photos 在 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" 在 ", lines[0].find("Photos 在 ") + 10), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("11 檔案    1 子資料夾    ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" 位元組)"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "");

  // Rules: one run per column, as wide as the column; the caption's capped at 80.
  std::istringstream rules(lines[4]);
  std::vector<std::size_t> widths;
  for (std::string run; rules >> run;) widths.push_back(run.size());
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[1], 80u);
  EXPECT_EQ(lines[3].rfind("檔案名稱", 0), 0u) << lines[3];

  std::vector<std::string> rows(lines.begin() + 5, lines.end());
  auto row = [&](const std::string& start) {
    for (const std::string& r : rows)
      if (r.rfind(start, 0) == 0) return r;
    return std::string();
  };
  EXPECT_FALSE(row("[Holiday] ").empty());
  EXPECT_NE(row("p_1.jpg ").find("line one line two"), std::string::npos);
  EXPECT_NE(row("p_2.jpg ").find(std::string(120, 'w')), std::string::npos) << "written whole";
  // Every row but the wide one starts its size column at the same display column, the CJK
  // name's included.
  const std::size_t sizeColumn = widths[0] + 3 + widths[1] + 3;
  for (const char* name : {"p_0.jpg", "海灘照片.jpg", "p_1.jpg"}) {
    const std::string r = row(std::string(name) + " ");
    const std::size_t at = ByteAtColumn(r, sizeColumn);
    ASSERT_NE(at, std::string::npos) << r;
    EXPECT_EQ(r[at - 1], ' ') << r;
    EXPECT_NE(r[at], ' ') << r;
  }
}

TEST_F(FileListListingTest, TheBasketIsTheSourceWhenItIsActive) {
  CImageBasketBar* bar = browser->GetImageBasketBar();
  browser->ShowPane(bar, true, false, true);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetBasket() != nullptr; }));
  bar->GetBasket()->AddItems(CDirRefTable{Item("p_0.jpg"), Item("p_1.jpg")});
  bar->setFocusPolicy(Qt::StrongFocus);
  bar->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return browser->GetFocusedPane() == kPaneImageBasket; }));
  PressCtrlG();
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(record); }, 10000));
  const std::vector<std::string> lines = Lines(ReadFile(Listing()));
  ASSERT_EQ(lines.size(), 5u + 2u);
  EXPECT_EQ(lines[0].rfind("列表 選圖櫃 在 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("2 檔案    0 子資料夾    ", 0), 0u) << lines[1];
}

TEST_F(FileListListingTest, CancelAndAnUnwritableFolderLeaveNoListing) {
  {
    CGenerateFileList listing(List(), browser.get(), browser.get(), false, "Photos");
    listing.GetProgress().Cancel();
    EXPECT_EQ(listing.Run(), CGenerateFileList::Result::kCancelled);
    EXPECT_FALSE(fs::exists(Listing())) << "cancelled while measuring: no file";
  }
  {
    // Cancel once the progress says the file is being written.
    CGenerateFileList listing(List(), browser.get(), browser.get(), false, "Photos");
    QTimer writing;
    writing.setInterval(0);
    QObject::connect(&writing, &QTimer::timeout, [&] {
      QWidget* window = listing.GetProgress().GetWindow();
      for (QLabel* label : window ? window->findChildren<QLabel*>() : QList<QLabel*>())
        if (label->text() == "寫入中...") return listing.GetProgress().Cancel();
    });
    writing.start();
    EXPECT_EQ(listing.Run(), CGenerateFileList::Result::kCancelled);
    ASSERT_TRUE(fs::exists(Listing())) << "the part written stays";
    EXPECT_LT(Lines(ReadFile(Listing())).size(), 5u + 12u);
    fs::remove(Listing());
  }
  std::vector<std::string> captions;
  auto previous = foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest& r) {
    captions.push_back(r.caption);
    return foundation::IDOK;
  });
  const fs::path notAFolder = picora::test::MakeTempDir("listing-target") / "plain file";
  WriteFile(notAFolder, "x");
  CGenerateFileList listing(List(), browser.get(), browser.get(), false, "Photos");
  listing.SetTempFolder(notAFolder.string());
  EXPECT_EQ(listing.Run(), CGenerateFileList::Result::kNotWritten);
  foundation::SetMessageBoxHook(previous);
  EXPECT_EQ(captions, std::vector<std::string>{"無法檢視檔案清單"});
  EXPECT_FALSE(fs::exists(record)) << "nothing was opened";
}

}  // namespace
