// The main road of the file list: a folder of 200 JPEGs of distinct solid colours made by
// ImageMagick, items from a real catalog session, the window's real thumbnail cache and the
// list's own fetch thread decoding, shown in thumbnails mode at 1280 x 800. Once the
// thumbnails are in, every fully visible cell shows its own file's colour at its centre.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../model/catalog_hub.h"
#include "app/settings/options.h"
#include "browse/thumbnail_cache_impl.h"
#include "bundled_plugins.h"
#include "controller_doubles.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "test_env.h"
#include "ui/draw.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;

// The colour of file i: 8 x 5 x 5 steps, none near the white of the list's background.
QRgb ColourOf(int i) {
  return qRgb((i % 8) * 30, (i / 8 % 5) * 45, (i / 40) * 45);
}

// The hub of a real catalog with the window's real thumbnail cache.
class RoadHub : public model_test::CatalogHub {
 public:
  using CatalogHub::CatalogHub;
  CThumbnailCache* GetThumbnailCache() override { return &cache; }
  CThumbnailCacheImpl cache{this};
};

class RoadHost : public IBrowser {
 public:
  RoadHost(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }

 private:
  DataManager* hub_;
  app::COptions* options_;
};

class MainRoad : public model_test::CatalogHubTest<RoadHub> {
 protected:
  static void SetUpTestSuite() { picora::test::BundledPlugInsSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { picora::test::BundledPlugInsSuite::TearDownTestSuite(); }

  // One ImageMagick run writes every file: "c000.jpg" ... in name order.
  static bool MakeFolder(const fs::path& folder) {
    std::string command = "convert";
    for (int i = 0; i < kFiles; ++i) {
      char colour[16];
      const QRgb c = ColourOf(i);
      std::snprintf(colour, sizeof colour, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
      command += " -size 160x120 xc:'";
      command += colour;
      command += "'";
    }
    command += " -quality 90 +adjoin '" + (folder / "c%03d.jpg").string() + "'";
    return std::system(command.c_str()) == 0 && fs::exists(folder / "c199.jpg");
  }
};

}  // namespace

TEST_F(MainRoad, EveryVisibleCellShowsItsOwnFilesColour) {
  const fs::path folder = t / "colours";
  fs::create_directories(folder);
  ASSERT_TRUE(MakeFolder(folder));
  CDirRefTable items;
  for (int i = 0; i < kFiles; ++i) {
    char name[24];  // room for any int the format could be given
    std::snprintf(name, sizeof name, "c%03d.jpg", i);
    items.push_back(hub->LookupItem((folder / name).string()));
    ASSERT_TRUE(items.back()) << name;
  }

  app::COptions options(picora::test::MakeTempDir("options").string());
  RoadHost host(hub.get(), &options);
  auto controller = std::make_unique<filelist_test::TestController>(&host);
  ASSERT_TRUE(controller->IsThumbnailsView());
  controller->StoreItems(items);

  auto window = std::make_unique<QWidget>();
  auto* list = new CFileListCtrl(window.get());
  ASSERT_TRUE(list->Create(window.get(), 100, controller.get(), false));
  controller->SetListCtrl(list, list->GetSafeHwnd());
  list->setGeometry(0, 0, 1280, 800);
  window->resize(1280, 800);
  window->show();
  list->ReloadItems(0);

  // The visible cells, then the wait for the fetch thread's WM_THUMBNAIL_READY of each.
  QApplication::processEvents();
  std::vector<int> visible;
  for (int i = 0; i < kFiles; ++i)
    if (list->IsItemVisible(i)) visible.push_back(i);
  ASSERT_GT(visible.size(), 20u);
  ASSERT_LT(visible.size(), std::size_t(kFiles));  // a first screen, not the whole folder
  auto allIn = [&] {
    for (int i : visible) {
      imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      thumbnail->Release();
    }
    return true;
  };
  QElapsedTimer waited;
  waited.start();
  while (!allIn() && waited.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(allIn());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();  // the last redraws

  const QImage image = list->viewport()->grab().toImage();
  constexpr int kTolerance = 12;  // JPEG's error on a flat colour
  int checked = 0;
  for (int i : visible) {
    const RECT cell = list->GetThumbCellRect(i);
    const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    if (!image.rect().contains(centre)) continue;  // a row cut off at the bottom
    ++checked;
    const QColor got = image.pixelColor(centre);
    const QColor want = QColor::fromRgb(ColourOf(i));
    EXPECT_LE(std::abs(got.red() - want.red()), kTolerance) << "item " << i;
    EXPECT_LE(std::abs(got.green() - want.green()), kTolerance) << "item " << i;
    EXPECT_LE(std::abs(got.blue() - want.blue()), kTolerance) << "item " << i;
  }
  EXPECT_GE(checked, 20);
  window.reset();
  controller.reset();
}
