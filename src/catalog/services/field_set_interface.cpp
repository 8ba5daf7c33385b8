#include "catalog/services/field_set_interface.h"

#include <set>

#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"

namespace catalog {

// A field taken out by DeleteFieldSetFields, with the rows that went, to bring back on a
// failure.
struct CDBFieldSetInterface::RemovedField {
  CDBFieldSetFieldRec rec;
  std::vector<std::int64_t> joins, values;
  bool rowDeleted = false;
};

namespace {

int NeedsExclusive(CDBConnectionCore* core) {
  return core && core->GetType() == kConnExclusive ? kDbOk : kDbNeedsExclusive;
}

}  // namespace

// ---------------------------------------------------------------- definitions

int CDBFieldSetInterface::GetFieldSetDefnList(
    foundation::CollectionClass<CDBFieldSetDefnRec>* out) {
  return ListRows<CDBFieldSetDefnTable>("CDBFieldSetInterface::GetFieldSetDefnList",
                                        TableSlot::kFieldSetDefn, out);
}

int CDBFieldSetInterface::GetFieldSetDefnIDsOrderByClientID(
    std::map<std::int32_t, std::int64_t>* out) {
  return OnTable<CDBFieldSetDefnTable>(
      "CDBFieldSetInterface::GetFieldSetDefnIDsOrderByClientID", out, kReads,
      TableSlot::kFieldSetDefn,
      [&](CDBFieldSetDefnTable& defns) { return defns.GetIDsOrderByClientID(*out); });
}

int CDBFieldSetInterface::AddFieldSetDefn(CDBFieldSetDefnRec* rec) {
  return AddRow<CDBFieldSetDefnTable>("CDBFieldSetInterface::AddFieldSetDefn",
                                      TableSlot::kFieldSetDefn, rec);
}

int CDBFieldSetInterface::EditFieldSetDefn(CDBFieldSetDefnRec* rec) {
  return EditRow<CDBFieldSetDefnTable>("CDBFieldSetInterface::EditFieldSetDefn",
                                       TableSlot::kFieldSetDefn, rec);
}

int CDBFieldSetInterface::DeleteFieldSetDefn(std::int64_t defnId, bool force) {
  const FunctionTimer timer = MethodTimer("CDBFieldSetInterface::DeleteFieldSetDefn");
  int rc = CheckWritable();
  CDBFieldSetDefnTable* defns = nullptr;
  CDBJoinFieldSetFileTypeTable* typeJoins = nullptr;
  CDBJoinFieldDefnTable* fieldJoins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kFieldSetDefn, defns);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinFieldSetFileType, typeJoins);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinFieldDefn, fieldJoins);
  CDBIDVector typeIds, fieldIds;
  if (rc == kDbOk) rc = typeJoins->ListByFieldSet(defnId, typeIds);
  if (rc == kDbOk && typeIds.GetCount() > 0 && !force) rc = kDbReferenced;
  if (rc == kDbOk) rc = fieldJoins->GetJoinIDsOfDefinition(defnId, fieldIds);
  if (rc == kDbOk && fieldIds.GetCount() > 0 && !force) rc = kDbReferenced;
  if (rc != kDbOk) return FinishResult(core_, rc, "DeleteFieldSetDefn", {kDbReferenced});

  std::vector<std::int64_t> typeDone, fieldDone;
  for (std::int64_t id : typeIds.Ids()) {
    if ((rc = typeJoins->DeleteByID(id)) != kDbOk) break;
    typeDone.push_back(id);
  }
  for (std::size_t i = 0; rc == kDbOk && i < fieldIds.Ids().size(); ++i) {
    if ((rc = fieldJoins->DeleteByID(fieldIds.Ids()[i])) == kDbOk)
      fieldDone.push_back(fieldIds.Ids()[i]);
  }
  if (rc == kDbOk) rc = defns->DeleteByID(defnId);
  if (rc != kDbOk) {
    for (std::int64_t id : typeDone) typeJoins->UndeleteByID(id);
    for (std::int64_t id : fieldDone) fieldJoins->UndeleteByID(id);
    fieldJoins->MarkStale();
  }
  return FinishResult(core_, rc, "DeleteFieldSetDefn", {kDbReferenced});
}

// ---------------------------------------------------------------- fields

int CDBFieldSetInterface::GetFieldSetFieldList(
    std::int64_t defnId, foundation::CollectionClass<CDBFieldSetFieldRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBFieldSetInterface::GetFieldSetFieldList");
  int rc = CheckPointer(out);
  if (rc == kDbOk && defnId != 0) {
    CDBJoinFieldDefnTable* joins = nullptr;
    rc = GetTable(TableSlot::kJoinFieldDefn, joins);
    // A definition without fields has an empty list.
    if (rc == kDbOk && (rc = joins->GetFieldsOfDefinition(defnId, *out)) == kDbNotFound) rc = kDbOk;
  } else if (rc == kDbOk) {
    CDBFieldSetFieldTable* fields = nullptr;
    rc = GetTable(TableSlot::kFieldSetField, fields);
    if (rc == kDbOk) rc = fields->GetAll(*out);
  }
  return FinishResult(core_, rc, "GetFieldSetFieldList");
}

int CDBFieldSetInterface::GetFieldSetFieldIDsOrderByClientID(ClientFieldMap* out,
                                                             ClientListPairs* lists) {
  return OnTable<CDBFieldSetFieldTable>(
      "CDBFieldSetInterface::GetFieldSetFieldIDsOrderByClientID", out && lists, kReads,
      TableSlot::kFieldSetField,
      [&](CDBFieldSetFieldTable& fields) { return fields.GetIDsByClientID(*out, *lists); });
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec* out) {
  return OnTable<CDBFieldSetFieldTable>(
      "CDBFieldSetInterface::GetFieldSetFieldInfo", out, kReads, TableSlot::kFieldSetField,
      [&](CDBFieldSetFieldTable& fields) { return fields.GetRecord(fieldId, *out); },
      {kDbNotFound});
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(const std::string& displayName,
                                               CDBFieldSetFieldRec* out) {
  return OnTable<CDBFieldSetFieldTable>("CDBFieldSetInterface::GetFieldSetFieldInfo", out, kReads,
                                        TableSlot::kFieldSetField,
                                        [&](CDBFieldSetFieldTable& fields) {
                                          return fields.GetRecordByDisplayName(displayName, *out);
                                        },
                                        {kDbNotFound});
}

// ---------------------------------------------------------------- joins

int CDBFieldSetInterface::AddFieldSetDefnToFileType(std::int64_t defnId, std::int64_t fileTypeId,
                                                    std::int64_t* joinId) {
  return OnTable<CDBJoinFieldSetFileTypeTable>(
      "CDBFieldSetInterface::AddFieldSetDefnToFileType", joinId, kWrites,
      TableSlot::kJoinFieldSetFileType, [&](CDBJoinFieldSetFileTypeTable& joins) {
        return joins.AddRecord(defnId, fileTypeId, *joinId);
      });
}

int CDBFieldSetInterface::RemoveFieldSetDefnFromFileType(std::int64_t joinId) {
  return DeleteRow<CDBJoinFieldSetFileTypeTable>(
      "CDBFieldSetInterface::RemoveFieldSetDefnFromFileType", TableSlot::kJoinFieldSetFileType,
      joinId);
}

int CDBFieldSetInterface::GetFieldSetDefnListForFileType(std::int64_t fileTypeId,
                                                         CDBIDVector* out) {
  return OnTable<CDBJoinFieldSetFileTypeTable>(
      "CDBFieldSetInterface::GetFieldSetDefnListForFileType", out, kReads,
      TableSlot::kJoinFieldSetFileType, [&](CDBJoinFieldSetFileTypeTable& joins) {
        return joins.ListFieldSetsOfFileType(fileTypeId, *out);
      });
}

int CDBFieldSetInterface::RemoveAllFieldSetDefnForFileType(std::int64_t fileTypeId) {
  return OnTable<CDBJoinFieldSetFileTypeTable>(
      "CDBFieldSetInterface::RemoveAllFieldSetDefnForFileType", true, kWrites,
      TableSlot::kJoinFieldSetFileType, [&](CDBJoinFieldSetFileTypeTable& joins) {
        CDBIDVector ids;
        int rc = joins.ListByFileType(fileTypeId, ids);
        for (std::size_t i = 0; rc == kDbOk && i < ids.Ids().size(); ++i)
          rc = joins.DeleteByID(ids.Ids()[i]);
        return rc;
      });
}

int CDBFieldSetInterface::AddFieldToFieldDefn(std::int64_t fieldId, std::int64_t defnId,
                                              std::int64_t* joinId) {
  return OnTables<CDBFieldSetFieldTable, CDBFieldSetDefnTable, CDBJoinFieldDefnTable>(
      "CDBFieldSetInterface::AddFieldToFieldDefn", joinId, kWrites,
      {TableSlot::kFieldSetField, TableSlot::kFieldSetDefn, TableSlot::kJoinFieldDefn},
      [&](CDBFieldSetFieldTable& fields, CDBFieldSetDefnTable& defns,
          CDBJoinFieldDefnTable& joins) {
        CDBFieldSetFieldRec field;
        int rc = fields.GetRecord(fieldId, field);
        if (rc == kDbOk) {
          bool found = false;
          rc = defns.FindByID(defnId, found, true);
          if (rc == kDbOk && !found) rc = kDbNotFound;
        }
        if (rc == kDbOk) rc = joins.AddRecord(fieldId, defnId, *joinId);
        return rc;
      });
}

int CDBFieldSetInterface::RemoveFieldFromDefn(std::int64_t joinId) {
  return DeleteRow<CDBJoinFieldDefnTable>("CDBFieldSetInterface::RemoveFieldFromDefn",
                                          TableSlot::kJoinFieldDefn, joinId);
}

int CDBFieldSetInterface::AddFieldSetDefnToFileTypeDirect(std::int64_t defnId,
                                                          std::int64_t fileTypeId) {
  return OnTable<CDBJoinFieldSetFileTypeTable>(
      "CDBFieldSetInterface::AddFieldSetDefnToFileTypeDirect", true, kWrites,
      TableSlot::kJoinFieldSetFileType,
      [&](CDBJoinFieldSetFileTypeTable& joins) { return joins.AddPair(defnId, fileTypeId); });
}

int CDBFieldSetInterface::DeleteFSDefnFTJoinRecs() {
  return OnTable<CDBJoinFieldSetFileTypeTable>(
      "CDBFieldSetInterface::DeleteFSDefnFTJoinRecs", true, kWrites,
      TableSlot::kJoinFieldSetFileType,
      [&](CDBJoinFieldSetFileTypeTable& joins) { return joins.DeleteAllRecords(); });
}

// ---------------------------------------------------------------- fields with columns

int CDBFieldSetInterface::AddFieldSetFields(CDBFieldSetFieldRec* records, int count,
                                            const FieldSetFieldPair* pairs, int pairCount) {
  const FunctionTimer timer = MethodTimer("CDBFieldSetInterface::AddFieldSetFields");
  int rc = NeedsExclusive(core_);
  if (rc == kDbOk) rc = CheckArgument(records || pairs);
  if (rc == kDbOk) rc = CheckArgument((records || count <= 0) && (pairs || pairCount <= 0));
  CDBFieldSetFieldTable* fields = nullptr;
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kFieldSetField, fields);
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  if (rc != kDbOk) return FinishResult(core_, rc, "AddFieldSetFields");

  std::vector<CDBFieldSetFieldRec> added;
  std::set<std::int64_t> ids;
  auto add = [&](CDBFieldSetFieldRec& rec) {
    int arc = fields->AddRecord(rec, true);
    if (arc == kDbOk) {
      added.push_back(rec);
      if (!ids.insert(rec.id).second) arc = kDbUniqueViolation;
    }
    return arc == kDbOk ? StepDone() : arc;
  };
  for (int i = 0; rc == kDbOk && i < count; ++i) {
    CDBFieldSetFieldRec& rec = records[i];
    // A text column is limited by what its index key (or the engine's row) can hold.
    if (rec.dataType == kFieldString && ((rec.indexed == 1 && rec.size > kIndexedTextLimit) ||
                                         (rec.indexed == kFlagUnset && rec.size > kTextLimit)))
      rc = kDbFieldTooWide;
    if (rc == kDbOk) rc = add(rec);
  }
  for (int i = 0; rc == kDbOk && i < pairCount; ++i) {
    const FieldSetFieldPair& pair = pairs[i];
    rc = CheckPointer(pair.first);
    if (rc == kDbOk) rc = add(*pair.first);
    if (rc != kDbOk || !pair.second) continue;
    pair.second->relatedId = pair.first->id;
    rc = add(*pair.second);
    if (rc == kDbOk) rc = fields->SetRelID(*pair.first, pair.second->id);
    if (rc == kDbOk) {
      added[added.size() - 2].relatedId = pair.second->id;
      rc = StepDone();
    }
  }
  // The columns change only once every row is in; a failure after they were added takes
  // them out again.
  bool columnsAdded = false;
  if (rc == kDbOk) rc = assets->AddFieldSetColumns(&added);
  if (rc == kDbOk) {
    columnsAdded = true;
    rc = StepDone();
  }
  if (rc == kDbOk) rc = assets->Reindex();
  if (rc == kDbOk) rc = StepDone();
  if (rc != kDbOk) {
    if (columnsAdded) assets->DropFieldSetColumns(&added);
    for (const CDBFieldSetFieldRec& rec : added) fields->DeleteByID(rec.id);
    fields->MarkStale();
    assets->Reindex();
  }
  return FinishResult(core_, rc, "AddFieldSetFields");
}

int CDBFieldSetInterface::RemoveFieldData(std::int64_t fieldId,
                                          std::vector<RemovedField>& removed) {
  for (const RemovedField& r : removed)
    if (r.rec.id == fieldId) return kDbOk;  // listed twice, or a partner listed as well
  CDBFieldSetFieldTable* fields = nullptr;
  CDBJoinFieldDefnTable* joins = nullptr;
  CDBLookupValueItemTable* values = nullptr;
  int rc = GetTable(TableSlot::kFieldSetField, fields);
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinFieldDefn, joins);
  if (rc == kDbOk) rc = GetTable(TableSlot::kLookupValueItem, values);
  RemovedField field;
  if (rc == kDbOk) rc = fields->GetRecord(fieldId, field.rec);
  if (rc != kDbOk) return rc;
  removed.push_back(field);
  RemovedField& r = removed.back();
  CDBIDVector joinIds, valueIds;
  rc = joins->GetJoinIDsOfField(fieldId, joinIds);
  for (std::size_t i = 0; rc == kDbOk && i < joinIds.Ids().size(); ++i) {
    rc = joins->DeleteByID(joinIds.Ids()[i]);
    if (rc == kDbOk) r.joins.push_back(joinIds.Ids()[i]);
  }
  if (rc == kDbOk) rc = StepDone();
  if (rc == kDbOk) rc = values->GetIDsOfField(fieldId, valueIds);
  for (std::size_t i = 0; rc == kDbOk && i < valueIds.Ids().size(); ++i) {
    rc = values->CDBTableBase::DeleteByID(valueIds.Ids()[i]);
    if (rc == kDbOk) r.values.push_back(valueIds.Ids()[i]);
  }
  if (rc == kDbOk) rc = StepDone();
  return rc;
}

int CDBFieldSetInterface::DeleteFieldRow(RemovedField& field) {
  CDBFieldSetFieldTable* fields = nullptr;
  int rc = GetTable(TableSlot::kFieldSetField, fields);
  if (rc == kDbOk) rc = fields->DeleteByID(field.rec.id);
  if (rc == kDbOk) {
    field.rowDeleted = true;
    rc = StepDone();
  }
  return rc;
}

void CDBFieldSetInterface::RecallRemoved(std::vector<RemovedField>& removed) {
  CDBFieldSetFieldTable* fields = nullptr;
  CDBJoinFieldDefnTable* joins = nullptr;
  CDBLookupValueItemTable* values = nullptr;
  if (GetTable(TableSlot::kFieldSetField, fields) != kDbOk ||
      GetTable(TableSlot::kJoinFieldDefn, joins) != kDbOk ||
      GetTable(TableSlot::kLookupValueItem, values) != kDbOk)
    return;
  for (RemovedField& r : removed) {
    for (std::int64_t id : r.joins) joins->UndeleteByID(id);
    for (std::int64_t id : r.values) values->UndeleteByID(id);
    if (r.rowDeleted) fields->UndeleteByID(r.rec.id);
  }
  joins->MarkStale();
  fields->MarkStale();
}

int CDBFieldSetInterface::DeleteFieldSetFields(const std::int64_t* fieldIds, int count) {
  const FunctionTimer timer = MethodTimer("CDBFieldSetInterface::DeleteFieldSetFields");
  int rc = NeedsExclusive(core_);
  if (rc == kDbOk) rc = CheckArgument(fieldIds || count <= 0);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kAsset, assets);
  if (rc != kDbOk) return FinishResult(core_, rc, "DeleteFieldSetFields");

  std::vector<RemovedField> removed;
  removed.reserve(std::size_t(count) * 2);
  for (int i = 0; rc == kDbOk && i < count; ++i) {
    const std::size_t at = removed.size();
    rc = RemoveFieldData(fieldIds[i], removed);
    if (rc != kDbOk || removed.size() == at) continue;
    const CDBFieldSetFieldRec field = removed[at].rec;
    // The other half of a pair keeps its row: the date field it belongs to still uses it.
    const bool isDate = field.dataType == kFieldDateTime;
    if (isDate || field.relatedId == 0) rc = DeleteFieldRow(removed[at]);
    // The date field of a pair takes its partner with it, joins, values, row and column.
    if (rc == kDbOk && isDate && field.relatedId != 0) {
      const std::size_t partnerAt = removed.size();
      rc = RemoveFieldData(field.relatedId, removed);
      if (rc == kDbOk && removed.size() > partnerAt) rc = DeleteFieldRow(removed[partnerAt]);
    }
  }
  // Only the fields whose rows went lose their columns.
  std::vector<CDBFieldSetFieldRec> dropped;
  for (const RemovedField& r : removed)
    if (r.rowDeleted) dropped.push_back(r.rec);
  if (rc == kDbOk) rc = assets->DropFieldSetColumns(&dropped);
  if (rc != kDbOk) RecallRemoved(removed);
  return FinishResult(core_, rc, "DeleteFieldSetFields");
}

}  // namespace catalog
