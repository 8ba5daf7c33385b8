/*
 * Keeps folders as a tree of rows linked by parent ID, each row also carrying the ID of its root;
 * the top folder of a root has parent 0. Look-ups seek a row through an index tag and leave the
 * table standing on it, and the column getters then read that current row, so a seek in between
 * changes what they read. Paths are resolved downwards one child name at a time and built upwards
 * by following parents. Adding by name, editing and moving test for a name clash and write under
 * one name hold, while AddRootFolder and AddRecordDirect append without that test. Walks over
 * whole trees remember the IDs they met and give kDbDamaged when parents run in a circle.
 */
#include "catalog/storage/tables/folder_table.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

#include "catalog/storage/catalog.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/function_timer.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_name_lock.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "xbase/field.h"
#include "xbase/index.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kNameColumn = "NAME";
constexpr const char* kRootColumn = "FOLD_RT_ID";
// Zero marks the root folder of a root. The walks up the tree stop at it, and SeekParent looks for
// it.
constexpr const char* kParentColumn = "PRNT_ID";
constexpr const char* kTypeColumn = "FOLDR_TYPE";
constexpr const char* kExcludeColumn = "IS_EXCLUDE";
constexpr const char* kLastScanColumn = "LASTSCANDT";
constexpr const char* kAttrsColumn = "ATTRS";
// Zero means the folder has no share; DeleteTree removes the share definition behind any other
// value.
constexpr const char* kShareColumn = "SHDEFN_ID";
constexpr const char* kParentTag = "PRID_TAG";
constexpr const char* kRootParentTag = "FR_PR_TAG";

// Shared by every Folder table object of the process: folder names are tested and appended
// under it, and missing folders of a path are made under it.
std::recursive_mutex& FolderTableLock() {
  // The mutex is recursive because holds nest: FindByPath and FindByName keep theirs while
  // AddRecord takes another on the same thread. A plain mutex would deadlock there.
  static std::recursive_mutex lock;
  return lock;
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The name a folder row can hold: not empty, no separator (the stored form escapes it),
// not wider than the column.
int CheckStoredName(std::string_view name) {
  // A name made only of blanks counts as empty, because the look-ups drop blanks at the end before
  // they compare.
  if (TrimRight(name).empty()) return kDbInvalidArg;
  // The root folder's own name is let through although it holds the separator, so that EditRecord
  // can still change the other columns of a root folder.
  if (name.find(folder_path::kStoredSeparator) != std::string_view::npos &&
      name != folder_path::kRootFolderName)
    return kDbInvalidArg;
  if (name.size() > std::size_t(CDBFolderTable::kNameWidth)) return kDbFieldTooWide;
  return kDbOk;
}

}  // namespace

// ---------------------------------------------------------------- schema

xbase::FieldList CDBFolderTable::Columns() {
  return {
      {kNameColumn, xbase::kTypeText, kNameWidth}, {kRootColumn, xbase::kTypeDouble, 8},
      {kParentColumn, xbase::kTypeDouble, 8},      {kTypeColumn, xbase::kTypeInteger, 4},
      {kExcludeColumn, xbase::kTypeInteger, 4},    {kLastScanColumn, xbase::kTypeDateTime, 8},
      {kAttrsColumn, xbase::kTypeInteger, 4},      {kShareColumn, xbase::kTypeDouble, 8},
  };
}

xbase::TagList CDBFolderTable::OwnTags() {
  char expression[64];
  // Ten digits for each ID give a key of fixed width: root 7 and parent 12 make
  // "00000000070000000012". SeekParent formats its key the same way, so the two must change
  // together. The finished expression takes 46 characters and fits the buffer.
  std::snprintf(expression, sizeof expression, "STRZERO(%s, 10) + STRZERO(%s, 10)", kRootColumn,
                kParentColumn);
  // FR_IT_TAG has no filter and so covers deleted rows too. The other three leave deleted rows
  // out, which is why a walk along PRID_TAG meets live children only.
  return {{"FR_IT_TAG", kRootColumn, "", false, false},
          {kParentTag, kParentColumn, ".NOT. DELETED()", false, false},
          {"SHD_ND_TAG", kShareColumn, ".NOT. DELETED()", false, false},
          {kRootParentTag, expression, ".NOT. DELETED()", false, false}};
}

int CDBFolderTable::Open(bool) {
  return OpenNamed(kName);
}

int CDBFolderTable::OpenNamed(const std::string& path) {
  if (const int rc = OpenTable(path, false); rc != kDbOk) return rc;
  // Children of one parent share the root and parent key, so this tag has to take the same key
  // many times.
  if (xbase::Tag* tag = GetTag(kRootParentTag)) tag->SetAcceptDuplicates(true);
  return kDbOk;
}

// Refuses every call, whatever the arguments.
int CDBFolderTable::ExportXml(xmlCatalog*, int, QueryResultQueue*) {
  return kDbInvalidArg;
}

// ---------------------------------------------------------------- look-ups

int CDBFolderTable::SeekLive(std::int64_t folderId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kIdNdTag);
  if (rc == 0) rc = t->Seek(double(folderId));
  if (const int m = MapResult(rc); m != kDbOk) return m;
  return rc == 0 ? kDbOk : kDbNotFound;
}

// Finds the root folder of a root, not the parent of a folder: it seeks the row whose root is
// rootId and whose parent is 0. For root 7 the key is "0000000007" followed by ten zeros.
int CDBFolderTable::SeekParent(std::int64_t rootId, std::int64_t& folderId) {
  folderId = 0;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  char key[48];
  std::snprintf(key, sizeof key, "%010" PRId64 "%010d", rootId, 0);
  int rc = t->SelectTag(kRootParentTag);
  if (rc == 0) rc = t->Seek(std::string_view(key));
  if (const int m = MapResult(rc); m != kDbOk) return m;
  if (rc != 0) return kDbNotFound;
  folderId = GetInt64(kIdColumn);
  return kDbOk;
}

// Walks the live children of parentId and compares names, passing over the row whose ID is
// `except`. A missing name is no error: the result is kDbOk with folderId 0, so callers must test
// the ID as well as the code. On a hit the table stands on the found child.
int CDBFolderTable::FindChildExcept(std::int64_t parentId, std::string_view name,
                                    std::int64_t except, std::int64_t& folderId) {
  folderId = 0;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  // Blanks at the end of the wanted name do not count: "Trip  " finds "Trip".
  const std::string wanted = TrimRight(name);
  int rc = t->SelectTag(kParentTag);
  for (rc = rc == 0 ? t->Seek(double(parentId)) : rc; rc == 0; rc = t->SeekNext(double(parentId))) {
    if (GetInt64(kIdColumn) == except) continue;
    // Names keep their case: "Photos" and "photos" are two folders on Linux.
    if (StoredName() == wanted) {
      folderId = GetInt64(kIdColumn);
      return kDbOk;
    }
  }
  // Running past the last matching key, or off the end of the index, is the normal end of the
  // walk. Other codes are engine failures and must not pass for "no such child", or a second
  // folder of the name could be added.
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

int CDBFolderTable::FindChild(std::int64_t parentId, std::string_view name,
                              std::int64_t& folderId) {
  // Zero stands for "no folder" in these methods, so passing it as the exception leaves no child
  // out.
  return FindChildExcept(parentId, name, 0, folderId);
}

// Collects the IDs before anything is done with them. SeekNext goes on from the current position,
// so a caller that seeks other rows for each child could not do so inside this loop.
int CDBFolderTable::ChildIDs(std::int64_t parentId, std::vector<std::int64_t>& ids) {
  ids.clear();
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  for (rc = rc == 0 ? t->Seek(double(parentId)) : rc; rc == 0; rc = t->SeekNext(double(parentId)))
    ids.push_back(GetInt64(kIdColumn));
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

int CDBFolderTable::HasChildren(std::int64_t folderId, bool& has) {
  has = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  if (rc == 0) rc = t->Seek(double(folderId));
  // No child at all is an answer, not a failure, so it is taken out before MapResult sees the
  // code.
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  has = rc == 0;
  return kDbOk;
}

// Undoes the escape form WriteColumns stores, so names are compared and shown in the bytes they
// were given in.
std::string CDBFolderTable::StoredName() const {
  return folder_path::NativeFileName(GetString(kNameColumn));
}

// Reads whatever row is current; the caller must have sought it first.
void CDBFolderTable::ReadCurrent(CDBFolderRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.rootId = GetInt64(kRootColumn);
  rec.parentId = GetInt64(kParentColumn);
  rec.name = StoredName();
  rec.folderType = GetInt(kTypeColumn);
  rec.isExclude = std::uint8_t(GetInt(kExcludeColumn));
  rec.attrs = GetInt(kAttrsColumn);
  GetDateTime(rec.lastScan, kLastScanColumn);
  GetDateTime(rec.ts);
  rec.shareDefinitionId = GetInt64(kShareColumn);
}

int CDBFolderTable::ReadByID(CDBFolderRec& rec) {
  if (const int rc = SeekLive(rec.id); rc != kDbOk) return rc;
  ReadCurrent(rec);
  return kDbOk;
}

int CDBFolderTable::GetParent(std::int64_t folderId, CDBFolderRec& rec) {
  if (const int rc = SeekLive(folderId); rc != kDbOk) return rc;
  const std::int64_t parent = GetInt64(kParentColumn);
  // For a root folder the record comes back with ID 0 and kDbOk, its other fields untouched, so
  // callers must look at the ID before using the rest.
  rec.id = parent;
  if (parent == 0) return kDbOk;
  return ReadByID(rec);
}

bool CDBFolderTable::IsExcluded(std::int64_t folderId) {
  // A folder that cannot be found or read counts as not excluded.
  return SeekLive(folderId) == kDbOk && GetInt(kExcludeColumn) == kExcluded;
}

bool CDBFolderTable::IsOnLocalRoot(std::int64_t folderId) {
  xbase::Table* t = GetDataHandle();
  // This seeks kIdTag, as IsLocal does for roots, instead of the kIdNdTag that SeekLive uses. Any
  // failure, a missing root table included, answers false.
  if (!t || t->SelectTag(kIdTag) != 0 || t->Seek(double(folderId)) != 0) return false;
  auto* roots = static_cast<CDBFolderRootTable*>(Catalogued(TableSlot::kFolderRoot));
  return roots && roots->IsLocal(GetInt64(kRootColumn));
}

// Appends the folder's path, with a separator at both ends, to what `path` already holds. For
// "Rome" in "Trips" it starts with "\Rome\" and grows to "\Trips\Rome\"; the root folder then adds
// nothing. A failure on the way up clears `path`, the caller's earlier text included.
int CDBFolderTable::BuildPath(std::int64_t folderId, std::string& path) {
  CDBFolderRec rec;
  rec.id = folderId;
  if (const int rc = ReadByID(rec); rc != kDbOk) return rc;
  std::string below =
      rec.name == folder_path::kRootFolderName ? std::string("\\") : "\\" + rec.name + "\\";
  // A damaged file may chain parents in a circle: the walk stops at a folder seen before.
  std::set<std::int64_t> seen{folderId};
  // The step reads the parent from the row SeekLive just made current, so nothing in the body may
  // move the table after that seek.
  for (std::int64_t parent = rec.parentId; parent != 0; parent = GetInt64(kParentColumn)) {
    int rc = seen.insert(parent).second ? SeekLive(parent) : kDbDamaged;
    if (rc != kDbOk) {
      path.clear();
      return rc;
    }
    const std::string name = StoredName();
    if (name != folder_path::kRootFolderName) below = "\\" + name + below;
  }
  path += below;
  return kDbOk;
}

// ---------------------------------------------------------------- paths

int CDBFolderTable::FindByPath(std::int64_t rootId, std::string_view path, bool create,
                               bool excluded, bool& created, std::int64_t& folderId,
                               CDBAssetTable* assets) {
  created = false;
  folderId = 0;
  std::int64_t current = 0;
  if (const int rc = SeekParent(rootId, current); rc != kDbOk) return rc;
  std::optional<TableNameLock> hold;
  for (const std::string& part : folder_path::SplitStored(path)) {
    std::int64_t found = 0;
    if (const int rc = FindChild(current, part, found); rc != kDbOk) return rc;
    if (found == 0 && create) {
      // Another user may be making the same folder: look again under the hold, which then
      // stays until the walk ends.
      if (!hold) {
        hold.emplace(FolderTableLock(), *this);
        if (const int rc = hold->Result(); rc != kDbOk) return rc;
        if (const int rc = FindChild(current, part, found); rc != kDbOk) return rc;
      }
    }
    if (found != 0) {
      // Exclusion passes downwards: once a folder on the way is excluded, each folder made below
      // it is marked excluded too, even if the caller passed false.
      if (!excluded && IsExcluded(found)) excluded = true;
      created = false;
      current = found;
      continue;
    }
    if (!create) return kDbNotFound;
    CDBFolderRec rec;
    rec.rootId = rootId;
    rec.parentId = current;
    rec.isExclude = excluded ? kExcluded : kIncluded;
    rec.name = part;
    // AddRecordWithAsset fills rec.id, which becomes the parent of the next part.
    if (const int rc = AddRecordWithAsset(assets, current, rec); rc != kDbOk) return rc;
    created = true;
    current = rec.id;
  }
  if (hold) {
    if (const int rc = hold->Release(); rc != kDbOk) return rc;
  }
  folderId = current;
  return kDbOk;
}

// Takes a path as the system writes it, picks the root it belongs to and hands the rest to
// FindByPath. A path under none of the known roots gives kDbNotFound, even with `create`, since
// roots are not made here.
int CDBFolderTable::FindByFullPath(std::string_view path, bool create, bool excluded, bool& created,
                                   std::int64_t& folderId, CDBAssetTable* assets) {
  created = false;
  folderId = 0;
  if (path.empty()) return kDbInvalidArg;
  auto* roots = static_cast<CDBFolderRootTable*>(Catalogued(TableSlot::kFolderRoot));
  if (!roots) return kDbNoTable;
  std::vector<std::string> parts;
  if (!folder_path::SplitNative(path, parts)) return kDbInvalidArg;
  foundation::CollectionClass<CDBFolderRootRec> list;
  if (const int rc = roots->GetRootList(&list, false); rc != kDbOk) return rc;
  std::vector<std::string> names;
  std::vector<std::int64_t> ids;
  // The two lists are filled in step, so the index chosen among the names also picks the root's
  // ID.
  for (const CDBFolderRootRec* r = list.GetFirst(); r; r = list.GetNext()) {
    names.push_back(r->name);
    ids.push_back(r->id);
  }
  int index = -1;
  std::string stored;
  if (!folder_path::StoredFromNative(path, names, index, stored)) return kDbNotFound;
  return FindByPath(ids[std::size_t(index)], stored, create, excluded, created, folderId, assets);
}

// Finds or makes one child of a known parent. Unlike FindByPath it takes `excluded` as given,
// without looking at the parent's mark, and adds no asset for the folder.
int CDBFolderTable::FindByName(std::int64_t rootId, std::int64_t parentId, std::string_view name,
                               bool create, bool excluded, bool& created, std::int64_t& folderId) {
  created = false;
  folderId = 0;
  std::int64_t found = 0;
  if (const int rc = FindChild(parentId, name, found); rc != kDbOk) return rc;
  if (found == 0 && !create) return kDbNotFound;
  if (found == 0) {
    TableNameLock hold(FolderTableLock(), *this);
    if (const int rc = hold.Result(); rc != kDbOk) return rc;
    // Looks again now that the hold is taken: another process may have added the name since the
    // first look. Its folder is then used and `created` stays false.
    if (const int rc = FindChild(parentId, name, found); rc != kDbOk) return rc;
    if (found == 0) {
      CDBFolderRec rec;
      rec.rootId = rootId;
      rec.parentId = parentId;
      rec.isExclude = excluded ? kExcluded : kIncluded;
      rec.name = std::string(name);
      if (const int rc = AddRecord(parentId, rec); rc != kDbOk) return rc;
      created = true;
      found = rec.id;
    }
    if (const int rc = hold.Release(); rc != kDbOk) return rc;
  }
  folderId = found;
  return kDbOk;
}

// ---------------------------------------------------------------- lists

int CDBFolderTable::GetChildren(std::int64_t folderId, CDBIDVector& ids) {
  ids.Clear();
  if (const int rc = SeekLive(folderId); rc != kDbOk) return rc;
  // Depth first, a folder before the folders below it; a folder met twice means a damaged
  // file whose parents run in a circle.
  std::vector<std::int64_t> stack{folderId}, children;
  std::set<std::int64_t> seen;
  while (!stack.empty()) {
    const std::int64_t id = stack.back();
    stack.pop_back();
    if (!seen.insert(id).second) {
      ids.Clear();
      return kDbDamaged;
    }
    ids.Add(id);
    if (const int rc = ChildIDs(id, children); rc != kDbOk) {
      ids.Clear();
      return rc;
    }
    // Children go on the stack in reverse, so the first one is popped first: children 5 and 6 are
    // pushed as 6, 5, and all of 5's branch is listed before 6.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return kDbOk;
}

int CDBFolderTable::GetDescendants(std::int64_t folderId,
                                   foundation::CollectionClass<CDBFolderRec>& out) {
  CDBIDVector ids;
  int rc = GetChildren(folderId, ids);
  for (std::size_t i = 0; rc == kDbOk && i < ids.Ids().size(); ++i) {
    const std::int64_t id = ids.Ids()[i];
    // A folder already in the collection keeps its record and is not read again.
    if (out.Lookup(id)) continue;
    auto rec = std::make_unique<CDBFolderRec>();
    rec->id = id;
    rc = ReadByID(*rec);
    if (rc == kDbOk) AddOwned(out, id, std::move(rec));
  }
  // A failure empties the whole collection, with it any records the caller had put there before.
  if (rc != kDbOk) out.RemoveAll();
  return rc;
}

int CDBFolderTable::GetChildList(std::int64_t parentId,
                                 foundation::CollectionClass<CDBFolderRec>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  for (rc = rc == 0 ? t->Seek(double(parentId)) : rc; rc == 0; rc = t->SeekNext(double(parentId))) {
    auto rec = std::make_unique<CDBFolderRec>();
    ReadCurrent(*rec);
    const std::int64_t id = rec->id;
    AddOwned(out, id, std::move(rec));
  }
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

int CDBFolderTable::GetExclusionPaths(std::int64_t folderId, const std::string& prefix,
                                      std::vector<std::string>& paths) {
  std::vector<std::int64_t> stack{folderId}, children;
  std::set<std::int64_t> seen;
  while (!stack.empty()) {
    const std::int64_t id = stack.back();
    stack.pop_back();
    if (!seen.insert(id).second) return kDbDamaged;
    // The seek also makes the row current for the exclusion test below.
    if (const int rc = SeekLive(id); rc != kDbOk) return rc;
    if (GetInt(kExcludeColumn) == kExcluded) {
      // Only the topmost excluded folder of a branch: everything below it is excluded too.
      std::string path;
      if (const int rc = BuildPath(id, path); rc != kDbOk) return rc;
      paths.push_back(prefix + path);
      continue;
    }
    if (const int rc = ChildIDs(id, children); rc != kDbOk) return rc;
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return kDbOk;
}

// ---------------------------------------------------------------- changes

int CDBFolderTable::WriteColumns(const CDBFolderRec& rec) {
  // The date is tested before any column changes: a refused row leaves nothing to store.
  std::string unused;
  if (const int rc = FormatDateTime(rec.lastScan, unused); rc != kDbOk) return rc;
  // A name that is not UTF-8 is written in the escape form file names take, so a strict
  // UTF-8 reader reads the table; StoredName reads it back byte for byte.
  int rc = SetString(kNameColumn, folder_path::StoredFileName(rec.name));
  if (rc == kDbOk) rc = SetInt(kTypeColumn, rec.folderType);
  if (rc == kDbOk) rc = SetInt(kExcludeColumn, rec.isExclude);
  if (rc == kDbOk) rc = SetInt(kAttrsColumn, rec.attrs);
  if (rc == kDbOk) rc = SetInt64(kShareColumn, rec.shareDefinitionId);
  if (rc == kDbOk) {
    DBDateTime lastScan = rec.lastScan;
    rc = SetDateTime(lastScan, kLastScanColumn);
  }
  return rc;
}

int CDBFolderTable::AddRecord(std::int64_t parentId, CDBFolderRec& rec) {
  // A parent of 0 would make a second top folder in the root; AddRootFolder is the way to make the
  // first.
  if (parentId <= 0 || rec.rootId <= 0) return kDbInvalidArg;
  if (const int rc = CheckStoredName(rec.name); rc != kDbOk) return rc;
  if (!IsOpen()) return kDbNotOpen;
  // Two connections adding one name under one parent must see each other's row.
  TableNameLock hold(FolderTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  {
    FunctionTimer timer(nullptr, "Duplicate Folder Name Check");
    std::int64_t existing = 0;
    if (const int rc = FindChild(parentId, rec.name, existing); rc != kDbOk) return rc;
    if (existing != 0) return kDbExists;
  }
  std::string unused;
  // A date that cannot be stored is refused before the append begins.
  if (const int rc = FormatDateTime(rec.lastScan, unused); rc != kDbOk) return rc;
  const int rc = AppendFilled([&] { return WriteNewRow(rec, parentId); });
  if (rc == kDbOk) {
    rec.parentId = parentId;
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
  }
  // The hold is released by hand so that a failure to release is reported. If the append failed as
  // well, its code wins.
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

// Adds the folder's asset first and its row second. If the row fails, only an asset made by this
// call is taken away again; one that was there before stays. Without an asset table this is a
// plain AddRecord.
int CDBFolderTable::AddRecordWithAsset(CDBAssetTable* assets, std::int64_t parentId,
                                       CDBFolderRec& rec) {
  CDBAssetRec placeholder;
  bool added = false;
  if (assets) {
    // The folder shows in its parent as an asset of the folder file type. A listing of the
    // parent may have catalogued that asset already, before anything asked for the folder's
    // own record: the folder then keeps it.
    std::int64_t existing = 0;
    if (assets->FindByName(parentId, rec.name, existing) != kDbOk || existing == 0) {
      placeholder.name = rec.name;
      placeholder.folderId = parentId;
      placeholder.fileTypeId = kFolderFileType;
      placeholder.columnMask =
          asset_column::kFileType | asset_column::kFolder | asset_column::kName;
      if (const int rc = assets->AddRecord(placeholder); rc != kDbOk) return rc;
      added = true;
    }
  }
  const int rc = AddRecord(parentId, rec);
  if (rc != kDbOk && added) assets->DeleteByID(placeholder.id);
  return rc;
}

int CDBFolderTable::WriteNewRow(const CDBFolderRec& rec, std::int64_t parentId) {
  int rc = WriteColumns(rec);
  if (rc == kDbOk) rc = SetInt64(kRootColumn, rec.rootId);
  if (rc == kDbOk) rc = SetInt64(kParentColumn, parentId);
  if (rc == kDbOk) rc = SetIdUnlessNumbered(kIdColumn, rec.id);
  return rc;
}

// Appends the top folder of a root. It goes around AddRecord, which refuses a parent of 0, and
// makes no test for a root folder already there.
int CDBFolderTable::AddRootFolder(std::int64_t rootId, std::int64_t& folderId) {
  folderId = 0;
  CDBFolderRec root;
  root.name = folder_path::kRootFolderName;
  root.isExclude = kIncluded;
  return AppendRow(
      [&] {
        int rc = WriteColumns(root);
        if (rc == kDbOk) rc = SetInt64(kRootColumn, rootId);
        if (rc == kDbOk) rc = SetInt64(kParentColumn, 0);
        return rc;
      },
      [&] {
        folderId = GetInt64(kIdColumn);
        return kDbOk;
      });
}

// Appends the row as given, without a name test or name hold, except that ATTRS is stored as 0.
// The change is made on a copy and the new ID is not handed back.
int CDBFolderTable::AddRecordDirect(const CDBFolderRec& rec) {
  CDBFolderRec row = rec;
  row.attrs = 0;
  return AppendRow([&] { return WriteNewRow(row, rec.parentId); });
}

int CDBFolderTable::EditRecord(CDBFolderRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = CheckStoredName(rec.name); rc != kDbOk) return rc;
  TableNameLock hold(FolderTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  if (const int rc = SeekLive(rec.id); rc != kDbOk) return rc;
  // A different time stamp means the row was changed since the caller read it; going on would
  // overwrite that change.
  if (CompareDateTime(rec.ts) != 0) return kDbChanged;
  // A rename onto a sibling's name would make two folders no path can tell apart.
  const std::int64_t parent = GetInt64(kParentColumn);
  if (parent != 0) {
    std::int64_t sibling = 0;
    // The folder's own row is left out of the search, or saving it under an unchanged name would
    // clash with itself.
    if (const int rc = FindChildExcept(parent, rec.name, rec.id, sibling); rc != kDbOk) return rc;
    if (sibling != 0) return kDbExists;
    // The sibling search moved the table, so the folder's row is sought again before it is locked
    // and written.
    if (const int rc = SeekLive(rec.id); rc != kDbOk) return rc;
  }
  std::string unused;
  if (const int rc = FormatDateTime(rec.lastScan, unused); rc != kDbOk) return rc;
  if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
  int rc = WriteColumns(rec);
  if (rc == kDbOk) rc = WriteRecord();
  if (rc == kDbOk) GetDateTime(rec.ts);
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

int CDBFolderTable::MoveTree(std::int64_t folderId, std::int64_t newRootId,
                             std::int64_t newParentId) {
  if (!IsOpen()) return kDbNotOpen;
  TableNameLock hold(FolderTableLock(), *this);
  if (hold.Result() != kDbOk) return hold.Result();
  CDBFolderRec moved;
  moved.id = folderId;
  if (const int rc = ReadByID(moved); rc != kDbOk) return rc;
  // A root folder stays the top of its root.
  if (moved.parentId == 0) return kDbInvalidArg;
  // The new parent must exist in the new root and lie outside the moved tree: a parent
  // below the folder would chain it into a circle that no path walk leaves.
  CDBFolderRec parent;
  parent.id = newParentId;
  if (const int rc = ReadByID(parent); rc != kDbOk) return rc;
  if (parent.rootId != newRootId) return kDbInvalidArg;
  std::set<std::int64_t> seen;
  // Climbs from the new parent to the top. Meeting the moved folder on the way means the target
  // lies inside its own tree: with 5 above 8, moving 5 under 8 is refused when the climb from 8
  // reaches 5.
  for (std::int64_t up = newParentId; up != 0; up = GetInt64(kParentColumn)) {
    if (up == folderId) return kDbInvalidArg;
    if (!seen.insert(up).second) return kDbDamaged;
    if (const int rc = SeekLive(up); rc != kDbOk) return rc;
  }
  std::int64_t sibling = 0;
  if (const int rc = FindChildExcept(newParentId, moved.name, folderId, sibling); rc != kDbOk)
    return rc;
  if (sibling != 0) return kDbExists;

  CDBIDVector targets;
  // Rows below the folder point to it by ID, so a move within one root changes a single row. A
  // move to another root must rewrite the root ID of every folder in the tree: moving 5 with
  // children 8 and 9 writes three rows.
  if (newRootId == moved.rootId) {
    targets.Add(folderId);
  } else if (const int rc = GetChildren(folderId, targets); rc != kDbOk) {
    return rc;
  }
  int rc = kDbOk;
  for (std::int64_t id : targets.Ids()) {
    rc = SeekLive(id);
    if (rc == kDbOk) rc = LockRecord(GetDataHandle()->RecNo());
    if (rc == kDbOk) rc = SetInt64(kRootColumn, newRootId);
    // Only the moved folder gets a new parent; those below keep theirs, which holds the tree
    // together.
    if (rc == kDbOk && id == folderId) rc = SetInt64(kParentColumn, newParentId);
    if (rc == kDbOk) rc = WriteRecord();
    if (rc != kDbOk) break;
  }
  const int urc = hold.Release();
  return rc != kDbOk ? rc : urc;
}

// Deletes a folder, everything below it and their share definitions. A folder with children is
// refused with kDbReferenced unless `force` is set.
int CDBFolderTable::DeleteTree(std::int64_t folderId, bool force) {
  CDBFolderRec rec;
  rec.id = folderId;
  if (const int rc = ReadByID(rec); rc != kDbOk) return rc;
  bool has = false;
  if (const int rc = HasChildren(folderId, has); rc != kDbOk) return rc;
  if (has && !force) return kDbReferenced;
  CDBIDVector ids;
  // The IDs are gathered before the first delete, because the parent tag drops deleted rows and
  // the walk depends on that tag.
  if (const int rc = GetChildren(folderId, ids); rc != kDbOk) return rc;
  CDBTableBase* shares = Catalogued(TableSlot::kShareDefinition);
  xbase::Table* t = GetDataHandle();
  for (std::int64_t id : ids.Ids()) {
    if (const int rc = SeekLive(id); rc != kDbOk) return rc;
    if (const std::int64_t share = GetInt64(kShareColumn); share != 0) {
      if (!shares) return kDbNoTable;
      // A share already gone does not keep its folder from going.
      const int rc = shares->DeleteByID(share);
      if (rc != kDbOk && rc != kDbNotFound) return rc;
      // Seeks the folder again, so the lock and the delete below act on its row wherever the
      // share's removal left this table.
      if (const int src = SeekLive(id); src != kDbOk) return src;
    }
    if (const int rc = LockRecord(t->RecNo()); rc != kDbOk) return rc;
    if (const int rc = UnlockAll(MapResult(t->Delete())); rc != kDbOk) return rc;
  }
  return kDbOk;
}

}  // namespace catalog
