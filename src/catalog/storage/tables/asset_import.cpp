// Assets, folders and roots of another catalog merged into this one. Roots are matched by
// name and type, folders by name under their matched parent (the exporting user's special
// folders landing on this user's), assets by folder and name; every folder, file-type and
// list-item ID an asset carries is translated into this catalog's IDs on the way.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "resources/strings.h"
#include "xbase/table.h"

namespace catalog {
namespace {

using S = TableSlot;
// Every column but FOLDER_ID and NAME: an existing asset stays where it is called what it is.
constexpr std::uint32_t kUpdateColumns = 0x87FFFFF9u;

template <class T>
T* TableOf(CDBCatalog* catalog, S slot) {
  return catalog ? static_cast<T*>(catalog->GetTable(slot)) : nullptr;
}

}  // namespace

int CDBLookupValueItemTable::GetRowsOfAsset(std::int64_t assetId,
                                            std::vector<CDBLookupValueItemRec>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag("AID_ND_TAG");
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(assetId)); rc == xbase::kSuccess; rc = t->SeekNext(double(assetId))) {
    CDBLookupValueItemRec rec;
    rec.id = GetInt64(kIdColumn);
    rec.fieldSetFieldId = GetInt64("FLD_SET_ID");
    rec.assetId = assetId;
    rec.lookupItemId = GetInt64("LLITEM_ID");
    out.push_back(rec);
  }
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

// ---------------------------------------------------------------- assets

int CDBAssetTable::ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) {
  auto* from = dynamic_cast<CDBAssetTable*>(source);
  if (!from || !from->IsOpen() || !IsOpen()) return kDbNotOpen;
  plan_ = std::make_unique<ImportPlan>();
  plan_->source = from;
  plan_->options = options;
  CDBCatalog* sourceCatalog = from->Core()->GetCatalog();
  plan_->sourceValues = TableOf<CDBLookupValueItemTable>(sourceCatalog, S::kLookupValueItem);
  auto* fields = static_cast<CDBFieldSetFieldTable*>(Catalogued(S::kFieldSetField));
  auto* sourceFields = TableOf<CDBFieldSetFieldTable>(sourceCatalog, S::kFieldSetField);
  if (!fields || !sourceFields || !plan_->sourceValues) {
    plan_.reset();
    return kDbNoTable;
  }
  // Field IDs are each catalog's own: a field is known in both by its display name, and only
  // one of the same data type holds the same values.
  foundation::CollectionClass<CDBFieldSetFieldRec> theirs, ours;
  int rc = sourceFields->GetAll(theirs);
  if (rc == kDbOk) rc = fields->GetAll(ours);
  if (rc != kDbOk) {
    plan_.reset();
    return rc;
  }
  std::map<std::string, const CDBFieldSetFieldRec*> byName;
  for (const CDBFieldSetFieldRec* f = ours.GetFirst(); f; f = ours.GetNext())
    byName.emplace(f->displayName, f);
  for (const CDBFieldSetFieldRec* f = theirs.GetFirst(); f; f = theirs.GetNext()) {
    if (f->dataType != kFieldIDList) continue;
    auto it = byName.find(f->displayName);
    if (it != byName.end() && it->second->dataType == kFieldIDList)
      plan_->listFields[f->id] = it->second->id;
  }
  for (const auto& [sideId, side] : from->SideTables()) {
    ImportPlan::Side s;
    s.from = side.get();
    for (const auto& [ourId, ourSide] : sideTables_)
      if (ourSide->TableName() == side->TableName()) s.to = ourSide.get();
    if (!s.to || !s.from->IsOpen() || !s.to->IsOpen()) continue;
    for (const CDBFieldSetFieldRec* f = ours.GetFirst(); f; f = ours.GetNext()) {
      auto found = sideTables_.find(f->sideTableId);
      if (f->dataType == kFieldID && found != sideTables_.end() && found->second.get() == s.to)
        s.itemColumns.push_back(f->columnName);
    }
    plan_->sides.push_back(std::move(s));
  }
  rc = CDBTableBase::ImportFromTable(source, options, progress);
  plan_.reset();
  return rc;
}

int CDBAssetTable::CheckImportRow(CDBTableBase* source, int& duplicate, std::int64_t& sourceId,
                                  std::int64_t& existingId) {
  duplicate = 0;
  existingId = 0;
  sourceId = source->GetInt64(kIdColumn);
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  if (!folders) return kDbNoTable;
  const std::int64_t folder = folders->RemappedID(source->GetInt64("FOLDER_ID"));
  // An asset whose folder found no place here (a source row pointing at no folder) is left
  // out: adding it would fail on the folder and end the whole import halfway.
  if (folder <= 0) return kDbRemapExcluded;
  // A name that is no single name would make the asset's path lead elsewhere. Folder entries
  // hold their folder's stored name.
  const std::string name = source->GetString("NAME");
  const bool entry = source->GetInt64("FILE_TP_ID") == CDBFolderTable::kFolderFileType;
  if (entry ? name != folder_path::kRootFolderName && !folder_path::IsOneStoredName(name)
            : !folder_path::IsOneNativeName(name))
    return kDbRemapExcluded;
  std::int64_t found = 0;
  const int rc = FindByName(folder, name, found);
  if (rc == kDbNotFound) return folders->IsExcluded(folder) ? kDbRemapExcluded : kDbOk;
  if (rc != kDbOk) return rc;
  if (found != 0) {
    duplicate = 1;
    existingId = found;
  }
  return kDbOk;
}

int CDBAssetTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  int duplicate = 0;
  std::int64_t sourceId = 0, existing = 0;
  const int rc = CheckImportRow(source, duplicate, sourceId, existing);
  matchedId = duplicate ? existing : 0;
  return rc;
}

int CDBAssetTable::ReadImportRow(CDBTableBase* source, CDBAssetRec& rec) {
  auto* from = dynamic_cast<CDBAssetTable*>(source);
  if (!from || !plan_) return kDbNotOpen;
  if (const int rc = from->ReadColumns(rec, asset_column::kAllColumns, 0); rc != kDbOk) return rc;
  CDBTableBase* folders = Catalogued(S::kFolder);
  CDBTableBase* fileTypes = Catalogued(S::kFileType);
  CDBTableBase* items = Catalogued(S::kLookupListItem);
  if (!folders || !fileTypes || !items) return kDbNoTable;
  rec.folderId = std::max<std::int64_t>(folders->RemappedID(rec.folderId), 0);
  rec.fileTypeId = std::max<std::int64_t>(fileTypes->RemappedID(rec.fileTypeId), 0);
  rec.imageType = std::max<std::int64_t>(items->RemappedID(rec.imageType), 0);
  if (rec.imageType == 0)
    if (const int rc = GetImageTypeItem(rec.name, rec.imageType); rc != kDbOk) return rc;
  return kDbOk;
}

int CDBAssetTable::ImportRelatedRows(std::int64_t sourceId, std::int64_t assetId, bool replace) {
  CDBTableBase* items = Catalogued(S::kLookupListItem);
  CDBLookupValueItemTable* values = ValueItems();
  if (!items || !values) return kDbNoTable;
  // Side rows: the source's row of the asset, with its list-item IDs translated.
  for (ImportPlan::Side& side : plan_->sides) {
    bool found = false;
    if (const int rc = side.from->FindByID(sourceId, found, true); rc != kDbOk) return rc;
    if (!found) continue;
    if (replace) {
      bool ours = false;
      if (const int rc = side.to->FindByID(assetId, ours, false); rc != kDbOk) return rc;
      if (ours)
        if (const int rc = side.to->DeleteByID(assetId); rc != kDbOk) return rc;
    }
    int rc = side.to->AppendCopy(side.from);
    if (rc == kDbOk) rc = side.to->SetInt64(kIdColumn, assetId);
    for (const std::string& column : side.itemColumns)
      if (rc == kDbOk)
        rc = side.to->SetInt64(
            column, std::max<std::int64_t>(items->RemappedID(side.to->GetInt64(column)), 0));
    if (rc == kDbOk) rc = side.to->WriteRecord();
    if (const int urc = side.to->UnlockAll(rc); rc == kDbOk) rc = urc;
    if (rc != kDbOk) return rc;
  }
  // List values, field by field, item by item.
  std::vector<CDBLookupValueItemRec> rows;
  if (const int rc = plan_->sourceValues->GetRowsOfAsset(sourceId, rows); rc != kDbOk) return rc;
  std::map<std::int64_t, CDBIDVector> lists;
  for (const CDBLookupValueItemRec& row : rows) {
    auto field = plan_->listFields.find(row.fieldSetFieldId);
    const std::int64_t item = items->RemappedID(row.lookupItemId);
    if (field == plan_->listFields.end() || item <= 0) continue;
    lists[field->second].Add(item);
  }
  for (auto& [field, ids] : lists) {
    if (replace) {
      if (const int rc = values->ReplaceItems(assetId, field, ids); rc != kDbOk) return rc;
      continue;
    }
    for (std::int64_t item : ids.Ids()) {
      CDBLookupValueItemRec rec;
      rec.fieldSetFieldId = field;
      rec.assetId = assetId;
      rec.lookupItemId = item;
      if (const int rc = values->AddRecord(rec); rc != kDbOk) return rc;
    }
  }
  return kDbOk;
}

void CDBAssetTable::NoteImportedForRescan(const CDBAssetRec& rec) {
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  if (!plan_ || (plan_->options & 4) == 0 || rec.imageType <= 0 || !folders) return;
  if (folders->IsOnLocalRoot(rec.folderId)) RescanList().Add(rec.id);
}

int CDBAssetTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  newId = 0;
  CDBAssetRec rec;
  if (const int rc = ReadImportRow(source, rec); rc != kDbOk) return rc;
  const std::int64_t sourceId = rec.id;
  rec.id = 0;
  rec.columnMask = asset_column::kAllColumns;
  if (const int rc = AddRecord(rec); rc != kDbOk) return rc;
  newId = rec.id;
  if (const int rc = ImportRelatedRows(sourceId, newId, false); rc != kDbOk) return rc;
  NoteImportedForRescan(rec);
  return kDbOk;
}

int CDBAssetTable::ImportUpdate(CDBTableBase* source, std::int64_t existingId) {
  // The links come back with the import of the link table.
  if (auto* links = static_cast<CDBJoinCategoryAssetTable*>(Catalogued(S::kJoinCategoryAsset))) {
    const int rc = links->DeleteByAsset(existingId);
    if (rc != kDbOk && rc != kDbNotFound) return rc;
  }
  CDBAssetRec rec;
  if (const int rc = ReadImportRow(source, rec); rc != kDbOk) return rc;
  const std::int64_t sourceId = rec.id;
  const std::int64_t folder = rec.folderId;
  rec.id = existingId;
  rec.columnMask = kUpdateColumns;
  if (const int rc = UpdateRecord(rec); rc != kDbOk) return rc;
  if (const int rc = SetAssetFolder(existingId, folder); rc != kDbOk) return rc;
  if (const int rc = ImportRelatedRows(sourceId, existingId, true); rc != kDbOk) return rc;
  rec.folderId = folder;
  NoteImportedForRescan(rec);
  return kDbOk;
}

// ---------------------------------------------------------------- roots

int CDBFolderRootTable::Import(CDBTableBase* source, int options,
                               const CDBFolderRootRec* replacement, QueueProgress* progress) {
  if (CDBTableBase* folders = Catalogued(S::kFolder)) folders->ClearRemap();
  replacement_ = replacement;
  replacementId_ = 0;
  const int rc = ImportFromTable(source, options, progress);
  replacement_ = nullptr;
  replacementId_ = 0;
  return rc;
}

int CDBFolderRootTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  // Compared in code, never pasted into an expression: a root name is the source
  // catalog's text, whatever it holds.
  const std::string name = source->GetString("NAME");
  const std::string type = source->GetString("ROOT_TYPE");
  return ForEachWhere("", [&] {
    if (GetString("NAME") == name && GetString("ROOT_TYPE") == type) {
      matchedId = GetInt64(kIdColumn);
      return false;
    }
    return true;
  });
}

int CDBFolderRootTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  newId = 0;
  if (!replacement_) return AppendFromRecord(source, newId);
  // The replacement is added once; every further root without a match maps onto it.
  if (replacementId_ == 0) {
    CDBFolderRootRec rec = *replacement_;
    int rc = AddRecord(rec);
    if (rc == kDbExists) rc = FindByName(rec.name, rec.id);
    if (rc != kDbOk) return rc;
    replacementId_ = rec.id;
  }
  newId = replacementId_;
  return kDbOk;
}

// ---------------------------------------------------------------- folders

int CDBFolderTable::ImportMerge(CDBTableBase* source, int, const std::string& myDocuments,
                                const std::string& desktop, QueueProgress* progress) {
  auto* from = dynamic_cast<CDBFolderTable*>(source);
  CDBTableBase* roots = Catalogued(S::kFolderRoot);
  if (!from || !from->IsOpen() || !roots) return kDbNotOpen;
  if (progress && !progress->SetTextAndStep(TextWithName(kTextImportingTable, TableName()), 1))
    return kDbCancelled;
  // The exporting user's special folders, as the copy's "ExportInfo.ini" names them.
  ExportInfo info;
  ReadExportInfo(from->Core()->GetFolder(), info);
  auto sourceFolder = [&](const std::string& path) -> std::int64_t {
    if (path.empty()) return 0;
    bool created = false;
    std::int64_t id = 0;
    return from->FindByFullPath(path, false, false, created, id, nullptr) == kDbOk ? id : 0;
  };
  const std::int64_t theirDocuments = sourceFolder(info.myDocuments);
  const std::int64_t theirDesktop = sourceFolder(info.desktop);
  // This user's, made (with their placeholders) when first needed: by then the roots and
  // parents they lie under have come across.
  auto* assets = static_cast<CDBAssetTable*>(Catalogued(S::kAsset));
  auto localFolder = [&](const std::string& path) -> std::int64_t {
    if (path.empty()) return 0;
    bool created = false;
    std::int64_t id = 0;
    return FindByFullPath(path, true, false, created, id, assets) == kDbOk ? id : 0;
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> rootPairs;
  roots->ForEachRemap([&](std::int64_t from, std::int64_t to) {
    if (to > 0) rootPairs.emplace_back(from, to);
  });
  for (const auto& [oldRoot, newRoot] : rootPairs) {
    std::int64_t top = 0;
    if (from->SeekParent(oldRoot, top) != kDbOk) continue;  // a root without folders
    CDBIDVector tree;
    if (const int rc = from->GetChildren(top, tree); rc != kDbOk) return rc;
    for (std::int64_t oldId : tree.Ids()) {
      CDBFolderRec rec;
      rec.id = oldId;
      if (const int rc = from->ReadByID(rec); rc != kDbOk) return rc;
      const std::int64_t newParent = rec.parentId != 0 ? RemappedID(rec.parentId) : 0;
      // A folder below one left out, or named so that its path would lead elsewhere, is
      // left out with everything below it (the tree comes parents first).
      if (rec.parentId != 0 && (newParent <= 0 || !folder_path::IsOneStoredName(rec.name))) {
        SetRemappedID(oldId, -1);
        continue;
      }
      std::int64_t match = 0;
      if (newParent > 0) {
        if (const int rc = FindChild(newParent, rec.name, match); rc != kDbOk) return rc;
      } else {
        const int rc = SeekParent(newRoot, match);
        if (rc != kDbOk && rc != kDbNotFound) return rc;
      }
      if (oldId == theirDocuments && oldId != 0) {
        if (const std::int64_t mine = localFolder(myDocuments)) match = mine;
      } else if (oldId == theirDesktop && oldId != 0) {
        if (const std::int64_t mine = localFolder(desktop)) match = mine;
      }
      if (match == 0) {
        CDBFolderRec made = rec;
        made.id = 0;
        made.rootId = newRoot;
        made.parentId = newParent;
        const int rc = newParent > 0 ? AddRecord(newParent, made) : AddRootFolder(newRoot, made.id);
        if (rc != kDbOk) return rc;
        match = made.id;
      }
      if (RemappedID(oldId) <= 0) SetRemappedID(oldId, match);
    }
  }
  return kDbOk;
}

}  // namespace catalog
