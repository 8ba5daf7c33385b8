// The viewer and viewer display pages, read back from the store after OK.
#include <gtest/gtest.h>

#include "app/options_dialog/options_pages.h"
#include "foundation/controls/color_picker.h"
#include "page_fixture.h"
#include "ui/controls/combo_box.h"

namespace app {
namespace {

using namespace app::test;
using V = COptionsNewViewerDlg;
using W = COptionsNewViewerWndDlg;

// Swaps the image chooser behind the Browse button for a stub, so that no file dialog opens: each
// request is recorded in requests and answered with whatever chosen holds. The stub reads chosen
// at the time of the click, so a test may change it between clicks.
class ViewerPagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    previousChooser_ = SetBackgroundImageChooser(
        [this](const BackgroundImageRequest& request) -> std::optional<std::string> {
          requests.push_back(request);
          return chosen;
        });
  }
  void TearDown() override {
    // The stub captures this fixture, so the earlier chooser has to be back before the fixture
    // goes away.
    SetBackgroundImageChooser(previousChooser_);
    PageTest::TearDown();
  }
  // nullopt answers as if the user had cancelled the chooser.
  std::optional<std::string> chosen;
  std::vector<BackgroundImageRequest> requests;

 private:
  BackgroundImageChooser previousChooser_;
};

TEST_F(ViewerPagesTest, ViewerPageRadiosAndSwitches) {
  struct Case {
    UINT click;
    const char* name;
    DWORD stored;
  } cases[] = {
      {V::kStartNewWindowId, "ViewerStartupMode", 0},
      {V::kNormalId, "ViewingResampleLevel", 2},
      {V::kHigherId, "ViewingResampleLevel", 1},
      {V::kDropReplaceId, "ViewerDropTargetMode", 1},
      {V::kFullScreenId, "ViewerFullScreenMode", 1},
      {V::kViewAllId, "ViewerViewAll", 0},
      {V::kPlaceHolderId, "ViewerShowPlaceHolder", 1},
  };
  // Each row gets an emptied store and a freshly opened page, so a value found after OK can only
  // come from that one click.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStore();
    auto* page = Open<V>(V::kPageId);
    ASSERT_NE(page, nullptr);
    Click(page, c.click);
    EXPECT_EQ(Ok(), ui::IDOK);
    EXPECT_EQ(Mask(), 0x4000u);
    EXPECT_EQ(GetDWORD(c.name), c.stored);
  }
}

TEST_F(ViewerPagesTest, ADropModeNoRadioStandsForIsKept) {
  // The cases above store 1 for the replace radio; 0 matches neither radio, so both stay clear. OK
  // without a click then answers IDCANCEL, and the odd value must survive it.
  PutDWORD("ViewerDropTargetMode", 0);
  auto* page = Open<V>(V::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(V::kDropReplaceId), 0);
  EXPECT_EQ(page->IsDlgButtonChecked(V::kDropAddId), 0);
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  EXPECT_EQ(GetDWORD("ViewerDropTargetMode"), 0u);
}

TEST_F(ViewerPagesTest, ActualSizeDisablesTheResizingListYetItsSwitchesAreSaved) {
  // Shrink off and enlarge on is item 1 of the list, the middle row of the table in the next test.
  PutDWORD("ViewerAutoShrink", 0);
  PutDWORD("ViewerAutoZoom", 1);
  auto* page = Open<W>(W::kPageId);
  ASSERT_NE(page, nullptr);
  auto* resize = page->GetDlgItem<ui::ComboBox>(W::kResizeId);
  EXPECT_EQ(resize->GetCurSel(), 1);
  EXPECT_TRUE(Enabled(page, W::kResizeId));
  Pick(page->GetDlgItem<ui::ComboBox>(W::kZoomModeId), 0);  // "實際大小"
  EXPECT_FALSE(Enabled(page, W::kResizeId));
  EXPECT_FALSE(Enabled(page, W::kResizeLabelId));
  // The greyed list still holds item 1 and is still read on OK: zoom mode becomes 0 while the two
  // switches keep 0 and 1.
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ViewerZoomMode"), 0u);
  EXPECT_EQ(GetDWORD("ViewerAutoShrink"), 0u);
  EXPECT_EQ(GetDWORD("ViewerAutoZoom"), 1u);
}

TEST_F(ViewerPagesTest, ResizingItemsAreTheTwoSwitches) {
  struct Case {
    int item;
    DWORD shrink, enlarge;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}};
  // Item 0 is shrink only, item 1 enlarge only and item 2 both. Both off has no item of its own,
  // which is why the list starts at -1 below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ClearStore();
    // Both switches start at 0, so every item picked changes at least one of them.
    PutDWORD("ViewerAutoShrink", 0);
    PutDWORD("ViewerAutoZoom", 0);
    auto* page = Open<W>(W::kPageId);
    EXPECT_EQ(page->GetDlgItem<ui::ComboBox>(W::kResizeId)->GetCurSel(), -1) << "both off";
    Pick(page->GetDlgItem<ui::ComboBox>(W::kResizeId), c.item);
    Ok();
    EXPECT_EQ(GetDWORD("ViewerAutoShrink"), c.shrink);
    EXPECT_EQ(GetDWORD("ViewerAutoZoom"), c.enlarge);
  }
}

TEST_F(ViewerPagesTest, BothSwitchesOffShowNoItemAndAreKept) {
  PutDWORD("ViewerAutoShrink", 0);
  PutDWORD("ViewerAutoZoom", 0);
  Open<W>(W::kPageId);
  // With no selection there is nothing to translate into switches, so OK must not turn the -1 into
  // some pair of values.
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  EXPECT_EQ(GetDWORD("ViewerAutoShrink"), 0u);
  EXPECT_EQ(GetDWORD("ViewerAutoZoom"), 0u);
}

TEST_F(ViewerPagesTest, WindowSizeRadiosEnableTheirOwnBox) {
  auto* page = Open<W>(W::kPageId);
  // Nothing is stored, so this is the default choice: the fixed window, with the save position box
  // live and the centring box grey. Choosing the other radio swaps the two.
  EXPECT_EQ(page->IsDlgButtonChecked(W::kFixedWindowId), 1);
  EXPECT_TRUE(Enabled(page, W::kSavePositionId));
  EXPECT_FALSE(Enabled(page, W::kCenterId));
  Click(page, W::kFitWindowId);
  EXPECT_FALSE(Enabled(page, W::kSavePositionId));
  EXPECT_TRUE(Enabled(page, W::kCenterId));
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ViewerAutoSizeWindow"), 1u);
}

TEST_F(ViewerPagesTest, BrowsingForATiledImage) {
  // The chooser is handed the gamma in force. It is stored as text, so the 2.2 checked below has
  // been through a parse.
  PutDWORD("UseGamma", 1);
  PutString("GammaVal", "2.200000");
  struct Case {
    std::optional<std::string> chosen;
    std::string stored;
  } cases[] = {{std::nullopt, ""}, {"/pictures/Tile.png", "/pictures/Tile.png"}};
  // The first pass cancels the chooser, the second picks a file.
  for (const Case& c : cases) {
    requests.clear();
    chosen = c.chosen;
    auto* page = Open<W>(W::kPageId);
    Click(page, W::kBrowseId);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_DOUBLE_EQ(requests[0].gamma, 2.2);
    EXPECT_EQ(requests[0].title, "選取並列背景圖像");
    // Cancelled or not, the tiled radio is the choice now.
    EXPECT_EQ(page->IsDlgButtonChecked(W::kTiledId), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(W::kDefaultColourId), 0);
    // IDOK even after a cancelled chooser, because the click on Browse has already moved the style
    // to tiled.
    EXPECT_EQ(Ok(), ui::IDOK);
    EXPECT_EQ(GetDWORD("ViewerBackgroundStyle"), 2u);
    EXPECT_EQ(StoredText("ViewerBackgroundImage"), c.stored);
    // Clearing the store for the next pass drops the gamma values too, so they are written again.
    ClearStore();
    PutDWORD("UseGamma", 1);
    PutString("GammaVal", "2.200000");
  }
}

TEST_F(ViewerPagesTest, TakingACustomColourChoosesTheCustomRadio) {
  auto* page = Open<W>(W::kPageId);
  // The picker takes the colour and tells its page, as after the user chose it.
  page->SendDlgItemMessage(W::kColourButtonId, foundation::WM_COLORPICKER_SETCOLOR, 0, 0x00336699);
  page->SendMessage(foundation::WM_COLORPICKER_CHANGED, 0, 0x00336699);
  EXPECT_EQ(page->IsDlgButtonChecked(W::kCustomColourId), 1);
  EXPECT_EQ(Ok(), ui::IDOK);
  // The style is stored as 0 for the default colour, 1 for a custom colour and 2 for a tiled
  // image, as the tests around this one show.
  EXPECT_EQ(GetDWORD("ViewerBackgroundStyle"), 1u);
  EXPECT_EQ(GetDWORD("ViewerBackgroundColour"), 0x00336699u);
}

// "ViewerStickyZoom" = 1 applies the default zoom to every new image, as the box says.
TEST_F(ViewerPagesTest, TheStickyZoomBoxStoresOneWhenChecked) {
  auto* page = Open<W>(W::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(W::kStickyZoomId), 0);
  Click(page, W::kStickyZoomId);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ViewerStickyZoom"), 1u);
}

TEST_F(ViewerPagesTest, ResetToDefaultsKeepsTheImagePath) {
  PutString("ViewerBackgroundImage", "/pictures/Keep.png");
  // Style and zoom mode start away from their defaults, so the reset has to move both: 2 to 0 and
  // 0 to 3. The path alone stays as stored.
  PutDWORD("ViewerBackgroundStyle", 2);
  PutDWORD("ViewerZoomMode", 0);
  Open<W>(W::kPageId);
  dlg->ResetToDefaults(false);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ViewerBackgroundStyle"), 0u);
  EXPECT_EQ(GetDWORD("ViewerZoomMode"), 3u);
  EXPECT_EQ(StoredText("ViewerBackgroundImage"), "/pictures/Keep.png");
}

}  // namespace
}  // namespace app
