/*
 * Checks a dial control that is set and read through window messages and reports drags to its
 * parent by message. All dials share one angle, so the fixture resets that state before and after
 * each case and keeps two dials to show the effect. Angles run counter-clockwise in degrees, with
 * 0 to the right and 90 straight up, while widget coordinates grow downwards.
 */
#include "foundation/controls/angle_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cmath>
#include <vector>

#include "ui/draw.h"

namespace foundation {
namespace {

// Keeps what its dials report.
class DialHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<DialHost>(ui::Window::BaseMap())
                                .Message(WM_ANGLE_CHANGED, &DialHost::OnChanged);
    return map;
  }
  // Must agree with what the sending dial was told to report. The message value is either a whole
  // number or the address of a double, and reading one as the other would follow an angle as a
  // pointer.
  bool asDouble = false;
  std::vector<double> reports;
  std::vector<HWND> from;

 private:
  LRESULT OnChanged(WPARAM dial, LPARAM value) {
    from.push_back(HWND(dial));
    reports.push_back(asDouble ? *reinterpret_cast<const double*>(value) : double(int(value)));
    return 0;
  }
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  // Qt gives the buttons held after the event, so a release holds none. Moves carry the left
  // button, as in a drag.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class AngleControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The angle outlives the controls, so one left by an earlier case would otherwise show up
    // here.
    AngleControl::ResetForTesting();
    host.resize(300, 200);
    dial = new AngleControl(&host);
    dial->setGeometry(0, 0, 100, 100);
    other = new AngleControl(&host);
    other->setGeometry(150, 0, 100, 100);
    host.show();
  }
  void TearDown() override { AngleControl::ResetForTesting(); }
  DialHost host;
  AngleControl* dial = nullptr;
  AngleControl* other = nullptr;
};

bool IsDark(const QImage& image, int x, int y) {
  // A threshold instead of exact black, so that smoothed edges of the pointer still count.
  return qGray(image.pixel(x, y)) < 64;
}

TEST_F(AngleControlTest, NinetyDegreesAnswersNinetyAndPointsStraightUp) {
  dial->SendMessage(WM_ANGLE_SETANGLE, 0, 90);
  EXPECT_EQ(dial->SendMessage(WM_ANGLE_GETANGLE), 90);
  const QImage image = dial->grab().toImage();
  const AngleControl::Geometry g = AngleControl::GeometryFor(100, 100);
  ASSERT_EQ(g.r, 45);  // d 100, shadow 10, dial 90
  // The pointer runs from the centre to the top of the dial; below, left and right of the
  // centre the dial is its own colour.
  for (int k = 5; k < g.r - 2; k += 4) {
    // Up is towards smaller y, so the pointer's pixels lie at r - k. With a radius of 45, k runs
    // from 5 to 41 and stays clear of the centre and the rim.
    EXPECT_TRUE(IsDark(image, g.r, g.r - k)) << k;
    EXPECT_EQ(ui::ToColorRef(image.pixelColor(g.r, g.r + k)), ui::GetSysColor(ui::COLOR_WINDOW));
    EXPECT_EQ(ui::ToColorRef(image.pixelColor(g.r - k, g.r)), ui::GetSysColor(ui::COLOR_WINDOW));
    EXPECT_EQ(ui::ToColorRef(image.pixelColor(g.r + k, g.r)), ui::GetSysColor(ui::COLOR_WINDOW));
  }
  // The shadow shows below right of the dial.
  EXPECT_EQ(ui::ToColorRef(image.pixelColor(g.diameter + 4, g.r + 5)),
            ui::GetSysColor(ui::COLOR_BTNSHADOW));
}

TEST_F(AngleControlTest, EveryDialShowsTheOneAngle) {
  for (int degrees : {0, 30, 135, 270}) {
    dial->SendMessage(WM_ANGLE_SETANGLE, 0, degrees);
    EXPECT_EQ(other->SendMessage(WM_ANGLE_GETANGLE), degrees);
    // Both dials have the same size, so equal angles must give identical images.
    EXPECT_EQ(dial->grab().toImage(), other->grab().toImage()) << degrees;
  }
}

TEST_F(AngleControlTest, DoublesGoInAndOutAndSmallChangesAreIgnored) {
  struct Case {
    double in, out;
  } cases[] = {{12.5, 12.5}, {12.0, 12.5}, {359.0, 359.0}, {-90.0, 270.0}, {450.0, 90.0}};
  // The cases run in order on one stored angle. 12.0 is half a degree from 12.5, about 0.0087
  // radians, and is ignored; -90 and 450 are brought into range by adding or taking away 360.
  for (const Case& c : cases) {
    double in = c.in, out = -1;
    // The value travels as an address, which is enough because SendMessage returns only after the
    // dial has handled it.
    dial->SendMessage(WM_ANGLE_SETANGLEDOUBLE, 0, LPARAM(&in));
    dial->SendMessage(WM_ANGLE_GETANGLEDOUBLE, 0, LPARAM(&out));
    EXPECT_NEAR(out, c.out, 1e-9) << c.in;
  }
  // Half a degree is below 0.01 radians: the first of the two values stays.
  double half = 100.0, nearly = 100.5, out = 0;
  dial->SendMessage(WM_ANGLE_SETANGLEDOUBLE, 0, LPARAM(&half));
  dial->SendMessage(WM_ANGLE_SETANGLEDOUBLE, 0, LPARAM(&nearly));
  dial->SendMessage(WM_ANGLE_GETANGLEDOUBLE, 0, LPARAM(&out));
  EXPECT_NEAR(out, 100.0, 1e-9);
}

TEST_F(AngleControlTest, ADraggedDialReportsTheCounterClockwiseAngle) {
  // The dial does not fill the control, as the shadow takes some room, so the centre is at its
  // radius and not at 50.
  const int r = AngleControl::GeometryFor(100, 100).r;
  struct Case {
    QPoint offset;  // from the centre, y down
    int reported;
  } cases[] = {{{0, -30}, 90},  {{-30, 0}, 180}, {{0, 30}, 270},
               {{30, -30}, 45}, {{30, 30}, 315}, {{30, 1}, 358}};
  const QPoint centre(r, r);
  Mouse(dial, QEvent::MouseButtonPress, centre + QPoint(-20, 20));
  // The last offset checks the range just below a full turn: one pixel down at 30 across is 1.9
  // degrees clockwise, so 358.
  for (const Case& c : cases) {
    // Drops the reports of earlier steps, so that the single one expected belongs to this move.
    host.reports.clear();
    Mouse(dial, QEvent::MouseMove, centre + c.offset);
    ASSERT_EQ(host.reports.size(), 1u) << c.reported;
    EXPECT_EQ(host.reports[0], c.reported);
    EXPECT_EQ(host.from[0], dial->GetSafeHwnd());
    EXPECT_EQ(dial->SendMessage(WM_ANGLE_GETANGLE), c.reported);
  }
  Mouse(dial, QEvent::MouseButtonRelease, centre);
  host.reports.clear();
  Mouse(dial, QEvent::MouseMove, centre + QPoint(-30, -30));
  EXPECT_TRUE(host.reports.empty());  // no longer dragging

  // Another dial asking for doubles leaves this one reporting whole degrees: its parent
  // would otherwise read an address as an angle.
  other->SendMessage(WM_ANGLE_REPORTDOUBLE, 0, 1);
  Mouse(dial, QEvent::MouseButtonPress, centre + QPoint(30, -30));
  Mouse(dial, QEvent::MouseButtonRelease, centre + QPoint(30, -30));
  // The release at the same point does not change the angle and adds no second report.
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0], 45.0);

  // Reported as a double once this dial is asked to.
  host.reports.clear();
  dial->SendMessage(WM_ANGLE_REPORTDOUBLE, 0, 1);
  // Switched together with the dial and before the next mouse event, since from now on the message
  // carries an address.
  host.asDouble = true;
  Mouse(dial, QEvent::MouseButtonPress, centre + QPoint(-30, -30));
  Mouse(dial, QEvent::MouseButtonRelease, centre + QPoint(-30, -30));
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_NEAR(host.reports[0], 135.0, 1e-9);
}

}  // namespace
}  // namespace foundation
