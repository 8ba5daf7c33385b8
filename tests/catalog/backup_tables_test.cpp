// The backup sets, units and stored assets: POSIX locations split into a set folder and a
// unit file name, units added to existing sets, the newest unit found, and the assets a
// restore takes from the newest unit that holds them.
#include "catalog/storage/tables/backup_tables.h"

#include <gtest/gtest.h>

#include <thread>

#include "catalog_fixture.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Works on the backup tables directly through a connection core, without the service layer.
// AddUnit stores a unit and returns the record with the set id, unit id and date filled in; that
// unit id then makes later units join the same set, and tells Store which unit holds a list of
// assets. Units find their set through an existing unit and not through their path, while dates
// decide which unit is the newest.
struct BackupCatalog {
  std::string folder = NewCatalog("backup");
  CDBConnectionCore core{nullptr};
  BackupCatalog() { EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk); }
  template <class T>
  T* Table(TableSlot slot) const {
    // The cast is not checked, so T has to be the class that the catalog keeps in that slot.
    return static_cast<T*>(core.GetCatalog()->GetTable(slot));
  }
  CDBBackupRootTable* Roots() const { return Table<CDBBackupRootTable>(TableSlot::kBackupRoot); }
  CDBBackupUnitTable* Units() const { return Table<CDBBackupUnitTable>(TableSlot::kBackupUnit); }
  CDBJoinBackupAssetTable* Assets() const {
    return Table<CDBJoinBackupAssetTable>(TableSlot::kJoinBackupAsset);
  }
  // A unit of a new set (unitOfSet 0) or of the set of an existing unit.
  CDBBackupRec AddUnit(const std::string& location, std::int64_t unitOfSet = 0) {
    CDBBackupRec rec;
    // The split test compares these fixed values after reading them back, so a change here has to
    // be made there as well.
    rec.setName = "Set";
    rec.setType = 2;
    rec.setFolder = "/home/me/Pictures";
    rec.location = location;
    rec.label = "L";
    rec.serial = 7;
    rec.span = 3;
    EXPECT_EQ(Units()->AddRecord(unitOfSet, rec), kDbOk) << location;
    return rec;
  }
  int RowsOf(CDBTableBase* t) const { return int(t->GetDataHandle()->RecCount()); }
  // Each pair is an asset id and the location stored for it. An empty location lists the asset
  // without storing it, and an asset id of 0 produces no row.
  int Store(std::int64_t unit, const std::vector<std::pair<std::int64_t, std::string>>& rows) {
    std::vector<CDBJoinBackupAssetRec> list;
    for (const auto& [asset, location] : rows) {
      CDBJoinBackupAssetRec r;
      r.assetId = asset;
      r.location = location;
      list.push_back(r);
    }
    return Assets()->AddRecords(unit, list);
  }
};

}  // namespace

TEST(CatalogBackupTables, UnitLocationsSplitIntoSetFolderAndFileName) {
  BackupCatalog c;
  CDBBackupRec unit = c.AddUnit("/backups/Set1/Unit01.bak");
  EXPECT_GT(unit.setId, 0);
  EXPECT_GT(unit.unitId, 0);
  EXPECT_FALSE(unit.unitDate.IsEmpty());
  bool found = false;
  // Puts the table on the set's row, which GetMemo then reads; the unit's row below is reached the
  // same way.
  ASSERT_EQ(c.Roots()->FindByID(unit.setId, found, true), kDbOk);
  // The cut comes after the last slash: the set keeps "/backups/Set1/" and the unit keeps
  // "Unit01.bak", so plain joining gives the full location back.
  EXPECT_EQ(c.Roots()->GetMemo("BKR_LOC"), "/backups/Set1/");
  ASSERT_EQ(c.Units()->FindByID(unit.unitId, found, true), kDbOk);
  EXPECT_EQ(c.Units()->GetMemo("BKU_LOC"), "Unit01.bak");

  CDBBackupRec back;
  // ReadRecord gets no id and reads the row the table stands on, so it depends on the FindByID
  // just above.
  ASSERT_EQ(c.Units()->ReadRecord(back), kDbOk);
  EXPECT_EQ(back.location, "/backups/Set1/Unit01.bak");
  EXPECT_EQ(back.setName, "Set");
  EXPECT_EQ(back.setType, 2);
  EXPECT_EQ(back.setFolder, "/home/me/Pictures");
  EXPECT_EQ(back.label, "L");
  EXPECT_EQ(back.serial, 7);
  EXPECT_EQ(back.span, 3);
  EXPECT_EQ(back.unitId, unit.unitId);

  // A second unit joins the first one's set without a new set row.
  const CDBBackupRec second = c.AddUnit("/elsewhere/Unit02.bak", unit.unitId);
  // The folder of this unit differs from the set's, yet it joins, because the unit id passed in
  // decides the set.
  EXPECT_EQ(second.setId, unit.setId);
  EXPECT_EQ(c.RowsOf(c.Roots()), 1);
  CDBIDVector units;
  EXPECT_EQ(c.Units()->GetUnitIDsOfRoot(unit.setId, &units), kDbOk);
  EXPECT_EQ(units.Ids(), (std::vector<std::int64_t>{unit.unitId, second.unitId}));
  EXPECT_EQ(c.Units()->GetUnitIDsOfRoot(0, &units), kDbSystemError);
  EXPECT_EQ(c.Units()->GetUnitIDsOfRoot(unit.setId, nullptr), kDbSystemError);
}

TEST(CatalogBackupTables, LocationsWithoutAFileNameAreRefused) {
  BackupCatalog c;
  // A unitOfSet of 0 asks for a new set, and 999 names a unit that does not exist. A name of one
  // character, as in "/backups/Set1/U", is refused just like a missing one.
  const struct {
    const char* location;
    std::int64_t unitOfSet;
    int rc;
  } cases[] = {
      {"/backups/Set1/", 0, kDbNotFullPath},
      {"/backups/Set1/U", 0, kDbNotFullPath},
      {"", 0, kDbNotFullPath},
      {"Unit.bak", 0, kDbOk},  // a name without a folder: the set's folder is empty
      {"/backups/U2.bak", 999, kDbNotFound},
  };
  for (const auto& cs : cases) {
    CDBBackupRec rec;
    rec.location = cs.location;
    EXPECT_EQ(c.Units()->AddRecord(cs.unitOfSet, rec), cs.rc) << cs.location;
  }
  // Only "Unit.bak" is accepted of the five cases, which leaves one unit and one set.
  EXPECT_EQ(c.RowsOf(c.Units()), 1);
  EXPECT_EQ(c.RowsOf(c.Roots()), 1) << "a refused unit makes no set";
}

TEST(CatalogBackupTables, LastBackupDate) {
  BackupCatalog c;
  DBDateTime date;
  EXPECT_EQ(c.Units()->GetLastBackupDate(date, nullptr), kDbOk);
  EXPECT_TRUE(date.IsEmpty()) << "no unit yet";

  const CDBBackupRec first = c.AddUnit("/b/S/one.bak");
  const CDBBackupRec other = c.AddUnit("/b/T/other.bak");
  // Keeps the date of the next unit later than the two before it, so that the newest one is not a
  // tie.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const CDBBackupRec second = c.AddUnit("/b/S/two.bak", first.unitId);
  EXPECT_EQ(c.Units()->GetLastBackupDate(date, nullptr), kDbOk);
  EXPECT_EQ(date, second.unitDate);
  // With a unit given, the search stays in its set and leaves that unit out: for second it finds
  // first, and the unit in set T does not count.
  EXPECT_EQ(c.Units()->GetLastBackupDate(date, &second), kDbOk);
  EXPECT_EQ(date, first.unitDate) << "the newest other unit of the same set";
  EXPECT_EQ(c.Units()->GetLastBackupDate(date, &other), kDbOk);
  EXPECT_TRUE(date.IsEmpty()) << "its set has no other unit";
  // A record that was never stored belongs to no set, which is an error and not an empty date.
  CDBBackupRec noSet;
  EXPECT_EQ(c.Units()->GetLastBackupDate(date, &noSet), kDbNotFound);
}

TEST(CatalogBackupTables, RestoreFromTheNewestUnitHoldingEachAsset) {
  BackupCatalog c;
  // Unit 1 stores assets 10, 11 and 12; unit 2 stores 10 again and lists 11 without
  // storing it; unit 3 is not asked for.
  const CDBBackupRec u1 = c.AddUnit("/b/S/u1.bak");
  const CDBBackupRec u2 = c.AddUnit("/b/S/u2.bak", u1.unitId);
  const CDBBackupRec u3 = c.AddUnit("/b/S/u3.bak", u1.unitId);
  ASSERT_EQ(c.Store(u1.unitId, {{10, "/u1/10"}, {11, "/u1/11"}, {12, "/u1/12"}}), kDbOk);
  ASSERT_EQ(c.Store(u2.unitId, {{10, "/u2/10"}, {11, ""}, {0, "/skipped"}}), kDbOk);
  ASSERT_EQ(c.Store(u3.unitId, {{12, "/u3/12"}}), kDbOk);
  EXPECT_EQ(c.RowsOf(c.Assets()), 6) << "an entry without an asset is skipped";

  CDBIDVector asked;
  // Leaving out u3 matters for asset 12: its newest row is there, but the answer has to come from
  // u1.
  asked.Add(u1.unitId);
  asked.Add(u2.unitId);
  std::vector<CDBJoinBackupAssetRec> restore;
  std::map<std::int64_t, std::int64_t> from;
  ASSERT_EQ(c.Assets()->GetRestoreAssets(asked, restore, from), kDbOk);
  std::map<std::int64_t, std::string> locations;
  for (const auto& r : restore) locations[r.assetId] = r.location;
  // Asset 10 is in both units and comes from u2, and 12 is only in u1. The newest row of 11 is the
  // empty one in u2, so it is left out, without falling back to "/u1/11".
  EXPECT_EQ(locations, (std::map<std::int64_t, std::string>{{10, "/u2/10"}, {12, "/u1/12"}}));
  // This map also names the newest unit for 11, so an entry here does not mean that there is
  // something to restore.
  EXPECT_EQ(from, (std::map<std::int64_t, std::int64_t>{
                      {10, u2.unitId}, {11, u2.unitId}, {12, u1.unitId}}));

  std::map<std::int64_t, std::int64_t> backedUp;
  ASSERT_EQ(c.Assets()->CollectBackedUpAssets(asked, backedUp), kDbOk);
  EXPECT_EQ(backedUp, (std::map<std::int64_t, std::int64_t>{{10, 10}, {12, 12}}))
      << "asset 11's newest row stored nothing";
}
