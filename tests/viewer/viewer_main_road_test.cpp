// The viewer's main road from a real browser window over a real catalog: a double click on a
// thumbnail opens the browser's own viewer on that picture, PageDown and PageUp step through
// the folder, and closing the viewer brings the browser back with the picture last shown
// selected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;

// Far apart, so that JPEG's error never confuses two of them.
const QColor kColours[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220),
                           QColor(230, 220, 30)};

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(2);
  }
  return done();
}

bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// The viewer window that is on screen, if any.
Viewer* ShownViewer() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* viewer = dynamic_cast<Viewer*>(window); viewer && viewer->isVisible()) return viewer;
  return nullptr;
}

std::string NameOf(const DirEntryRefCountPtr& item) {
  return item ? fs::path(item->GetPath()).filename().string() : std::string();
}

class ViewerMainRoadTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    viewer::RegisterViewerFactory();
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
  }
  void TearDown() override {
    if (Viewer* viewer = ShownViewer()) viewer->hide();
    if (browser) {
      browser->QuitTotalSizeWorkers();
      if (auto* manager = hub->GetBrowseAndScanManager()) manager->CancelAllJobsAndWait();
      browser.reset();  // takes its own viewer with it
    }
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<Viewer*>(window)) delete window;
    BrowserWindowFixture::TearDown();
  }

  // Four solid-colour JPEGs a1..a4 made by ImageMagick.
  static fs::path MakeFolder() {
    const fs::path folder = picora::test::MakeTempDir("viewer-road") / "Road";
    fs::create_directories(folder);
    for (int i = 0; i < 4; ++i) {
      const QColor c = kColours[i];
      const std::string command = "convert -size 160x120 xc:'rgb(" + std::to_string(c.red()) + "," +
                                  std::to_string(c.green()) + "," + std::to_string(c.blue()) +
                                  ")' '" +
                                  (folder / ("a" + std::to_string(i + 1) + ".jpg")).string() + "'";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    return folder;
  }

  void OpenBrowser(const fs::path& folder) {
    options.GetFileListOptions().Access()->listStyle = 0;  // thumbnails
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 768);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
  }

  CFileListController* Controller() { return browser->GetFileListController(); }
  int IndexOf(const std::string& name) {
    for (int i = 0; i < Controller()->GetItemCount(false); ++i)
      if (NameOf(Controller()->GetItem(i)) == name) return i;
    return -1;
  }

  // The picture the viewer shows, once its decode has ended: the middle of the drawn image.
  static QColor ShownColour(Viewer* viewer) {
    PumpUntil(
        [&] {
          plugins::Image* image = viewer->GetCurrentImage();
          return image && !viewer->GetView()->IsDecodeThreadRunning() && image->IsPageDecoded();
        },
        10000);
    QTest::qWait(10);
    const QImage shot = viewer->GetView()->grab().toImage();
    const SIZE shown = viewer->GetView()->GetZoomedSize();
    return shot.pixelColor(std::min<int>(shot.width(), shown.cx) / 2,
                           std::min<int>(shot.height(), shown.cy) / 2);
  }

  app::COptions options{"Software\\PicoraTest\\ViewerMainRoad"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(ViewerMainRoadTest, DoubleClickViewsStepsAndClosingSelectsTheLastShownPicture) {
  OpenBrowser(MakeFolder());
  ASSERT_TRUE(
      PumpUntil([&] { return Controller() && Controller()->GetItemCount(false) == 4; }, 20000));
  ui::ListCtrl* list = Controller()->GetListCtrl();
  const int second = IndexOf("a2.jpg");
  ASSERT_GE(second, 0);
  ASSERT_TRUE(list->EnsureVisible(second, false));
  const RECT cell = list->GetItemRect(second, ui::LVIR_ICON);
  const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);

  ASSERT_TRUE(PumpUntil([] { return ShownViewer() != nullptr; }, 10000))
      << "the double click opened no viewer";
  Viewer* viewer = ShownViewer();
  EXPECT_FALSE(browser->isVisible());  // the browser steps aside while its viewer shows
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "a2.jpg");
  EXPECT_TRUE(Near(ShownColour(viewer), kColours[1])) << ShownColour(viewer).name().toStdString();

  struct Step {
    Qt::Key key;
    const char* name;
    int colour;
  };
  for (const Step& step : {Step{Qt::Key_PageDown, "a3.jpg", 2}, Step{Qt::Key_PageUp, "a2.jpg", 1},
                           Step{Qt::Key_PageDown, "a3.jpg", 2}}) {
    QTest::keyClick(viewer, step.key);
    EXPECT_EQ(NameOf(viewer->GetCurrentItem()), step.name);
    EXPECT_TRUE(Near(ShownColour(viewer), kColours[step.colour])) << step.name;
  }

  // Closing hands the screen back: the browser shows with the picture last seen selected.
  viewer->close();
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 5000));
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_FALSE(viewer->GetCurrentItem());  // the viewer emptied itself for the next list
  EXPECT_EQ(hub->GetHostWindow(), static_cast<IBrowser*>(browser.get()));
  const int selected = list->GetNextItem(-1, ui::LVNI_SELECTED);
  EXPECT_EQ(selected, IndexOf("a3.jpg"));
  EXPECT_EQ(list->GetNextItem(selected, ui::LVNI_SELECTED), -1);  // it alone
}

}  // namespace
