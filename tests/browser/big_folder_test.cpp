// A folder of 10,000 pictures opened in the real browser window over a fresh catalog, with the
// Properties pane showing the list's summary: the list shows every item once it is listed, and
// the window's interface thread does not wait on the catalog item by item meanwhile (each
// catalog request takes a connection, and the thread's count of them is read before and
// after). The summary's dates come later, from the pane's worker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "catalog/client/connection_manager.h"
#include "filelist/file_list_controller.h"
#include "panes/property_bar.h"
#include "properties/no_selection_page.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

constexpr int kFiles = 10000;

class BigFolderTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("big-folder") / "Photos";
    fs::create_directories(folder);
    const fs::path seed = folder.parent_path() / "seed.jpg";
    ASSERT_EQ(std::system(("convert -size 16x12 xc:teal '" + seed.string() + "'").c_str()), 0);
    // Hard links: distinct files to the catalog, one picture on the disk.
    for (int i = 0; i < kFiles; ++i)
      fs::create_hard_link(seed, folder / ("p_" + std::to_string(100000 + i) + ".jpg"));
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CPropsNoSel* Summary() const {
    for (const auto& page : browser->GetPropertyBar()->GetPageSet().pages)
      if (auto* none = dynamic_cast<CPropsNoSel*>(page.get())) return none;
    return nullptr;
  }

  app::COptions options{"Software\\PicoraTest\\BigFolder"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(BigFolderTest, TheListFillsWhileTheInterfaceThreadNeverWaitsOnTheCatalogPerItem) {
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1200, 800);
  browser->ShowFirstTime();
  browser->ShowPane(browser->GetPropertyBar(), true, false, false);
  ASSERT_TRUE(PumpUntil([&] { return browser->GetPropertyBar()->IsContentCreated(); }));
  ASSERT_TRUE(Summary());

  // The longest the interface thread went without answering a posted tick: reported, not
  // asserted (a busy machine stretches it); the catalog requests below are what it waits on.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout,
                   [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  sinceTick.start();
  watchdog.start(20);

  const std::uint64_t before = catalog::CConnectionManager::RequestsOnThisThread();
  browser->BrowsePath(folder.string());
  CFileListController* list = browser->GetFileListController();
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount(true) == kFiles; }, 120000))
      << list->GetItemCount(true);
  // The summary counts the whole list.
  ASSERT_TRUE(PumpUntil(
      [&] { return FieldText(Summary(), CPropsNoSel::kFilesId) == std::to_string(kFiles); }, 60000))
      << FieldText(Summary(), CPropsNoSel::kFilesId);
  const std::uint64_t requests = catalog::CConnectionManager::RequestsOnThisThread() - before;
  watchdog.stop();
  std::printf("interface thread: %llu catalog requests, longest gap %lld ms\n",
              static_cast<unsigned long long>(requests), static_cast<long long>(longestGap));
  // The folder's own record and the file types, once each; never one per item (the summary
  // once asked for every item's date, more than two requests per item).
  EXPECT_LT(requests, std::uint64_t(kFiles / 50));
}

}  // namespace
