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
  EXPECT_FALSE(resources::HasString(4'000'000'000u));
}

TEST(ResourceTables, RegisteredTablesAreFoundAndReplaced) {
  using namespace resources;
  RegisterMenu({9901, {Popup("檔案(&F)", {Command(100, "開啟(&O)\tCtrl+O"), Separator()})}});
  ASSERT_NE(FindMenu(9901), nullptr);
  EXPECT_EQ(FindMenu(9901)->items[0].items[0].id, 100u);
  EXPECT_TRUE(FindMenu(9901)->items[0].items[1].IsSeparator());
  RegisterMenu({9901, {}});
  EXPECT_TRUE(FindMenu(9901)->items.empty());
  EXPECT_EQ(FindMenu(9902), nullptr);
}

}  // namespace
