// The crop tool in a real edit view driven by the edit manager: rectangles drawn, dragged and
// flipped with real mouse events, the aspect ratio kept, the view scrolled from its border,
// the page's size and ratio requests, and the image replaced under the tool.
#include "editor/tools/crop_tool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tool_fixture.h"

namespace editor::test {
namespace {

class CropToolTest : public ToolTest {
 protected:
  CCropTool* SelectCrop() { return Select<CCropTool>(kCropToolGuid); }
  static RECT Rect(const CCropTool* tool) {
    RECT r;
    tool->GetRect(&r);
    return r;
  }
};

TEST_F(CropToolTest, AttachTakesAQuarterInsetOrTheSelection) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  ASSERT_NE(tool, nullptr);
  // The whole image is visible: a quarter of it in from each side.
  const RECT r = Rect(tool);
  EXPECT_NEAR(r.left, 75, 1);
  EXPECT_NEAR(r.top, 50, 1);
  EXPECT_NEAR(r.right, 225, 1);
  EXPECT_NEAR(r.bottom, 150, 1);
  EXPECT_EQ(tool->IsFromSelection(), 0);
  // The darkened copy is the image with its brightness lowered.
  ASSERT_NE(tool->GetDimmed(), nullptr);
  EXPECT_EQ(tool->GetDimmed()->GetWidth(), 300);
  const QRgb bright = DibPixel(*images.back(), 10, 10), dim = DibPixel(*tool->GetDimmed(), 10, 10);
  EXPECT_LT(qRed(dim), qRed(bright));

  // A selection handed over by the viewer becomes the rectangle and is gone.
  const RECT selection{20, 30, 120, 90};
  View()->SetSelection(&selection);
  tool = SelectCrop();
  EXPECT_EQ(Rect(tool), selection);
  EXPECT_EQ(tool->IsFromSelection(), 1);
  EXPECT_FALSE(View()->HasSelection());
}

TEST_F(CropToolTest, AClickAwayStartsARectangleReportedAtOnce) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(100, 50, 200, 150);
  Press(ToView(20, 20));
  ASSERT_EQ(page.reports.size(), 1u);
  EXPECT_EQ(page.reports[0].code, 0);
  EXPECT_EQ(page.reports[0].rect, (RECT{20, 20, 20, 20}));
  EXPECT_EQ(tool->GetHandle(), CCropTool::kTopLeft);
  MoveTo(ToView(60, 45));
  Release(ToView(60, 45));
  EXPECT_EQ(Rect(tool), (RECT{20, 20, 60, 45}));
  EXPECT_EQ(page.reports.back().rect, (RECT{20, 20, 60, 45}));
  EXPECT_EQ(tool->IsDragging(), 0);
}

TEST_F(CropToolTest, DraggingACornerPastTheOppositeOneFlipsTheHandle) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(100, 50, 200, 150);
  Press(ToView(100, 50));
  EXPECT_EQ(tool->GetHandle(), CCropTool::kTopLeft);
  EXPECT_TRUE(page.reports.empty());  // a handle press reports nothing yet
  for (POINT p : {POINT{150, 100}, POINT{199, 149}, POINT{230, 170}, POINT{250, 180}}) {
    MoveTo(ToView(p.x, p.y));
    const RECT r = page.reports.back().rect;
    EXPECT_GE(r.right - r.left, 0);
    EXPECT_GE(r.bottom - r.top, 0);
  }
  Release(ToView(250, 180));
  EXPECT_EQ(Rect(tool), (RECT{200, 150, 250, 180}));
  EXPECT_EQ(tool->GetHandle(), CCropTool::kBottomRight);
  EXPECT_EQ(View()->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(CropToolTest, AFixedAspectHoldsWhileACornerIsDragged) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(50, 50, 150, 130);
  SIZE fitted;
  tool->FitAspect(0.75, &fitted);
  EXPECT_EQ(fitted, (SIZE{100, 75}));
  const RECT start = Rect(tool);
  Press(ToView(start.right, start.bottom));
  ASSERT_EQ(tool->GetHandle(), CCropTool::kBottomRight);
  for (POINT p : {POINT{190, 140}, POINT{240, 150}, POINT{200, 195}, POINT{120, 90}}) {
    MoveTo(ToView(p.x, p.y));
    const RECT r = Rect(tool);
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_NEAR(double(r.bottom - r.top), 0.75 * (r.right - r.left), 1.0);
    EXPECT_LE(r.right, 300);
    EXPECT_LE(r.bottom, 200);
  }
  Release(ToView(120, 90));
}

TEST_F(CropToolTest, SizeAndRatioRequestsThatWouldBreakTheRectangleChangeNothing) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(100, 50, 200, 150);
  struct Case {
    int w, h, answer;
    RECT after;
  };
  const Case cases[] = {
      {250, 50, 0, {100, 50, 200, 150}},   // across the right edge
      {50, 151, 0, {100, 50, 200, 150}},   // across the bottom edge
      {0, 40, 0, {100, 50, 200, 150}},     // empty
      {40, -5, 0, {100, 50, 200, 150}},    // inverted
      {200, 150, 1, {100, 50, 300, 200}},  // up to the edges exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(tool->SetSize(c.w, c.h), c.answer);
    EXPECT_EQ(Rect(tool), c.after);
  }
  // A ratio of 0 or less frees the aspect and leaves the rectangle.
  tool->SetRect(100, 50, 200, 150);
  for (double ratio : {0.0, -1.5}) {
    tool->SetAspect(0.5);
    SIZE out;
    tool->FitAspect(ratio, &out);
    EXPECT_EQ(tool->GetAspect(), 0.0);
    EXPECT_EQ(out, (SIZE{100, 100}));
    EXPECT_EQ(Rect(tool), (RECT{100, 50, 200, 150}));
  }
  // A portrait ratio keeps the longer side as the height.
  SIZE out;
  tool->FitAspect(1.5, &out);
  EXPECT_EQ(out, (SIZE{66, 100}));
  // Clamped to the image.
  tool->SetRect(-20, -10, 400, 300);
  EXPECT_EQ(Rect(tool), (RECT{0, 0, 300, 200}));
}

TEST_F(CropToolTest, APressOutsideTheImageIsSwallowed) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  const RECT before = Rect(tool);
  const POINT scroll = View()->GetScrollPosition();
  const POINT outside{3, 3};
  ASSERT_LT(outside.x, ToView(0, 0).x);
  Press(outside);
  MoveTo(POINT{40, 40});
  Release(POINT{40, 40});
  EXPECT_TRUE(page.reports.empty());
  EXPECT_EQ(tool->IsDragging(), 0);
  EXPECT_EQ(Rect(tool), before);
  EXPECT_EQ(View()->GetScrollPosition(), scroll);
}

TEST_F(CropToolTest, HoldingThePointerAtTheBorderScrollsAndExtends) {
  LoadImage(1200, 900);
  CCropTool* tool = SelectCrop();
  const RECT client = View()->ClientRect();
  const POINT scroll0 = View()->GetScrollPosition();
  Press(POINT{100, 100});
  const POINT edge{client.right - 4, 100};
  MoveTo(edge);
  const LONG right1 = Rect(tool).right;
  // Held still: the timer goes on scrolling and the rectangle follows.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return View()->GetScrollPosition().x > scroll0.x && Rect(tool).right > right1; },
      60000));
  Release(edge);
  const LONG right2 = Rect(tool).right;
  QTest::qWait(3 * CCropTool::kScrollPeriodMs);
  EXPECT_EQ(Rect(tool).right, right2);  // the release stopped it
  // The rectangle never leaves the image.
  EXPECT_LE(right2, 1200);
}

TEST_F(CropToolTest, ADoubleClickInsideAsksToApply) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(100, 50, 200, 150);
  DoubleClick(ToView(150, 100));
  EXPECT_EQ(page.Count(1), 1);
  // Outside the rectangle a double-click asks nothing.
  DoubleClick(ToView(20, 20));
  EXPECT_EQ(page.Count(1), 1);
}

TEST_F(CropToolTest, PaintShowsTheRectangleBrightAndTheRestDimmed) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(100, 50, 200, 150);
  const QImage shown = Pixels(View());
  const imaging::Dib& image = *images.back();
  const POINT in = ToView(150, 80), out = ToView(30, 80);
  EXPECT_EQ(shown.pixel(in.x - 1, in.y - 1) & 0xFFFFFF, DibPixel(image, 150, 80) & 0xFFFFFF);
  EXPECT_EQ(shown.pixel(out.x - 1, out.y - 1) & 0xFFFFFF,
            DibPixel(*tool->GetDimmed(), 30, 80) & 0xFFFFFF);
  // A handle at the top edge's middle; white where the image is not.
  const RECT v = View()->ImageToViewRect(100, 50, 200, 150);
  EXPECT_EQ(shown.pixel((v.left + v.right) / 2 - 2, v.top - 2) & 0xFFFFFF, 0xFFC800u);
  EXPECT_EQ(shown.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(CropToolTest, AnUndoWhileInstalledRebuildsFromTheNewImage) {
  LoadImage(300, 200);
  CCropTool* tool = SelectCrop();
  tool->SetRect(100, 50, 250, 180);
  // The host's undo hands the manager the previous, smaller image and frees the current one.
  images.push_back(Dib24(MakePicture("-size 160x120 gradient:green-yellow", "older.png")));
  manager->SetImage(images.back().get());
  images.erase(images.end() - 2);
  EXPECT_EQ(tool->GetBright(), images.back().get());
  ASSERT_NE(tool->GetDimmed(), nullptr);
  EXPECT_EQ(tool->GetDimmed()->GetWidth(), 160);
  EXPECT_EQ(Rect(tool), (RECT{100, 50, 160, 120}));
  // Painting and dragging read only the new image (asan).
  Pixels(View());
  Press(ToView(100, 50));
  MoveTo(ToView(10, 10));
  Release(ToView(10, 10));
  EXPECT_EQ(Rect(tool), (RECT{10, 10, 160, 120}));
}

}  // namespace
}  // namespace editor::test
