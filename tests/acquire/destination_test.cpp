// Where acquired pictures go: the subfolder and location lists offered and remembered beside
// the acquire options (at most eight locations, the chosen one first), names a folder must not
// have refused, and the target folder checked, numbered in a card synchronisation and made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquire/wizard/acquire_destination.h"
#include "foundation/registry/reg_key.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Only a whole name of one or two dots is refused, so "..x" passes. The empty name is valid too:
// it means the location itself, as the target folder test shows.
TEST(AcquireDestination, SubfolderNamesAreCheckedPerCharacter) {
  const std::pair<std::string, bool> cases[] = {
      {"2026-12-28", true}, {"", true},       {"Trip \xe6\x97\x85\xe8\xa1\x8c", true},
      {"a/b", false},       {"a\\b", false},  {"a:b", false},
      {"what?", false},     {"<x>", false},   {"a|b", false},
      {"quote\"", false},   {"star*", false}, {"tab\t", false},
      {"..", false},        {".", false},     {"..x", true},
  };
  for (const auto& [name, valid] : cases)
    EXPECT_EQ(acquire::IsValidSubfolderName(name), valid) << name;
  std::tm day{};
  day.tm_year = 2026 - 1900;
  day.tm_mon = 0;
  day.tm_mday = 5;
  // Noon keeps the date away from the day's edges, and -1 lets mktime find out whether daylight
  // saving applies. The expected text shows month and day padded to two digits.
  day.tm_hour = 12;
  day.tm_isdst = -1;
  EXPECT_EQ(acquire::DateSubfolderName(std::mktime(&day)), "2026-01-05");
}

TEST(AcquireDestination, RecentListsAreOfferedAndRememberedInOrder) {
  // The date goes first and its second appearance in the remembered names is dropped.
  const Names offered = acquire::SubfolderChoices("2026-12-28", {"Trip", "2026-12-28", "Party"});
  EXPECT_EQ(offered, (Names{"2026-12-28", "Trip", "Party"}));
  // The chosen name moves to the front, and the date that headed the offered list is not carried
  // into the remembered one.
  EXPECT_EQ(acquire::SubfoldersToRemember("Party", offered), (Names{"Party", "Trip"}));
  EXPECT_EQ(acquire::SubfoldersToRemember("", offered), (Names{"", "Trip", "Party"}))
      << "an empty name first: the next run lists nothing remembered";

  Names locations;
  // Each new location goes in front and the oldest fall off the end: after ten additions the list
  // runs from /p/9 down to /p/2, which puts /p/5 at index 4 below.
  for (int i = 0; i < 10; ++i) acquire::AddLocation(locations, "/p/" + std::to_string(i), true);
  EXPECT_EQ(locations.size(), acquire::kMaxRecentLocations);
  EXPECT_EQ(locations.front(), "/p/9");
  EXPECT_EQ(acquire::AddLocation(locations, "/p/5", true), 4) << "a known one is chosen, not added";
  EXPECT_EQ(locations.size(), acquire::kMaxRecentLocations);
  // Choosing a known location only returned its index; it is this call that moves the entry to the
  // front, without losing any other.
  const Names kept = acquire::LocationsToRemember(locations, 4);
  EXPECT_EQ(kept.front(), "/p/5");
  EXPECT_EQ(kept.size(), locations.size());

  picora::test::TempRoot();  // the registry lives below it
  const std::string key = "Software\\PicoraTest\\AcquireDestination";
  const HKEY root = platform::HKEY_CURRENT_USER;
  // A value that was never written reads as an empty list.
  EXPECT_TRUE(acquire::ReadRecentList(root, key, acquire::kRecentLocationsValue).empty());
  acquire::WriteRecentList(root, key, acquire::kRecentLocationsValue, kept);
  EXPECT_EQ(acquire::ReadRecentList(root, key, acquire::kRecentLocationsValue), kept);
  // A list stored without its closing zeros is read up to its last whole name and no further.
  foundation::RegKey raw;
  ASSERT_EQ(raw.CreateWrite(root, key.c_str()), DWORD(ERROR_SUCCESS));
  // The explicit length of 8 (four letters, a zero, three letters) is needed, because a string
  // built from the bare literal would end at the inner zero.
  const std::string open("Trip\0Par", 8);
  raw.SetBinary(acquire::kRecentSubfoldersValue, reinterpret_cast<const BYTE*>(open.data()),
                DWORD(open.size()));
  EXPECT_EQ(acquire::ReadRecentList(root, key, acquire::kRecentSubfoldersValue),
            (Names{"Trip", "Par"}));
}

// The cases share one location and run in order, each building on the folders left by those
// before. The first makes Photos, the second finds it, and the two that ask for numbering get
// Photos-1 and then Photos-2. With an empty subfolder nothing is numbered or made, since the
// target is the location. Reordering the cases changes the expected names.
TEST(AcquireDestination, TheTargetFolderIsCheckedNumberedAndMade) {
  const fs::path location = picora::test::MakeTempDir("pictures");
  picora::test::WriteFile(location / "a-file", "x");
  struct Case {
    acquire::TargetRequest request;
    unsigned message;
    std::string target;  // relative to the location
    bool created;
  } cases[] = {
      {{location.string(), "Photos", false}, 0, "Photos", true},
      {{location.string(), "Photos", false}, 0, "Photos", false},  // it is there already
      {{location.string(), "Photos", true}, 0, "Photos-1", true},
      {{location.string(), "Photos", true}, 0, "Photos-2", true},
      {{location.string(), "", true}, 0, "", false},
      {{location.string(), "a/b", false}, acquire::kStringBadSubfolderName, "", false},
      {{location.string(), "..", false}, acquire::kStringBadSubfolderName, "", false},
      {{(location / "none").string(), "x", false}, acquire::kStringLocationNotWritable, "", false},
      {{location.string(), "a-file", false}, acquire::kStringLocationNotWritable, "", false},
  };
  for (const Case& c : cases) {
    std::string target;
    // Starts as true so that the cases expecting false prove the call sets it, even when it
    // refuses the request.
    bool created = true;
    const unsigned message = acquire::MakeTargetFolder(c.request, target, created);
    EXPECT_EQ(message, c.message) << c.request.subfolder;
    EXPECT_EQ(created, c.created) << c.request.subfolder;
    if (message == 0) {
      // An empty target is compared with the location directly, because appending an empty path
      // would add a trailing separator and the two paths would differ.
      EXPECT_EQ(fs::path(target), c.target.empty() ? location : location / c.target);
      EXPECT_TRUE(fs::is_directory(target));
    }
  }
  // The four entries are a-file, Photos, Photos-1 and Photos-2, so the refused requests left
  // nothing behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(location), fs::directory_iterator()), 4)
      << "no probe file left";
  EXPECT_TRUE(acquire::HasRoomFor(location.string(), 0));
  // 2^62 bytes is about 4.6 million terabytes, more than a test disk has free.
  EXPECT_FALSE(acquire::HasRoomFor(location.string(), std::uint64_t(1) << 62));
}

}  // namespace
