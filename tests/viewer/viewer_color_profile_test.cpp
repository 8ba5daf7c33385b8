// Colour management in a viewer window: the picture shown gets a colour space of its own when
// management is on for viewers, and a change of the colour settings sent by the print dialog
// makes it again and reports the settings, the rendering intent among them, in the record
// the dialog reads.
#include <gtest/gtest.h>

#include <memory>

#include "app/settings/color_manager.h"
#include "frames/color_profile_message.h"
#include "viewer_window_fixture.h"
#include "window_host_double.h"

namespace {

using namespace viewer_test;

class ViewerColorProfileTest : public ViewerWindowFixture {
 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    picture = picora::test::MakeTempDir("colour") / "red.jpg";
    ASSERT_TRUE(Convert("-size 64x48 xc:red '" + picture.string() + "'"));
  }
  void Manage(int viewer, int intent) {
    {
      auto colour = options->GetColorMgtOptions();
      colour.Access()->enabled = 1;
      colour.Access()->enabledViewer = viewer;
      colour.Access()->basicIntent = intent;
    }
    colors.SetOptions(options.get());
  }
  fs::path picture;
  picora::test::WindowHostDouble program;  // outlives the viewers, which tell it they close
};

TEST_F(ViewerColorProfileTest, TheShownPictureHasItsColourSpaceOnlyWhenViewersAreManaged) {
  for (int viewerOn : {0, 1}) {
    SCOPED_TRACE(viewerOn);
    Manage(viewerOn, 0);
    const auto before = colors.GetColorSpace();
    Viewer* viewer = MakeViewer();
    ASSERT_TRUE(viewer->SetItems(Items({picture}), 0, false, true));
    ASSERT_TRUE(Decoded(viewer));
    if (viewerOn)
      EXPECT_TRUE(colors.GetColorSpace() && colors.GetColorSpace() != before);
    else
      EXPECT_EQ(colors.GetColorSpace(), before);
  }
}

TEST_F(ViewerColorProfileTest, ASettingsChangeRemakesTheColourSpaceAndReportsTheIntent) {
  Manage(0, 2);

  // The program's colour-management dialog, over the sender's window, ends with OK.
  std::vector<QWidget*> owners;
  program.answerColorManagement = [&](QWidget* owner, app::COptions*) {
    owners.push_back(owner);
    return int(ui::IDOK);
  };
  host = &program;
  Viewer* viewer = MakeViewer();
  ASSERT_TRUE(viewer->SetItems(Items({picture}), 0, false, true));
  ASSERT_TRUE(Decoded(viewer));
  const auto before = colors.GetColorSpace();
  ColorProfileRecord record;
  QWidget owner;
  viewer->SendMessage(WM_COLOR_PROFILE_CHANGED, reinterpret_cast<WPARAM>(&owner),
                      reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(owners, std::vector<QWidget*>{&owner});
  EXPECT_TRUE(record.enabled);
  EXPECT_EQ(record.intent, 2);
  EXPECT_FALSE(record.proofing);
  EXPECT_TRUE(colors.GetColorSpace() && colors.GetColorSpace() != before)
      << "the picture on screen is given a colour space of the new settings";
}

}  // namespace
