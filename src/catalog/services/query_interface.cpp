#include "catalog/services/query_interface.h"

#include <cstdio>
#include <map>

#include "catalog/services/search.h"
#include "catalog/storage/field_value.h"

namespace catalog {
namespace {

const char* AssetTypesText(int count) {
  return count != 0 ? "AssetTypes" : "NoAssetTypes";
}

}  // namespace

int CDBQueryInterface::GetAssetList(
    const char* fileMasks, const std::int64_t* folderIds, int folderCount,
    const std::int64_t* categoryIds, int categoryCount, const CDBDateRangeRec* ranges,
    int rangeCount, std::int64_t dateFieldId, const CDBQueryPhraseRec* phrases, int phraseCount,
    const char* const* words, int wordCount, const std::int64_t* textFieldIds, int textFieldCount,
    std::int64_t lookupFieldId, std::uint16_t searchFlags, const std::int64_t* resultFieldIds,
    int resultFieldCount, const std::int32_t* recordMask,
    foundation::CollectionClass<CDBAssetRec>* results, QueryResultQueue* queue) {
  char text[320];
  std::snprintf(text, sizeof text, "CDBQueryInterface::GetAssetList,%.200s,%d,%d,%d",
                fileMasks ? fileMasks : "", folderCount, categoryCount, rangeCount);
  const FunctionTimer timer = MethodTimer(text);
  CDBAssetTable* assets = nullptr;
  int rc = AssetTable(assets);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetAssetList");

  std::vector<CCalendarDateRange> spans;
  for (int i = 0; ranges && i < rangeCount; ++i) spans.emplace_back(ranges[i].from, ranges[i].to);
  std::vector<std::string> wordTexts;
  for (int i = 0; words && i < wordCount; ++i) wordTexts.emplace_back(words[i] ? words[i] : "");

  CDBSearch search(assets);
  rc = search.Init(fileMasks, folderIds, folderCount, categoryIds, categoryCount,
                   spans.empty() ? nullptr : spans.data(), int(spans.size()), dateFieldId, phrases,
                   phraseCount, searchFlags, results, queue);
  if (rc == kDbOk)
    rc = search.InitStringORSearch(wordTexts.empty() ? nullptr : wordTexts.data(),
                                   int(wordTexts.size()), textFieldIds, textFieldCount,
                                   lookupFieldId);
  if (rc == kDbOk)
    rc = search.SetResultFields(resultFieldIds, resultFieldCount,
                                recordMask ? std::uint32_t(*recordMask) : kSearchDefaultMask);
  if (rc == kDbOk) rc = search.DoSearch();
  return FinishResult(core_, rc, "GetAssetList");
}

int CDBQueryInterface::AreAssetsInCategories(const CDBIDVector* assetIds,
                                             std::vector<std::int32_t>* results,
                                             const CDBIDVector* categoryIds,
                                             std::uint16_t searchFlags) {
  CDBAssetTable* assets = nullptr;
  int rc = AssetTable(assets);
  if (rc == kDbOk)
    rc = CheckArgument(assetIds && results && !results->empty() &&
                       results->size() == std::size_t(assetIds->GetCount()));
  if (rc != kDbOk) return FinishResult(core_, rc, "AreAssetsInCategories");

  std::vector<std::int64_t> categories;
  if (categoryIds) categories = categoryIds->Ids();
  foundation::CollectionClass<CDBAssetRec> found;
  CDBSearch search(assets);
  rc = search.Init(nullptr, nullptr, 0, categories.empty() ? nullptr : categories.data(),
                   int(categories.size()), nullptr, 0, 0, nullptr, 0, searchFlags, &found, nullptr);
  if (rc == kDbOk) rc = search.SetResultFields(nullptr, 0, kSearchDefaultMask);
  if (rc == kDbOk) rc = search.SetAssetFilter(*assetIds);
  if (rc == kDbOk) rc = search.DoSearch();
  if (rc == kDbOk) {
    const std::vector<std::int64_t>& ids = assetIds->Ids();
    for (std::size_t i = 0; i < ids.size(); ++i) (*results)[i] = found.Lookup(ids[i]) ? 1 : 0;
  }
  return FinishResult(core_, rc, "AreAssetsInCategories");
}

int CDBQueryInterface::GetAssetListByFolder(std::int64_t folderId, bool withFolders,
                                            foundation::CollectionClass<CDBAssetRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBQueryInterface::GetAssetListByFolder");
  int rc = CheckPointer(out);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk) rc = assets->GetAssetsInFolder(folderId, withFolders, *out);
  return FinishResult(core_, rc, "GetAssetListByFolder");
}

int CDBQueryInterface::GetAssetID(std::int64_t folderId, const std::string& name,
                                  std::int64_t* assetId) {
  const FunctionTimer timer = MethodTimer("CDBQueryInterface::GetAssetID");
  int rc = CheckPointer(assetId);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk) rc = assets->FindByName(folderId, name, *assetId);
  return FinishResult(core_, rc, "GetAssetID", {kDbNotFound});
}

int CDBQueryInterface::AddLookupAsset(CDBAssetTable& assets, CDBAssetLookupRec& entry) {
  CDBAssetRec rec;
  rec.folderId = entry.folderId;
  rec.name = entry.name;
  rec.fileTypeId = entry.fileTypeId;
  rec.columnMask = asset_column::kFileType | asset_column::kFolder | asset_column::kName;
  const int rc = assets.AddRecord(rec);
  if (rc == kDbOk) {
    entry.assetId = rec.id;
    entry.added = 1;
  }
  return rc;
}

int CDBQueryInterface::GetAssetIDList(CDBAssetLookupRec* entries, int count, bool create) {
  const FunctionTimer timer = MethodTimer("CDBQueryInterface::GetAssetIDList");
  int rc = CheckArgument(entries || count <= 0);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  // Adding is a write like any other: a read-only connection refuses it before any entry
  // is looked up, so no entry is half answered.
  if (rc == kDbOk && create) rc = CheckWritable();
  if (rc != kDbOk) return FinishResult(core_, rc, "GetAssetIDList");
  for (int i = 0; i < count; ++i) {
    CDBAssetLookupRec& entry = entries[i];
    rc = assets->FindByName(entry.folderId, entry.name, entry.assetId);
    if (rc == kDbOk) continue;
    if (rc != kDbNotFound) break;
    // An absent asset is an answer for its entry, never the call's.
    entry.assetId = 0;
    rc = kDbOk;
    // A failed add leaves the entry at 0 and the next entry goes on; its code stands only
    // when no entry follows.
    if (create) rc = AddLookupAsset(*assets, entry);
  }
  return FinishResult(core_, rc, "GetAssetIDList");
}

int CDBQueryInterface::GetBrowseInfo(CDBAssetLookupRec* entries, int count,
                                     const std::int64_t* fieldIds, int fieldCount,
                                     std::int32_t flags, RecordPtrVector<CDBAssetBasicRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBQueryInterface::GetBrowseInfo");
  int rc = CheckArgument(out && (entries || count <= 0) && (fieldIds || fieldCount <= 0));
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  // Only adding writes: browsing a read-only catalog is a read.
  const bool addMissing = (flags & kBrowseAddMissing) != 0;
  if (rc == kDbOk && addMissing) rc = CheckWritable();

  // The first eleven fields are the rows' extra columns.
  std::vector<std::string> columns;
  if (rc == kDbOk) rc = BrowseColumns(GetCatalog(), fieldIds, fieldCount, columns);
  // The fields after them only mark the rows that hold a value of any of them.
  std::map<std::int64_t, CDBFieldSetFieldRec> extra;
  for (int i = kBrowseColumns; rc == kDbOk && i < fieldCount; ++i) {
    if (fieldIds[i] == 0) continue;
    CDBFieldSetFieldRec field;
    rc = GetFieldSetFieldInfo(GetCatalog(), fieldIds[i], &field);
    if (rc == kDbOk && field.dataType == kFieldBinary) rc = kDbInvalidArg;
    if (rc == kDbOk) extra.emplace(fieldIds[i], field);
  }
  std::vector<CDBFieldSetFieldRec> extraFields;
  for (auto& [id, field] : extra) extraFields.push_back(field);
  const bool withCategories = (flags & kBrowseWithCategories) != 0;

  for (int i = 0; rc == kDbOk && i < count; ++i) {
    CDBAssetLookupRec& entry = entries[i];
    rc = assets->FindByName(entry.folderId, entry.name, entry.assetId);
    if (rc == kDbOk) {
      auto row = std::make_unique<CDBAssetBasicRec>();
      rc = assets->SeekAsset(entry.assetId);
      if (rc == kDbOk) rc = assets->ReadBrowseRow(*row, columns, extraFields, withCategories);
      if (rc == kDbOk) out->Add(row.release());
      continue;
    }
    if (rc != kDbNotFound) break;
    entry.assetId = 0;
    rc = kDbOk;
    if (!addMissing || AddLookupAsset(*assets, entry) != kDbOk) continue;
    // The new asset's row carries no extra columns: it has no values yet.
    auto row = std::make_unique<CDBAssetBasicRec>();
    if (assets->SeekAsset(entry.assetId) == kDbOk &&
        assets->ReadBrowseRow(*row, {}, {}, withCategories) == kDbOk)
      out->Add(row.release());
  }
  return FinishResult(core_, rc, "GetBrowseInfo");
}

int CDBQueryInterface::PrepareDates(DateOp op, std::int64_t dateField, std::int64_t filterField,
                                    std::int32_t filterValue, const std::int64_t* assetTypes,
                                    int assetTypeCount, CDBAssetTable*& assets, std::string& column,
                                    CDBAssetTable::DateFilter& filter) {
  const bool navigation = op == DateOp::kNext || op == DateOp::kPrevious;
  CDBCatalog* catalog = GetCatalog();
  const bool tables = catalog && catalog->GetTable(TableSlot::kFieldSetField) &&
                      catalog->GetTable(TableSlot::kAsset) &&
                      catalog->GetTable(TableSlot::kFolderRoot);
  if (!tables) return navigation ? kDbNoTable : kDbInvalidArg;
  if (const int rc = AssetTable(assets); rc != kDbOk) return rc;

  CDBFieldSetFieldRec date;
  if (GetFieldSetFieldInfo(catalog, dateField, &date) != kDbOk || date.dataType != kFieldDateTime)
    return kDbInvalidArg;
  // The walk goes through the column's index: without one the answer would take a scan of
  // every asset.
  if (date.indexed != 1) return kDbDateQuery;
  column = date.columnName;

  if (filterField != 0) {
    CDBFieldSetFieldRec flag;
    if (const int rc = GetFieldSetFieldInfo(catalog, filterField, &flag); rc != kDbOk) return rc;
    if (flag.dataType != kFieldBool) return kDbInvalidArg;
    filter.exclusionColumn = flag.columnName;
    filter.exclusionState = filterValue;
  }
  if (assetTypes && assetTypeCount > 0)
    filter.assetTypes.assign(assetTypes, assetTypes + assetTypeCount);
  return kDbOk;
}

int CDBQueryInterface::GetDateCount(std::int64_t dateField, std::int64_t filterField,
                                    std::int32_t filterValue, std::int64_t /*ignored*/,
                                    const DBDateTime& from, const DBDateTime& to, std::int32_t unit,
                                    const std::int64_t* assetTypes, int assetTypeCount,
                                    foundation::CollectionClass<CDBDateCountRec>* out) {
  if (dateField == 0 || !out) return kDbInvalidArg;
  if (!to.IsEmpty() && from > to) return kDbInvalidArg;
  char text[96];
  std::snprintf(text, sizeof text, "CDBQueryInterface::GetDateCount(%s,%d)",
                AssetTypesText(assetTypeCount), unit);
  const FunctionTimer timer = MethodTimer(text);
  CDBAssetTable* assets = nullptr;
  std::string column;
  CDBAssetTable::DateFilter filter;
  int rc = PrepareDates(DateOp::kCount, dateField, filterField, filterValue, assetTypes,
                        assetTypeCount, assets, column, filter);
  DateCountMap counts;
  if (rc == kDbOk) {
    rc = assets->GetDateCount(column, filter, from, to, unit, counts);
    // No asset in the range is an empty calendar, not a failure; an unknown field before
    // it stays one.
    if (rc == kDbNotFound) rc = kDbOk;
  }
  if (rc == kDbOk) {
    std::int64_t key = 0;
    for (const DBDateTime& date : counts.Dates()) {
      auto row = std::make_unique<CDBDateCountRec>();
      row->date = date;
      row->count = counts.Count(date);
      if (out->Add(++key, row.get())) row.release();
    }
  }
  return FinishResult(core_, rc, "GetDateCount");
}

int CDBQueryInterface::GetDateRange(std::int64_t dateField, std::int64_t filterField,
                                    std::int32_t filterValue, std::int64_t /*ignored*/,
                                    const DBDateTime& from, const DBDateTime& to,
                                    const std::int64_t* assetTypes, int assetTypeCount,
                                    DBDateTime* first, DBDateTime* last) {
  // Dates that were never found stay empty: a caller must not take a made-up span for the
  // catalog's own.
  if (first) first->Clear();
  if (last) last->Clear();
  if (dateField == 0 || !first || !last) return kDbInvalidArg;
  if (!to.IsEmpty() && from > to) return kDbInvalidArg;
  char text[80];
  std::snprintf(text, sizeof text, "CDBQueryInterface::GetDateRange(%s)",
                AssetTypesText(assetTypeCount));
  const FunctionTimer timer = MethodTimer(text);
  CDBAssetTable* assets = nullptr;
  std::string column;
  CDBAssetTable::DateFilter filter;
  int rc = PrepareDates(DateOp::kRange, dateField, filterField, filterValue, assetTypes,
                        assetTypeCount, assets, column, filter);
  DBDateTime firstFound, lastFound;
  if (rc == kDbOk) rc = assets->GetDateRange(column, filter, from, to, firstFound, lastFound);
  if (rc == kDbOk) {
    *first = firstFound;
    *last = lastFound;
  }
  return FinishResult(core_, rc, "GetDateRange", {kDbNotFound});
}

int CDBQueryInterface::GetNextDate(std::int64_t dateField, std::int64_t filterField,
                                   std::int32_t filterValue, std::int64_t /*ignored*/,
                                   const std::int64_t* assetTypes, int assetTypeCount,
                                   const DBDateTime& start, DBDateTime* out) {
  const FunctionTimer timer = MethodTimer("CDBQueryInterface::GetNextDate");
  return NeighbourDate(DateOp::kNext, dateField, filterField, filterValue, assetTypes,
                       assetTypeCount, start, out);
}

int CDBQueryInterface::GetPreviousDate(std::int64_t dateField, std::int64_t filterField,
                                       std::int32_t filterValue, std::int64_t /*ignored*/,
                                       const std::int64_t* assetTypes, int assetTypeCount,
                                       const DBDateTime& start, DBDateTime* out) {
  const FunctionTimer timer = MethodTimer("CDBQueryInterface::GetPreviousDate");
  return NeighbourDate(DateOp::kPrevious, dateField, filterField, filterValue, assetTypes,
                       assetTypeCount, start, out);
}

int CDBQueryInterface::NeighbourDate(DateOp op, std::int64_t dateField, std::int64_t filterField,
                                     std::int32_t filterValue, const std::int64_t* assetTypes,
                                     int assetTypeCount, const DBDateTime& start, DBDateTime* out) {
  if (dateField == 0 || !out) return kDbInvalidArg;
  CDBAssetTable* assets = nullptr;
  std::string column;
  CDBAssetTable::DateFilter filter;
  int rc = PrepareDates(op, dateField, filterField, filterValue, assetTypes, assetTypeCount, assets,
                        column, filter);
  if (rc == kDbOk)
    rc = op == DateOp::kNext ? assets->GetNextDate(column, filter, start, *out)
                             : assets->GetPreviousDate(column, filter, start, *out);
  return FinishResult(core_, rc, op == DateOp::kNext ? "GetNextDate" : "GetPreviousDate",
                      {kDbNotFound});
}

int CDBQueryInterface::GetReScanVector(std::unique_ptr<CDBIDVector>* out) {
  int rc = CheckPointer(out);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk) *out = assets->TakeRescanList();
  return FinishResult(rc);
}

int CDBQueryInterface::GetPhotoDiscVersion(std::int32_t* version, const std::string& folder) {
  if (version) *version = CDBCatalog::GetPhotoDiscVersion(folder);
  return kDbOk;
}

}  // namespace catalog
