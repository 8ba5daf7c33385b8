// The browser window's details view over six JPEGs made by ImageMagick and tagged by exiftool:
// the cells of the dimensions, file size, date taken, caption, keywords and categories
// columns, read through the list control, show what the catalogued items hold, first with
// only what the files say and then with what the catalog was given.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/column_info.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/format_helpers.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

constexpr int kPictures = 6;

struct Column {
  int group, code;
};
// Dimensions, file size, date taken, caption, keywords, categories.
constexpr Column kColumns[] = {{3, 31}, {1, 9}, {8, 61}, {2, 19}, {2, 22}, {2, 23}};

std::string Name(int i) {
  return "p" + std::to_string(i) + ".jpg";
}

// The date taken of picture i as the camera wrote it and as the list shows it.
SYSTEMTIME TakenOf(int i) {
  SYSTEMTIME st{};
  st.wYear = 2022, st.wMonth = 3, st.wDay = WORD(i + 1);
  st.wHour = 10, st.wMinute = 11, st.wSecond = 12;
  return st;
}

class DetailsColumnsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("details") / "Trip";
    fs::create_directories(folder);
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "'" + (folder / Name(i)).string() + "'";
      char taken[64];
      const SYSTEMTIME st = TakenOf(i);
      std::snprintf(taken, sizeof taken, "%04d:%02d:%02d %02d:%02d:%02d", st.wYear, st.wMonth,
                    st.wDay, st.wHour, st.wMinute, st.wSecond);
      ASSERT_EQ(std::system(("convert -size " + std::to_string(40 + 10 * i) + "x30 xc:'#" +
                             std::to_string(100000 + 111111 * i) + "' -quality 90 " + path)
                                .c_str()),
                0);
      ASSERT_EQ(std::system(("exiftool -q -overwrite_original -DateTimeOriginal='" +
                             std::string(taken) + "' " + path + " >/dev/null")
                                .c_str()),
                0);
    }
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }

  void Open() {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    {
      auto list = options.GetFileListOptions();
      list.Access()->listStyle = 1;  // details
      browse::ColumnInfoTable columns;
      columns.ownsItems = 1;
      for (const Column& c : kColumns) columns.Add(new browse::ColumnInfo{c.code, c.group, -1});
      list.Access()->SetColumns(columns);
    }
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1280, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    // Listed and catalogued: every picture has its row and its scan.
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (List()->GetItemCount(false) != kPictures) return false;
          for (int i = 0; i < kPictures; ++i)
            if (List()->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
  }
  CFileListController* List() { return browser->GetFileListController(); }
  // The row of a picture.
  int Row(int picture) {
    for (int i = 0; i < List()->GetItemCount(false); ++i)
      if (List()->GetItem(i)->GetName() == Name(picture)) return i;
    ADD_FAILURE() << Name(picture) << " is not listed";
    return -1;
  }
  // The cells of a picture's row, as the list control shows them.
  std::vector<std::string> Cells(int picture) {
    std::vector<std::string> cells;
    const int row = Row(picture);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
      cells.push_back(List()->GetListCtrl()->GetItemText(row, c));
    return cells;
  }
  std::vector<std::string> Expected(int picture, const std::string& caption,
                                    const std::string& keywords, const std::string& categories) {
    const std::uint64_t bytes = fs::file_size(folder / Name(picture));
    return {std::to_string(40 + 10 * picture) + "x30x24b",
            foundation::FormatNumber64(std::int64_t((bytes + 1023) / 1024)) + " KB",
            foundation::FormatDateTime(TakenOf(picture), true, true),
            caption,
            keywords,
            categories};
  }

  app::COptions options{"Software\\PicoraTest\\DetailsColumns"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(DetailsColumnsTest, EveryCellShowsTheItemsFieldBeforeAndAfterTheCatalogHasIt) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < kPictures; ++i) EXPECT_EQ(Cells(i), Expected(i, "", "", "")) << Name(i);

  // The catalog is given captions, a keyword each and one category for the first three.
  CMetadataManager* metadata = MetadataManagerOf(hub.get());
  ASSERT_TRUE(metadata);
  const MetadataField* keywords = metadata->GetField(2, 22);
  CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* harbour = tree->CreateNode(tree->GetAttrib2Root(), "Harbour", 0);
  ASSERT_TRUE(harbour);
  CDirRefTable inHarbour;
  for (int i = 0; i < kPictures; ++i) {
    const DirEntryRefCountPtr item = List()->GetItem(Row(i));
    item->SetCaption("Quay " + std::to_string(i), 1);
    MetadataValue word;
    ASSERT_TRUE(word.SetListFromText(keywords, "word" + std::to_string(i)));
    ASSERT_TRUE(item->SetFieldValue(2, 22, word, 1));
    if (i < 3) inHarbour.push_back(item);
  }
  ASSERT_TRUE(tree->AddItemsToCategory(harbour, inHarbour));
  List()->GetListCtrl()->viewport()->repaint();
  for (int i = 0; i < kPictures; ++i)
    EXPECT_EQ(Cells(i), Expected(i, "Quay " + std::to_string(i), "word" + std::to_string(i),
                                 i < 3 ? "Harbour" : ""))
        << Name(i);
}

}  // namespace
