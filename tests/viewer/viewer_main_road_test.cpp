// The viewer's main road from a real browser window over a real catalog: a double click on a
// thumbnail opens the browser's own viewer on that picture, PageDown and PageUp step through
// the folder, and closing the viewer brings the browser back with the picture last shown
// selected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "double_click.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "model/data_manager.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame.h"
#include "viewer_window_fixture.h"

namespace {

namespace fs = std::filesystem;
using viewer_test::NameOf;
using viewer_test::Near;
using viewer_test::PumpUntil;
using viewer_test::ShownViewer;

// Far apart, so that JPEG's error never confuses two of them.
const QColor kColours[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220),
                           QColor(230, 220, 30)};

class ViewerMainRoadTest : public viewer_test::ViewerWindowFixture {
 protected:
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
  picora::test::DoubleClick(list->viewport(), Qt::LeftButton, centre);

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
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_FALSE(viewer->GetCurrentItem());  // the viewer emptied itself for the next list
  EXPECT_EQ(hub->GetHostWindow(), static_cast<IBrowser*>(browser.get()));
  const int selected = list->GetNextItem(-1, ui::LVNI_SELECTED);
  EXPECT_EQ(selected, IndexOf("a3.jpg"));
  EXPECT_EQ(list->GetNextItem(selected, ui::LVNI_SELECTED), -1);  // it alone
}

// The first picture arrives before the new viewer's frame is laid out: it must still be
// fitted to the image window the frame gives it, centred, and fitted again when the window
// is resized.
TEST_F(ViewerMainRoadTest, FirstPictureIsFittedToTheLaidOutWindowAndAgainOnResize) {
  const fs::path folder = picora::test::MakeTempDir("viewer-fit") / "Big";
  fs::create_directories(folder);
  ASSERT_EQ(std::system(("convert -size 3000x2000 xc:'rgb(230,120,20)' '" +
                         (folder / "big.jpg").string() + "'")
                            .c_str()),
            0);
  OpenBrowser(folder);
  Viewer* viewer = DoubleClick("big.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(Decoded(viewer));
  const auto fitted = [&] {
    QApplication::processEvents();
    const QWidget* area = viewer->GetImageWindow();
    const SIZE zoomed = viewer->GetView()->GetZoomedSize();
    const QRect shown = viewer->GetView()->geometry();
    const bool fits = zoomed.cx <= area->width() && zoomed.cy <= area->height() &&
                      (zoomed.cx >= area->width() - 2 || zoomed.cy >= area->height() - 2);
    const bool centred = std::abs(shown.center().x() - area->rect().center().x()) <= 1 &&
                         std::abs(shown.center().y() - area->rect().center().y()) <= 1;
    return fits && centred;
  };
  EXPECT_TRUE(PumpUntil(fitted, 5000))
      << viewer->GetView()->GetZoomedSize().cx << "x" << viewer->GetView()->GetZoomedSize().cy
      << " in " << viewer->GetImageWindow()->width() << "x" << viewer->GetImageWindow()->height();
  // A picture first decoded for the window before its layout is decoded again for the laid
  // out one: it shows once that decode has painted it.
  EXPECT_TRUE(PumpUntil(
      [&] {
        const QImage shot = viewer->GetImageWindow()->grab().toImage();
        return Near(shot.pixelColor(shot.rect().center()), QColor(230, 120, 20));
      },
      5000));

  viewer->showNormal();
  viewer->resize(640, 420);
  EXPECT_TRUE(PumpUntil(fitted, 5000))
      << viewer->GetView()->GetZoomedSize().cx << "x" << viewer->GetView()->GetZoomedSize().cy
      << " in " << viewer->GetImageWindow()->width() << "x" << viewer->GetImageWindow()->height();
}

// A menu opened with the mouse and closed with Escape may leave the focus where it likes:
// the viewer's keys must step through the pictures all the same.
TEST_F(ViewerMainRoadTest, KeysStillStepAfterAMenuIsClosedWithEscape) {
  OpenBrowser(MakeFolder());
  Viewer* viewer = DoubleClick("a2.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(Decoded(viewer));
  QMenuBar* bar = viewer->GetMenuBar();
  ASSERT_FALSE(bar->actions().isEmpty());
  const QRect file = bar->actionGeometry(bar->actions().first());
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, file.center());
  ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 60000));
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }, 60000));

  struct Step {
    Qt::Key key;
    const char* name;
  };
  for (const Step& step : {Step{Qt::Key_PageDown, "a3.jpg"}, Step{Qt::Key_Home, "a1.jpg"},
                           Step{Qt::Key_End, "a4.jpg"}, Step{Qt::Key_PageUp, "a3.jpg"}}) {
    // Where the window system delivers a key: to the widget that has the focus.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : viewer;
    QTest::keyClick(focus, step.key);
    EXPECT_EQ(NameOf(viewer->GetCurrentItem()), step.name)
        << "focus on " << focus->metaObject()->className();
  }
}

// An empty file is no picture to any decoder, and the viewer's status bar says so rather
// than reporting an inner fault.
TEST_F(ViewerMainRoadTest, EmptyFileIsReportedAsNoPicture) {
  const fs::path folder = MakeFolder();
  picora::test::WriteFile(folder / "a0.jpg", "");
  OpenBrowser(folder);
  Viewer* viewer = DoubleClick("a0.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(PumpUntil([&] { return !viewer->GetView()->IsDecodeThreadRunning(); }, 10000));
  const std::string expected = resources::LoadString(6748);  // the format is not known
  EXPECT_TRUE(
      PumpUntil([&] { return viewer->GetViewerStatusBar()->GetPaneText(3) == expected; }, 5000))
      << viewer->GetViewerStatusBar()->GetPaneText(3);
}

// Photos a camera stored turned or mirrored, all eight ways, stand upright in the viewer:
// the red, green over blue, yellow quarters of the picture where they belong. So does a TIFF
// page stored on its side with its own tag 6 (ImageMagick, tiffcp, tiffset): turned once.
TEST_F(ViewerMainRoadTest, OrientedPhotosStandUpright) {
  const fs::path folder = picora::test::MakeTempDir("viewer-oriented") / "Turned";
  fs::create_directories(folder);
  std::vector<std::string> names;
  for (int o = 1; o <= 8; ++o) {
    names.push_back("o" + std::to_string(o) + ".jpg");
    fs::copy_file(picora::test::DataPath("plugins/orientation/" + names.back()),
                  folder / names.back());
  }
  names.push_back("t6.tif");
  fs::copy_file(picora::test::DataPath("plugins/orientation/pages.tif"), folder / names.back());
  OpenBrowser(folder);
  Viewer* viewer = DoubleClick(names.front());
  ASSERT_TRUE(viewer);
  for (const std::string& name : names) {
    ASSERT_EQ(NameOf(viewer->GetCurrentItem()), name);
    ASSERT_TRUE(Decoded(viewer));
    QApplication::processEvents();
    const QImage shot = viewer->GetView()->grab().toImage();
    const SIZE shown = viewer->GetView()->GetZoomedSize();
    EXPECT_GT(shown.cx, shown.cy) << name;
    const int w = std::min<int>(shot.width(), shown.cx), h = std::min<int>(shot.height(), shown.cy);
    const struct {
      int x, y;
      QColor colour;
    } quarters[] = {{w / 4, h / 4, QColor(255, 0, 0)},
                    {3 * w / 4, h / 4, QColor(0, 255, 0)},
                    {w / 4, 3 * h / 4, QColor(0, 0, 255)},
                    {3 * w / 4, 3 * h / 4, QColor(255, 255, 0)}};
    for (const auto& q : quarters)
      EXPECT_TRUE(Near(shot.pixelColor(q.x, q.y), q.colour))
          << name << " at " << q.x << "," << q.y << ": "
          << shot.pixelColor(q.x, q.y).name().toStdString();
    if (name != names.back()) QTest::keyClick(viewer, Qt::Key_PageDown);
  }
}

}  // namespace
