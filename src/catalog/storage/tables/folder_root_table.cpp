#include "catalog/storage/tables/folder_root_table.h"

#include <cstdio>
#include <mutex>

#include "catalog/storage/folder_path.h"
#include "catalog/storage/function_timer.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_name_lock.h"
#include "catalog/storage/tables/folder_table.h"
#include "platform/text_case.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kNameColumn = "NAME";
constexpr const char* kDiscColumn = "DISC_ID";
constexpr const char* kTypeColumn = "ROOT_TYPE";
constexpr const char* kSystemPathColumn = "SYS_PATH";
constexpr const char* kCatalogPathColumn = "DB_RT_PATH";

// A root's texts are paths and volume names the system gave: one that is not UTF-8 is kept
// in the escape form file names take, so a strict UTF-8 reader reads the table, and is read
// back byte for byte.
using folder_path::NativeFileName;
using folder_path::StoredFileName;

// Shared by every FolderRoot table object of the process: root names are tested and
// appended under it.
std::recursive_mutex& FolderRootTableLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

bool IsRemovableRootType(std::string_view rootType) {
  return platform::EqualsNoCase(rootType, kRootTypeRemovable) ||
         platform::EqualsNoCase(rootType, kRootTypePhotoDisc);
}

xbase::FieldList CDBFolderRootTable::Columns() {
  return {
      {kNameColumn, xbase::kTypeText, kNameWidth}, {kDiscColumn, xbase::kTypeText, 255},
      {kTypeColumn, xbase::kTypeText, 255},        {kSystemPathColumn, xbase::kTypeText, 520},
      {kCatalogPathColumn, xbase::kTypeText, 600},
  };
}

void CDBFolderRootTable::ReadCurrent(CDBFolderRootRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = NativeFileName(GetString(kNameColumn));
  rec.discId = NativeFileName(GetString(kDiscColumn));
  rec.rootType = GetString(kTypeColumn);
  rec.systemPath = NativeFileName(GetString(kSystemPathColumn));
  rec.catalogRootPath = NativeFileName(GetString(kCatalogPathColumn));
  GetDateTime(rec.ts);
}

int CDBFolderRootTable::ReadByID(CDBFolderRootRec& rec) {
  return ReadLiveRow(rec.id, [&] { ReadCurrent(rec); });
}

int CDBFolderRootTable::FindNameUnlocked(std::string_view name, std::int64_t& rootId) {
  rootId = 0;
  char filter[128];
  std::snprintf(filter, sizeof filter, "(%s == PADR(%%s,%d)) .AND. .NOT. DELETED()", kNameColumn,
                kNameWidth);
  // The name is a literal of the expression whatever it holds, compared whole and with its
  // case: roots are paths, and Linux paths keep their case.
  std::string expression = filter;
  expression.replace(expression.find("%s"), 2, QuoteXBaseString(StoredFileName(name)));
  const int rc = ForEachWhere(expression, [&] {
    rootId = GetInt64(kIdColumn);
    return false;
  });
  // An engine failure is reported as such: taken for "not found", it would let a second
  // root of the name in.
  if (rc != kDbOk) return rc;
  return rootId != 0 ? kDbOk : kDbNotFound;
}

int CDBFolderRootTable::FindByName(std::string_view name, std::int64_t& rootId) {
  return FindNameUnlocked(name, rootId);
}

bool CDBFolderRootTable::IsLocal(std::int64_t rootId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return false;
  t->Top();
  if (t->SelectTag(kIdTag) != 0 || t->Seek(double(rootId)) != 0) return false;
  return GetString(kTypeColumn) == kRootTypeLocal;
}

int CDBFolderRootTable::FindRootMatch(std::string_view name, const char* discId,
                                      const char* rootType, bool& match, bool& nameTaken,
                                      std::int64_t& rootId) {
  match = nameTaken = false;
  return ForEachWhere("", [&] {
    if (discId && rootType &&
        platform::EqualsNoCase(NativeFileName(GetString(kDiscColumn)), discId) &&
        platform::EqualsNoCase(GetString(kTypeColumn), rootType)) {
      match = true;
      rootId = GetInt64(kIdColumn);
      return false;
    }
    if (NativeFileName(GetString(kNameColumn)) == name) nameTaken = true;
    return true;
  });
}

int CDBFolderRootTable::GetRootList(foundation::CollectionClass<CDBFolderRootRec>* out,
                                    bool removableOnly) {
  if (!out) return kDbInvalidArg;
  auto walk = [&](const std::function<bool()>& each) {
    return ForEachWhere("", [&] {
      return (removableOnly && !IsRemovableRootType(GetString(kTypeColumn))) || each();
    });
  };
  return CollectRows(
      walk, *out, [this](CDBFolderRootRec& rec) { ReadCurrent(rec); }, true);
}

int CDBFolderRootTable::WriteColumns(const CDBFolderRootRec& rec) {
  const std::string name = StoredFileName(rec.name);
  if (name.size() > std::size_t(kNameWidth)) return kDbFieldTooWide;
  int rc = SetString(kNameColumn, name);
  if (rc == kDbOk) rc = SetString(kDiscColumn, StoredFileName(rec.discId));
  if (rc == kDbOk) rc = SetString(kTypeColumn, rec.rootType);
  if (rc == kDbOk) rc = SetString(kSystemPathColumn, StoredFileName(rec.systemPath));
  if (rc == kDbOk) rc = SetString(kCatalogPathColumn, StoredFileName(rec.catalogRootPath));
  return rc;
}

int CDBFolderRootTable::WriteNewRow(const CDBFolderRootRec& rec) {
  const int rc = WriteColumns(rec);
  return rc == kDbOk ? SetIdUnlessNumbered(kIdColumn, rec.id) : rc;
}

int CDBFolderRootTable::AddRecord(CDBFolderRootRec& rec) {
  if (!IsOpen()) return kDbNotOpen;
  if (StoredFileName(rec.name).size() > std::size_t(kNameWidth)) return kDbFieldTooWide;
  // Two connections adding one name must see each other's row: the test and the append
  // run under one hold.
  TableNameLock hold(FolderRootTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  {
    FunctionTimer timer(nullptr, "Duplicate Folder Root Name Check");
    std::int64_t existing = 0;
    const int found = FindNameUnlocked(rec.name, existing);
    if (found == kDbOk) return kDbExists;
    if (found != kDbNotFound) return found;
  }
  const int rc = AppendFilled([&] { return WriteNewRow(rec); });
  if (rc == kDbOk) {
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
  }
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

int CDBFolderRootTable::AddRecordWithRootFolder(CDBFolderTable* folders, CDBFolderRootRec* rec,
                                                std::int64_t* rootFolderId) {
  if (!folders || !rec || !rootFolderId) return kDbInvalidArg;
  if (const int rc = AddRecord(*rec); rc != kDbOk) return rc;
  const int rc = folders->AddRootFolder(rec->id, *rootFolderId);
  if (rc != kDbOk) {
    // A root without its root folder answers "not found" to every path below it.
    DeleteByID(rec->id);
    return rc;
  }
  return kDbOk;
}

int CDBFolderRootTable::AddRecordDirect(const CDBFolderRootRec& rec) {
  return AppendRow([&] { return WriteNewRow(rec); });
}

int CDBFolderRootTable::EditRecord(CDBFolderRootRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // A rename onto another root's name would leave two roots the name look-ups cannot tell
  // apart: the test and the write run under the name hold.
  TableNameLock hold(FolderRootTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  auto seek = [&] {
    int rc = t->SelectTag(kIdNdTag);
    if (rc == 0) rc = t->Seek(double(rec.id));
    if (const int m = MapResult(rc); m != kDbOk) return m;
    return rc == 0 ? kDbOk : kDbNotFound;
  };
  if (const int rc = seek(); rc != kDbOk) return rc;
  if (CompareDateTime(rec.ts) != 0) return kDbChanged;
  std::int64_t other = 0;
  const int found = FindNameUnlocked(rec.name, other);
  if (found == kDbOk && other != rec.id) return kDbExists;
  if (found != kDbOk && found != kDbNotFound) return found;
  if (const int rc = seek(); rc != kDbOk) return rc;
  int rc = WriteColumns(rec);
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk) GetDateTime(rec.ts);
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

}  // namespace catalog
