// Exports of the rows that belong to some assets: the tables that hang on assets (side
// tables, list values, category links, thumbnails) copied for a selection of assets, or for
// the assets of a backup under their new IDs, as table files or as an XML dump.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/table_dump_xml.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/temp_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/context.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kAssetColumn = "ASSET_ID";

// The relocated assets of a backup: old asset ID → new asset ID.
int RelocatedAssets(CDBTableBase* relocation, std::map<std::int64_t, std::int64_t>& out) {
  auto* table = dynamic_cast<CDBRelocationTable*>(relocation);
  if (!table || !table->IsOpen()) return kDbNoRelocation;
  return table->ReadNewAssetIDs(out);
}

const char* NameOr(const char* name, const std::string& own) {
  return name && *name ? name : own.c_str();
}

// The rows of `table` that belong to the backup's relocated assets (the relocation table's),
// under their new asset IDs, as a table file named `name` (the table's own name when none);
// `keep`, when given, leaves out more rows.
int ExportRelocatedRows(CDBTableBase& table, CDBTableBase* relocation, const std::string& folder,
                        const char* name, QueueProgress* progress,
                        const std::function<bool()>& keep = nullptr) {
  std::map<std::int64_t, std::int64_t> moved;
  if (const int rc = RelocatedAssets(relocation, moved); rc != kDbOk) return rc;
  const CDBTableBase::RowPick relocated = CDBTableBase::MapKeys(moved);
  auto pick = [&](std::int64_t assetId) -> std::optional<std::int64_t> {
    if (keep && !keep()) return std::nullopt;
    return relocated(assetId);
  };
  return table.ExportPickedRows(folder, NameOr(name, table.TableName()), kAssetColumn, pick,
                                progress);
}

}  // namespace

CDBTableBase::RowPick CDBTableBase::KeepKeys(const std::vector<std::int64_t>& keys) {
  if (keys.empty()) return [](std::int64_t key) { return std::optional<std::int64_t>(key); };
  auto wanted = std::make_shared<std::set<std::int64_t>>(keys.begin(), keys.end());
  return [wanted](std::int64_t key) -> std::optional<std::int64_t> {
    if (wanted->count(key)) return key;
    return std::nullopt;
  };
}

CDBTableBase::RowPick CDBTableBase::KeepOnlyKeys(std::set<std::int64_t> keys) {
  auto wanted = std::make_shared<std::set<std::int64_t>>(std::move(keys));
  return [wanted](std::int64_t key) -> std::optional<std::int64_t> {
    if (wanted->count(key)) return key;
    return std::nullopt;
  };
}

CDBTableBase::RowPick CDBTableBase::MapKeys(const std::map<std::int64_t, std::int64_t>& map) {
  auto held = std::make_shared<std::map<std::int64_t, std::int64_t>>(map);
  return [held](std::int64_t key) -> std::optional<std::int64_t> {
    auto it = held->find(key);
    if (it == held->end()) return std::nullopt;
    return it->second;
  };
}

int CDBTableBase::CreateTemporaryLike(const CDBTableBase& like, bool numbered) {
  xbase::Context* ctx = GetCodeBase();
  if (!ctx || !like.IsOpen()) return kDbNotOpen;
  const xbase::FieldList fields =
      numbered ? like.handle_->FieldInfos() : like.CopyColumns(std::string_view());
  const xbase::TagList tags = like.handle_->TagInfos();
  int rc = 0;
  xbase::Table* t = ctx->Create("", fields, tags, &rc);
  if (!t) return core_->CheckError(rc ? rc : -1);
  if (handle_) Close();
  handle_ = t;
  handleSerial_ = core_->ContextSerial();
  name_.clear();
  return BuildMaps();
}

int CDBTableBase::ExportPickedRows(const std::string& folder, const std::string& name,
                                   std::string_view keyColumn, const RowPick& pick,
                                   QueueProgress* progress) {
  if (!IsOpen()) return kDbNotOpen;
  if (!GetField(keyColumn)) return kDbInvalidArg;
  CDBTableBase copy(core_);
  int rc = copy.CreateTemporaryLike(*this, false);
  if (rc != kDbOk) return rc;
  int walk = ForEachWhere("", [&] {
    const std::int64_t key = GetInt64(keyColumn);
    const std::optional<std::int64_t> to = pick(key);
    if (!to) return true;
    rc = copy.AppendCopy(this);
    if (rc == kDbOk && *to != key) {
      rc = copy.SetInt64(keyColumn, *to);
      if (rc == kDbOk) rc = copy.WriteRecord();
    }
    return rc == kDbOk;
  });
  if (rc == kDbOk) rc = walk;
  const std::string target = name.empty() ? TableName() : name;
  if (rc == kDbOk) rc = copy.ExportTable(folder, target.c_str(), progress, false);
  const int closed = copy.Close();
  return rc != kDbOk ? rc : closed;
}

int CDBTableBase::ExportPickedRowsXml(xmlCatalog* catalog, std::string_view keyColumn,
                                      const RowPick& pick, int job, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  if (!catalog) return kDbInvalidArg;
  if (!GetField(keyColumn)) return kDbInvalidArg;
  if (!PostJobText(queue, job, kTextExportingXml, TableName())) return kDbCancelled;
  auto table = std::make_unique<xmlTable>(TableName());
  int rc = kDbOk;
  const int walk = ForEachWhere("", [&] {
    if (pick(GetInt64(keyColumn))) rc = DumpRecordXml(table.get(), nullptr, {});
    return rc == kDbOk;
  });
  if (rc == kDbOk) rc = walk;
  if (rc == kDbOk) catalog->AddTable(std::move(table));
  return rc;
}

// ---------------------------------------------------------------- the tables of assets

int CDBRelocationTable::ReadNewAssetIDs(std::map<std::int64_t, std::int64_t>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNoRelocation;
  if (const int m = MapResult(t->SelectTag("")); m != kDbOk) return m;
  int rc = 0;
  for (rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip(1)) {
    if (t->Deleted()) continue;
    const std::int64_t newId = GetInt64("NWASSET_ID");
    if (newId > 0) out.emplace(GetInt64(kAssetColumn), newId);
  }
  return rc == 0 || rc == xbase::kEof ? kDbOk : MapResult(rc);
}

int CDBFieldSetSideTable::ExportForAssets(const std::string& folder, const CDBIDVector& assetIds,
                                          const std::map<std::int64_t, std::int64_t>* idMap,
                                          QueueProgress* progress) {
  RowPick keep = KeepKeys(assetIds.Ids());
  if (!idMap) return ExportPickedRows(folder, "", kAssetColumn, keep, progress);
  // An asset the map does not hold keeps its row with no asset (0), as the copy has no
  // counterpart for it.
  auto pick = [keep, idMap](std::int64_t id) -> std::optional<std::int64_t> {
    if (!keep(id)) return std::nullopt;
    auto it = idMap->find(id);
    return it == idMap->end() ? 0 : it->second;
  };
  return ExportPickedRows(folder, "", kAssetColumn, pick, progress);
}

int CDBLookupValueItemTable::ExportForAssets(const std::string& folder, const CDBIDVector& assetIds,
                                             QueueProgress* progress) {
  return ExportPickedRows(folder, "", kAssetColumn, KeepKeys(assetIds.Ids()), progress);
}

int CDBLookupValueItemTable::ExportCopy(const std::string& folder, const char* name,
                                        QueueProgress* progress) {
  return ExportTable(folder, name, progress, false);
}

int CDBLookupValueItemTable::ExportRelocated(const std::string& folder, int, const char* name,
                                             QueueProgress* progress) {
  return ExportRelocatedRows(*this, Catalogued(TableSlot::kRelocation), folder, name, progress);
}

int CDBLookupValueItemTable::ExportXmlForAssets(xmlCatalog* catalog, const CDBIDVector& assetIds,
                                                int job, QueryResultQueue* queue) {
  return ExportPickedRowsXml(catalog, kAssetColumn, KeepKeys(assetIds.Ids()), job, queue);
}

int CDBJoinCategoryAssetTable::ExportForAssets(const std::string& folder,
                                               const CDBIDVector& assetIds,
                                               QueueProgress* progress) {
  return ExportPickedRows(folder, "", kAssetColumn, KeepKeys(assetIds.Ids()), progress);
}

int CDBJoinCategoryAssetTable::ExportCopy(const std::string& folder, const char* name,
                                          QueueProgress* progress) {
  return ExportTable(folder, name, progress, false);
}

int CDBJoinCategoryAssetTable::ExportRelocated(const std::string& folder, int,
                                               std::int64_t excludedRootId, const char* name,
                                               QueueProgress* progress) {
  CDBTableBase* categories = Catalogued(TableSlot::kCategory);
  if (!categories || !categories->IsOpen()) return kDbNoRelocation;
  // The tree of each live category, read before the walk: a link whose category is gone or
  // lies in the left-out tree has nowhere to point in the backup.
  std::map<std::int64_t, std::int64_t> treeOf;
  if (excludedRootId != 0) {
    const int rc = categories->ForEachWhere("", [&] {
      treeOf[categories->GetInt64("CAT_ID")] = categories->GetInt64("CAT_ROOTID");
      return true;
    });
    if (rc != kDbOk) return rc;
  }
  return ExportRelocatedRows(*this, Catalogued(TableSlot::kRelocation), folder, name, progress,
                             [&] {
                               if (excludedRootId == 0) return true;
                               auto it = treeOf.find(GetInt64("CAT_ID"));
                               return it != treeOf.end() && it->second != excludedRootId;
                             });
}

int CDBJoinCategoryAssetTable::ExportXmlForAssets(xmlCatalog* catalog, const CDBIDVector& assetIds,
                                                  int job, QueryResultQueue* queue) {
  return ExportPickedRowsXml(catalog, kAssetColumn, KeepKeys(assetIds.Ids()), job, queue);
}

int CDBThumbTable::ExportForAssets(const std::string& folder, const CDBIDVector& assetIds,
                                   QueueProgress* progress) {
  return ExportPickedRows(folder, "", kAssetColumn, KeepKeys(assetIds.Ids()), progress);
}

int CDBThumbTable::ExportRelocated(const std::string& folder, int, const char* name,
                                   QueueProgress* progress) {
  return ExportRelocatedRows(*this, Catalogued(TableSlot::kRelocation), folder, name, progress);
}

}  // namespace catalog
