/*
 * Keeps the category tree and the roots it hangs from. A category row holds the ID of its parent
 * and of its root, and parent 0 marks the top category of a root. Children are found through the
 * parent index. Work on a whole subtree first gathers its IDs with CollectSubtreeIDs and then
 * seeks the rows one at a time, because the table has one current row and a seek moves it.
 * Deleting and moving lock the rows, unlock them at the end and notify the catalog only after
 * success. Paths join names with a backslash, the first name being the root's.
 */
#include "catalog/storage/tables/category_tables.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "catalog/storage/catalog.h"
#include "catalog/storage/catalog_text.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/join_tables.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kParentTag = "PRID_TAG";
constexpr const char* kRootParentTag = "CR_PR_TAG";

}  // namespace

xbase::TagList CDBCategoryTable::OwnTags() {
  // The filter keeps deleted rows out of the parent, share and root-parent tags, so the seeks on
  // parents below meet live rows only. CR_ID_TAG has no such filter.
  return {
      {"CR_ID_TAG", "CAT_ROOTID", "", false, false},
      {kParentTag, "PRNT_ID", ".NOT. DELETED()", false, false},
      {"SHD_ND_TAG", "SHDEFN_ID", ".NOT. DELETED()", false, false},
      {kRootParentTag, "STRZERO(CAT_ROOTID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()", false,
       false},
  };
}

// ================================================================ Category

xbase::FieldList CDBCategoryTable::Columns() {
  return {
      {"NAME", xbase::kTypeText, 255},        {"CAT_ROOTID", xbase::kTypeDouble, 8},
      {"PRNT_ID", xbase::kTypeDouble, 8},     {"ATTRIBS", xbase::kTypeInteger, 10},
      {"IS_EXCLUDE", xbase::kTypeInteger, 4}, {"SHDEFN_ID", xbase::kTypeDouble, 8},
  };
}

// Must give the same text as the expression of the root-parent tag: two numbers of 10 digits, zero
// filled. Root 42 gives "00000000420000000000", the key of its row with parent 0.
std::string CDBCategoryTable::RootKey(std::int64_t rootId) {
  char key[48];
  std::snprintf(key, sizeof key, "%010lld%010d", static_cast<long long>(rootId), 0);
  return key;
}

bool CDBCategoryTable::Notify() {
  CDBCatalog* catalog = Core() ? Core()->GetCatalog() : nullptr;
  return catalog && catalog->FireChangeNotification(kChangeMask);
}

void CDBCategoryTable::ReadCurrent(CDBCategoryRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.rootId = GetInt64("CAT_ROOTID");
  rec.parentId = GetInt64("PRNT_ID");
  rec.attrs = GetInt("ATTRIBS");
  rec.shareDefinitionId = GetInt64("SHDEFN_ID");
  GetDateTime(rec.ts);
}

int CDBCategoryTable::SeekByID(std::int64_t id) {
  bool found = false;
  if (const int rc = FindByID(id, found, true); rc != kDbOk) return rc;
  return found ? kDbOk : kDbNotFound;
}

int CDBCategoryTable::ReadByID(CDBCategoryRec& rec) {
  if (const int rc = SeekByID(rec.id); rc != kDbOk) return rc;
  ReadCurrent(rec);
  return kDbOk;
}

// Leaves out root and parent, so an edit cannot move a category: AddRecord and MoveTree write
// those two.
int CDBCategoryTable::WriteColumns(const CDBCategoryRec& rec) {
  int rc = SetString("NAME", rec.name);
  if (rc == kDbOk) rc = SetInt("ATTRIBS", rec.attrs);
  if (rc == kDbOk) rc = SetInt64("SHDEFN_ID", rec.shareDefinitionId);
  return rc;
}

// The parent is the argument, not rec.parentId, which is only brought into line afterwards; the
// root is taken from rec, so the caller has to fill it. With notify false no change is announced
// here, which FindOrCreateByPath uses.
int CDBCategoryTable::AddRecord(std::int64_t parentId, CDBCategoryRec& rec, bool notify) {
  const int rc = AddRecordRow(
      rec, kIdColumn,
      [&] {
        int set = WriteColumns(rec);
        if (set == kDbOk) set = SetInt64("CAT_ROOTID", rec.rootId);
        if (set == kDbOk) set = SetInt64("PRNT_ID", parentId);
        return set == kDbOk ? SetIdUnlessNumbered(kIdColumn, rec.id) : set;
      },
      [&] { rec.parentId = parentId; });
  if (rc == kDbOk && notify) Notify();
  return rc;
}

int CDBCategoryTable::EditRecord(CDBCategoryRec& rec) {
  const int rc = EditRecordRow(rec, [&] { return WriteColumns(rec); });
  if (rc == kDbOk) Notify();
  return rc;
}

// Gives direct children only, in a list that is emptied first. Running out of matching keys is the
// normal end and gives kDbOk, also for a category with no children. The seeks move the current
// row, so callers have to seek again before reading their own.
int CDBCategoryTable::ChildIDs(std::int64_t parentId, std::vector<std::int64_t>& out) {
  out.clear();
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(parentId)); SeekFound(rc); rc = t->SeekNext(double(parentId)))
    out.push_back(GetInt64(kIdColumn));
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBCategoryTable::HasChildren(std::int64_t categoryId, bool& has) {
  has = false;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  rc = t->Seek(double(categoryId));
  has = SeekFound(rc);
  return SeekFound(rc) || SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBCategoryTable::CollectSubtreeIDs(std::int64_t categoryId, CDBIDVector& out) {
  // Pre-order without recursion: a deep tree cannot exhaust the stack, and a category met
  // twice means the parent links of the file form a cycle.
  if (const int rc = SeekByID(categoryId); rc != kDbOk) return rc;
  // Collected apart and appended to out only at the end, so a failure leaves the caller's list as
  // it was.
  CDBIDVector found;
  std::unordered_set<std::int64_t> seen;
  std::vector<std::int64_t> pending{categoryId};
  std::vector<std::int64_t> children;
  while (!pending.empty()) {
    const std::int64_t id = pending.back();
    pending.pop_back();
    if (!seen.insert(id).second) return kDbDamaged;
    found.Add(id);
    if (const int rc = ChildIDs(id, children); rc != kDbOk) return rc;
    // Pushed in reverse because the last one pushed is taken first. If 1 has the children 2 and 3,
    // and 2 has the child 4, the result is 1, 2, 4, 3: a parent comes before its children.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  out.Append(found);
  return kDbOk;
}

int CDBCategoryTable::DeleteByID(std::int64_t categoryId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  CDBIDVector ids;
  if (const int rc = CollectSubtreeIDs(categoryId, ids); rc != kDbOk) return rc;
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(Catalogued(TableSlot::kJoinCategoryAsset));
  CDBTableBase* shares = Catalogued(TableSlot::kShareDefinition);
  int rc = kDbOk;
  // The list is complete before the first row goes, so a tree with a cycle is refused with
  // kDbDamaged before anything is deleted.
  for (std::int64_t id : ids.Ids()) {
    if ((rc = SeekByID(id)) != kDbOk) break;
    const std::int64_t shareId = GetInt64("SHDEFN_ID");
    if ((rc = LockRecord(t->RecNo())) != kDbOk) break;
    if ((rc = MapResult(t->Delete())) != kDbOk) break;
    // The links and the share go with their category; a category without them is no
    // failure, and neither stops the deletion of the tree.
    if (links) links->DeleteByCategory(id);
    if (shares && shareId != 0) shares->DeleteByID(shareId);
  }
  // Reached from every exit of the loop, so the unlocking also happens after a failure; the loop's
  // result is passed in.
  rc = UnlockAll(rc);
  if (rc == kDbOk) Notify();
  return rc;
}

int CDBCategoryTable::MoveTree(std::int64_t categoryId, std::int64_t newRootId,
                               std::int64_t newParentId) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = SeekByID(categoryId); rc != kDbOk) return rc;
  // Taken before the subtree walk, which moves the table off this row.
  const std::int64_t currentRoot = GetInt64("CAT_ROOTID");
  CDBIDVector subtree;
  if (const int rc = CollectSubtreeIDs(categoryId, subtree); rc != kDbOk) return rc;
  // A parent inside the moved subtree would close its parent links into a cycle.
  const std::vector<std::int64_t>& ids = subtree.Ids();
  if (newParentId != 0 && std::find(ids.begin(), ids.end(), newParentId) != ids.end())
    return kDbInvalidArg;
  // Within the same root only the category itself changes, since its descendants keep both root
  // and parent. Into another root the whole subtree is rewritten: for 5 with the children 6 and 7,
  // three rows get the new root, and only row 5 gets the new parent.
  const std::vector<std::int64_t> moved =
      newRootId == currentRoot ? std::vector<std::int64_t>{categoryId} : ids;
  int rc = kDbOk;
  for (std::int64_t id : moved) {
    if ((rc = SeekByID(id)) != kDbOk) break;
    if ((rc = LockRecord(t->RecNo())) != kDbOk) break;
    if ((rc = SetInt64("CAT_ROOTID", newRootId)) != kDbOk) break;
    if (id == categoryId && (rc = SetInt64("PRNT_ID", newParentId)) != kDbOk) break;
    if ((rc = WriteRecord()) != kDbOk) break;
  }
  rc = UnlockAll(rc);
  if (rc == kDbOk) Notify();
  return rc;
}

// The combined tag finds the row with this root and parent 0 in one seek, without walking the
// root's other categories.
int CDBCategoryTable::FindRootCategory(std::int64_t rootId, CDBCategoryRec& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kRootParentTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  rc = t->Seek(RootKey(rootId));
  if (SeekMissed(rc)) return kDbNotFound;
  if (const int m = MapResult(rc); m != kDbOk) return m;
  ReadCurrent(out);
  out.parentId = 0;
  return kDbOk;
}

// Scans the direct children until the first match. No match is not an error: the result is kDbOk
// with id 0, so callers have to test id as well as the result.
template <class Match>
int CDBCategoryTable::FindChild(std::int64_t parentId, Match match, std::int64_t& id) {
  id = 0;
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(parentId)); SeekFound(rc); rc = t->SeekNext(double(parentId))) {
    if (match(GetString("NAME"))) {
      id = GetInt64(kIdColumn);
      return kDbOk;
    }
  }
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBCategoryTable::FindChildID(std::int64_t parentId, const std::string& name,
                                  std::int64_t& id) {
  return FindChild(
      parentId, [&](const std::string& n) { return CatalogEqualsNoCase(n, name); }, id);
}

int CDBCategoryTable::FindChildByName(std::int64_t parentId, const std::string& name, bool& found,
                                      std::int64_t& id) {
  const std::string lower = CatalogLower(name);
  const int rc = FindChild(
      parentId, [&](const std::string& n) { return CatalogLower(n) == lower; }, id);
  found = rc == kDbOk && id != 0;
  return rc;
}

int CDBCategoryTable::HasAssetsInTree(std::int64_t categoryId, bool& has) {
  has = false;
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(Catalogued(TableSlot::kJoinCategoryAsset));
  if (!links) return kDbNoTable;
  CDBIDVector ids;
  if (const int rc = CollectSubtreeIDs(categoryId, ids); rc != kDbOk) return rc;
  for (std::int64_t id : ids.Ids()) {
    if (const int rc = links->IsCategoryUsed(id, has); rc != kDbOk) return rc;
    if (has) break;
  }
  return kDbOk;
}

int CDBCategoryTable::ListChildren(std::int64_t parentId,
                                   foundation::CollectionClass<CDBCategoryRec>& out) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(kParentTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  for (rc = t->Seek(double(parentId)); SeekFound(rc); rc = t->SeekNext(double(parentId))) {
    auto rec = std::make_unique<CDBCategoryRec>();
    ReadCurrent(*rec);
    // Copied out first, since the call that takes the ID also takes the record away.
    const std::int64_t id = rec->id;
    AddOwned(out, id, std::move(rec));
  }
  return SeekMissed(rc) ? kDbOk : MapResult(rc);
}

int CDBCategoryTable::GetTree(std::int64_t categoryId,
                              foundation::CollectionClass<CDBCategoryRec>& out) {
  CDBIDVector ids;
  if (const int rc = CollectSubtreeIDs(categoryId, ids); rc != kDbOk) return rc;
  for (std::int64_t id : ids.Ids()) {
    // Records the collection already holds are kept and not read again.
    if (out.Lookup(id)) continue;
    auto rec = std::make_unique<CDBCategoryRec>();
    rec->id = id;
    if (const int rc = ReadByID(*rec); rc != kDbOk) {
      // Empties the collection completely, records held before the call included.
      out.RemoveAll();
      return rc;
    }
    AddOwned(out, id, std::move(rec));
  }
  return kDbOk;
}

// Appends to path on success. A failing or cyclic parent chain clears path, while a category that
// is not found at the start leaves it alone. "Rome" below "Italy" below "Places" gives
// Places\Italy\Rome.
int CDBCategoryTable::GetPath(std::int64_t categoryId, std::string& path) {
  CDBCategoryRec rec;
  rec.id = categoryId;
  if (const int rc = ReadByID(rec); rc != kDbOk) return rc;
  std::string built = rec.name;
  std::unordered_set<std::int64_t> seen{categoryId};
  for (std::int64_t parent = rec.parentId; parent != 0; parent = rec.parentId) {
    if (!seen.insert(parent).second) {
      path.clear();
      return kDbDamaged;
    }
    rec.id = parent;
    if (const int rc = ReadByID(rec); rc != kDbOk) {
      path.clear();
      return rc;
    }
    // A parent named "\" stands for no level of its own.
    if (rec.name != "\\") built = rec.name + "\\" + built;
  }
  path += built;
  return kDbOk;
}

// The first name picks the root, each further one a level below it. id follows the last level
// reached, and rows added before a failure are not removed here. No notification is fired for new
// rows, so the caller learns of them only from created.
int CDBCategoryTable::FindOrCreateByPath(const std::string& path, bool create, std::int32_t iconId,
                                         bool& created, std::int64_t& id) {
  created = false;
  auto* roots = static_cast<CDBCategoryRootTable*>(Catalogued(TableSlot::kCategoryRoot));
  if (!roots) return kDbNoTable;
  const std::size_t firstEnd = path.find('\\');
  const std::string first = path.substr(0, firstEnd);

  CDBCategoryRootRec root;
  int rc = roots->FindByName(first, root);
  CDBCategoryRec current;
  if (rc == kDbOk) {
    if ((rc = FindRootCategory(root.id, current)) != kDbOk) return rc;
  } else if (rc == kDbNotFound && create) {
    // A new root takes two rows: the root itself and its top category of the same name with parent
    // 0. The root goes first, because its new ID goes into the category.
    root.name = first;
    root.iconId = iconId;
    if ((rc = roots->AddRecord(root)) != kDbOk) return rc;
    current.name = first;
    current.rootId = root.id;
    if ((rc = AddRecord(0, current, false)) != kDbOk) return rc;
    created = true;
  } else {
    return rc;
  }
  id = current.id;
  if (firstEnd == std::string::npos) return kDbOk;

  std::size_t start = firstEnd + 1;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    // For "A\B\C" the root is "A", and the loop takes "B" and then "C". The last part has no
    // backslash after it, so end is npos and substr runs to the end.
    const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
    bool found = false;
    std::int64_t child = 0;
    if ((rc = FindChildByName(current.id, part, found, child)) != kDbOk) return rc;
    if (found) {
      current.id = child;
      id = child;
    } else if (create) {
      CDBCategoryRec rec;
      rec.name = part;
      rec.rootId = root.id;
      if ((rc = AddRecord(current.id, rec, false)) != kDbOk) return rc;
      current.id = rec.id;
      id = rec.id;
      created = true;
    }
    // Without `create` a missing part is skipped: the next is looked for at the same level.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kDbOk;
}

// ================================================================ CategoryRoot

xbase::FieldList CDBCategoryRootTable::Columns() {
  return {
      {"NAME", xbase::kTypeText, kNameWidth},
      {"ICON_ID", xbase::kTypeInteger, 10},
  };
}

void CDBCategoryRootTable::ReadCurrent(CDBCategoryRootRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.iconId = GetInt("ICON_ID");
  GetDateTime(rec.ts);
}

int CDBCategoryRootTable::ReadByID(CDBCategoryRootRec& rec) {
  return ReadLiveRow(rec.id, [&] { ReadCurrent(rec); });
}

// PADR fills the name up to the column width, so both sides have the same length when compared.
// kNameWidth also sizes the column in Columns, and the two must stay equal. A deleted root is not
// found.
int CDBCategoryRootTable::FindByName(const std::string& name, CDBCategoryRootRec& out) {
  // The name enters the filter only as a quoted literal: a root named with quotes is
  // looked for like any other.
  const std::string filter = "NAME = PADR(" + QuoteXBaseString(name) + ", " +
                             std::to_string(kNameWidth) + ") .AND. .NOT. DELETED()";
  return FindFirstWhere(filter, [&] { ReadCurrent(out); });
}

int CDBCategoryRootTable::WriteColumns(const CDBCategoryRootRec& rec) {
  const int rc = SetString("NAME", rec.name);
  return rc == kDbOk ? SetInt("ICON_ID", rec.iconId) : rc;
}

// On success rec.id holds the ID of the new root, which FindOrCreateByPath puts into the top
// category at once.
int CDBCategoryRootTable::AddRecord(CDBCategoryRootRec& rec) {
  return AddRecordRow(rec, kIdColumn, [&] {
    const int rc = WriteColumns(rec);
    return rc == kDbOk ? SetIdUnlessNumbered(kIdColumn, rec.id) : rc;
  });
}

int CDBCategoryRootTable::EditRecord(CDBCategoryRootRec& rec) {
  return EditRecordRow(rec, [&] { return WriteColumns(rec); });
}

// A null list is refused before anything is read.
int CDBCategoryRootTable::GetList(foundation::CollectionClass<CDBCategoryRootRec>* out) {
  if (!out) return kDbInvalidArg;
  return CollectWhere(
      "", *out, [this](CDBCategoryRootRec& rec) { ReadCurrent(rec); }, true);
}

}  // namespace catalog
