/*
 * Keeps the categories of a catalog, reading them into an in-memory tree and writing changes back
 * through the database client. A tree is filled root by root: the root list is read, the subtree
 * of each root is fetched as flat records, and the records are linked into nodes by parent ID. One
 * tree is cached under cacheLock_, while callers can also have a fresh one of their own. Creating,
 * renaming, deleting and merging write to the catalog alone; moving to a new root and copying also
 * update the cached tree if there is one. Item assignments go by asset ID, and the items'
 * categorized flags are brought in line after the catalog has accepted the change.
 */
#include "model/category_manager.h"

#include <unordered_map>
#include <vector>

#include "catalog/client/db_entry_points.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "resources/strings.h"

using catalog::CDBCategoryRec;
using catalog::CDBCategoryRootRec;
using catalog::CLocalDatabase;
using catalog::kClientOk;

namespace {

// The same string and icon as the fourth entry of kDefaultRoots, so that AddOtherRoot makes the
// root that CreateDefaultRoots would make. Change both places together.
constexpr UINT kOtherRootString = 1243;
constexpr int kOtherRootIcon = 345;
// DBGetCategoryTree's word that asks for the whole subtree.
constexpr std::int32_t kWholeSubtree = -1;
// AddCategory's position: after the last child.
constexpr std::int64_t kLastPosition = -1;
// The share type of a category share.
constexpr std::int32_t kCategoryShare = 2;

CCategoryTreeNode* NewNode(const CDBCategoryRec& rec) {
  return new CCategoryTreeNode(
      std::make_unique<CCategory>(rec.name, rec.rootId, rec.id, rec.attrs));
}

// Records (each parent before its children) into the tree. The node of a parent ID is
// found among the nodes made here first, else by a search of the whole tree from its
// root (which finds the placeholder root for ID 0); none found puts the node below the
// root. `first` places the first record: below the root, or by its parent like the rest.
void AddRecords(foundation::CollectionClass<CDBCategoryRec>& records, CCategoryTree& tree,
                bool firstBelowRoot) {
  // Lets a child find its parent without a tree search. With firstBelowRoot set, the records 10
  // (parent 0), 11 (parent 10) and 12 (parent 11) put 10 below the root without any lookup, then
  // 11 and 12 find their parents here. This works only because parents come first: a child met
  // before its parent would end up below the root.
  std::unordered_map<std::int64_t, CCategoryTreeNode*> made;
  bool first = true;
  for (CDBCategoryRec* rec = records.GetFirst(); rec; rec = records.GetNext()) {
    CCategoryTreeNode* parent = nullptr;
    // A copied subtree takes the lookup for its first record too, because its parent may be a node
    // that was in the tree before this call.
    if (!(first && firstBelowRoot)) {
      const auto it = made.find(rec->parentId);
      parent =
          it != made.end() ? it->second : tree.FindNode(tree.GetRootNode(), rec->parentId, true);
    }
    CCategoryTreeNode* node = NewNode(*rec);
    tree.AppendNode(parent, node);
    made.emplace(rec->id, node);
    first = false;
  }
}

}  // namespace

// String ID, icon ID and attributes of each root, in the order of creation. Attributes other than
// 0 cost AddRoot a second write, to the root's top category.
const CCategoryManager::DefaultRoot CCategoryManager::kDefaultRoots[5] = {
    {1240, 342, 3},  // Albums: locked, the albums head
    {1241, 343, 0},  // People
    {1242, 344, 0},  // Places
    {1243, 345, 0},  // Other
    {1244, 352, 5},  // Burned discs: locked, the discs head
};

CCategoryManager::CCategoryManager(DataManager* hub, std::string catalogPath)
    : hub_(hub), catalogPath_(std::move(catalogPath)) {}

CCategoryManager::~CCategoryManager() = default;

// Registers the factory through which a hub gets its manager, so it has to run before a hub asks
// for one. The manager keeps a plain pointer to the hub and does not own it.
void CCategoryManager::InstallServices() {
  DataManagerServices().categoryManager = [](DataManager& hub, FunctionTimeTable&,
                                             const std::string& catalogPath) {
    return std::make_shared<CCategoryManager>(&hub, catalogPath);
  };
}

// ---------------------------------------------------------------- trees

std::unique_ptr<CCategoryTree> CCategoryManager::NewTree() {
  // The placeholder root has root ID 0 and category ID 0 and stands for no catalog row.
  // CreateCategory relies on this: a parent with category ID 0 means that a new root is wanted.
  return std::make_unique<CCategoryTree>(
      new CCategoryTreeNode(
          std::make_unique<CCategory>(CCategoryTree::kRootName, 0, 0, CCategory::kAttribLocked)),
      hub_, this);
}

// The lock is held through the whole build, so a second caller waits and gets the same tree
// instead of building another. The manager keeps ownership of the returned tree. The lock covers
// the making and handing out of the pointer, not later use of the nodes.
CCategoryTree* CCategoryManager::BuildCategoryTree() {
  std::lock_guard lock(cacheLock_);
  if (!cached_) {
    std::unique_ptr<CCategoryTree> tree = NewTree();
    FillCategoryTree(*tree);
    cached_ = std::move(tree);
  }
  return cached_.get();
}

// The caller owns this tree; the cache is neither read nor replaced.
std::unique_ptr<CCategoryTree> CCategoryManager::BuildFreshCategoryTree() {
  std::unique_ptr<CCategoryTree> tree = NewTree();
  FillCategoryTree(*tree);
  return tree;
}

// Null as long as no tree has been cached. Callers that only want to keep an existing cache
// current use this, so that they don't trigger a full build.
CCategoryTree* CCategoryManager::ExistingCachedTree() {
  std::lock_guard lock(cacheLock_);
  return cached_.get();
}

void CCategoryManager::FillCategoryTree(CCategoryTree& tree) {
  CLocalDatabase db(catalogPath_);
  CDBCategoryRootRec* rows = nullptr;
  std::int32_t count = 0;
  if (catalog::DBGetCategoryRootList(&db, &rows, &count) != kClientOk) return;
  // A catalog without roots gets the default set first. The list is then read again, because the
  // rows to show and their new IDs come from the catalog, not from kDefaultRoots.
  if (count == 0) {
    CreateDefaultRoots();
    if (catalog::DBGetCategoryRootList(&db, &rows, &count) != kClientOk) return;
  }
  // Takes over the row array, so it is freed on the early return inside the loop as well.
  const std::unique_ptr<CDBCategoryRootRec[]> roots(rows);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int64_t topId = 0;
    foundation::CollectionClass<CDBCategoryRec> records;
    if (catalog::DBGetCategoryIDByRootID(&db, roots[i].id, &topId) != kClientOk ||
        catalog::DBGetCategoryTree(&db, roots[i].id, topId, kWholeSubtree, &records) != kClientOk)
      return;
    AddCategoryRecordsToTree(records, tree, roots[i].iconId);
  }
}

void CCategoryManager::AddCategoryRecordsToTree(
    foundation::CollectionClass<CDBCategoryRec>& records, CCategoryTree& tree, int iconId) {
  // The icon belongs to the root, not to its categories, so it is set once by root ID, taken from
  // the first record. An empty collection sets no icon and adds no nodes.
  if (CDBCategoryRec* first = records.GetFirst()) tree.SetRootIconById(first->rootId, iconId);
  AddRecords(records, tree, true);
}

void CCategoryManager::AddCopiedSubtreeToTree(foundation::CollectionClass<CDBCategoryRec>& records,
                                              CCategoryTree& tree) {
  AddRecords(records, tree, false);
}

// ---------------------------------------------------------------- category roots

int CCategoryManager::AddRoot(CLocalDatabase& db, const std::string& name, int iconId,
                              std::int32_t attributes, std::int64_t* topId, std::int64_t* rootId) {
  CDBCategoryRootRec root;
  root.name = name;
  root.iconId = iconId;
  std::int64_t top = 0;
  int rc = catalog::DBAddCategoryRoot(&db, &root, &top, 1);
  // Handed out before the result is checked: if a later step fails, the root may already exist,
  // and CreateDefaultRoots needs its ID to remove it.
  if (rootId) *rootId = root.id;
  if (rc != kClientOk) return rc;
  // Attributes are stored on the top category, not on the root record, so that category is read
  // back, changed and written. A root with attributes 0 skips this and is finished after the one
  // call.
  if (attributes != 0) {
    CDBCategoryRec category;
    rc = catalog::DBGetCategoryInfo(&db, top, &category);
    if (rc != kClientOk) return rc;
    if (topId) *topId = top;
    category.attrs = attributes;
    return catalog::DBEditCategory(&db, &category);
  }
  if (topId) *topId = top;
  return rc;
}

int CCategoryManager::AddCategoryRoot(CLocalDatabase& db, const std::string& name, int iconId,
                                      std::int64_t* topId, std::int32_t attributes) {
  return AddRoot(db, name, iconId, attributes, topId, nullptr);
}

int CCategoryManager::AddCategoryRootByStringId(CLocalDatabase& db, UINT stringId, int iconId,
                                                std::int64_t* topId, std::int32_t attributes) {
  return AddCategoryRoot(db, resources::LoadString(stringId), iconId, topId, attributes);
}

bool CCategoryManager::CreateDefaultRoots() {
  CLocalDatabase db(catalogPath_);
  std::vector<std::int64_t> made;
  for (const DefaultRoot& root : kDefaultRoots) {
    std::int64_t rootId = 0;
    const int rc = AddRoot(db, resources::LoadString(root.stringId), root.iconId, root.attributes,
                           nullptr, &rootId);
    // Recorded before the result is looked at, so a root that was added but failed to get its
    // attributes is removed too. If that happens to the fifth root, all five IDs are here and are
    // deleted from last to first.
    if (rootId != 0) made.push_back(rootId);
    if (rc != kClientOk) {
      // No part of the set stays: the next start makes all five again, in order.
      for (auto it = made.rbegin(); it != made.rend(); ++it)
        catalog::DBDeleteCategoryRoot(&db, *it);
      return false;
    }
  }
  return true;
}

int CCategoryManager::AddOtherRoot(const std::string& catalogPath, std::int64_t* topId) {
  CLocalDatabase db(catalogPath);
  return AddRoot(db, resources::LoadString(kOtherRootString), kOtherRootIcon, 0, topId, nullptr);
}

bool CCategoryManager::DeleteCategoryRoot(std::int64_t rootId) {
  CLocalDatabase db(catalogPath_);
  return catalog::DBDeleteCategoryRoot(&db, rootId) == kClientOk;
}

// Finds a root by scanning the full root list. `out` is written only on a match, and the row is
// copied because the array is freed on return.
bool CCategoryManager::FindRoot(CLocalDatabase& db, std::int64_t rootId, CDBCategoryRootRec& out) {
  CDBCategoryRootRec* rows = nullptr;
  std::int32_t count = 0;
  if (catalog::DBGetCategoryRootList(&db, &rows, &count) != kClientOk) return false;
  const std::unique_ptr<CDBCategoryRootRec[]> roots(rows);
  for (std::int32_t i = 0; i < count; ++i) {
    if (roots[i].id == rootId) {
      out = roots[i];
      return true;
    }
  }
  return false;
}

int CCategoryManager::GetRootIcon(std::int64_t rootId) {
  CLocalDatabase db(catalogPath_);
  CDBCategoryRootRec root;
  return FindRoot(db, rootId, root) ? root.iconId : 0;
}

// Reads the whole record first, so that writing it back keeps the root's name. Only the catalog
// changes here; a cached tree shows the new icon once SetRootIconById is called on it.
bool CCategoryManager::SetRootIcon(std::int64_t rootId, int iconId) {
  CLocalDatabase db(catalogPath_);
  CDBCategoryRootRec root;
  if (!FindRoot(db, rootId, root)) return false;
  root.iconId = iconId;
  return catalog::DBEditCategoryRoot(&db, &root) == kClientOk;
}

// ---------------------------------------------------------------- categories

bool CCategoryManager::CreateCategory(CCategoryTreeNode* parent, const std::string& name,
                                      std::unique_ptr<CCategoryTreeNode>& out, int iconId) {
  CLocalDatabase db(catalogPath_);
  std::int64_t id = 0;
  // A parent that has a real category gets a new last child. No parent, or the placeholder root
  // with ID 0, makes a new root instead, and `id` is then that root's top category. The icon is
  // used only in this second case.
  const CCategory* below = CCategoryTreeNode::GetCategory(parent);
  if (below && below->GetCategoryID() != 0) {
    if (!AddCategory(below->GetRootID(), below->GetCategoryID(), kLastPosition, name, &id))
      return false;
  } else if (AddRoot(db, name, iconId, 0, &id, nullptr) != kClientOk) {
    return false;
  }
  // Only the new category's ID is known so far. Its root ID and attributes are read back, since a
  // new root's ID was not asked for above.
  CDBCategoryRec rec;
  if (catalog::DBGetCategoryInfo(&db, id, &rec) != kClientOk) return false;
  out = std::make_unique<CCategoryTreeNode>(
      std::make_unique<CCategory>(name, rec.rootId, id, rec.attrs));
  return true;
}

bool CCategoryManager::AddCategory(std::int64_t rootId, std::int64_t parentId,
                                   std::int64_t position, const std::string& name,
                                   std::int64_t* id) {
  // Cleared first, so that a caller sees 0 after a failure.
  if (id) *id = 0;
  CLocalDatabase db(catalogPath_);
  CDBCategoryRec rec;
  rec.name = name;
  rec.rootId = rootId;
  if (catalog::DBAddCategory(&db, parentId, position, &rec) != kClientOk) return false;
  if (id) *id = rec.id;
  return true;
}

// With isRoot set, `id` is a root ID and the root record is renamed; otherwise it is a category
// ID. The two are looked up in different lists, so the flag must match the kind of ID.
bool CCategoryManager::RenameCategory(std::int64_t id, const std::string& name, bool isRoot) {
  CLocalDatabase db(catalogPath_);
  if (isRoot) {
    CDBCategoryRootRec root;
    if (!FindRoot(db, id, root)) return false;
    root.name = name;
    return catalog::DBEditCategoryRoot(&db, &root) == kClientOk;
  }
  CDBCategoryRec rec;
  if (catalog::DBGetCategoryInfo(&db, id, &rec) != kClientOk) return false;
  rec.name = name;
  return catalog::DBEditCategory(&db, &rec) == kClientOk;
}

bool CCategoryManager::DeleteCategory(std::int64_t id, bool force) {
  CLocalDatabase db(catalogPath_);
  return catalog::DBDeleteCategory(&db, id, force ? 1 : 0) == kClientOk;
}

bool CCategoryManager::MergeCategories(std::int64_t sourceId, std::int64_t targetId) {
  CLocalDatabase db(catalogPath_);
  return catalog::DBMergeCategories(&db, sourceId, targetId) == kClientOk;
}

// Makes a root with the category's name, to receive that category by a move or a copy. Unlike
// AddRoot it passes 0 as the last argument and ignores the top ID, as the callers bring the
// category themselves. Returns 0 on failure.
std::int64_t CCategoryManager::AddRootForCategory(CLocalDatabase& db, std::int64_t id, int iconId) {
  CDBCategoryRec category;
  if (catalog::DBGetCategoryInfo(&db, id, &category) != kClientOk) return 0;
  CDBCategoryRootRec root;
  root.name = category.name;
  root.iconId = iconId;
  std::int64_t noTop = 0;
  if (catalog::DBAddCategoryRoot(&db, &root, &noTop, 0) != kClientOk) return 0;
  return root.id;
}

bool CCategoryManager::MoveCategory(std::int64_t id, std::int64_t& rootId, std::int64_t parentId,
                                    int iconId) {
  CLocalDatabase db(catalogPath_);
  // A root ID of 0 asks for a new root; with an existing root the icon is ignored. In the first
  // case `rootId` receives the new ID only after the move has succeeded.
  if (rootId != 0) return catalog::DBMoveCategoryTree(&db, id, rootId, parentId, 0) == kClientOk;
  const std::int64_t newRoot = AddRootForCategory(db, id, iconId);
  if (newRoot == 0 || catalog::DBMoveCategoryTree(&db, id, newRoot, parentId, 0) != kClientOk)
    return false;
  // A cache built later reads the new root's icon from the catalog.
  if (CCategoryTree* cached = ExistingCachedTree()) cached->SetRootIconById(newRoot, iconId);
  rootId = newRoot;
  return true;
}

bool CCategoryManager::CopyCategory(std::int64_t id, std::int64_t& rootId, std::int64_t parentId,
                                    int iconId, std::int64_t* newId, CCategoryTree* into) {
  if (newId) *newId = 0;
  CLocalDatabase db(catalogPath_);
  // Nodes of the copy go into the given tree, else into the cached one. With neither, only the
  // catalog is changed.
  CCategoryTree* tree = into ? into : ExistingCachedTree();
  if (rootId == 0) {
    const std::int64_t newRoot = AddRootForCategory(db, id, iconId);
    if (newRoot == 0) return false;
    if (tree) tree->SetRootIconById(newRoot, iconId);
    rootId = newRoot;
  }
  std::int64_t copyId = 0;
  if (catalog::DBCopyCategoryTree(&db, id, rootId, parentId, 0, &copyId) != kClientOk) return false;
  if (newId) *newId = copyId;
  // The copy is an ordinary category wherever the original stood.
  CDBCategoryRec copy;
  // From here on the copy exists in the catalog, so the result stays true even if the steps that
  // follow fail.
  if (catalog::DBGetCategoryInfo(&db, copyId, &copy) != kClientOk) return true;
  // Cleared before the subtree is read below, so that the node made for the copy carries the
  // cleared attributes as well.
  copy.attrs = 0;
  catalog::DBEditCategory(&db, &copy);
  foundation::CollectionClass<CDBCategoryRec> records;
  if (tree && catalog::DBGetCategoryTree(&db, rootId, copyId, kWholeSubtree, &records) == kClientOk)
    AddCopiedSubtreeToTree(records, *tree);
  return true;
}

// ---------------------------------------------------------------- items and categories

bool CCategoryManager::AddItemsToCategory(std::int64_t categoryId, const CDirRefTable& items,
                                          const CCategoryTree::QuitToken* quit) {
  const auto quitting = [quit] { return quit && quit->IsQuitRequested(); };
  // Shortcuts stand for their targets; one whose target is gone is left out.
  CDirRefTable entries;
  entries.reserve(items.size());
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (!item->IsShortcut()) {
      entries.push_back(item);
    } else if (DirEntryRefCountPtr target = item->GetShortcutTarget()) {
      entries.push_back(std::move(target));
    }
  }
  // An item that cannot be catalogued (an excluded folder, a file of no known type) has no
  // ID; asking for it would fail the whole assignment, so it stays out.
  CDirRefTable catalogued;
  // Runs in step with `catalogued`: ids[i] belongs to catalogued[i], and flags[i] below to both.
  // Given an item A, a null, a shortcut to B and an excluded C, `entries` holds A, B and C, and
  // only A and B come to have an ID here.
  std::vector<std::int64_t> ids;
  catalogued.reserve(entries.size());
  ids.reserve(entries.size());
  // A quit stops at the next item; the items looked at so far are still given.
  for (const DirEntryRefCountPtr& entry : entries) {
    if (quitting()) break;
    if (const std::int64_t id = entry->GetAssetId(model_detail::kModeReload); id > 0) {
      catalogued.push_back(entry);
      ids.push_back(id);
    }
  }
  // Nothing to assign counts as success, unless a quit is the reason that nothing was gathered.
  if (ids.empty()) return !quitting();
  CLocalDatabase db(catalogPath_);
  const auto count = std::int32_t(ids.size());
  if (catalog::DBAddAssetsToCategory(&db, categoryId, ids.data(), count) != kClientOk) return false;
  std::vector<std::int32_t> flags(ids.size(), 0);
  // The assignment is already stored, so a failure to read the flags does not turn the result into
  // false; the items just keep their old flags.
  if (catalog::DBIsAssetCategorized(&db, ids.data(), flags.data(), count) != kClientOk) return true;
  for (std::size_t i = 0; i < catalogued.size() && !quitting(); ++i)
    catalogued[i]->SetCategorizedFlag(flags[i]);
  return true;
}

bool CCategoryManager::RemoveItemsFromCategory(std::int64_t categoryId, const CDirRefTable& items) {
  CDirRefTable present;
  std::vector<std::int64_t> ids;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    present.push_back(item);
    ids.push_back(item->GetAssetId(model_detail::kModeCatalogOnly));
  }
  if (ids.empty()) return true;
  CLocalDatabase db(catalogPath_);
  const auto count = std::int32_t(ids.size());
  if (catalog::DBRemoveAssetsFromCategory(&db, categoryId, ids.data(), count) != kClientOk)
    return false;
  // The flags are asked for rather than set to 0, because an item taken out of this category may
  // still belong to another one.
  std::vector<std::int32_t> flags(ids.size(), 0);
  if (catalog::DBIsAssetCategorized(&db, ids.data(), flags.data(), count) != kClientOk) return true;
  for (std::size_t i = 0; i < present.size(); ++i) present[i]->SetCategorizedFlag(flags[i]);
  return true;
}

// Gathers the positive IDs of items that are not excluded. `takingPart`, when given, receives the
// matching items in the same order, so callers can update exactly those whose IDs were sent.
std::vector<std::int64_t> CCategoryManager::CataloguedIds(const CDirRefTable& items,
                                                          CDirRefTable* takingPart) {
  std::vector<std::int64_t> ids;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item || item->IsExcluded()) continue;
    const std::int64_t id = item->GetAssetId(model_detail::kModeCatalogOnly);
    if (id <= 0) continue;
    ids.push_back(id);
    if (takingPart) takingPart->push_back(item);
  }
  return ids;
}

bool CCategoryManager::UncategorizeItems(const CDirRefTable& items) {
  CDirRefTable takingPart;
  const std::vector<std::int64_t> ids = CataloguedIds(items, &takingPart);
  if (ids.empty()) return true;
  CLocalDatabase db(catalogPath_);
  if (catalog::DBUncategorizeAssets(&db, ids.data(), std::int32_t(ids.size())) != kClientOk)
    return false;
  // No query is needed here, unlike after a removal from one category: these items are left in no
  // category at all.
  for (const DirEntryRefCountPtr& item : takingPart) item->SetCategorizedFlag(0);
  return true;
}

bool CCategoryManager::GetCategoryStatusList(const CDirRefTable& items,
                                             std::unique_ptr<catalog::CategoryStatusEntry[]>& list,
                                             int& count) {
  // Emptied first, so a failure leaves a null list and a count of 0. No catalogued items gives the
  // same empty result but returns true.
  list.reset();
  count = 0;
  const std::vector<std::int64_t> ids = CataloguedIds(items, nullptr);
  if (ids.empty()) return true;
  CLocalDatabase db(catalogPath_);
  catalog::CategoryStatusEntry* rows = nullptr;
  std::int32_t rowCount = 0;
  if (catalog::DBGetCategoryStatusList(&db, 0, ids.data(), std::int32_t(ids.size()), &rows,
                                       &rowCount) != kClientOk)
    return false;
  // The caller's pointer takes over the row array and frees it.
  list.reset(rows);
  count = rowCount;
  return true;
}

// ---------------------------------------------------------------- sharing

bool IsCategoryShared(DataManager* hub, CCategory* category) {
  if (!category) return false;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  // The catalog is asked only while the state is unknown, and the answer is kept on the category.
  // Without a manager, or when the share list cannot be read, the state stays unknown: this call
  // returns false and the next one tries again.
  if (category->GetSharedState() == CCategory::kSharedUnknown && manager) {
    CLocalDatabase db(manager->GetCatalogPath());
    foundation::CollectionClass<catalog::CDBShareDefinitionRec> shares;
    if (catalog::DBGetShareDefinitionList(&db, &shares) == kClientOk) {
      bool shared = false;
      for (catalog::CDBShareDefinitionRec* share = shares.GetFirst(); share && !shared;
           share = shares.GetNext()) {
        std::int64_t categoryId = 0;
        // The conditions run from cheap to costly, so the category ID is looked up only for
        // category shares. A share whose lookup fails counts as no match, and the loop ends at the
        // first match.
        shared =
            share->shareType == kCategoryShare &&
            catalog::DBGetShareDefinitionCategoryID(&db, share->id, &categoryId) == kClientOk &&
            categoryId == category->GetCategoryID();
      }
      category->SetShared(shared);
    }
  }
  return category->GetSharedState() == CCategory::kShared;
}
