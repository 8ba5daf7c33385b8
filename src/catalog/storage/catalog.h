#pragma once
// The object of one open catalog: one object per table class, built in a fixed order; the
// thumbnail tables of the thumbnail definitions; creation of a new catalog, opening every
// table in order, optimisation groups, change notifications and the version file.
//
// Each table class has its slot, whose object storage/tables/table_factory.cpp makes. A slot
// that holds no object is left out of the create and open orders, and its getter answers
// null, so an operation that needs it answers kDbNoTable.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"

namespace catalog {

class CDBConnectionCore;
class CDBTableBase;
class CDBConfigTable;
class CDBFieldSetTableTable;
class CDBThumbTable;
class ChangeNotification;
class QueueProgress;
struct ExportInfo;

// The assets an export takes: kind 1 (or 0) asset IDs, a folder placeholder standing for its
// folder's tree; 2 folder IDs; 3 root IDs. No IDs: every asset.
struct AssetSelection {
  int kind = 1;
  std::vector<std::int64_t> ids;
};

// Where an import from another catalog puts what has no place here yet: every source root
// without a match onto one replacement root (when given), and the exporting user's special
// folders onto this user's.
struct ImportPlaces {
  const CDBFolderRootRec* replacementRoot = nullptr;
  std::string myDocuments, desktop;
};

// The table classes in the order the catalog builds them.
enum class TableSlot : int {
  kAsset,
  kCategory,
  kCategoryRoot,
  kFolder,
  kFolderRoot,
  kThumbDefn,
  kJoinCategoryAsset,
  kFileType,
  kAssetType,
  kJoinAssetTypeFileType,
  kLookupValueItem,
  kFieldSetField,
  kLookupList,
  kLookupListItem,
  kJoinFieldDefn,
  kFieldSetDefn,
  kJoinFieldSetFileType,
  kConfig,
  kRelocation,
  kFieldSetTable,
  kSyncDevice,
  kJoinSyncDeviceAsset,
  kBackupRoot,
  kBackupUnit,
  kJoinBackupAsset,
  kShareDefinition,
  kCount
};

// The object of the table class of `slot`, or null for a slot without one
// (storage/tables/table_factory.cpp: each table class has its case there).
std::unique_ptr<CDBTableBase> MakeCatalogTable(TableSlot slot, CDBConnectionCore* core);

class CDBCatalog {
 public:
  explicit CDBCatalog(CDBConnectionCore* core);
  virtual ~CDBCatalog();
  CDBCatalog(const CDBCatalog&) = delete;
  CDBCatalog& operator=(const CDBCatalog&) = delete;

  CDBTableBase* GetTable(TableSlot slot) const {
    return tables_[static_cast<std::size_t>(slot)].get();
  }
  CDBConfigTable* GetConfigTable() const;
  CDBFieldSetTableTable* GetFieldSetTableTable() const;
  CDBThumbTable* GetThumbTable(std::int64_t definitionId) const;

  int CatalogExists(bool& exists);
  int CreateAllTables();
  int OpenAllTables(bool rebuildRequest);
  int CloseAllTables();
  const std::vector<CDBThumbDefnRec>& ThumbDefinitions() const { return thumbDefinitions_; }
  // Writes "ver.bin" (1, 0, 0 as 32-bit little-endian integers) into `folder` or the
  // catalog folder, through a temporary file renamed over it. Always kDbOk.
  int WriteVersionFile(const char* folder);

  int StartOptimization(std::uint32_t flags);
  int EndOptimization(std::uint32_t flags);
  // False only when the notification queue refused the message.
  bool FireChangeNotification(std::uint32_t mask);
  const ChangeNotification* PendingNotification() const { return pending_.get(); }

  // Catalogs on photo discs: 0 (none or unreadable), 3 or 4.
  static int GetPhotoDiscVersion(const std::string& folder);
  static bool IsDiscCatalog(const std::string& folder);
  // Relations belong to their callers here, so there is none to detach.
  int ClearTableRelation(int index);

  // Maintenance over every table (tables/catalog_maintenance.cpp): each table in a fixed
  // order with one progress step "<job>,<text>", stopping at the first failure, which is
  // the answer; a table held by another handle answers kDbLocked, a cancel kDbCancelled.
  // A finished run ends with the text "<job>,<done>" and finishes the progress.
  int PackAllTables(int job, QueueProgress* progress);
  int PackAllMemos(int job, QueueProgress* progress);
  int ReindexAllTables(int job, QueueProgress* progress);
  // Rebuilds every thumbnail table without its dead rows, in definition order; the range
  // is each table's record count and 12 more.
  int CompressThumbnails(int job, QueueProgress* progress);

  // Export and import of the whole catalog (tables/catalog_transfer.cpp), one progress step
  // per table; the first failure ends the run and is the answer, kDbCancelled for a cancel.
  // Every table is copied into `folder` (made when missing), devices, shares and backups
  // as empty tables; "ExportInfo.ini" is written whatever the tables gave. With a selection
  // only the selected assets go, with their related rows, folders and roots.
  int ExportCatalog(const std::string& folder, const ExportInfo& info, QueueProgress* progress,
                    const AssetSelection* selection = nullptr);
  // The record tables without folders, thumbnails and asset links; with flag bit 1 the tree
  // `excludedRootId` is left out of the category tables. While the relocation table is open
  // the assets go under their new locations with their folders, roots and related rows.
  int BackupTables(const std::string& folder, int flags, std::int64_t excludedRootId,
                   QueueProgress* progress);
  // Every table from the same table of the source catalog (option bit 1: rows that exist
  // are left unchanged; 2: category trees without assets too), in an order that lets each
  // table find the remaps of the tables it refers to.
  int ImportFromCatalog(CDBConnectionCore* source, int options, int firstStep,
                        QueueProgress* progress, const ImportPlaces* places = nullptr);
  // The same from a catalog folder, connected alone for the run; a disc catalog answers
  // kDbDiscCatalog unless allowed.
  int ImportFromCatalogPath(const std::string& folder, int options, int firstStep,
                            QueueProgress* progress, bool allowDisc,
                            const ImportPlaces* places = nullptr);

  // The exchange document of the catalog's keywords (flag 2), categories (flag 1) and
  // assets (flag 4: the selection, or every asset; folders inside the special folders of
  // `special` written with markers) into the file at `path` (its folder made when missing),
  // one progress step per part. kDbInvalidArg for no part or a file that cannot be written.
  int ExportCatalogXml(int flags, const std::string& path, QueueProgress* progress,
                       const AssetSelection* selection = nullptr,
                       const ExportInfo* special = nullptr);
  // An exchange file into this catalog: keywords, categories, removable roots and assets, in
  // that order (option bit 1 of `listOption`: existing keywords and categories are left
  // unchanged). kDbBadInitFile for a missing, malformed or hostile file, or one of another
  // catalog version (refused before anything is written); kDbCancelled for a cancel.
  int ImportCatalogXml(const std::string& path, int listOption, int assetOption,
                       const std::string& myDocuments, const std::string& desktop,
                       QueueProgress* progress);

  // The tables of an optimisation group (flag bit 1, 2 or 4).
  std::vector<CDBTableBase*> GroupTables(std::uint32_t flags) const;

 private:
  // The folder asset type, the folder and the unknown file types, and their join row.
  int CreateInitialTypes();
  // The thumbnail sizes of the catalog (the default ones added to a catalog without any).
  int ReadThumbDefinitions();
  // The table of each definition, opened; one found missing or damaged is made anew, empty,
  // and the loss logged (not while the catalog is being created: it has none yet).
  int OpenThumbTables(bool rebuildRequest);

  CDBConnectionCore* core_;
  std::array<std::unique_ptr<CDBTableBase>, static_cast<std::size_t>(TableSlot::kCount)> tables_;
  std::map<std::int64_t, std::unique_ptr<CDBThumbTable>> thumbTables_;
  bool creating_ = false;
  std::vector<CDBThumbDefnRec> thumbDefinitions_;
  std::unique_ptr<ChangeNotification> pending_;
};

}  // namespace catalog
