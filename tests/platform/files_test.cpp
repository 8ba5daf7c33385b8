/*
 * Checks the file layer against real folders: wildcard matching, listing, attributes, times, error
 * numbers and folder creation. The Files fixture builds a fresh folder with known entries for each
 * test, and the expected names and sizes follow from what it writes there. Listings come in three
 * forms that are compared with one another: a search by pattern, a walk that reads each entry's
 * data when it is reached, and a callback visit. A search that succeeds already holds its first
 * entry, so loops read the data before they ask for the next one.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/datetime.h"
#include "platform/last_error.h"
#include "test_env.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

// Collects the names in the order the finder gives them. A search that fails at once yields an
// empty list, so callers cannot tell an error from no match.
std::vector<std::string> Names(const std::string& pattern) {
  std::vector<std::string> names;
  FileFinder finder;
  for (bool ok = finder.FindFirst(pattern); ok; ok = finder.FindNext())
    names.push_back(finder.Data().name);
  return names;
}

TEST(Wildcards, MatchLikeTheProgramsUsersExpect) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Matching ignores ASCII case and covers the whole name, so "xzav.wav" fails on its first
  // letter. "*.*" also takes names without a dot, and a star may match nothing or back up to try a
  // later place, as "*a*b*" needs.
  const Case cases[] = {
      {"*.jpg", "a.JPG", true},
      {"*.jpg", "a.jpeg", false},
      {"*.*", "README", true},
      {"*", ".hidden", true},
      {"?.jpg", "a.jpg", true},
      {"?.jpg", "ab.jpg", false},
      {"?.jpg", "\xE4\xB8\xAD.jpg", true},  // '?' is one character, not one byte
      {"Zav*.wav", "zav1A2B.wav", true},
      {"Zav*.wav", "xzav.wav", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"IDE_ZavStd.apl", "ide_zavstd.APL", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

class Files : public testing::Test {
 protected:
  // The number of bytes written is the size the tests expect later, such as 4 for "cccc". Tests
  // that add links or remove entries change only their own copy of the folder.
  void SetUp() override {
    dir = MakeTempDir("files");
    WriteFile(dir / "b.JPG", "bb");
    WriteFile(dir / "a.jpg", "a");
    WriteFile(dir / "c.png", "cccc");
    WriteFile(dir / ".hidden", "");
    WriteFile(dir / "locked.txt", "x");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    fs::create_directory(dir / "sub");
  }
  std::string P(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(Files, FindsMatchingEntriesInNameOrder) {
  EXPECT_EQ(Names(P("*.jpg")), (std::vector<std::string>{"a.jpg", "b.JPG"}));
  EXPECT_EQ(Names(P("*")), (std::vector<std::string>{".", "..", ".hidden", "a.jpg", "b.JPG",
                                                     "c.png", "locked.txt", "sub"}));
  EXPECT_EQ(Names(P("c.png")), std::vector<std::string>{"c.png"})
      << "a plain name finds the entry itself";
}

TEST_F(Files, ReportsAttributesAndSizes) {
  struct Case {
    const char* name;
    DWORD attributes;
    UINT64 size;
  };
  // The hidden attribute comes from the leading dot and the read-only one from the 0444 mode set
  // in SetUp. A folder reports size 0 whatever the file system says about it, and a plain file
  // reports NORMAL instead of no bits at all.
  const Case cases[] = {
      {"a.jpg", FILE_ATTRIBUTE_NORMAL, 1},        {".hidden", FILE_ATTRIBUTE_HIDDEN, 0},
      {"locked.txt", FILE_ATTRIBUTE_READONLY, 1}, {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"c.png", FILE_ATTRIBUTE_NORMAL, 4},
  };
  for (const Case& c : cases) {
    FileFinder finder;
    ASSERT_TRUE(finder.FindFirst(P(c.name))) << c.name;
    EXPECT_EQ(finder.Data().attributes, c.attributes) << c.name;
    EXPECT_EQ(finder.Data().size, c.size) << c.name;
    // The finder and the direct query must agree on the same entry, since callers may use either.
    EXPECT_EQ(GetFileAttributes(P(c.name)), c.attributes) << c.name;
  }
  EXPECT_TRUE(SetFileAttributes(P("a.jpg"), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes(P("a.jpg")), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributes(P("a.jpg"), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(P("a.jpg")), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, TimesAreFileTimes) {
  SYSTEMTIME st{};
  st.wYear = 2007;
  st.wMonth = 6;
  st.wDay = 30;
  st.wHour = 10;
  FILETIME written;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &written));
  ASSERT_TRUE(SetFileTimes(P("a.jpg"), nullptr, nullptr, &written));
  FILETIME creation, access, write;
  ASSERT_TRUE(GetFileTimes(P("a.jpg"), &creation, &access, &write));
  EXPECT_EQ(write, written);
  // The file was created moments ago, so its access time is far from the 2007 value. The two would
  // be equal only if setting the write time had also changed the access time.
  EXPECT_NE(access, written) << "a null time is left alone";
  FileFinder finder;
  ASSERT_TRUE(finder.FindFirst(P("a.*")));
  EXPECT_EQ(finder.Data().lastWriteTime, written);

  struct stat s;
  ASSERT_EQ(::stat(P("a.jpg").c_str(), &s), 0);
  // The system's own stat gives an independent reading. Without it, a conversion that is wrong in
  // the same way when setting and when getting would pass.
  EXPECT_EQ(UnixSecondsFromFileTime(write), s.st_mtim.tv_sec);
  UINT64 size = 0;
  ASSERT_TRUE(GetFileSize64(P("c.png"), &size));
  EXPECT_EQ(size, 4u);
}

TEST_F(Files, ErrorsTellMissingFileFromMissingFolder) {
  struct Case {
    std::string pattern;
    DWORD error;
  };
  // The last part of the path decides nothing here: a missing entry in an existing folder is a
  // missing file, while a folder that cannot be found is a missing path, with or without a
  // wildcard.
  const Case cases[] = {
      {P("nothing*"), ERROR_FILE_NOT_FOUND},
      {P("missing.jpg"), ERROR_FILE_NOT_FOUND},
      {P("nofolder/*.jpg"), ERROR_PATH_NOT_FOUND},
      {P("nofolder/x.jpg"), ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    FileFinder finder;
    SetLastError(0);
    EXPECT_FALSE(finder.FindFirst(c.pattern)) << c.pattern;
    EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    SetLastError(0);
    // A pattern with a star is not the name of an entry, so only the plain names can also be put
    // to GetFileAttributes.
    if (c.pattern.find('*') == std::string::npos) {
      EXPECT_EQ(GetFileAttributes(c.pattern), INVALID_FILE_ATTRIBUTES);
      EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    }
  }
  FileFinder finder;
  ASSERT_TRUE(finder.FindFirst(P("*.png")));
  EXPECT_FALSE(finder.FindNext());
  // The end of a listing has its own number, which lets a caller tell a finished search from one
  // that broke off.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
}

TEST_F(Files, DanglingLinksAreListed) {
  // Following this link fails because its target does not exist. The entry must still be listed,
  // or a user could neither see nor delete it.
  fs::create_symlink(dir / "gone", dir / "link.jpg");
  EXPECT_EQ(Names(P("*.jpg")), (std::vector<std::string>{"a.jpg", "b.JPG", "link.jpg"}));
}

TEST_F(Files, AnyFolderEntryTellsKindsFollowsLinksAndStopsEarly) {
  fs::create_directory_symlink(dir / "sub", dir / "to-sub");
  fs::create_symlink(dir / "gone", dir / "dangling");
  std::map<std::string, bool> seen;
  EXPECT_FALSE(AnyFolderEntry(dir.string(), [&](const std::string& name, bool isFolder) {
    seen[name] = isFolder;
    return false;
  })) << "nothing answered true";
  EXPECT_EQ(seen, (std::map<std::string, bool>{{".hidden", false},
                                               {"a.jpg", false},
                                               {"b.JPG", false},
                                               {"c.png", false},
                                               {"dangling", false},
                                               {"locked.txt", false},
                                               {"sub", true},
                                               {"to-sub", true}}))
      << "every entry once, without . and .., a link to a folder counting as a folder";

  // The folder holds "sub" and "to-sub", so a visit that went on after the first true answer would
  // reach a second folder or a file and raise the counter, whatever the order of the entries.
  bool answered = false;
  int visitsAfterwards = 0;
  EXPECT_TRUE(AnyFolderEntry(dir.string(), [&](const std::string&, bool isFolder) {
    if (answered) ++visitsAfterwards;
    answered = answered || isFolder;
    return isFolder;
  }));
  EXPECT_EQ(visitsAfterwards, 0) << "the walk stops at the first true answer";
  EXPECT_FALSE(AnyFolderEntry(P("missing"), [](const std::string&, bool) { return true; }));
}

TEST_F(Files, AWalkByNameListsAsTheFinderAndStatsEachEntryWhenReached) {
  fs::create_directory_symlink(dir / "sub", dir / "to-sub");
  FileFinder eager, walk;
  bool eagerMore = eager.FindFirst(P("*"));
  bool walkMore = walk.FindFirstEach(dir.string());
  ASSERT_TRUE(walkMore);
  // Both listings advance together in the loop's last step. If one is longer, its flag is still
  // true when the loop ends, and the two checks below tell which one it was. The walk is advanced
  // last, so the last error read afterwards is the walk's.
  for (; eagerMore && walkMore; eagerMore = eager.FindNext(), walkMore = walk.FindNext()) {
    const FindData& a = eager.Data();
    const FindData& b = walk.Data();
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.attributes, a.attributes) << a.name;
    EXPECT_EQ(b.size, a.size) << a.name;
    EXPECT_EQ(CompareFileTime(&b.lastWriteTime, &a.lastWriteTime), 0) << a.name;
  }
  EXPECT_FALSE(walkMore) << "the walk lists more than the finder";
  EXPECT_FALSE(eagerMore) << "the walk lists fewer than the finder";
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);

  // An entry that goes after the names were read is passed over when the walk reaches it.
  ASSERT_TRUE(walk.FindFirstEach(dir.string()));
  fs::remove(dir / "c.png");
  // FindFirstEach has already loaded the first entry, so its name is taken before FindNext moves
  // on. "c.png" was deleted after the names were read and must be skipped without ending the walk.
  std::vector<std::string> names{walk.Data().name};
  while (walk.FindNext()) names.push_back(walk.Data().name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hidden", "a.jpg", "b.JPG", "locked.txt",
                                             "sub", "to-sub"}));

  SetLastError(0);
  // The walk is given a folder, not a pattern, so a missing one is reported as a missing path.
  EXPECT_FALSE(walk.FindFirstEach(P("missing")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, AFilteredListingKeepsWhatTheFilterAdmitsByNameAndKind) {
  fs::create_directory_symlink(dir / "sub", dir / "to-sub");
  fs::create_symlink(dir / "gone", dir / "dangling");
  std::map<std::string, bool> asked;
  FileFinder finder;
  ASSERT_TRUE(finder.FindFirst(P("*"), [&](const std::string& name, bool isFolder) {
    asked[name] = isFolder;
    return isFolder || name == "c.png";
  }));
  std::vector<std::string> kept;
  std::map<std::string, UINT64> sizes;
  // The successful FindFirst stands for the first step, hence the loop starts with true and reads
  // before it advances.
  for (bool more = true; more; more = finder.FindNext()) {
    kept.push_back(finder.Data().name);
    sizes[finder.Data().name] = finder.Data().size;
  }
  EXPECT_EQ(kept, (std::vector<std::string>{".", "..", "c.png", "sub", "to-sub"}));
  EXPECT_EQ(sizes["c.png"], 4u) << "what is kept has its whole data";
  EXPECT_TRUE(asked["to-sub"]) << "a link to a folder is a folder";
  EXPECT_FALSE(asked["dangling"]);
  // SetUp makes 6 entries and this test adds 2 links; with "." and ".." that is 10. The filter is
  // therefore asked about the dot entries too, unlike the callback of AnyFolderEntry.
  EXPECT_EQ(asked.size(), 10u) << "every entry is asked once";

  SetLastError(0);
  // A filter that refuses everything gives the same error as a pattern without a match. The plain
  // name below must pass through the filter as well, though it needs no listing.
  EXPECT_FALSE(finder.FindFirst(P("*.jpg"), [](const std::string&, bool) { return false; }));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(finder.FindFirst(P("a.jpg"), [](const std::string&, bool) { return false; }));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, CreatesFolders) {
  SetLastError(0);
  EXPECT_FALSE(CreateDirectory(P("sub")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // CreateDirectory makes one level only, so the missing parent "x" is an error here, while
  // CreateDirectories below makes every missing level and accepts a folder that already exists.
  EXPECT_FALSE(CreateDirectory(P("x/y")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(CreateDirectory(P("new")));
  EXPECT_TRUE(CreateDirectories(P("x/y/z")));
  EXPECT_TRUE(CreateDirectories(P("x/y/z"))) << "existing already";
  EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
  EXPECT_FALSE(CreateDirectories(P("a.jpg/z"))) << "a file in the way";
}

}  // namespace
