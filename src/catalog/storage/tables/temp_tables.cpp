/*
 * Fills and queries three working tables: asset relocations, the field and item pairs of a search,
 * and a map from paths to assets. Look-ups report their status and whether the key was found
 * separately, so an absent key is not a failure. A search resets the counts of its pair tables,
 * lets CountMatches run as rows are visited, and then asks AllSatisfied. The path table also opens
 * and closes the converter's source store through a pointer it does not own.
 */
#include "catalog/storage/tables/temp_tables.h"

#include <cstdio>

#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// The engine takes a null name as a request for an unnamed table, so an empty string must not
// reach it as "".
const char* NameOrNull(const std::string& name) {
  return name.empty() ? nullptr : name.c_str();
}

// An index-only look-up: found, not found, or the engine's answer mapped.
int LookupKey(CDBTableBase& table, const char* tag, const std::string& key, bool& found) {
  // Cleared before any early return, so a failed look-up cannot leave an old true behind.
  found = false;
  xbase::Table* t = table.GetDataHandle();
  if (!t) return kDbNotOpen;
  const int rc = t->Lookup(tag, key);
  if (rc == xbase::kNoTag) return kDbNoTag;
  if (const int m = table.MapResult(rc); m != kDbOk) return m;
  found = rc == xbase::kSuccess;
  return kDbOk;
}

}  // namespace

// ---------------------------------------------------------------- relocation

int CDBRelocationTable::CreateSchema(const std::string& name, int flags) {
  // Closes a table left from an earlier run, so the same object can be created again.
  Close();
  const xbase::FieldList fields = {
      {"ASSET_ID", xbase::kTypeDouble, 8},   {"TARGET_LOC", xbase::kTypeText, 520},
      {"SOURCE_LOC", xbase::kTypeText, 520}, {"FOLDER_ID", xbase::kTypeDouble, 8},
      {"FOLD_RT_ID", xbase::kTypeDouble, 8}, {"NWASSET_ID", xbase::kTypeDouble, 8},
  };
  const xbase::TagList tags = {{"ASS_ID_TAG", "ASSET_ID", "", false, false}};
  return CreateTable("ID", &fields, &tags, NameOrNull(name), flags);
}

int CDBRelocationTable::FindAsset(std::int64_t assetId, bool& found) {
  return LookupKey(*this, "ASS_ID_TAG", std::to_string(assetId), found);
}

int CDBRelocationTable::AddRecords(const CDBBackupAssetRec* entries, int count) {
  if (!IsOpen()) return kDbNotOpen;
  for (int i = 0; entries && i < count; ++i) {
    const CDBBackupAssetRec& e = entries[i];
    bool found = false;
    if (const int rc = FindAsset(e.assetId, found); rc != kDbOk) return rc;
    // The first entry for an asset wins, even if a later one has another target. Rows appended in
    // this same call are found too: IDs 7, 7, 9 give two rows.
    if (found) continue;
    const int rc = AppendFilled([&] {
      int set = SetInt64("ASSET_ID", e.assetId);
      if (set == kDbOk) set = SetString("TARGET_LOC", e.targetLocation);
      if (set == kDbOk) set = SetString("SOURCE_LOC", e.sourceLocation);
      if (set == kDbOk) set = SetInt64("FOLDER_ID", e.folderId);
      if (set == kDbOk) set = SetInt64("FOLD_RT_ID", e.folderRootId);
      if (set == kDbOk) set = SetInt64("NWASSET_ID", e.newAssetId);
      return set;
    });
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

// ---------------------------------------------------------------- search pairs

int CDBFieldSetLookupTempTable::CreateSchema(const std::string& name, int flags) {
  const xbase::FieldList fields = {{"FLD_SET_ID", xbase::kTypeDouble, 8},
                                   {"LLITEM_ID", xbase::kTypeDouble, 8}};
  // The pair key is the one the LookupValueItem table keys its pairs on, so the two relate.
  const xbase::TagList tags = {
      {"FSF_ID_TAG", "FLD_SET_ID", "", false, false},
      {"LLI_ID_TAG", "LLITEM_ID", "", false, false},
      {"FSFLLVITAG", "STRZERO(FLD_SET_ID,17)+STRZERO(LLITEM_ID,17)", "", false, false},
  };
  return CreateTable("ID", &fields, &tags, NameOrNull(name), flags);
}

int CDBFieldSetLookupTempTable::Exists(std::int64_t fieldId, std::int64_t itemId, bool& found) {
  char key[48];
  // Must match the tag's STRZERO expression digit for digit. Field 5 and item 42 give
  // 00000000000000005 followed by 00000000000000042. The padding keeps pair (1, 23) apart from
  // (12, 3), and the buffer has room even for two 20-character numbers.
  std::snprintf(key, sizeof key, "%017lld%017lld", static_cast<long long>(fieldId),
                static_cast<long long>(itemId));
  return LookupKey(*this, "FSFLLVITAG", key, found);
}

int CDBFieldSetLookupTempTable::AddPair(std::int64_t fieldId, std::int64_t itemId) {
  bool found = false;
  if (const int rc = Exists(fieldId, itemId, found); rc != kDbOk || found) return rc;
  return AppendFilled([&] {
    const int rc = SetInt64("FLD_SET_ID", fieldId);
    return rc == kDbOk ? SetInt64("LLITEM_ID", itemId) : rc;
  });
}

bool FieldSetLookupTableSet::Add(std::unique_ptr<CDBFieldSetLookupTempTable> table) {
  // Refusing null here lets the loops below use every entry without a test.
  if (!table) return false;
  tables_.push_back(std::move(table));
  return true;
}

void FieldSetLookupTableSet::ResetCounts() {
  for (auto& t : tables_) t->matches = 0;
}

// Works on whatever row each table currently stands on, so the caller has to position them before
// each call.
void FieldSetLookupTableSet::CountMatches() {
  for (auto& t : tables_) {
    xbase::Table* h = t->GetDataHandle();
    if (h && !h->Eof() && t->GetInt64("LLITEM_ID") > 0) ++t->matches;
  }
}

bool FieldSetLookupTableSet::AllSatisfied() const {
  for (const auto& t : tables_) {
    xbase::Table* h = t->GetDataHandle();
    const std::int64_t rows = h ? h->RecCount() : 0;
    // With 3 pairs and 2 matches, a table with bit 0 set fails and one with it clear passes. With
    // no rows and no matches the first passes and the second fails. A set without tables is
    // satisfied.
    const bool satisfied = (t->mode & 1) ? t->matches >= rows : t->matches > 0;
    if (!satisfied) return false;
  }
  return true;
}

// ---------------------------------------------------------------- paths

int CDBAssetPathTempTable::CreateSchema(const std::string& name, int flags) {
  // "PATH" keys the tag; "FULL_PATH" keeps a path longer than the key, so a long path is
  // still found, and only by itself.
  const xbase::FieldList fields = {{"ASSET_ID", xbase::kTypeDouble, 8},
                                   {"PATH", xbase::kTypeText, kKeyWidth},
                                   {"FULL_PATH", xbase::kTypeMemo, 4}};
  const xbase::TagList tags = {{"PATH_TAG", "PATH", "", false, false}};
  return CreateTable("ID", &fields, &tags, NameOrNull(name), flags);
}

// Paths are not checked for duplicates; if one is added twice, FindByPath returns the first it
// meets in tag order.
int CDBAssetPathTempTable::AddRecord(std::int64_t assetId, const std::string& path) {
  return AppendFilled([&] {
    int rc = SetInt64("ASSET_ID", assetId);
    if (rc == kDbOk) rc = SetString("PATH", path);
    if (rc == kDbOk) rc = SetMemo("FULL_PATH", path);
    return rc;
  });
}

// Selects the path tag and moves the current row, so a caller relying on either has to restore it.
// `assetId` is written only on a match.
int CDBAssetPathTempTable::FindByPath(const std::string& path, std::int64_t& assetId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (path.empty()) return kDbNotFound;
  int rc = t->SelectTag("PATH_TAG");
  if (rc == xbase::kNoTag) return kDbNoTag;
  // Every row whose key begins like the path is a candidate; the whole path decides.
  for (rc = rc == 0 ? t->Seek(path) : rc; rc == 0 && !t->Eof(); rc = t->SeekNext(path)) {
    // Seeking "a/b" may land on the key of "a/b/c"; the memo differs, so the walk goes on to the
    // next candidate.
    if (GetMemo("FULL_PATH") == path) {
      assetId = GetInt64("ASSET_ID");
      return kDbOk;
    }
  }
  // These codes mean the candidates ran out, a plain miss. Anything else is an engine error,
  // including one from SelectTag, which skips the loop with its code kept in `rc`.
  if (rc == xbase::kSuccess || rc == xbase::kAfter || rc == xbase::kEof) return kDbNotFound;
  return MapResult(rc);
}

int CDBAssetPathTempTable::OpenSourceStore() {
  // A missing store and one that fails to open give the same answer, so callers cannot tell them
  // apart by the code.
  if (!store_ || !store_->Open(sourcePath_)) return kDbNoCatalog;
  return kDbOk;
}

int CDBAssetPathTempTable::CloseSourceStore() {
  if (!store_) return kDbNoCatalog;
  return store_->Close();
}

}  // namespace catalog
