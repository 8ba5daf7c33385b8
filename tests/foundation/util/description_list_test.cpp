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

// Names and descriptions the code page cannot hold survive a round trip: the list is then
// written as UTF-8 with its mark; while the code page holds everything it stays in use.
TEST(DescriptionList, NamesOutsideTheCodePageRoundTrip) {
  struct Case {
    const char* name;
    const char* description;
    bool utf8;      // written as UTF-8 with the mark
    bool newFirst;  // the descending order puts the new name before "old.jpg"
  };
  const Case cases[] = {
      {"café.jpg", "terrace", true, false},
      {"简体照片.jpg", "simplified characters Big5 lacks", true, true},
      {"a.jpg", "crème brûlée", true, false},
      {"海灘.jpg", "傍晚", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeTempDir("desc") / "descript.ion";
    WriteFile(file, FromUtf8To("old.jpg 舊的說明\r\n", "CP950"));  // as another program wrote it
    {
      DescriptionList list(file.string(), false, false, true);
      EXPECT_EQ(list.GetEncoding(), DescriptionList::Encoding::kCodePage);
      list.SetDescription(c.name, c.description);
    }
    const std::string bytes = ReadFile(file);
    const std::string added = std::string(c.name) + " " + c.description + "\r\n";
    const std::string old = "old.jpg 舊的說明\r\n";
    const std::string lines = c.newFirst ? added + old : old + added;
    EXPECT_EQ(bytes, c.utf8 ? "\xEF\xBB\xBF" + lines : FromUtf8To(lines, "CP950"));
    DescriptionList again(file.string(), false, false, true);
    EXPECT_EQ(again.GetEncoding(), c.utf8 ? DescriptionList::Encoding::kUtf8WithMark
                                          : DescriptionList::Encoding::kCodePage);
    ASSERT_TRUE(again.GetDescription(c.name));
    EXPECT_EQ(*again.GetDescription(c.name), c.description);
    ASSERT_TRUE(again.GetDescription("old.jpg"));
    EXPECT_EQ(*again.GetDescription("old.jpg"), "舊的說明");
    EXPECT_EQ(again.GetDescription("caf?.jpg"), nullptr);
  }
}

// A file another program wrote in UTF-8 without a mark reads as UTF-8 and is written back in
// the same form; bytes that are not UTF-8 are read in the code page.
TEST(DescriptionList, ReadsEachFileInTheFormItWasWritten) {
  const fs::path folder = MakeTempDir("desc");
  const fs::path utf8 = folder / "utf8.ion";
  WriteFile(utf8, "café.jpg terrace\n");
  {
    DescriptionList list(utf8.string(), false, false, true);
    EXPECT_EQ(list.GetEncoding(), DescriptionList::Encoding::kUtf8);
    ASSERT_TRUE(list.GetDescription("CAFÉ.JPG"));
    EXPECT_EQ(*list.GetDescription("café.jpg"), "terrace");
    list.SetDescription("b.jpg", "plain");
  }
  EXPECT_EQ(ReadFile(utf8), "café.jpg terrace\r\nb.jpg plain\r\n");

  // "照片" in Big5 is not valid UTF-8; a cut UTF-8 sequence after a mark stays readable.
  const fs::path big5 = folder / "big5.ion";
  WriteFile(big5, FromUtf8To("照片.jpg 說明\n", "CP950"));
  DescriptionList fromBig5(big5.string(), false, false, true);
  EXPECT_EQ(fromBig5.GetEncoding(), DescriptionList::Encoding::kCodePage);
  ASSERT_TRUE(fromBig5.GetDescription("照片.jpg"));
  EXPECT_EQ(*fromBig5.GetDescription("照片.jpg"), "說明");
  const fs::path damaged = folder / "damaged.ion";
  WriteFile(damaged, "\xEF\xBB\xBFok.jpg fine\nbad.jpg caf\xC3\n");
  DescriptionList fromDamaged(damaged.string(), false, false, true);
  ASSERT_TRUE(fromDamaged.GetDescription("ok.jpg"));
  EXPECT_EQ(*fromDamaged.GetDescription("ok.jpg"), "fine");
  ASSERT_TRUE(fromDamaged.GetDescription("bad.jpg"));
  EXPECT_EQ(*fromDamaged.GetDescription("bad.jpg"), "caf?");
}

// Names equal without case each find their own line, a name only equal without case finds
// one of them, and a name with a path in it finds nothing.
TEST(DescriptionList, ExactSpellingWinsOverCaseAndPathsFindNothing) {
  const fs::path file = MakeTempDir("desc") / "descript.ion";
  WriteFile(file, "IMG.jpg upper\nimg.jpg lower\nImg.JPG mixed\n../x.jpg outside\n");
  DescriptionList list(file.string(), false, false, true);
  struct Case {
    const char* name;
    const char* expected;  // null: none
  } cases[] = {{"IMG.jpg", "upper"},  {"img.jpg", "lower"}, {"Img.JPG", "mixed"},
               {"../x.jpg", nullptr}, {"x.jpg", nullptr},   {"sub/img.jpg", nullptr}};
  for (const Case& c : cases) {
    const std::string* found = list.GetDescription(c.name);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(*found, c.expected) << c.name;
  }
  const std::string* caseless = list.GetDescription("iMG.jpg");
  ASSERT_TRUE(caseless);
  EXPECT_TRUE(*caseless == "upper" || *caseless == "lower" || *caseless == "mixed");
}

// A list in the code page that gained a UTF-8 line reads both lines right.
TEST(DescriptionList, MixedLinesAreReadEachInItsOwnForm) {
  const fs::path file = MakeTempDir("desc") / "descript.ion";
  WriteFile(file, FromUtf8To("big5.jpg 海灘\n", "CP950") + "utf8.jpg café 海灘\n");
  DescriptionList list(file.string(), false, false, true);
  EXPECT_EQ(list.GetEncoding(), DescriptionList::Encoding::kCodePage);
  ASSERT_TRUE(list.GetDescription("big5.jpg"));
  EXPECT_EQ(*list.GetDescription("big5.jpg"), "海灘");
  ASSERT_TRUE(list.GetDescription("utf8.jpg"));
  EXPECT_EQ(*list.GetDescription("utf8.jpg"), "café 海灘");
}

}  // namespace
}  // namespace foundation
