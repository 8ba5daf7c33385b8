// The viewer's decode-ahead cache in real windows over real pictures: the next picture is
// decoded in idle passes at the size it will be shown at and a step lands on it without a
// decode, a step back shows the picture just left, the ends of the list and the random order
// are read ahead as a step will need them, the options switch the cache off, failures show
// on the step, and the idle slices keep out of modal dialogs and hidden windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/format_helpers.h"
#include "panes/status_bar.h"
#include "plugins/fit_size.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_navigation.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;

const QColor kColours[] = {QColor(220, 30, 30),  QColor(30, 200, 40),  QColor(30, 40, 220),
                           QColor(230, 220, 30), QColor(200, 40, 210), QColor(40, 210, 220)};

// `count` solid-colour JPEGs p1.. of the given size in a new folder.
std::vector<fs::path> MakePictures(const std::string& hint, int count, int width, int height) {
  const fs::path folder = picora::test::MakeTempDir(hint) / "Pictures";
  fs::create_directories(folder);
  std::vector<fs::path> files;
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder / ("p" + std::to_string(i + 1) + ".jpg");
    EXPECT_TRUE(Convert("-size " + std::to_string(width) + "x" + std::to_string(height) +
                        " xc:" + Rgb(kColours[i % 6]) + " '" + file.string() + "'"));
    files.push_back(file);
  }
  return files;
}

class ViewerReadAheadTest : public ViewerWindowFixture {
 protected:
  static int CurrentIndex(Viewer* viewer) { return viewer->GetItemState().current; }
  static const viewer::CachedImage& Ahead(Viewer* viewer) { return viewer->GetItemState().ahead; }
  static const viewer::CachedImage& Behind(Viewer* viewer) { return viewer->GetItemState().behind; }
  // The picture read ahead, its decode begun: the view's notice of the current picture's end
  // begins it, or the next idle pass where the view's thread was still winding down then.
  static plugins::Image* BegunAhead(Viewer* viewer) {
    // The current picture decodes first: the view's thread may be at it again.
    EXPECT_TRUE(Decoded(viewer));
    plugins::Image* ahead = Ahead(viewer).image.get();
    if (ahead && !ahead->IsDecoding() && !viewer::IsPageComplete(ahead)) {
      // That pass decodes one band only: a clock past the pass's time budget at every look.
      DWORD clock = 0;
      viewer->SetTickSourceForTest([&clock] { return clock += 1000; });
      viewer->OnIdle(0);
      viewer->SetTickSourceForTest(nullptr);
    }
    EXPECT_TRUE(ahead && ahead->IsDecoding() && !viewer::IsPageComplete(ahead))
        << (!ahead                ? "nothing is read ahead"
            : ahead->IsDecoding() ? "complete already"
                                  : "not begun");
    return ahead && ahead->IsDecoding() ? ahead : nullptr;
  }
  // The size the ahead picture must have been decoded at: its page fitted into the box.
  static plugins::FittedSize FitSizeOf(Viewer* viewer, plugins::Image& image) {
    const SIZE box = viewer->GetAutoSizeFitBox();
    return plugins::FitSize(box.cx, box.cy, image.GetWidth(), image.GetHeight());
  }
};

// ---------------------------------------------------------------- stepping

TEST_F(ViewerReadAheadTest, EachStepLandsOnThePictureDecodedAheadAtTheFitSize) {
  const std::vector<fs::path> files = MakePictures("read-ahead", 6, 1600, 1200);
  SetViewerOption(&app::CViewerOptions::ssWrap, 0);
  OpenBrowser(files[0].parent_path());
  Viewer* viewer = DoubleClick("p1.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_EQ(viewer->GetItemState().Count(), 6);
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_TRUE(Decoded(viewer));
    Idle(viewer);
    // After the idle passes the next picture is in, at the size it will be shown at.
    const viewer::CachedImage& ahead = Ahead(viewer);
    ASSERT_EQ(ahead.index, CurrentIndex(viewer) + 1);
    ASSERT_TRUE(ahead.image);
    EXPECT_TRUE(viewer::IsPageComplete(ahead.image.get()));
    const plugins::FittedSize fitted = FitSizeOf(viewer, *ahead.image);
    EXPECT_EQ(ahead.image->GetDecodedWidth(), fitted.width);
    EXPECT_EQ(ahead.image->GetDecodedHeight(), fitted.height);
    EXPECT_LT(fitted.width, 1600);

    // The step shows it as it is: the only decode begun is the next picture's.
    const plugins::Image* expected = ahead.image.get();
    const std::uint64_t before = plugins::Image::DecodesBegun();
    QTest::keyClick(viewer, Qt::Key_PageDown);
    EXPECT_EQ(viewer->GetCurrentImage(), expected);
    EXPECT_FALSE(viewer->GetView()->IsDecodeThreadRunning());
    EXPECT_EQ(plugins::Image::DecodesBegun() - before, Ahead(viewer).image ? 1u : 0u);
    EXPECT_TRUE(Near(ViewColour(viewer, viewer->GetView()->rect().center()),
                     kColours[CurrentIndex(viewer)]));
  }
  // At the last picture, without wrap, the one before it is read ahead.
  ASSERT_EQ(CurrentIndex(viewer), 5);
  Idle(viewer);
  EXPECT_EQ(Ahead(viewer).index, 4);

  // Back one step: the picture just left comes back without a decode of its own.
  const viewer::CachedImage& behind = Behind(viewer);
  ASSERT_EQ(behind.index, 4);
  const plugins::Image* left = behind.image.get();
  const std::uint64_t before = plugins::Image::DecodesBegun();
  QTest::keyClick(viewer, Qt::Key_PageUp);
  EXPECT_EQ(CurrentIndex(viewer), 4);
  EXPECT_EQ(viewer->GetCurrentImage(), left);
  EXPECT_TRUE(viewer::IsPageComplete(viewer->GetCurrentImage()));
  EXPECT_FALSE(viewer->GetView()->IsDecodeThreadRunning());
  // Only the picture before it starts decoding ahead (the step goes backwards now).
  EXPECT_EQ(plugins::Image::DecodesBegun() - before, 1u);
  EXPECT_EQ(Ahead(viewer).index, 3);
  EXPECT_TRUE(Near(ViewColour(viewer, viewer->GetView()->rect().center()), kColours[4]));
}

// The picture read ahead is decoded into the box the view decodes a shown picture into at
// its fit zoom (the page's size times the factor, rounded), not the fit box itself: for a box
// of odd height a 3:2 picture fits 1505 pixels wide where the zoom gives 1504, and the picture
// read ahead would be shown a hair scaled. Each window size and fit mode of the table steps
// onto a picture that is the one a decode at the shown zoom gives, with no decode of its own.
TEST_F(ViewerReadAheadTest, ThePictureReadAheadHasTheSizeTheShownZoomDecodesTo) {
  const std::vector<fs::path> files = MakePictures("read-ahead-rounding", 3, 1200, 800);
  SetViewerOption(&app::CViewerOptions::autoSizeWindow, 0);
  SetViewerOption(&app::CViewerOptions::ssWrap, 0);
  struct Case {
    int mode, width, height;
  };
  std::vector<Case> cases = {{viewer::kZoomFitImage, 800, 600},
                             {viewer::kZoomFitImage, 1000, 707},
                             {viewer::kZoomFitWidth, 777, 999},
                             {viewer::kZoomFitHeight, 900, 403}};
  // And a window whose box height is one where the two roundings part: the window's frame
  // and bars measured on a first window, the height sought among the heights of a box.
  SetViewerOption(&app::CViewerOptions::zoomMode, viewer::kZoomFitImage);
  const auto sized = [&](int width, int height) {
    // The first display places the window (maximised on the small screen off screen): the
    // size is set after it, and the list shown again in the window of that size.
    Viewer* viewer = MakeViewer(width, height);
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    viewer->showNormal();
    viewer->resize(width, height);
    QApplication::processEvents();
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    return viewer;
  };
  Viewer* probe = sized(1000, 700);
  const SIZE probed = probe->GetAutoSizeFitBox();
  probe->hide();
  int parting = 0;
  for (int height = 500; height < 700 && parting == 0; ++height) {
    const SIZE zoomed = plugins::ImageView::DecodeBoxAtZoom(1200, 800, height / 800.0);
    if (plugins::FitSize(zoomed.cx, zoomed.cy, 1200, 800) !=
        plugins::FitSize(2000, height, 1200, 800))
      parting = height;
  }
  ASSERT_GT(parting, 0);
  cases.push_back(
      {viewer::kZoomFitImage, 1000 - probed.cx + parting * 3 / 2 + 100, 700 - probed.cy + parting});
  int boxFitDiffers = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    SetViewerOption(&app::CViewerOptions::zoomMode, c.mode);
    Viewer* viewer = sized(c.width, c.height);
    Idle(viewer);
    const viewer::CachedImage& ahead = Ahead(viewer);
    ASSERT_EQ(ahead.index, 1);
    ASSERT_TRUE(ahead.image && viewer::IsPageComplete(ahead.image.get()));
    const plugins::FittedSize decodedAhead{ahead.image->GetDecodedWidth(),
                                           ahead.image->GetDecodedHeight()};
    boxFitDiffers += decodedAhead != FitSizeOf(viewer, *ahead.image);
    const plugins::Image* expected = ahead.image.get();
    const std::uint64_t before = plugins::Image::DecodesBegun();
    viewer->SendCommand(NEXTIMAGE);
    ASSERT_EQ(viewer->GetCurrentImage(), expected);
    EXPECT_FALSE(viewer->GetView()->IsDecodeThreadRunning());
    // Only the picture after it begins decoding.
    EXPECT_EQ(plugins::Image::DecodesBegun() - before, 1u);
    const SIZE box = plugins::ImageView::DecodeBoxAtZoom(1200, 800, viewer->GetView()->GetZoom());
    EXPECT_EQ(decodedAhead, plugins::FitSize(box.cx, box.cy, 1200, 800));
    EXPECT_LT(decodedAhead.width, 1200);
    viewer->hide();
  }
  // The table holds sizes where fitting the box itself would have given another size.
  EXPECT_GT(boxFitDiffers, 0);
}

TEST_F(ViewerReadAheadTest, TheRandomOrderIsReadAheadInItsOrder) {
  const std::vector<fs::path> files = MakePictures("read-ahead-random", 6, 64, 48);
  SetViewerOption(&app::CViewerOptions::ssSequenceMode, 2);
  SetViewerOption(&app::CViewerOptions::ssFlipDelay, 1000000);
  Viewer* viewer = MakeViewer();
  viewer->SetRandomSeedForTest(11);
  ASSERT_TRUE(viewer->SetItems(Items(files), 2, false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->SendCommand(VIEWER_TOOLS_STOPRESUME);
  ASSERT_TRUE(viewer->IsSlideShowRunning());
  for (int step = 0; step < 4; ++step) {
    const viewer::ViewerItemState& state = viewer->GetItemState();
    const int position = state.RandomPosition();
    ASSERT_GE(position, 0);
    Idle(viewer);
    const int next = state.random.sequence[position + 1];
    EXPECT_EQ(Ahead(viewer).index, next) << "position " << position;
    const plugins::Image* ahead = Ahead(viewer).image.get();
    viewer->SendCommand(VIEWER_VIEW_SSNEXT);
    EXPECT_EQ(CurrentIndex(viewer), next);
    EXPECT_EQ(viewer->GetCurrentImage(), ahead);
  }
}

TEST_F(ViewerReadAheadTest, ANewListIsReadAheadForwards) {
  const std::vector<fs::path> files = MakePictures("read-ahead-new-list", 3, 64, 48);
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->SendCommand(VIEWER_VIEW_LAST);  // the steps go backwards from here
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  EXPECT_EQ(Ahead(viewer).index, 1);
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  EXPECT_EQ(Ahead(viewer).index, 1);
  EXPECT_TRUE(viewer::IsPageComplete(Ahead(viewer).image.get()));
}

TEST_F(ViewerReadAheadTest, WithBothOptionsOffNothingIsKept) {
  const std::vector<fs::path> files = MakePictures("read-ahead-off", 4, 64, 48);
  SetViewerOption(&app::CViewerOptions::ssReadAhead, 0);
  SetViewerOption(&app::CViewerOptions::ssCacheBehind, 0);
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  for (int step = 0; step < 2; ++step) {
    ASSERT_TRUE(Decoded(viewer));
    Idle(viewer);
    EXPECT_TRUE(Ahead(viewer).IsEmpty());
    EXPECT_TRUE(Behind(viewer).IsEmpty());
    viewer->SendCommand(NEXTIMAGE);
  }
  // A step back decodes the picture again.
  ASSERT_TRUE(Decoded(viewer));
  const std::uint64_t before = plugins::Image::DecodesBegun();
  viewer->SendCommand(PREVIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_EQ(plugins::Image::DecodesBegun() - before, 1u);
  EXPECT_TRUE(Behind(viewer).IsEmpty());
}

// ---------------------------------------------------------------- failures

TEST_F(ViewerReadAheadTest, ABrokenOrVanishedAheadFileShowsItsErrorOnTheStep) {
  std::vector<fs::path> files = MakePictures("read-ahead-broken", 3, 64, 48);
  picora::test::WriteFile(files[1], std::string(4000, 'x'));  // no picture at all
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  // A file no decoder reads is never decoded ahead.
  const viewer::CachedImage& ahead = Ahead(viewer);
  EXPECT_TRUE(ahead.IsEmpty() || !ahead.image || ahead.image->GetLastError() != plugins::kImageOk);
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  ASSERT_TRUE(viewer->GetCurrentImage());
  std::string error = viewer->GetCurrentImage()->GetErrorText();
  EXPECT_FALSE(error.empty());
  foundation::CutAtCharBoundary(error, 80);
  EXPECT_TRUE(
      PumpUntil([&] { return viewer->GetViewerStatusBar()->GetPaneText(3) == error; }, 5000))
      << viewer->GetViewerStatusBar()->GetPaneText(3);

  // The next file was opened ahead and then went: the step reports it.
  Idle(viewer);
  ASSERT_EQ(Ahead(viewer).index, 2);
  fs::remove(files[2]);
  boxes.clear();
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(1511));
  EXPECT_EQ(viewer->GetCurrentImage(), nullptr);
}

// ---------------------------------------------------------------- idle slices

TEST_F(ViewerReadAheadTest, SlicesWaitForModalDialogsAndEndWithTheViewersList) {
  const std::vector<fs::path> files = MakePictures("read-ahead-slices", 3, 1200, 900);
  Viewer* viewer = MakeViewer();
  viewer->show();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  // The current picture is in: the next one's decode has begun.
  plugins::Image* ahead = BegunAhead(viewer);
  ASSERT_TRUE(ahead);
  const int begun = ahead->GetDecodeProgress();
  {
    QDialog modal(viewer);
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QApplication::activeModalWidget());
    EXPECT_FALSE(viewer->OnIdle(0));
    EXPECT_EQ(ahead->GetDecodeProgress(), begun);
  }
  viewer->hide();
  EXPECT_FALSE(viewer->OnIdle(0));
  EXPECT_EQ(ahead->GetDecodeProgress(), begun);
  // Shown again, the window may decode its own picture first; then the slices go on.
  viewer->show();
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  EXPECT_TRUE(viewer::IsPageComplete(ahead));
  // Emptying the viewer takes the entry and its decode with it.
  viewer->ClearItems();
  EXPECT_TRUE(Ahead(viewer).IsEmpty());
  EXPECT_FALSE(viewer->OnIdle(1));
}

TEST_F(ViewerReadAheadTest, AWaitingSlideShowFlipsAsSoonAsTheAheadPictureIsIn) {
  const std::vector<fs::path> files = MakePictures("read-ahead-flip", 3, 1200, 900);
  SetViewerOption(&app::CViewerOptions::ssFlipDelay, 1);
  SetViewerOption(&app::CViewerOptions::autoFlipReady, 1);
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  viewer->SendCommand(VIEWER_TOOLS_STOPRESUME);
  const plugins::Image* ahead = BegunAhead(viewer);
  ASSERT_TRUE(ahead);
  // The timer comes while the next picture is still decoding: the flip waits for it.
  QTest::qWait(50);
  EXPECT_EQ(CurrentIndex(viewer), 0);
  // The idle passes complete it, and the flip follows at once.
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  EXPECT_EQ(CurrentIndex(viewer), 1);
  EXPECT_EQ(viewer->GetCurrentImage(), ahead);
  viewer->StopSlideShow();
}

TEST_F(ViewerReadAheadTest, FullResolutionDecodesAReducedPageAtItsOwnSize) {
  const std::vector<fs::path> files = MakePictures("read-ahead-full", 2, 1600, 1200);
  Viewer* viewer = MakeViewer(640, 480);
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  Idle(viewer);
  // The picture read ahead was decoded for the window; the shown one too.
  for (plugins::Image* image : {Ahead(viewer).image.get(), viewer->GetCurrentImage()}) {
    ASSERT_TRUE(image);
    ASSERT_LT(image->GetDecodedWidth(), 1600);
    EXPECT_TRUE(viewer->EnsureFullResolution(*image, -1, false, false));
    EXPECT_EQ(image->GetDecodedWidth(), 1600);
    EXPECT_EQ(image->GetDecodedHeight(), 1200);
    EXPECT_TRUE(image->IsPageDecoded());
    // Asked again, nothing more is decoded.
    const std::uint64_t before = plugins::Image::DecodesBegun();
    EXPECT_TRUE(viewer->EnsureFullResolution(*image, -1, true, false));
    EXPECT_EQ(plugins::Image::DecodesBegun(), before);
  }
  EXPECT_EQ(viewer->GetView()->GetZoomPercent(),
            int(std::lround(viewer->GetView()->GetZoom() * 100)));
}

}  // namespace
