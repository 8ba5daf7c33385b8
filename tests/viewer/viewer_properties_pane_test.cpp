// The viewer's Properties pane: the same bar as the browser's, showing the current picture,
// walked by the viewer's tab commands and remembering the tab when the viewer closes.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings/browser_options.h"
#include "panes/property_bar.h"
#include "properties/file_page.h"
#include "property_pages_double.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/viewer_frame.h"
#include "viewer_window_fixture.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using viewer_test::NameOf;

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

// The file tab's location link leaves the picture as File > Browse does: it asks about an
// unsaved rotation first, Cancel keeps the viewer and its edit, No goes back to the browser
// without them, and the next picture opens without a question about the last one.
TEST_F(ViewerPropertiesPaneTest, TheLocationLinkAsksAboutUnsavedEditsFirst) {
  const fs::path folder = picora::test::MakeTempDir("viewer-location");
  for (const char* name : {"one.jpg", "two.jpg"}) {
    const std::string command =
        "convert -size 60x40 xc:'rgb(60,160,90)' '" + (folder / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  const auto before = fs::file_size(folder / "one.jpg");
  OpenBrowser(folder);
  Viewer* viewer = DoubleClick("one.jpg");
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(Decoded(viewer));
  viewer->SendCommand(viewer::VIEWER_ROTATE_CW);
  ASSERT_EQ(viewer->GetHistory().GetUndoCount(), 1);

  CPropertyBar2* bar = viewer->GetPropertyBar();
  ASSERT_NE(bar, nullptr);
  viewer->ShowPane(bar, true, false, false);
  ASSERT_TRUE(PumpUntil([&] { return bar->IsContentCreated() && bar->GetItemCount() == 1; }));
  // The file tab, as the tab command walks to it.
  for (int i = 0; i < 4 && bar->GetCurrentTab() != kPropertyTabFile; ++i)
    viewer->OnCmdMsg(PROPERTYTAB_RIGHT, ui::CN_COMMAND, nullptr);
  ASSERT_EQ(bar->GetCurrentTab(), kPropertyTabFile);
  CHyperlinkLabel* link = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (QWidget* child : bar->findChildren<QWidget*>())
      if (auto* page = dynamic_cast<CPropsFileDlg*>(child); page && page->isVisible())
        link = page->GetLocationLink();
    return link && link->isVisible();
  }));

  std::vector<std::string> asked;
  int answer = ui::IDCANCEL;
  const auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r.text);
    return answer;
  });
  const auto click = [&] {
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
  };
  click();
  ASSERT_EQ(asked, std::vector<std::string>{resources::LoadString(721)});
  EXPECT_TRUE(viewer->isVisible()) << "Cancel stays on the picture";
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 1);

  asked.clear();
  answer = ui::IDNO;
  click();
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return !viewer->isVisible() && browser->isVisible(); }, 10000));
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);
  EXPECT_FALSE(viewer->IsModified());
  EXPECT_EQ(fs::file_size(folder / "one.jpg"), before) << "No saves nothing";

  asked.clear();
  Viewer* again = DoubleClick("two.jpg");
  ASSERT_EQ(again, viewer);
  ASSERT_TRUE(Decoded(again));
  EXPECT_TRUE(asked.empty()) << "the next picture carries no edits of the last";
  EXPECT_EQ(NameOf(again->GetCurrentItem()), "two.jpg");
  ui::SetMessageBoxHook(previous);
}

}  // namespace
