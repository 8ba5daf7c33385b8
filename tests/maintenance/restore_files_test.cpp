// The file step of a restore over real unit folders with their descriptors: units of a set
// found where the set was moved to, units that cannot be reached, items of no unit, and
// recorded places a damaged catalog names.
#include "maintenance/restore/restore_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "maintenance/backup/backup_descriptor.h"
#include "resources/strings.h"
#include "test_env.h"

namespace {

using catalog::CDBBackupRec;
using catalog::CDBJoinBackupAssetRec;
using catalog::DBDateTime;

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing the result with a non-empty
// text also proves that the file exists.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Missing parent folders are made and an existing file is replaced. The stream is a temporary,
// closed at the end of its statement, so the bytes can be read as soon as this returns.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The set name is the same in every record, so only `set` tells units of different sets apart.
CDBBackupRec Unit(std::int64_t set, std::int64_t unit, std::uint64_t date, const fs::path& at) {
  CDBBackupRec rec;
  rec.setName = "Set";
  rec.setId = set;
  rec.unitId = unit;
  // A day apart per step of `date`, from a day of 2022.
  rec.unitDate = DBDateTime::FromValue(133000000000000000ull + date * 864000000000ull);
  rec.location = at.string();
  return rec;
}

// The unit's id goes into `assetId`, which ties the item to its unit in these tests; 0 makes an
// item of no unit.
CDBJoinBackupAssetRec Item(std::int64_t unit, const std::string& location,
                           const std::string& target) {
  CDBJoinBackupAssetRec item;
  item.assetId = unit;
  item.location = location;
  item.restoreTarget = target;
  return item;
}

class Cancelling : public maintenance::RestoreProgress {
 public:
  void SetRange(int, int upper) override { this->upper = upper; }
  // With `cancelAt` at 1, position 0 goes on and position 1 stops the step; a negative `cancelAt`
  // never cancels.
  bool SetPos(int position) override { return cancelAt < 0 || position < cancelAt; }
  void DisableSheetCancel() override {}
  void SetStepIcon(int, int) override {}
  int upper = -1, cancelAt = -1;
};

class RestoreFiles : public ::testing::Test {
 protected:
  void SetUp() override { work = picora::test::MakeTempDir("restore-files"); }
  // A unit folder as the backup leaves it: its descriptor, its archive and its files.
  void MakeUnitFolder(const CDBBackupRec& unit, const fs::path& folder,
                      const std::vector<std::string>& files) {
    fs::create_directories(folder);
    // A failed ASSERT returns from this helper only: the calling test runs on, already marked as
    // failed.
    ASSERT_EQ(maintenance::WriteDescriptorFile(folder.string(), unit, {}), 1);
    // Two bytes are enough, because the folder check accepts this archive and the file step takes
    // its copies from PicoraFiles.
    Write(folder / "PicoraDB.zip", "PK");
    // Each file's content carries its own name, so a copy put back under the wrong name is
    // noticed.
    for (const std::string& f : files) Write(folder / "PicoraFiles" / f, "copy of " + f);
  }
  fs::path work;
};

TEST_F(RestoreFiles, TheUnitsOfTheSetUpToTheChosenOne) {
  const fs::path old = work / "old";
  // Newest first, as the engine sorts them; set 2 is another set.
  const std::vector<CDBBackupRec> units = {
      Unit(1, 13, 300, old / "U3"), Unit(2, 21, 250, old / "X"), Unit(1, 12, 200, old / "U2"),
      Unit(1, 11, 100, old / "U1")};
  // No folder is made in this test: the plan comes from the records alone. Choosing unit 12 drops
  // 13, which is newer, and 21, which is of set 2, and leaves 12 and 11, newest first.
  maintenance::RestoreUnits plan;
  ASSERT_EQ(maintenance::PlanRestoreUnits(units, Unit(1, 12, 200, old / "U2"), plan), 0u);
  EXPECT_EQ(plan.unitIds, (std::vector<std::int64_t>{12, 11}));
  EXPECT_FALSE(plan.moved);
  EXPECT_EQ(maintenance::CurrentUnitFolder((old / "U1").string(), plan), (old / "U1").string());

  // The same `plan` is passed again, so the call must replace the earlier result. The list has
  // unit 12 under old/U2 and the chosen record has new/U2, so old/U1 is now looked for at new/U1.
  ASSERT_EQ(maintenance::PlanRestoreUnits(units, Unit(1, 12, 200, work / "new" / "U2"), plan), 0u);
  EXPECT_TRUE(plan.moved);
  EXPECT_EQ(plan.current.location, (work / "new" / "U2").string());
  EXPECT_EQ(maintenance::CurrentUnitFolder((old / "U1").string(), plan),
            (work / "new" / "U1").string());

  EXPECT_EQ(maintenance::PlanRestoreUnits(units, Unit(1, 99, 200, old / "U9"), plan),
            maintenance::kStringUnitNotFound);
}

TEST_F(RestoreFiles, TheOptionPageChecksTheBackupFolder) {
  const CDBBackupRec unit = Unit(1, 11, 100, work / "U1");
  MakeUnitFolder(unit, work / "U1", {});
  struct Case {
    const char* name;
    std::function<void()> damage;
    unsigned expected;
  };
  // The order matters, because each damage is done to the folder the case before it left. When the
  // archive is removed the descriptor is already gone, yet the archive's message is expected: a
  // missing archive is reported ahead of a missing descriptor, and a missing folder ahead of both.
  const Case cases[] = {
      {"a whole unit", [] {}, 0},
      {"another unit's descriptor",
       [&] {
         // This descriptor is well formed but names unit 12, while the unit being checked is 11.
         maintenance::WriteDescriptorFile((work / "U1").string(), Unit(1, 12, 100, work / "U1"),
                                          {});
       },
       maintenance::kStringBadDescriptor},
      {"a descriptor of garbage", [&] { Write(work / "U1/Picora.bkup", "no keys here"); },
       maintenance::kStringBadDescriptor},
      {"no descriptor", [&] { fs::remove(work / "U1/Picora.bkup"); },
       maintenance::kStringNoDescriptor},
      {"no catalog archive", [&] { fs::remove(work / "U1/PicoraDB.zip"); },
       maintenance::kStringNoCatalogArchive},
      {"no folder", [&] { fs::remove_all(work / "U1"); }, maintenance::kStringBackupFolderMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    EXPECT_EQ(maintenance::VerifyBackupFolder(unit), c.expected);
  }
}

TEST_F(RestoreFiles, FilesGoBackUnitByUnitAndFailuresAreLogged) {
  // A set of three units made under "old", moved to "new"; unit 12's folder is lost.
  const fs::path old = work / "old", moved = work / "new", pics = work / "pics";
  const std::vector<CDBBackupRec> units = {
      Unit(1, 13, 300, old / "U3"), Unit(1, 12, 200, old / "U2"), Unit(1, 11, 100, old / "U1")};
  // The records still say "old", and folders exist only under "new", so a file can come back only
  // through the moved location that the plan works out.
  MakeUnitFolder(units[0], moved / "U3", {"c.jpg", "d.jpg"});
  MakeUnitFolder(units[2], moved / "U1", {"a.jpg", "e.jpg"});
  maintenance::RestoreUnits plan;
  ASSERT_EQ(maintenance::PlanRestoreUnits(units, Unit(1, 13, 300, moved / "U3"), plan), 0u);
  const std::string p = pics.string();
  std::vector<CDBJoinBackupAssetRec> items = {
      Item(13, "/PicoraFiles/c.jpg", p + "/c.jpg"),
      Item(11, "/PicoraFiles/a.jpg", p + "/sub/a.jpg"),
      Item(12, "/PicoraFiles/b.jpg", p + "/b.jpg"),
      Item(0, "/PicoraFiles/gone.jpg", p + "/gone.jpg"),
      Item(13, "/PicoraFiles/d.jpg", p + "/../d.jpg"),
      Item(11, "/../../U3/PicoraFiles/c.jpg", p + "/stolen.jpg"),
      Item(11, "/PicoraFiles/e.jpg", p + "/e.jpg"),
  };
  // Item 6 is e.jpg; attribute 1 makes it come back read-only, as the permission check below
  // expects.
  items[6].attributes = 1;
  maintenance::RestoreErrorLog log;
  Cancelling progress;
  bool cancelled = false;
  // Four of the seven items fail and the result is still 0: a file that cannot be put back goes to
  // the log and does not stop the step.
  EXPECT_EQ(maintenance::RestoreItems(items, units, plan, nullptr, log, &progress, cancelled), 0u);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(Read(pics / "c.jpg"), "copy of c.jpg");
  EXPECT_EQ(Read(pics / "sub/a.jpg"), "copy of a.jpg");
  EXPECT_EQ(Read(pics / "e.jpg"), "copy of e.jpg");
  EXPECT_EQ(fs::status(pics / "e.jpg").permissions() & fs::perms::owner_write, fs::perms::none);
  for (const char* missing : {"b.jpg", "gone.jpg", "stolen.jpg"})
    EXPECT_FALSE(fs::exists(pics / missing));
  // The copy of d.jpg does exist in unit 13, so it is the parent step in its target, leading to
  // this place, that keeps it from being written.
  EXPECT_FALSE(fs::exists(work / "d.jpg"));
  std::string expected;
  // In the order of the units: the item of no unit first, then unit 11's, 12's and 13's.
  for (const std::string& target :
       {p + "/gone.jpg", p + "/stolen.jpg", p + "/b.jpg", p + "/../d.jpg"}) {
    // Each target gets a log of its own and the texts are joined, so the comparison checks which
    // files were logged and in what order, without fixing the wording of an entry here.
    maintenance::RestoreErrorLog one;
    one.AddFile(target);
    expected += one.Text();
  }
  // This has to come before the calls below, which are given the same log.
  EXPECT_EQ(log.Text(), expected);

  // An item of a unit the list does not know stops the step; a cancel stops it too.
  items.push_back(Item(77, "/PicoraFiles/x.jpg", p + "/x.jpg"));
  EXPECT_EQ(maintenance::RestoreItems(items, units, plan, nullptr, log, &progress, cancelled),
            maintenance::kStringUnitNotFound);
  items.pop_back();
  // The first run's files must go, or the old c.jpg would hide whether this run wrote one. It
  // belongs to unit 13, the last in order, so a cancel at position 1 comes before it.
  fs::remove_all(pics);
  progress.cancelAt = 1;
  // A cancelled step also returns 0; only `cancelled` tells it from a finished one.
  EXPECT_EQ(maintenance::RestoreItems(items, units, plan, nullptr, log, &progress, cancelled), 0u);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(fs::exists(pics / "c.jpg"));
}

}  // namespace
