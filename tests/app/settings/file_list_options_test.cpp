/*
 * Exercises the file list settings group against the test store: what an empty store gives, what
 * stored values load as, what SetDefaults changes and what is written back. A test plants values
 * with the Put helpers, constructs the object to load them and closes its scope to save them,
 * since destruction writes the group. The store, or a second object, is then read to see the
 * result. Checks on saved values therefore have to come after the closing brace of the block.
 */
#include "app/settings/file_list_options.h"

#include <gtest/gtest.h>

#include "store_helpers.h"

namespace app {
namespace {

using namespace app::test;
using FileList = CFileListOptions;
const std::string kColumnsKey = std::string(kRegistryRoot) + "\\Columns";

class FileListOptionsTest : public SettingsTest {};

// One number in the store and the member it loads into. The pointer to member lets one loop check
// every row through options.*c.field.
struct NumberCase {
  const char* name;
  int FileList::*field;
  int loadDefault;
  // -1 can serve as the marker because no row expects -1 as a real value after a reset.
  int reset;  // -1: left as it is
};

// The load default and the reset value are separate: AutoRefresh is 1 when the store is empty, but
// SetDefaults makes it 0.
const NumberCase kNumbers[] = {
    {"HighlightSortColumn", &FileList::highlightSortColumn, 1, 1},
    {"SortReverse", &FileList::sortReverse, 0, -1},
    {"ShowInfoTips", &FileList::showInfoTips, 1, 1},
    {"ShowGrid", &FileList::showGrid, 0, 0},
    {"FullRowSelect", &FileList::fullRowSelect, 1, 1},
    {"FilmstripMode", &FileList::filmstripMode, 0, -1},
    {"PreviewVisible", &FileList::previewVisible, 1, -1},
    {"GroupArchives", &FileList::groupArchives, 0, 0},
    {"AutoSelectNewFiles", &FileList::autoSelectNewFiles, 1, 1},
    {"AutoRefresh", &FileList::autoRefresh, 1, 0},
    {"FLStyle", &FileList::listStyle, 0, -1},
    {"ClickToRename", &FileList::clickToRename, 1, 1},
    {"UseEmbeddedThumbnails", &FileList::useEmbeddedThumbnails, 1, 1},
    {"HighlightStyle", &FileList::highlightStyle, 2, 2},
    {"ColumnAutoWidth", &FileList::columnAutoWidth, 0, 0},
    {"ShowAllFiles", &FileList::showAllFiles, 1, 1},
    {"ShowImageFiles", &FileList::showImageFiles, 1, 1},
    {"ShowMediaFiles", &FileList::showMediaFiles, 1, 1},
    {"ShowArchiveFiles", &FileList::showArchiveFiles, 1, 1},
    {"ShowFolders", &FileList::showFolders, 1, 1},
    {"ShowHiddenFiles", &FileList::showHiddenFiles, 1, 1},
    {"ImportExifMetadata", &FileList::importExifMetadata, 1, 1},
    {"DateMode", &FileList::dateMode, 0, 0},
    {"DateCatMode", &FileList::dateCatMode, 0, 0},
};

// Each pair is tag first, then group, the reverse of the arguments of SetSortField. The items come
// from new and nothing here deletes them, so ownsItems is set on the table.
browse::ColumnInfoTable MakeColumns(std::initializer_list<std::pair<int, int>> fields) {
  browse::ColumnInfoTable table;
  table.ownsItems = 1;
  for (auto [tag, group] : fields) table.Add(new browse::ColumnInfo{tag, group, -1});
  return table;
}

TEST_F(FileListOptionsTest, DefaultsStoredValuesAndReset) {
  {
    FileList options;
    for (const NumberCase& c : kNumbers) EXPECT_EQ(options.*c.field, c.loadDefault) << c.name;
    browse::ColumnInfoTable columns;
    options.GetColumns(columns);
    EXPECT_EQ(columns.GetCount(), 0);
    // With nothing stored the item count is -1 while the line count is 0, so the two need
    // different tests for "none".
    EXPECT_EQ(options.GetThumbsModeItemCount(), -1);
    EXPECT_EQ(options.GetThumbsLineCount(), 0);
    EXPECT_FALSE(options.HasUserSortField());
    // Joining both halves with OR passes if either is nonzero; a date that was not stored must
    // still not be zero.
    EXPECT_NE(options.specificDate.dwLowDateTime | options.specificDate.dwHighDateTime, 0u);
  }
  // The rows get 41, 42, 43 and so on, all different, so a member loaded from another row's name
  // shows up. They replace the defaults saved when the block above ended.
  int stored = 40;
  for (const NumberCase& c : kNumbers) PutDWORD(c.name, static_cast<DWORD>(++stored));
  const FILETIME date{0x11223344, 0x01D00000};
  PutBinary("SpecificDateTime", &date, sizeof date);
  // Four bytes where a FILETIME has eight: the load has to refuse the value and take the current
  // time, whose high half is above the one planted for SpecificDateTime.
  const BYTE shortDate[4] = {1, 2, 3, 4};
  PutBinary("CatSpecificDateTime", shortDate, sizeof shortDate);
  FileList options;
  stored = 40;
  for (const NumberCase& c : kNumbers) EXPECT_EQ(options.*c.field, ++stored) << c.name;
  EXPECT_EQ(options.specificDate.dwLowDateTime, date.dwLowDateTime);
  EXPECT_EQ(options.specificDate.dwHighDateTime, date.dwHighDateTime);
  EXPECT_GT(options.catSpecificDate.dwHighDateTime, 0x01D00000u) << "wrong size: now";
  options.SetDefaults();
  stored = 40;
  for (const NumberCase& c : kNumbers) {
    // The counter advances for every row, also those with a fixed reset value, to stay in step
    // with the planting loop. SortReverse, the second row, must still hold 42, while
    // HighlightSortColumn before it goes from 41 to 1.
    ++stored;
    EXPECT_EQ(options.*c.field, c.reset == -1 ? stored : c.reset) << c.name;
  }
}

TEST_F(FileListOptionsTest, SavedNamesTypesAndOrder) {
  { FileList options; }
  // Compared by position, so a save that writes the same names in another sequence fails. The 28
  // names are the 24 numbers above, two dates and two item counts.
  const std::vector<std::string> order = {"SortReverse",
                                          "ShowInfoTips",
                                          "ShowGrid",
                                          "FullRowSelect",
                                          "ClickToRename",
                                          "HighlightStyle",
                                          "FLStyle",
                                          "GroupArchives",
                                          "AutoSelectNewFiles",
                                          "AutoRefresh",
                                          "ColumnAutoWidth",
                                          "HighlightSortColumn",
                                          "FilmStripMode",
                                          "PreviewVisible",
                                          "UseEmbeddedThumbnails",
                                          "ShowAllFiles",
                                          "ShowImageFiles",
                                          "ShowMediaFiles",
                                          "ShowArchiveFiles",
                                          "ShowFolders",
                                          "ShowHiddenFiles",
                                          "ImportExifMetadata",
                                          "DateMode",
                                          "SpecificDateTime",
                                          "DateCatMode",
                                          "CatSpecificDateTime",
                                          "TilesModeItemCount",
                                          "ThumbsModeItemCount"};
  const auto values = ReadAll();
  EXPECT_EQ(Names(values), order);
  for (const StoredValue& v : values) {
    // A substring search, so that CatSpecificDateTime counts as a date too.
    const bool date = v.name.find("SpecificDateTime") != std::string::npos;
    EXPECT_EQ(v.type, date ? platform::REG_BINARY : platform::REG_DWORD) << v.name;
    EXPECT_EQ(v.data.size(), date ? 8u : 4u) << v.name;
  }
  // The item count of -1 for "none" is saved as it is and reads back as an unsigned DWORD.
  EXPECT_EQ(GetDWORD("TilesModeItemCount"), 0xFFFFFFFFu);
  EXPECT_EQ(Names(ReadAll(kColumnsKey)),
            (std::vector<std::string>{"ColCount", "SortFieldTag", "SortFieldGroup"}));
}

TEST_F(FileListOptionsTest, FilmstripModeIsOneValueInEitherSpelling) {
  PutDWORD("FilmStripMode", 1);
  {
    FileList options;
    EXPECT_EQ(options.filmstripMode, 1);
    options.filmstripMode = 0;
  }
  // The saved 0 must be found under both spellings; a second value differing only in case would
  // leave one of them at 1.
  EXPECT_EQ(GetDWORD("FilmstripMode"), 0u);
  EXPECT_EQ(GetDWORD("FILMSTRIPMODE"), 0u);
}

TEST_F(FileListOptionsTest, ColumnsSavedOverMoreColumnsLeaveTheRest) {
  {
    FileList options;
    options.SetColumns(MakeColumns({{1, 10}, {2, 20}, {3, 30}}));
    options.SetColumnWidth(2, 250);
    // Group 30 with tag 3 names the column made from {3, 30}, the third, hence index 2 after
    // reloading.
    options.SetSortField(30, 3);
    options.SetUserSortField(40, 4);
  }
  EXPECT_EQ(GetDWORD("Column02Width", 0, kColumnsKey), 250u);
  {
    FileList options;
    EXPECT_EQ(options.GetColumnWidth(2), 250);
    int index = -1;
    EXPECT_TRUE(options.GetSortColumnIndex(&index));
    EXPECT_EQ(index, 2);
    int group = 0, tag = 0;
    EXPECT_TRUE(options.GetUserSortField(&group, &tag));
    EXPECT_EQ(group, 40);
    EXPECT_EQ(tag, 4);
    // Two columns replace three. The save lowers ColCount to 2 but leaves Column02Tag in the
    // store, so a load must stop at the count.
    options.SetColumns(MakeColumns({{5, 50}, {6, 60}}));
    const int order[] = {1, 0};
    options.SetColumnOrder(order);
  }
  EXPECT_EQ(GetDWORD("ColCount", 0, kColumnsKey), 2u);
  EXPECT_EQ(GetDWORD("Column02Tag", 0, kColumnsKey), 3u) << "the third column stays";
  FileList options;
  browse::ColumnInfoTable columns;
  options.GetColumns(columns);
  ASSERT_EQ(columns.GetCount(), 2);
  EXPECT_EQ(columns.GetAt(1)->tag, 6);
  EXPECT_EQ(options.GetColumnOrder(), (std::vector<int>{1, 0}));
  EXPECT_EQ(options.GetColumnWidth(1), 100);
  EXPECT_EQ(options.GetColumnWidth(2), 100);  // outside the columns
  // -7 is a value no column has: for an index past the columns the output must stay untouched.
  int tag = -7;
  options.GetColumnTag(5, &tag);
  EXPECT_EQ(tag, -7);
}

TEST_F(FileListOptionsTest, SortColumnIndex) {
  FileList options;
  options.SetColumns(MakeColumns({{1, 10}, {2, 20}, {3, 30}}));
  int index = -1;
  options.SetSortField(30, 3);
  EXPECT_TRUE(options.GetSortColumnIndex(&index));
  EXPECT_EQ(index, 2);
  options.customSortActive = 1;
  EXPECT_FALSE(options.GetSortColumnIndex(&index));
  options.customSortActive = 0;
  // The group matches the third column but the tag does not. Both must match, and a failed search
  // leaves index alone.
  options.SetSortField(30, 9);
  index = -1;
  EXPECT_FALSE(options.GetSortColumnIndex(&index));
  EXPECT_EQ(index, -1);
  options.SetSortField(10, 1);
  // The sort field is kept as group and tag, not as a position, so after the columns change the
  // same field is found at index 1.
  options.SetColumns(MakeColumns({{9, 9}, {1, 10}}));
  EXPECT_TRUE(options.GetSortColumnIndex(&index));
  EXPECT_EQ(index, 1);
}

TEST_F(FileListOptionsTest, CaptionLines) {
  PutDWORD("ThumbsModeItemCount", 2);
  PutDWORD("Thumbs00Count", 1);
  PutDWORD("Thumbs01Count", 2);
  PutDWORD("Thumbs01Tag", 77);
  {
    FileList options;
    EXPECT_EQ(options.GetThumbsModeItemCount(), 2);
    // The line count adds up the counts of the items: 1 + 2 = 3. With an item index it gives that
    // item's count, and 0 past the end.
    EXPECT_EQ(options.GetThumbsLineCount(), 3);
    int tag = 0;
    options.GetThumbsLineTag(1, &tag);
    EXPECT_EQ(tag, 77);
    EXPECT_EQ(options.GetThumbsLineCount(5), 0);
    // Declared after options, so destroyed before it. The save in the destructor of options must
    // not depend on this table or its items.
    browse::CTilesInfoTable lines;
    lines.ownsItems = 1;
    lines.Add(new browse::CTilesInfo{5, 6, 4});
    options.SetTilesLines(lines);
    options.SetThumbsLines(lines);
    EXPECT_EQ(options.GetThumbsLineCount(), 4);
  }
  EXPECT_EQ(GetDWORD("TilesModeItemCount"), 1u);
  EXPECT_EQ(GetDWORD("Tiles00Count"), 4u);
  EXPECT_EQ(GetDWORD("Tiles00Group"), 6u);
  EXPECT_EQ(GetDWORD("Thumbs01Count"), 2u) << "a line past the count is not deleted";
}

// A damaged store gives usable settings, not a huge table or an order the list cannot show.
TEST_F(FileListOptionsTest, DamagedCountsAndOrders) {
  struct Case {
    DWORD colCount;
    std::vector<DWORD> order;
    std::vector<int> expected;
  };
  // A stored order is used only if it names each column once. A repeated, too large or negative
  // index drops the whole order for 0, 1, 2, rather than just the bad entry.
  const Case cases[] = {
      {3, {2, 0, 1}, {2, 0, 1}},
      {3, {0, 0, 1}, {0, 1, 2}},
      {3, {0, 1, 7}, {0, 1, 2}},
      {2, {static_cast<DWORD>(-1), 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    // Clears the store, because the object of the previous round saved its own columns and order
    // there when it was destroyed.
    SettingsTest::SetUp();
    PutDWORD("ColCount", c.colCount, kColumnsKey);
    for (std::size_t i = 0; i < c.order.size(); ++i)
      PutDWORD(("Sort0" + std::to_string(i)).c_str(), c.order[i], kColumnsKey);
    FileList options;
    EXPECT_EQ(options.GetColumnOrder(), c.expected);
  }
  SettingsTest::SetUp();
  // The largest positive int, which a check for negative counts alone would let through. Loading
  // must cut it to kMaxStoredCount before making columns.
  PutDWORD("ColCount", 0x7FFFFFFF, kColumnsKey);
  PutDWORD("TilesModeItemCount", 0x40000000);
  PutDWORD("ThumbsModeItemCount", 100000);
  FileList options;
  browse::ColumnInfoTable columns;
  options.GetColumns(columns);
  EXPECT_EQ(columns.GetCount(), FileList::kMaxStoredCount);
  EXPECT_EQ(options.GetThumbsModeItemCount(), FileList::kMaxStoredCount);
  EXPECT_EQ(options.GetThumbsLineCount(), FileList::kMaxStoredCount);
}

}  // namespace
}  // namespace app
