#pragma once
// The maintenance service: the operations on a catalog as a whole. Export, import,
// conversion of older catalogs and the schema upgrade (maintenance_transfer.cpp);
// optimisation, the orphan check and the clean-up of folders (maintenance_cleanup.cpp);
// backup sets, the choice of what a backup copies, the copy of the catalog's own files, their
// restore and relocated catalog copies (maintenance_backup.cpp, backup_files.cpp).
//
// Most operations need an exclusive connection (kDbNeedsExclusive otherwise); the imports
// only refuse a read-only one (kDbReadOnly). The long ones report through a result queue
// given by the caller (null: they post nothing): progress messages (code 0 with a percent)
// and one final message with 100 percent and kQueryStatusDone or the failure code. A post
// the queue refuses (its reader closed it) ends the operation with kDbCancelled. The
// service writes no log and shows no message: every failure is a code.
//
// What the catalog object does for these operations, by the names the catalog has for it:
//   exchange file export / import      CDBCatalog::ExportCatalogXml / ImportCatalogXml
//   compressed table copy              CDBCatalog::ExportCatalog
//   import of a catalog folder         CDBCatalog::ImportFromCatalogPath
//   import of an open catalog          CDBCatalog::ImportFromCatalog
//   photo-disc catalog test            CDBCatalog::IsDiscCatalog
//   pack, memo pack, reindex           CDBCatalog::PackAllTables, PackAllMemos, ReindexAllTables
//   thumbnail compaction               CDBCatalog::CompressThumbnails
//   a folder's assets emptied          CDBAssetTable::RemoveFolderContents
//   a named child folder               CDBFolderTable::FindChild
//   the step reporter                  ResultQueueProgress (query_result_queue.h)
// The converters of older catalogs are installed from above (catalog_converters.h).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/asset_table.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBConnection;
class QueryResultQueue;

// The orphan check's entries keyed by asset ID, in the order of the walk; the map owns them.
using OrphanAssetCheckMap = foundation::CollectionClass<CDBOrphanAssetCheckRec>;
// Entries per map the asynchronous orphan check posts.
inline constexpr int kOrphanBatchSize = 50;
// Frees a posted orphan map: the deleter of a queue that carries them.
void DeleteOrphanAssetCheckMap(void* map);

// Export and import modes.
inline constexpr int kTransferExchangeFile = 0;
inline constexpr int kTransferTableCopy = 1;
// Content flags of an exchange-file export.
inline constexpr std::int16_t kExportCategories = 0x1;
inline constexpr std::int16_t kExportKeywords = 0x2;
inline constexpr std::int16_t kExportAssets = 0x4;
// OptimizeDB flags.
inline constexpr std::int32_t kOptimizeReindex = 0x1;
inline constexpr std::int32_t kOptimizePack = 0x2;
inline constexpr std::int32_t kOptimizeCompact = 0x4;  // memo files and thumbnails; with 0x2
// The type word of a backup set ("BKR_TYPE").
inline constexpr std::int32_t kBackupNoThumbnails = 0x1;
inline constexpr std::int32_t kBackupAllThumbnails = 0x2;
inline constexpr std::int32_t kBackupDiscThumbnails = 0x4;  // those of photo-disc assets
inline constexpr std::int32_t kBackupCatalogOnly = 0x8;
inline constexpr std::int32_t kBackupArchives = 0x10;
inline constexpr std::int32_t kBackupMedia = 0x20;
inline constexpr std::int32_t kBackupImages = 0x40;
inline constexpr std::int32_t kBackupLocalRoots = 0x80;  // scope: every "Local" root
inline constexpr std::int32_t kBackupLocalAndRemoteRoots = 0x100;
// Neither scope bit: the one folder tree the set's root-folder text names.

// Copies `source` to `target` (made anew) in blocks, adding the bytes to `copied` and
// posting the whole percentage of copied / total to `queue` each time it grows (no queue:
// nothing posted). The target is synced before the copy counts as done. False when a file
// cannot be opened, read or written, or the queue refused a post (a cancel).
bool CopyFileWithProgress(const std::string& source, const std::string& target, double total,
                          QueryResultQueue* queue, double& copied);

// Change masks of the maintenance operations.
inline constexpr std::uint32_t kChangedEverything = 255;
inline constexpr std::uint32_t kChangedOrphansRemoved = 15;

// One request to convert an older catalog into the open one.
struct CDBConvertRequest {
  std::int32_t kind = 0;                        // 1 store, 2 store with extended database, 3 schema
  const char* sourcePath = nullptr;             // kinds 1 and 2: the store; 3: the old folder
  const char* secondSourcePath = nullptr;       // kind 2: the extended database folder
  const CDBConvertParamsRec* params = nullptr;  // kind 3 needs them
  std::vector<std::string>* messages = nullptr;  // the caller's lines (used without a queue)
  QueryResultQueue* queue = nullptr;
  bool allowPhotoDisc = false;  // kind 3 accepts a photo-disc catalog
};

class CDBMaintenanceInterface : public CDBInterfaceBase {
 public:
  explicit CDBMaintenanceInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // ----- Export, import, conversion, upgrade.
  // Mode 0: the exchange file `target` of the content flags (0 answers kDbInvalidArg);
  // mode 1: every table into the folder `target`, compressed. `selectedOnly` says what the
  // IDs are (1 assets, a folder entry standing for its tree; 2 folders; 3 roots); no IDs:
  // the whole catalog. Places inside the documents or desktop folder travel with markers.
  int ExportCatalog(std::int32_t mode, std::int32_t selectedOnly, std::int16_t contentFlags,
                    const char* target, const std::int64_t* assetIds, std::int32_t count,
                    const char* documents, const char* desktop, QueryResultQueue* queue);
  // Mode 0: the exchange file `source` (option: 1 leaves existing keywords and categories as
  // they are; value: the asset import's option); mode 1: the catalog folder `source`
  // (kDbDiscCatalog for a photo-disc catalog), merged. The markers land on this user's
  // documents and desktop folders.
  int ImportCatalog(std::int32_t mode, const char* source, std::int32_t option, std::int32_t value,
                    const char* documents, const char* desktop, QueryResultQueue* queue);
  // Merges the catalog of another open connection.
  int ImportCatalogFromConnection(CDBConnection* source, std::int32_t option,
                                  QueryResultQueue* queue);
  // Merges the catalog folder of a disc, photo-disc catalogs too; every root of it that
  // has no match here lands on `root` (required).
  int ImportCatalogFromCD(const char* folder, const CDBFolderRootRec* root, std::int32_t option,
                          QueryResultQueue* queue);
  // Runs the installed converter of the request's kind (kDbNoCatalog for a kind other than
  // 1 to 3, kDbNotSupported when none is installed). With a queue the converter reports
  // there and its final message carries the collected lines; without one the lines go
  // into the request's list.
  int ConvertDatabase(const CDBConvertRequest* request);
  // The photo-disc form of the store converter: the disc's ID text and name, the request's
  // value, the disc's store and the conversion settings (each but the value required).
  int ConvertPhotoDisc(const char* discId, const char* discName, std::int32_t value,
                       const char* storePath, const CDBConvertParamsRec* params,
                       QueryResultQueue* queue);
  // On an upgrade connection: the Config version decides. 1.0.0 and older need no schema
  // work, 1.0 with a negative patch level is patched, anything newer answers
  // kDbNewerVersion; then "ver.bin" is written.
  int UpgradeDatabase();
  // Hands the map to the asset service for the adds of a conversion; kDbOk in any case. The
  // import and conversion operations detach it when they end.
  int SetImageTypeMap(const ImageTypeMap* map);

  // ----- Optimisation, orphans, clean-up.
  // Up to four reported steps "<n>,<text>": 1 pack (0x2), 2 memo pack and 3 thumbnail
  // compaction (0x4, only with 0x2), 4 reindex (0x1 without 0x2; else only reported).
  int OptimizeDB(std::int32_t flags, QueryResultQueue* queue);
  // Every live asset under a "Local" root with its native full path. Without a queue into
  // `map`; with one in maps of kOrphanBatchSize entries posted as they fill (the reader owns
  // each), the last with kQueryStatusDone. Reads on any connection.
  int GetOrphanAssetCheckRecMap(OrphanAssetCheckMap* map, QueryResultQueue* queue);
  // Deletes the assets, then each folder entry's folder tree with its assets and the entry
  // itself. What is already gone counts as done.
  int RemoveOrphans(const std::int64_t* folderEntryIds, std::int32_t folderEntryCount,
                    const std::int64_t* assetIds, std::int32_t assetCount);
  // Empties the folder trees the folder entries stand for of their assets (their folder
  // entries and the folder rows stay).
  int RemoveFolderContents(const std::int64_t* folderEntryIds, std::int32_t count);
  // The live assets on photo-disc roots, each as key and value. Reads on any connection.
  int GetPhotoDiscAssetIDs(std::map<std::int64_t, std::int64_t>* out);

  // ----- Backup sets and what a backup copies (maintenance_backup.cpp). None of them
  // checks the connection type.
  // Every unit with its set's data, in unit ID order.
  int GetBackupList(std::vector<CDBBackupRec>* out);
  // A unit dated now in the set of unit `unitId` (kDbNotFound when there is none), or with 0
  // in a new set made from the record; kDbNotFullPath when the location's file name is
  // shorter than 2 characters. Fills the record's IDs and date.
  int AddBackupUnit(std::int64_t unitId, CDBBackupRec* rec);
  // The unit with its asset rows; its set goes with its last unit.
  int RemoveBackupUnit(std::int64_t unitId);
  int AddBackupAssetInfo(std::int64_t unitId, const std::vector<CDBJoinBackupAssetRec>* assets);
  // kDbBackupState when there is no such unit.
  int AddBackupSpanDiscID(std::int64_t unitId, std::int64_t span);
  // The serial of the volume a disc unit was recorded on, known only once it is recorded;
  // kDbBackupState when there is no such unit.
  int SetBackupUnitSerial(std::int64_t unitId, std::int32_t serial);
  // What a backup of the record's set copies: the live assets of its scope and asset types;
  // with a date (incremental) only those modified since or never backed up in the set, and
  // into `removed` the assets the set holds that are no longer in the scope. A set without
  // a scope bit names its folder tree by an absolute path (kDbBackupState for another text);
  // its folder's ID goes into the record.
  int GetBackupAssetIDs(CDBBackupRec* rec, const DBDateTime& since, std::vector<std::int64_t>* ids,
                        std::vector<std::int64_t>* removed);
  // The bytes a backup of the record's set takes: the catalog's table files, its thumbnail
  // tables by the type word, and the assets an incremental backup after the set's newest
  // unit copies. kDbNoCatalog when the catalog folder holds no table files.
  int GetBackupSize(const CDBBackupRec* rec, double* catalogBytes, double* thumbnailBytes,
                    double* assetBytes, std::int32_t* assetCount);
  // What unit `unitId` copies: each selected asset with its path, each removed one with an
  // empty location.
  int GetBackupAssets(std::int64_t unitId, std::vector<CDBJoinBackupAssetRec>* out);
  // Each asset the units hold, from the newest unit that holds it, with its location in the
  // backup, its place now, its read-only (1) and hidden (2) flags and, in place of its ID,
  // the unit's; an asset no longer in the catalog keeps ID 0.
  int GetRestoreAssets(const CDBIDVector* unitIds, std::vector<CDBJoinBackupAssetRec>* out);
  // The volume of a path as a folder root (platform/volumes.h); its ID into `rootId`.
  int AddFolderRoot(const char* path, std::int64_t* rootId);
  // Moves the catalog's folder of `oldPath` to `newPath` (its volume registered when new);
  // kDbOk with nothing changed when the catalog has no folder at `oldPath`.
  int RebindSpecialFolder(const char* newPath, const char* oldPath);
  // kDbNotSupported: the catalog keeps no such record.
  int GetLastFullBackupInfo(std::int64_t* out);
  int GetLastIncrementalBackupInfo(std::int64_t* out);

  // ----- The catalog's own files (backup_files.cpp).
  // Copies the table files of the catalog folder into `target` (an existing folder), the
  // thumbnail tables as the unit's type word says; every table is closed meanwhile. All or
  // nothing: after a failed copy (a cancel too) every copied file is removed again and the
  // answer is kDbSystemError with the tables reopened. Needs an exclusive connection.
  int BackupCatalog(std::int64_t unitId, const char* target, std::int32_t skipThumbnails,
                    QueryResultQueue* queue);
  // Puts the restored catalog folder `restored` in the catalog folder's place and reopens
  // the tables. A move that fails, or a restored catalog that cannot be opened, leaves the
  // live catalog where it was, open (kDbSystemError, or the opening's failure). Needs an
  // exclusive connection.
  int RestoreCatalog(const char* restored);
  int RestoreCatalog(const char* path, const char* folder, std::int32_t flags);  // unsupported
  // A relocated copy: BackupInit, BackupAddAssetBackupRecs, the record form of
  // BackupCatalog, BackupUninit. The relocation table lives from Init to Uninit; a second
  // Init meanwhile answers kDbBackupState.
  int BackupInit();
  int BackupAddAssetBackupRecs(const CDBBackupAssetRec* entries, std::int32_t count);
  // Flag bit 0 required; the low 16 bits and `categoryId` go to the table copy.
  int BackupCatalog(const char* target, std::int32_t flags, std::int64_t categoryId,
                    QueryResultQueue* queue);
  int BackupUninit();
  // kDbNotSupported: the backup engine makes these lists itself.
  int BackupGenerateBackupRecs(const char* path, std::int32_t flags, std::int64_t categoryId,
                               CDBBackupAssetRec** out, std::int32_t* count,
                               QueryResultQueue* queue);
  int RestoreGenerateRestoreRecs(const char* path, CDBJoinBackupAssetRec** out, std::int32_t* count,
                                 QueryResultQueue* queue);

 private:
  // The thumbnail bytes of photo-disc assets: their share of `thumbnailBytes` as
  // definitions x photo-disc assets to all thumbnail rows; the assets into `discAssets`.
  int PhotoDiscThumbnailBytes(double thumbnailBytes, double& amount, CDBIDVector* discAssets);
  // Writes the thumbnails of photo-disc assets into `target`, one table per definition,
  // posting their share of the progress; `amount` gets their estimated bytes. kDbCancelled
  // when the queue refused a post.
  int CopyPhotoDiscThumbnails(const char* target, double catalogBytes, double thumbnailBytes,
                              double& amount, QueryResultQueue* queue);
  // The scope's folders of a set (the record's root-folder ID set for a folder tree).
  int BackupScopeFolders(CDBBackupRec& rec, CDBIDVector& folders);
  // The file types of the set's asset types; kDbBackupState for none.
  int BackupFileTypes(std::int32_t setType, CDBIDVector& fileTypes);
  // kDbNeedsExclusive unless the connection is exclusive.
  int CheckExclusive() const;
  // Detaches the asset service's image-type map.
  void DetachImageTypeMap();
  // Fires `mask` on the catalog.
  void Notify(std::uint32_t mask);
  // The folder row a folder entry stands for: kDbOk with the ID, 0 when the entry or the
  // folder is gone.
  int FolderOfEntry(std::int64_t entryId, std::int64_t& folderId);
  int RemoveFolderEntries(const std::int64_t* ids, std::int32_t count);
  int RunConversion(const CDBConvertRequest& request);
};

}  // namespace catalog
