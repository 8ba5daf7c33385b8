// The viewer's placeholder: with "ViewerShowPlaceHolder" on, the thumbnail the catalog stores
// for a picture stands in while the picture itself decodes, and goes once it is in; with the
// option off, or for a picture without a stored thumbnail, nothing stands in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "imaging/handles.h"
#include "plugins/image/image.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;

class ViewerPlaceholderTest : public ViewerWindowFixture {
 protected:
  // A large JPEG (its decode takes a while) and a small one, in a new folder.
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    folder = picora::test::MakeTempDir("placeholder");
    ASSERT_TRUE(
        Convert("-size 3000x2000 gradient:red-blue '" + (folder / "big.jpg").string() + "'"));
    ASSERT_TRUE(Convert("-size 300x200 xc:green '" + (folder / "plain.jpg").string() + "'"));
  }
  // Catalogues the picture with its thumbnail, as a browse would.
  void StoreThumbnail(const std::string& name) {
    DirEntryRefCountPtr item = hub->GetItem((folder / name).string());
    ASSERT_TRUE(item);
    std::unique_ptr<plugins::Image> image(item->GetImage(true, 0));
    ASSERT_TRUE(image);
    plugins::DecodeParams params;
    ASSERT_TRUE(image->DecodePage(params));
    ASSERT_TRUE(item->StoreThumbnailFromImage(item, image.get(), false, 0, 0));
  }
  // The placeholder's size; 0 x 0 without one.
  static QSize PlaceholderSize(Viewer* viewer) {
    imaging::HBITMAP placeholder = viewer->GetView()->GetPlaceholder();
    if (!placeholder) return {0, 0};
    imaging::DIBSECTION ds;
    if (!imaging::GetDibSection(placeholder, &ds)) return {-1, -1};
    return {int(ds.dsBmih.biWidth), std::abs(int(ds.dsBmih.biHeight))};
  }

  fs::path folder;
};

TEST_F(ViewerPlaceholderTest, TheStoredThumbnailStandsInUntilThePictureIsDecoded) {
  StoreThumbnail("big.jpg");
  StoreThumbnail("plain.jpg");
  struct Case {
    const char* what;
    int option;
    const char* name;
    bool stored;
  };
  const Case cases[] = {
      {"option on", 1, "big.jpg", true},
      {"option off", 0, "big.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetViewerOption(&app::CViewerOptions::showPlaceHolder, c.option);
    Viewer* viewer = MakeViewer();
    ASSERT_TRUE(viewer->SetItems(Items({folder / c.name}), 0, false, true));
    const QSize shown = PlaceholderSize(viewer);
    if (c.stored) {
      // The stored picture, in the picture's shape.
      EXPECT_GT(shown.width(), 0);
      EXPECT_EQ(shown.width() * 2, shown.height() * 3);
    } else {
      EXPECT_EQ(shown, QSize(0, 0));
    }
    ASSERT_TRUE(Decoded(viewer));
    EXPECT_EQ(PlaceholderSize(viewer), QSize(0, 0)) << "the decoded picture takes its place";
  }
}

TEST_F(ViewerPlaceholderTest, APictureWithoutAStoredThumbnailHasNone) {
  SetViewerOption(&app::CViewerOptions::showPlaceHolder, 1);
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items({folder / "plain.jpg"}), 0, false, true));
  EXPECT_EQ(PlaceholderSize(viewer), QSize(0, 0));
  ASSERT_TRUE(Decoded(viewer));
}

}  // namespace
