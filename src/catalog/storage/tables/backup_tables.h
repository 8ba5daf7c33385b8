#pragma once
// The backups made of the catalog: "BackupRoot" one row per backup set (its folder and
// name), "BackupUnit" one row per file written into a set, "JoinBackupAsset" one row per
// asset stored in a unit with its place in the backup. Locations are POSIX paths: a set's
// folder ends with '/', a unit's file name has no '/'. Backup rows are never merged from
// another catalog.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"

namespace catalog {

class CDBBackupRootTable
    : public NamedTable<CDBBackupRootTable, "BackupRoot", "BKR_ID", kNeverMergedOrRestored> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  // A new set from the record: its folder is the location up to its last '/'. Fills the
  // set ID; the row is in the files on return.
  int AddRecord(CDBBackupRec& rec);
  // The set of the record's set ID (kDbNotFound when none); its folder into the location.
  int GetRecord(CDBBackupRec& rec);
};

class CDBBackupUnitTable
    : public NamedTable<CDBBackupUnitTable, "BackupUnit", "BKU_ID", kNeverMergedOrRestored> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // A unit dated now, in the set of unit `unitId` when it is positive (kDbNotFound when it
  // has no row), else in a new set made from the record. The file name is what follows the
  // location's last '/': kDbNotFullPath (and no row) when it has fewer than 2 characters.
  // Fills the unit and set IDs and the unit date.
  int AddRecord(std::int64_t unitId, CDBBackupRec& rec);
  // The current unit row and its set; the location becomes the unit file's full path.
  int ReadRecord(CDBBackupRec& rec);
  // ReadRecord of the live unit `unitId`; kDbNotFound when there is none.
  int ReadUnit(std::int64_t unitId, CDBBackupRec& rec);
  // Deletes the live unit `unitId` (kDbNotFound when there is none) and gives its set.
  int RemoveUnit(std::int64_t unitId, std::int64_t& setId);
  // The span of the live unit `unitId`; kDbNotFound when there is none.
  int SetSpan(std::int64_t unitId, std::int64_t span);
  // The volume serial of the live unit `unitId`; kDbNotFound when there is none.
  int SetSerial(std::int64_t unitId, std::int32_t serial);
  // The date of the newest unit (of `unit`'s set other than `unit` itself, when given);
  // the empty date when there is none.
  int GetLastBackupDate(DBDateTime& out, const CDBBackupRec* unit);
  // The units of a set in date order of their rows' tag; kDbSystemError for a set ID that
  // is not positive or no vector, as the backup service expects.
  int GetUnitIDsOfRoot(std::int64_t setId, CDBIDVector* out);

 private:
  CDBBackupRootTable* Roots() const;
};

class CDBJoinBackupAssetTable
    : public NamedTable<CDBJoinBackupAssetTable, "JoinBackupAsset", "ID", kNeverMergedOrRestored> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // Deletes every live row of the unit.
  int RemoveUnitRows(std::int64_t unitId);
  // One row per entry with a positive asset ID, in list order.
  int AddRecords(std::int64_t unitId, const std::vector<CDBJoinBackupAssetRec>& assets);
  // Each asset of the units once, from the newest unit (highest ID) that holds it: the map
  // gets asset → unit, the list the assets that unit stored (a location).
  int GetRestoreAssets(const CDBIDVector& unitIds, std::vector<CDBJoinBackupAssetRec>& out,
                       std::map<std::int64_t, std::int64_t>& units);
  // Adds asset → asset for every asset whose newest row among the units has a location.
  int CollectBackedUpAssets(const CDBIDVector& unitIds,
                            std::map<std::int64_t, std::int64_t>& assets);

 private:
  // The live rows of the units, the highest unit first, each unit's rows last first.
  int RowsNewestFirst(const CDBIDVector& unitIds, std::vector<std::int64_t>& rows);
};

}  // namespace catalog
