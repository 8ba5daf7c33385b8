// The rotate-angle tool in a real edit view driven by the edit manager: lines drawn with real
// mouse events and the angles they report, the inverted line painted over the image, and an
// inactive tool that leaves the view to itself.
#include "editor/tools/rotate_angle_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tool_fixture.h"
#include "ui/draw.h"

namespace editor::test {
namespace {

class RotateAngleToolTest : public ToolTest {
 protected:
  CRotateAngleTool* SelectRotate() {
    page.kind = PageObserver::Kind::kAngle;
    return Select<CRotateAngleTool>(kRotateAngleToolGuid);
  }
  void Line(POINT a, POINT b) {
    Press(a);
    MoveTo(POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
    MoveTo(b);
    Release(b);
  }
};

TEST_F(RotateAngleToolTest, LinesReportTheirAngles) {
  LoadImage(300, 200);
  CRotateAngleTool* tool = SelectRotate();
  ASSERT_NE(tool, nullptr);
  tool->SetActive(1);
  struct Case {
    POINT from, to;
    double angle;
  };
  const double falling = std::atan(0.5) * 180.0 / std::numbers::pi;
  const Case cases[] = {
      {{150, 60}, {150, 200}, 90.0},       // vertical
      {{120, 120}, {120, 120}, 90.0},      // a click
      {{100, 100}, {200, 150}, falling},   // falling to the right
      {{100, 150}, {200, 100}, -falling},  // rising to the right
      {{200, 150}, {100, 100}, falling},   // drawn the other way
      {{100, 100}, {250, 100}, 0.0},       // level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
    const std::size_t before = page.reports.size();
    Line(c.from, c.to);
    ASSERT_EQ(page.reports.size(), before + 1);
    EXPECT_EQ(page.reports.back().code, 0);
    EXPECT_DOUBLE_EQ(page.reports.back().angle, c.angle);
  }
  EXPECT_EQ(page.reports[0].angle, 90.0);  // exactly
}

TEST_F(RotateAngleToolTest, TheLineIsDrawnInvertedOverTheImage) {
  LoadImage(300, 200);
  CRotateAngleTool* tool = SelectRotate();
  tool->SetActive(1);
  const QImage before = Pixels(View());
  Press(POINT{100, 150});
  MoveTo(POINT{300, 150});
  const QImage during = Pixels(View());
  // Inside the line's 10 pixels the colours are inverted, beside it they are not.
  EXPECT_EQ(during.pixel(200, 150) & 0xFFFFFF, ~before.pixel(200, 150) & 0xFFFFFF);
  EXPECT_EQ(during.pixel(200, 170), before.pixel(200, 170));
  Release(POINT{300, 150});
  EXPECT_EQ(Pixels(View()).pixel(200, 150), before.pixel(200, 150));
  // The background around the image is the view's.
  EXPECT_EQ(before.pixel(2, 2) & 0xFFFFFF,
            ui::ToQColor(View()->GetBackgroundColour()).rgb() & 0xFFFFFF);
}

TEST_F(RotateAngleToolTest, AnInactiveToolLeavesPaintingAndPanningToTheView) {
  LoadImage(1200, 900);
  CRotateAngleTool* tool = SelectRotate();
  tool->SetCursorKind(1);
  const POINT scroll = View()->GetScrollPosition();
  Drag(View(), Qt::LeftButton, 200, 200, 150, 170);
  EXPECT_TRUE(page.reports.empty());
  EXPECT_EQ(View()->GetScrollPosition(), (POINT{scroll.x + 50, scroll.y + 30}));
  // The cursor still follows the kind the page chose.
  MoveTo(POINT{100, 100}, Qt::NoButton);
  EXPECT_EQ(View()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(View()->cursor().hotSpot(),
            QPoint(CRotateAngleTool::kHotSpot, CRotateAngleTool::kHotSpot));
  tool->SetCursorKind(2);
  MoveTo(POINT{101, 100}, Qt::NoButton);
  EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
  // Active, the same drag draws a line and the view stays.
  tool->SetActive(1);
  Drag(View(), Qt::LeftButton, 200, 200, 150, 170);
  EXPECT_EQ(page.reports.size(), 1u);
  EXPECT_EQ(View()->GetScrollPosition(), (POINT{scroll.x + 50, scroll.y + 30}));
}

}  // namespace
}  // namespace editor::test
