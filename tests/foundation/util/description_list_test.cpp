#include "foundation/util/description_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/util/code_page.h"
#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::ReadFile;
using picora::test::WriteFile;

std::vector<std::string> Names(const DescriptionList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->name);
  return names;
}

TEST(DescriptionList, ReadsQuotedNamesAndSkipsBadLines) {
  const fs::path file = MakeTempDir("desc") / "descript.ion";
  WriteFile(file, FromUtf8To("\"my photo.jpg\" Beach at noon\r\n"
                             "a.jpg\n"
                             "b.jpg \r\n"
                             "\"unclosed.jpg Nothing\n"
                             "c.jpg 海灘 at noon\n"
                             "A.JPG upper\n",
                             "CP950"));
  DescriptionList list(file.string(), false, true, true);
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"my photo.jpg", "c.jpg", "A.JPG"}));
  ASSERT_TRUE(list.GetDescription("MY PHOTO.jpg"));
  EXPECT_EQ(*list.GetDescription("my photo.jpg"), "Beach at noon");
  EXPECT_EQ(*list.GetDescription("c.jpg"), "海灘 at noon");
  EXPECT_EQ(*list.GetDescription("a.jpg"), "upper");
  EXPECT_EQ(list.GetDescription("b.jpg"), nullptr);
  EXPECT_FALSE(list.IsModified());
}

TEST(DescriptionList, UnchangedListLeavesFileAlone) {
  const fs::path file = MakeTempDir("desc") / "descript.ion";
  const std::string original = "z.jpg last\na.jpg first\n";  // not in the written order
  WriteFile(file, original);
  { DescriptionList list(file.string(), false, false, true); }
  EXPECT_EQ(ReadFile(file), original);

  DescriptionList missing((file.parent_path() / "none" / "descript.ion").string(), false, false,
                          true);
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(missing.GetCount(), 0);
}

TEST(DescriptionList, ChangesAreWrittenInDescendingOrderOnDestruction) {
  const fs::path file = MakeTempDir("desc") / "descript.ion";
  WriteFile(file, "b.jpg old\n");
  {
    DescriptionList list(file.string(), true, true, true);
    EXPECT_EQ(list.SetDescription("a.jpg", "first"), 1);
    EXPECT_EQ(list.SetDescription("B.JPG", "replaced"), 0);  // the same name in another case
    EXPECT_EQ(list.SetDescription("two words.jpg", "照片"), 0);
    EXPECT_EQ(list.SetDescription("none.jpg", nullptr), 1);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.IsModified());
  }
  const std::string written = ToUtf8From(ReadFile(file), "CP950");
  EXPECT_EQ(written, "\"two words.jpg\" 照片\r\nnone.jpg \r\nB.JPG replaced\r\na.jpg first\r\n");
  DescriptionList again(file.string(), false, false, true);
  EXPECT_EQ(*again.GetDescription("two words.jpg"), "照片");
  EXPECT_EQ(again.GetDescription("none.jpg"), nullptr);  // written without text: skipped on reading
}

TEST(DescriptionList, GrowsPastInitialTable) {
  const fs::path file = MakeTempDir("desc") / "descript.ion";
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "f" + std::to_string(1000 + i) + ".jpg d" + std::to_string(i) + "\n";
  WriteFile(file, text);
  DescriptionList list(file.string(), false, false, true);
  ASSERT_EQ(list.GetCount(), 100);
  EXPECT_EQ(list.GetAt(0)->name, "f1099.jpg");
  for (int i = 0; i < 100; ++i) {
    const std::string* d = list.GetDescription("f" + std::to_string(1000 + i) + ".jpg");
    ASSERT_TRUE(d) << i;
    EXPECT_EQ(*d, "d" + std::to_string(i));
  }
}

}  // namespace
}  // namespace foundation
