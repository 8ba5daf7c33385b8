#pragma once
// The category service of one hub: the only place where the item model talks to the catalog
// about categories. It builds the category tree from the catalog (keeping one cached tree),
// makes the default category roots of a catalog that has none, creates, renames, moves,
// copies, merges and deletes categories and category roots, and adds items to categories,
// removes them, uncategorises them and asks which categories a set of items belongs to.
//
// Every operation runs on the caller's thread through the catalog client's entry points,
// on a database handle of its own made from the catalog path and dropped before it
// returns. A failing client call ends the operation quietly: nothing is shown, and the
// cached tree and the out values stay as they were before that call.
//
// AddItemsToCategory may run on a worker thread: the cached tree is guarded by a lock and
// handed out as a held pointer, so a worker never races the thread that builds it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/client/protocols.h"
#include "model/category_tree.h"
#include "model/item_fwd.h"
#include "platform/wintypes.h"

namespace catalog {
class CLocalDatabase;
}

// Whether the photo web server shares the category: a share definition of type 2 carries
// its ID in the category's row. Worked out from the catalog once and kept in the category's
// shared state. A null category is not shared.
bool IsCategoryShared(DataManager* hub, CCategory* category);

class CCategoryManager {
 public:
  // One default category root: its name's string id, its icon and the attributes of its
  // top category.
  struct DefaultRoot {
    UINT stringId;
    int iconId;
    std::int32_t attributes;
  };
  // Albums, People, Places, Other and Burned discs, in the order they are made.
  static const DefaultRoot kDefaultRoots[5];

  // No catalog access.
  CCategoryManager(DataManager* hub, std::string catalogPath);
  virtual ~CCategoryManager();
  CCategoryManager(const CCategoryManager&) = delete;
  CCategoryManager& operator=(const CCategoryManager&) = delete;

  // Fills the hub's creation-table entry, so every hub over a catalog makes its manager.
  static void InstallServices();

  DataManager* GetHub() const { return hub_; }
  const std::string& GetCatalogPath() const { return catalogPath_; }

  // ---- trees
  // The cached tree (the fresh flag clear): built and filled from the catalog on first
  // use, then kept. Never null.
  CCategoryTree* BuildCategoryTree();
  // A new tree filled from the catalog on every call (the fresh flag set); the cache is
  // untouched.
  std::unique_ptr<CCategoryTree> BuildFreshCategoryTree();
  // Every root and its categories into the tree; a catalog without roots first gets the
  // default ones. A catalog that cannot be reached leaves the placeholder root alone.
  void FillCategoryTree(CCategoryTree& tree);
  // Records of DBGetCategoryTree (the top category first, each parent before its children)
  // into the tree: the first one below the tree's root with its root's icon kept, every
  // other below the node of its parent ID (below the root when none matches).
  static void AddCategoryRecordsToTree(
      foundation::CollectionClass<catalog::CDBCategoryRec>& records, CCategoryTree& tree,
      int iconId);
  // The same for a copied subtree: the first record goes below its parent too, and no icon
  // is kept.
  static void AddCopiedSubtreeToTree(foundation::CollectionClass<catalog::CDBCategoryRec>& records,
                                     CCategoryTree& tree);

  // ---- category roots
  // A root with its top category; attributes other than 0 are written to the top category.
  // `topId` receives the top category's ID when the root was added (and, with attributes,
  // the category could be read). The result of the last client call made.
  int AddCategoryRoot(catalog::CLocalDatabase& db, const std::string& name, int iconId,
                      std::int64_t* topId, std::int32_t attributes);
  int AddCategoryRootByStringId(catalog::CLocalDatabase& db, UINT stringId, int iconId,
                                std::int64_t* topId, std::int32_t attributes);
  // The five default roots in order; on a failure the roots made before it are deleted
  // again, so a catalog never keeps a part of them. True when all five were made.
  bool CreateDefaultRoots();
  // The root "Other" in the catalog at `catalogPath` (used when an older catalog is
  // converted): the client result.
  static int AddOtherRoot(const std::string& catalogPath, std::int64_t* topId);
  bool DeleteCategoryRoot(std::int64_t rootId);
  // The root's icon id, 0 for a root the catalog does not list.
  int GetRootIcon(std::int64_t rootId);
  // Nothing for a root the catalog does not list.
  bool SetRootIcon(std::int64_t rootId, int iconId);

  // ---- categories
  // A category below the parent node (with position -1), or a new category root without
  // attributes for a null parent; `out` receives a new, unattached node for it.
  bool CreateCategory(CCategoryTreeNode* parent, const std::string& name,
                      std::unique_ptr<CCategoryTreeNode>& out, int iconId);
  // `id` is 0 first and the new category's ID on success.
  bool AddCategory(std::int64_t rootId, std::int64_t parentId, std::int64_t position,
                   const std::string& name, std::int64_t* id);
  bool RenameCategory(std::int64_t id, const std::string& name, bool isRoot);
  bool DeleteCategory(std::int64_t id, bool force);
  bool MergeCategories(std::int64_t sourceId, std::int64_t targetId);
  // Below `parentId` in the root `rootId`; a root of 0 makes the category a root of its own,
  // and `rootId` then receives the new root's ID.
  bool MoveCategory(std::int64_t id, std::int64_t& rootId, std::int64_t parentId, int iconId);
  // The same for a copy of the subtree, which also goes into `into` (the cached tree when
  // null and built; a cache built later reads the copy from the catalog); `newId` receives
  // the copy's ID (0 when none was made).
  bool CopyCategory(std::int64_t id, std::int64_t& rootId, std::int64_t parentId, int iconId,
                    std::int64_t* newId, CCategoryTree* into = nullptr);

  // ---- items and categories
  // Shortcuts stand for their targets (a shortcut whose target is gone is left out); an
  // item without a catalog record gets one. With `quit` set before the catalog is asked,
  // nothing is asked. Each item's categorised flag follows the catalog.
  bool AddItemsToCategory(std::int64_t categoryId, const CDirRefTable& items,
                          const CCategoryTree::QuitToken* quit);
  // Items without a record take part with ID 0.
  bool RemoveItemsFromCategory(std::int64_t categoryId, const CDirRefTable& items);
  // Takes every category from the catalogued items (those outside excluded folders).
  bool UncategorizeItems(const CDirRefTable& items);
  // For each category holding some of the catalogued items: status 2 when it holds all of
  // them, 1 when some. No catalogued item: no catalog call, no list and count 0.
  bool GetCategoryStatusList(const CDirRefTable& items,
                             std::unique_ptr<catalog::CategoryStatusEntry[]>& list, int& count);

 private:
  // The cached tree when it was built, else null (never builds it).
  CCategoryTree* ExistingCachedTree();
  // A root with its top category, `rootId` receiving the root's ID whenever it was added.
  static int AddRoot(catalog::CLocalDatabase& db, const std::string& name, int iconId,
                     std::int32_t attributes, std::int64_t* topId, std::int64_t* rootId);
  std::unique_ptr<CCategoryTree> NewTree();
  // The root row of `rootId` from the catalog's list; false when it is not listed.
  bool FindRoot(catalog::CLocalDatabase& db, std::int64_t rootId, catalog::CDBCategoryRootRec& out);
  // A new root without top category named after the category `id`, for a move or copy to
  // the top level: its ID, or 0 when the category cannot be read or the root not added.
  static std::int64_t AddRootForCategory(catalog::CLocalDatabase& db, std::int64_t id, int iconId);
  // The catalog IDs of the items that take part in uncategorising and status queries.
  static std::vector<std::int64_t> CataloguedIds(const CDirRefTable& items,
                                                 CDirRefTable* takingPart);

  DataManager* hub_;
  std::string catalogPath_;
  std::mutex cacheLock_;
  std::unique_ptr<CCategoryTree> cached_;
};
