// The way back from the window's own viewer: the window shows again and its list selects the
// item the viewer showed last.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// Gives the shared helper a ten-second limit by default; the caller has to check the result, as
// false means the condition never came true in time.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
  return picora::test::PumpUntil(done, ms);
}

// Every test starts with a started window already listing a.jpg, b.jpg and c.jpg from a folder of
// its own.
class ReturnFromViewerTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    // The base fixture and the catalog come first, because the window built below is handed
    // hub.get().
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("return");
    const std::string command = "convert -size 8x8 xc:red '" + (folder / "a.jpg").string() +
                                "' && convert -size 8x8 xc:green '" + (folder / "b.jpg").string() +
                                "' && convert -size 8x8 xc:blue '" + (folder / "c.jpg").string() +
                                "'";
    // The three converts are chained with &&, so one failure makes the status non-zero and stops
    // SetUp before a window exists.
    ASSERT_EQ(std::system(command.c_str()), 0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;  // no modal dialog at start
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->BrowsePath(folder.string());
    // A test may pick a file by name only once all three are listed, so SetUp waits for the count.
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 3; }));
  }
  void TearDown() override {
    // The window holds raw pointers to hub and options, so it has to go before the base fixture
    // takes its own state down.
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  std::vector<std::string> SelectedNames() {
    CDirRefTable selection;
    List()->GetSelection(selection);
    std::vector<std::string> names;
    for (const DirEntryRefCountPtr& item : selection) names.push_back(item->GetName());
    return names;
  }

  app::COptions options{"Software\\PicoraTest\\ReturnFromViewer"};
  app::CPicoraColorManager colors;
  fs::path folder;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(ReturnFromViewerTest, TheListSelectsThePictureTheViewerShowedLast) {
  const DirEntryRefCountPtr b = hub->GetItem((folder / "b.jpg").string());
  ASSERT_TRUE(b);
  browser->ReturnFromViewer(b, false);
  EXPECT_EQ(browser->GetRememberedIds(),
            (std::vector<std::uint32_t>{std::uint32_t(b->GetSerial())}));
  // Read back from the list itself, so remembering b's serial without selecting its row would fail
  // here, as would a.jpg or c.jpg staying selected.
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"b.jpg"}));
  EXPECT_TRUE(browser->isVisible());
}

}  // namespace
