/*
 * Checks item id lists, the byte form of a path in which each name is an item with a 16-bit count
 * and a zero count ends the list. Real folders and files go from path to list and back, lists are
 * split, joined and compared, and hand-made bytes probe what the reader accepts. Returned lists
 * are owned by the caller, so they go straight into a Pidl, which frees them with PidlDeleter.
 */
#include "foundation/util/item_id_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "test_env.h"

namespace foundation {
namespace {

using Pidl = std::unique_ptr<ITEMIDLIST, PidlDeleter>;
namespace fs = std::filesystem;

// Gives each test a new folder whose names hold blanks and multi-byte characters, the cases where
// a path is most easily damaged.
class ItemIdListTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = picora::test::MakeTempDir("pidl");
    fs::create_directories(root_ / "My Photos 2004" / "海灘 假期");
    std::FILE* f = std::fopen((root_ / "My Photos 2004" / "a b.jpg").c_str(), "w");
    std::fclose(f);
  }
  fs::path root_;
};

TEST_F(ItemIdListTest, FoldersWithBlanksAndUtf8NamesRoundTrip) {
  for (const fs::path& p : {root_ / "My Photos 2004", root_ / "My Photos 2004" / "海灘 假期",
                            root_ / "My Photos 2004" / "a b.jpg"}) {
    // Used in both directions: the flags to ask about go in, and the folder bit that comes back is
    // compared with the disk.
    ULONG attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
    Pidl list(PathToPidl(p.string(), &attributes));
    ASSERT_TRUE(list) << p;
    EXPECT_EQ(PidlToPath(list.get()), p.string());
    EXPECT_EQ(attributes & SFGAO_FOLDER, fs::is_directory(p) ? SFGAO_FOLDER : 0u) << p;
    EXPECT_EQ(GetShellDisplayName(nullptr, list.get(), SHGDN_NORMAL), p.filename().string());
    // The byte layout: 16-bit counted items and a zero end; the size counts every byte.
    std::size_t expected = 2;
    for (const auto& part : p) {
      if (part != "/") expected += part.string().size() + 2;
    }
    EXPECT_EQ(GetPidlSize(list.get()), expected);
    Pidl copy(CopyPidl(list.get()));
    EXPECT_TRUE(IsSamePidl(list.get(), copy.get()));
    // Binding succeeds for folders only; a list that names a file gives no folder.
    EXPECT_EQ(BindToShellFolder(list.get()).has_value(), fs::is_directory(p));
  }
  EXPECT_FALSE(PathToPidl((root_ / "missing").string()));
  EXPECT_FALSE(PathToPidl("relative/path"));
}

TEST_F(ItemIdListTest, CombineSplitAndCompare) {
  Pidl parent(PathToPidl(root_.string()));
  Pidl folder(PathToPidl((root_ / "My Photos 2004").string()));
  Pidl parentOfFolder, last;
  {
    LPITEMIDLIST lastItem = nullptr;
    // One call hands out two lists: the parent as the return value and the last item through the
    // pointer. Both are put into owners at once.
    parentOfFolder.reset(SplitLastPidl(folder.get(), &lastItem));
    last.reset(lastItem);
  }
  EXPECT_TRUE(IsSamePidl(parentOfFolder.get(), parent.get()));
  EXPECT_EQ(GetShellDisplayName(parent.get(), last.get(), SHGDN_FORPARSING),
            (root_ / "My Photos 2004").string());
  Pidl joined(CombinePidls(parent.get(), last.get()));
  EXPECT_TRUE(IsSamePidl(joined.get(), folder.get()));
  // A null side counts as nothing to add, so the other side comes back as a copy. With both sides
  // null there is no list at all.
  Pidl childOnly(CombinePidls(nullptr, last.get()));
  EXPECT_TRUE(IsSamePidl(childOnly.get(), last.get()));
  Pidl parentOnly(CombinePidls(parent.get(), nullptr));
  EXPECT_TRUE(IsSamePidl(parentOnly.get(), parent.get()));
  EXPECT_FALSE(CombinePidls(nullptr, nullptr));
  EXPECT_FALSE(IsSamePidl(nullptr, parent.get()));
  EXPECT_FALSE(IsSamePidl(parent.get(), folder.get()));
  EXPECT_EQ(GetPidlSize(nullptr), 0u);
  // The parsed name may span several levels, and the result is the full list from the root, not
  // one relative to the parent.
  Pidl relative(ParseDisplayName(parent.get(), "My Photos 2004/海灘 假期"));
  EXPECT_EQ(PidlToPath(relative.get()), (root_ / "My Photos 2004" / "海灘 假期").string());
}

// A count includes its own two bytes, so {5, 0, 'a', 'b', 'c'} is 2 + 3. A count below 3 could
// hold no name, and one that runs past the buffer would lead to reading beyond it. Names with a
// slash or ".." are refused because, once joined into a path, they would lead somewhere other than
// one level down.
TEST(PidlFromBytesTest, AcceptsOnlyWholeItemsWithTheirEnd) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    bool ok;
  } cases[] = {
      {"the root", {0, 0}, true},
      {"one item", {5, 0, 'a', 'b', 'c', 0, 0}, true},
      {"bytes after the end are ignored", {3, 0, 'a', 0, 0, 9, 9}, true},
      {"empty", {}, false},
      {"half a count", {0}, false},
      {"no end", {3, 0, 'a'}, false},
      {"count past the bytes", {9, 0, 'a', 0, 0}, false},
      {"count of one", {1, 0, 0, 0}, false},
      {"count of two: an empty name", {2, 0, 0, 0}, false},
      {"a slash in a name", {5, 0, 'a', '/', 'c', 0, 0}, false},
      {"a dot-dot name", {4, 0, '.', '.', 0, 0}, false},
      {"a NUL in a name", {4, 0, 'a', 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Pidl list(PidlFromBytes(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(list != nullptr, c.ok) << c.what;
  }
  // The vector is a temporary that is gone after this statement, so the list read on the next line
  // has to be a copy of its bytes.
  Pidl one(PidlFromBytes(std::vector<BYTE>{5, 0, 'a', 'b', 'c', 0, 0}.data(), 7));
  EXPECT_EQ(PidlToPath(one.get()), "/abc");
}

}  // namespace
}  // namespace foundation
