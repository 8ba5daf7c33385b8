#pragma once
// The category service: category trees (a root row with its one top category, the
// categories below it), the assets linked to categories and, for the category pane, which
// categories a selection of assets belongs to.
//
// Structure kept by every change here: each root has exactly one top category (parent 0,
// the root's name), and every other category has a parent of the same root. Moves and
// copies are checked against that before anything is written, so a refused change leaves
// the trees as they were.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBCategoryTable;
class CDBCategoryRootTable;
class CDBJoinCategoryAssetTable;

// Category ID → 1 when some of the given assets are in the category, 2 when all are.
using CategoryStatusMap = std::map<std::int64_t, std::int32_t>;

// Faults the tests inject: the next tree move's, root's top category add's or asset-link
// add's answer replaced by a code (0: none), to reach the failure paths that real tables
// give only on damaged media.
struct CategoryFaults {
  static std::atomic<int>& NextMoveTreeCode();
  static std::atomic<int>& NextAddTopCode();
  static std::atomic<int>& NextAddAssetsCode();
};

class CDBCategoryInterface : public CDBInterfaceBase {
 public:
  explicit CDBCategoryInterface(CDBConnectionCore* core);
  // The relation reads the temporary table, so it goes first.
  ~CDBCategoryInterface() override;

  // ----- Roots. A root is added with its top category when `createTop` is set (its ID
  // goes to `categoryId`, else 0 does).
  int GetCategoryRootList(foundation::CollectionClass<CDBCategoryRootRec>* out);
  int AddCategoryRoot(CDBCategoryRootRec* rec, std::int64_t* categoryId, bool createTop);
  // For converted catalogs: the root and its top category keep the root's ID where the
  // tables take given IDs. No read-only check.
  int AddCategoryRootDirect(CDBCategoryRootRec* rec);
  // Renames the top category with the root.
  int EditCategoryRoot(CDBCategoryRootRec* rec);
  // The top category with its whole tree and links, then the root row. A root without a
  // top category answers 1017 and stays.
  int DeleteCategoryRoot(std::int64_t rootId);
  int GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId);

  // ----- Categories.
  int GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* out);
  // The category first, then its descendants, each before its own children.
  int GetCategoryTree(std::int64_t ignored, std::int64_t categoryId, std::int32_t unread,
                      foundation::CollectionClass<CDBCategoryRec>* out);
  // The parent must exist (1017) and belong to the record's root (1030).
  int AddCategory(std::int64_t parentId, std::int64_t ignored, CDBCategoryRec* rec);
  int EditCategory(CDBCategoryRec* rec);
  // 1018 for a category with children unless `force`.
  int DeleteCategory(std::int64_t categoryId, bool force);
  // New root 0 makes the category the top of a root of its own (the new parent must be 0).
  // A parent inside the moved tree or outside the new root, or a second top category for a
  // root that has one, answers 1030 before anything changes. A top category that leaves
  // its root takes the root row with it.
  int MoveCategoryTree(std::int64_t categoryId, std::int64_t newRootId, std::int64_t newParentId,
                       std::int64_t ignored);
  // Copies the tree below the target parent in the target root with new IDs, and links each
  // copy to the assets of its original. Stops at the first failing add with its code; what
  // was copied stays.
  int CopyCategoryTree(std::int64_t sourceId, std::int64_t targetRootId,
                       std::int64_t targetParentId, std::int64_t ignored, std::int64_t* newId);
  // Links the target to every asset of the source; the source keeps its links.
  int MergeCategories(std::int64_t sourceId, std::int64_t targetId);

  // ----- Asset links. A link that exists already counts as added; one notification.
  int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, int count);
  int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds, int count);
  int UncategorizeAssets(const std::int64_t* assetIds, int count);
  // 1017 when the asset is not in the category.
  int GetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t* order);
  int SetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t order);
  // flags[i] := 1 when asset i has a link, else 0.
  int IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* flags, int count);
  // The status of every category holding at least one of the assets; a repeated ID counts
  // once.
  int GetCategoryStatusList(std::int64_t ignored, int count, const std::int64_t* assetIds,
                            CategoryStatusMap* out);

  // ----- Conversion and upgrade of older catalogs.
  int AddCategoryJoinRecord(CDBJoinCategoryAssetRec* rec);
  int DeleteAllCatRoots();
  int DeleteAllCategories();

 private:
  int Tables(CDBCategoryTable*& categories, CDBCategoryRootTable*& roots) const;
  // Where a category (with `subtree` its IDs, empty for a new one) may go: the parent must
  // exist, lie outside the subtree and belong to the root; with parent 0 the root must
  // exist and have no top category other than `categoryId`.
  int CheckPlacement(CDBCategoryTable& categories, CDBCategoryRootTable& roots, std::int64_t rootId,
                     std::int64_t parentId, std::int64_t categoryId, const CDBIDVector& subtree);
};

}  // namespace catalog
