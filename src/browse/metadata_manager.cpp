/*
 * Builds the client fields and their groups from fixed tables, joins them with the catalog, and
 * answers look-ups on the result. The constructor fills rows_, indexed by field code, and groups_,
 * indexed by group number. Init then writes catalog ids, types and lookup lists into those same
 * records, so SetFileTypeSync has to come before it. The look-ups, trees, default columns and name
 * tables read the two arrays, while the keyword and list-item methods go to the catalog through
 * db_.
 */
#include "browse/metadata_manager.h"

#include <algorithm>
#include <string>

#include "browse/metadata_tables.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "resources/icons.h"
#include "resources/strings.h"

namespace {

constexpr int kKeywordCode = 22;
constexpr int kImageTypeCode = 28;

// The group icons are artwork of the program's own; they are entered once.
void RegisterGroupIcons() {
  // The flag is shared by the whole process, so a second manager finds the icons registered and
  // skips this.
  static std::once_flag once;
  std::call_once(once, [] {
    resources::RegisterIcon(333, {"image-x-generic", "I", 0x00A06020});
    resources::RegisterIcon(334, {"text-x-generic", "F", 0x00608040});
    resources::RegisterIcon(335, {"drive-harddisk", "C", 0x004060A0});
  });
}

}  // namespace

// Both pointers are borrowed: nothing here deletes them, so the hub and the catalog handle must
// stay valid while the manager uses them.
CMetadataManager::CMetadataManager(DataManager* hub, catalog::CLocalDatabase* db)
    : hub_(hub), db_(db) {
  RegisterGroupIcons();
  BuildFields();
}

CMetadataManager::~CMetadataManager() = default;

// ---------------------------------------------------------------- building

void CMetadataManager::SetUpGroup(int group, int& running) {
  // The table is indexed by position, so row n has to describe group n; row.group is not compared
  // and the number is not range-checked.
  const GroupRow& row = GroupRows()[std::size_t(group)];
  MetadataGroupInfo& info = groups_[group];
  info.nameId = row.nameId;
  info.name = row.nameId ? resources::LoadString(row.nameId) : std::string();
  info.icon = row.icon;
  info.kind = row.kind;
  // Groups and fields draw on one counter: a group set up at 40 takes 40, and the next field
  // without a fixed order takes 41.
  info.order = running++;
}

void CMetadataManager::Place(int group, std::unique_ptr<MetadataField> field) {
  // The code is read before the move below, which leaves `field` null. It serves as an index
  // unchecked, so it must lie within rows_.
  const int code = field->code;
  rows_[code].group = group;
  rows_[code].field = std::move(field);
  // Codes 0 to 3 come with group -1: they get a row but belong to no member list, so
  // BuildFieldTree never meets them. Members keep the order of placement, which is also their
  // order in a tree's table.
  if (group >= 0) groups_[group].members.push_back(code);
}

// Every field and group in creation order: the running order numbers (from 6; 0 to 5 are the
// default columns' places) follow it.
void CMetadataManager::BuildFields() {
  int running = 6;
  // The root is filled by hand, without SetUpGroup, so it uses up no order number.
  groups_[0].kind = -1;
  groups_[0].children = {1, 2, 3, 4, 5};

  const auto builtIn = BuiltInFieldRows();
  auto makeBuiltIn = [&](int code) {
    // Looked up by position as well: the row at index n must be the one for code n.
    const BuiltInFieldRow& r = builtIn[std::size_t(code)];
    // A fixed order leaves the counter alone. With running at 9, a row with order 2 gets 2 and the
    // next row with -1 still gets 9.
    const int order = r.order < 0 ? running++ : r.order;
    // The argument after the name is the listed-when-empty mark, which the EXIF and maker rows
    // take from their tables; here it is 1 except for the internal codes 0 to 3.
    auto field = std::make_unique<MetadataField>(r.code, r.flags, order, r.editorKind, r.readOnly,
                                                 r.columnFlag, r.nameId, code >= 4 ? 1 : 0,
                                                 r.itemMask, std::uint16_t(0));
    // Set before any catalog is read; JoinCatalog calls SetType again for the codes the catalog
    // lists.
    if (r.forcedType >= 0) field->SetType(r.forcedType);
    Place(r.group, std::move(field));
  };
  for (int code = 0; code <= 3; ++code) makeBuiltIn(code);
  SetUpGroup(1, running);
  for (int code = 4; code <= 16; ++code) makeBuiltIn(code);
  SetUpGroup(3, running);
  // The sequence of this list, not the code, decides the running numbers. Together with the loops
  // and the list around it, it must name each code from 0 to 33 once, because later readers use a
  // row's field without a null check.
  for (int code : {29, 26, 24, 27, 25, 28, 30, 31, 32, 33}) makeBuiltIn(code);
  SetUpGroup(2, running);
  for (int code : {18, 19, 20, 17, 21, 22, 23}) makeBuiltIn(code);

  SetUpGroup(4, running);
  groups_[4].children = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  // These eight groups take consecutive numbers before any tag does, since the rows that follow
  // may switch between groups. The makers below are numbered differently: each group is followed
  // directly by its own fields.
  for (int group : {6, 7, 8, 9, 10, 11, 12, 5}) SetUpGroup(group, running);
  for (const ExifTagRow& r : ExifTagRows()) {
    const bool media = r.tagClass == 5;
    // Media rows can be searched but stay out of the properties tree, enumerated tags are the
    // reverse, and the remaining tags get both flags. A media row also passes tag 0 to its field
    // instead of its table tag.
    const int flags = media                        ? kFieldSearchCriterion
                      : IsEnumeratedExifTag(r.tag) ? kFieldPropertiesTree
                                                   : kFieldPropertiesTree | kFieldSearchCriterion;
    Place(GroupOfExifClass(r.tagClass),
          std::make_unique<MetadataField>(r.code, flags, running++, kEditorText, r.readOnly, 0,
                                          r.nameId, r.listedWhenEmpty, r.code == 61 ? 0x4000 : 0,
                                          media ? std::uint16_t(0) : r.tag));
  }
  for (Maker maker :
       {Maker::kCanon, Maker::kCasio, Maker::kOlympus, Maker::kNikon, Maker::kFujifilm}) {
    const int group = MakerGroup(maker);
    SetUpGroup(group, running);
    for (const MakerNoteRow& r : MakerNoteRows(maker))
      Place(group, std::make_unique<MetadataField>(
                       r.code, kFieldPropertiesTree | kFieldSearchCriterion, running++, kEditorText,
                       r.readOnly, 0, r.nameId, r.listedWhenEmpty, 0, std::uint16_t(0)));
  }
}

// ---------------------------------------------------------------- the catalog

std::vector<catalog::CDBLookupListItemRec> CMetadataManager::ReadListItems(std::int64_t listId,
                                                                           bool& ok) const {
  // An empty result with `ok` true is a list without items; with `ok` false there was no catalog,
  // no list id or a failed read.
  std::vector<catalog::CDBLookupListItemRec> items;
  catalog::CollectionClass<catalog::CDBLookupListItemRec> found;
  ok = db_ && listId != 0 &&
       catalog::DBGetLookupListItemList(db_, listId, &found) == catalog::kClientOk;
  if (!ok) return items;
  items.reserve(std::size_t(found.GetCount()));
  // The records are copied out, so the result does not depend on `found`, which ends with this
  // function.
  for (auto* item = found.GetFirst(); item; item = found.GetNext()) items.push_back(*item);
  return items;
}

void CMetadataManager::Init() {
  // This goes first because it sets the list id that the re-read of the image types below needs.
  if (db_) JoinCatalog();
  if (syncFileTypes_) syncFileTypes_();
  // The image types are read again: the file-type sync may have added some. Only a list
  // that keeps cached items can take them.
  MetadataField* imageType = rows_[kImageTypeCode].field.get();
  if (imageType->HasLookupCache()) {
    bool ok = false;
    imageType->SetLookupItems(ReadListItems(imageType->lookupListId, ok));
  }
}

void CMetadataManager::JoinCatalog() {
  // Field-set definitions come ordered by client id, and a group's client id is its index.
  catalog::CDBIDVector defnIds;
  if (catalog::DBGetFieldSetDefnIDsOrderByClientID(db_, &defnIds) == catalog::kClientOk) {
    std::int64_t id = 0;
    // Counting starts at 1 because the root has no field-set definition. Ids are matched by
    // position, the first to group 1 and the second to group 2, so the catalog must hold them
    // without gaps; ids beyond the last group are ignored.
    int group = 1;
    for (int more = defnIds.GetFirst(id); more && group < kMetadataGroupCount;
         more = defnIds.GetNext(id))
      groups_[group++].fieldSetDefnId = id;
  }

  catalog::ClientFieldMap fields;
  catalog::ClientListPairs lists;
  // On failure the fields keep their built types and no lists, while group ids joined above
  // remain.
  if (catalog::DBGetFieldSetFieldIDsOrderByClientID(db_, &fields, &lists) != catalog::kClientOk)
    return;
  for (const auto& [code, entry] : fields) {
    // The catalog may list codes this program has no field for; they are passed over.
    if (!IsMetadataCode(code) || !rows_[code].field) continue;
    // The id is kept twice: in the row, where GetFieldSetFieldId reads it, and in the field
    // itself. Both have to change together.
    rows_[code].fieldSetFieldId = entry.first;
    rows_[code].field->SetFieldSetFieldId(entry.first);
    rows_[code].field->SetType(entry.second);
  }
  for (const auto& [code, listId] : lists) {
    if (!IsMetadataCode(code) || !rows_[code].field) continue;
    MetadataField& field = *rows_[code].field;
    // Noted before SetLookupList, which can give the field its cache. Items are read only when the
    // cache appears with this call, so lists without one cost no query.
    const bool hadCache = field.HasLookupCache();
    field.SetLookupList(listId);
    if (field.HasLookupCache() && !hadCache) {
      bool ok = false;
      field.SetLookupItems(ReadListItems(listId, ok));
    }
  }
}

// ---------------------------------------------------------------- look-ups

MetadataField* CMetadataManager::GetField(int /*group*/, int code) const {
  // The group is ignored here and in the other code look-ups because a code is unique across all
  // groups. The manager keeps ownership of the returned field.
  return IsMetadataCode(code) ? rows_[code].field.get() : nullptr;
}

bool CMetadataManager::GetFieldSetFieldId(int /*group*/, int code, std::int64_t& out) const {
  if (!IsMetadataCode(code)) return false;
  // True only says that the code is valid; an id of 0 means the field was not joined with the
  // catalog.
  out = rows_[code].fieldSetFieldId;
  return true;
}

bool CMetadataManager::GetGroupId(int group, std::int64_t& out) const {
  if (!IsMetadataGroup(group)) return false;
  out = groups_[group].fieldSetDefnId;
  return true;
}

bool CMetadataManager::GetLookupListId(int /*group*/, int code, std::int64_t& out) const {
  if (!IsMetadataCode(code)) return false;
  // There is no null check: this relies on BuildFields having filled the row of each valid code.
  out = rows_[code].field->lookupListId;
  return true;
}

int CMetadataManager::GetFieldType(int /*group*/, int code) const {
  return IsMetadataCode(code) ? rows_[code].field->type : kMetaReserved;
}

int CMetadataManager::GetColumnFlag(int /*group*/, int code) const {
  return IsMetadataCode(code) ? rows_[code].field->columnFlag : 0;
}

bool CMetadataManager::GetFieldName(int /*group*/, int code, std::string& out) const {
  if (!IsMetadataCode(code)) return false;
  out = rows_[code].field->name;
  return true;
}

bool CMetadataManager::GetGroupName(int group, std::string& out) const {
  if (!IsMetadataGroup(group)) return false;
  out = groups_[group].name;
  return true;
}

bool CMetadataManager::GetRows(const ClientFieldRow*& rows, int& count) const {
  // Hands out the manager's own array, not a copy, so the pointer lasts only as long as the
  // manager.
  rows = rows_;
  count = kMetadataFieldCount;
  return true;
}

bool CMetadataManager::GetGroups(const MetadataGroupInfo*& groups, int& count) const {
  groups = groups_;
  count = kMetadataGroupCount;
  return true;
}

bool CMetadataManager::GetSourceFields(int code, std::vector<int>& out) {
  out.clear();
  // Codes 4 to 7 count as computed in IsComputedField but have no source fields here: they give
  // false and an empty list.
  switch (code) {
    case 9:
      out = {8};
      return true;
    case 30:
      out = {26, 29, 24};
      return true;
    case 31:
      out = {26, 29, 24, 27};
      return true;
    case 32:
    case 33:
      out = {26, 29};
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- trees and defaults

void CMetadataManager::BuildFieldTree(MetadataFieldTree& tree, int mask,
                                      const std::int64_t* groupIds, int groupIdCount, int group,
                                      CTree::Node* parent) const {
  if (!IsMetadataGroup(group)) return;
  if (!parent) parent = tree.GetRoot();
  const MetadataGroupInfo& info = groups_[group];
  // The root and a group with neither members nor children get a node without a table, and the id
  // list is not applied to them.
  if (group == 0 || (info.members.empty() && info.children.empty())) {
    auto* node = new MetadataFieldTree::MetadataFieldTreeNode;
    tree.AppendChild(parent, node);
    parent = node;
  } else if (groupIds && std::find(groupIds, groupIds + std::max(groupIdCount, 0),
                                   info.fieldSetDefnId) == groupIds + std::max(groupIdCount, 0)) {
    // This is the tree's own root, one level above the node made for group 0. If the list names
    // group 6 but not its parent 4, the recursion still reaches 6 and hangs it here. A list with a
    // count of zero or less matches nothing.
    parent = tree.GetRoot();
  } else {
    auto table = std::make_unique<MetadataFieldTable>(group, info.name);
    for (int code : info.members) {
      MetadataField* field = rows_[code].field.get();
      // One shared bit is enough to pass the mask. A group whose fields all fail it still gets its
      // node, with an empty table.
      if (mask == 0 || (field->flags & mask)) table->Add(field);
    }
    auto* node = new MetadataFieldTree::MetadataFieldTreeNode(std::move(table));
    tree.AppendChild(parent, node);
    parent = node;
  }
  for (int child : info.children)
    if (child != group) BuildFieldTree(tree, mask, groupIds, groupIdCount, child, parent);
}

void CMetadataManager::BuildDefaultColumns(browse::ColumnInfoTable& out) const {
  // Starts after the internal codes 0 to 3, which have no group. Records are appended by code; the
  // position travels in each record's order value.
  for (int code = 4; code < kMetadataFieldCount; ++code) {
    const MetadataField& field = *rows_[code].field;
    if (field.flags & kFieldDetailsColumn)
      out.Add(new browse::ColumnInfo{code, rows_[code].group, -1, field.order});
  }
}

void CMetadataManager::AddLines(browse::CTilesInfoTable& out, int flag) const {
  for (int code = 0; code < kMetadataFieldCount; ++code)
    if (rows_[code].field->flags & flag)
      out.Add(new browse::CTilesInfo{code, rows_[code].group, 1});
}

void CMetadataManager::BuildDefaultTilesLines(browse::CTilesInfoTable& out) const {
  AddLines(out, kFieldTilesLine);
}

void CMetadataManager::BuildDefaultThumbnailLines(browse::CTilesInfoTable& out) const {
  AddLines(out, kFieldThumbnailLine);
}

// ---------------------------------------------------------------- display names

void CMetadataManager::BuildDisplayNameTables() const {
  // Const look-ups may arrive from several threads at once; the first fills the mutable tables and
  // the others wait for it. Names are set during construction, so the moment of first use makes no
  // difference.
  std::call_once(displayNamesOnce_, [this] {
    for (int group = 0; group < kMetadataGroupCount; ++group)
      groupNames_.push_back({group == 0 ? -1 : group, groups_[group].name});
    for (int code = 4; code < kMetadataFieldCount; ++code) {
      const int group = rows_[code].group;
      tagNames_.push_back({code, rows_[code].field->name,
                           IsMetadataGroup(group) ? groups_[group].name : std::string()});
    }
  });
}

int CMetadataManager::FindGroupByDisplayName(const std::string& name) const {
  BuildDisplayNameTables();
  // When two groups share a name, the lower number wins.
  for (const GroupDisplayNameInfo& info : groupNames_)
    if (info.name == name) return info.id;
  return -1;
}

int CMetadataManager::FindFieldByDisplayNames(const std::string& groupName,
                                              const std::string& fieldName) const {
  BuildDisplayNameTables();
  // Both names must match, which tells apart fields of the same name in different groups. Among
  // full duplicates the lowest code wins.
  for (const TagDisplayNameInfo& info : tagNames_)
    if (info.fieldName == fieldName && info.groupName == groupName) return info.code;
  return -1;
}

// ---------------------------------------------------------------- lookup lists

bool CMetadataManager::GetKeywordItems(std::vector<catalog::CDBLookupListItemRec>& out) {
  out.clear();
  const std::int64_t listId = rows_[kKeywordCode].field->lookupListId;
  // A keyword field without a list is not a failure: the caller gets true and no items.
  if (listId == 0) return true;
  bool ok = false;
  out = ReadListItems(listId, ok);
  return ok;
}

bool CMetadataManager::GetKeywordList(std::vector<std::string>& out) {
  std::vector<catalog::CDBLookupListItemRec> items;
  out.clear();
  if (!GetKeywordItems(items)) return false;
  // The list numbers its keys itself; the keyword is the item's value.
  for (const auto& item : items) out.push_back(item.value);
  return true;
}

bool CMetadataManager::AddKeyword(const std::string& keyword, std::int64_t* id) {
  catalog::CDBLookupListItemRec item;
  item.key = item.value = keyword;
  item.lookupListId = rows_[kKeywordCode].field->lookupListId;
  if (!db_ || item.lookupListId == 0 ||
      catalog::DBAddLookupListItem(db_, &item) != catalog::kClientOk)
    return false;
  // The id is written only on success; otherwise the caller's variable keeps its old value.
  if (id) *id = item.id;
  return true;
}

bool CMetadataManager::AddNewListItems(std::vector<catalog::CDBLookupListItemRec>& items) {
  for (auto& item : items) {
    // An id of 0 marks an item as new. For ids 0, 7, 0 the first and third are added and receive
    // their ids in place. A failure stops the loop but keeps earlier additions, and a repeated
    // call skips those because their ids are now set.
    if (item.id != 0) continue;
    if (!db_ || item.lookupListId == 0 ||
        catalog::DBAddLookupListItem(db_, &item) != catalog::kClientOk || item.id == 0)
      return false;
  }
  return true;
}

bool CMetadataManager::DeleteLookupListItem(std::int64_t itemId) {
  return db_ && catalog::DBDeleteLookupListItem(db_, itemId) == catalog::kClientOk;
}

bool CMetadataManager::ReplaceLookupListItem(std::int64_t itemId, const std::string& text) {
  catalog::CDBLookupListItemRec item;
  // The stored record is read first so that the edit keeps its other values, such as the list it
  // belongs to.
  if (!db_ || catalog::DBGetLookupListItemInfo(db_, itemId, &item) != catalog::kClientOk)
    return false;
  item.key = item.value = text;
  return catalog::DBEditLookupListItem(db_, &item) == catalog::kClientOk;
}

bool CMetadataManager::FindImageTypeItem(std::int64_t itemId,
                                         catalog::CDBLookupListItemRec& out) const {
  // Answered from the field's own items, which Init reads again after the file-type sync, and not
  // from db_.
  return rows_[kImageTypeCode].field->FindLookupItemById(itemId, out);
}

bool CMetadataManager::FindImageTypeItemByNumber(std::uint32_t number,
                                                 catalog::CDBLookupListItemRec& out) const {
  // Image-type keys are decimal text, so the number 42 is looked up as "42".
  return rows_[kImageTypeCode].field->FindLookupItemByKey(std::to_string(number), out);
}

// ---------------------------------------------------------------- EXIF tags and maker notes

bool CMetadataManager::LookupExifTag(std::uint16_t tag, int& code) {
  const ExifTagRow* row = FindExifTagRow(tag);
  if (!row) return false;
  code = row->code;
  return true;
}

bool CMetadataManager::GetExifTagRow(std::uint16_t tag, ExifTagRow& out) {
  const ExifTagRow* row = FindExifTagRow(tag);
  if (!row) return false;
  out = *row;
  return true;
}

bool CMetadataManager::FindMakerNoteField(const MakerNoteRow* rows, int count,
                                          const std::string& name, int& code) {
  // Names are compared with the text loaded for each row's name id, so `name` must equal that text
  // exactly. The first match wins; null rows or a count of 0 give false and leave `code`
  // unchanged.
  for (int i = 0; rows && i < count; ++i)
    if (resources::LoadString(rows[i].nameId) == name) {
      code = rows[i].code;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- the hub's entry

CMetadataManager* MetadataManagerOf(DataManager* hub) {
  // The hub knows its manager only as ItemMetadata, so another implementation gives null here.
  return hub ? dynamic_cast<CMetadataManager*>(hub->GetMetadataManager()) : nullptr;
}

void InstallMetadataService() {
  // Only stores the factory; a manager comes into being when the factory is called.
  DataManagerServices().metadataManager = [](DataManager& hub, CDatabaseSession* session,
                                             bool loadFields) {
    // Without its fields (the catalog layer did not open) the manager keeps only its names.
    auto manager = std::make_shared<CMetadataManager>(
        &hub, loadFields && session ? session->GetHandle() : nullptr);
    if (loadFields && session && session->GetHandle()) {
      // The manager stores the callback itself, so capturing the shared pointer would make it own
      // itself and never be freed. The raw pointer is valid whenever the manager runs the
      // callback; the session must still exist then too.
      CMetadataManager* raw = manager.get();
      manager->SetFileTypeSync([session, raw] { session->SyncFileTypes(*raw); });
      manager->Init();
    }
    return manager;
  };
}
