// The viewer's Properties pane: the same bar as the browser's, showing the current picture,
// walked by the viewer's tab commands and remembering the tab when the viewer closes.
#include <gtest/gtest.h>

#include <QPointer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings/browser_options.h"
#include "panes/property_bar.h"
#include "property_pages_double.h"
#include "qt_environment.h"
#include "test_env.h"
#include "viewer/viewer_frame.h"
#include "viewer_window_fixture.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

class ViewerPropertiesPaneTest : public viewer_test::ViewerWindowFixture {};

TEST_F(ViewerPropertiesPaneTest, ThePaneShowsTheCurrentPictureAndItsTabCommandsWalk) {
  browser_test::TestPageFramework pages;
  pages.Register();
  const fs::path folder = picora::test::MakeTempDir("viewer-properties");
  for (const char* name : {"one.jpg", "two.jpg"}) {
    const std::string command =
        "convert -size 40x30 xc:'rgb(60,160,90)' '" + (folder / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // A viewer of its own: closing it deletes it.
  QPointer<Viewer> viewer =
      new Viewer(WindowParts{hub.get(), nullptr, options.get(), &colors, host});
  viewer->LoadFrame();
  viewer->resize(800, 600);
  ASSERT_TRUE(viewer->SetItems(Items({folder / "one.jpg", folder / "two.jpg"}), 0, false, true));
  viewer->show();
  CPropertyBar2* bar = viewer->GetPropertyBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetId(), kViewerPropertiesPane);
  viewer->ShowPane(bar, true, false, false);
  ASSERT_TRUE(PumpUntil([&] { return bar->IsContentCreated() && bar->GetItemCount() == 1; }));
  EXPECT_EQ(bar->GetFirstItem()->GetName(), "one.jpg");
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabDatabase);

  // The tab commands reach the pane through the viewer's routing.
  EXPECT_TRUE(viewer->OnCmdMsg(PROPERTYTAB_RIGHT, ui::CN_COMMAND, nullptr));
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabFile);
  EXPECT_TRUE(viewer->OnCmdMsg(PROPERTYTAB_LEFT, ui::CN_COMMAND, nullptr));
  EXPECT_TRUE(viewer->OnCmdMsg(PROPERTYTAB_LEFT, ui::CN_COMMAND, nullptr));
  EXPECT_EQ(bar->GetCurrentTab(), kPropertyTabExif);
  viewer->close();
  ASSERT_TRUE(PumpUntil([&] { return viewer.isNull(); }));
  EXPECT_EQ(options->GetPropertiesOptions().Access()->defaultTab, kPropertyTabExif);
}

}  // namespace
