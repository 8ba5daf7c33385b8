#pragma once
// The query service: asset-ID look-ups by folder and name, the browse rows of a folder's
// files, the calendar's date statistics and date navigation, and a few small questions.
// Catalog searches themselves run in the search; this service frames them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/asset_table.h"
#include "foundation/containers/collection.h"

namespace catalog {

// One entry of an asset-ID or browse look-up; the caller keeps the entries in one array.
class CDBAssetLookupRec {
 public:
  virtual ~CDBAssetLookupRec() = default;
  std::int64_t folderId = 0;
  std::string name;
  std::int64_t assetId = 0;     // out: 0 when the asset is absent and was not added
  std::int64_t fileTypeId = 0;  // the file type an added asset gets
  std::int32_t added = 0;       // out: 1 when this look-up added the asset
};

// Browse flags.
inline constexpr std::int32_t kBrowseWithCategories = 1;  // rows carry their categorised flag
inline constexpr std::int32_t kBrowseAddMissing = 2;      // absent files are added

class QueryResultQueue;

class CDBQueryInterface : public CDBInterfaceBase {
 public:
  explicit CDBQueryInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // A catalog search (see CDBSearch for the criteria). Without a queue every result lands
  // in `results`; with one they travel in batches through it, and the call returns when
  // the search has ended. `recordMask` null reads the search's default columns.
  int GetAssetList(const char* fileMasks, const std::int64_t* folderIds, int folderCount,
                   const std::int64_t* categoryIds, int categoryCount,
                   const CDBDateRangeRec* ranges, int rangeCount, std::int64_t dateFieldId,
                   const CDBQueryPhraseRec* phrases, int phraseCount, const char* const* words,
                   int wordCount, const std::int64_t* textFieldIds, int textFieldCount,
                   std::int64_t lookupFieldId, std::uint16_t searchFlags,
                   const std::int64_t* resultFieldIds, int resultFieldCount,
                   const std::int32_t* recordMask,
                   foundation::CollectionClass<CDBAssetRec>* results, QueryResultQueue* queue);
  // One flag per listed asset: 1 when it lies in the categories as `searchFlags` asks
  // (descendants, all of them ...), else 0. `results` must have one place per asset.
  int AreAssetsInCategories(const CDBIDVector* assetIds, std::vector<std::int32_t>* results,
                            const CDBIDVector* categoryIds, std::uint16_t searchFlags);

  // The folder's assets; its folder placeholders only with `withFolders`.
  int GetAssetListByFolder(std::int64_t folderId, bool withFolders,
                           foundation::CollectionClass<CDBAssetRec>* out);
  // 1017 (an ordinary answer) when the folder holds no such name.
  int GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId);
  // Each entry's asset ID (0 when absent). With `create` an absent asset is added with the
  // entry's folder, name and file type; that needs a writable connection (1060 before
  // anything is looked up). A failed add leaves the entry at 0 and goes on.
  int GetAssetIDList(CDBAssetLookupRec* entries, int count, bool create);
  // A browse row per entry whose asset exists (or was added with kBrowseAddMissing, which
  // needs a writable connection), in entry order. The first eleven field IDs name the
  // rows' extra columns (0 leaves a slot empty; binary, ID, ID-list and rational fields
  // have none: 1030); IDs after the eleventh are fields whose values mark a row (binary:
  // 1030).
  int GetBrowseInfo(CDBAssetLookupRec* entries, int count, const std::int64_t* fieldIds,
                    int fieldCount, std::int32_t flags, RecordPtrVector<CDBAssetBasicRec>* out);

  // ----- The calendar. The date field must be an indexed date-time field (1030 for
  // another kind, 1043 without an index); a filter field, when given, a Boolean one whose
  // set rows are left out (filter value other than 0) or alone kept (0). Asset types,
  // when given, keep only assets of their file types.
  // Counts per `unit` (0 year .. 3 hour) from `from` to `to` (both inclusive, empty: open);
  // no asset in the range is an empty list and 1013.
  int GetDateCount(std::int64_t dateField, std::int64_t filterField, std::int32_t filterValue,
                   std::int64_t ignored, const DBDateTime& from, const DBDateTime& to,
                   std::int32_t unit, const std::int64_t* assetTypes, int assetTypeCount,
                   foundation::CollectionClass<CDBDateCountRec>* out);
  // The first and last date in the range. Both dates are empty unless found: no asset in
  // the range answers 1017.
  int GetDateRange(std::int64_t dateField, std::int64_t filterField, std::int32_t filterValue,
                   std::int64_t ignored, const DBDateTime& from, const DBDateTime& to,
                   const std::int64_t* assetTypes, int assetTypeCount, DBDateTime* first,
                   DBDateTime* last);
  // The nearest date after (before) `start`; 1017 when there is none.
  int GetNextDate(std::int64_t dateField, std::int64_t filterField, std::int32_t filterValue,
                  std::int64_t ignored, const std::int64_t* assetTypes, int assetTypeCount,
                  const DBDateTime& start, DBDateTime* out);
  int GetPreviousDate(std::int64_t dateField, std::int64_t filterField, std::int32_t filterValue,
                      std::int64_t ignored, const std::int64_t* assetTypes, int assetTypeCount,
                      const DBDateTime& start, DBDateTime* out);

  // ----- Small questions.
  // Hands over the assets the catalog asks to rescan (null when none); 1013.
  int GetReScanVector(std::unique_ptr<CDBIDVector>* out);
  // 3 or 4 for the catalogs of photo discs, 0 for anything else; always 1013.
  int GetPhotoDiscVersion(std::int32_t* version, const std::string& folder);

 private:
  int AssetTable(CDBAssetTable*& table) const { return GetTable(TableSlot::kAsset, table); }
  enum class DateOp { kCount, kRange, kNext, kPrevious };
  // The shared checks of the date operations and the filter they run with.
  int PrepareDates(DateOp op, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, const std::int64_t* assetTypes, int assetTypeCount,
                   CDBAssetTable*& assets, std::string& column, CDBAssetTable::DateFilter& filter);
  // The next (kNext) or previous (kPrevious) date of a matching asset from `start`.
  int NeighbourDate(DateOp op, std::int64_t dateField, std::int64_t filterField,
                    std::int32_t filterValue, const std::int64_t* assetTypes, int assetTypeCount,
                    const DBDateTime& start, DBDateTime* out);
  // Adds an absent look-up entry's asset; its code.
  int AddLookupAsset(CDBAssetTable& assets, CDBAssetLookupRec& entry);
};

}  // namespace catalog
