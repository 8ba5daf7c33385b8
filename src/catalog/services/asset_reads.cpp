// The asset service's reads: asset records in their several forms, browse rows, and the
// empty field values a read fills.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "catalog/services/asset_interface.h"
#include "catalog/storage/folder_caches.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/join_tables.h"

namespace catalog {
namespace {

// Carries a result code from step to step, so that a failure skips the steps after it, and hands
// the code to FinishResult at the end. Where field values are wanted, InitFields first puts empty
// values into the record's set, and the table read then gets the matching field IDs. The array
// forms of GetAssetInfo go through the single-asset form, which reads with ReadWithRetries, as the
// field-set form does. The record-vector form reads the table directly and marks missing assets
// instead of failing. Paths are filled after the row is read, from a folder cache that lives for
// one call.
constexpr const char* kGetAssetInfo = "CDBAssetInterface::GetAssetInfo";

// The field-set form waits for a row another process is writing, a little longer for a
// missing row than for an engine failure.
constexpr int kRetries = 5;
constexpr auto kEngineRetryPause = std::chrono::milliseconds(200);
// Used only when the caller of ReadWithRetries asks for missing rows to be retried; the engine
// pause applies to each of its callers.
constexpr auto kMissingRetryPause = std::chrono::milliseconds(300);

// A path is built from the asset's folder: asking for the path reads the folder too.
std::uint32_t ReadMask(std::uint32_t mask) {
  return (mask & kAssetMaskFullPath) ? mask | kAssetMaskFolderId : mask;
}

// "Name(1,<size class>)" and "Name(3,<size class>)" of the two list forms that take a
// field-set definition or a field-ID array.
std::string FormTimerText(int form, int count) {
  const std::string sized = SizeClassText(kGetAssetInfo, count);
  // The form number goes in right after the last opening bracket: a text ending in "(<size
  // class>)" with form 3 becomes "(3,<size class>)".
  const std::size_t open = sized.rfind('(');
  return sized.substr(0, open + 1) + std::to_string(form) + "," + sized.substr(open + 1);
}

}  // namespace

void CDBAssetInterface::AddEmptyFieldValue(int kind, std::int64_t fieldId, FieldValueSet& values,
                                           bool withLongValues) {
  // Long values are left out unless asked for; the field then has no entry in the set at all, not
  // an empty one.
  if ((kind == kFieldMemo || kind == kFieldBinary) && !withLongValues) return;
  // A field listed twice, or one whose value the caller already holds, keeps its first value.
  if (values.Lookup(fieldId)) return;
  // Create may give no value for a kind; the set then stays as it was.
  if (std::unique_ptr<FieldValue> value = FieldValue::Create(kind, fieldId))
    values.Add(std::move(value));
}

// Fills both outputs from the catalog's own field list: the fields of one definition, or the whole
// field table when fieldSetDefnId is 0. IDs are appended to fieldIds, so a caller that wants only
// this list must pass an empty vector.
int CDBAssetInterface::InitFields(FieldValueSet* values, CDBIDVector* fieldIds,
                                  std::int64_t fieldSetDefnId, bool withLongValues) {
  const FunctionTimer timer =
      MethodTimer(fieldSetDefnId != 0 ? "CDBAssetInterface::InitFields(FieldSetDefn)"
                                      : "CDBAssetInterface::InitFields(AllFields)",
                  0);
  int rc = CheckArgument(values && fieldIds);
  foundation::CollectionClass<CDBFieldSetFieldRec> fields;
  if (rc == kDbOk && fieldSetDefnId != 0) {
    CDBJoinFieldDefnTable* joins = nullptr;
    rc = GetTable(TableSlot::kJoinFieldDefn, joins);
    // A definition without fields lists none.
    if (rc == kDbOk && (rc = joins->GetFieldsOfDefinition(fieldSetDefnId, fields)) == kDbNotFound)
      rc = kDbOk;
  } else if (rc == kDbOk) {
    CDBFieldSetFieldTable* table = nullptr;
    rc = GetTable(TableSlot::kFieldSetField, table);
    if (rc == kDbOk) rc = table->GetAll(fields);
  }
  for (CDBFieldSetFieldRec* f = fields.GetFirst(); rc == kDbOk && f; f = fields.GetNext()) {
    if (f->lookupListId == 0 && f->dataType != kFieldIDList) continue;
    // The ID is listed even when no empty value is added for it, as with a memo field without long
    // values, so fieldIds can hold more entries than the set.
    fieldIds->Add(f->id);
    AddEmptyFieldValue(f->dataType, f->id, *values, withLongValues);
  }
  return FinishResult(core_, rc, "InitFields");
}

// Needs at least one field: a count of 0 is an argument error here, while the CDBIDVector form
// accepts an empty list and adds nothing. Long values are included. The first field that cannot be
// looked up ends the loop, and values added before it stay in the set.
int CDBAssetInterface::InitFields(FieldValueSet* values, const std::int64_t* fieldIds, int count) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::InitFields(FSFArray)", 0);
  int rc = CheckArgument(values && fieldIds && count > 0);
  for (int i = 0; rc == kDbOk && i < count; ++i) {
    CDBFieldSetFieldRec field;
    rc = GetFieldSetFieldInfo(GetCatalog(), fieldIds[i], &field);
    if (rc == kDbOk) AddEmptyFieldValue(field.dataType, fieldIds[i], *values, true);
  }
  return FinishResult(core_, rc, "InitFields");
}

int CDBAssetInterface::InitFields(FieldValueSet* values, const CDBIDVector& fieldIds) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::InitFields(CDBIDVector)", 0);
  int rc = CheckPointer(values);
  for (std::size_t i = 0; rc == kDbOk && i < fieldIds.Ids().size(); ++i) {
    const std::int64_t id = fieldIds.Ids()[i];
    CDBFieldSetFieldRec field;
    rc = GetFieldSetFieldInfo(GetCatalog(), id, &field);
    if (rc == kDbOk) AddEmptyFieldValue(field.dataType, id, *values, true);
  }
  return FinishResult(core_, rc, "InitFields");
}

// Updates the caller's records in place. A missing asset does not end the run: its record is
// marked and the code goes back to kDbOk, so callers must look at each record's found status and
// not only at the result. Any other failure stops the loop and leaves the later records untouched.
int CDBAssetInterface::GetAssetInfo(RecordPtrVector<CDBAssetRec>& records, std::uint32_t mask,
                                    const CDBIDVector* fieldIds) {
  CDBAssetTable* assets = nullptr;
  int rc = AssetTable(assets);
  FolderPathCache paths(core_);
  for (int i = 0; rc == kDbOk && i < records.GetCount(); ++i) {
    CDBAssetRec* rec = records.GetAt(i);
    // A null entry ends the list without an error.
    if (!rec) break;
    // An ID of 0 means the asset is known only by folder and name; the lookup writes the ID into
    // the record, and the read below uses it.
    if (rec->id == 0) {
      rc = assets->FindByName(rec->folderId, rec->name, rec->id);
      if (rc == kDbNotFound) {
        rec->found = kAssetStatusMissing;
        rc = kDbOk;
        continue;
      }
      if (rc != kDbOk) break;
    }
    rc = assets->GetRecord(rec->id, ReadMask(mask), fieldIds, *rec, true);
    if (rc == kDbNotFound) {
      rec->found = kAssetStatusMissing;
      rc = kDbOk;
      continue;
    }
    if (rc != kDbOk) break;
    rec->found = kAssetStatusFound;
    if (mask & kAssetMaskFullPath) rc = paths.FillAssetPath(*rec);
  }
  return FinishResult(core_, rc, "GetAssetInfo");
}

// Reads one asset into the caller's record. Engine errors are retried, but a missing asset is
// reported at once. The mask is passed on as given and no path is filled here: the array form
// widens the mask before this call and fills the path after it.
int CDBAssetInterface::GetAssetInfo(std::int64_t assetId, std::uint32_t mask,
                                    const CDBIDVector* fieldIds, CDBAssetRec* rec) {
  int rc = CheckPointer(rec);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk && fieldIds && fieldIds->GetCount() > 0) {
    // A value set the record already has is kept and only completed, since fields present in it
    // are not replaced.
    if (!rec->fieldValues) rec->fieldValues = std::make_unique<FieldValueSet>();
    rc = InitFields(rec->fieldValues.get(), *fieldIds);
  }
  if (rc == kDbOk) rc = ReadWithRetries(assets, assetId, mask, fieldIds, *rec, false);
  return FinishResult(core_, rc, "GetAssetInfo", {kDbNotFound});
}

// Stops at the first asset that fails, a missing one included; records added before it stay in the
// collection. A count of 0 or less reads nothing and may come with a null array.
int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, int count, std::uint32_t mask,
                                    const CDBIDVector* fieldIds, AssetCollection* out) {
  int rc = CheckArgument(out && (assetIds || count <= 0));
  // One cache serves the whole list, so it is made outside the loop.
  FolderPathCache paths(core_);
  for (int i = 0; rc == kDbOk && i < count; ++i) {
    auto rec = std::make_unique<CDBAssetRec>();
    rc = GetAssetInfo(assetIds[i], ReadMask(mask), fieldIds, rec.get());
    if (rc == kDbOk && (mask & kAssetMaskFullPath)) rc = paths.FillAssetPath(*rec);
    if (rc != kDbOk) break;
    // The collection owns the record only when Add accepts it; otherwise the unique_ptr still
    // holds it and frees it at the end of the pass.
    if (out->Add(assetIds[i], rec.get())) rec.release();
  }
  return FinishResult(core_, rc, "GetAssetInfo", {kDbNotFound});
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, int count,
                                    const std::int64_t* fieldIds, int fieldCount,
                                    std::uint32_t mask, AssetCollection* out) {
  const FunctionTimer timer = MethodTimer(FormTimerText(3, count));
  CDBIDVector ids;
  ids.AddArray(fieldIds, fieldCount);
  return GetAssetInfo(assetIds, count, mask, &ids, out);
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, int count,
                                    const std::int64_t* fieldIds, int fieldCount,
                                    AssetCollection* out) {
  return GetAssetInfo(assetIds, count, fieldIds, fieldCount, kAssetMaskAllColumns, out);
}

// Each kind of failure has its own budget of five retries, so a lasting engine error comes back
// after six reads and 5 x 200 ms = 1 s of pauses, and a lasting missing row after six reads and
// 1.5 s. If both kinds alternate, up to eleven reads and 2.5 s are possible. The calling thread
// sleeps meanwhile. Any other code, success included, returns at once.
int CDBAssetInterface::ReadWithRetries(CDBAssetTable* assets, std::int64_t assetId,
                                       std::uint32_t mask, const CDBIDVector* fieldIds,
                                       CDBAssetRec& rec, bool retryMissing) {
  int engineRetries = kRetries;
  int missingRetries = retryMissing ? kRetries : 0;
  for (;;) {
    const int rc = assets->GetRecord(assetId, mask, fieldIds, rec, true);
    if (rc == kDbEngineError && engineRetries-- > 0) {
      std::this_thread::sleep_for(kEngineRetryPause);
    } else if (rc == kDbNotFound && missingRetries-- > 0) {
      std::this_thread::sleep_for(kMissingRetryPause);
    } else {
      return rc;
    }
  }
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, int count,
                                    std::int64_t fieldSetDefnId, bool withLongValues,
                                    AssetCollection* out) {
  const FunctionTimer timer = MethodTimer(FormTimerText(1, count));
  // A definition ID of 0 must be refused here, because InitFields would take it as a request for
  // the whole field table.
  int rc = CheckArgument(out && fieldSetDefnId != 0 && (assetIds || count <= 0));
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  for (int i = 0; rc == kDbOk && i < count; ++i) {
    auto rec = std::make_unique<CDBAssetRec>();
    rec->fieldValues = std::make_unique<FieldValueSet>();
    // Made anew for each asset: InitFields appends, so a shared vector would gather the same IDs
    // again on every pass.
    CDBIDVector fieldIds;
    rc = InitFields(rec->fieldValues.get(), &fieldIds, fieldSetDefnId, withLongValues);
    if (rc == kDbOk)
      rc = ReadWithRetries(assets, assetIds[i], kAssetMaskAllColumns, &fieldIds, *rec, true);
    if (rc != kDbOk) break;
    if (out->Add(assetIds[i], rec.get())) rec.release();
  }
  return FinishResult(core_, rc, "GetAssetInfo", {kDbNotFound});
}

int CDBAssetInterface::GetAssetBasicInfo(const std::int64_t* assetIds, int count,
                                         const std::int64_t* fieldIds, int fieldCount,
                                         RecordPtrVector<CDBAssetBasicRec>* out) {
  const FunctionTimer timer =
      MethodTimer(SizeClassText("CDBAssetInterface::GetAssetBasicInfo", count));
  int rc = CheckArgument(out && (assetIds || count <= 0) && (fieldIds || fieldCount <= 0) &&
                         fieldCount <= kBrowseColumns);
  std::vector<std::string> columns;
  // The field IDs are turned into column names once, before the loop, and the same columns serve
  // every row.
  if (rc == kDbOk) rc = BrowseColumns(GetCatalog(), fieldIds, fieldCount, columns);
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  for (int i = 0; rc == kDbOk && i < count; ++i) {
    auto row = std::make_unique<CDBAssetBasicRec>();
    rc = assets->GetBasicInfo(assetIds[i], columns, false, *row);
    // Ownership passes to the output vector; a row whose read failed is freed by its unique_ptr,
    // and the rows before it remain.
    if (rc == kDbOk) out->Add(row.release());
  }
  return FinishResult(core_, rc, "GetAssetBasicInfo");
}

int CDBAssetInterface::GetScanInfo(const std::vector<CDBAssetRec*>& records, std::uint32_t mask,
                                   const CDBIDVector* fieldIds, bool checkThumbnails,
                                   bool checkSize, std::uint32_t thumbWidth,
                                   std::uint32_t thumbHeight, std::int32_t thumbnailFormat) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::GetScanInfo");
  CDBAssetTable* assets = nullptr;
  int rc = AssetTable(assets);
  if (rc == kDbOk)
    rc = assets->GetScanInfo(records, mask, fieldIds, checkThumbnails, checkSize, thumbWidth,
                             thumbHeight, thumbnailFormat);
  return FinishResult(core_, rc, "GetScanInfo");
}

int CDBAssetInterface::GetRatingStatusList(const std::int64_t* assetIds, int count,
                                           std::map<int, int>* out) {
  const FunctionTimer timer = MethodTimer("CDBAssetInterface::GetRatingStatusList");
  int rc = CheckArgument(out && (assetIds || count <= 0));
  CDBAssetTable* assets = nullptr;
  if (rc == kDbOk) rc = AssetTable(assets);
  if (rc == kDbOk) {
    // The IDs are gathered first so that the table answers for the whole list in one call, not
    // asset by asset.
    CDBIDVector ids;
    ids.AddArray(assetIds, count);
    rc = assets->GetRatingStatusList(ids, *out);
  }
  return FinishResult(core_, rc, "GetRatingStatusList");
}

}  // namespace catalog
