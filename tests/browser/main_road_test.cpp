// The browser's main road: a window opened on a folder of JPEGs made by ImageMagick lists
// them, catalogues them in the background and shows each one's thumbnail in its cell; its
// title names the folder, and an empty folder says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"

namespace {

using picora::test::PumpUntil;

namespace fs = std::filesystem;

// The colour of picture `i`: far enough from its neighbours to tell them apart after JPEG.
QRgb ColourOf(int i) {
  return qRgb((i * 37) % 256, (i * 91 + 60) % 256, (i * 53 + 120) % 256);
}

// 200 solid pictures in one ImageMagick run: c_000.jpg .. c_199.jpg.
void MakePictures(const fs::path& folder, int count) {
  std::string command = "convert";
  for (int i = 0; i < count; ++i) {
    char colour[16];
    const QRgb c = ColourOf(i);
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
    command += std::string(" -size 96x72 xc:'") + colour + "'";
  }
  command += " -quality 95 '" + (folder / "c_%03d.jpg").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class MainRoadTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
  }
  // A window as the program opens one: its own hub and settings, on a folder.
  static std::unique_ptr<CBrowser> OpenWindow(DataManager* windowHub, app::COptions& windowOptions,
                                              app::CPicoraColorManager& windowColors,
                                              const fs::path& folder) {
    {
      auto list = windowOptions.GetFileListOptions();
      list.Access()->listStyle = 0;  // thumbnails
    }
    windowOptions.GetDisplayOptions().Access()->showTipOfDay = 0;  // no modal dialog at start
    auto window =
        std::make_unique<CBrowser>(WindowParts{windowHub, nullptr, &windowOptions, &windowColors});
    if (!window->LoadFrame()) return nullptr;
    window->resize(1280, 800);
    window->ShowFirstTime();
    window->BrowsePath(folder.string());
    return window;
  }
  void Open(const fs::path& folder) {
    browser = OpenWindow(hub.get(), options, colors, folder);
    ASSERT_TRUE(browser);
  }
  static void Close(std::unique_ptr<CBrowser>& window, DataManager* windowHub) {
    if (!window) return;
    window->QuitTotalSizeWorkers();
    if (auto* manager = windowHub->GetBrowseAndScanManager()) manager->CancelAllJobsAndWait();
    window.reset();
  }
  void TearDown() override {
    Close(browser, hub.get());
    BrowserWindowFixture::TearDown();
  }
  // Every cell on the list's first screen has its thumbnail.
  bool FirstScreenReady(std::pair<int, int>& range) {
    CFileListController* controller = browser->GetFileListController();
    if (!controller) return false;
    ui::ListCtrl* list = controller->GetListCtrl();
    const int count = controller->GetItemCount(false);
    if (!list || count == 0) return false;
    range.first = list->GetTopIndex();
    range.second = std::min(range.first + list->GetCountPerPage(), count);
    for (int i = range.first; i < range.second; ++i) {
      imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      thumbnail->Release();
    }
    return true;
  }

  app::COptions options{"Software\\PicoraTest\\MainRoad"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(MainRoadTest, AFolderOf200PicturesShowsEachOnesColourInItsCell) {
  const fs::path folder = picora::test::MakeTempDir("mainroad") / "Holiday";
  fs::create_directories(folder);
  MakePictures(folder, 200);
  Open(folder);

  std::pair<int, int> range;
  ASSERT_TRUE(PumpUntil([&] { return FirstScreenReady(range); }, 30000));
  QCoreApplication::processEvents();
  EXPECT_EQ(browser->windowTitle().toStdString(), "Holiday - " + resources::LoadString(1034));

  CFileListController* controller = browser->GetFileListController();
  ui::ListCtrl* list = controller->GetListCtrl();
  const QImage shot = list->viewport()->grab().toImage();
  ASSERT_GT(range.second - range.first, 10);
  for (int i = range.first; i < range.second; ++i) {
    const RECT r = list->GetItemRect(i, ui::LVIR_ICON);
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!shot.rect().contains(centre)) continue;  // a cell cut by the bottom edge
    const std::string name = controller->GetItem(i)->GetName();
    const int picture = std::stoi(name.substr(2, 3));
    EXPECT_TRUE(Near(shot.pixel(centre), ColourOf(picture), 16))
        << name << " at " << centre.x() << "," << centre.y() << " shows " << std::hex
        << shot.pixel(centre);
  }
}

// A second window on another folder of the same catalog lists and titles its own folder,
// and the first window's list stays as it was.
TEST_F(MainRoadTest, ASecondWindowOnAnotherFolderBrowsesByItself) {
  const fs::path root = picora::test::MakeTempDir("mainroad-two");
  const fs::path first = root / "Beach", second = root / "Snow";
  fs::create_directories(first);
  fs::create_directories(second);
  MakePictures(first, 3);
  MakePictures(second, 5);
  Open(first);
  DataManager secondHub(catalogFolder);
  app::COptions secondOptions{"Software\\PicoraTest\\MainRoadSecond"};
  app::CPicoraColorManager secondColors;
  std::unique_ptr<CBrowser> other = OpenWindow(&secondHub, secondOptions, secondColors, second);
  ASSERT_TRUE(other);

  const auto listed = [](CBrowser& window) {
    return window.GetFileListController()->GetItemCount(false);
  };
  EXPECT_TRUE(PumpUntil([&] { return listed(*browser) == 3 && listed(*other) == 5; }, 10000))
      << listed(*browser) << " and " << listed(*other);
  for (int i = 0; i < 5; ++i) {
    const DirEntryRefCountPtr item = other->GetFileListController()->GetItem(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(fs::path(item->GetPath()).parent_path(), second) << item->GetPath();
  }
  EXPECT_EQ(other->windowTitle().toStdString(), "Snow - " + resources::LoadString(1034));
  EXPECT_EQ(browser->windowTitle().toStdString(), "Beach - " + resources::LoadString(1034));
  Close(other, &secondHub);
}

TEST_F(MainRoadTest, AnEmptyFolderSaysItHasNothingToShow) {
  const fs::path folder = picora::test::MakeTempDir("mainroad-empty") / "Empty";
  fs::create_directories(folder);
  Open(folder);
  ASSERT_TRUE(
      PumpUntil([&] { return browser->GetFileListController()->GetEmptyTextId() == 1329; }, 10000));
}

}  // namespace
