/*
 * Checks the string table's lookups and placeholder filling, and that a menu registered at run
 * time can be found by id and replaced.
 */
#include "resources/strings.h"

#include <gtest/gtest.h>

#include "resources/menus.h"

namespace {

TEST(StringTable, NoIdAppearsTwice) {
  EXPECT_TRUE(resources::DuplicateStringIds().empty());
}

TEST(StringTable, LoadsUtf8TextAndEmptyForUnknownIds) {
  EXPECT_EQ(resources::LoadString(61201), "取消");
  EXPECT_TRUE(resources::HasString(61201));
  EXPECT_EQ(resources::LoadString(4'000'000'000u), "");
  // LoadString gives only an empty string for an unknown id; HasString reports the absence itself.
  EXPECT_FALSE(resources::HasString(4'000'000'000u));
}

TEST(StringTable, LoadStringWithFillsEachPlaceInTurnAndNeverScansWhatItPutIn) {
  using resources::LoadStringWith;
  // 27850: "無法寫入 %s：%s\n先前儲存的圖像清單保持不變。"
  const std::string tail = "\n先前儲存的圖像清單保持不變。";
  EXPECT_EQ(LoadStringWith(27850, {"a.txt", "disk full"}), "無法寫入 a.txt：disk full" + tail);
  // A name holding the placeholder is put in as it is; the second value goes after it.
  EXPECT_EQ(LoadStringWith(27850, {"100%s.txt", "denied"}), "無法寫入 100%s.txt：denied" + tail);
  // With one value for two places, the second %s stays in the text.
  EXPECT_EQ(LoadStringWith(27850, {"only"}), "無法寫入 only：%s" + tail);
  // Values beyond the last place are dropped, not appended.
  EXPECT_EQ(LoadStringWith(27850, {"a", "b", "extra"}), "無法寫入 a：b" + tail);
  EXPECT_EQ(LoadStringWith(4'000'000'000u, {"x"}), "");
}

TEST(ResourceTables, RegisteredTablesAreFoundAndReplaced) {
  using namespace resources;
  RegisterMenu({9901, {Popup("檔案(&F)", {Command(100, "開啟(&O)\tCtrl+O"), Separator()})}});
  // ASSERT stops the test here, since the next lines dereference the result.
  ASSERT_NE(FindMenu(9901), nullptr);
  EXPECT_EQ(FindMenu(9901)->items[0].items[0].id, 100u);
  EXPECT_TRUE(FindMenu(9901)->items[0].items[1].IsSeparator());
  // Registering 9901 again replaces its items instead of adding to them; the emptied menu is still
  // found, unlike 9902, which gives null.
  RegisterMenu({9901, {}});
  EXPECT_TRUE(FindMenu(9901)->items.empty());
  EXPECT_EQ(FindMenu(9902), nullptr);
}

}  // namespace
