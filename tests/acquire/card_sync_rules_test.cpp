// A memory card's synchronisation on plain lists: the stored rules record read and written
// at its fixed layout (and refused when it is not one), only files not taken before with the
// same name and time are new, and after a copy only files safely at the destination leave
// the card, by each of the card's removal rules.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "acquire/sync/card_sync.h"
#include "acquire/sync/sync_rules.h"

namespace {

using acquire::CardFile;
using acquire::CardFileOutcome;
using acquire::SyncRules;
using acquire::TakenFileRecord;

std::int32_t NumberAt(const std::string& blob, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= std::uint32_t(static_cast<unsigned char>(blob[at + i])) << (8 * i);
  return std::int32_t(bits);
}

TEST(SyncRulesRecord, ANewCardsRulesLieAtTheirOffsets) {
  const SyncRules rules = SyncRules::NewCard("/home/u/Pictures");
  const std::string blob = rules.ToBlob();
  ASSERT_EQ(blob.size(), 864u);
  const std::pair<std::size_t, std::int32_t> numbers[] = {
      {0, 0},  {4, 1},  {8, 0},  {12, 0},  {16, 1},   {20, 1}, {24, 2},
      {28, 0}, {32, 1}, {36, 0}, {40, 80}, {44, 100}, {48, 1},
  };
  for (const auto& [at, value] : numbers) EXPECT_EQ(NumberAt(blob, at), value) << at;
  EXPECT_EQ(blob[52], '\0') << "no template";
  EXPECT_EQ(blob.substr(308, 17), std::string("/home/u/Pictures\0", 17));
  EXPECT_EQ(blob[564], '\0');
  EXPECT_EQ(SyncRules::FromBlob(blob), rules);
}

TEST(SyncRulesRecord, EveryFieldComesBackAndLongTextsAreCutWhole) {
  SyncRules rules;
  rules.rename = 1;
  rules.storageChoice = acquire::kStorageCustom;
  rules.removalOption = acquire::kRemoveAutomatically;
  rules.automaticMode = acquire::kOlderThan;
  rules.ageUnit = acquire::kMonths;
  rules.freePercentage = -5;
  rules.age = 14;
  rules.nameTemplate = "<\xe6\x97\xa5\xe6\x9c\x9f:x>_####";
  rules.destinationFolder = "/media/\xe7\x85\xa7\xe7\x89\x87";
  rules.subfolderName = "2026-12-28";
  EXPECT_EQ(SyncRules::FromBlob(rules.ToBlob()), rules);

  SyncRules longer = rules;
  longer.nameTemplate.clear();
  for (int i = 0; i < 100; ++i) longer.nameTemplate += "\xe5\x9c\x96";  // 300 bytes
  longer.destinationFolder = std::string(400, 'd');
  longer.subfolderName = std::string(400, 's');
  const auto back = SyncRules::FromBlob(longer.ToBlob());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->nameTemplate.size(), 255u) << "85 characters, none cut in two";
  EXPECT_EQ(back->destinationFolder, std::string(255, 'd'));
  EXPECT_EQ(back->subfolderName, std::string(299, 's'));
}

TEST(SyncRulesRecord, ARecordOfAnotherSizeOrWithoutTerminatorsIsRefused) {
  const std::string good = SyncRules::NewCard("/p").ToBlob();
  std::string noTemplateEnd = good;
  noTemplateEnd.replace(52, 256, std::string(256, 'a'));
  std::string noFolderEnd = good;
  noFolderEnd.replace(308, 256, std::string(256, 'b'));
  std::string noSubfolderEnd = good;
  noSubfolderEnd.replace(564, 300, std::string(300, 'c'));
  const std::string refused[] = {
      std::string(),         good.substr(0, 863), good + '\0', std::string(863, 'x'),
      std::string(864, 'x'), noTemplateEnd,       noFolderEnd, noSubfolderEnd,
  };
  for (const std::string& blob : refused)
    EXPECT_FALSE(SyncRules::FromBlob(blob)) << blob.size() << " bytes";
}

// A day's ticks, and a time some days after an arbitrary start.
constexpr std::uint64_t kDay = 864000000000ull;
constexpr std::uint64_t kStart = 133000000000000000ull;

std::vector<CardFile> Card() {
  return {
      {"IMG_0001.JPG", kStart + 1 * kDay, 100},
      {"IMG_0002.JPG", kStart + 2 * kDay, 200},
      {"IMG_0003.JPG", kStart + 3 * kDay, 300},
      {"IMG_0004.JPG", kStart + 4 * kDay, 400},
  };
}

TEST(CardSync, AFileIsNewUnlessItsNameAndTimeWereTaken) {
  const std::vector<TakenFileRecord> records = {
      {1, "IMG_0001.JPG", kStart + 1 * kDay},
      {2, "IMG_0002.JPG", kStart + 9 * kDay},  // the camera reused the name
      {3, "IMG_9999.JPG", kStart + 3 * kDay},  // the time alone says nothing
  };
  EXPECT_EQ(acquire::SelectNewFiles(Card(), records), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(acquire::SelectNewFiles(Card(), {}), (std::vector<bool>(4, true)));
}

struct RuleCase {
  const char* what;
  std::int32_t storage, removal, mode;
  acquire::CardSpace space;
  std::vector<int> removed, recorded;
};

TEST(CardSync, EachRuleRemovesOnlyFilesSafelyTaken) {
  // Item 0 was taken in an earlier run and left unchecked by the run; 1 and 3 were copied;
  // 2 failed (or was skipped at a clash). 4 and 5 match an old record by name only, or were
  // unchecked by the user: they stay whatever the rule.
  std::vector<CardFile> files = Card();
  files.push_back({"IMG_0005.JPG", kStart + 5 * kDay, 500});
  files.push_back({"IMG_0006.JPG", kStart + 0 * kDay, 600});
  const std::vector<CardFileOutcome> outcomes = {
      {false, false}, {true, false}, {false, false}, {true, false}, {false, false}, {false, true},
  };
  const std::vector<TakenFileRecord> records = {
      {10, "IMG_0001.JPG", kStart + 1 * kDay},
      {11, "IMG_0005.JPG", kStart + 7 * kDay},
      {12, "IMG_0006.JPG", kStart + 0 * kDay},
  };
  using namespace acquire;
  const RuleCase cases[] = {
      {"remove after copying", kRemoveAfterCopy, kDoNotRemove, 0, {}, {0, 1, 3}, {}},
      {"remove all", kStorageCustom, kRemoveAll, 0, {}, {0, 1, 3}, {}},
      {"do not remove", kStorageCustom, kDoNotRemove, 0, {}, {}, {0, 1, 3}},
      {"90 % free of 80",
       kStorageCustom,
       kRemoveAutomatically,
       kKeepFreePercentage,
       {10000, 9000},
       {},
       {0, 1, 3}},
      {"10 % free of 80: the oldest until they cover 7000",
       kStorageCustom,
       kRemoveAutomatically,
       kKeepFreePercentage,
       {10000, 1000},
       {0, 1, 3},
       {}},
      {"150 bytes short: the two oldest",
       kStorageCustom,
       kRemoveAutomatically,
       kKeepFreePercentage,
       {10000, 7850},
       {0, 1},
       {3}},
      // The average of the six is 350: room for 100 asks 101 x 402 bytes.
      {"room for 100 met",
       kStorageCustom,
       kRemoveAutomatically,
       kRoomForImages,
       {1u << 20, 40602},
       {},
       {0, 1, 3}},
      {"room for 100 one byte short",
       kStorageCustom,
       kRemoveAutomatically,
       kRoomForImages,
       {1u << 20, 40601},
       {0},
       {1, 3}},
  };
  for (const RuleCase& c : cases) {
    SyncRules rules;
    rules.storageChoice = c.storage;
    rules.removalOption = c.removal;
    rules.automaticMode = c.mode;
    const RemovalPlan plan = ApplyRemovalRules(rules, files, outcomes, records, c.space, kStart);
    EXPECT_EQ(plan.remove, c.removed) << c.what;
    EXPECT_EQ(plan.record, c.recorded) << c.what;
    EXPECT_EQ(plan.dropRecords, (std::vector<std::int64_t>{10})) << c.what;
  }
}

TEST(CardSync, OlderThanRemovesSafelyTakenFilesBeforeTheCutoff) {
  const std::vector<CardFile> files = Card();
  const std::vector<CardFileOutcome> outcomes = {
      {true, false}, {true, false}, {false, false}, {true, false}};
  SyncRules rules;
  rules.storageChoice = acquire::kStorageCustom;
  rules.removalOption = acquire::kRemoveAutomatically;
  rules.automaticMode = acquire::kOlderThan;
  rules.ageUnit = acquire::kDays;
  rules.age = 2;
  // Now is day 5: older than day 3 are days 1 and 2; day 3 failed and stays either way.
  const auto plan = acquire::ApplyRemovalRules(rules, files, outcomes, {}, {}, kStart + 5 * kDay);
  EXPECT_EQ(plan.remove, (std::vector<int>{0, 1}));
  EXPECT_EQ(plan.record, (std::vector<int>{3}));
}

TEST(CardSync, RoomForImagesKeepsItsStoredArithmetic) {
  EXPECT_EQ(acquire::RoomForImagesTarget(100, 1000010), 116151111u);
  EXPECT_EQ(acquire::RoomForImagesTarget(100, 200), 101u * 229u) << "200 x 1.15 is below 230";
  EXPECT_EQ(acquire::RoomForImagesTarget(-7, 200), 0u);
}

std::uint64_t Local(int year, int month, int day) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = 12;
  fields.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&fields);
  return std::uint64_t(seconds) * 10000000ull + 116444736000000000ull;
}

TEST(CardSync, CalendarCutoffsGoBackByTheCalendar) {
  struct Case {
    std::uint64_t now;
    std::int32_t age, unit;
    std::uint64_t cutoff;
  } cases[] = {
      {Local(2027, 1, 15), 2, acquire::kMonths, Local(2026, 11, 15)},
      {Local(2027, 3, 15), 14, acquire::kMonths, Local(2026, 1, 15)},
      {Local(2027, 3, 31), 1, acquire::kMonths, Local(2027, 3, 3)},
      {Local(2028, 2, 29), 1, acquire::kYears, Local(2027, 3, 1)},
      {Local(2027, 3, 15), 3, acquire::kWeeks, Local(2027, 3, 15) - 21 * kDay},
      {Local(2027, 3, 15), 0, acquire::kDays, Local(2027, 3, 15)},
      {Local(2027, 3, 15), 1000000, acquire::kDays, 0},  // before any time there is
      {Local(2027, 3, 15), 1, 9, 0},                     // no such unit: nothing is older
  };
  for (const Case& c : cases)
    EXPECT_EQ(acquire::OlderThanCutoff(c.now, c.age, c.unit), c.cutoff) << c.age << "/" << c.unit;
}

}  // namespace
