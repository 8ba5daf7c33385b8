#pragma once
// A backup set as the backup and the restore see it: the bits of its "RootFlags", the parts
// of the catalog's backup record that only the maintenance gives a meaning (first date,
// default, master, the special folders read from a descriptor), the grouping of the catalog's
// units into sets, and the texts that describe a set on the wizard pages.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/records.h"

namespace maintenance {

using catalog::CDBBackupRec;
using catalog::CDBJoinBackupAssetRec;
using catalog::DBDateTime;

// The "RootFlags" bits; the catalog selects a unit's files by the same bits.
struct BackupSetFlags {
  static constexpr std::int32_t kNoThumbnails = catalog::kBackupNoThumbnails;            // 0x001
  static constexpr std::int32_t kAllThumbnails = catalog::kBackupAllThumbnails;          // 0x002
  static constexpr std::int32_t kDiscThumbnails = catalog::kBackupDiscThumbnails;        // 0x004
  static constexpr std::int32_t kCatalogOnly = catalog::kBackupCatalogOnly;              // 0x008
  static constexpr std::int32_t kArchiveFiles = catalog::kBackupArchives;                // 0x010
  static constexpr std::int32_t kMediaFiles = catalog::kBackupMedia;                     // 0x020
  static constexpr std::int32_t kImageFiles = catalog::kBackupImages;                    // 0x040
  static constexpr std::int32_t kLocalDisks = catalog::kBackupLocalRoots;                // 0x080
  static constexpr std::int32_t kLocalAndNetwork = catalog::kBackupLocalAndRemoteRoots;  // 0x100
  static constexpr std::int32_t kOneFolder = 0x200;  // the tree of the set's root folder
  static constexpr std::int32_t kDisc = 0x400;       // the target is a disc
};

// The special folders of the machine that wrote a descriptor, in the record's text order.
enum class SpecialFolder { kDesktop, kMyDocuments, kMyPictures, kMyVideo, kMyMusic };

// The fields of the catalog's backup record that the catalog carries without knowing them.
FILETIME FirstDate(const CDBBackupRec& set);
void SetFirstDate(CDBBackupRec& set, const FILETIME& date);
bool IsDefault(const CDBBackupRec& set);
void SetDefault(CDBBackupRec& set, bool on);
bool IsMaster(const CDBBackupRec& set);
void SetMaster(CDBBackupRec& set, bool on);
// The unit's number within its set: 1 for the first unit.
std::int32_t UpdateNumber(const CDBBackupRec& set);
void SetUpdateNumber(CDBBackupRec& set, std::int32_t number);
const std::string& SpecialFolderText(const CDBBackupRec& set, SpecialFolder folder);
void SetSpecialFolderText(CDBBackupRec& set, SpecialFolder folder, const std::string& text);

// Backup-root ID, then backup-unit ID, ascending.
bool CompareBackupRecsByUnit(const CDBBackupRec& a, const CDBBackupRec& b);

// Sorts the units by set and unit and gives each its set's first date and its update number;
// marks the closing unit of a run of discs as master and makes the first disc of a spanned
// unit the head of its span.
void SortAndGroupBackupRecs(std::vector<CDBBackupRec>& units);

// The texts of a set (string ids of the table): its thumbnails, its file types, and its
// source scope (0 for a catalog-only set, whose scope is not shown; kScopeIsFolder when the
// root folder is the text).
inline constexpr unsigned kScopeIsFolder = 1;
unsigned ThumbnailTextId(std::int32_t flags);
unsigned FileTypesTextId(std::int32_t flags);
unsigned ScopeTextId(std::int32_t flags);
// The scope as shown: its string, or the root folder.
std::string ScopeText(const CDBBackupRec& set);

}  // namespace maintenance
