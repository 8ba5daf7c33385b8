// The assets of a backup under their new locations: a second catalog whose assets, folders
// and roots describe the files as they will lie in the backup. Each backed-up asset has a
// relocation row whose TARGET_LOC names its new place as
//   <NAME,DISC_ID,ROOT_TYPE,DB_RT_PATH>:\dir\sub\file
// The four root values are escaped ('%', ',', '<' and '>' as "%XX"), so a disc label that
// holds a comma stays one value.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/relocation.h"
#include "catalog/storage/tables/temp_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/table.h"

namespace catalog {
namespace {

using S = TableSlot;

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

bool IsDescriptorSpecial(char c) {
  return c == '%' || c == ',' || c == '<' || c == '>';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One relocation row as the walks need it.
struct Relocation {
  std::int64_t recno = 0;
  std::int64_t assetId = 0;
  std::int64_t folderId = 0;
  std::string target;
};

int ReadRelocations(CDBRelocationTable& table, std::vector<Relocation>& out) {
  xbase::Table* t = table.GetDataHandle();
  if (!t) return kDbNoRelocation;
  int rc = t->SelectTag("ASS_ID_TAG");
  if (rc == xbase::kNoTag) return kDbNoTag;
  if (const int m = table.MapResult(rc); m != kDbOk) return m;
  for (rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip(1)) {
    if (t->Deleted()) continue;
    Relocation r;
    r.recno = t->RecNo();
    r.assetId = table.GetInt64("ASSET_ID");
    r.folderId = table.GetInt64("FOLDER_ID");
    r.target = table.GetString("TARGET_LOC");
    out.push_back(std::move(r));
  }
  return rc == 0 || rc == xbase::kEof ? kDbOk : table.MapResult(rc);
}

// Writes one column of relocation row `recno`.
int WriteRelocation(CDBRelocationTable& table, std::int64_t recno, const char* column,
                    std::int64_t value) {
  xbase::Table* t = table.GetDataHandle();
  if (!t) return kDbNoRelocation;
  if (const int m = table.MapResult(t->Go(recno)); m != kDbOk) return m;
  if (const int rc = table.SetInt64(column, value); rc != kDbOk) return rc;
  return table.WriteRecord();
}

}  // namespace

// ---------------------------------------------------------------- the location text

int FindLast(std::string_view text, const char* part) {
  if (!part) return -1;
  const std::size_t at = text.rfind(part);
  return at == std::string_view::npos ? -1 : int(at);
}

std::string EscapeDescriptorValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (IsDescriptorSpecial(c)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", unsigned(static_cast<unsigned char>(c)));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeDescriptorValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      const int hi = HexValue(value[i + 1]), lo = HexValue(value[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

std::string BuildRootDescriptor(const CDBFolderRootRec& root) {
  return "<" + EscapeDescriptorValue(root.name) + "," + EscapeDescriptorValue(root.discId) + "," +
         EscapeDescriptorValue(root.rootType) + "," + EscapeDescriptorValue(root.catalogRootPath) +
         ">";
}

std::string BuildTargetLocation(const CDBFolderRootRec& root, std::string_view storedFolderPath,
                                std::string_view fileName) {
  std::string dir(storedFolderPath);
  if (dir.empty() || dir.front() != '\\') dir.insert(dir.begin(), '\\');
  if (dir.back() != '\\') dir += '\\';
  return BuildRootDescriptor(root) + ":" + dir + std::string(fileName);
}

int SplitTargetLocation(std::string_view location, std::string& descriptor, std::string& folder,
                        std::string& fileName) {
  const std::string text = Trim(location);
  // The descriptor's own '>' is escaped inside it, so the first ">:\" ends it even when a
  // folder of the path ends with a colon; a text without one splits at the last ":\".
  int colon = -1;
  if (!text.empty() && text.front() == '<') {
    const std::size_t end = text.find(">:\\");
    if (end != std::string::npos) colon = int(end) + 1;
  }
  if (colon < 0) colon = FindLast(text, ":\\");
  if (colon < 0) return kDbNotFullPath;
  const int slash = FindLast(text, "\\");
  if (slash < colon) return kDbNotFullPath;
  descriptor = text.substr(0, std::size_t(colon));
  folder = text.substr(std::size_t(colon) + 1, std::size_t(slash - colon));
  fileName = text.substr(std::size_t(slash) + 1);
  return kDbOk;
}

int ParseRootDescriptor(std::string_view descriptor, CDBFolderRootRec& rec) {
  const std::string text = Trim(descriptor);
  if (text.size() < 2 || text.front() != '<' || text.back() != '>') return kDbNotFullPath;
  std::vector<std::string> values;
  std::string current;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ',') {
      values.push_back(UnescapeDescriptorValue(current));
      current.clear();
    } else {
      current += text[i];
    }
  }
  values.push_back(UnescapeDescriptorValue(current));
  values.resize(4);
  rec.name = values[0];
  rec.systemPath = values[0];
  rec.discId = values[1];
  rec.rootType = values[2];
  rec.catalogRootPath = values[3];
  return kDbOk;
}

// ---------------------------------------------------------------- folders of the new places

int CDBFolderTable::AddRootFromDescriptor(const std::string& descriptor, std::int64_t& rootId,
                                          CDBFolderTable* folders, CDBFolderRootTable* roots) {
  rootId = 0;
  if (!folders || !roots) return kDbInvalidArg;
  CDBFolderRootRec rec;
  if (const int rc = ParseRootDescriptor(descriptor, rec); rc != kDbOk) return rc;
  std::int64_t rootFolder = 0;
  if (const int rc = roots->AddRecordWithRootFolder(folders, &rec, &rootFolder); rc != kDbOk)
    return rc;
  rootId = rec.id;
  return kDbOk;
}

int CDBFolderTable::FindByDrivePath(const std::string& location, std::int64_t rootId, bool excluded,
                                    std::int64_t& folderId, CDBFolderTable* folders,
                                    CDBAssetTable* assets) {
  folderId = 0;
  if (!folders) return kDbInvalidArg;
  std::string descriptor, folder, file;
  if (const int rc = SplitTargetLocation(location, descriptor, folder, file); rc != kDbOk)
    return rc;
  bool created = false;
  return folders->FindByPath(rootId, folder + file, true, excluded, created, folderId, assets);
}

int CDBFolderTable::BuildRelocatedFolders(const std::string& target, int first,
                                          CDBAssetTable* newAssets, QueueProgress* progress) {
  auto* relocation = dynamic_cast<CDBRelocationTable*>(Catalogued(S::kRelocation));
  auto* catalogRoots = Catalogued(S::kFolderRoot);
  if (!relocation || !relocation->IsOpen() || !catalogRoots || !newAssets) return kDbNoTable;
  CDBFolderRootTable roots(Core());
  CDBFolderTable folders(Core());
  if (const int rc = roots.CreateTemporaryLike(*catalogRoots, true); rc != kDbOk) return rc;
  if (const int rc = folders.CreateTemporaryLike(*this, true); rc != kDbOk) return rc;
  if (xbase::Tag* tag = folders.GetTag("FR_PR_TAG")) tag->SetAcceptDuplicates(true);
  std::vector<Relocation> rows;
  if (const int rc = ReadRelocations(*relocation, rows); rc != kDbOk) return rc;
  std::map<std::string, std::int64_t> rootOf, folderOf;
  for (const Relocation& row : rows) {
    std::string descriptor, folder, file;
    if (const int rc = SplitTargetLocation(row.target, descriptor, folder, file); rc != kDbOk)
      return rc;
    std::int64_t& rootId = rootOf[descriptor];
    // A descriptor that cannot be added leaves its rows without a root: their folders are
    // then not found and the walk ends below.
    if (rootId == 0) AddRootFromDescriptor(descriptor, rootId, &folders, &roots);
    if (const int rc = WriteRelocation(*relocation, row.recno, "FOLD_RT_ID", rootId); rc != kDbOk)
      return rc;
    const std::string directory = descriptor + ":" + folder;
    std::int64_t& folderId = folderOf[directory];
    if (folderId == 0) {
      if (const int rc = FindByDrivePath(directory, rootId, false, folderId, &folders, nullptr);
          rc != kDbOk)
        return rc;
      CDBFolderRec parent;
      if (const int rc = folders.GetParent(folderId, parent); rc != kDbOk) return rc;
    }
    if (const int rc = WriteRelocation(*relocation, row.recno, "FOLDER_ID", folderId); rc != kDbOk)
      return rc;
  }
  // Each folder below a root shows in its parent as a placeholder asset of the new catalog.
  std::vector<CDBFolderRec> made;
  int rc = folders.ForEachWhere("", [&] {
    CDBFolderRec rec;
    folders.ReadCurrent(rec);
    if (rec.parentId != 0) made.push_back(rec);
    return true;
  });
  for (const CDBFolderRec& folder : made) {
    if (rc != kDbOk) break;
    rc = newAssets->AppendPlaceholder(folder.parentId, folder.name);
  }
  if (rc == kDbOk) rc = roots.ExportTableTo(target, first, "FolderRoot", progress, false);
  if (rc == kDbOk) rc = folders.ExportTableTo(target, first, "Folder", progress, false);
  return rc;
}

// ---------------------------------------------------------------- the assets

int CDBAssetTable::AppendPlaceholder(std::int64_t parentId, const std::string& name) {
  return AppendRow([&] {
    int rc = SetInt64("FOLDER_ID", parentId);
    if (rc == kDbOk) rc = SetInt64("FILE_TP_ID", CDBFolderTable::kFolderFileType);
    if (rc == kDbOk) rc = SetString("NAME", name);
    return rc;
  });
}

int CDBAssetTable::ExportRelocated(const std::string& target, int flags,
                                   std::int64_t excludedRootId, const char* fileName,
                                   QueueProgress* progress) {
  auto* relocation = dynamic_cast<CDBRelocationTable*>(Catalogued(S::kRelocation));
  if (!relocation || !relocation->IsOpen()) return kDbNoRelocation;
  auto* values = static_cast<CDBLookupValueItemTable*>(Catalogued(S::kLookupValueItem));
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(Catalogued(S::kJoinCategoryAsset));
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  if (!values || !links || !folders || !Catalogued(S::kJoinSyncDeviceAsset) ||
      !Catalogued(S::kFolderRoot))
    return kDbNoTable;
  CDBAssetTable fresh(Core());
  if (const int rc = fresh.CreateTemporaryLike(*this, true); rc != kDbOk) return rc;
  if (const int rc = folders->BuildRelocatedFolders(target, flags, &fresh, progress); rc != kDbOk)
    return rc;
  std::vector<Relocation> rows;
  if (const int rc = ReadRelocations(*relocation, rows); rc != kDbOk) return rc;
  std::map<std::int64_t, const Relocation*> byAsset;
  for (const Relocation& r : rows) byAsset.emplace(r.assetId, &r);
  std::map<std::int64_t, std::int64_t> moved;
  int rc = kDbOk;
  const int walk = ForEachWhere("", [&] {
    const std::int64_t oldId = GetInt64(kIdColumn);
    auto it = byAsset.find(oldId);
    if (it == byAsset.end()) return true;
    const Relocation& r = *it->second;
    std::string descriptor, folder, file;
    rc = SplitTargetLocation(r.target, descriptor, folder, file);
    if (rc == kDbOk) rc = fresh.AppendCopy(this);
    if (rc == kDbOk) {
      const std::int64_t newId = fresh.GetInt64(kIdColumn);
      moved.emplace(oldId, newId);
      rc = WriteRelocation(*relocation, r.recno, "NWASSET_ID", newId);
    }
    // The folder the folder walk wrote into the relocation row.
    if (rc == kDbOk) rc = fresh.SetInt64("FOLDER_ID", r.folderId);
    if (rc == kDbOk) rc = fresh.SetString("NAME", folder_path::StoredFileName(file));
    if (rc == kDbOk) rc = fresh.WriteRecord();
    if (rc == kDbOk) rc = fresh.UnlockAll(kDbOk);
    return rc == kDbOk;
  });
  if (rc == kDbOk) rc = walk;
  if (rc == kDbOk)
    rc = fresh.CopyToFolder(target, fileName && *fileName ? fileName : kName, progress);
  fresh.Close();
  // Only the rows of relocated assets follow them, under their new IDs.
  const RowPick relocated = MapKeys(moved);
  for (auto& [id, side] : sideTables_) {
    if (rc != kDbOk) break;
    if (side->IsOpen()) rc = side->ExportPickedRows(target, "", kIdColumn, relocated, progress);
  }
  if (rc == kDbOk) rc = values->ExportRelocated(target, flags, nullptr, progress);
  if (rc == kDbOk)
    rc = links->ExportRelocated(target, flags, (flags & 1) ? excludedRootId : 0, nullptr, progress);
  if (CDBCatalog* catalog = Core()->GetCatalog())
    for (const CDBThumbDefnRec& def : catalog->ThumbDefinitions()) {
      if (rc != kDbOk) break;
      if (CDBThumbTable* thumbs = catalog->GetThumbTable(def.id); thumbs && thumbs->IsOpen())
        rc = thumbs->ExportRelocated(target, flags, nullptr, progress);
    }
  return rc;
}

}  // namespace catalog
