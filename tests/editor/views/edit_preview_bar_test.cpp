/*
 * Drives the preview bar of an assembled editor through its two views, its zoom buttons and its
 * navigator button, and checks what the views then show. Zoom is kept in two forms: the index is a
 * row of the ratio table, while the level is either that index or the separate fit level, under
 * which the index follows the view's size. Scrolling one view moves the other, so many checks read
 * both views after acting on one. The navigator lives from a press to the release, and its drags
 * reach the views as messages that the tests count.
 */
#include "editor/views/edit_preview_bar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "../assembled_editor_fixture.h"
#include "plugins/view/survey_window.h"

namespace editor::test {
namespace {

class EditPreviewBarTest : public AssembledEditorTest {
 protected:
  // Qt holds back the resize event of a hidden widget until it is shown, so the bar is made
  // visible before a test resizes it and reads geometry.
  EditPreviewBarTest() {
    Attach();
    bar->show();
  }
  // The before view's client size.
  QSize ViewSize() const {
    // Measured at run time, so an image can be made exactly twice the view whatever size the
    // fixture gives the bar.
    const RECT client = bar->GetBeforeView()->ClientRect();
    return QSize(client.Width(), client.Height());
  }
  static std::pair<int, int> Ratio(CEditDIBView* view) {
    // Starting from 0:0, which no test expects, makes a call that fills in nothing fail the
    // comparison.
    int num = 0, den = 0;
    view->GetZoomRatio(&num, &den);
    return {num, den};
  }
  // A move of the pointer over the navigator button with the left button held.
  static void DragOver(QWidget* button, QPoint at) {
    // A move is caused by no button, so the held left button belongs in the second, buttons
    // argument. The event goes straight to the widget, so the point may lie outside it, as in a
    // drag that leaves the button.
    QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
  }
};

TEST_F(EditPreviewBarTest, LayoutStacksTheViewsAroundTheButtonRow) {
  bar->resize(250, 420);
  // With a 20-pixel row, h is (420 - 20) / 2 = 200: the views cover 0 to 200 and 220 to 420, with
  // the buttons between them.
  const int h = (420 - CEditPreviewBar::kButtonRowHeight) / 2;
  EXPECT_EQ(bar->GetBeforeView()->geometry(), QRect(0, 0, 250, h));
  EXPECT_EQ(bar->GetAfterView()->geometry(), QRect(0, h + 20, 250, h));
  const UINT order[] = {CEditPreviewBar::kZoomInButton, CEditPreviewBar::kZoomOutButton,
                        CEditPreviewBar::kActualSizeButton, CEditPreviewBar::kFitButton};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(bar->GetButton(order[i])->geometry(), QRect(i * 50, h, 50, 20));
  // The navigator button takes what is left.
  EXPECT_EQ(bar->GetNavButton()->geometry(), QRect(200, h, 50, 20));
  EXPECT_EQ(bar->GetBeforeView()->GetLabel(), "之前");
  EXPECT_EQ(bar->GetAfterView()->GetLabel(), "此後");
  EXPECT_FALSE(bar->GetBeforeView()->IsEditView());
}

TEST_F(EditPreviewBarTest, ZoomTableRatios) {
  // The rows up to 15 are 1:(17 - index), so 0 gives 1:17 and 15 gives 1:2. From 19 on they are
  // (index - 17):1, so 34 gives 17:1. The rows 16 to 18 step through 2:3, 1:1 and 3:2 in between.
  const struct {
    int index, num, den;
  } cases[] = {{0, 1, 17}, {15, 1, 2}, {16, 2, 3}, {17, 1, 1}, {18, 3, 2}, {19, 2, 1}, {34, 17, 1}};
  for (const auto& c : cases) {
    int num = 0, den = 0;
    CEditPreviewBar::ZoomRatio(c.index, &num, &den);
    EXPECT_EQ(std::make_pair(num, den), std::make_pair(c.num, c.den)) << c.index;
  }
}

TEST_F(EditPreviewBarTest, SetZoomLevelClampsAndChecksItsButtons) {
  LoadImage(400, 300);
  const struct {
    int level, expected;
    bool actualSize, fit;
  } cases[] = {
      {17, 17, true, false},
      {40, 34, false, false},
      {-3, 0, false, false},
      {12, 12, false, false},
      {CEditPreviewBar::kFitLevel, CEditPreviewBar::kFitLevel, false, true},
  };
  // The cases share one bar, so their order matters: 17 checks the actual-size button and 40 must
  // clear it again. Levels beyond the table end at 34 or 0, but the fit level comes back
  // unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    bar->SetZoomLevel(c.level);
    EXPECT_EQ(bar->GetZoomLevel(), c.expected);
    EXPECT_EQ(bar->GetButton(CEditPreviewBar::kActualSizeButton)->isChecked(), c.actualSize);
    EXPECT_EQ(bar->GetButton(CEditPreviewBar::kFitButton)->isChecked(), c.fit);
    // Both views show the level's ratio.
    if (c.expected != CEditPreviewBar::kFitLevel) {
      int num = 0, den = 0;
      CEditPreviewBar::ZoomRatio(c.expected, &num, &den);
      EXPECT_EQ(Ratio(bar->GetBeforeView()), std::make_pair(num, den));
      EXPECT_EQ(Ratio(bar->GetAfterView()), std::make_pair(num, den));
    }
  }
}

// The chosen ratio is strictly below the one that fits: twice the view fits at 1:3.
TEST_F(EditPreviewBarTest, ImageTwiceTheViewFitsAtOneToThree) {
  const QSize view = ViewSize();
  LoadImage(view.width() * 2, view.height() * 2);
  bar->SetZoomLevel(CEditPreviewBar::kFitLevel);
  // At 1:2 (index 15) the image would fill the view exactly, so the strict rule takes the next row
  // down, 17 - 3 = 14.
  EXPECT_EQ(bar->GetZoomIndex(), 14);
  EXPECT_EQ(Ratio(bar->GetBeforeView()), std::make_pair(1, 3));
  EXPECT_EQ(Ratio(bar->GetAfterView()), std::make_pair(1, 3));
}

TEST_F(EditPreviewBarTest, ResizingFollowsTheViewOnlyWhileFitIsOn) {
  LoadImage(1200, 900);
  bar->SetZoomLevel(CEditPreviewBar::kFitLevel);
  const int fitted = bar->GetZoomIndex();
  bar->resize(bar->width() / 3, bar->height() / 3);
  EXPECT_LT(bar->GetZoomIndex(), fitted);
  // The index has dropped with the smaller view, yet the level still reports fit; only the index
  // tells the ratio in use.
  EXPECT_EQ(bar->GetZoomLevel(), CEditPreviewBar::kFitLevel);

  bar->GetButton(CEditPreviewBar::kZoomInButton)->Click();
  const int index = bar->GetZoomIndex();
  EXPECT_FALSE(bar->IsFit());
  EXPECT_FALSE(bar->GetButton(CEditPreviewBar::kFitButton)->isChecked());
  // Back at the fixture's size a fitted bar would choose its index anew. After the zoom button the
  // index has to stay, and the level now equals it.
  bar->resize(kBarWidth, kHeight);
  EXPECT_EQ(bar->GetZoomIndex(), index);
  EXPECT_EQ(bar->GetZoomLevel(), index);
}

TEST_F(EditPreviewBarTest, ButtonsStepTheZoomWithinTheTable) {
  LoadImage(400, 300);
  bar->SetZoomLevel(33);
  // The first click goes from 33 to 34 and the second finds the end of the table. Below, zooming
  // out from 1 stops at 0 in the same way.
  bar->GetButton(CEditPreviewBar::kZoomInButton)->Click();
  bar->GetButton(CEditPreviewBar::kZoomInButton)->Click();
  EXPECT_EQ(bar->GetZoomLevel(), 34);
  bar->SetZoomLevel(1);
  bar->GetButton(CEditPreviewBar::kZoomOutButton)->Click();
  bar->GetButton(CEditPreviewBar::kZoomOutButton)->Click();
  EXPECT_EQ(bar->GetZoomLevel(), 0);
  bar->GetButton(CEditPreviewBar::kActualSizeButton)->Click();
  EXPECT_EQ(bar->GetZoomLevel(), 17);
  EXPECT_EQ(Ratio(bar->GetAfterView()), std::make_pair(1, 1));
  bar->GetButton(CEditPreviewBar::kFitButton)->Click();
  EXPECT_EQ(bar->GetZoomLevel(), CEditPreviewBar::kFitLevel);
  EXPECT_FALSE(bar->GetButton(CEditPreviewBar::kActualSizeButton)->isChecked());
}

TEST_F(EditPreviewBarTest, ScrollingEitherViewScrollsTheOtherByTheSameAmount) {
  LoadImage(1600, 1200);
  bar->SetZoomLevel(17);
  CEditDIBView* before = bar->GetBeforeView();
  CEditDIBView* after = bar->GetAfterView();
  // The views are compared by how far each has moved from its own start, so they need not start at
  // the same place. The moves add up: 30 - 10 = 20 across and 20 - 5 = 15 down.
  const POINT b0 = before->GetScrollPosition(), a0 = after->GetScrollPosition();
  after->ScrollBy(30, 20);
  EXPECT_EQ(after->GetScrollPosition().x - a0.x, 30);
  EXPECT_EQ(before->GetScrollPosition().x - b0.x, 30);
  EXPECT_EQ(before->GetScrollPosition().y - b0.y, 20);
  before->ScrollBy(-10, -5);
  EXPECT_EQ(after->GetScrollPosition().x - a0.x, 20);
  EXPECT_EQ(after->GetScrollPosition().y - a0.y, 15);
}

TEST_F(EditPreviewBarTest, DeepImagesAreShownThroughAnOwnedCopy) {
  const QImage picture = MakePicture("-size 64x48 -depth 16 gradient:red-blue", "deep.png");
  const std::unique_ptr<imaging::Dib> deep = Dib64(picture);
  const std::unique_ptr<imaging::Dib> grey = DibGrey16(picture);
  const std::unique_ptr<imaging::Dib> plain = Dib24(picture);
  // The second pass replaces a copy the bar already owns, so that path is covered as well as the
  // first conversion.
  for (imaging::Dib* image : {deep.get(), grey.get()}) {
    bar->SetBeforeImage(image);
    EXPECT_EQ(bar->OwnsBeforeImage(), 1);
    ASSERT_NE(bar->GetBeforeImage(), nullptr);
    EXPECT_EQ(bar->GetBeforeImage()->GetBitCount(), 24);
    EXPECT_EQ(bar->GetBeforeView()->GetImage(), bar->GetBeforeImage());
  }
  bar->SetBeforeImage(plain.get());
  // A 24-bit image is borrowed: the view holds the caller's pointer, and the caller must keep the
  // image alive while it is shown.
  EXPECT_EQ(bar->OwnsBeforeImage(), 0);
  EXPECT_EQ(bar->GetBeforeView()->GetImage(), plain.get());
  // The bar belongs to the fixture and outlives the images declared here, so the borrowed one is
  // taken out before they are destroyed.
  bar->SetBeforeImage(nullptr);
  EXPECT_EQ(bar->GetBeforeView()->GetImage(), nullptr);
}

TEST_F(EditPreviewBarTest, NavigatorOpensOnPressDragsBothViewsAndClosesOnRelease) {
  LoadImage(2000, 1500);
  bar->SetZoomLevel(17);
  CSurveyButton* button = bar->GetNavButton();
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  plugins::SurveyWindow* nav = bar->GetNavigator();
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->isVisible());
  EXPECT_TRUE(nav->isWindow());
  EXPECT_EQ(button->Navigator(), nav->GetSafeHwnd());

  const POINT before0 = bar->GetBeforeView()->GetScrollPosition();
  // Counted before the drag, so that only reports caused by the moves satisfy the check below.
  const int reports = bar->Count(WM_PREVIEW_BAR_SCROLL_TO);
  DragOver(button, QPoint(20, 14));
  DragOver(button, QPoint(60, 30));
  EXPECT_GT(bar->Count(WM_PREVIEW_BAR_SCROLL_TO), reports);
  EXPECT_GT(bar->Count(WM_PREVIEW_BAR_GET_SCROLL), 0);
  const POINT before1 = bar->GetBeforeView()->GetScrollPosition();
  EXPECT_TRUE(before1.x != before0.x || before1.y != before0.y);
  EXPECT_EQ(bar->GetAfterView()->GetScrollPosition().x, before1.x);
  EXPECT_EQ(bar->GetAfterView()->GetScrollPosition().y, before1.y);

  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
  EXPECT_EQ(bar->GetNavigator(), nullptr);
  // Bar and button each refer to the navigator, and both must let go of it when it closes.
  EXPECT_EQ(button->Navigator(), nullptr);
}

// No image (a group opened on an empty page): the navigator's place would divide by zero.
TEST_F(EditPreviewBarTest, NoNavigatorWithoutAnImage) {
  QTest::mousePress(bar->GetNavButton(), Qt::LeftButton);
  EXPECT_EQ(bar->GetNavigator(), nullptr);
  // The move and the release still reach the button with no navigator open, and must pass without
  // a scroll report.
  DragOver(bar->GetNavButton(), QPoint(20, 10));
  QTest::mouseRelease(bar->GetNavButton(), Qt::LeftButton);
  EXPECT_EQ(bar->Count(WM_PREVIEW_BAR_SCROLL_TO), 0);
}

}  // namespace
}  // namespace editor::test
