// The Properties pane's tabs over the real strip and stack in the running window: each of the
// catalog and file tabs keeps its own scroll position while the user switches between them,
// and a resize of the pane forgets the saved positions.
#include "properties/props_scrolling_wnd.h"
#include "properties_pane_fixture.h"
#include "property_pages_double.h"

namespace properties_test {
namespace {

class PropertyTabsWindowTest : public PropertiesPaneFixture {};

TEST_F(PropertyTabsWindowTest, EachTabKeepsItsScrollPositionUntilThePaneResizes) {
  browser_test::TestPageFramework pages;
  pages.Register();
  options.GetPropertiesOptions().Access()->defaultTab = kPropertyTabDatabase;
  MakeImage("a.jpg");
  Open(1);
  pages.database->height = pages.file->height = 3000;
  Select({"a.jpg"});
  ASSERT_EQ(Bar()->GetCurrentTab(), kPropertyTabDatabase);
  auto* stack = dynamic_cast<CPropsScrollingWnd*>(Bar()->GetScroller());
  ASSERT_NE(stack, nullptr);
  stack->LayoutPages(0);
  stack->ScrollTo(100);
  Bar()->NextTab();
  ASSERT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  EXPECT_EQ(stack->GetScrollPosition(), 0);
  stack->ScrollTo(40);
  Bar()->PreviousTab();
  EXPECT_EQ(stack->GetScrollPosition(), 100);
  EXPECT_EQ(pages.database->GetWindow()->y(), -100);
  Bar()->NextTab();
  EXPECT_EQ(stack->GetScrollPosition(), 40);
  // A resize forgets the saved positions: the catalog tab comes back at the top.
  Bar()->resize(Bar()->width() + 30, Bar()->height() + 30);
  QApplication::processEvents();
  Bar()->PreviousTab();
  EXPECT_EQ(stack->GetScrollPosition(), 0);
}

}  // namespace
}  // namespace properties_test
