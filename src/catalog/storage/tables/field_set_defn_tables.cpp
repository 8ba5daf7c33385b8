#include "catalog/storage/tables/field_set_defn_tables.h"

#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

std::string Id(std::int64_t v) {
  return std::to_string(v);
}

}  // namespace

// ---------------------------------------------------------------- FieldSetDefn

xbase::FieldList CDBFieldSetDefnTable::Columns() {
  return {{"NAME", xbase::kTypeText, 255}, {"CLIENT_ID", xbase::kTypeInteger, 10}};
}

xbase::TagList CDBFieldSetDefnTable::OwnTags() {
  return {{"FSC_ID_TAG", "CLIENT_ID", ".NOT. DELETED()", false, false}};
}

void CDBFieldSetDefnTable::ReadCurrent(CDBFieldSetDefnRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.clientId = GetInt("CLIENT_ID");
  GetDateTime(rec.ts);
}

int CDBFieldSetDefnTable::EnsureCache() {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  const std::int64_t count = t->RecCount();
  const std::uint64_t counter = t->IndexChangeCounter();
  // Another process that deleted or renamed a set changed the index: read again then too.
  if (loadedCount_ >= 0 && count <= loadedCount_ && counter == loadedCounter_) return kDbOk;
  cache_.RemoveAll();
  ++loads_;
  const int rc = CollectWhere("", cache_, [this](CDBFieldSetDefnRec& rec) { ReadCurrent(rec); });
  if (rc != kDbOk) {
    Invalidate();
    return rc;
  }
  loadedCount_ = count;
  loadedCounter_ = t->IndexChangeCounter();
  return kDbOk;
}

int CDBFieldSetDefnTable::GetList(foundation::CollectionClass<CDBFieldSetDefnRec>& out) {
  if (const int rc = EnsureCache(); rc != kDbOk) return rc;
  for (auto* r = cache_.GetFirst(); r; r = cache_.GetNext())
    if (!AddOwned(out, r->id, std::make_unique<CDBFieldSetDefnRec>(*r))) return kDbUniqueViolation;
  return kDbOk;
}

int CDBFieldSetDefnTable::GetIDsOrderByClientID(std::map<std::int32_t, std::int64_t>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = MapResult(t->SelectTag("FSC_ID_TAG"));
  for (int r = rc == kDbOk ? t->Top() : 1; rc == kDbOk && r == 0 && !t->Eof(); r = t->Skip())
    out[GetInt("CLIENT_ID")] = GetInt64(kIdColumn);
  return rc;
}

int CDBFieldSetDefnTable::AddRecord(CDBFieldSetDefnRec& rec) {
  if (!IsOpen()) return kDbNotOpen;
  const int rc = AddRecordRow(rec, kIdColumn, [&] {
    const int set = SetString("NAME", rec.name);
    return set == kDbOk ? SetInt("CLIENT_ID", rec.clientId) : set;
  });
  Invalidate();
  return rc;
}

int CDBFieldSetDefnTable::EditRecord(CDBFieldSetDefnRec& rec) {
  if (const int rc = LockUnchangedRow(rec.id, rec.ts); rc != kDbOk) return rc;
  const int rc =
      RewriteRow([&] { return SetString("NAME", rec.name); }, [&] { GetDateTime(rec.ts); });
  Invalidate();
  return rc;
}

int CDBFieldSetDefnTable::DeleteByID(std::int64_t id) {
  const int rc = CDBTableBase::DeleteByID(id);
  if (rc == kDbOk) Invalidate();
  return rc;
}

int CDBFieldSetDefnTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  return ForEachWhere("TRIM(NAME) == " + QuoteXBaseString(source->GetString("NAME")), [&] {
    matchedId = GetInt64(kIdColumn);
    return false;
  });
}

int CDBFieldSetDefnTable::ImportUpdate(CDBTableBase*, std::int64_t) {
  Invalidate();
  return kDbOk;
}

int CDBFieldSetDefnTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  Invalidate();
  return AppendCopyOf(source, kIdColumn, newId);
}

int CDBFieldSetDefnTable::AppendFromRecord(CDBTableBase* source, std::int64_t& newId) {
  return ImportAdd(source, newId);
}

// ---------------------------------------------------------------- JoinFieldSetFileType

xbase::FieldList CDBJoinFieldSetFileTypeTable::Columns() {
  return {{"FSD_ID", xbase::kTypeDouble, 8}, {"FILE_TP_ID", xbase::kTypeDouble, 8}};
}

xbase::TagList CDBJoinFieldSetFileTypeTable::OwnTags() {
  return {{"FSD_ID_TAG", "FSD_ID", "", false, false},
          {"FTYPID_TAG", "FILE_TP_ID", "", false, false}};
}

int CDBJoinFieldSetFileTypeTable::ListByFieldSet(std::int64_t fieldSetId, CDBIDVector& out) {
  return CollectIDs("FSD_ID = " + Id(fieldSetId), kIdColumn, out);
}

int CDBJoinFieldSetFileTypeTable::ListByFileType(std::int64_t fileTypeId, CDBIDVector& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag("FTYPID_TAG");
  if (rc == 0) rc = t->Seek(double(fileTypeId));
  for (; rc == 0 && !t->Eof(); rc = t->Skip()) {
    if (GetInt64("FILE_TP_ID") != fileTypeId) return kDbOk;
    if (!t->Deleted()) out.Add(GetInt64("ID"));
  }
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

int CDBJoinFieldSetFileTypeTable::ListFieldSetsOfFileType(std::int64_t fileTypeId,
                                                          CDBIDVector& out) {
  return CollectIDs("FILE_TP_ID = " + Id(fileTypeId), "FSD_ID", out);
}

int CDBJoinFieldSetFileTypeTable::Exists(std::int64_t fieldSetId, std::int64_t fileTypeId,
                                         bool& exists, std::int64_t& joinId) {
  exists = false;
  return ForEachWhere("FSD_ID = " + Id(fieldSetId) + " .AND. FILE_TP_ID = " + Id(fileTypeId), [&] {
    exists = true;
    joinId = GetInt64("ID");
    return false;
  });
}

int CDBJoinFieldSetFileTypeTable::AddPair(std::int64_t fieldSetId, std::int64_t fileTypeId) {
  return AppendRow([&] {
    const int rc = SetInt64("FSD_ID", fieldSetId);
    return rc == kDbOk ? SetInt64("FILE_TP_ID", fileTypeId) : rc;
  });
}

int CDBJoinFieldSetFileTypeTable::AddRecord(std::int64_t fieldSetId, std::int64_t fileTypeId,
                                            std::int64_t& joinId) {
  bool exists = false;
  std::int64_t existing = 0;
  if (const int rc = Exists(fieldSetId, fileTypeId, exists, existing); rc != kDbOk) return rc;
  if (exists) return kDbExists;
  if (const int rc = CheckReferences(
          {{TableSlot::kFieldSetDefn, fieldSetId}, {TableSlot::kFileType, fileTypeId}});
      rc != kDbOk)
    return rc == kDbNoReference ? kDbNoThumbOwner : rc;
  const int rc = AddPair(fieldSetId, fileTypeId);
  if (rc == kDbOk) joinId = GetInt64("ID");
  return rc;
}

int CDBJoinFieldSetFileTypeTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  return ImportMatchJoin(source, {TableSlot::kFieldSetDefn, "FSD_ID"},
                         {TableSlot::kFileType, "FILE_TP_ID"}, matchedId);
}

int CDBJoinFieldSetFileTypeTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  return ImportAddJoin(source, {TableSlot::kFieldSetDefn, "FSD_ID"},
                       {TableSlot::kFileType, "FILE_TP_ID"}, newId);
}

}  // namespace catalog
