#pragma once
// The file step of a restore: the units of the chosen set up to the chosen one, where each of
// them lies now (a set whose backup folder was moved is found under its new parent), whether
// a unit's folder really holds that unit, and the backed-up files put back at the places the
// unpacked catalog records, every file that cannot be put back going to the error log.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/backup/backup_set.h"
#include "maintenance/restore/restore_steps.h"

namespace maintenance {

// The messages of a backup folder that cannot be used.
inline constexpr unsigned kStringBadDescriptor = 6260, kStringNoDescriptor = 6262,
                          kStringNoCatalogArchive = 6264, kStringBackupFolderMissing = 6266;

// The units a restore of `selection` reads, from the unpacked catalog's list of units (newest
// first): every unit of the set not later than the selection, and the selection's own record.
struct RestoreUnits {
  std::vector<std::int64_t> unitIds;
  CDBBackupRec current;
  // Set when the backup was moved: the old parent folder of the units is replaced by the new.
  bool moved = false;
  std::string oldParent, newParent;
};
// 0, or kStringUnitNotFound when the selection is not in the list.
unsigned PlanRestoreUnits(const std::vector<CDBBackupRec>& units, const CDBBackupRec& selection,
                          RestoreUnits& plan);
// A unit's backup folder as it lies now.
std::string CurrentUnitFolder(const std::string& recorded, const RestoreUnits& plan);

// Whether `folder` holds the unit: its descriptor is there, is read and names the same set
// and unit.
bool CheckUnitDescriptor(const std::string& folder, const CDBBackupRec& unit);
// The check of the option page: 0 when the unit's folder, its catalog archive and its
// descriptor are there and the descriptor is the unit's; else the message to show.
unsigned VerifyBackupFolder(const CDBBackupRec& unit);

// Whether a unit's folder can be reached (a disc unit may need its disc); the folder given is
// the one the unit lies in now, and becomes the one it was found in.
using UnitReachable = std::function<bool(std::string& folder, const CDBBackupRec& unit)>;

// Puts the items back, unit by unit. An item of a unit that cannot be reached, of no unit at
// all (its asset is gone from the catalog) or whose file cannot be put back is logged and
// skipped. 0 when the step went through (files may have failed); kStringUnitNotFound when an
// item names a unit the list does not hold; 0 with `cancelled` set on a cancel.
unsigned RestoreItems(std::vector<CDBJoinBackupAssetRec> items,
                      const std::vector<CDBBackupRec>& units, const RestoreUnits& plan,
                      const UnitReachable& reachable, RestoreErrorLog& log,
                      RestoreProgress* progress, bool& cancelled);

}  // namespace maintenance
