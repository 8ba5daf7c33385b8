// The text-bubble tool as a layer over a real edit view driven by the edit manager, and the
// bubble renderers it shows: a selection sizing the bubble, re-attachment after a scroll, a
// move reported once, and the speech, thought and text-only pictures and masks.
#include "editor/tools/bubble_text_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/tools/text_bubble.h"
#include "tool_fixture.h"

namespace editor::test {
namespace {

TextBubble* Speech(RECT rect) {
  auto* b = new TextBubble;
  b->style = TextBubble::kSpeech;
  b->fontName = "DejaVu Sans";
  b->fontSize = 12;
  b->text = "Hello";
  b->rect = rect;
  b->opacity = 100;
  b->borderWidth = 2;
  b->borderColor = RGB(0, 0, 0);
  b->fillColor = RGB(255, 255, 255);
  return b;
}

class BubbleToolTest : public ToolTest {
 protected:
  CBubbleTextTool* SelectBubble() { return Select<CBubbleTextTool>(kBubbleTextToolGuid); }
};

TEST_F(BubbleToolTest, ASelectionSizesTheBubbleAndDisappears) {
  LoadImage(300, 200);
  const RECT selection{30, 20, 130, 80};
  View()->SetSelection(&selection);
  CBubbleTextTool* tool = SelectBubble();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(View()->HasSelection());
  EXPECT_EQ(tool->GetBubbleRect(), selection);
  CLayer* layer = tool->GetLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetRect(), selection);
  EXPECT_EQ(manager->GetToolLayers()->GetAt(0)->selectable, 0);
  // The page's first description keeps the selection's place rather than its own rectangle.
  tool->SetBubble(Speech(RECT{0, 0, 100, 100}));
  EXPECT_EQ(tool->GetBubbleRect(), selection);
  EXPECT_EQ(tool->GetBubble()->rect, selection);
  EXPECT_TRUE(page.reports.empty());
  // The next one is fitted to its own rectangle and reported.
  tool->SetBubble(Speech(RECT{50, 40, 170, 110}));
  EXPECT_EQ(tool->GetBubbleRect(), (RECT{50, 40, 170, 110}));
  ASSERT_EQ(page.reports.size(), 1u);
  EXPECT_EQ(page.reports[0].rect, (RECT{50, 40, 170, 110}));
  // The layer shows the bubble: white fill beside the text, through the mask.
  const POINT mid = ToView(80, 75);
  EXPECT_EQ(Pixels(View()).pixel(mid.x - 1, mid.y - 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(BubbleToolTest, ReattachingAfterAScrollShrinksTheBubbleToTheVisiblePart) {
  LoadImage(1200, 900);
  const RECT v = View()->GetVisibleImageRect();
  const RECT selection{v.left + 10, v.top + 10, v.left + 110, v.top + 60};
  View()->SetSelection(&selection);
  CBubbleTextTool* tool = SelectBubble();
  tool->SetBubble(Speech(RECT{0, 0, 10, 10}));
  EXPECT_EQ(tool->GetBubbleRect(), selection);
  View()->ScrollBy(60, 0);
  const RECT w = View()->GetVisibleImageRect();
  ASSERT_EQ(w.left, v.left + 60);
  page.reports.clear();
  tool->Attach(static_cast<CEditDIBView*>(nullptr));
  const RECT shrunk{w.left, selection.top, selection.right, selection.bottom};
  EXPECT_EQ(tool->GetBubbleRect(), shrunk);
  EXPECT_EQ(tool->GetBubble()->rect, shrunk);
  ASSERT_EQ(page.reports.size(), 1u);
  EXPECT_EQ(page.reports[0].rect, shrunk);
  ASSERT_NE(tool->GetLayer()->image, nullptr);
  EXPECT_EQ(tool->GetLayer()->image->GetWidth(), shrunk.right - shrunk.left);
}

TEST_F(BubbleToolTest, AMoveReportsItsRectangleOnceAtTheEnd) {
  LoadImage(300, 200);
  const RECT selection{30, 20, 130, 80};
  View()->SetSelection(&selection);
  CBubbleTextTool* tool = SelectBubble();
  tool->SetBubble(Speech(RECT{0, 0, 10, 10}));
  page.reports.clear();
  Press(ToView(80, 50));
  MoveTo(ToView(90, 55));
  MoveTo(ToView(100, 60));
  EXPECT_TRUE(page.reports.empty());
  Release(ToView(100, 60));
  ASSERT_EQ(page.reports.size(), 1u);
  EXPECT_EQ(page.reports[0].rect, (RECT{50, 30, 150, 90}));
  EXPECT_EQ(tool->GetBubbleRect(), (RECT{50, 30, 150, 90}));
  // Releasing the tool removes its layers and gives the view its image back.
  manager->ReleaseTool();
  EXPECT_EQ(manager->GetToolLayers(), nullptr);
  EXPECT_EQ(View()->GetImage(), images.back().get());
}

// ---- the renderers ---------------------------------------------------------------------------

int Covered(const imaging::Dib& mask) {
  int n = 0;
  for (int y = 0; y < mask.GetHeight(); ++y)
    for (int x = 0; x < mask.GetWidth(); ++x) n += mask.RowFromTop(y)[x] != 0 ? 1 : 0;
  return n;
}

TEST(TextBubbleRender, SpeechStemReachesOutAlongItsAngle) {
  std::unique_ptr<TextBubble> b(Speech(RECT{0, 0, 200, 120}));
  b->stemAngle = 0;
  b->stemLength = 2;
  // The tip at a x 1.0 from the centre: a = (200 - 25) / 2 = 87.
  const POINT tip = SpeechStemTip(*b);
  EXPECT_EQ(tip, (POINT{100 + 87, 60}));
  std::unique_ptr<imaging::Dib> mask(RenderTextBubble(*b, 1));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitCount(), 8);
  EXPECT_EQ(mask->GetPalette()[200].rgbGreen, 200);
  EXPECT_EQ(mask->RowFromTop(60)[183], 255);  // on the stem, beyond the ellipse's 175
  // Without a stem length the tip stays inside the ellipse: nothing beyond it.
  b->stemLength = 0;
  std::unique_ptr<imaging::Dib> bare(RenderTextBubble(*b, 1));
  EXPECT_EQ(bare->RowFromTop(60)[180], 0);
  EXPECT_LT(Covered(*bare), Covered(*mask));
  // Straight up at 90 degrees.
  b->stemAngle = 90;
  b->stemLength = 2;
  // (Coordinates truncate: 60 - 52 x 1.0000000149 gives 7.)
  EXPECT_EQ(SpeechStemTip(*b).x, 100);
  EXPECT_NEAR(SpeechStemTip(*b).y, 60 - 52, 1);
  // The colour picture: the fill inside, black outside the bubble.
  std::unique_ptr<imaging::Dib> picture(RenderTextBubble(*b, 0));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetBitCount(), 24);
  EXPECT_EQ(DibPixel(*picture, 40, 60) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(DibPixel(*picture, 1, 1) & 0xFFFFFF, 0u);
}

TEST(TextBubbleRender, ThoughtBubbleTrailAndItsCentre) {
  std::unique_ptr<TextBubble> b(Speech(RECT{0, 0, 200, 120}));
  b->style = TextBubble::kThought;
  b->stemAngle = 90;
  // The main ellipse moves down by H/2 - b, away from the trail going up.
  EXPECT_NEAR(ThoughtBubbleCentre(*b).x, 100, 1);
  EXPECT_EQ(ThoughtBubbleCentre(*b).y, 60 + (60 - 45));
  b->stemLength = 0;
  std::unique_ptr<imaging::Dib> none(RenderTextBubble(*b, 1));
  b->stemLength = 3;
  std::unique_ptr<imaging::Dib> trail(RenderTextBubble(*b, 1));
  ASSERT_NE(none, nullptr);
  ASSERT_NE(trail, nullptr);
  EXPECT_GT(Covered(*trail), Covered(*none));
  // The first trail ellipse lies above the main one, centred near y0 - b x 1.2 = 75 - 54.
  EXPECT_EQ(trail->RowFromTop(21)[100], 255);
  EXPECT_EQ(none->RowFromTop(21)[100], 0);
}

TEST(TextBubbleRender, TextOnlyMasksJustTheGlyphs) {
  std::unique_ptr<TextBubble> b(Speech(RECT{10, 10, 210, 70}));
  b->style = TextBubble::kTextOnly;
  b->fontSize = 20;
  b->textColor = RGB(255, 0, 0);
  b->text = "Text\nonly";
  std::unique_ptr<imaging::Dib> mask(RenderTextBubble(*b, 1));
  std::unique_ptr<imaging::Dib> picture(RenderTextBubble(*b, 0));
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(picture, nullptr);
  const int covered = Covered(*mask);
  EXPECT_GT(covered, 50);
  EXPECT_LT(covered, 200 * 60 / 3);
  // Where the mask is empty the picture is black: no fill, no outline (the glyphs' softened
  // edges aside).
  int stray = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (mask->RowFromTop(y)[x] == 0 && qRed(DibPixel(*picture, x, y)) > 40) ++stray;
  EXPECT_EQ(stray, 0);
  // An empty rectangle renders nothing.
  b->rect = RECT{5, 5, 5, 40};
  EXPECT_EQ(RenderTextBubble(*b, 0), nullptr);
}

TEST(TextBubbleRender, PictureAndMaskTogetherEqualThoseMadeOneByOne) {
  const auto same = [](const imaging::Dib* a, const imaging::Dib* b) {
    if (!a || !b) return a == b;
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetBitCount() == b->GetBitCount() &&
           std::memcmp(a->bits, b->bits, std::size_t(a->GetImageSize())) == 0;
  };
  struct Case {
    int style;
    int border;
    int stem;
  } cases[] = {{TextBubble::kSpeech, 3, 4},
               {TextBubble::kSpeech, 0, 4},
               {TextBubble::kThought, 2, 3},
               {TextBubble::kThought, 0, 0},
               {TextBubble::kTextOnly, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style * 100 + c.border * 10 + c.stem);
    std::unique_ptr<TextBubble> b(Speech(RECT{20, 10, 260, 170}));
    b->style = c.style;
    b->borderWidth = c.border;
    b->stemLength = c.stem;
    b->stemAngle = 200;
    b->text = "Two\nlines";
    std::unique_ptr<imaging::Dib> picture, mask;
    ASSERT_TRUE(RenderTextBubbleAndMask(*b, &picture, &mask));
    const std::unique_ptr<imaging::Dib> onePicture(RenderTextBubble(*b, 0));
    const std::unique_ptr<imaging::Dib> oneMask(RenderTextBubble(*b, 1));
    EXPECT_TRUE(same(picture.get(), onePicture.get()));
    EXPECT_TRUE(same(mask.get(), oneMask.get()));
  }
  // An empty rectangle gives neither.
  std::unique_ptr<TextBubble> b(Speech(RECT{5, 5, 5, 40}));
  std::unique_ptr<imaging::Dib> picture, mask;
  EXPECT_FALSE(RenderTextBubbleAndMask(*b, &picture, &mask));
  EXPECT_EQ(picture, nullptr);
  EXPECT_EQ(mask, nullptr);
}

}  // namespace
}  // namespace editor::test
