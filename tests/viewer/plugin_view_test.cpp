// The plug-in view with a real plug-in: the test video decoder, built with a view widget of
// its own under the media plug-in's file name. Alone: which files it would show, the result
// codes of a show, the widget a failed show must not leave behind, the media plug-in's
// messages in order, keys offered to the plug-in first. In a real viewer: a video takes the
// image window's place, turns the commands that need a picture off, and gives the place
// back to the next picture; the plug-in's double click reaches the image window.
#include "plugins/view/plugin_view.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <string>

#include "double_click.h"
#include "plugins/view/plugin_view_events.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using plugins::CPlugInView;

// Each test gets its own fixture object and so its own folder, while the media decoder is
// registered once for the whole suite. The helpers write the input files and read back what the
// plug-in's widget recorded about itself.
class PlugInViewTest : public ViewerWindowFixture {
 protected:
  // The base set-up goes first because the registration below goes through the suite's shared
  // plug-in manager.
  static void SetUpTestSuite() {
    ViewerWindowFixture::SetUpTestSuite();
    ASSERT_TRUE(picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(
        plugins::kDecoder, PICORA_VIEWER_MEDIA_VIEW));
  }
  fs::path Video(const std::string& name) {
    const fs::path file = folder_ / name;
    // The length is passed explicitly: the four characters VID1 and two more bytes make the whole
    // six-byte file.
    picora::test::WriteFile(file, std::string("VID1\x10\x0c", 6));
    return file;
  }
  fs::path Picture(const std::string& name) {
    const fs::path file = folder_ / name;
    // ImageMagick takes the output format from the extension in `name`. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(Convert("-size 40x30 xc:'rgb(200,40,40)' '" + file.string() + "'"));
    return file;
  }
  // Gives the first match among all descendants, or null. A replaced widget still waiting for its
  // deferred delete can match too, so tests call DeleteLater() before looking for the new one.
  static QWidget* MediaWidget(QWidget* host) { return host->findChild<QWidget*>("TestMediaView"); }
  static QStringList Log(QWidget* media) { return media->property("viewLog").toStringList(); }
  // Plain event processing does not reliably deliver deferred deletes, so they are sent
  // explicitly; the second call then handles whatever the deletions posted.
  static void DeleteLater() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // The path is captured by value, so the callback stays valid after the argument is gone.
  // Answering true means a local path was given; the failing case below passes a callback that
  // answers false.
  static std::function<bool(std::string&)> PathOf(const fs::path& file) {
    return [file](std::string& out) {
      out = file.string();
      return true;
    };
  }

  fs::path folder_ = picora::test::MakeTempDir("plugin-view");
};

// None of these files is ever written, so the answer has to come from the name and the two flags
// alone.
TEST_F(PlugInViewTest, ItWouldShowOnlyFilesOfAFormatWithTheViewFlag) {
  QWidget host;
  CPlugInView viewer(0, &host), preview(1, &host);
  struct Case {
    const char* what;
    // A reference, because a widget cannot be copied; both views outlive the table.
    const CPlugInView& view;
    std::string name;
    bool folder, previewAllowed;
    int expected;
  } cases[] = {
      {"a video", viewer, "clip.vid", false, false, 1},
      {"a folder named like one", viewer, "clip.vid", true, false, 0},
      {"a JPEG: its decoder draws no view", viewer, "photo.jpg", false, false, 0},
      {"a file no decoder reads", viewer, "notes.txt", false, false, 0},
      {"the preview pane without media previews", preview, "clip.vid", false, false, 0},
      {"the preview pane with them", preview, "clip.vid", false, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.view.CanShow(c.name, c.folder, c.previewAllowed), c.expected) << c.what;
}

TEST_F(PlugInViewTest, AShowAnswersItsCodeAndAFailedOneKeepsTheViewBefore) {
  QWidget host;
  host.resize(320, 240);
  CPlugInView view(0, &host);
  view.resize(320, 240);
  const fs::path clip = Video("clip.vid");
  const fs::path photo = Picture("photo.png");
  plugins::Image clipImage(clip.string().c_str());
  plugins::Image photoImage(photo.string().c_str());
  // The view is handed an opaque shared pointer, so an int is enough; the later comparison with
  // GetItem() is by pointer, not by the number.
  auto item = std::make_shared<int>(1);

  // Each refused call has one thing wrong: no item, then no image, then an image whose decoder has
  // no view. That ties every code to its own cause, and none of the three may create a widget.
  EXPECT_EQ(view.Show(nullptr, &clipImage, PathOf(clip)), CPlugInView::kNoItem);
  EXPECT_EQ(view.Show(item, nullptr, PathOf(clip)), CPlugInView::kNoDecoder);
  EXPECT_EQ(view.Show(item, &photoImage, PathOf(photo)), CPlugInView::kNoViewFlag);
  EXPECT_EQ(MediaWidget(&view), nullptr);

  ASSERT_EQ(view.Show(item, &clipImage, PathOf(clip)), 0);
  // The QPointer turns null when the widget is destroyed, so the checks below can ask whether it
  // still lives without touching freed memory.
  QPointer<QWidget> shown = MediaWidget(&view);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->property("viewPath").toString().toStdString(), clip.string());
  EXPECT_EQ(shown->geometry(), view.rect());
  EXPECT_TRUE(view.HoldsItem());

  // No file on disk for the next item: the widget made for it goes at once, the one before
  // stays with its item.
  auto other = std::make_shared<int>(2);
  EXPECT_EQ(view.Show(other, &clipImage, [](std::string&) { return false; }),
            CPlugInView::kNoLocalPath);
  // A widget dropped by the failed show may still be waiting for deletion; without this step the
  // count below could find two.
  DeleteLater();
  EXPECT_EQ(view.findChildren<QWidget*>("TestMediaView").size(), 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(view.GetItem(), item);

  view.Clear();
  DeleteLater();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(view.HoldsItem());
}

TEST_F(PlugInViewTest, TheMediaPlugInHearsItsModeTheRefreshThenTheFileAndTheLayout) {
  QWidget host;
  CPlugInView viewer(0, &host), preview(1, &host);
  const fs::path clip = Video("clip.vid");
  plugins::Image image(clip.string().c_str());
  viewer.SetUpdatePending();
  ASSERT_EQ(viewer.Show(std::make_shared<int>(1), &image, PathOf(clip)), 0);
  // 207 stands between 205 and 1 only because an update was pending before the show; the second
  // show logs the same sequence without it.
  EXPECT_EQ(Log(MediaWidget(&viewer)), QStringList({"205", "207", "1", "2", "3"}));
  // Once asked, the refresh is not asked again.
  ASSERT_EQ(viewer.Show(std::make_shared<int>(2), &image, PathOf(clip)), 0);
  // The first show's widget has to be gone before the log is read, or MediaWidget() could return
  // the old one with its 207.
  DeleteLater();
  EXPECT_EQ(Log(MediaWidget(&viewer)), QStringList({"205", "1", "2", "3"}));
  ASSERT_EQ(preview.Show(std::make_shared<int>(3), &image, PathOf(clip)), 0);
  EXPECT_EQ(Log(MediaWidget(&preview)).first(), "205");

  // The event is handed straight to PreTranslate, so no focus or visible window is needed. The
  // same key is taken while a plug-in is shown and refused after Clear().
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  EXPECT_TRUE(viewer.PreTranslate(&key));
  viewer.Clear();
  EXPECT_FALSE(viewer.PreTranslate(&key));
}

// ---------------------------------------------------------------- in the viewer

class DoubleClickSpy : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) ++count;
    // False lets the event travel on, so the spy counts without changing what the image window
    // receives.
    return false;
  }
  int count = 0;
};

TEST_F(PlugInViewTest, AVideoTakesTheImageWindowsPlaceUntilThePictureAfterIt) {
  Viewer* viewer = MakeViewer(640, 480);
  ASSERT_TRUE(viewer->SetItems(Items({Video("clip.vid"), Picture("after.png")}), 0, false, true));
  // isVisible() is true only when all ancestors are shown too, so the checks below need the viewer
  // itself on screen.
  viewer->show();
  QApplication::processEvents();
  ASSERT_TRUE(viewer->IsPlugInViewActive());
  plugins::CPlugInView* view = viewer->GetPlugInView();
  QWidget* media = MediaWidget(view);
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(viewer->GetView()->isVisible());
  // The view's geometry is in its parent's coordinates, so equality with the image window's own
  // rectangle means it covers that window completely.
  EXPECT_EQ(view->geometry(), viewer->GetImageWindow()->rect());
  for (UINT id : {viewer::VIEWER_ZOOM_IN, viewer::VIEWER_ZOOM_AUTO, viewer::VIEWER_VIEW_HISTOGRAM,
                  viewer::VIEWER_VIEW_MAGNIFYINGGLASS})
    EXPECT_FALSE(Enabled(viewer, id)) << id;

  DoubleClickSpy spy;
  viewer->GetImageWindow()->installEventFilter(&spy);
  // The click is sent to the plug-in's widget while the spy watches the image window, so a count
  // of one shows it was passed on, and passed on once.
  picora::test::DoubleClick(media, Qt::LeftButton, QPoint());
  QApplication::processEvents();
  EXPECT_EQ(spy.count, 1);
  viewer->GetImageWindow()->removeEventFilter(&spy);

  QPointer<QWidget> gone = media;
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  // Without delivering the deferred deletes, `gone` could still point to a widget that is only
  // scheduled for deletion.
  DeleteLater();
  EXPECT_FALSE(viewer->IsPlugInViewActive());
  EXPECT_FALSE(gone);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(viewer->GetView()->isVisible());
  EXPECT_TRUE(Enabled(viewer, viewer::VIEWER_ZOOM_IN));
}

TEST_F(PlugInViewTest, NothingIsReadAheadForAVideo) {
  Viewer* viewer = MakeViewer(640, 480);
  ASSERT_TRUE(viewer->SetItems(Items({Picture("before.png"), Video("clip.vid")}), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  // The picture is current and the video is next, so after an idle step the read-ahead slot would
  // be filled if videos were read ahead.
  EXPECT_TRUE(viewer->GetItemState().ahead.IsEmpty());
  EXPECT_FALSE(viewer->IsPlugInViewActive());
}

}  // namespace
