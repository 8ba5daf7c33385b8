#include "catalog/storage/tables/field_set_field_table.h"

#include <cstdio>

#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
xbase::TagList CDBFieldSetFieldTable::OwnTags() {
  return {
      {"D_NAME_TAG", "DISP_NAME", ".NOT. DELETED()", true, false},
      {"LL_ID_TAG", "LUL_ID", "", false, false},
      {"REL_ID_TAG", "REL_ID", "", false, false},
      {"FSC_ID_TAG", "CLIENT_ID", ".NOT. DELETED()", false, false},
  };
}

xbase::FieldList CDBFieldSetFieldTable::Columns() {
  return {
      {"COL_NAME", xbase::kTypeText, 10},     {"DISP_NAME", xbase::kTypeText, 200},
      {"DATA_TYPE", xbase::kTypeInteger, 10}, {"LUL_ID", xbase::kTypeDouble, 8},
      {"REL_ID", xbase::kTypeDouble, 8},      {"FS_TABL_ID", xbase::kTypeDouble, 8},
      {"CLIENT_ID", xbase::kTypeInteger, 10}, {"SIZE", xbase::kTypeInteger, 10},
      {"DECIMALS", xbase::kTypeInteger, 4},   {"ATTRS", xbase::kTypeInteger, 10},
      {"IS_INDEXED", xbase::kTypeInteger, 4},
  };
}

int CDBFieldSetFieldTable::DeleteByID(std::int64_t id) {
  const int rc = CDBTableBase::DeleteByID(id);
  if (rc == kDbOk) MarkStale();
  return rc;
}

int CDBFieldSetFieldTable::AppendFromRecord(CDBTableBase* source, std::int64_t& newId) {
  MarkStale();
  return AppendCopyOf(source, kIdColumn, newId);
}

int CDBFieldSetFieldTable::AddRecord(CDBFieldSetFieldRec& rec, bool generateName) {
  auto fill = [&] {
    int rc = SetString("COL_NAME", "");
    if (rc == kDbOk) rc = SetString("DISP_NAME", rec.displayName);
    for (auto [column, value] :
         {std::pair{"CLIENT_ID", rec.clientId}, std::pair{"DATA_TYPE", rec.dataType},
          std::pair{"SIZE", rec.size}, std::pair{"DECIMALS", rec.decimals},
          std::pair{"ATTRS", rec.attrs}, std::pair{"IS_INDEXED", std::int32_t(rec.indexed)}})
      if (rc == kDbOk) rc = SetInt(column, value);
    for (auto [column, value] :
         {std::pair{"LUL_ID", rec.lookupListId}, std::pair{"REL_ID", rec.relatedId},
          std::pair{"FS_TABL_ID", rec.sideTableId}})
      if (rc == kDbOk) rc = SetInt64(column, value);
    return rc;
  };
  return AppendRow(fill, [&] {
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
    if (generateName) {
      char name[32];
      std::snprintf(name, sizeof name, "COL%05lld", static_cast<long long>(rec.id));
      rec.columnName = name;
    }
    // The column name is written now, under the lock of the append: a process killed after
    // this returns leaves no field without its column.
    int rc = SetString("COL_NAME", rec.columnName);
    if (rc == kDbOk) rc = WriteRecord();
    MarkStale();
    return rc;
  });
}

int CDBFieldSetFieldTable::SetRelID(CDBFieldSetFieldRec& rec, std::int64_t pairedId) {
  if (const int rc = LockLiveRow(rec.id); rc != kDbOk) return rc;
  const int m = SetInt64("REL_ID", pairedId);
  if (m == kDbOk) rec.relatedId = pairedId;
  MarkStale();
  return UnlockAll(m);
}

void CDBFieldSetFieldTable::ReadRecord(CDBFieldSetFieldRec& out) const {
  out.id = GetInt64(kIdColumn);
  out.columnName = GetString("COL_NAME");
  out.displayName = GetString("DISP_NAME");
  out.dataType = GetInt("DATA_TYPE");
  out.lookupListId = GetInt64("LUL_ID");
  out.relatedId = GetInt64("REL_ID");
  out.sideTableId = GetInt64("FS_TABL_ID");
  out.clientId = GetInt("CLIENT_ID");
  out.size = GetInt("SIZE");
  out.decimals = GetInt("DECIMALS");
  out.attrs = GetInt("ATTRS");
  out.indexed = std::uint8_t(GetInt("IS_INDEXED"));
  GetDateTime(out.ts);
}

int CDBFieldSetFieldTable::EnsureCache() {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const std::int64_t count = t->RecCount();
  const std::uint64_t counter = t->IndexChangeCounter();
  if (cachedCount_ >= 0 && count <= cachedCount_ && counter == cachedCounter_) return kDbOk;
  cache_.Reset();
  int rc = MapResult(t->SelectTag(kIdNdTag));
  for (int r = rc == kDbOk ? t->Top() : 1; rc == kDbOk && r == 0 && !t->Eof(); r = t->Skip()) {
    auto rec = std::make_unique<CDBFieldSetFieldRec>();
    ReadRecord(*rec);
    const std::string name = rec->displayName;
    if (cache_.Add(name, rec.get()) != 1) rc = kDbUniqueViolation;
    // The cache keeps the record when its name index took it.
    if (cache_.FindByName(name) == rec.get()) static_cast<void>(rec.release());
  }
  cachedCount_ = count;
  cachedCounter_ = t->IndexChangeCounter();
  if (rc != kDbOk) MarkStale();
  return rc;
}

int CDBFieldSetFieldTable::GetRecord(std::int64_t id, CDBFieldSetFieldRec& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  const CDBFieldSetFieldRec* rec = cache_.FindByID(id);
  if (!rec) return kDbNotFound;
  out = *rec;
  return kDbOk;
}

int CDBFieldSetFieldTable::GetCachedRecords(const std::vector<std::int64_t>& ids,
                                            std::vector<const CDBFieldSetFieldRec*>& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  out.clear();
  out.reserve(ids.size());
  for (std::int64_t id : ids) {
    const CDBFieldSetFieldRec* rec = cache_.FindByID(id);
    if (!rec) return kDbNotFound;
    out.push_back(rec);
  }
  return kDbOk;
}

int CDBFieldSetFieldTable::GetRecordByDisplayName(const std::string& displayName,
                                                  CDBFieldSetFieldRec& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  const CDBFieldSetFieldRec* rec = cache_.FindByName(displayName);
  if (!rec) return kDbNotFound;
  out = *rec;
  return kDbOk;
}

int CDBFieldSetFieldTable::GetAll(foundation::CollectionClass<CDBFieldSetFieldRec>& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  for (const CDBFieldSetFieldRec* rec : cache_.InOrder())
    if (!AddOwned(out, rec->id, std::make_unique<CDBFieldSetFieldRec>(*rec)))
      return kDbUniqueViolation;
  return kDbOk;
}

int CDBFieldSetFieldTable::GetIDsByClientID(ClientFieldMap& map, ClientListPairs& lists) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = MapResult(t->SelectTag("FSC_ID_TAG"));
  for (int r = rc == kDbOk ? t->Top() : 1; rc == kDbOk && r == 0 && !t->Eof(); r = t->Skip()) {
    const std::int32_t code = GetInt("CLIENT_ID");
    if (code == 0) continue;
    map.try_emplace(code, GetInt64(kIdColumn), GetInt("DATA_TYPE"));
    if (const std::int64_t list = GetInt64("LUL_ID"); list != 0) lists.emplace_back(code, list);
  }
  return rc;
}

int CDBFieldSetFieldTable::IsLookupListUsed(std::int64_t listId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag("LL_ID_TAG");
  if (rc == 0) rc = t->Seek(double(listId));
  while (rc == 0 && !t->Eof()) {
    if (!t->Deleted()) return kDbReferenced;
    rc = t->SeekNext(double(listId));
  }
  if (rc == xbase::kSuccess || rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

}  // namespace catalog
