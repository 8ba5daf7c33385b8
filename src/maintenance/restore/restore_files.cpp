// The file step of a restore over the unpacked catalog's units and restore items.
#include "maintenance/restore/restore_files.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "maintenance/backup/backup_descriptor.h"

namespace maintenance {

namespace {

// The slash stays on, so "/mnt/old/U2" gives "/mnt/old/". A path without a slash gives an empty
// string, which CurrentUnitFolder takes as no prefix to replace.
std::string ParentWithSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool Exists(const std::string& path, bool folder) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

const CDBBackupRec* FindBackupRecord(const std::vector<CDBBackupRec>& units, std::int64_t unitId) {
  for (const CDBBackupRec& u : units)
    if (u.unitId == unitId) return &u;
  return nullptr;
}

}  // namespace

unsigned PlanRestoreUnits(const std::vector<CDBBackupRec>& units, const CDBBackupRec& selection,
                          RestoreUnits& plan) {
  plan = {};
  bool found = false;
  for (const CDBBackupRec& u : units) {
    // Equal dates stay in, so the selection passes its own test. With units of the set dated 3, 2
    // and 1 and the selection dated 2, the plan takes 2 and 1.
    if (u.setId != selection.setId || u.unitDate > selection.unitDate) continue;
    plan.unitIds.push_back(u.unitId);
    if (u.unitId == selection.unitId && !found) {
      plan.current = u;
      found = true;
    }
  }
  if (!found || plan.unitIds.empty()) return kStringUnitNotFound;
  // A unit recorded at "/mnt/old/U2" but chosen at "/mnt/new/U2" counts as moved;
  // CurrentUnitFolder then turns a sibling's "/mnt/old/U1" into "/mnt/new/U1". A difference in
  // case alone is no move.
  if (!SameIgnoringCase(plan.current.location, selection.location)) {
    plan.moved = true;
    plan.oldParent = ParentWithSlash(plan.current.location);
    plan.newParent = ParentWithSlash(selection.location);
    // RestoreItems takes the current unit's folder straight from the plan, without the parent
    // mapping, so this record must carry the new place.
    plan.current.location = selection.location;
  }
  return 0;
}

std::string CurrentUnitFolder(const std::string& recorded, const RestoreUnits& plan) {
  if (!plan.moved || plan.oldParent.empty() || recorded.size() < plan.oldParent.size() ||
      !SameIgnoringCase(recorded.substr(0, plan.oldParent.size()), plan.oldParent))
    return recorded;
  return plan.newParent + recorded.substr(plan.oldParent.size());
}

bool CheckUnitDescriptor(const std::string& folder, const CDBBackupRec& unit) {
  CDBBackupRec read;
  // A descriptor that reads well but belongs to another unit fails too, so a folder reused for a
  // different backup is turned down.
  return ReadDescriptorFile(folder + "/" + kDescriptorName, read) == 1 &&
         read.setId == unit.setId && read.unitId == unit.unitId;
}

unsigned VerifyBackupFolder(const CDBBackupRec& unit) {
  // The checks go from the folder inwards, so the message names the outermost thing that is
  // missing.
  if (unit.location.empty() || !Exists(unit.location, true)) return kStringBackupFolderMissing;
  if (!Exists(unit.location + "/" + kCatalogArchiveName, false)) return kStringNoCatalogArchive;
  if (!Exists(unit.location + "/" + kDescriptorName, false)) return kStringNoDescriptor;
  return CheckUnitDescriptor(unit.location, unit) ? 0 : kStringBadDescriptor;
}

unsigned RestoreItems(std::vector<CDBJoinBackupAssetRec> items,
                      const std::vector<CDBBackupRec>& units, const RestoreUnits& plan,
                      const UnitReachable& reachable, RestoreErrorLog& log,
                      RestoreProgress* progress, bool& cancelled) {
  // Restore lists carry the unit's id where other lists carry the asset's. Within a unit the
  // files go back folder by folder, as they lie on the disk.
  std::stable_sort(items.begin(), items.end(),
                   [](const CDBJoinBackupAssetRec& a, const CDBJoinBackupAssetRec& b) {
                     // Sorting by unit first puts each unit's items in one run, so the loop below
                     // looks a unit up and tests its folder once per unit, not once per file.
                     // Without it a disc could be asked for again and again.
                     if (a.assetId != b.assetId) return a.assetId < b.assetId;
                     return a.restoreTarget < b.restoreTarget;
                   });
  const int count = int(std::min<std::size_t>(items.size(), 0x7FFFFFFF));
  if (progress) progress->SetRange(0, count);
  std::int64_t unitId = 0;
  std::string folder;
  bool reached = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const CDBJoinBackupAssetRec& item = items[i];
    if (item.assetId != unitId || i == 0) {
      unitId = item.assetId;
      reached = false;
      // An item whose asset is gone from the catalog belongs to no unit: it cannot be put
      // back, but the others can.
      if (unitId != 0) {
        const CDBBackupRec* unit =
            unitId == plan.current.unitId ? &plan.current : FindBackupRecord(units, unitId);
        // This ends the step at once; files of the units handled before it are already back in
        // place.
        if (!unit) return kStringUnitNotFound;
        folder = unitId == plan.current.unitId ? unit->location
                                               : CurrentUnitFolder(unit->location, plan);
        // The callback may rewrite `folder`, and the copy paths below are built on the rewritten
        // value. While `reached` is false, every item of the unit goes to the log.
        reached = reachable ? reachable(folder, *unit) : CheckUnitDescriptor(folder, *unit);
      }
    }
    bool restored = false;
    if (reached) {
      const std::optional<std::string> source = BackupCopyPath(folder, item.location);
      restored = source && RestoreOneFile(*source, item.restoreTarget, item.attributes & 1) == 0;
    }
    if (!restored) log.AddFile(item.restoreTarget);
    // The position is the index of the item just handled, so the bar reaches `count` in the call
    // after the loop. A cancel here keeps the files already put back.
    if (progress && !progress->SetPos(int(std::min<std::size_t>(i, 0x7FFFFFFF)))) {
      cancelled = true;
      return 0;
    }
  }
  if (progress && !progress->SetPos(count)) cancelled = true;
  return 0;
}

}  // namespace maintenance
