// The bundled media plug-in over real files made by ffmpeg: which files it claims and the
// picture it hands out for them (a video's first frame, a card for a sound), hostile bytes
// under a media name, and in a real viewer a video that plays in the plug-in's player, whose
// keys reach the player before the viewer's accelerators.
#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QPointer>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "app/settings/viewer_options.h"
#include "imaging/dib.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/view/plugin_view.h"
#include "viewer/viewer_display_modes.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;

bool Ffmpeg(const std::string& args) {
  return std::system(("ffmpeg -v error -y " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// A media file's first use may wait for the media framework to scan its plug-ins.
constexpr int kMediaWait = 20000;

class MediaPlugIn : public ViewerWindowFixture {
 protected:
  static void SetUpTestSuite() {
    ViewerWindowFixture::SetUpTestSuite();
    folder = new fs::path(picora::test::MakeTempDir("media-plugin"));
    const std::string red = "-f lavfi -i color=c=red:size=160x120:rate=25:duration=2 ";
    made = Ffmpeg(red + "-c:v mpeg4 '" + Path("red.mp4") + "'") &&
           Ffmpeg(red + "-c:v mpeg4 '" + Path("red.avi") + "'") &&
           Ffmpeg(red + "-c:v libvpx '" + Path("red.webm") + "'") &&
           Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 '" + Path("tone.flac") + "'") &&
           Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 '" + Path("tone.ogg") + "'");
    std::mt19937 random(5);
    std::ofstream noise(Path("noise.mp4"), std::ios::binary);
    for (int i = 0; i < 20000; ++i) noise.put(char(random()));
    // An MP4 cut off after its first bytes: a container that starts well and has no frames.
    std::ifstream whole(Path("red.mp4"), std::ios::binary);
    std::string head(64, '\0');
    whole.read(head.data(), 64);
    std::ofstream(Path("cut.mp4"), std::ios::binary) << head;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*folder, ec);
    delete folder;
    ViewerWindowFixture::TearDownTestSuite();
  }
  static std::string Path(const std::string& name) { return (*folder / name).string(); }
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    ASSERT_TRUE(made) << "ffmpeg made no test media";
  }

  static inline fs::path* folder = nullptr;
  static inline bool made = false;
};

TEST_F(MediaPlugIn, ItClaimsVideosAndSoundsAndHandsOutTheirPicture) {
  struct Case {
    const char* name;
    bool opens;
    int width, height;
    bool redFrame;
  } cases[] = {
      {"red.mp4", true, 160, 120, true},   {"red.avi", true, 160, 120, true},
      {"red.webm", true, 160, 120, true},  {"tone.flac", true, 320, 240, false},
      {"tone.ogg", true, 320, 240, false}, {"noise.mp4", false, 0, 0, false},
      {"cut.mp4", true, 320, 240, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugins::Image image(Path(c.name).c_str());
    if (!c.opens) {
      EXPECT_EQ(image.GetWidth(), 0);
      continue;
    }
    // Moving pictures and sounds are never still images, whatever picture they hand out.
    EXPECT_FALSE(plugins::IsStillImageFile(Path(c.name)));
    EXPECT_TRUE(plugins::CPlugInView::FormatShowsInView(c.name));
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    plugins::DecodeParams params;
    ASSERT_TRUE(image.DecodePage(params)) << image.GetLastError();
    ASSERT_NE(image.GetPageBitmap(0), nullptr);
    imaging::Dib dib;
    dib.AttachBitmap(image.GetPageBitmap(0), 0);
    BYTE bgr[3];
    dib.GetPixelColor(c.width / 2, c.height / 2, bgr);
    const QColor centre(bgr[2], bgr[1], bgr[0]);
    if (c.redFrame)
      EXPECT_TRUE(Near(centre, QColor(254, 0, 0))) << Rgb(centre);
    else
      EXPECT_FALSE(Near(centre, QColor(254, 0, 0))) << Rgb(centre);
  }
}

TEST_F(MediaPlugIn, AVideoPlaysInTheViewerAndTheSpaceKeyPausesItFirst) {
  Viewer* viewer = MakeViewer(640, 480);
  const fs::path after = *folder / "after.png";
  ASSERT_TRUE(Convert("-size 40x30 xc:blue '" + after.string() + "'"));
  ASSERT_TRUE(viewer->SetItems(Items({Path("red.mp4"), after}), 0, false, true));
  viewer->show();
  ASSERT_TRUE(PumpUntil([&] { return viewer->IsPlugInViewActive(); }, kMediaWait));
  QWidget* media = viewer->GetPlugInView()->findChild<QWidget*>("MediaView");
  ASSERT_NE(media, nullptr);
  auto* player = media->findChild<QMediaPlayer*>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return player->playbackState() == QMediaPlayer::PlayingState && player->position() > 0;
      },
      kMediaWait))
      << "state " << int(player->playbackState()) << " error "
      << player->errorString().toStdString();
  EXPECT_EQ(player->source().toLocalFile().toStdString(), Path("red.mp4"));

  // Space is the viewer's next-picture key; the player takes it first and pauses.
  viewer->activateWindow();
  viewer->setFocus();
  QTest::keyClick(viewer, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "red.mp4");
  EXPECT_TRUE(viewer->IsPlugInViewActive());
}

// The viewer sized to its item leaves the player's controls their room under a video.
TEST_F(MediaPlugIn, AnAutoSizedViewerAddsThePlayersControlsUnderAVideo) {
  SetViewerOption(&app::CViewerOptions::autoCenterWindow, 0);
  const std::string clip = Path("grey.mp4"), still = Path("grey.png");
  ASSERT_TRUE(
      Ffmpeg("-f lavfi -i color=c=gray:size=320x240:rate=25:duration=1 -c:v mpeg4 '" + clip + "'"));
  ASSERT_TRUE(Convert("-size 320x240 xc:gray '" + still + "'"));
  const auto sizedHeight = [&](const std::string& file, bool media) {
    Viewer* viewer = MakeViewer(640, 480);
    EXPECT_TRUE(viewer->SetItems(Items({file}), 0, false, true));
    viewer->show();
    if (media)
      EXPECT_TRUE(PumpUntil([&] { return viewer->IsPlugInViewActive(); }, kMediaWait));
    else
      EXPECT_TRUE(Decoded(viewer));
    viewer->AutoSizeToImage();
    QApplication::processEvents();
    const int height = viewer->geometry().height();
    viewer->hide();
    return height;
  };
  const int picture = sizedHeight(still, false);
  EXPECT_EQ(sizedHeight(clip, true) - picture, viewer::kMediaControlsHeight);
}

}  // namespace
