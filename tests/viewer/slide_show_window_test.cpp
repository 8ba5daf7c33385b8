// The slide show as a user starts it: the browser's command 2042 and the viewer's 2276 over
// a real catalog of JPEGs made by ImageMagick open the settings dialog, whose OK opens the
// full-screen show on the first picture; Space steps to the next, Esc ends the show and the
// window that started it is back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>

#include "app/settings/slide_show_options.h"
#include "browser/tool_commands.h"
#include "dialog_script.h"
#include "frames/slide_show.h"
#include "platform/folders.h"
#include "plugins/plugin_host.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "viewer/slideshow/play_control_bar.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/slide_show_dlg.h"
#include "viewer/slideshow/slide_show_start.h"
#include "viewer/viewer_navigation.h"
#include "viewer_window_fixture.h"

namespace {

using viewer_test::Convert;
using viewer_test::Near;
using viewer_test::PumpUntil;
namespace fs = std::filesystem;

const QColor kColours[] = {QColor(220, 30, 30), QColor(30, 30, 220), QColor(30, 200, 30),
                           QColor(230, 220, 40), QColor(200, 40, 200)};

viewer::CSlideShow* ShownShow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* show = dynamic_cast<viewer::CSlideShow*>(window); show && show->isVisible())
      return show;
  return nullptr;
}

// Answers the settings dialog with OK, as it stands.
void AcceptSettings(QWidget* modal) {
  auto* dialog = dynamic_cast<viewer::CSlideShowDlg*>(modal);
  ASSERT_NE(dialog, nullptr);
  qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
}

QColor CentreOf(viewer::CSlideShow* show) {
  const QImage image = show->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

class SlideShowWindow : public viewer_test::ViewerWindowFixture {
 protected:
  static void SetUpTestSuite() {
    ViewerWindowFixture::SetUpTestSuite();
    // Pictures that carry embedded sound, for the show's picture sound.
    ASSERT_TRUE(picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(
        plugins::kDecoder, PICORA_VIEWER_SOUND_PICTURES));
  }
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    viewer::RegisterSlideShows();
    folder = picora::test::MakeTempDir("slide_show_window") / "Album";
    fs::create_directories(folder);
    for (int i = 0; i < 5; ++i) {
      const fs::path file = folder / (std::string(1, char('a' + i)) + ".jpg");
      ASSERT_TRUE(
          Convert("-size 64x48 xc:" + viewer_test::Rgb(kColours[i]) + " '" + file.string() + "'"));
      files.push_back(file);
    }
  }
  void TearDown() override {
    SlideShowsSlot() = nullptr;
    ViewerWindowFixture::TearDown();
  }
  // The show that `start` opened: full screen, titled, on the first picture; Space steps to
  // the second, Esc ends it.
  void PlayAndEnd(QWidget* starter) {
    viewer::CSlideShow* show = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
    EXPECT_EQ(show->windowTitle().toStdString(), "Zav Slideshow");
    EXPECT_TRUE(show->isWindow());
    EXPECT_TRUE(show->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(show->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(show->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(Near(CentreOf(show), kColours[0])) << CentreOf(show).name().toStdString();
    QTest::keyClick(show, Qt::Key_Space);
    EXPECT_TRUE(PumpUntil([&] { return Near(CentreOf(show), kColours[1]); }, 60000));
    QTest::keyClick(show, Qt::Key_Escape);
    EXPECT_TRUE(show->IsCleanedUp());
    EXPECT_FALSE(show->isVisible());
    EXPECT_EQ(ShownShow(), nullptr);
    EXPECT_TRUE(starter->isVisible());
  }

  fs::path folder;
  std::vector<fs::path> files;
};

TEST_F(SlideShowWindow, BrowserCommandPlaysTheWholeListWhenOneItemIsSelected) {
  OpenBrowser(folder);
  ASSERT_TRUE(
      PumpUntil([&] { return Controller() && Controller()->GetItemCount(true) == 5; }, 20000));
  Controller()->SelectItemsById({Controller()->GetItem(0)->GetSerial()});
  QApplication::processEvents();
  ui::CmdUI state(CREATE_SLIDESHOW);
  state.DoUpdate(browser.get());
  EXPECT_TRUE(state.IsEnabled());
  picora::test::DialogScript script;
  script.Then(AcceptSettings);
  script.Then(AcceptSettings);
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), CREATE_SLIDESHOW));
  PlayAndEnd(browser.get());
  // A second show replaces the first, which the browser deletes.
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), CREATE_SLIDESHOW_CONFIGURE));
  ASSERT_TRUE(PumpUntil([] { return ShownShow() != nullptr; }, 60000));
  QTest::keyClick(ShownShow(), Qt::Key_Escape);
}

TEST_F(SlideShowWindow, ViewerCommandPlaysItsItemList) {
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, false));
  viewer->show();
  ui::CmdUI state(VIEWER_TOOLS_SLIDESHOW);
  state.DoUpdate(viewer);
  EXPECT_TRUE(state.IsEnabled());
  picora::test::DialogScript script;
  script.Then(AcceptSettings);
  ASSERT_TRUE(ui::ExecuteCommand(viewer, VIEWER_TOOLS_SLIDESHOW));
  PlayAndEnd(viewer);
}

// The play bar of a show the viewer started with the stored settings (a 1-second wait, no
// transitions, auto-hide on): Pause holds the slide, Play goes on, Stop rewinds, the bar hides
// after its delay and a mouse move brings it back, Close ends the show.
TEST_F(SlideShowWindow, PlayBarSteersTheShowTheViewerStarted) {
  {
    app::CSlideShowOptions stored(options->GetKeyPath(), app::kSlideShowPrefix);
    stored.delay = 1;
    stored.autoHide = 1;
    stored.SetTransitions({});
  }
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items(files), 0, false, false));
  viewer->show();
  picora::test::DialogScript script;
  script.Then(AcceptSettings);
  ASSERT_TRUE(ui::ExecuteCommand(viewer, VIEWER_TOOLS_SLIDESHOW));
  viewer::CSlideShow* show = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
  viewer::CPlayControlBar* bar = show->Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry(), QRect(0, show->height() - 34, show->width(), 34));
  EXPECT_TRUE(bar->IsAutoHiding());
  auto* play = bar->Button(viewer::ID_PLAY);
  auto* pause = bar->Button(viewer::ID_PAUSE);
  auto* stop = bar->Button(viewer::ID_STOP);
  EXPECT_TRUE(play->isHidden());
  EXPECT_TRUE(pause->isVisible());
  EXPECT_TRUE(stop->isEnabled());

  QTest::mouseClick(pause, Qt::LeftButton);
  EXPECT_EQ(show->PlayState(), 1);
  EXPECT_TRUE(play->isVisible());
  QTest::qWait(1500);  // longer than the slide's wait
  EXPECT_EQ(show->CurrentSlide(), 0);
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(show->PlayState(), 0);
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() >= 1; }, 60000));
  EXPECT_TRUE(
      PumpUntil([&] { return Near(CentreOf(show), kColours[show->CurrentSlide()]); }, 5000));

  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_EQ(show->PlayState(), 2);
  EXPECT_EQ(show->CurrentPosition(), 0);
  EXPECT_EQ(show->CurrentSlide(), 0);
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(play->isVisible());

  // Hidden after the delay of the last touch; a move of 3 pixels is not enough to come back.
  EXPECT_TRUE(bar->IsHideTimerRunning());
  EXPECT_EQ(bar->HideDelay(), 5000);
  const QPoint centre = show->rect().center();
  const auto move = [show](QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, show->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(show, &event);
  };
  move(centre);
  bar->OnHideTimer();
  EXPECT_FALSE(bar->isVisible());
  move(centre + QPoint(3, 3));
  EXPECT_FALSE(bar->isVisible());
  move(centre + QPoint(7, 3));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->IsHideTimerRunning());

  QTest::mouseClick(bar->Button(viewer::ID_CLOSE), Qt::LeftButton);
  EXPECT_TRUE(show->IsCleanedUp());
  EXPECT_FALSE(show->isVisible());
  EXPECT_TRUE(viewer->isVisible());
}

// A video among the viewer's items (made by ffmpeg) plays as its own slide, and the show
// steps on when it ends.
TEST_F(SlideShowWindow, AVideoAmongTheItemsPlaysAsItsSlide) {
  const fs::path clip = folder / "clip.avi";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                         "-c:v mpeg4 '" +
                         clip.string() + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  {
    app::CSlideShowOptions stored(options->GetKeyPath(), app::kSlideShowPrefix);
    stored.delay = 1;
    stored.SetTransitions({});
  }
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items({files[0], clip, files[1]}), 0, false, false));
  viewer->show();
  picora::test::DialogScript script;
  script.Then(AcceptSettings);
  ASSERT_TRUE(ui::ExecuteCommand(viewer, VIEWER_TOOLS_SLIDESHOW));
  viewer::CSlideShow* show = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
  ASSERT_EQ(show->GetSlideCount(), 3);
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 1; }, 60000));
  EXPECT_EQ(show->MediaFile(), clip.string());
  ASSERT_TRUE(
      PumpUntil([&] { return show->VideoWidget() && show->VideoWidget()->isVisible(); }, 20000));
  const QRect area = show->VideoArea();
  EXPECT_EQ(show->VideoWidget()->geometry(), viewer::CSlideShow::FitVideoRect(area, 160, 120));
  ASSERT_TRUE(PumpUntil([&] { return show->CurrentSlide() == 2; }, 20000));
  EXPECT_FALSE(show->HasMedia());
  QTest::keyClick(show, Qt::Key_Escape);
  EXPECT_TRUE(viewer->isVisible());
}

// A picture with embedded sound: the sound is extracted into a temporary "Audio" file the
// player opens while the slide is current; Esc mid-sound leaves no such file behind.
TEST_F(SlideShowWindow, EscMidSoundLeavesNoExtractedSoundBehind) {
  const fs::path sounding = folder / "sounding.gau";
  picora::test::WriteFile(sounding, std::string("AUD1\x20\x18", 6));
  {
    app::CSlideShowOptions stored(options->GetKeyPath(), app::kSlideShowPrefix);
    stored.delay = 5;
    stored.playExif = 1;
    stored.SetTransitions({});
  }
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items({sounding, files[0]}), 0, false, false));
  viewer->show();
  picora::test::DialogScript script;
  script.Then(AcceptSettings);
  ASSERT_TRUE(ui::ExecuteCommand(viewer, VIEWER_TOOLS_SLIDESHOW));
  viewer::CSlideShow* show = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
  ASSERT_EQ(show->GetSlideCount(), 2);
  ASSERT_TRUE(show->HasMedia());
  const fs::path audio = show->MediaFile();
  // Named so that the application's clean-up at exit finds it after a crash.
  EXPECT_EQ(audio.parent_path().string() + "/", platform::GetTempPath());
  EXPECT_EQ(audio.filename().string().rfind("Zav", 0), 0u) << audio;
  EXPECT_EQ(audio.extension(), ".wav");
  EXPECT_TRUE(fs::exists(audio));
  QTest::keyClick(show, Qt::Key_Escape);
  EXPECT_FALSE(show->HasMedia());
  EXPECT_FALSE(fs::exists(audio));
  EXPECT_TRUE(viewer->isVisible());
}

}  // namespace
