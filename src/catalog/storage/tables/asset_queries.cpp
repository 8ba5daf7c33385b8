// Questions about many assets at once: the assets counted in a folder, the calendar's date
// navigation over an indexed date column, and the re-typing of assets after the file types
// changed.
#include <memory>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/temp_id_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "xbase/field.h"
#include "xbase/field_info.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// Walks Asset rows for questions and changes that span many of them. Date navigation goes through
// OpenDateWalk, which checks the column and selects its tag, then SeekDate to get near a date and
// SkipToMatch to pass rows the filter rejects. Operations that alter rows gather row numbers
// first, let the relation end, and then lock and change one row at a time. These methods share the
// table's current row and selected tag, so the order of calls inside them matters.
constexpr const char* kFolderColumn = "FOLDER_ID";
constexpr const char* kFolderTag = "F_ID_TAG";
constexpr const char* kFileTypeColumn = "FILE_TP_ID";
constexpr const char* kImageTypeColumn = "IMAGE_TYPE";
constexpr std::int64_t kFolderFileType = 1;

// "COLUMN = <id>": the only form of query these operations build, from a fixed column name
// and a number.
std::string IdQuery(const char* column, std::int64_t id) {
  return std::string(column) + " = " + std::to_string(id);
}

}  // namespace

DBDateTime CDBAssetTable::WalkDate(const DateWalk& walk) const {
  DBDateTime d;
  if (!walk.table->Eof()) GetDateTime(d, walk.column);
  return d;
}

// Counts folder rows as well as files, since the query asks only for the folder. On a failure
// count stays 0, because the total is stored only after the walk has reached the end.
int CDBAssetTable::CountFolderAssets(std::int64_t folderId, std::int64_t& count) {
  count = 0;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // This tag holds live rows only, so deleted assets stay out of the relation without a term in
  // the query.
  if (const int m = MapResult(t->SelectTag(kIdNdTag)); m != kDbOk) return m;
  xbase::Relation relation(*t);
  if (const int m = MapResult(relation.SetQuery(IdQuery(kFolderColumn, folderId))); m != kDbOk)
    return m;
  std::int64_t n = 0;
  int rc = relation.Top();
  for (; rc == 0; rc = relation.Skip(1)) ++n;
  if (rc != xbase::kEof) return MapResult(rc);
  count = n;
  return kDbOk;
}

// A column value of 1 counts as set, any other as not set. A nonzero state excludes the set rows,
// state 0 the others: value 1 is excluded with state 1 and kept with state 0. An empty column name
// excludes nothing, and an unknown one is an error.
int CDBAssetTable::IsExcludedByFlag(std::string_view column, int state, bool& excluded) {
  excluded = false;
  if (column.empty()) return kDbOk;
  const xbase::Field* f = GetField(column);
  if (!f) return kDbInvalidArg;
  const bool set = f->AsInt() == 1;
  excluded = state != 0 ? set : !set;
  return kDbOk;
}

// Checks the columns, tag and join table before any row is read, and selects the date tag last so
// that the caller starts in date order. The walk keeps a pointer to the filter's assetTypes, so
// the filter must outlive it.
int CDBAssetTable::OpenDateWalk(std::string_view column, const DateFilter& filter, DateWalk& walk) {
  walk.table = GetDataHandle();
  if (!walk.table) return kDbNotOpen;
  const xbase::Field* date = GetField(column);
  if (!date || date->Type() != xbase::kTypeDateTime) return kDbInvalidArg;
  // The date column's tag carries the column's own name.
  if (!GetTag(column)) return kDbNoTag;
  if (!filter.exclusionColumn.empty()) {
    walk.exclusion = GetField(filter.exclusionColumn);
    if (!walk.exclusion) return kDbInvalidArg;
  }
  walk.column = date->Name();
  walk.exclusionState = filter.exclusionState;
  if (!filter.assetTypes.empty()) {
    walk.assetTypes = &filter.assetTypes;
    walk.join =
        static_cast<CDBJoinAssetTypeFileTypeTable*>(Catalogued(TableSlot::kJoinAssetTypeFileType));
    if (!walk.join) return kDbNoTable;
  }
  return MapResult(walk.table->SelectTag(walk.column));
}

// A rejected row is a normal answer: matches is false and the result kDbOk. Deleted rows, folder
// rows and rows without a date never match, whatever the filter says.
int CDBAssetTable::RowMatches(DateWalk& walk, bool& matches) {
  matches = false;
  xbase::Table* t = walk.table;
  if (t->Eof() || t->Deleted()) return kDbOk;
  const std::int64_t fileType = GetInt64(kFileTypeColumn);
  if (fileType == kFolderFileType) return kDbOk;
  if (WalkDate(walk).IsEmpty()) return kDbOk;
  if (walk.exclusion) {
    const bool set = walk.exclusion->AsInt() == 1;
    if (walk.exclusionState != 0 ? set : !set) return kDbOk;
  }
  if (walk.assetTypes) {
    bool found = false;
    const int rc = walk.join->HasAnyAssetType(fileType, walk.assetTypes->data(),
                                              int(walk.assetTypes->size()), found);
    if (rc != kDbOk) return rc;
    if (!found) return kDbOk;
  }
  matches = true;
  return kDbOk;
}

// The current row is tested before the first move, so a walk already on a match stays there.
// Running out of rows in either direction gives kDbOk with matched false, so callers have to look
// at both.
int CDBAssetTable::SkipToMatch(DateWalk& walk, int direction, bool& matched) {
  matched = false;
  xbase::Table* t = walk.table;
  for (;;) {
    if (t->Eof()) return kDbOk;
    if (const int rc = RowMatches(walk, matched); rc != kDbOk || matched) return rc;
    const int rc = t->Skip(direction);
    if (rc == xbase::kEof || rc == xbase::kBof) return kDbOk;
    if (const int m = MapResult(rc); m != kDbOk) return m;
  }
}

// Lands on the first row dated at or after the given date. With dates 1, 5 and 9, seeking 3 stops
// on 5 and seeking 10 gives kDbNotFound; an empty date goes to the first row. Rows the filter
// would reject are not passed over here, which is left to SkipToMatch.
int CDBAssetTable::SeekDate(const DBDateTime& date, std::string_view column) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const xbase::Field* f = GetField(column);
  if (!f) return kDbInvalidArg;
  int rc = t->SelectTag(f->Name());
  if (rc == xbase::kNoTag) return kDbNoTag;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (date.IsEmpty()) {
    rc = t->Top();
  } else {
    std::string key;
    if (const int frc = FormatDateTime(date, key); frc != kDbOk) return frc;
    rc = t->Seek(key);
    // kAfter means there is no exact key and the table stands on the next greater one, which
    // serves as the start.
    if (rc == xbase::kAfter) rc = 0;
  }
  if (rc == xbase::kEof || t->Eof()) return kDbNotFound;
  return MapResult(rc);
}

// Finds the first match going up from lower and the last one going down from the end of the table.
// With matches 3, 7 and 12 and bounds 1 and 10, first is 3 and last is 7. An empty bound leaves
// its side open, and first and last are written only on success.
int CDBAssetTable::GetDateRange(std::string_view column, const DateFilter& filter,
                                const DBDateTime& lower, const DBDateTime& upper, DBDateTime& first,
                                DBDateTime& last) {
  DateWalk walk;
  if (const int rc = OpenDateWalk(column, filter, walk); rc != kDbOk) return rc;
  xbase::Table* t = walk.table;
  const bool hasUpper = !upper.IsEmpty(), hasLower = !lower.IsEmpty();
  if (const int rc = SeekDate(lower, walk.column); rc != kDbOk) return rc;
  // A walk that meets no matching row has no date to give: never the date of a row that
  // does not match.
  bool matched = false;
  if (const int rc = SkipToMatch(walk, 1, matched); rc != kDbOk) return rc;
  if (!matched) return kDbNotFound;
  const DBDateTime from = WalkDate(walk);
  if (hasUpper && from >= upper) return kDbNotFound;

  int rc = t->Bottom();
  if (rc == xbase::kEof || t->Eof()) return kDbNotFound;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  // Rows past upper are skipped by date alone, before the filter is asked.
  while (hasUpper && WalkDate(walk) > upper) {
    rc = t->Skip(-1);
    if (rc == xbase::kBof) return kDbNotFound;
    if (const int m = MapResult(rc); m != kDbOk) return m;
  }
  if (const int m = SkipToMatch(walk, -1, matched); m != kDbOk) return m;
  if (!matched) return kDbNotFound;
  const DBDateTime to = WalkDate(walk);
  if (hasLower && to <= lower) return kDbNotFound;
  first = from;
  last = to;
  return kDbOk;
}

// Gives the nearest matching date strictly later than reference: with 3, 3 and 7, reference 3
// gives 7. out is left alone when there is none.
int CDBAssetTable::GetNextDate(std::string_view column, const DateFilter& filter,
                               const DBDateTime& reference, DBDateTime& out) {
  DateWalk walk;
  if (const int rc = OpenDateWalk(column, filter, walk); rc != kDbOk) return rc;
  xbase::Table* t = walk.table;
  int rc = t->Bottom();
  if (rc == xbase::kEof || t->Eof()) return kDbNotFound;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (WalkDate(walk) <= reference) return kDbNotFound;

  rc = SeekDate(reference, walk.column);
  if (rc == kDbNotFound) {
    rc = MapResult(t->Top());
  }
  if (rc != kDbOk) return rc;
  // Several rows can share the reference date, and SeekDate stops on the first, so all of them are
  // passed. An empty reference has nothing to pass, as SkipToMatch drops undated rows itself.
  if (!reference.IsEmpty()) {
    while (WalkDate(walk) == reference) {
      const int s = t->Skip(1);
      if (s == xbase::kEof || t->Eof()) return kDbNotFound;
      if (const int m = MapResult(s); m != kDbOk) return m;
    }
  }
  bool matched = false;
  if (const int m = SkipToMatch(walk, 1, matched); m != kDbOk) return m;
  if (!matched) return kDbNotFound;
  out = WalkDate(walk);
  return kDbOk;
}

// Gives the nearest matching date strictly earlier than reference. With 3, 7 and 9, reference 8
// makes SeekDate land on 9 and the walk step back to 7.
int CDBAssetTable::GetPreviousDate(std::string_view column, const DateFilter& filter,
                                   const DBDateTime& reference, DBDateTime& out) {
  DateWalk walk;
  if (const int rc = OpenDateWalk(column, filter, walk); rc != kDbOk) return rc;
  xbase::Table* t = walk.table;
  int rc = t->Top();
  if (rc == xbase::kEof || t->Eof()) return kDbNotFound;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (WalkDate(walk) >= reference) return kDbNotFound;

  rc = SeekDate(reference, walk.column);
  // Not found means that reference lies past the last date, so the search starts from the bottom:
  // reference 20 in the example gives 9.
  if (rc == kDbNotFound) rc = MapResult(t->Bottom());
  if (rc != kDbOk) return rc;
  while (WalkDate(walk) >= reference) {
    const int s = t->Skip(-1);
    if (s == xbase::kBof) return kDbNotFound;
    if (const int m = MapResult(s); m != kDbOk) return m;
  }
  bool matched = false;
  if (const int m = SkipToMatch(walk, -1, matched); m != kDbOk) return m;
  if (!matched) return kDbNotFound;
  out = WalkDate(walk);
  return kDbOk;
}

// Granularity 0 compares years, 1 adds the month, 2 the day and 3 the hour. 31 May and 1 June of
// one year are equal at 0 and give -1 at 1. Larger units come first, since a smaller one matters
// only when those are equal. Any other granularity gives -1, so no two dates count as equal.
int CDBAssetTable::CompareDates(const DBDateTime& a, const DBDateTime& b, int granularity) {
  if (granularity < 0 || granularity > 3) return -1;
  const SYSTEMTIME x = a.ToSystemTime(), y = b.ToSystemTime();
  const int fieldsA[] = {x.wYear, x.wMonth, x.wDay, x.wHour};
  const int fieldsB[] = {y.wYear, y.wMonth, y.wDay, y.wHour};
  for (int i = 0; i <= granularity; ++i) {
    if (fieldsA[i] < fieldsB[i]) return -1;
    if (fieldsA[i] > fieldsB[i]) return 1;
  }
  return 0;
}

// Gives rows of the changed file types their new image type and, where it differs, their new file
// type. With changes 5 to 6 and 6 to 7, a row of type 5 ends as 6, as the list of rows is complete
// before the first write. Rows are locked and written one by one, so an error leaves the earlier
// ones changed.
int CDBAssetTable::UpdateFileAndImageTypes(const std::map<std::int64_t, FileTypeChange>& changes) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (changes.empty()) return kDbOk;
  CDBTempIDTable ids(Core());
  if (const int rc = ids.Create(); rc != kDbOk) return rc;
  CDBIDVector keys;
  for (const auto& [oldId, change] : changes) keys.Add(oldId);
  if (const int rc = ids.AddIDs(keys); rc != kDbOk) return rc;

  // The rows are found first and changed afterwards: a change of FILE_TP_ID must not move
  // a row within the walk that found it.
  std::vector<std::int64_t> rows;
  {
    if (const int m = MapResult(t->SelectTag(kIdNdTag)); m != kDbOk) return m;
    xbase::Relation relation(*t);
    const int slave =
        relation.AddSlave(-1, *ids.GetDataHandle(), kFileTypeColumn, CDBTempIDTable::kTag);
    if (slave < 0) return MapResult(slave);
    int rc = relation.Top();
    for (; rc == 0; rc = relation.Skip(1)) rows.push_back(t->RecNo());
    if (rc != xbase::kEof) return MapResult(rc);
  }
  for (const std::int64_t row : rows) {
    if (const int m = MapResult(t->Go(row)); m != kDbOk) return m;
    auto it = changes.find(GetInt64(kFileTypeColumn));
    if (it == changes.end()) continue;
    const FileTypeChange& change = it->second;
    if (const int m = LockRecord(row); m != kDbOk) return m;
    int rc = SetInt64(kImageTypeColumn, change.imageTypeItemId);
    if (rc == kDbOk && change.newFileTypeId != change.oldFileTypeId)
      rc = SetInt64(kFileTypeColumn, change.newFileTypeId);
    if (rc == kDbOk) rc = WriteRecord();
    if (const int m = UnlockAll(rc); m != kDbOk) return m;
  }
  return kDbOk;
}

// Deletes the assets of this one folder row by row, not those of its subfolders. An error that
// ends the walk is returned even though earlier rows are already gone. With keepFolderAssets the
// rows that stand for folders stay.
int CDBAssetTable::RemoveFolderContents(std::int64_t folderId, bool keepFolderAssets,
                                        bool withRelatedRows) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // The rows are found first and deleted afterwards: a deleted row leaves the live-row tag
  // the walk would run on.
  std::vector<std::int64_t> rows;
  {
    if (const int m = MapResult(t->SelectTag(kIdNdTag)); m != kDbOk) return m;
    xbase::Relation relation(*t);
    if (const int m = MapResult(relation.SetQuery(IdQuery(kFolderColumn, folderId))); m != kDbOk)
      return m;
    int rc = relation.Top();
    for (; rc == 0; rc = relation.Skip(1)) rows.push_back(t->RecNo());
    if (rc != xbase::kEof) return MapResult(rc);
  }
  CDBCatalog* catalog = Core()->GetCatalog();
  auto* values = static_cast<CDBLookupValueItemTable*>(Catalogued(TableSlot::kLookupValueItem));
  auto* categories =
      static_cast<CDBJoinCategoryAssetTable*>(Catalogued(TableSlot::kJoinCategoryAsset));
  auto* sync =
      static_cast<CDBJoinSyncDeviceAssetTable*>(Catalogued(TableSlot::kJoinSyncDeviceAsset));
  bool thumbnailsFailed = false;
  int result = kDbOk;
  int removed = 0;
  for (const std::int64_t row : rows) {
    if (const int m = MapResult(t->Go(row)); m != kDbOk) {
      result = m;
      break;
    }
    if (t->Deleted()) continue;
    if (keepFolderAssets && GetInt64(kFileTypeColumn) == kFolderFileType) continue;
    const std::int64_t assetId = GetInt64(kIdColumn);
    // The Asset row first: an asset another user holds keeps its thumbnails, values and
    // metadata instead of losing them and staying in the catalog.
    if (const int m = LockRecord(row); m != kDbOk) {
      result = m;
      break;
    }
    if (withRelatedRows) {
      // A thumbnail table that refuses is left for the rest of the walk: the assets stay
      // removable, their thumbnails are dead rows the next compression drops.
      for (const CDBThumbDefnRec& def : catalog->ThumbDefinitions()) {
        if (thumbnailsFailed) break;
        CDBThumbTable* thumbs = catalog->GetThumbTable(def.id);
        if (!thumbs || !thumbs->IsOpen()) continue;
        const int rc = thumbs->DeleteByAsset(assetId);
        if (rc != kDbOk && rc != kDbNotFound) thumbnailsFailed = true;
      }
      if (values) values->DeleteByAsset(assetId);
      if (categories) categories->DeleteByAsset(assetId);
      if (sync) {
        // A failed sync mark, unlike a failed thumbnail delete, keeps the asset: the lock is given
        // back and the break leaves the loop over rows.
        const int rc = sync->MarkDeletedByAsset(assetId);
        if (rc != kDbOk && rc != kDbNotFound) {
          result = UnlockAll(rc);
          break;
        }
      }
    }
    // The calls above may have left the table on another row, so it is put back on the locked one
    // before the delete.
    if (const int m = MapResult(t->Go(row)); m != kDbOk) {
      result = UnlockAll(m);
      break;
    }
    if (const int rc = DeleteLockedAsset(assetId, row); rc != kDbOk) {
      result = rc;
      break;
    }
    ++removed;
  }
  // The assets removed before a refusal are gone all the same: the clients hear of it.
  if (removed > 0) catalog->FireChangeNotification(255);
  return result;
}

int CDBAssetTable::GetFolderAssets(std::int64_t folderId,
                                   foundation::CollectionClass<CDBAssetRec>& out) {
  return GetAssetsInFolder(folderId, true, out);
}

// The IDs are collected first, so the walk over the join table is finished before the Asset table
// starts to move. Join rows whose asset is not found are passed over without an error.
int CDBAssetTable::GetCategoryAssets(std::int64_t categoryId,
                                     foundation::CollectionClass<CDBAssetRec>& out) {
  CDBTableBase* join = Catalogued(TableSlot::kJoinCategoryAsset);
  if (!join) return kDbNoTable;
  std::vector<std::int64_t> ids;
  int rc = join->ForEachWhere("CAT_ID = " + std::to_string(categoryId), [&] {
    ids.push_back(join->GetInt64("ASSET_ID"));
    return true;
  });
  if (rc != kDbOk) return rc;
  for (const std::int64_t id : ids) {
    rc = SeekAsset(id);
    if (rc == kDbNotFound) continue;
    if (rc != kDbOk) return rc;
    auto rec = std::make_unique<CDBAssetRec>();
    if (const int r = ReadBasic(*rec); r != kDbOk) return r;
    if (out.Add(rec->id, rec.get())) rec.release();
  }
  return kDbOk;
}

// Returns the given assets that exist, plus the assets in the folder trees of those that are
// folders. out is emptied before the input is read, so the two must not be the same object.
int CDBAssetTable::CollectFolderAssetIDs(const CDBIDVector& assetIds, CDBIDVector& out) {
  out.Clear();
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(TableSlot::kFolder));
  if (!folders) return kDbNoTable;
  // The given IDs once each, then the folders to expand once each: the rows are reached
  // through the ID and folder tags.
  CDBTempIDTable given(Core()), expanded(Core());
  if (const int rc = given.Create(); rc != kDbOk) return rc;
  if (const int rc = expanded.Create(); rc != kDbOk) return rc;
  std::vector<std::int64_t> folderOrder;
  for (const std::int64_t id : assetIds.Ids()) {
    bool seen = false;
    if (const int rc = given.Contains(id, seen, false); rc != kDbOk) return rc;
    if (seen) continue;
    CDBIDVector one;
    one.Add(id);
    if (const int rc = given.AddIDs(one); rc != kDbOk) return rc;
    const int found = SeekAsset(id);
    if (found == kDbNotFound) continue;
    if (found != kDbOk) return found;
    CDBAssetRec rec;
    if (const int rc = ReadColumns(rec, 7, 1); rc != kDbOk) return rc;
    out.Add(rec.id);
    if (rec.fileTypeId != kFolderFileType) continue;
    CDBFolderRec parent;
    parent.id = rec.folderId;
    if (const int rc = folders->ReadByID(parent); rc == kDbNotFound)
      continue;
    else if (rc != kDbOk)
      return rc;
    std::int64_t child = 0;
    // An Asset row for a folder holds its parent's ID and its own name, so the folder's ID is
    // looked up from the pair: name B in folder 10 may lead to folder 42, whose tree is then
    // expanded. A child of 0 means no such folder, and only the asset itself goes to out.
    if (const int rc = folders->FindChild(parent.id, rec.name, child); rc != kDbOk) return rc;
    if (child == 0) continue;
    CDBIDVector tree;
    if (const int rc = folders->GetChildren(child, tree); rc != kDbOk) return rc;
    for (const std::int64_t folder : tree.Ids()) {
      bool known = false;
      if (const int rc = expanded.Contains(folder, known, false); rc != kDbOk) return rc;
      if (known) continue;
      CDBIDVector f;
      f.Add(folder);
      if (const int rc = expanded.AddIDs(f); rc != kDbOk) return rc;
      folderOrder.push_back(folder);
    }
  }
  for (const std::int64_t folder : folderOrder) {
    int rc = t->SelectTag(kFolderTag);
    if (rc == xbase::kNoTag) return kDbNoTag;
    for (rc = t->Seek(double(folder)); rc == 0; rc = t->SeekNext(double(folder)))
      if (!t->Deleted()) out.Add(GetInt64(kIdColumn));
    if (rc != xbase::kAfter && rc != xbase::kEof) return MapResult(rc);
  }
  return kDbOk;
}

int CDBAssetTable::CollectFolderAssetIDsFromArray(const std::int64_t* ids, int count,
                                                  CDBIDVector& out) {
  CDBIDVector v;
  v.AddArray(ids, count);
  return CollectFolderAssetIDs(v, out);
}

// Fills the record from the current row, so the caller must have placed the table. columnNames is
// either empty or holds exactly 11 names by position: one value, two dates, one memo and seven
// numbers. With an empty list the call ends after the basic columns, and neither the category flag
// nor the extra values are looked at.
int CDBAssetTable::ReadBrowseRow(CDBAssetBasicRec& rec, const std::vector<std::string>& columnNames,
                                 const std::vector<CDBFieldSetFieldRec>& fields,
                                 bool withCategories) {
  if (!IsOpen()) return kDbNotOpen;
  if (const int rc = ReadBasic(rec); rc != kDbOk) return rc;
  if (columnNames.empty()) return kDbOk;
  constexpr std::size_t kNames = 11;
  if (columnNames.size() != kNames) return kDbInvalidArg;
  int result = kDbOk;
  // Each name is looked up as a column of this table; one that is none leaves its slot.
  auto column = [&](const std::string& name) -> const xbase::Field* {
    if (name.empty()) return nullptr;
    const xbase::Field* f = GetField(name);
    // An unknown name is remembered but does not stop the reading, so the other slots are still
    // filled when kDbInvalidArg is returned.
    if (!f) result = kDbInvalidArg;
    return f;
  };
  if (column(columnNames[0])) rec.basicValue = GetInt64(columnNames[0]);
  if (column(columnNames[1])) GetDateTime(rec.basicDate1, columnNames[1]);
  if (column(columnNames[2])) GetDateTime(rec.basicDate2, columnNames[2]);
  if (!columnNames[3].empty()) {
    if (GetMemoField(columnNames[3]))
      rec.basicText = GetMemo(columnNames[3]);
    else
      result = kDbInvalidArg;
  }
  for (std::size_t i = 4; i < kNames; ++i)
    if (const xbase::Field* f = column(columnNames[i])) rec.basicNumbers[i - 4] = f->AsInt();

  if (withCategories) {
    auto* probe = dynamic_cast<AssetCategoryProbe*>(Catalogued(TableSlot::kJoinCategoryAsset));
    bool flag = false;
    if (probe && probe->IsAssetCategorized(rec.id, flag, 1) == kDbOk) rec.categorisedFlag = flag;
  }
  rec.hasExtraValues = 0;
  for (const CDBFieldSetFieldRec& field : fields) {
    bool has = false;
    const xbase::Field* f = GetField(field.columnName);
    switch (field.dataType) {
      case 0:
      case 1:
      case 2:
      case 8:
        // Amounts within 0.000005 of zero count as empty, so a tiny remainder such as 0.000001 is
        // no value.
        has = f && (f->AsDouble() > 0.000005 || f->AsDouble() < -0.000005);
        break;
      case 4: {
        const std::string text = f ? f->AsString() : std::string();
        // A leading 0 or space marks this type as empty: 0815 has no value, 815 has one.
        has = !text.empty() && text[0] != '0' && text[0] != ' ';
        break;
      }
      case 5: {
        const std::string text = f ? f->AsString() : std::string();
        has = !text.empty() && text[0] != ' ';
        break;
      }
      case 6:
        has = GetMemoField(field.columnName) && !GetMemo(field.columnName).empty();
        break;
      case 9:
        if (CDBLookupValueItemTable* items = ValueItems()) items->HasItems(rec.id, field.id, has);
        break;
      default:
        break;
    }
    if (has) {
      rec.hasExtraValues = 1;
      break;
    }
  }
  return result;
}

int CDBAssetTable::GetBasicInfo(std::int64_t assetId, const std::vector<std::string>& columnNames,
                                bool withCategories, CDBAssetBasicRec& rec) {
  if (const int rc = SeekAsset(assetId); rc != kDbOk) return rc;
  // SeekAsset has put the table on the row to read; the empty field list means that no extra
  // values are tested.
  ReadBrowseRow(rec, columnNames, {}, withCategories);
  return kDbOk;
}

}  // namespace catalog
