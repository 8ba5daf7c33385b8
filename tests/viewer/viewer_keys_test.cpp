// The viewer's keys as a user presses them on the real window: + and - zoom (the main keys and
// the keypad's) with the navigator's slider following the zoom, Escape and F11 leave full screen
// (F11 also enters it) and a maximised window comes back maximised.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>

#include "ui/controls/slider.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using namespace viewer;

class ViewerKeysTest : public ViewerWindowFixture {
 protected:
  Viewer* Show(int width = 800, int height = 600) {
    const fs::path picture = folder_ / "big.jpg";
    EXPECT_TRUE(Convert("-size 1600x1200 gradient:navy-gold '" + picture.string() + "'"));
    Viewer* viewer = MakeViewer(width, height);
    viewer->show();
    EXPECT_TRUE(viewer->SetItems(Items({picture}), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    viewer->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
    return viewer;
  }
  static void Press(Viewer* viewer, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && viewer->isAncestorOf(focus) ? focus : viewer, Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QTest::qWait(5);
  }
  // The navigator's slider position for the zoom the status bar shows.
  static int SliderFor(Viewer* viewer) {
    return std::clamp(int(std::lround(viewer->GetView()->GetZoom() * 100) * 0.1), 1, 200);
  }

  fs::path folder_ = picora::test::MakeTempDir("viewer-keys");
};

TEST_F(ViewerKeysTest, PlusAndMinusZoomAndTheNavigatorsSliderFollows) {
  Viewer* viewer = Show();
  // The picture opens fitted; the navigator opened now shows that zoom, not 100 %.
  viewer->SendCommand(VIEWER_VIEW_SURVEYWINDOW);
  CSurveyWindowControls* controls = viewer->GetSurveyBar()->GetControls();
  ASSERT_NE(controls, nullptr);
  ASSERT_LT(viewer->GetView()->GetZoom(), 1.0);
  EXPECT_EQ(controls->GetSlider()->value(), SliderFor(viewer));
  EXPECT_NE(controls->GetSlider()->value(), 10);

  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool in;
    const char* what;
  } rows[] = {
      {Qt::Key_Plus, Qt::NoModifier, true, "+"},
      {Qt::Key_Plus, Qt::ShiftModifier, true, "Shift and = as + is typed"},
      {Qt::Key_Equal, Qt::NoModifier, true, "= , the + key unshifted"},
      {Qt::Key_Plus, Qt::KeypadModifier, true, "keypad +"},
      {Qt::Key_Minus, Qt::NoModifier, false, "-"},
      {Qt::Key_Minus, Qt::KeypadModifier, false, "keypad -"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const double before = viewer->GetView()->GetZoom();
    Press(viewer, row.key, row.modifiers);
    const double after = viewer->GetView()->GetZoom();
    if (row.in)
      EXPECT_GT(after, before);
    else
      EXPECT_LT(after, before);
    EXPECT_EQ(controls->GetSlider()->value(), SliderFor(viewer));
  }
}

TEST_F(ViewerKeysTest, EscapeAndF11LeaveFullScreenAndAWindowComesBackAsItWas) {
  // The window keeps the size the user gave it (an auto-sized one is sized again after).
  SetViewerOption(&app::CViewerOptions::autoSizeWindow, 0);
  Viewer* viewer = Show(560, 420);
  const struct {
    bool maximised;
    int leave;
    const char* what;
  } rows[] = {
      {false, Qt::Key_Escape, "Escape, normal window"},
      {false, Qt::Key_F11, "F11, normal window"},
      {true, Qt::Key_Escape, "Escape, maximised window"},
      {true, Qt::Key_F11, "F11, maximised window"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.maximised)
      viewer->showMaximized();
    else
      viewer->showNormal();
    Settle();
    const QRect before = viewer->geometry();
    Press(viewer, Qt::Key_F11);
    Settle();
    ASSERT_TRUE(viewer->IsFullScreen());
    Press(viewer, row.leave);
    Settle();
    EXPECT_FALSE(viewer->IsFullScreen());
    EXPECT_EQ(viewer->isMaximized(), row.maximised);
    if (!row.maximised) {
      EXPECT_EQ(viewer->geometry(), before);
    }
  }
  // Outside full screen Escape leaves the window as it is.
  viewer->showNormal();
  Settle();
  const QRect normal = viewer->geometry();
  Press(viewer, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(viewer->IsFullScreen());
  EXPECT_EQ(viewer->geometry(), normal);
  EXPECT_TRUE(viewer->isVisible());
}

}  // namespace
