// The red-eye tool as a layer over a real edit view driven by the edit manager: ellipses drawn
// and moved with real mouse events through the layer tracker, the correction shown once a move
// settles, the page's colour settings, and an ellipse reaching beyond the image.
#include "editor/tools/redeye_tool.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/effects/red_eye_rotate.h"
#include "imaging/resize.h"
#include "tool_fixture.h"

namespace editor::test {
namespace {

class RedeyeToolTest : public ToolTest {
 protected:
  CRedeyeTool* SelectRedeye() { return Select<CRedeyeTool>(kRedeyeToolGuid); }
  static RECT Ellipse(const CRedeyeTool* tool) {
    RECT r;
    tool->GetEllipseRect(&r);
    return r;
  }
  static int MaskAt(const CLayer* layer, int x, int y) {
    return layer->mask->RowFromTop(y - layer->y)[x - layer->x];
  }
};

TEST_F(RedeyeToolTest, ASelectionBecomesTheFirstEllipse) {
  LoadImage(300, 200);
  const RECT selection{40, 30, 140, 100};
  View()->SetSelection(&selection);
  CRedeyeTool* tool = SelectRedeye();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(View()->HasSelection());
  EXPECT_EQ(Ellipse(tool), selection);
  CLayerList* list = manager->GetToolLayers();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  CLayer* layer = tool->GetLayer();
  EXPECT_EQ(list->GetAt(1), layer);
  EXPECT_EQ(layer->flags & 3, 3);
  EXPECT_EQ(layer->hitByMask, 0);
  EXPECT_EQ(list->GetAt(0)->selectable, 0);
  EXPECT_EQ(list->GetTracker()->GetCurrent(), layer);
  // Not settled yet: only the outline shows.
  EXPECT_EQ(tool->IsSettled(), 0);
  EXPECT_EQ(MaskAt(layer, 90, 65), 0);
  // The view shows the layers' canvas; releasing the tool gives the image back.
  EXPECT_EQ(View()->GetImage(), list->GetCanvas());
  manager->ReleaseTool();
  EXPECT_EQ(manager->GetToolLayers(), nullptr);
  EXPECT_EQ(View()->GetImage(), images.back().get());
}

TEST_F(RedeyeToolTest, AClickAwayAndADragDrawANewEllipseFromTheClick) {
  LoadImage(300, 200);
  const RECT selection{200, 120, 260, 170};
  View()->SetSelection(&selection);
  CRedeyeTool* tool = SelectRedeye();
  Press(ToView(20, 20));
  EXPECT_EQ(tool->GetPressPoint(), (POINT{20, 20}));
  MoveTo(ToView(50, 40));
  MoveTo(ToView(80, 60));
  EXPECT_EQ(tool->IsSettled(), 0);
  Release(ToView(80, 60));
  const RECT r = Ellipse(tool);
  EXPECT_NEAR(r.left, 20, 1);
  EXPECT_NEAR(r.top, 20, 1);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(tool->IsSettled(), 1);
  EXPECT_EQ(MaskAt(tool->GetLayer(), 50, 40), 255);
}

TEST_F(RedeyeToolTest, AMoveShowsTheOutlineUntilReleasedThenTheCorrection) {
  LoadImage(300, 200);
  const RECT selection{40, 30, 140, 100};
  View()->SetSelection(&selection);
  CRedeyeTool* tool = SelectRedeye();
  tool->SetAmount(80);
  tool->SetColorMode(imaging::kEyeGreen);
  Press(ToView(90, 65));
  MoveTo(ToView(100, 75));
  MoveTo(ToView(110, 85));
  EXPECT_EQ(tool->IsSettled(), 0);
  CLayer* layer = tool->GetLayer();
  EXPECT_EQ(MaskAt(layer, 110, 85), 0);
  Release(ToView(110, 85));
  EXPECT_EQ(tool->IsSettled(), 1);
  const RECT box = Ellipse(tool);
  EXPECT_EQ(box, (RECT{60, 50, 160, 120}));
  // Inside the ellipse the layer shows exactly the library's correction of that box.
  std::unique_ptr<imaging::Dib> patch(imaging::CropDib(images.back().get(), box));
  ASSERT_NE(patch, nullptr);
  const RECT whole{0, 0, box.right - box.left, box.bottom - box.top};
  std::unique_ptr<imaging::Dib> expected(
      imaging::RedEyeDib(patch.get(), 80, &whole, imaging::kEyeGreen, 0));
  ASSERT_NE(expected, nullptr);
  int inside = 0, differs = 0;
  for (int y = 0; y < whole.bottom; ++y)
    for (int x = 0; x < whole.right; ++x) {
      if (layer->mask->RowFromTop(y)[x] != 255) continue;
      ++inside;
      differs += DibPixel(*layer->image, x, y) != DibPixel(*expected, x, y) ? 1 : 0;
    }
  EXPECT_GT(inside, 5000);
  EXPECT_EQ(differs, 0);
  // And the view shows it over the image.
  const QRgb shown = Pixels(View()).pixel(ToView(110, 85).x - 1, ToView(110, 85).y - 1);
  EXPECT_EQ(shown & 0xFFFFFF, DibPixel(*expected, 50, 35) & 0xFFFFFF);
}

TEST_F(RedeyeToolTest, ACustomColourSwitchesToTheCustomMode) {
  LoadImage(300, 200);
  CRedeyeTool* tool = SelectRedeye();
  tool->SetColorMode(imaging::kEyeBlue);
  tool->SetCustomColor(RGB(10, 200, 30));
  EXPECT_EQ(tool->GetColorMode(), imaging::kEyeCustom);
  EXPECT_EQ(tool->GetCustomColor(), RGB(10, 200, 30));
}

TEST_F(RedeyeToolTest, AnEllipseHalfOutsideTheImageReadsOnlyTheImage) {
  LoadImage(300, 200);
  const RECT selection{250, 150, 350, 250};
  View()->SetSelection(&selection);
  CRedeyeTool* tool = SelectRedeye();
  tool->SetAmount(60);
  // A click on the part inside the image settles it: the correction is made (asan).
  Press(ToView(280, 180));
  Release(ToView(280, 180));
  ASSERT_EQ(tool->IsSettled(), 1);
  CLayer* layer = tool->GetLayer();
  ASSERT_NE(layer->image, nullptr);
  EXPECT_EQ(layer->image->GetWidth(), 100);
  // Beyond the image the patch stays black and the mask shows nothing of it.
  EXPECT_EQ(DibPixel(*layer->image, 60, 60) & 0xFFFFFF, 0u);
  EXPECT_EQ(MaskAt(layer, 310, 210), 0);
  EXPECT_EQ(MaskAt(layer, 299, 199), 255);
  // Moved further out, it settles again on what is left inside.
  Press(ToView(290, 190));
  MoveTo(ToView(299, 199));
  Release(ToView(299, 199));
  EXPECT_EQ(tool->IsSettled(), 1);
}

TEST_F(RedeyeToolTest, AnUndoWhileInstalledPlacesTheEllipseOverTheNewImage) {
  LoadImage(300, 200);
  const RECT selection{40, 30, 140, 100};
  View()->SetSelection(&selection);
  CRedeyeTool* tool = SelectRedeye();
  images.push_back(Dib24(MakePicture("-size 200x150 gradient:green-yellow", "older.png")));
  manager->SetImage(images.back().get());
  images.erase(images.end() - 2);
  ASSERT_NE(tool->GetLayer(), nullptr);
  EXPECT_EQ(Ellipse(tool), selection);
  EXPECT_EQ(manager->GetToolLayers()->GetCanvas()->GetWidth(), 200);
  tool->SetShowOutline(1);
  Press(ToView(90, 65));
  Release(ToView(90, 65));
  EXPECT_EQ(tool->IsSettled(), 1);
}

}  // namespace
}  // namespace editor::test
