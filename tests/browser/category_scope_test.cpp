// Categories in a real browser window over a real catalog: pictures selected in the file
// list are given to a new album through the window's category manager, and the window's
// scope switched to that album lists exactly them.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "model/category_manager.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

using picora::test::PumpUntil;
namespace fs = std::filesystem;

// Shows that an album made from a selection in the window can be browsed back as a scope of its
// own. The base fixture supplies the hub and its catalog, and the window built here holds pointers
// to that hub, the options and the colours, so it has to go before they do. Pictures must exist
// before the window browses their folder, and the selection waits until background cataloguing has
// given each picture an id. Expected state is polled while events are pumped, since the list fills
// and changes scope asynchronously.
class CategoryScopeTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("category-scope") / "Holiday";
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The window is null when setup stopped before a test could open it. Otherwise its workers and
    // scan jobs end first, while the window and catalog they work on still exist.
    if (browser) {
      browser->QuitTotalSizeWorkers();
      if (auto* manager = hub->GetBrowseAndScanManager()) manager->CancelAllJobsAndWait();
      browser.reset();
    }
    BrowserWindowFixture::TearDown();
  }
  // Twelve pictures in one ImageMagick run: p_00.jpg .. p_11.jpg.
  void MakePictures() {
    std::string command = "convert";
    // Red grows by 20 a picture, from 0 to 220 for the twelfth, so it stays below 255 and no two
    // pictures are the same colour.
    for (int i = 0; i < 12; ++i)
      command += " -size 48x36 xc:'rgb(" + std::to_string(20 * i) + ",90,160)'";
    command += " -quality 90 '" + (folder / "p_%02d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void Open() {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
  }
  CFileListController* List() { return browser->GetFileListController(); }
  // A set ignores row order but also hides duplicates: p_01.jpg listed twice would still compare
  // equal, which is why the test checks the row count as well.
  std::set<std::string> Listed() {
    std::set<std::string> names;
    for (int i = 0; i < List()->GetItemCount(false); ++i)
      names.insert(List()->GetItem(i)->GetName());
    return names;
  }
  // Every listed picture has its catalog record (the window catalogues in the background).
  bool Catalogued() {
    // The count comes first so that rows 0 to 11 exist when they are read.
    if (List()->GetItemCount(false) != 12) return false;
    for (int i = 0; i < 12; ++i)
      if (List()->GetItem(i)->GetAssetId(0) <= 0) return false;
    return true;
  }

  app::COptions options{"Software\\PicoraTest\\CategoryScope"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(CategoryScopeTest, AnAlbumOfFiveSelectedPicturesListsExactlyThem) {
  MakePictures();
  Open();
  ASSERT_TRUE(PumpUntil([&] { return Catalogued(); }, 30000)) << List()->GetItemCount(false);

  const std::set<std::string> chosen = {"p_01.jpg", "p_03.jpg", "p_04.jpg", "p_08.jpg", "p_11.jpg"};
  std::vector<std::int32_t> serials;
  for (int i = 0; i < 12; ++i)
    if (chosen.count(List()->GetItem(i)->GetName()))
      serials.push_back(List()->GetItem(i)->GetSerial());
  List()->SelectItemsById(serials);
  CDirRefTable selection;
  browser->GetSelection(0, selection, true);
  ASSERT_EQ(selection.size(), 5u);

  CCategoryManager* manager = browser->GetDataManager()->GetCategoryManager();
  ASSERT_NE(manager, nullptr);
  CCategoryTree* tree = manager->BuildCategoryTree();
  ASSERT_NE(tree->GetAttrib2Root(), nullptr) << "a new catalog's default roots";
  CCategoryTreeNode* album = tree->CreateNode(tree->GetAttrib2Root(), "Best of the trip", 0);
  ASSERT_NE(album, nullptr);
  ASSERT_TRUE(tree->AddItemsToCategory(album, selection));

  browser->BrowseCategories({*CCategoryTreeNode::GetCategory(album)}, 0, {}, 0);
  // Until the scope changes the list still holds all twelve pictures, so equality cannot be
  // expected at once.
  ASSERT_TRUE(PumpUntil([&] { return Listed() == chosen; }, 20000))
      << List()->GetItemCount(false) << " listed";
  // The list settles on them: nothing more arrives.
  QCoreApplication::processEvents();
  EXPECT_EQ(Listed(), chosen);
  EXPECT_EQ(List()->GetItemCount(false), 5);
}

}  // namespace
