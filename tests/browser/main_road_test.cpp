// The browser's main road: a window opened on a folder of JPEGs made by ImageMagick lists
// them, catalogues them in the background and shows each one's thumbnail in its cell; its
// title names the folder, and an empty folder says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/catalog_jobs.h"
#include "browse/thumbnail_cache_impl.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/draw.h"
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
    const int count = controller->GetItemCount(true);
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

// After End in a folder of many screens, the cataloguing goes to the rows now in view
// before the rows in between, so that their thumbnails come as the first screen's did. One
// cataloguing thread, so that the order shows.
TEST_F(MainRoadTest, EndCataloguesTheRowsInViewBeforeTheRowsInBetween) {
  const fs::path folder = picora::test::MakeTempDir("mainroad-far") / "Many";
  fs::create_directories(folder);
  MakePictures(folder, 800);
  struct OneCataloguingThread {
    std::function<browse::ScanSettings(DataManager&)> previous = browse::BrowseScanSettings();
    OneCataloguingThread() {
      browse::BrowseScanSettings() = [](DataManager&) {
        browse::ScanSettings one;
        one.workerThreads = 1;
        return one;
      };
    }
    ~OneCataloguingThread() { browse::BrowseScanSettings() = previous; }
  } oneThread;
  Open(folder);
  std::pair<int, int> first;
  ASSERT_TRUE(PumpUntil([&] { return FirstScreenReady(first); }, 60000));
  CFileListController* controller = browser->GetFileListController();
  ui::ListCtrl* list = controller->GetListCtrl();
  ASSERT_EQ(controller->GetItemCount(false), 800);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);
  std::pair<int, int> last;
  ASSERT_TRUE(PumpUntil([&] { return FirstScreenReady(last) && last.first > 400; }, 60000))
      << "top " << list->GetTopIndex();
  // The rows between the two screens: in folder order every one of them would have been
  // catalogued before the last screen. A fresh catalog numbers its assets in the order they
  // are added, so the rows in view first shows as rows between that have no asset yet or
  // a number above every one of the last screen's. How many depends on how soon the window
  // thread takes the End key and shows the thumbnails on a loaded machine, so only the order
  // is checked.
  std::int64_t lastScreen = 0;
  for (int i = last.first; i < last.second; ++i)
    lastScreen = std::max(lastScreen, controller->GetItem(i)->GetAssetId(0));
  ASSERT_GT(lastScreen, 0);
  int between = 0, later = 0;
  for (int i = first.second + 40; i < last.first - 40; ++i, ++between) {
    const std::int64_t id = controller->GetItem(i)->GetAssetId(0);
    if (id == 0 || id > lastScreen) ++later;
  }
  ASSERT_GT(between, 300);
  EXPECT_GT(later, 0) << "every one of " << between << " rows between was catalogued first";
}

// Cataloguing a folder keeps in the window's memory only the thumbnails of the rows near the
// view; the others wait in the catalog until the list shows them. What the run holds does
// not grow with the folder.
TEST_F(MainRoadTest, CataloguingCachesOnlyTheThumbnailsNearTheView) {
  const fs::path folder = picora::test::MakeTempDir("mainroad-memory") / "Many";
  fs::create_directories(folder);
  MakePictures(folder, 900);
  Open(folder);
  CFileListController* controller = browser->GetFileListController();
  const auto allCatalogued = [&] {
    if (controller->GetItemCount(false) != 900) return false;
    for (int i = 0; i < 900; ++i)
      if (controller->GetItem(i)->GetAssetId(0) == 0) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(allCatalogued, 120000));
  auto* cache = dynamic_cast<CThumbnailCacheImpl*>(hub->GetThumbnailCache());
  ASSERT_TRUE(cache);
  EXPECT_LE(cache->GetCount(), 400u);
  // Further down, the list finds the stored thumbnails when it shows those rows.
  ui::ListCtrl* list = controller->GetListCtrl();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);
  std::pair<int, int> last;
  EXPECT_TRUE(PumpUntil([&] { return FirstScreenReady(last) && last.first > 600; }, 30000));
}

// The open files of the process, listed as the kernel keeps them.
std::vector<std::string> OpenFiles() {
  std::vector<std::string> open;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec))
    open.push_back(fs::read_symlink(entry.path(), ec).string());
  return open;
}

// A window on a folder of 30 pictures, once they are catalogued and shown, keeps fewer
// than 200 files open in the whole process: a user with several windows stays far below
// the usual limit of 1,024. The catalog's pooled connections each hold its tables, so what
// each of them opens counts many times over.
TEST_F(MainRoadTest, AWindowOnCataloguedPicturesKeepsFewFilesOpen) {
  const fs::path folder = picora::test::MakeTempDir("mainroad-files") / "Thirty";
  fs::create_directories(folder);
  MakePictures(folder, 30);
  Open(folder);
  CFileListController* controller = browser->GetFileListController();
  std::pair<int, int> range;
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (controller->GetItemCount(false) != 30 || !FirstScreenReady(range)) return false;
        for (int i = 0; i < 30; ++i)
          if (controller->GetItem(i)->GetAssetId(0) == 0) return false;
        return true;
      },
      60000));
  const std::vector<std::string> open = OpenFiles();
  std::string catalogFiles;
  int ofCatalog = 0;
  for (const std::string& file : open)
    if (file.rfind(catalogFolder, 0) == 0) ++ofCatalog, catalogFiles += file + "\n";
  EXPECT_LT(open.size(), 200u) << ofCatalog << " of the catalog:\n" << catalogFiles;
}

// Whether the red, green over blue, yellow quarters of the orientation fixtures' upright
// picture stand so within `area` of a picture: the middle of each colour's pixels lies left
// of, right of, above or below the others as in the upright picture.
bool UprightIn(const QImage& shot, const QRect& area) {
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
  QPointF middle[4];
  for (int c = 0; c < 4; ++c) {
    double x = 0, y = 0;
    int n = 0;
    for (int py = area.top(); py <= area.bottom(); ++py)
      for (int px = area.left(); px <= area.right(); ++px)
        if (Near(shot.pixel(px, py), colours[c], 48)) x += px, y += py, ++n;
    if (n < 20) return false;
    middle[c] = QPointF(x / n, y / n);
  }
  const QPointF red = middle[0], green = middle[1], blue = middle[2], yellow = middle[3];
  return red.x() < green.x() && blue.x() < yellow.x() && red.y() < blue.y() &&
         green.y() < yellow.y();
}

// The orientation fixtures o1.jpg .. o8.jpg in a folder of their own, with t6.tif: a TIFF
// whose first page is stored on its side with its own tag 6 (ImageMagick, tiffcp, tiffset).
fs::path OrientedFolder() {
  const fs::path folder = picora::test::MakeTempDir("oriented") / "Turned";
  fs::create_directories(folder);
  for (int o = 1; o <= 8; ++o) {
    const std::string name = "o" + std::to_string(o) + ".jpg";
    fs::copy_file(picora::test::DataPath("plugins/orientation/" + name), folder / name);
  }
  fs::copy_file(picora::test::DataPath("plugins/orientation/pages.tif"), folder / "t6.tif");
  return folder;
}

// Photos a camera stored turned or mirrored stand upright in their cells, all eight ways, and
// so does a TIFF page by its own tag: turned once, neither left lying nor turned twice. The
// catalogued size is the upright one.
TEST_F(MainRoadTest, OrientedPhotosStandUprightInTheirCells) {
  Open(OrientedFolder());
  std::pair<int, int> range;
  ASSERT_TRUE(PumpUntil([&] { return FirstScreenReady(range); }, 30000));
  QCoreApplication::processEvents();
  CFileListController* controller = browser->GetFileListController();
  ui::ListCtrl* list = controller->GetListCtrl();
  constexpr int kPictures = 9;
  ASSERT_EQ(controller->GetItemCount(false), kPictures);
  const QImage shot = list->viewport()->grab().toImage();
  for (int i = 0; i < kPictures; ++i) {
    const DirEntryRefCountPtr item = controller->GetItem(i);
    const std::string name = item->GetName();
    imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
    ASSERT_TRUE(thumbnail) << name;
    const int w = thumbnail->dib.GetWidth(), h = thumbnail->dib.GetHeight();
    thumbnail->Release();
    EXPECT_GT(w, h) << name << " is " << w << "x" << h;
    EXPECT_TRUE(UprightIn(shot, ui::ToQRect(list->GetItemRect(i, ui::LVIR_BOUNDS)))) << name;
    int width = 0, height = 0;
    item->ReadRecord([&](const catalog::CDBAssetRec& record) {
      width = record.width;
      height = record.height;
    });
    EXPECT_EQ(width, 64) << name;
    EXPECT_EQ(height, 48) << name;
  }
}

// A catalog made before pages stood upright holds their thumbnails as they were made then:
// the next cataloguing of the folder makes them again.
TEST_F(MainRoadTest, ThumbnailsOfAnOlderCatalogAreMadeAgainWhenTheFolderIsCatalogued) {
  const fs::path folder = OrientedFolder();
  Open(folder);
  std::pair<int, int> range;
  ASSERT_TRUE(PumpUntil([&] { return FirstScreenReady(range); }, 30000));
  Close(browser, hub.get());

  // What an older program stored: another picture, under the JPEG quality it wrote there.
  CDatabaseSession* session = hub->GetDatabase();
  const DirEntryRefCountPtr item = hub->GetItem((folder / "o6.jpg").string());
  const std::int64_t assetId = item ? item->GetAssetId(0) : 0;
  ASSERT_NE(assetId, 0);
  imaging::Dib black;
  black.Create(48, 64, 24, 0);
  auto* picture = new imaging::SharedDib(black);
  std::string bytes;
  ASSERT_TRUE(session->EncodeThumbnail(picture, bytes, CDatabaseSession::kThumbnailFormat));
  picture->Release();
  for (const int definition :
       {CDatabaseSession::kSmallThumbnailDefinition, CDatabaseSession::kLargeThumbnailDefinition}) {
    catalog::CDBThumbnailRec old;
    old.thumbDefnId = definition;
    old.assetId = assetId;
    old.width = 48;
    old.height = 64;
    old.quality = CDatabaseSession::kThumbnailFormat;
    old.SetData(bytes.data(), std::uint32_t(bytes.size()));
    ASSERT_EQ(catalog::DBSetThumbnailInfo(session->GetHandle(), &old), catalog::kClientOk);
  }

  // A new window over the catalog, as a later start opens it.
  DataManager laterHub(catalogFolder);
  app::COptions laterOptions{"Software\\PicoraTest\\MainRoadLater"};
  app::CPicoraColorManager laterColors;
  std::unique_ptr<CBrowser> later = OpenWindow(&laterHub, laterOptions, laterColors, folder);
  ASSERT_TRUE(later);
  const auto remade = [&] {
    catalog::CDBThumbnailRec stored;
    return catalog::DBGetThumbnailInfo(laterHub.GetDatabase()->GetHandle(),
                                       CDatabaseSession::kSmallThumbnailDefinition, assetId,
                                       &stored) == catalog::kClientOk &&
           stored.quality == CDatabaseSession::kStoredThumbnailMark;
  };
  EXPECT_TRUE(PumpUntil(remade, 30000));
  imaging::SharedDib* small = nullptr;
  ASSERT_TRUE(laterHub.GetDatabase()->GetThumbnail(assetId, small, true));
  const QImage upright = imaging::StorageImage(small->dib).mirrored(false, true);
  small->Release();
  EXPECT_GT(upright.width(), upright.height());
  EXPECT_TRUE(UprightIn(upright.convertToFormat(QImage::Format_RGB32), upright.rect()));
  Close(later, &laterHub);
}

}  // namespace
