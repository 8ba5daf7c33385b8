// The browser window's file list sorted by a field other than the name: four JPEGs made by
// ImageMagick, tagged by exiftool and given catalog values, listed in the order of each field
// kind the comparison knows (date, number, text, list), both after a click on the column's
// header and when the window opens with that field stored as its sort field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <chrono>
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
#include "model/metadata_value.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using Order = std::vector<std::string>;

constexpr int kPictures = 4;

std::string Name(int i) {
  return "p" + std::to_string(i) + ".jpg";
}

// What each picture holds; every field orders the pictures differently from their names.
struct Picture {
  int modifiedHours;  // after a fixed day
  const char* taken;  // EXIF date
  int rating;
  const char* caption;
  const char* keyword;  // none when empty
};
constexpr Picture kHeld[kPictures] = {
    {20, "2021:05:03 10:00:00", 4, "delta", "mango"},
    {40, "2021:05:01 10:00:00", 2, "Charlie", "kiwi"},
    {10, "2021:05:04 10:00:00", 5, "bravo", "apple"},
    {30, "2021:05:02 10:00:00", 1, "Alpha", ""},
};

struct Field {
  const char* kind;
  int group, code;
  Order ascending;  // a picture without a value last in both directions
  Order descending;
};
const Field kFields[] = {
    {"date (modified)",
     1,
     10,
     {"p2.jpg", "p0.jpg", "p3.jpg", "p1.jpg"},
     {"p1.jpg", "p3.jpg", "p0.jpg", "p2.jpg"}},
    {"date (taken)",
     8,
     61,
     {"p1.jpg", "p3.jpg", "p0.jpg", "p2.jpg"},
     {"p2.jpg", "p0.jpg", "p3.jpg", "p1.jpg"}},
    {"number (rating)",
     2,
     21,
     {"p3.jpg", "p1.jpg", "p0.jpg", "p2.jpg"},
     {"p2.jpg", "p0.jpg", "p1.jpg", "p3.jpg"}},
    {"text without case (caption)",
     2,
     19,
     {"p3.jpg", "p2.jpg", "p1.jpg", "p0.jpg"},
     {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"}},
    {"list (keywords)",
     2,
     22,
     {"p2.jpg", "p1.jpg", "p0.jpg", "p3.jpg"},
     {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"}},
};

class SortColumnsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("sorted") / "Trip";
    fs::create_directories(folder);
    const auto day = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "'" + (folder / Name(i)).string() + "'";
      ASSERT_EQ(
          std::system(("convert -size 20x20 xc:'#" + std::to_string(100000 + 111111 * i) + "' " +
                       path + " && exiftool -q -overwrite_original -DateTimeOriginal='" +
                       kHeld[i].taken + "' " + path + " >/dev/null")
                          .c_str()),
          0);
      fs::last_write_time(folder / Name(i), day + std::chrono::hours(kHeld[i].modifiedHours));
    }
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }

  // Opens a window over the folder in details view with a column per field, sorted by the
  // given field (the name when none).
  void Open(const Field* sortedBy) {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    {
      auto list = options.GetFileListOptions();
      list.Access()->listStyle = 1;  // details
      browse::ColumnInfoTable columns;
      columns.ownsItems = 1;
      columns.Add(new browse::ColumnInfo{4, 1, -1});
      for (const Field& f : kFields) columns.Add(new browse::ColumnInfo{f.code, f.group, -1});
      list.Access()->SetColumns(columns);
      if (sortedBy)
        list.Access()->SetSortField(sortedBy->group, sortedBy->code);
      else
        list.Access()->SetSortField(1, 4);
      list.Access()->sortReverse = 0;
    }
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1280, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (List()->GetItemCount(false) != kPictures) return false;
          for (int i = 0; i < kPictures; ++i)
            if (List()->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
  }
  // Gives the catalogued pictures their rating, caption and keyword.
  void StoreCatalogValues() {
    const MetadataField* keywords = MetadataManagerOf(hub.get())->GetField(2, 22);
    for (int row = 0; row < kPictures; ++row) {
      const DirEntryRefCountPtr item = List()->GetItem(row);
      const Picture& held = kHeld[item->GetName()[1] - '0'];
      item->SetRating(held.rating, 1);
      item->SetCaption(held.caption, 1);
      if (*held.keyword) {
        MetadataValue word;
        ASSERT_TRUE(word.SetListFromText(keywords, held.keyword));
        ASSERT_TRUE(item->SetFieldValue(2, 22, word, 1));
      }
    }
  }
  CFileListController* List() { return browser->GetFileListController(); }
  Order Shown() {
    Order names;
    for (int i = 0; i < List()->GetItemCount(false); ++i)
      names.push_back(List()->GetItem(i)->GetName());
    return names;
  }
  // Waits for the list to show the order; the order shown when it does not come.
  Order AwaitOrder(const Order& expected) {
    PumpUntil([&] { return Shown() == expected; }, 10000);
    return Shown();
  }
  void ClickHeader(int column) {
    emit List()->GetListCtrl()->GetHeaderCtrl()->sectionClicked(column);
  }

  app::COptions options{"Software\\PicoraTest\\SortColumns"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(SortColumnsTest, AColumnClickSortsByItsFieldAndASecondClickReverses) {
  Open(nullptr);
  ASSERT_FALSE(HasFatalFailure());
  StoreCatalogValues();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(AwaitOrder({"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"}),
            (Order{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"}));
  for (int f = 0; f < int(std::size(kFields)); ++f) {
    const Field& field = kFields[f];
    ClickHeader(f + 1);
    EXPECT_EQ(AwaitOrder(field.ascending), field.ascending) << field.kind;
    ClickHeader(f + 1);
    EXPECT_EQ(AwaitOrder(field.descending), field.descending) << field.kind << ", reversed";
  }
}

TEST_F(SortColumnsTest, AStoredSortFieldOrdersTheFirstListing) {
  Open(nullptr);
  ASSERT_FALSE(HasFatalFailure());
  StoreCatalogValues();
  ASSERT_FALSE(HasFatalFailure());
  CloseWindow(browser);
  for (const Field& field : kFields) {
    Open(&field);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(AwaitOrder(field.ascending), field.ascending) << field.kind;
    CloseWindow(browser);
  }
}

}  // namespace
