#pragma once
// "Asset": one row per catalogued file, its metadata side tables ("AssetExif" ...), and the
// row operations the record operations and services build on. Every column but NAME,
// ASSET_ID and TS is described by a FieldSetField row, so the rest of the program names a
// metadata field by its field ID or its client field code, never by its column.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/storage/date_count_map.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/table_name_lock.h"

namespace xbase {
class Field;
}

namespace catalog {

class CDBCatalog;
class xmlAsset;
class xmlZavDB;
class CDBFieldSetFieldTable;
class CDBJoinAssetTypeFileTypeTable;
class CDBFieldSetSideTable;
class CDBLookupValueItemTable;
struct AssetSchema;

// File-name extension (lower case, without the dot) → image type number.
using ImageTypeMap = std::map<std::string, int>;

// The asset column mask: one bit per column group of a CDBAssetRec.
namespace asset_column {
inline constexpr std::uint32_t kFileType = 1u << 0;
inline constexpr std::uint32_t kFolder = 1u << 1;
inline constexpr std::uint32_t kName = 1u << 2;
inline constexpr std::uint32_t kCrc = 1u << 3;
inline constexpr std::uint32_t kSortOrder = 1u << 4;
inline constexpr std::uint32_t kReadOnly = 1u << 5;
inline constexpr std::uint32_t kHidden = 1u << 6;
inline constexpr std::uint32_t kHasAudio = 1u << 7;
inline constexpr std::uint32_t kHasColourProfile = 1u << 8;
inline constexpr std::uint32_t kAttrs = 1u << 9;
inline constexpr std::uint32_t kModified = 1u << 10;
inline constexpr std::uint32_t kCreated = 1u << 11;
inline constexpr std::uint32_t kAccessed = 1u << 12;
inline constexpr std::uint32_t kZavDate = 1u << 13;
inline constexpr std::uint32_t kExifDate = 1u << 14;
inline constexpr std::uint32_t kLastScan = 1u << 15;
inline constexpr std::uint32_t kSize = 1u << 16;
inline constexpr std::uint32_t kWidth = 1u << 17;
inline constexpr std::uint32_t kHeight = 1u << 18;
inline constexpr std::uint32_t kBpp = 1u << 19;
inline constexpr std::uint32_t kPages = 1u << 20;
inline constexpr std::uint32_t kImageType = 1u << 21;
inline constexpr std::uint32_t kCaption = 1u << 22;
inline constexpr std::uint32_t kAuthor = 1u << 23;
inline constexpr std::uint32_t kNotes = 1u << 24;
inline constexpr std::uint32_t kRating = 1u << 25;
inline constexpr std::uint32_t kExifScanned = 1u << 26;
inline constexpr std::uint32_t kCategorised = 1u << 27;
inline constexpr std::uint32_t kHasAnnotation = 1u << 28;
inline constexpr std::uint32_t kRootType = 1u << 29;
inline constexpr std::uint32_t kFullPath = 1u << 30;
inline constexpr std::uint32_t kRecordCreated = 1u << 31;
// Every stored column (bits 0 to 26 and 31): what readers of a whole row pass.
inline constexpr std::uint32_t kAllColumns = 0x87FFFFFFu;
}  // namespace asset_column

// What the creation of the Asset table needs of the table that joins fields to field sets.
class FieldSetJoinWriter {
 public:
  virtual ~FieldSetJoinWriter() = default;
  virtual int AddFieldJoin(std::int64_t fieldId, std::int64_t fieldSetId,
                           std::int64_t sideTableId) = 0;
};

// What reading the categorised flag needs of the table that joins assets to categories.
class AssetCategoryProbe {
 public:
  virtual ~AssetCategoryProbe() = default;
  // `flag` is set when the asset has a live category link; option 1 looks the asset up first.
  virtual int IsAssetCategorized(std::int64_t assetId, bool& flag, int option) = 0;
};

class CDBAssetTable : public CDBTableBase {
 public:
  static constexpr const char* kName = "Asset";
  static constexpr const char* kIdColumn = "ASSET_ID";
  static constexpr const char* kNameTag = "NAME_TAG";
  // The tag on FOLDER_ID.
  static constexpr const char* kFolderTag = "F_ID_TAG";
  // NAME_TAG holds the first this many characters of NAME.
  static constexpr int kNameKeyChars = 240;
  // The expression of NAME_TAG: the first kNameKeyChars characters, case folded, as NameKey
  // seeks them.
  static std::string NameTagExpression();
  static constexpr int kNameWidth = 261;
  // The nine side tables in the order they are made.
  static const std::array<const char*, 9> kSideTableNames;
  // The seventeen built-in field sets, by client ID 1..17.
  static const std::array<const char*, 17> kFieldSetNames;

  explicit CDBAssetTable(CDBConnectionCore* core);
  ~CDBAssetTable() override;

  // ----- Slots.
  int Create() override { return CreateNamed(kName, kCreateMemoBlock64 | kCreateMemoCompress); }
  int Open(bool rebuildRequest) override;
  int Close() override;
  // Deletes the asset's side rows and its row, taking every lock first: a refusal deletes
  // nothing. One change notification (mask 255) follows.
  int DeleteByID(std::int64_t assetId) override { return DeleteRecord(assetId); }
  // The Asset table first; the side tables only when it succeeded.
  int Pack() override;
  int PackMemo() override;
  int Reindex() override;
  // The side tables take part in the Asset table's optimisation bracket: a photo's metadata
  // is written with its asset, under the same table locks and buffering.
  int StartOptimization(bool lockTable) override;
  int EndOptimization() override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;
  virtual int CreateNamed(const std::string& name, int flags);
  // As CreateEmptyCopy, but ASSET_ID keeps numbering itself and TS stamping itself.
  int CreateEmptyCopyWithAutoIDs(const std::string& path, bool closeAfter);
  // Copies the table to folder + name (its own name when null), then each side table under
  // its own name; the first failure stops.
  int CopyToFolder(const std::string& folder, const char* name, QueueProgress* progress);

  // ----- Catalog copies and imports (asset_copies.cpp).
  // The selected assets (kind 1 or 0: asset IDs, a folder placeholder standing for its
  // folder's tree; 2 folder IDs; 3 root IDs; no IDs: every asset) copied to `target` with
  // their side rows, list values, category links and thumbnails, then their folders with
  // every ancestor and their roots. A selection that matches no asset copies no related row.
  int ExportSubset(const std::string& target, int kind, const std::int64_t* ids, int count,
                   QueueProgress* progress);

  // Another catalog's assets (asset_import.cpp): matched by translated folder and name (an
  // asset whose folder is excluded here, or found no place here, is left out); a new one
  // added, a matched one rewritten (all but folder and name; its category links go, to come
  // back with the link table), each with its side rows and list values under this catalog's
  // IDs. Option bit 4 puts imported images on "Local" roots on the rescan list.
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t existingId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;
  int CheckImportRow(CDBTableBase* source, int& duplicate, std::int64_t& sourceId,
                     std::int64_t& existingId);

  // ----- XML dumps (asset_xml_dumps.cpp).
  // The selected assets (kind 1: asset IDs, a folder placeholder standing for its folder's
  // tree; 2 folder IDs; 3 root IDs; any other kind or no IDs: every asset) as a table element
  // of `doc`, then their list values, category links and folders with their paths and roots,
  // at the steps step + 1 to step + 3. kDbNoTable without the tables they need; kDbCancelled
  // when the queue refused a progress text.
  int ExportSelection(xmlCatalog* doc, int idKind, const std::int64_t* ids, int count, int step,
                      QueryResultQueue* queue);
  // A new Asset file at `path` from dumped rows, each row's folder translated through the
  // Folder table's remap into the "Folder" file beside it, which must exist (the roots and
  // folders of the dump are imported first).
  int ImportXml(const std::string& path, const std::vector<xmlRecord*>& records, int job,
                QueryResultQueue* queue) override;
  int AppendFromXml(xmlRecord* record, xbase::Table* target) override;

  // ----- The exchange file (asset_exchange.cpp). The selected assets (kinds as
  // ExportSubset's; none: all) as "Asset" elements of `doc`, each removable root they lie on
  // once as a "RemovableRoot"; folders inside `myDocuments` or `desktop` (whole path
  // components) written with the markers.
  int ExportExchange(int kind, const std::int64_t* ids, int count, xmlZavDB& doc,
                     const std::string& myDocuments, const std::string& desktop);
  // The document's assets: found by folder and name and edited, or added; folders found or
  // made (none in an excluded folder); keywords and category links replaced by the file's.
  int ImportExchange(QueueProgress* progress,
                     const std::vector<std::unique_ptr<xmlAsset>>& elements, int option,
                     const std::string& myDocuments, const std::string& desktop,
                     const std::map<std::string, std::int64_t>& rootIds);

  // ----- Backup (asset_relocation.cpp). The assets of the relocation table's rows, under new
  // IDs, names and folders, exported to `target` with their roots and folders, then their
  // side rows, list values, category links (with flag bit 1 not those into the category
  // tree `excludedRootId`) and thumbnails under the new IDs. kDbNoRelocation without a
  // relocation table.
  int ExportRelocated(const std::string& target, int flags, std::int64_t excludedRootId,
                      const char* fileName, QueueProgress* progress);
  // A folder's placeholder asset in its parent, appended as it stands.
  int AppendPlaceholder(std::int64_t parentId, const std::string& name);

  // ----- Record operations (asset_records.cpp). The record's column mask names the columns
  // to write; a fully successful write clears it. Each fires one change notification of
  // the date kinds it wrote (FTCREATED 1, FTMODIFIED 2, ZAVDATE 4, EXIFDATE 8).
  // Appends a row: kDbNoReference for a missing folder or file type, kDbExists for a name
  // the folder has in any letter case. Fills rec's ID, RECCREDATE (always now) and TS. A
  // failed add leaves no row behind.
  int AddRecord(CDBAssetRec& rec);
  // Rewrites the row of rec's ID when its TS is the stored one (else kDbChanged); a rename
  // or move onto a name the target folder has answers kDbExists. Fills FOLDER_ID and TS.
  int EditRecord(CDBAssetRec& rec);
  // Rewrites the row of rec's ID, or of rec's name in rec's folder when the ID is 0 (then
  // fills the ID); never moves the asset, never tests TS.
  int UpdateRecord(CDBAssetRec& rec);
  // The columns of `mask` of the asset (with `seek`; else of the current row), then the
  // listed fields into rec's value set when it has one.
  int GetRecord(std::int64_t assetId, std::uint32_t mask, const CDBIDVector* fieldIds,
                CDBAssetRec& rec, bool seek);
  // The listed fields the set holds, from the current row and the side tables.
  int ReadFieldValues(FieldValueSet& values, const CDBIDVector& fieldIds, std::int64_t assetId);

  // ----- Rows.
  int SeekAsset(std::int64_t assetId);
  // The live asset of the folder with this name, compared exactly (case included).
  int FindByName(std::int64_t folderId, std::string_view name, std::int64_t& assetId);
  int SetAssetFolder(std::int64_t assetId, std::int64_t folderId);
  int ReadBasic(CDBAssetRec& rec);
  // The columns ReadBasic reads, found once for a walk over many rows (valid while the
  // table's columns stay as they are).
  struct BasicColumns {
    const xbase::Field *id, *folder, *fileType, *name, *sortOrder, *ts;
  };
  BasicColumns FindBasicColumns() const;
  int ReadBasic(CDBAssetRec& rec, const BasicColumns& columns);
  int ReadColumns(CDBAssetRec& rec, std::uint32_t mask, int categoryOption);
  // Writes the set values into the current row and the side tables; the fields of list
  // values (kind 9) are added to `listFieldIds` for AddListValues or ReplaceListValues.
  int WriteFieldValues(FieldValueSet& values, CDBIDVector& listFieldIds);
  int AddListValues(std::int64_t assetId, const CDBIDVector& listFieldIds,
                    const FieldValueSet& values);
  int ReplaceListValues(std::int64_t assetId, const CDBIDVector& listFieldIds,
                        const FieldValueSet& values);
  // Run-time fields of the Asset table or of one of its side tables (rows already made).
  int AddFieldSetColumns(const std::vector<CDBFieldSetFieldRec>* fields);
  int DropFieldSetColumns(const std::vector<CDBFieldSetFieldRec>* fields);
  int SetImageTypeMap(const ImageTypeMap* map) {
    imageTypes_ = map;
    return 1013;
  }
  // The "ImageType" item of a file name's extension (0 when it has none).
  int GetImageTypeItem(std::string_view fileName, std::int64_t& itemId);
  // Hands the rescan list (or null) to the caller.
  std::unique_ptr<CDBIDVector> TakeRescanList() { return std::move(rescan_); }
  CDBIDVector& RescanList();

  // 0, or -1 when a character column is narrower than the data (then cut at a character).
  static int AssignFieldText(xbase::Field& field, std::string_view text);
  static int AssignFieldBytes(xbase::Field& field, const void* bytes, std::size_t length);

  // ----- Queries over many assets and date navigation (asset_queries.cpp). Column names
  // that callers give are looked up as columns and read as fields, never pasted into an
  // expression: a name that is no column of the table answers kDbInvalidArg.
  struct DateFilter {
    // A Boolean column: with a state other than 0 the rows where it is set do not match,
    // with state 0 only those match. Empty: nothing is excluded.
    std::string exclusionColumn;
    int exclusionState = 1;
    // When not empty, only rows whose file type belongs to one of these asset types match.
    std::vector<std::int64_t> assetTypes;
  };
  int CountFolderAssets(std::int64_t folderId, std::int64_t& count);
  // The live assets of one folder (one category) through the catalog's search.
  int GetFolderAssets(std::int64_t folderId, foundation::CollectionClass<CDBAssetRec>& out);
  int GetCategoryAssets(std::int64_t categoryId, foundation::CollectionClass<CDBAssetRec>& out);
  // The given assets that have a live row, then the assets of every folder (and every
  // folder below it) that a given folder placeholder stands for.
  int CollectFolderAssetIDs(const CDBIDVector& assetIds, CDBIDVector& out);
  int CollectFolderAssetIDsFromArray(const std::int64_t* ids, int count, CDBIDVector& out);
  // Positions on the first row of the date column's tag dated `date` or later (the first
  // row for the empty date); kDbNotFound when there is none.
  int SeekDate(const DBDateTime& date, std::string_view column);
  // `excluded` set when the row is left out by the exclusion column and state.
  int IsExcludedByFlag(std::string_view column, int state, bool& excluded);
  // The first date in [lower, upper) and the last in (lower, upper] of the matching rows;
  // an empty bound leaves that end open. kDbNotFound when no row matches.
  int GetDateRange(std::string_view column, const DateFilter& filter, const DBDateTime& lower,
                   const DBDateTime& upper, DBDateTime& first, DBDateTime& last);
  // The nearest matching date after (before) `reference`; kDbNotFound when there is none.
  int GetNextDate(std::string_view column, const DateFilter& filter, const DBDateTime& reference,
                  DBDateTime& out);
  int GetPreviousDate(std::string_view column, const DateFilter& filter,
                      const DBDateTime& reference, DBDateTime& out);
  // -1, 0 or 1 comparing the dates cut to the year (0), month (1), day (2) or hour (3);
  // -1 for any other granularity.
  static int CompareDates(const DBDateTime& a, const DBDateTime& b, int granularity);
  // An old file type's new file type and the image-type item its assets get.
  struct FileTypeChange {
    std::int64_t oldFileTypeId = 0;
    std::int64_t newFileTypeId = 0;
    std::int64_t imageTypeItemId = 0;
  };
  int UpdateFileAndImageTypes(const std::map<std::int64_t, FileTypeChange>& changes);
  // The browse-list row of the current asset: the basic columns, then (with eleven names;
  // an empty one skips its slot) a number, two dates, a memo and seven integers from the
  // named columns, the category flag, and whether any of `fields` holds a value.
  // kDbInvalidArg for a name list of another length or a name that is no such column.
  int ReadBrowseRow(CDBAssetBasicRec& rec, const std::vector<std::string>& columnNames,
                    const std::vector<CDBFieldSetFieldRec>& fields, bool withCategories);
  // The browse-list row of an asset; kDbNotFound when it has no live row.
  int GetBasicInfo(std::int64_t assetId, const std::vector<std::string>& columnNames,
                   bool withCategories, CDBAssetBasicRec& rec);

  // ----- Asset lists and statistics (asset_lists.cpp).
  // The live assets of a folder; the placeholders of its sub-folders only with `withFolders`.
  int GetAssetsInFolder(std::int64_t folderId, bool withFolders,
                        foundation::CollectionClass<CDBAssetRec>& out);
  int GetAssetsOfFileType(std::int64_t fileTypeId, foundation::CollectionClass<CDBAssetRec>& out);
  // The assets linked to a category in their sort order, through the search (`search`) or
  // through the links themselves.
  int GetAssetsInCategory(std::int64_t categoryId, bool search,
                          foundation::CollectionClass<CDBAssetRec>& out);
  int GetAssetsInCategoryByJoin(std::int64_t categoryId,
                                foundation::CollectionClass<CDBAssetRec>& out);
  // Rating (0 to 5) → 1 when some of the assets have it, 2 when all have it. kDbNotFound
  // (and the map unchanged) when an ID has no live row.
  int GetRatingStatusList(const CDBIDVector& assetIds, std::map<int, int>& out);
  // Counts of the matching assets per unit of `granularity` from `start` to `end` (both
  // inclusive, empty: open), keyed by the first date of each group.
  int GetDateCount(std::string_view column, const DateFilter& filter, const DBDateTime& start,
                   const DBDateTime& end, int granularity, DateCountMap& out);
  bool HasSideRow(std::int64_t assetId, std::int64_t sideTableId);
  // Scan statuses of a scan request.
  enum ScanStatus : std::uint8_t {
    kScanUpToDate = 1,
    kScanNeeded = 2,  // the file changed, or a thumbnail is missing
    kScanNotCatalogued = 3,
    kScanInvalid = 4,        // no folder or no name
    kScanThumbMismatch = 6,  // the second thumbnail is not of the asked size
    kScanThumbTooSmall = 7,  // the first thumbnail is smaller than the image allows
  };
  // Sets the scan status of each record up to the first null one: found by folder and
  // name, read with `mask` (and the last-scan date) and the fields of `fieldIds`, compared
  // by the file time the caller holds in ftModified. With `checkThumbnails` an up-to-date
  // asset also needs thumbnails of the asked size in the first two thumbnail tables (the
  // first one tested against the image size only with `checkSize`), and with a non-zero
  // `thumbnailFormat` thumbnails written with that number in their "QUALITY" (one of an
  // older format counts as missing, so the file is catalogued anew). The first failure
  // ends the call.
  int GetScanInfo(const std::vector<CDBAssetRec*>& records, std::uint32_t mask,
                  const CDBIDVector* fieldIds, bool checkThumbnails, bool checkSize,
                  std::uint32_t thumbWidth, std::uint32_t thumbHeight,
                  std::int32_t thumbnailFormat = 0);

  // ----- Side tables, by FieldSetTable ID.
  const std::map<std::int64_t, std::unique_ptr<CDBFieldSetSideTable>>& SideTables() const {
    return sideTables_;
  }
  CDBFieldSetSideTable* SideTable(std::int64_t sideTableId) const;
  int DeleteRecord(std::int64_t assetId);
  int DeleteSideRows(std::int64_t assetId);
  // Deletes the live assets of a folder (with `keepFolderAssets` its sub-folders'
  // placeholders stay) with their side rows, and with `withRelatedRows` their thumbnails,
  // list values and category links, marking their sync-device copies for deletion. Each
  // asset's row is locked before anything of it goes: an asset another user holds stops
  // the walk with kDbLocked and keeps every row. One change notification (mask 255) when
  // any asset went, also before a refusal.
  int RemoveFolderContents(std::int64_t folderId, bool keepFolderAssets, bool withRelatedRows);

  // The seek key of NAME_TAG for a name, as the tag's expression computes it.
  static std::string NameKey(std::string_view name);
  // The name as NAME reads back once written: cut to the column, trailing blanks off.
  static std::string StoredName(std::string_view name);

  // Creation of one schema column and its FieldSetField row (also used by the side tables).
  struct ColumnDefinition {
    std::int32_t clientId = 0;
    std::int32_t dataType = 0;
    int displayId = 0;        // string-table id of the display name
    std::string displayText;  // wins over displayId when given
    std::string columnName;   // empty: generated from the row's ID
    std::int64_t fieldSetId = 0;
    std::int64_t sideTableId = 0;
    std::int64_t listId = 0;
    std::int32_t size = 0, decimals = 0, attrs = 0;
    bool indexed = false;
  };

 private:
  // The live assets whose key in `tag` is `key`, in tag order; folders only `withFolders`.
  int AssetsOfKey(const char* tag, std::int64_t key, bool withFolders,
                  foundation::CollectionClass<CDBAssetRec>& out);
  int RegisterSideTables();
  int CreateFieldSets(AssetSchema& s);
  int BuildSchema(AssetSchema& s);
  int AddSchemaColumn(AssetSchema& s, const ColumnDefinition& def);
  int CreateSideTables(AssetSchema& s);
  // The fields of side table `table` (its index in kSideTableNames).
  int DefineSideColumns(AssetSchema& s, int table, std::int64_t sideTableId);
  int OpenSideTables();
  // The columns of `mask` in the write order; FOLDER_ID only with `withFolder`. Adds the
  // date kinds written to `dateKinds`.
  int WriteColumns(const CDBAssetRec& rec, std::uint32_t mask, bool withFolder,
                   std::uint32_t& dateKinds);
  // Locks the asset's side rows, deletes them and then the asset's row, which the caller
  // has made current and locked; unlocks. A refused side-row lock deletes nothing.
  int DeleteLockedAsset(std::int64_t assetId, std::int64_t assetRow);
  // Removes a row a failed add appended, with its side rows and list values.
  void RemoveFailedAdd(std::int64_t assetId);
  void NotifyDates(std::uint32_t dateKinds);
  // Takes the name hold into `hold` and refuses (kDbExists) the folder and name `target()`
  // gives for the asset when another asset of that folder has the name.
  int HoldNameFor(std::int64_t assetId, std::optional<TableNameLock>& hold,
                  const std::function<std::pair<std::int64_t, std::string>()>& target);
  // The end of an edit (`edit`) and an update: the columns of `mask` and the field values
  // written over the locked current row, the locks and the name hold released, the list
  // values replaced and the dates notified.
  int WriteLockedAsset(CDBAssetRec& rec, std::uint32_t mask, bool edit,
                       std::optional<TableNameLock>& hold);
  int KeywordFieldId(std::int64_t& id);
  template <class Op>
  int Cascade(Op op);
  CDBLookupValueItemTable* ValueItems() const;
  // Rebuilds the column maps of this table or a side table after a structure change.
  int Remap(CDBTableBase& target);
  // Date navigation over the current row (asset_queries.cpp): the date column and the
  // filter, resolved to the table's own columns.
  struct DateWalk {
    xbase::Table* table = nullptr;
    std::string column;
    xbase::Field* exclusion = nullptr;
    int exclusionState = 0;
    const std::vector<std::int64_t>* assetTypes = nullptr;
    CDBJoinAssetTypeFileTypeTable* join = nullptr;
  };
  // The date of the current row (empty past the end).
  DBDateTime WalkDate(const DateWalk& walk) const;
  int OpenDateWalk(std::string_view column, const DateFilter& filter, DateWalk& walk);
  int RowMatches(DateWalk& walk, bool& matches);
  int SkipToMatch(DateWalk& walk, int direction, bool& matched);

  // What an asset import needs of the source catalog, worked out once per import: which of
  // its list fields is which field here, and which side table is which.
  struct ImportPlan {
    CDBAssetTable* source = nullptr;
    CDBLookupValueItemTable* sourceValues = nullptr;
    std::map<std::int64_t, std::int64_t> listFields;  // source field → field here (lists)
    struct Side {
      CDBFieldSetSideTable* from = nullptr;
      CDBFieldSetSideTable* to = nullptr;
      std::vector<std::string> itemColumns;  // columns of lookup-item IDs (kind 8)
    };
    std::vector<Side> sides;
    int options = 0;
  };
  // The source row in this catalog's IDs.
  int ReadImportRow(CDBTableBase* source, CDBAssetRec& rec);
  int ImportRelatedRows(std::int64_t sourceId, std::int64_t assetId, bool replace);
  void NoteImportedForRescan(const CDBAssetRec& rec);

  std::map<std::int64_t, std::unique_ptr<CDBFieldSetSideTable>> sideTables_;
  // While AddRecord runs: the tables it has written beside the asset's row, held (HoldWrites)
  // until the row is done, so that each is written once for the whole asset.
  std::vector<CDBTableBase*>* heldForAdd_ = nullptr;
  // Holds `table` for the add under way (nothing outside one): kDbOk or the hold's failure.
  int HoldForAdd(CDBTableBase* table);
  // Ends the holds of the add: the first failure of their unlocks.
  int ReleaseHeldForAdd();
  const ImageTypeMap* imageTypes_ = nullptr;
  std::unique_ptr<CDBIDVector> rescan_;
  std::unique_ptr<ImportPlan> plan_;  // while importing
  // The keys of a selection (asset IDs for kind 1, folder IDs for kinds 2 and 3); `all`
  // when the selection names nothing and every asset goes.
  int SelectionKeys(int kind, const std::int64_t* ids, int count, std::set<std::int64_t>& keys,
                    bool& all);
  // The keyword field of this catalog (0 until found): catalogs made or converted apart
  // give it different IDs, so it is never shared between catalogs.
  std::int64_t keywordFieldId_ = 0;
  // WriteFieldValues' working lists, kept for their room: a scan calls it for every file.
  struct SideRow {
    CDBFieldSetSideTable* side = nullptr;
    std::vector<std::pair<FieldValue*, const CDBFieldSetFieldRec*>>
        values;  // as WriteValues takes them
  };
  std::vector<std::int64_t> writeIds_;
  std::vector<const CDBFieldSetFieldRec*> writeFields_;
  std::vector<SideRow> sideRows_;
};

// The column(s) an engine table gets for a field of `dataType` (none for lists): at catalog
// creation, or added at run time. kDbInvalidArg for a type outside 0..10 and for a rational
// whose companion names would not fit the engine's ten characters.
int DescribeFieldColumns(const CDBFieldSetFieldRec& field, bool atCreation, xbase::FieldList& out);

// The FieldSetField row of a field ID, from the field table's cache: kDbInvalidArg for a
// null record, kDbNotFound for an ID no live row has.
int GetFieldSetFieldInfo(CDBCatalog* catalog, std::int64_t fieldId, CDBFieldSetFieldRec* rec);
// The extra columns of a browse row.
inline constexpr int kBrowseColumns = 11;
// The columns of a browse row's extra slots for the first (at most kBrowseColumns) of
// `fieldIds`, padded to kBrowseColumns when there are any; a 0 ID leaves its slot empty.
// kDbInvalidArg for a field with no single column a row shows (binary, ID, ID-list,
// rational).
int BrowseColumns(CDBCatalog* catalog, const std::int64_t* fieldIds, int count,
                  std::vector<std::string>& columns);
// Adds an empty value of its field's kind for each listed field the set does not hold yet.
int InitFields(CDBCatalog* catalog, FieldValueSet& values, const CDBIDVector& fieldIds);

}  // namespace catalog
