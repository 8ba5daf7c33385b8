// The browser's title and status-bar texts: which part of a scope the title keeps, how long
// a focused name may be, which date shows (and "N/A" when it is not set), one object
// against many, and the size of the listed items.
#include "browser/browser_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/data_manager.h"
#include "resources/strings.h"
#include "test_env.h"

namespace {

std::string S(UINT id) {
  return resources::LoadString(id);
}
const std::string kTitle = " - Picora 7.0";

TEST(BrowserTitle, OneFolderShowsItsLastNameUnlessTheFullPathIsAsked) {
  struct Case {
    const char* description;
    int mode, folders;
    bool fullPath;
    const char* title;
  };
  const Case cases[] = {
      {"/photos/2024 trip", 1, 1, false, "2024 trip"},
      {"/photos/2024 trip", 1, 1, true, "/photos/2024 trip"},
      {"/photos/", 1, 1, false, "/photos/"},  // ends in the separator: kept whole
      {"/", 1, 1, false, "/"},
      {"/photos/a; /photos/b", 1, 2, false, "/photos/a; /photos/b"},
      {"/photos/2024", 0x11, 1, false, "/photos/2024"},  // selective, not folders alone
      {"風景", 2, 0, false, "風景"},
      {"/相片/旅行", 1, 1, false, "旅行"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BrowserTitleText(c.description, c.mode, c.folders, c.fullPath),
              std::string(c.title) + kTitle)
        << c.description << " full " << c.fullPath;
}

TEST(BrowserStatus, NamesAreCountedInCharacters) {
  const std::string ascii39(39, 'a'), ascii40(40, 'b'), ascii41(41, 'c');
  std::string cjk39, cjk40, cjk41;
  for (int i = 0; i < 41; ++i) {
    if (i < 39) cjk39 += "相";
    if (i < 40) cjk40 += "片";
    cjk41 += "夾";
  }
  struct Case {
    std::string name;
    std::size_t chars;
    bool ellipsis;
  };
  const Case cases[] = {
      {ascii39, 39, false}, {ascii40, 39, false}, {ascii41, 39, true}, {cjk39, 39, false},
      {cjk40, 39, false},   {cjk41, 39, true},    {"", 0, false},
  };
  for (const Case& c : cases) {
    const std::string shown = StatusNameText(c.name);
    EXPECT_EQ(CharCount(shown), c.chars) << c.name;
    EXPECT_EQ(shown.size() >= 3 && shown.substr(shown.size() - 3) == "...", c.ellipsis) << c.name;
    EXPECT_EQ(shown.substr(0, std::min(shown.size(), c.name.size()) - (c.ellipsis ? 3 : 0)),
              c.name.substr(0, shown.size() - (c.ellipsis ? 3 : 0)));
  }
  // The cut never splits a character.
  EXPECT_EQ(StatusNameText(cjk41), LeftChars(cjk41, 36) + "...");
  EXPECT_EQ(LeftChars("a相b", 2), "a相");
}

TEST(BrowserStatus, CountsOneObjectOrManyWithTheTotalSize) {
  struct Case {
    int listed;
    std::string size;
    std::string pane0;
  };
  const Case cases[] = {
      {1, "", S(995)},
      {0, "", "總計 0 個物件 "},
      {12, "", "總計 12 個物件 "},
      {12, "3.4 MB", "總計 12 個物件  (3.4 MB)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComposeStatusTexts(c.listed, c.size, 0, 0, 0, nullptr).panes[0], c.pane0);

  // "%s (%s)" stays within 99 characters, cut between characters.
  std::string longSize;
  for (int i = 0; i < 120; ++i) longSize += "位";
  const std::string cut = ComposeStatusTexts(5, longSize, 0, 0, 0, nullptr).panes[0];
  EXPECT_EQ(CharCount(cut), 99u);
  EXPECT_EQ(cut.rfind("總計 5 個物件  (", 0), 0u);
}

TEST(BrowserStatus, ManySelectedShowTheirFilesAndSizeOneFocusedShowsItsFacts) {
  StatusItemFacts focused;
  focused.name = "beach.jpg";
  focused.showSize = true;
  focused.size = 2048;
  focused.isImage = true;
  focused.dimensions = "640x480x24b";
  focused.caption = "海邊";

  // Many selected: the files among them (folders taken off) and their size; nothing else.
  StatusTexts many = ComposeStatusTexts(10, "", 4, 1, 3 * 1024 * 1024, &focused);
  EXPECT_EQ(many.panes[1], "選定 3 個檔案 (3.0 MB)");
  EXPECT_TRUE(many.panes[2].empty() && many.panes[3].empty() && many.panes[4].empty());

  // One: its name, size and date, dimensions and caption.
  StatusTexts one = ComposeStatusTexts(10, "", 1, 0, 0, &focused);
  EXPECT_EQ(one.panes[1], "beach.jpg");
  EXPECT_EQ(one.panes[2], "2.0 KB, " + S(1174) + ": " + S(860));
  EXPECT_EQ(one.panes[3], "640x480x24b");
  EXPECT_EQ(one.panes[4], "海邊");

  // A folder shows no size and no dimensions.
  StatusItemFacts folder;
  folder.name = "trip";
  folder.dateType = 2;
  StatusTexts forFolder = ComposeStatusTexts(10, "", 1, 1, 0, &folder);
  EXPECT_EQ(forFolder.panes[2], S(1176) + ": " + S(860));
  EXPECT_TRUE(forFolder.panes[3].empty());
}

// A real JPEG made by ImageMagick, never catalogued: the file's own dates show, the catalog
// and EXIF dates are "N/A".
TEST(BrowserStatus, DateTypesOfAnUncataloguedImage) {
  const auto folder = picora::test::MakeTempDir("status");
  const std::string path = (folder / "red.jpg").string();
  const std::string make = "convert -size 32x24 xc:red '" + path + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  DataManager hub("");
  DirEntryRefCountPtr item(new CDirEntry(path, &hub));
  EXPECT_EQ(CollectStatusFacts(item, 0).dimensions, "") << "nothing is read for the status bar";

  const UINT labels[] = {1174, 1175, 1176, 1188, 861};
  for (int type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    const StatusItemFacts facts = CollectStatusFacts(item, type);
    EXPECT_EQ(facts.name, "red.jpg");
    EXPECT_TRUE(facts.showSize);
    EXPECT_EQ(facts.size, std::int64_t(std::filesystem::file_size(path)));
    const std::string details = ComposeStatusTexts(1, "", 1, 0, 0, &facts).panes[2];
    const std::string label = S(labels[type]) + ": ";
    ASSERT_NE(details.find(label), std::string::npos) << details;
    const std::string date = details.substr(details.find(label) + label.size());
    if (type <= 2)
      EXPECT_NE(date, S(860));
    else
      EXPECT_EQ(date, S(860));
  }
}

}  // namespace
