/*
 * Builds a small catalog folder in the older layout for tests to upgrade. One function returns the
 * tables as plain data, keyed by table name, and the other writes each of them as a .dbf file
 * through the engine. Because the data comes back by value in between, a test can change, add or
 * remove tables and rows before writing. Values belong to columns by position, and an empty text
 * leaves its column blank.
 */
#pragma once
// Catalog folders of the previous generation, their tables written by the landed engine, for
// the schema upgrader's tests and the conversion wizard's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xbase/context.h"
#include "xbase/table.h"

namespace upgrade_test {

namespace fs = std::filesystem;

// The previous generation's catalog folder, its tables made by the engine from the layouts
// its schema had, each row given as column texts (numbers, "YYYYMMDDhh:mm:ss.fff" dates,
// memo texts).
struct OldTable {
  xbase::FieldList columns;
  // A row may be shorter than columns, in which case the rest stays blank; texts beyond the last
  // column are ignored.
  std::vector<std::vector<std::string>> rows;
};

inline xbase::FieldInfo Int(const char* name) {
  return {name, xbase::kTypeInteger, 4};
}
inline xbase::FieldInfo Chars(const char* name, int width) {
  return {name, xbase::kTypeText, width};
}
inline xbase::FieldInfo When(const char* name) {
  return {name, xbase::kTypeDateTime, 8};
}

// major goes into the Config row and changes nothing else: the layouts and rows are the same for
// each value.
inline std::map<std::string, OldTable> OldCatalog(int major) {
  std::map<std::string, OldTable> t;
  t["Config"] = {{Int("MAJOR_VER"), Int("MINOR_VER"), Int("PATCH_VER")},
                 {{std::to_string(major), "0", "0"}}};
  t["FolderRoot"] = {{Int("FOLD_RT_ID"), Chars("NAME", 60), Chars("DISC_ID", 20),
                      Chars("ROOT_TYPE", 20), Chars("SYS_PATH", 100), Chars("DB_RT_PATH", 100)},
                     {{"7", "C:", "0000ABCD", "Local", "C:", "Local\\C"}}};
  const xbase::FieldList folderColumns = {
      Int("FOLDER_ID"),       Chars("NAME", 60), Int("FOLD_RT_ID"), Int("FOLDR_TYPE"),
      Chars("IS_EXCLUDE", 1), Int("LEFT_WALK"),  Int("RIGHT_WALK")};
  // (1, 10) the root folder, (2, 9) Photos, (5, 6) Trip and (3, 4) Other inside Photos, and
  // a deleted row that encloses nothing any more.
  t["Folder"] = {folderColumns,
                 {{"100", "\\", "7", "0", "F", "1", "10"},
                  {"101", "Photos", "7", "0", "F", "2", "9"},
                  {"102", "Trip", "7", "0", "T", "5", "6"},
                  {"103", "Other", "7", "0", "F", "3", "4"}}};
  t["FileType"] = {{Int("FILE_TP_ID"), Chars("NAME", 40), Chars("EXT_LIST", 40)},
                   {{"50", "JPEG Files", "JPG;JPEG"}}};
  t["AssetType"] = {{Int("ASST_TP_ID"), Chars("NAME", 40), Chars("DESCR", 40)}, {}};
  // Both rows have 22 texts for the 22 columns. The column names skip numbers, so count positions
  // when changing a row: the thirteenth text, 640, belongs to COL0000008, as there is no
  // COL0000007. Asset 500 lies in folder 102, Trip, and 501 in its parent 101, Photos.
  t["Asset"] = {
      {Int("ASSET_ID"),
       Chars("NAME", 100),
       Int("FOLDER_ID"),
       Int("FILE_TP_ID"),
       Int("CRC"),
       Int("SORT_ORDER"),
       {"COL0000001", xbase::kTypeDouble, 8},
       When("COL0000002"),
       When("COL0000003"),
       When("COL0000004"),
       Chars("COL0000005", 1),
       Chars("COL0000006", 1),
       Int("COL0000008"),
       Int("COL0000009"),
       Int("COL0000010"),
       Int("COL0000011"),
       When("COL0000015"),
       {"COL0000016", xbase::kTypeMemo, 4},
       {"COL0000017", xbase::kTypeMemo, 4},
       {"COL0000018", xbase::kTypeMemo, 4},
       Int("COL0000019"),
       When("COL0000047")},
      {{"500", "a.jpg", "102", "50",  "77",  "1",  "1234", "2003040510:11:12.000", "",
        "",    "T",     "F",   "640", "480", "24", "1",    "2003040608:00:00.000", "Beach at noon",
        "",    "Ann",   "4",   ""},
       {"501", "b.jpg", "101", "50", "0", "2", "99", "", "", "",  "",
        "",    "10",    "20",  "8",  "1", "",  "",   "", "", "0", ""}}};
  t["JoinFieldSetFileType"] = {{Int("FSD_ID"), Int("FILE_TP_ID")}, {}};
  t["JoinAssetTypeFileType"] = {{Int("FILE_TP_ID"), Int("ASST_TP_ID")}, {}};
  t["LookupListItem"] = {{Int("LLITEM_ID"), Int("LUL_ID"), Chars("KEY", 40), Chars("VALUE", 100)},
                         {}};
  // The list items 301, 302 and 200 have no rows in LookupListItem above, which is left empty for
  // a test to fill.
  t["LookupValueItem"] = {{Int("ASSET_ID"), Int("FLD_SET_ID"), Int("LLITEM_ID")},
                          {{"500", "20", "301"}, {"501", "20", "302"}, {"500", "14", "200"}}};
  t["CategoryRoot"] = {{Int("CAT_ROOTID"), Chars("NAME", 40)}, {{"10", "Albums"}}};
  // The walk numbers nest: (1, 6) Albums holds (2, 5) Summer, which holds (3, 4) Beach day. Beach
  // day stands before its parent in the rows, so a reader cannot count on parents coming first.
  t["Category"] = {{Int("CAT_ID"), Int("CAT_ROOTID"), Chars("NAME", 40), Int("ATTRIBS"),
                    Int("ICON_ID"), Int("LEFT_WALK"), Int("RIGHT_WALK")},
                   {{"600", "10", "Albums", "0", "3", "1", "6"},
                    {"602", "10", "Beach day", "0", "3", "3", "4"},
                    {"601", "10", "Summer", "0", "3", "2", "5"}}};
  t["JoinCategoryAsset"] = {{Int("CAT_ID"), Int("ASSET_ID"), Int("SORT_ORDER")},
                            {{"602", "500", "1"}, {"600", "501", "2"}}};
  return t;
}

// Returns nothing because the fatal assertions need that. They leave this function alone, so after
// a failure the caller goes on with a folder written in part unless it checks for it.
inline void WriteOldCatalog(const fs::path& folder, const std::map<std::string, OldTable>& tables) {
  fs::create_directories(folder);
  xbase::Context ctx;
  for (const auto& [name, table] : tables) {
    int rc = 0;
    xbase::Table* t = ctx.Create((folder / (name + ".dbf")).string(), table.columns, {}, &rc);
    ASSERT_NE(t, nullptr) << name << " " << rc << " " << ctx.ErrorMessage();
    for (const auto& row : table.rows) {
      // A record is started, blanked, filled and then appended. Blanking comes before the values,
      // so the columns skipped below hold blanks and not whatever the record buffer had.
      ASSERT_EQ(t->AppendStart(), 0);
      t->Blank();
      for (size_t c = 0; c < row.size() && c < table.columns.size(); ++c) {
        if (row[c].empty()) continue;
        xbase::Field* f = t->GetField(table.columns[c].name);
        // Memo texts have a call of their own; numbers and dates go in as text through
        // AssignString.
        ASSERT_EQ(f->IsMemo() ? f->AssignMemo(row[c]) : f->AssignString(row[c]), 0)
            << name << "." << table.columns[c].name;
      }
      ASSERT_EQ(t->Append(), 0) << name;
    }
    ctx.Close(t);
  }
}

}  // namespace upgrade_test
