#include "maintenance/convert/schema_upgrader.h"

#include <algorithm>
#include <cmath>

#include "catalog/services/asset_interface.h"
#include "catalog/services/category_interface.h"
#include "catalog/services/field_set_interface.h"
#include "catalog/services/file_type_interface.h"
#include "catalog/services/folder_interface.h"
#include "catalog/services/lookup_list_interface.h"
#include "catalog/services/query_interface.h"
#include "catalog/services/thumbnail_interface.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "resources/strings.h"
#include "xbase/datetime.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace maintenance::convert {
namespace {

using catalog::kDbDamaged;
using catalog::kDbEngineError;
using catalog::kDbNewerVersion;
using catalog::kDbNoTable;
using catalog::kDbNotOpen;
using catalog::kDbOk;
using catalog::kDbOlderVersion;

constexpr std::int64_t kOldImageTypeList = 2;
constexpr std::int64_t kOldImageTypeField = 14;
constexpr std::int64_t kOldKeywordsField = 20;
constexpr unsigned kTextKeywords = 22654;

std::int64_t Num(xbase::Table* t, const char* column) {
  const xbase::Field* f = t->GetField(column);
  if (!f) return 0;
  const double v = f->AsDouble();
  return std::isfinite(v) && std::fabs(v) < 9.0e18 ? std::llround(v) : 0;
}

std::string Text(xbase::Table* t, const char* column) {
  const xbase::Field* f = t->GetField(column);
  return f ? f->Trimmed() : std::string();
}

std::string Memo(xbase::Table* t, const char* column) {
  const xbase::Field* f = t->GetField(column);
  return f ? f->Memo() : std::string();
}

// 1 for a logical value reading "T", 255 for "F", else 0.
std::uint8_t Flag(xbase::Table* t, const char* column) {
  const std::string v = Text(t, column);
  if (v.empty()) return 0;
  return v[0] == 'T' ? 1 : v[0] == 'F' ? 255 : 0;
}

// The old Julian day and milliseconds as the catalog's date-time; none when blank or out of
// the years the calendar holds.
catalog::DBDateTime Date(xbase::Table* t, const char* column) {
  catalog::DBDateTime out;
  const xbase::Field* f = t->GetField(column);
  if (!f) return out;
  const xbase::DateTime dt = f->AsDateTime();
  if (dt.IsEmpty() || !xbase::InRange(dt)) return out;
  out.FromSystemTime(xbase::ToSystemTime(dt));
  return out;
}

std::string CleanKeyword(std::string value) {
  const size_t first = value.find_first_not_of(' ');
  value = first == std::string::npos ? std::string() : value.substr(first);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  for (char& c : value)
    if (c == ';' || c == ',' || c == ' ') c = '_';
  return value;
}

// Walks the table in record order, one progress unit per record, the live ones handed to
// `each`; the first failure of `each` ends the walk.
template <class Each, class OnUnit>
int Walk(xbase::Table* t, OnUnit unit, Each each) {
  for (int rc = t->Top();; rc = t->Skip()) {
    if (rc == xbase::kEof) return kDbOk;
    if (rc != 0) return kDbEngineError;
    unit();
    if (t->Deleted()) continue;
    if (const int r = each(); r != kDbOk) return r;
  }
}

}  // namespace

int NestedSetParents(std::vector<NestedSetRow> rows, std::map<std::int64_t, std::int64_t>& parents,
                     std::int64_t* badRow) {
  parents.clear();
  auto refuse = [&](const NestedSetRow& r) {
    if (badRow) *badRow = r.id;
    parents.clear();
    return kDbDamaged;
  };
  std::sort(rows.begin(), rows.end(), [](const NestedSetRow& a, const NestedSetRow& b) {
    return a.group != b.group ? a.group < b.group : a.left < b.left;
  });
  // The rows of a group by their left walk: the rows still open above the current one form
  // a stack, whose top is the smallest row that encloses it. A row that starts inside the
  // top but ends past it overlaps it: no tree has that.
  std::vector<const NestedSetRow*> open;
  for (size_t i = 0; i < rows.size(); ++i) {
    const NestedSetRow& r = rows[i];
    if (r.left >= r.right) return refuse(r);
    if (i > 0 && rows[i - 1].group == r.group && rows[i - 1].left == r.left) return refuse(r);
    if (i > 0 && rows[i - 1].group != r.group) open.clear();
    while (!open.empty() && open.back()->right < r.left) open.pop_back();
    if (!open.empty() && open.back()->right <= r.right) return refuse(r);
    parents[r.id] = open.empty() ? 0 : open.back()->id;
    open.push_back(&r);
    if (open.size() > static_cast<size_t>(kMaxNestedDepth)) return refuse(r);
  }
  return kDbOk;
}

SchemaUpgrader::SchemaUpgrader(const catalog::ConversionJobArgs& args)
    : args_(args), params_(ConversionParams::From(args.params)), folder_(args.sourcePath) {
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  // The old catalog is only read, in record order: its own indexes are not needed.
  ctx_.settings.readOnly = true;
  ctx_.settings.autoOpenIndex = false;
}

SchemaUpgrader::~SchemaUpgrader() {
  for (catalog::CDBTableBase* t : keeping_) t->KeepGivenIds(false);
  ctx_.CloseAll();
}

xbase::Table* SchemaUpgrader::OpenOld(const char* name, int* rc) {
  int result = 0;
  xbase::Table* t = ctx_.Open(folder_ + name, &result);
  ctx_.ClearError();
  *rc = t ? kDbOk : kDbNoTable;
  return t;
}

void SchemaUpgrader::CloseOld(xbase::Table* table) {
  if (table) ctx_.Close(table);
}

int SchemaUpgrader::KeepIds(int slot) {
  catalog::CDBCatalog* catalog = args_.core ? args_.core->GetCatalog() : nullptr;
  catalog::CDBTableBase* t =
      catalog ? catalog->GetTable(static_cast<catalog::TableSlot>(slot)) : nullptr;
  if (!t) return kDbNoTable;
  if (!t->IsOpen())
    if (const int rc = t->Open(false); rc != kDbOk) return rc;
  t->KeepGivenIds(true);
  keeping_.push_back(t);
  return kDbOk;
}

void SchemaUpgrader::Unit() {
  if (!args_.queue || total_ == 0) return;
  ++done_;
  const int percent =
      static_cast<int>(std::min<std::int64_t>(100, std::llround(100.0 * done_ / total_)));
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  args_.queue->Insert(nullptr, 0, percent);
}

int SchemaUpgrader::Run() {
  PostConversionMessage(args_.queue, resources::LoadString(kTextConvertingCatalog), 0, 0);
  int rc = args_.core && args_.core->GetCatalog() ? kDbOk : kDbNotOpen;
  if (rc == kDbOk) rc = CheckVersion();
  if (rc == kDbOk) rc = CountRows();
  if (rc == kDbOk) rc = ReadTrees();
  using Step = int (SchemaUpgrader::*)();
  for (Step step :
       {&SchemaUpgrader::FolderRoots, &SchemaUpgrader::Folders, &SchemaUpgrader::FileTypes,
        &SchemaUpgrader::AssetTypes, &SchemaUpgrader::LookupItems, &SchemaUpgrader::Assets,
        &SchemaUpgrader::FieldSetJoins, &SchemaUpgrader::AssetTypeJoins,
        &SchemaUpgrader::LookupValues, &SchemaUpgrader::CategoryRoots, &SchemaUpgrader::Categories,
        &SchemaUpgrader::CategoryMemberships}) {
    if (rc != kDbOk) break;
    rc = (this->*step)();
  }
  if (rc == kDbOk) Thumbnails();  // copies what it can; its failures end nothing
  if (args_.queue) args_.queue->Insert(nullptr, rc == kDbOk ? catalog::kQueryStatusDone : rc, 100);
  return rc;
}

int SchemaUpgrader::CheckVersion() {
  int rc = kDbOk;
  xbase::Table* config = OpenOld("Config.dbf", &rc);
  if (!config) return kDbNoTable;
  if (config->Top() != 0 || !config->GetField("MAJOR_VER")) {
    rc = kDbEngineError;
  } else {
    const std::int64_t major = Num(config, "MAJOR_VER");
    rc = major < 0 ? kDbOlderVersion : major > 0 ? kDbNewerVersion : kDbOk;
  }
  CloseOld(config);
  return rc;
}

int SchemaUpgrader::CountRows() {
  int rc = kDbOk;
  if (xbase::Table* thumbs = OpenOld("Thumb.dbf", &rc)) {
    thumbRows_ = thumbs->RecCount();
    CloseOld(thumbs);
  }
  total_ = thumbRows_;
  for (const char* name :
       {"FolderRoot.dbf", "Folder.dbf", "FileType.dbf", "AssetType.dbf", "Asset.dbf",
        "JoinFieldSetFileType.dbf", "JoinAssetTypeFileType.dbf", "LookupListItem.dbf",
        "LookupValueItem.dbf", "CategoryRoot.dbf", "Category.dbf", "JoinCategoryAsset.dbf"}) {
    xbase::Table* t = OpenOld(name, &rc);
    if (!t) return kDbNoTable;
    total_ += t->RecCount();
    CloseOld(t);
  }
  return kDbOk;
}

int SchemaUpgrader::ReadTrees() {
  // Both trees are read and checked before anything is written: a damaged one adds nothing.
  const struct {
    const char* table;
    const char* id;
    const char* group;
    std::map<std::int64_t, std::int64_t>* parents;
  } trees[] = {
      {"Folder.dbf", "FOLDER_ID", "FOLD_RT_ID", &folderParents_},
      {"Category.dbf", "CAT_ID", "CAT_ROOTID", &categoryParents_},
  };
  for (const auto& tree : trees) {
    int rc = kDbOk;
    xbase::Table* t = OpenOld(tree.table, &rc);
    if (!t) return rc;
    std::vector<NestedSetRow> rows;
    rc = Walk(
        t, [] {},
        [&] {
          const NestedSetRow row{Num(t, tree.id), Num(t, tree.group), Num(t, "LEFT_WALK"),
                                 Num(t, "RIGHT_WALK")};
          // A row never walked (both numbers 0 or below) stands at the top and encloses
          // nothing: it takes no part in the tree.
          if (row.left > 0 || row.right > 0) rows.push_back(row);
          return kDbOk;
        });
    CloseOld(t);
    if (rc == kDbOk) rc = NestedSetParents(std::move(rows), *tree.parents);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

int SchemaUpgrader::FolderRoots() {
  catalog::CDBFolderInterface* folders = args_.core->GetFolderInterface();
  int rc = folders ? KeepIds(static_cast<int>(catalog::TableSlot::kFolderRoot)) : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("FolderRoot.dbf", &rc) : nullptr;
  if (!t) return rc;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBFolderRootRec root;
        root.id = Num(t, "FOLD_RT_ID");
        root.name = Text(t, "NAME");
        root.discId = Text(t, "DISC_ID");
        root.rootType = Text(t, "ROOT_TYPE");
        root.systemPath = Text(t, "SYS_PATH");
        root.catalogRootPath = Text(t, "DB_RT_PATH");
        folders->AddFolderRootDirect(&root);
        if (root.rootType == "PhotoDisc") photoDiscRoots_.push_back(root.id);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::Folders() {
  catalog::CDBFolderInterface* folders = args_.core->GetFolderInterface();
  int rc = folders ? KeepIds(static_cast<int>(catalog::TableSlot::kFolder)) : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("Folder.dbf", &rc) : nullptr;
  if (!t) return rc;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBFolderRec folder;
        folder.id = Num(t, "FOLDER_ID");
        folder.name = Text(t, "NAME");
        folder.rootId = Num(t, "FOLD_RT_ID");
        folder.folderType = static_cast<std::int32_t>(Num(t, "FOLDR_TYPE"));
        folder.isExclude = Flag(t, "IS_EXCLUDE") == 1 ? 1 : 255;
        if (Num(t, "LEFT_WALK") > 1) {
          // The smallest enclosing folder of the same root; one that has none is left out.
          const auto parent = folderParents_.find(folder.id);
          if (parent == folderParents_.end() || parent->second == 0) return kDbOk;
          folder.parentId = parent->second;
        }
        folders->AddFolderDirect(&folder);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::FileTypes() {
  catalog::CDBFileTypeInterface* types = args_.core->GetFileTypeInterface();
  int rc = types ? KeepIds(static_cast<int>(catalog::TableSlot::kFileType)) : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("FileType.dbf", &rc) : nullptr;
  if (!t) return rc;
  types->DeleteAllFileTypes();
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBFileTypeRec type;
        type.id = Num(t, "FILE_TP_ID");
        type.name = Text(t, "NAME");
        type.extensions = Text(t, "EXT_LIST");
        types->AddFileType(&type);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::AssetTypes() {
  catalog::CDBFileTypeInterface* types = args_.core->GetFileTypeInterface();
  int rc = types ? KeepIds(static_cast<int>(catalog::TableSlot::kAssetType)) : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("AssetType.dbf", &rc) : nullptr;
  if (!t) return rc;
  types->DeleteAllAssetTypes();
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBAssetTypeRec type;
        type.id = Num(t, "ASST_TP_ID");
        type.name = Text(t, "NAME");
        type.description = Text(t, "DESCR");
        types->AddAssetType(&type);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::LookupItems() {
  catalog::CDBLookupListInterface* lists = args_.core->GetLookupListInterface();
  int rc = lists ? KeepIds(static_cast<int>(catalog::TableSlot::kLookupListItem)) : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("LookupListItem.dbf", &rc) : nullptr;
  if (!t) return rc;
  lists->DeleteAllLookupListItemsItems();
  std::vector<catalog::CDBLookupListItemRec> items;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBLookupListItemRec item;
        item.id = Num(t, "LLITEM_ID");
        item.lookupListId = Num(t, "LUL_ID");
        item.key = Text(t, "KEY");
        item.value = Text(t, "VALUE");
        items.push_back(item);
        return kDbOk;
      });
  CloseOld(t);
  if (rc != kDbOk) return rc;
  // By list, as the old table's list tag gives them; record order within a list.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.lookupListId < b.lookupListId; });
  for (catalog::CDBLookupListItemRec& item : items) {
    if (item.lookupListId < kOldImageTypeList) continue;
    if (item.lookupListId == kOldImageTypeList) {
      item.lookupListId = params_.imageTypeList;
    } else if (item.lookupListId == params_.keywordList) {
      item.value = CleanKeyword(item.value);
      const auto [first, added] = keywords_.emplace(item.value, item.id);
      if (!added) {
        duplicates_[item.id] = first->second;
        continue;
      }
    }
    lists->AddLookupListItemRec(&item);
  }
  return kDbOk;
}

int SchemaUpgrader::Assets() {
  catalog::CDBAssetInterface* assets = args_.core->GetAssetInterface();
  int rc = assets ? KeepIds(static_cast<int>(catalog::TableSlot::kAsset)) : kDbNotOpen;
  if (rc != kDbOk) return rc;
  // The old image-type values: the first one of each asset (their list is the image types).
  std::map<std::int64_t, std::int64_t> imageTypes;
  if (xbase::Table* values = OpenOld("LookupValueItem.dbf", &rc)) {
    rc = Walk(
        values, [] {},
        [&] {
          if (Num(values, "FLD_SET_ID") == kOldImageTypeField)
            imageTypes.emplace(Num(values, "ASSET_ID"), Num(values, "LLITEM_ID"));
          return kDbOk;
        });
    CloseOld(values);
  }
  if (rc != kDbOk) return rc;
  xbase::Table* t = OpenOld("Asset.dbf", &rc);
  if (!t) return rc;
  if (!t->GetField("COL0000001")) {
    CloseOld(t);
    return kDbEngineError;
  }
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBAssetRec a;
        a.id = Num(t, "ASSET_ID");
        a.name = Text(t, "NAME");
        a.folderId = Num(t, "FOLDER_ID");
        a.fileTypeId = Num(t, "FILE_TP_ID");
        a.crc = static_cast<std::int32_t>(Num(t, "CRC"));
        a.sortOrder = static_cast<std::int32_t>(Num(t, "SORT_ORDER"));
        a.size = static_cast<double>(Num(t, "COL0000001"));
        a.ftModified = Date(t, "COL0000002");
        a.ftCreated = Date(t, "COL0000003");
        a.ftAccessed = Date(t, "COL0000004");
        a.zavDate = Date(t, "COL0000015");
        a.exifDate = Date(t, "COL0000047");
        a.lastScanComplete = a.ftModified;
        a.isReadOnly = Flag(t, "COL0000005");
        a.isHidden = Flag(t, "COL0000006");
        a.width = static_cast<std::int32_t>(Num(t, "COL0000008"));
        a.height = static_cast<std::int32_t>(Num(t, "COL0000009"));
        a.bpp = static_cast<std::int32_t>(Num(t, "COL0000010"));
        a.numPages = static_cast<std::int32_t>(Num(t, "COL0000011"));
        a.caption = Memo(t, "COL0000016");
        a.notes = Memo(t, "COL0000017");
        a.author = Memo(t, "COL0000018");
        a.rating = static_cast<std::int32_t>(Num(t, "COL0000019"));
        const auto type = imageTypes.find(a.id);
        a.imageType = type == imageTypes.end() ? 0 : type->second;
        if (!a.name.empty()) assets->AddAsset(&a);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::FieldSetJoins() {
  catalog::CDBFieldSetInterface* fieldSets = args_.core->GetFieldSetInterface();
  int rc = fieldSets ? kDbOk : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("JoinFieldSetFileType.dbf", &rc) : nullptr;
  if (!t) return rc;
  fieldSets->DeleteFSDefnFTJoinRecs();
  int last = kDbOk;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        last = fieldSets->AddFieldSetDefnToFileTypeDirect(Num(t, "FSD_ID"), Num(t, "FILE_TP_ID"));
        return kDbOk;
      });
  CloseOld(t);
  return rc != kDbOk ? rc : last;
}

int SchemaUpgrader::AssetTypeJoins() {
  catalog::CDBFileTypeInterface* types = args_.core->GetFileTypeInterface();
  int rc = types ? kDbOk : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("JoinAssetTypeFileType.dbf", &rc) : nullptr;
  if (!t) return rc;
  types->DeleteAllAssetTypeJoins();
  int last = kDbOk;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        last = types->AddFileTypeToAssetTypeDirect(Num(t, "FILE_TP_ID"), Num(t, "ASST_TP_ID"));
        return kDbOk;
      });
  CloseOld(t);
  return rc != kDbOk ? rc : last;
}

int SchemaUpgrader::LookupValues() {
  catalog::CDBLookupListInterface* lists = args_.core->GetLookupListInterface();
  catalog::CDBFieldSetInterface* fieldSets = args_.core->GetFieldSetInterface();
  int rc = lists && fieldSets ? kDbOk : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("LookupValueItem.dbf", &rc) : nullptr;
  if (!t) return rc;
  catalog::CDBFieldSetFieldRec keywords;
  const bool haveKeywords =
      fieldSets->GetFieldSetFieldInfo(resources::LoadString(kTextKeywords), &keywords) == kDbOk;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBLookupValueItemRec value;
        value.assetId = Num(t, "ASSET_ID");
        value.fieldSetFieldId = Num(t, "FLD_SET_ID");
        value.lookupItemId = Num(t, "LLITEM_ID");
        // Rows of no field name nothing the catalog could hold.
        if (value.fieldSetFieldId == 0) return kDbOk;
        if (value.fieldSetFieldId == kOldKeywordsField) {
          if (!haveKeywords) return kDbOk;
          if (const auto d = duplicates_.find(value.lookupItemId); d != duplicates_.end())
            value.lookupItemId = d->second;
          value.fieldSetFieldId = keywords.id;
        }
        lists->AddLookupValueItem(&value);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::CategoryRoots() {
  catalog::CDBCategoryInterface* categories = args_.core->GetCategoryInterface();
  if (!categories) return kDbNotOpen;
  categories->DeleteAllCategories();
  categories->DeleteAllCatRoots();
  int rc = KeepIds(static_cast<int>(catalog::TableSlot::kCategory));
  if (rc == kDbOk) rc = KeepIds(static_cast<int>(catalog::TableSlot::kCategoryRoot));
  // The icon of each root: that of its first category.
  std::map<std::int64_t, std::int32_t> icons;
  if (xbase::Table* old = rc == kDbOk ? OpenOld("Category.dbf", &rc) : nullptr) {
    rc = Walk(
        old, [] {},
        [&] {
          icons.emplace(Num(old, "CAT_ROOTID"), static_cast<std::int32_t>(Num(old, "ICON_ID")));
          return kDbOk;
        });
    CloseOld(old);
  }
  xbase::Table* t = rc == kDbOk ? OpenOld("CategoryRoot.dbf", &rc) : nullptr;
  if (!t) return rc;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBCategoryRootRec root;
        root.id = Num(t, "CAT_ROOTID");
        root.name = Text(t, "NAME");
        const auto icon = icons.find(root.id);
        root.iconId = icon == icons.end() ? 0 : icon->second;
        categories->AddCategoryRootDirect(&root);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::Categories() {
  catalog::CDBCategoryInterface* categories = args_.core->GetCategoryInterface();
  int rc = categories ? kDbOk : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("Category.dbf", &rc) : nullptr;
  if (!t) return rc;
  // The old top category of each root (the one nothing encloses) stands for the top
  // category the root got when it was added: the categories below it hang there.
  rc = Walk(
      t, [] {},
      [&] {
        const std::int64_t id = Num(t, "CAT_ID");
        const auto parent = categoryParents_.find(id);
        std::int64_t top = 0;
        if (parent != categoryParents_.end() && parent->second == 0 &&
            categories->GetCategoryIDByRootID(Num(t, "CAT_ROOTID"), &top) == kDbOk)
          topCategories_[id] = top;
        return kDbOk;
      });
  // Parents before their children, in the order of the walk: a category is added below a
  // parent that is there already, whatever the order of the old records.
  std::vector<std::pair<std::int64_t, catalog::CDBCategoryRec>> rows;
  if (rc == kDbOk)
    rc = Walk(
        t, [this] { Unit(); },
        [&] {
          catalog::CDBCategoryRec category;
          category.id = Num(t, "CAT_ID");
          category.rootId = Num(t, "CAT_ROOTID");
          category.name = Text(t, "NAME");
          category.attrs = static_cast<std::int32_t>(Num(t, "ATTRIBS"));
          rows.push_back({Num(t, "LEFT_WALK"), category});
          return kDbOk;
        });
  CloseOld(t);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.second.rootId != b.second.rootId ? a.second.rootId < b.second.rootId
                                              : a.first < b.first;
  });
  for (auto& [left, category] : rows) {
    const auto parent = categoryParents_.find(category.id);
    if (parent == categoryParents_.end() || parent->second == 0) continue;
    std::int64_t parentId = parent->second;
    if (const auto top = topCategories_.find(parentId); top != topCategories_.end())
      parentId = top->second;
    categories->AddCategory(parentId, 0, &category);
  }
  return rc;
}

int SchemaUpgrader::CategoryMemberships() {
  catalog::CDBCategoryInterface* categories = args_.core->GetCategoryInterface();
  int rc = categories ? kDbOk : kDbNotOpen;
  xbase::Table* t = rc == kDbOk ? OpenOld("JoinCategoryAsset.dbf", &rc) : nullptr;
  if (!t) return rc;
  rc = Walk(
      t, [this] { Unit(); },
      [&] {
        catalog::CDBJoinCategoryAssetRec join;
        join.categoryId = Num(t, "CAT_ID");
        join.assetId = Num(t, "ASSET_ID");
        join.sortOrder = static_cast<std::int32_t>(Num(t, "SORT_ORDER"));
        if (const auto top = topCategories_.find(join.categoryId); top != topCategories_.end())
          join.categoryId = top->second;
        categories->AddCategoryJoinRecord(&join);
        return kDbOk;
      });
  CloseOld(t);
  return rc;
}

int SchemaUpgrader::Thumbnails() {
  const std::int64_t before = done_;
  catalog::CDBQueryInterface* query = args_.core->GetQueryInterface();
  catalog::CDBThumbnailInterface* thumbs = args_.core->GetThumbnailInterface();
  int rc = query && thumbs ? kDbOk : kDbNotOpen;
  if (rc == kDbOk && !photoDiscRoots_.empty()) {
    // The old folders of the photo-disc roots, and the first live thumbnail of each asset.
    std::map<std::int64_t, std::vector<std::int64_t>> foldersOfRoot;
    if (xbase::Table* folders = OpenOld("Folder.dbf", &rc)) {
      Walk(
          folders, [] {},
          [&] {
            foldersOfRoot[Num(folders, "FOLD_RT_ID")].push_back(Num(folders, "FOLDER_ID"));
            return kDbOk;
          });
      CloseOld(folders);
    }
    std::map<std::int64_t, catalog::CDBThumbnailRec> stored;
    if (xbase::Table* old = OpenOld("Thumb.dbf", &rc)) {
      Walk(
          old, [this] { Unit(); },
          [&] {
            const std::int64_t asset = Num(old, "ASSET_ID");
            if (stored.count(asset)) return kDbOk;
            catalog::CDBThumbnailRec thumb;
            thumb.assetId = asset;
            thumb.crc = static_cast<std::int32_t>(Num(old, "CRC"));
            thumb.width = static_cast<std::int32_t>(Num(old, "WIDTH"));
            thumb.height = static_cast<std::int32_t>(Num(old, "HEIGHT"));
            std::string bytes = Memo(old, "THUMBNAIL");
            const std::int64_t size = Num(old, "SIZE");
            if (size >= 0 && static_cast<std::uint64_t>(size) < bytes.size())
              bytes.resize(static_cast<size_t>(size));
            thumb.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            stored.emplace(asset, std::move(thumb));
            return kDbOk;
          });
      CloseOld(old);
    }
    for (std::int64_t root : photoDiscRoots_) {
      for (std::int64_t folder : foldersOfRoot[root]) {
        foundation::CollectionClass<catalog::CDBAssetRec> assets;
        if (query->GetAssetListByFolder(folder, false, &assets) != kDbOk) continue;
        for (const catalog::CDBAssetRec* a = assets.GetFirst(); a; a = assets.GetNext()) {
          const auto thumb = stored.find(a->id);
          if (thumb == stored.end()) continue;
          for (std::int64_t definition : {1, 2}) {
            catalog::CDBThumbnailRec copy = thumb->second;
            copy.thumbDefnId = definition;
            thumbs->AddThumbnailDirect(&copy);
          }
        }
      }
    }
  }
  done_ = before + thumbRows_;
  Unit();
  return rc;
}

}  // namespace maintenance::convert
