// Assets, folders and roots in XML dumps of part of a catalog. A dump carries a folder's
// path beside its ID, so tables made back from it rebuild the folder tree from the paths
// (ancestors included) and translate every asset's folder into the new tree; the roots go
// first and bring a root folder each.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_dump_xml.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "xbase/codes.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {
namespace {

using S = TableSlot;
constexpr const char* kFolderColumn = "FOLDER_ID";
constexpr const char* kRootColumn = "FOLD_RT_ID";
constexpr const char* kPathField = "PATH";
constexpr const char* kAssetColumn = "ASSET_ID";

std::string Trimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The trimmed text of a record's field; empty when the record has none.
std::string FieldText(const xmlRecord& record, std::string_view name) {
  for (const xmlField* f : record.Fields())
    if (f->GetName() == name) return Trimmed(f->GetValue());
  return {};
}

// An ID as a dump writes it (an engine number, "12" or "12.000"); 0 for anything that is
// no whole ID a catalog can hold.
std::int64_t IdFromText(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  if (!std::isfinite(v) || v < 1 || v > 9.0e15) return 0;
  return std::llround(v);
}

// The folder of a table file path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- exports

int CDBAssetTable::ExportSelection(xmlCatalog* doc, int idKind, const std::int64_t* ids, int count,
                                   int step, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  if (!doc) return kDbInvalidArg;
  if (!PostJobText(queue, step, kTextExportingXml, TableName())) return kDbCancelled;
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  CDBTableBase* values = Catalogued(S::kLookupValueItem);
  CDBTableBase* links = Catalogued(S::kJoinCategoryAsset);
  if (!folders || !values || !links || !Core()->GetCatalog()) return kDbNoTable;
  std::set<std::int64_t> keys;
  bool all = false;
  if (const int rc = SelectionKeys(idKind, ids, count, keys, all); rc != kDbOk) return rc;
  const char* keyColumn = idKind == 1 ? kIdColumn : kFolderColumn;
  auto table = std::make_unique<xmlTable>(TableName());
  std::set<std::int64_t> assetIds, folderIds;
  int rc = kDbOk;
  const int walk = ForEachWhere("", [&] {
    if (!all && !keys.count(GetInt64(keyColumn))) return true;
    rc = DumpRecordXml(table.get(), nullptr, {});
    assetIds.insert(GetInt64(kIdColumn));
    folderIds.insert(GetInt64(kFolderColumn));
    return rc == kDbOk;
  });
  if (rc == kDbOk) rc = walk;
  if (rc != kDbOk) return rc;
  doc->AddTable(std::move(table));
  // Only the rows of the assets written: none when the selection met no asset.
  const RowPick ofAssets = KeepOnlyKeys(assetIds);
  if (const int r = values->ExportPickedRowsXml(doc, kAssetColumn, ofAssets, step + 1, queue);
      r != kDbOk)
    return r;
  if (const int r = links->ExportPickedRowsXml(doc, kAssetColumn, ofAssets, step + 2, queue);
      r != kDbOk)
    return r;
  return folders->ExportXmlSubset(doc, folderIds, step + 3, queue);
}

int CDBFolderTable::ExportXmlSubset(xmlCatalog* doc, const std::set<std::int64_t>& folderIds,
                                    int step, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  if (!doc) return kDbInvalidArg;
  if (!PostJobText(queue, step, kTextExportingXml, TableName())) return kDbCancelled;
  auto* roots = static_cast<CDBFolderRootTable*>(Catalogued(S::kFolderRoot));
  if (!roots) return kDbNoTable;
  if (folderIds.empty()) return kDbInvalidArg;
  auto table = std::make_unique<xmlTable>(TableName());
  std::set<std::int64_t> rootIds;
  for (std::int64_t id : folderIds) {
    // The path is what finds the folder again in another tree; its ID there is new.
    std::string path;
    if (const int rc = BuildPath(id, path); rc != kDbOk) return rc;
    if (const int rc = SeekLive(id); rc != kDbOk) return rc;
    rootIds.insert(GetInt64(kRootColumn));
    if (const int rc = DumpRecordXml(table.get(), kPathField, path); rc != kDbOk) return rc;
  }
  doc->AddTable(std::move(table));
  return roots->ExportXmlSubset(doc, rootIds, step, queue);
}

int CDBFolderRootTable::ExportXmlSubset(xmlCatalog* doc, const std::set<std::int64_t>& rootIds,
                                        int step, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  if (!doc) return kDbInvalidArg;
  if (rootIds.empty()) return kDbInvalidArg;
  return ExportPickedRowsXml(doc, kIdColumn, KeepOnlyKeys(rootIds), step, queue);
}

// ---------------------------------------------------------------- imports

int CDBFolderRootTable::ImportXml(const std::string& path, const std::vector<xmlRecord*>& records,
                                  int job, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  CDBFolderRootTable into(Core());
  int rc = into.CreateSchema(path, 0);
  if (rc == kDbOk) rc = into.OpenTable(path, false);
  if (rc != kDbOk) return rc;
  if (!PostJobText(queue, job, kTextImportingXml, TableName())) return kDbCancelled;
  // The roots' root folders go into a new Folder file beside the new roots, where the
  // Folder table's import then finds them.
  CDBFolderTable folders(Core());
  const std::string folderPath = FolderOf(path) + CDBFolderTable::kName;
  rc = folders.CreateSchema(folderPath, 0);
  if (rc == kDbOk) rc = folders.OpenNamed(folderPath);
  if (rc != kDbOk) return rc;
  ClearRemap();
  for (const xmlRecord* record : records) {
    if (!record) continue;
    CDBFolderRootRec rec;
    // A dump holds the columns as stored: the texts are taken back to what they stand for.
    rec.name = folder_path::NativeFileName(FieldText(*record, "NAME"));
    rec.discId = folder_path::NativeFileName(FieldText(*record, "DISC_ID"));
    rec.rootType = FieldText(*record, "ROOT_TYPE");
    rec.systemPath = folder_path::NativeFileName(FieldText(*record, "SYS_PATH"));
    rec.catalogRootPath = folder_path::NativeFileName(FieldText(*record, "DB_RT_PATH"));
    std::int64_t top = 0;
    rc = into.AddRecordWithRootFolder(&folders, &rec, &top);
    if (rc != kDbOk) break;
    // A row without a usable old ID has nothing that could point at it.
    if (const std::int64_t old = IdFromText(FieldText(*record, kIdColumn)); old > 0)
      SetRemappedID(old, rec.id);
  }
  const int closed = folders.Close();
  const int closedRoots = into.Close();
  if (rc != kDbOk) return rc;
  return closed != kDbOk ? closed : closedRoots;
}

int CDBFolderTable::ImportXml(const std::string& path, const std::vector<xmlRecord*>& records,
                              int job, QueryResultQueue* queue) {
  if (!IsOpen()) return kDbNotOpen;
  CDBTableBase* roots = Catalogued(S::kFolderRoot);
  if (!roots) return kDbNoTable;
  CDBFolderTable into(Core());
  if (const int rc = into.OpenNamed(path); rc != kDbOk) return rc;
  if (!PostJobText(queue, job, kTextImportingXml, TableName())) return kDbCancelled;
  ClearRemap();
  int rc = kDbOk;
  for (const xmlRecord* record : records) {
    if (!record) continue;
    const std::int64_t oldRoot = IdFromText(FieldText(*record, kRootColumn));
    const std::int64_t oldId = IdFromText(FieldText(*record, kIdColumn));
    const std::int64_t newRoot = std::max<std::int64_t>(roots->RemappedID(oldRoot), 0);
    bool created = false;
    std::int64_t folder = 0;
    // Found or made by path: the ancestors a dump leaves out are made on the way.
    rc = into.FindByPath(newRoot, FieldText(*record, kPathField), true, false, created, folder,
                         nullptr);
    if (rc != kDbOk) break;
    if (oldId > 0) SetRemappedID(oldId, folder);
  }
  const int closed = into.Close();
  return rc != kDbOk ? rc : closed;
}

int CDBAssetTable::ImportXml(const std::string& path, const std::vector<xmlRecord*>& records,
                             int job, QueryResultQueue* queue) {
  // The assets' folders are those of the Folder file beside the new Asset file: without it
  // the translated folder IDs would point nowhere.
  CDBFolderTable folders(Core());
  if (const int rc = folders.OpenNamed(FolderOf(path) + CDBFolderTable::kName); rc != kDbOk)
    return rc;
  const int rc = CDBTableBase::ImportXml(path, records, job, queue);
  const int closed = folders.Close();
  return rc != kDbOk ? rc : closed;
}

int CDBAssetTable::AppendFromXml(xmlRecord* record, xbase::Table* target) {
  if (const int rc = CDBTableBase::AppendFromXml(record, target); rc != kDbOk) return rc;
  xbase::Field* folder = target->GetField(kFolderColumn);
  if (!folder || !target->GetField("FILE_TP_ID") || !target->GetField(kIdColumn))
    return Core()->CheckError(xbase::kErrFieldName);
  CDBTableBase* folders = Catalogued(S::kFolder);
  if (!folders) return kDbNoTable;
  const double old = folder->AsDouble();
  const std::int64_t oldId = std::isfinite(old) && std::fabs(old) < 9.0e15 ? std::llround(old) : 0;
  // A folder the dump did not bring (or one it left out) maps to none.
  const std::int64_t newId = std::max<std::int64_t>(folders->RemappedID(oldId), 0);
  if (const int m = MapResult(folder->AssignDouble(double(newId))); m != kDbOk) return m;
  return MapResult(target->Write());
}

}  // namespace catalog
