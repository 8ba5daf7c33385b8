// Acquired pictures named by template: tokens replaced by the item's metadata, "#" runs by
// the sequence number, characters a file name must not hold replaced per character, names
// that would be empty or hidden replaced by the device's name, and the three answers to a
// name already taken at the destination, kept for the rest of the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "acquire/wizard/acquire_naming.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "model/metadata_value.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// The reader in the expansion test answers for this one pair alone, so a token of another group or
// code reads as a missing value.
constexpr int kGroup = 8;
constexpr int kArtist = 47;

struct NamingCase {
  std::string tmpl;
  const char* artist;  // null: the item has no such value
  int sequence;
  std::string name;
};

TEST(AcquireNaming, TemplatesExpandIntoSafeNumberedNames) {
  const CMetadataManager manager;
  // The token comes from the program's own builder, so the rows do not depend on how a token is
  // spelled. An empty one would turn artist + "_#" into a plain "_#" and test nothing, hence the
  // assert that follows.
  const std::string artist = CMetadataUtility::BuildTemplateToken(manager, kGroup, kArtist);
  ASSERT_FALSE(artist.empty());
  // Each "#" run is padded to its own length, so "a#b##c" with 3 gives 3 and then 03. A missing
  // value drops out while the text around it stays ("_04"). Replaced characters stand only beside
  // others: "<>|?" alone falls back to the device's name, not to "----".
  const NamingCase cases[] = {
      {"IMG_###", nullptr, 1234, "IMG_1234"},  // never cut
      {"IMG_###", nullptr, 5, "IMG_005"},
      {"#", nullptr, 7, "7"},
      {"##", nullptr, 7, "07"},
      {"####", nullptr, 7, "0007"},
      {"######", nullptr, 42, "000042"},
      {"a#b##c", nullptr, 3, "a3b03c"},
      {artist + "_#", "Ann", 2, "Ann_2"},
      {artist + "_#", "a/b:c", 2, "a-b-c_2"},
      {artist, "No. #", 9, "No. 9"},  // a value's own "#" is numbered as well
      {artist + "_##", nullptr, 4, "_04"},
      {artist + "-" + artist, "\xe9\x99\xb3\xe5\xb0\x8f\xe6\x98\x8e", 1,
       "\xe9\x99\xb3\xe5\xb0\x8f\xe6\x98\x8e-\xe9\x99\xb3\xe5\xb0\x8f\xe6\x98\x8e"},
      {artist, "caf\xc3\xa9*", 1, "caf\xc3\xa9-"},
      {"", nullptr, 1, "IMG_0001"},      // nothing at all: the device's name
      {artist, nullptr, 1, "IMG_0001"},  // a missing field and nothing else
      {artist, "<>|?", 1, "IMG_0001"},   // only refused characters
      {"..", nullptr, 1, "IMG_0001"},    // never a relative name
      {".#", nullptr, 3, "3"},           // never a hidden one
      {"\x01tab\tx", nullptr, 1, "-tab-x"},
  };
  for (const NamingCase& c : cases) {
    // Returning false is how the reader reports a missing field; a row with a null artist does so
    // for the artist token too.
    const auto read = [&](int group, int code, MetadataValue& value) {
      if (group != kGroup || code != kArtist || !c.artist) return false;
      return value.SetString(manager.GetField(group, code), c.artist);
    };
    EXPECT_EQ(
        acquire::ExpandAcquireName(manager, c.tmpl, read, false, {}, {}, c.sequence, "IMG_0001"),
        c.name)
        << c.tmpl << " / " << (c.artist ? c.artist : "(none)");
  }
}

TEST(AcquireNaming, LongExpansionsStayWithinAFileName) {
  const std::string wide = "\xe5\x9c\x96";  // three bytes, one character
  std::string many;
  for (int i = 0; i < 300; ++i) many += wide;
  // Before cutting, these come to 400 bytes, 900 bytes in 300 characters, and a number padded to
  // 300 digits, so the limit has to hold for padding as well as for text.
  for (const std::string& tmpl : {std::string(400, 'a'), many, std::string(300, '#')}) {
    const std::string name = acquire::FinishAcquireName(tmpl, 12, "x");
    EXPECT_LE(name.size(), acquire::kMaxAcquireStemBytes);
    EXPECT_FALSE(name.empty());
    if (tmpl == many) {
      EXPECT_EQ(name.size() % 3, 0u) << "no character cut in two";
    }
  }
}

TEST(AcquireNaming, TheDefaultTemplateIsTheDateTakenThenFourDigits) {
  const CMetadataManager manager;
  const std::string tmpl = acquire::DefaultAcquireNameTemplate(manager);
  EXPECT_EQ(tmpl, CMetadataUtility::BuildTemplateToken(manager, 8, 61) + "_####");
}

TEST(AcquireNaming, AnItemlessExpansionSaysSo) {
  std::string out = "old";
  // The result is 0, yet the output is still rewritten; the starting "old" is there to show that.
  EXPECT_EQ(acquire::ExpandAcquireNameTemplate("IMG_#", out, nullptr, 1, "x"), 0);
  EXPECT_NE(out, "old");
}

class DuplicateNames : public ::testing::Test {
 protected:
  void SetUp() override { dir = picora::test::MakeTempDir("duplicates"); }
  std::string Make(const std::string& name, const std::string& text = "old") {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  static std::string Text(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so comparing with "keep" also fails
    // when the file is gone.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(DuplicateNames, ClashesAreNumberedFromTwo) {
  const std::string taken = Make("IMG_0001.JPG");
  std::string path = taken;
  // With the choice already settled no question is needed, which is why the callback may be null
  // here.
  int choice = acquire::kUniqueName;
  bool cancel = false, skip = false;
  ASSERT_TRUE(acquire::ResolveDuplicateFileName(choice, path, nullptr, cancel, skip));
  EXPECT_EQ(path, (dir / "IMG_0001 (2).JPG").string());
  Make("IMG_0001 (2).JPG");
  // The path is both input and output. Without this reset the second call would start from
  // "IMG_0001 (2).JPG" instead of the taken name.
  path = taken;
  ASSERT_TRUE(acquire::ResolveDuplicateFileName(choice, path, nullptr, cancel, skip));
  EXPECT_EQ(path, (dir / "IMG_0001 (3).JPG").string());
  std::string absent = (dir / "new.jpg").string();
  ASSERT_TRUE(acquire::ResolveDuplicateFileName(choice, absent, nullptr, cancel, skip));
  EXPECT_EQ(absent, (dir / "new.jpg").string());
  EXPECT_FALSE(cancel || skip);
}

TEST_F(DuplicateNames, TheAnswerIsAskedOnceAndKeptForTheRun) {
  struct Case {
    int answer;
    bool goOn, cancel, skip, oldKept;
  } cases[] = {
      {acquire::kUniqueName, true, false, false, true},
      {acquire::kSkipReceived, true, false, true, true},
      {acquire::kReplaceExisting, true, false, false, false},
      {acquire::kAskDuplicate, false, true, false, true},  // the question was cancelled
  };
  for (const Case& c : cases) {
    int asked = 0;
    // Declared outside the loop over names, so the answer given for a.jpg is still in force at
    // b.jpg.
    int choice = acquire::kAskDuplicate;
    for (const char* name : {"a.jpg", "b.jpg"}) {
      const std::string existing = Make(name);
      ::chmod(existing.c_str(), 0444);  // read-only files give way as well
      std::string path = existing;
      bool cancel = false, skip = false;
      // The comma expression counts the question first and then gives the case's answer.
      const bool goOn = acquire::ResolveDuplicateFileName(
          choice, path, [&] { return ++asked, c.answer; }, cancel, skip);
      EXPECT_EQ(goOn, c.goOn) << c.answer;
      EXPECT_EQ(cancel, c.cancel) << c.answer;
      EXPECT_EQ(skip, c.skip) << c.answer;
      // Replacing removes the old file during the call itself, before anything new is written.
      // Removal depends on the folder's permissions, so the file's 0444 mode does not prevent it.
      EXPECT_EQ(fs::exists(existing), c.oldKept) << c.answer;
      if (c.answer == acquire::kUniqueName) {
        EXPECT_NE(path, existing);
      }
      // The next case makes the same names again, and a read-only file left behind could refuse
      // that write. Where replacing has already removed the file, this does nothing.
      fs::remove(dir / name);
    }
    // A cancelled question leaves the choice at kAskDuplicate, so b.jpg asks again and the count
    // is 2; a real answer is asked for once.
    EXPECT_EQ(asked, c.answer == acquire::kAskDuplicate ? 2 : 1) << c.answer;
  }
}

TEST_F(DuplicateNames, ReplacingNeverRemovesAFolderOrWhatALinkPointsTo) {
  fs::create_directory(dir / "folder.jpg");
  const std::string target = Make("target.jpg", "keep");
  fs::create_symlink(target, dir / "link.jpg");
  int choice = acquire::kReplaceExisting;
  bool cancel = false, skip = false;
  std::string folder = (dir / "folder.jpg").string();
  // A folder in the way makes the call return false even though the choice is to replace.
  EXPECT_FALSE(acquire::ResolveDuplicateFileName(choice, folder, nullptr, cancel, skip));
  EXPECT_TRUE(fs::is_directory(folder));
  std::string link = (dir / "link.jpg").string();
  EXPECT_TRUE(acquire::ResolveDuplicateFileName(choice, link, nullptr, cancel, skip));
  // is_symlink looks at the link itself, so false here means the link is gone, whatever became of
  // its target.
  EXPECT_FALSE(fs::is_symlink(dir / "link.jpg"));
  EXPECT_EQ(Text(target), "keep");
}

}  // namespace
