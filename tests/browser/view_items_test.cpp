// Opening items in a viewer: which items go, where the viewer starts, and whether the start
// item can be read.
#include "browser/view_items.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "model/virtual_folder.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// Items named by the letters of `names`; upper case stands for what a viewer shows.
CDirRefTable Items(const std::string& names) {
  CDirRefTable items;
  for (const char c : names)
    items.push_back(std::make_shared<CDirEntry>(std::string("/p/") + c, nullptr));
  return items;
}

std::string Names(const CDirRefTable& items) {
  std::string names;
  for (const auto& item : items) names += item->GetPath().back();
  return names;
}

bool Viewable(const DirEntryRefCountPtr& item) {
  return std::isupper(item->GetPath().back());
}

TEST(ViewItems, NarrowingKeepsTheStartWhereTheUserWas) {
  struct Case {
    const char* items;
    int start;
    const char* kept;
    int newStart;
  } cases[] = {
      {"ABC", 1, "ABC", 1},   // nothing dropped
      {"aBC", 2, "BC", 1},    // a dropped item ahead lowers the start
      {"ABc", 0, "AB", 0},    // one behind does not
      {"AbC", 1, "AC", 1},    // a dropped start moves on to the item after it
      {"ABCd", 3, "ABC", 2},  // a dropped last start stays on the new last item
      {"abC", 0, "C", 0},    {"ABC", 7, "ABC", 2},  // a start past the end counts from the end
      {"ABC", -3, "ABC", 0}, {"abc", 1, "", -1},    // nothing viewable
      {"", 0, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.items) + " at " + std::to_string(c.start));
    CDirRefTable items = Items(c.items);
    EXPECT_EQ(browser::KeepViewable(items, c.start, Viewable), c.newStart);
    EXPECT_EQ(Names(items), c.kept);
  }
}

TEST(ViewItems, TheWidenedListStartsAtTheItemOrWhereTheCallerSaid) {
  const CDirRefTable list = Items("ABCD");
  EXPECT_EQ(browser::IndexOfSerial(list, list[2]->GetSerial(), 0), 2);
  const auto stranger = std::make_shared<CDirEntry>("/q/x", nullptr);
  EXPECT_EQ(browser::IndexOfSerial(list, stranger->GetSerial(), 3), 3);
}

TEST(ViewItems, AStartItemMustBeThereToBeRead) {
  const fs::path folder = picora::test::MakeTempDir("view");
  picora::test::WriteFile(folder / "here.jpg", "x");
  struct Case {
    std::string path;
    bool readable;
  } cases[] = {
      {(folder / "here.jpg").string(), true},
      {(folder / "gone.jpg").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool offline = true;
    EXPECT_EQ(browser::IsReadableStartItem(std::make_shared<CDirEntry>(c.path, nullptr), &offline),
              c.readable);
    EXPECT_FALSE(offline);
  }
  EXPECT_FALSE(browser::IsReadableStartItem(nullptr, nullptr));
}

// A folder of a kind that answers as an archive or as offline media.
class KindFolder : public CVirtualFolder {
 public:
  KindFolder(const std::string& path, int kind) : CVirtualFolder(nullptr, path, "k", kind) {}
  bool IsArchiveFolder() const override { return GetKind() == kArchiveFolder; }
  bool IsOfflineMedia() const override { return GetKind() == kOfflineMediaFolder; }
};

TEST(ViewItems, MembersOfArchivesAndDiscsAreReadWithoutTheirFileHere) {
  const fs::path folder = picora::test::MakeTempDir("view-kinds");
  struct Case {
    const char* name;
    int kind;
    bool readable, offline;
  } cases[] = {
      // The viewer extracts a member when it opens it.
      {"archive member", CVirtualFolder::kArchiveFolder, true, false},
      // A disc not in the drive: nothing is said, the user knows where the disc is.
      {"offline media", CVirtualFolder::kOfflineMediaFolder, true, true},
      {"plain folder", CVirtualFolder::kFileSystemFolder, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parent = std::make_shared<KindFolder>(folder.string(), c.kind);
    const auto item =
        std::make_shared<CDirEntry>((folder / "missing.jpg").string(), nullptr, parent);
    bool offline = !c.offline;
    EXPECT_EQ(browser::IsReadableStartItem(item, &offline), c.readable);
    EXPECT_EQ(offline, c.offline);
  }
}

}  // namespace
