/*
 * Stores file types, asset types and the pairs that join them, and matches the rows of another
 * catalog to them on import. Each table supplies its columns and small callbacks that read or fill
 * the current row, while shared helpers do the walking, appending and editing. In the walks a
 * callback returns true to go on and false to stop. File types are matched by extension through a
 * map built on first use, asset types by name, and join rows by the two IDs they link. Conditions
 * are built as xBase expression text, so names go in as quoted literals.
 */
#include "catalog/storage/tables/type_tables.h"

#include "catalog/storage/catalog.h"
#include "catalog/storage/catalog_text.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "foundation/util/wildcard.h"
#include "xbase/codes.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {
namespace {

std::string Id(std::int64_t v) {
  return std::to_string(v);
}

// "(UPPER(TRIM(col)) == UPPER("name"))": the whole name, case ignored, as a literal.
std::string SameNameNoCase(const char* column, const std::string& name) {
  return std::string("UPPER(TRIM(") + column + ")) == UPPER(" + QuoteXBaseString(name) + ")";
}

// Case counts here, unlike above: the import matches use this form, FindByName the other. TRIM
// takes off the blanks that pad a fixed-width text column.
std::string SameName(const char* column, const std::string& name) {
  return std::string("TRIM(") + column + ") == " + QuoteXBaseString(name);
}

}  // namespace

// ---------------------------------------------------------------- FileType

xbase::FieldList CDBFileTypeTable::Columns() {
  return {{"NAME", xbase::kTypeText, 40}, {"EXT_LIST", xbase::kTypeText, 200}};
}

// Reads the row the table stands on and does not move it. ListFileTypesOfAssetType uses it too,
// after a relation has positioned this table.
void CDBFileTypeTable::ReadCurrent(CDBFileTypeRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.extensions = GetString("EXT_LIST");
  GetDateTime(rec.ts);
}

int CDBFileTypeTable::FindByName(const std::string& name, CDBFileTypeRec& out) {
  return FindFirstWhere(SameNameNoCase("NAME", name), [&] { ReadCurrent(out); });
}

// Sets the columns only; the helpers that AddRecord and EditRecord pass it to look after the row
// around it.
int CDBFileTypeTable::WriteColumns(const CDBFileTypeRec& rec) {
  const int rc = SetString("NAME", rec.name);
  return rc == kDbOk ? SetString("EXT_LIST", rec.extensions) : rc;
}

int CDBFileTypeTable::AddRecord(CDBFileTypeRec& rec) {
  return AddRecordRow(rec, kIdColumn, [&] { return WriteColumns(rec); });
}

int CDBFileTypeTable::EditRecord(CDBFileTypeRec& rec) {
  return EditRecordRow(rec, [&] { return WriteColumns(rec); });
}

int CDBFileTypeTable::GetRecordList(const std::string& mask,
                                    foundation::CollectionClass<CDBFileTypeRec>& out) {
  // Stays empty for an empty mask, and then every row visited is listed.
  std::string pattern;
  if (!mask.empty()) {
    // The mask may stand anywhere in the list, so it is wrapped in stars, never doubled.
    pattern = "*" + CatalogLower(mask) + "*";
    // "JPG" becomes "*jpg*". "*.jpg" first becomes "**.jpg*" and loses one star in front; a lone
    // "*" goes from "***" to "*".
    if (pattern.rfind("**", 0) == 0) pattern.erase(0, 1);
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "**") == 0)
      pattern.pop_back();
  }
  int result = kDbOk;
  const int rc = ForEachWhere("", [&] {
    if (!pattern.empty()) {
      const std::string list = GetString("EXT_LIST");
      // A file type without extensions matches no mask, not even "*". Returning true only skips
      // the row.
      if (list.empty() || !foundation::MatchWildcard(CatalogLower(list), pattern)) return true;
    }
    auto rec = std::make_unique<CDBFileTypeRec>();
    ReadCurrent(*rec);
    // Taken out first, because the record is moved away in the call that also needs its ID.
    const std::int64_t id = rec->id;
    if (AddOwned(out, id, std::move(rec))) return true;
    // The walk itself ends normally when the callback stops it, so the refusal of an ID is kept
    // aside and returned after the loop.
    result = kDbUniqueViolation;
    return false;
  });
  return rc != kDbOk ? rc : result;
}

int CDBFileTypeTable::BuildExtensionMap() {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = MapResult(t->SelectTag(""));
  // If the tag selection failed, r starts at 1 and the loop is not entered.
  for (int r = rc == kDbOk ? t->Top() : 1; rc == kDbOk && r == 0 && !t->Eof(); r = t->Skip()) {
    const std::string list = CatalogUpper(GetString("EXT_LIST"));
    const std::int64_t id = GetInt64(kIdColumn);
    for (std::size_t at = 0; at <= list.size();) {
      // Without a further comma the end of the list closes the piece. "JPG,,PNG" gives JPG for 0
      // to 3, an empty piece at 4 that is skipped, and PNG for 5 to 8; then at is 9 and the loop
      // ends.
      const std::size_t comma = std::min(list.find(',', at), list.size());
      // try_emplace keeps the first entry, so an extension listed by several file types belongs to
      // the one read first.
      if (comma > at) extensionMap_.try_emplace(list.substr(at, comma - at), id);
      at = comma + 1;
    }
  }
  if (rc == kDbOk) extensionMapBuilt_ = true;
  return rc;
}

int CDBFileTypeTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // The map is kept in the object, so the table is read through once and not for each imported
  // row.
  if (!extensionMapBuilt_)
    if (const int rc = BuildExtensionMap(); rc != kDbOk) return rc;
  // A shared extension makes the file types one, whatever their names.
  const std::string list = CatalogUpper(source->GetString("EXT_LIST"));
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (comma > at) {
      // The first known extension decides. For "JPG,TIF", where only TIF is known and belongs to
      // ID 5, JPG misses and the match is 5.
      auto it = extensionMap_.find(list.substr(at, comma - at));
      if (it != extensionMap_.end()) {
        matchedId = it->second;
        return kDbOk;
      }
    }
    at = comma + 1;
  }
  // A type that has extensions, none of them known, is new: matchedId stays 0 and its name is not
  // compared. Only a type with an empty list is matched by name.
  if (!list.empty()) return kDbOk;
  return ForEachWhere(SameName("NAME", source->GetString("NAME")), [&] {
    matchedId = GetInt64(kIdColumn);
    // The first row of that name is taken; with none, matchedId stays 0.
    return false;
  });
}

int CDBFileTypeTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  return AppendCopyOf(source, kIdColumn, newId);
}

// ---------------------------------------------------------------- AssetType

xbase::FieldList CDBAssetTypeTable::Columns() {
  return {{"NAME", xbase::kTypeText, 20}, {"DESCR", xbase::kTypeText, 80}};
}

xbase::TagList CDBAssetTypeTable::OwnTags() {
  return {{"NAME_TAG", "NAME", "", false, false}};
}

// The callback fills each record from the row the walk stands on.
int CDBAssetTypeTable::GetList(foundation::CollectionClass<CDBAssetTypeRec>& out) {
  return CollectWhere("", out, [this](CDBAssetTypeRec& rec) {
    rec.id = GetInt64(kIdColumn);
    rec.name = GetString("NAME");
    rec.description = GetString("DESCR");
    GetDateTime(rec.ts);
  });
}

int CDBAssetTypeTable::WriteColumns(const CDBAssetTypeRec& rec) {
  const int rc = SetString("NAME", rec.name);
  return rc == kDbOk ? SetString("DESCR", rec.description) : rc;
}

int CDBAssetTypeTable::AddRecord(CDBAssetTypeRec& rec) {
  return AddRecordRow(rec, kIdColumn, [&] { return WriteColumns(rec); });
}

int CDBAssetTypeTable::EditRecord(CDBAssetTypeRec& rec) {
  return EditRecordRow(rec, [&] { return WriteColumns(rec); });
}

int CDBAssetTypeTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // The name must agree in case as well, and the first match ends the walk. No match leaves
  // matchedId at 0.
  return ForEachWhere(SameName("NAME", source->GetString("NAME")), [&] {
    matchedId = GetInt64(kIdColumn);
    return false;
  });
}

int CDBAssetTypeTable::ImportUpdate(CDBTableBase* source, std::int64_t id) {
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // The row is locked before it is changed, and an ID that cannot be locked as a live row ends the
  // update here.
  if (const int rc = LockLiveRow(id); rc != kDbOk) return rc;
  // Only the description is taken over: the row was matched by its name, so the name is the same
  // already.
  return RewriteRow([&] { return SetString("DESCR", source->GetString("DESCR")); });
}

int CDBAssetTypeTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  return AppendCopyOf(source, kIdColumn, newId);
}

// ---------------------------------------------------------------- JoinAssetTypeFileType

xbase::FieldList CDBJoinAssetTypeFileTypeTable::Columns() {
  return {{"FILE_TP_ID", xbase::kTypeDouble, 8}, {"ASST_TP_ID", xbase::kTypeDouble, 8}};
}

// Neither tag has a filter, so deleted pairs appear in them and a walk by tag has to skip them
// itself.
xbase::TagList CDBJoinAssetTypeFileTypeTable::OwnTags() {
  return {{"ATYPID_TAG", "ASST_TP_ID", "", false, false},
          {"FTYPID_TAG", "FILE_TP_ID", "", false, false}};
}

// The list receives the IDs of the join rows, not those of the asset types they point to; the same
// holds for ListByAssetType.
int CDBJoinAssetTypeFileTypeTable::ListByFileType(std::int64_t fileTypeId, CDBIDVector& out) {
  return CollectIDs("FILE_TP_ID = " + Id(fileTypeId), kIdColumn, out);
}

int CDBJoinAssetTypeFileTypeTable::ListByAssetType(std::int64_t assetTypeId, CDBIDVector& out) {
  return CollectIDs("ASST_TP_ID = " + Id(assetTypeId), kIdColumn, out);
}

int CDBJoinAssetTypeFileTypeTable::Exists(std::int64_t fileTypeId, std::int64_t assetTypeId,
                                          bool& exists) {
  exists = false;
  return ForEachWhere("FILE_TP_ID = " + Id(fileTypeId) + " .AND. ASST_TP_ID = " + Id(assetTypeId),
                      [&] {
                        // One row settles the question, so the walk stops there.
                        exists = true;
                        return false;
                      });
}

int CDBJoinAssetTypeFileTypeTable::HasAnyAssetType(std::int64_t fileTypeId,
                                                   const std::int64_t* assetTypeIds, int count,
                                                   bool& found) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag("FTYPID_TAG");
  // Finds the first pair of the file type; SeekNext below then goes through the others with the
  // same key.
  if (rc == 0) rc = t->Seek(double(fileTypeId));
  while (rc == 0 && !t->Eof()) {
    if (!t->Deleted()) {
      const std::int64_t assetType = GetInt64("ASST_TP_ID");
      // A null list matches nothing, whatever count says.
      for (int i = 0; assetTypeIds && i < count; ++i)
        if (assetTypeIds[i] == assetType) {
          // Written only on a hit; without one the variable keeps the value the caller gave it.
          found = true;
          return kDbOk;
        }
    }
    rc = t->SeekNext(double(fileTypeId));
  }
  // Running out of pairs shows up as a missed seek or the end of the table, and both mean "none
  // found", not a failure.
  if (rc == xbase::kSuccess || rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

// Appends without looking for duplicates or checking the two IDs; AddRecord does both before
// calling it.
int CDBJoinAssetTypeFileTypeTable::AddPair(std::int64_t fileTypeId, std::int64_t assetTypeId) {
  return AppendRow([&] {
    const int rc = SetInt64("FILE_TP_ID", fileTypeId);
    return rc == kDbOk ? SetInt64("ASST_TP_ID", assetTypeId) : rc;
  });
}

int CDBJoinAssetTypeFileTypeTable::AddRecord(std::int64_t fileTypeId, std::int64_t assetTypeId,
                                             std::int64_t& newId) {
  bool exists = false;
  if (const int rc = Exists(fileTypeId, assetTypeId, exists); rc != kDbOk) return rc;
  if (exists) return kDbExists;
  // Both ends of the pair are checked before anything is appended, so a refused pair leaves no row
  // behind.
  if (const int rc = CheckReferences(
          {{TableSlot::kAssetType, assetTypeId}, {TableSlot::kFileType, fileTypeId}});
      rc != kDbOk)
    return rc;
  const int rc = AddPair(fileTypeId, assetTypeId);
  // The appended row is still current, so its ID can be read straight from it.
  if (rc == kDbOk) newId = GetInt64("ID");
  return rc;
}

int CDBJoinAssetTypeFileTypeTable::ListFileTypesOfAssetType(
    std::int64_t assetTypeId, foundation::CollectionClass<CDBFileTypeRec>& out) {
  auto* fileTypes = static_cast<CDBFileTypeTable*>(Catalogued(TableSlot::kFileType));
  xbase::Table* t = GetDataHandle();
  if (!t || !fileTypes || !fileTypes->IsOpen()) return kDbNotOpen;
  xbase::Relation rel(*t);
  // Ties each pair to its file type by ID, so moving the relation also positions the FileType
  // table.
  if (rel.AddSlave(-1, *fileTypes->GetDataHandle(), "FILE_TP_ID", kIdTag) < 0)
    return Core()->CheckError(-1);
  if (const int rc = rel.SetQuery("ASST_TP_ID = " + Id(assetTypeId) + " .AND. .NOT. DELETED()");
      rc != 0)
    return MapResult(rc);
  int rc = rel.Top();
  for (; rc == 0 && !rel.Eof(); rc = rel.Skip()) {
    // Read from the FileType table, which the relation has placed on the row belonging to the
    // current pair.
    const std::int64_t id = fileTypes->GetInt64(CDBFileTypeTable::kIdColumn);
    // The same file type can turn up in two pairs or be in the caller's list already; it is added
    // once.
    if (out.Lookup(id)) continue;
    auto rec = std::make_unique<CDBFileTypeRec>();
    fileTypes->ReadCurrent(*rec);
    AddOwned(out, id, std::move(rec));
  }
  return rc == xbase::kEof || rc == 0 ? kDbOk : MapResult(rc);
}

// Both import methods name the same two links, each as the table referred to and the column that
// holds its ID, with the asset type first.
int CDBJoinAssetTypeFileTypeTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  return ImportMatchJoin(source, {TableSlot::kAssetType, "ASST_TP_ID"},
                         {TableSlot::kFileType, "FILE_TP_ID"}, matchedId);
}

int CDBJoinAssetTypeFileTypeTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  return ImportAddJoin(source, {TableSlot::kAssetType, "ASST_TP_ID"},
                       {TableSlot::kFileType, "FILE_TP_ID"}, newId);
}

}  // namespace catalog
