/*
 * Changes and reads category trees and the links between categories and assets, working on the
 * category, root and category-asset join tables of one connection. A method carries one result
 * code from step to step: a step runs only while the code is kDbOk, so the first failure is the
 * answer. CheckPlacement guards new categories, copies and moves into an existing root before
 * anything is written. Where a root row and its top category change together, the order of the
 * writes decides what a failure leaves behind. CopyCategoryTree builds on GetCategoryTree and
 * AddAssetsToCategory.
 */
#include "catalog/services/category_interface.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// The timer text of the methods that work on a list of assets: "Class::Method, N items".
std::string ItemsText(const char* method, int count) {
  // snprintf cuts a text that does not fit and still ends it with a zero, so a long method name
  // shortens the timer text and cannot overrun the buffer.
  char text[128];
  std::snprintf(text, sizeof text, "%s, %d items", method, count);
  return text;
}

// The injected code when a test set one, else what the call answers.
template <class Call>
int WithFault(std::atomic<int>& fault, Call&& call) {
  // The exchange takes the code and clears it in one step, so an injected fault hits exactly one
  // call, even with several threads. With a code set, the real call is not made and the tables
  // stay untouched by it.
  const int injected = fault.exchange(0);
  return injected ? injected : call();
}

}  // namespace

std::atomic<int>& CategoryFaults::NextMoveTreeCode() {
  // One value for the whole process, shared by all connections: a code set here is used up by
  // whichever tree move comes next.
  static std::atomic<int> code{0};
  return code;
}

std::atomic<int>& CategoryFaults::NextAddTopCode() {
  static std::atomic<int> code{0};
  return code;
}

std::atomic<int>& CategoryFaults::NextAddAssetsCode() {
  static std::atomic<int> code{0};
  return code;
}

CDBCategoryInterface::CDBCategoryInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

CDBCategoryInterface::~CDBCategoryInterface() = default;

// Fetches both tables for the methods that keep a root row and its top category in step. When the
// category table fails, the root table is not asked for and its pointer stays as the caller set
// it, so use neither unless the answer is kDbOk.
int CDBCategoryInterface::Tables(CDBCategoryTable*& categories,
                                 CDBCategoryRootTable*& roots) const {
  int rc = GetTable(TableSlot::kCategory, categories);
  if (rc == kDbOk) rc = GetTable(TableSlot::kCategoryRoot, roots);
  return rc;
}

// ================================================================ Roots

int CDBCategoryInterface::GetCategoryRootList(
    foundation::CollectionClass<CDBCategoryRootRec>* out) {
  return OnTable<CDBCategoryRootTable>(
      "CDBCategoryInterface::GetCategoryRootList", out, kReads, TableSlot::kCategoryRoot,
      [&](CDBCategoryRootTable& roots) { return roots.GetList(out); });
}

// Adds the root row first, because the top category needs the ID that row was given. On success
// `categoryId`, which may be null, receives the top category's ID, or 0 when `createTop` is false;
// on failure it is not written.
int CDBCategoryInterface::AddCategoryRoot(CDBCategoryRootRec* rec, std::int64_t* categoryId,
                                          bool createTop) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::AddCategoryRoot");
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckPointer(rec);
  CDBCategoryTable* categories = nullptr;
  CDBCategoryRootTable* roots = nullptr;
  if (rc == kDbOk) rc = Tables(categories, roots);
  if (rc == kDbOk) rc = roots->AddRecord(*rec);
  std::int64_t topId = 0;
  // Parent 0 is what marks a category as the top of its root. If this add fails, the root row is
  // deleted again, and rec->id is cleared only when that delete worked. The caller still gets the
  // code of the failed add, since the delete's answer is only compared and not kept.
  if (rc == kDbOk && createTop) {
    CDBCategoryRec top;
    top.rootId = rec->id;
    top.name = rec->name;
    rc = WithFault(CategoryFaults::NextAddTopCode(),
                   [&] { return categories->AddRecord(0, top, true); });
    if (rc == kDbOk) topId = top.id;
    // A root left without the top category it was made with could never be deleted (its
    // top category is what a delete looks for): it goes again.
    if (rc != kDbOk && roots->CDBTableBase::DeleteByID(rec->id) == kDbOk) rec->id = 0;
  }
  if (rc == kDbOk && categoryId) *categoryId = topId;
  return FinishResult(core_, rc, "AddCategoryRoot");
}

int CDBCategoryInterface::AddCategoryRootDirect(CDBCategoryRootRec* rec) {
  return OnTables<CDBCategoryTable, CDBCategoryRootTable>(
      "CDBCategoryInterface::AddCategoryRootDirect", rec, kReads,
      {TableSlot::kCategory, TableSlot::kCategoryRoot},
      [&](CDBCategoryTable& categories, CDBCategoryRootTable& roots) {
        int rc = roots.AddRecord(*rec);
        if (rc == kDbOk) {
          // The ID is taken from the record after the root was added, so the top category follows
          // whatever ID the root ended up with. A root with ID 7 asks for a top category with ID 7
          // and root 7.
          CDBCategoryRec top;
          top.id = rec->id;
          top.rootId = rec->id;
          top.name = rec->name;
          rc = categories.AddRecord(0, top, true);
        }
        return rc;
      });
}

int CDBCategoryInterface::EditCategoryRoot(CDBCategoryRootRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::EditCategoryRoot");
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckPointer(rec);
  CDBCategoryTable* categories = nullptr;
  CDBCategoryRootTable* roots = nullptr;
  if (rc == kDbOk) rc = Tables(categories, roots);
  if (rc == kDbOk) rc = roots->EditRecord(*rec);
  CDBCategoryRec top;
  // The top category is read in full before the edit, so that only its name changes and its other
  // fields go back as they were. A root edit that answers anything but kDbOk, kDbChanged included,
  // ends here without renaming the category.
  if (rc == kDbOk) rc = categories->FindRootCategory(rec->id, top);
  if (rc == kDbOk) {
    top.name = rec->name;
    rc = categories->EditRecord(top);
  }
  return FinishResult(core_, rc, "EditCategoryRoot", {kDbChanged});
}

int CDBCategoryInterface::DeleteCategoryRoot(std::int64_t rootId) {
  return OnTables<CDBCategoryTable, CDBCategoryRootTable>(
      "CDBCategoryInterface::DeleteCategoryRoot", true, kWrites,
      {TableSlot::kCategory, TableSlot::kCategoryRoot},
      [&](CDBCategoryTable& categories, CDBCategoryRootTable& roots) {
        CDBCategoryRec top;
        // The top category is looked up first because its ID is the handle for deleting the tree.
        // The root row goes last: if deleting the categories fails, the row is still there and the
        // call can be repeated.
        int rc = categories.FindRootCategory(rootId, top);
        if (rc == kDbOk) rc = categories.DeleteByID(top.id);
        // The qualified call runs the base table's delete even if the root table class has a
        // DeleteByID of its own. The same form is used wherever this class removes only the root
        // row.
        if (rc == kDbOk) rc = roots.CDBTableBase::DeleteByID(rootId);
        return rc;
      },
      {kDbNotFound});
}

int CDBCategoryInterface::GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId) {
  return OnTable<CDBCategoryTable>("CDBCategoryInterface::GetCategoryIDByRootID", categoryId,
                                   kReads, TableSlot::kCategory,
                                   [&](CDBCategoryTable& categories) {
                                     CDBCategoryRec top;
                                     int rc = categories.FindRootCategory(rootId, top);
                                     // Written on success only; a root without a top category
                                     // leaves the caller's value alone.
                                     if (rc == kDbOk) *categoryId = top.id;
                                     return rc;
                                   },
                                   {kDbNotFound});
}

// ================================================================ Categories

int CDBCategoryInterface::GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* out) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::GetCategoryInfo");
  int rc = CheckPointer(out);
  CDBCategoryTable* categories = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kCategory, categories);
  if (rc == kDbOk) {
    // Reads into a local record, so a failed read leaves the caller's record unchanged.
    CDBCategoryRec found;
    found.id = categoryId;
    rc = categories->ReadByID(found);
    if (rc == kDbOk) *out = found;
  }
  return rc;
}

// Only `categoryId` selects the tree; the two unnamed parameters have no effect. CopyCategoryTree
// relies on the result listing a parent before its children.
int CDBCategoryInterface::GetCategoryTree(std::int64_t, std::int64_t categoryId, std::int32_t,
                                          foundation::CollectionClass<CDBCategoryRec>* out) {
  return OnTable<CDBCategoryTable>(
      "CDBCategoryInterface::GetCategoryTree", out, kReads, TableSlot::kCategory,
      [&](CDBCategoryTable& categories) { return categories.GetTree(categoryId, *out); });
}

// Answers kDbOk when the place is allowed, kDbInvalidArg when it would break the tree rules, or
// the code of a failed read. It writes nothing, so callers can run it before their first change.
// For a new category, pass 0 as `categoryId` and an empty `subtree`.
int CDBCategoryInterface::CheckPlacement(CDBCategoryTable& categories, CDBCategoryRootTable& roots,
                                         std::int64_t rootId, std::int64_t parentId,
                                         std::int64_t categoryId, const CDBIDVector& subtree) {
  if (rootId <= 0 || parentId < 0) return kDbInvalidArg;
  if (parentId == 0) {
    // A top category: only for a root that has none yet (or has this one).
    CDBCategoryRootRec root;
    // The root is read on its own first, so that a missing root is reported as such. Without this,
    // the kDbNotFound below, which means a root that is free to take a top category, would also
    // let a root that does not exist pass.
    root.id = rootId;
    if (const int rc = roots.ReadByID(root); rc != kDbOk) return rc;
    CDBCategoryRec top;
    const int rc = categories.FindRootCategory(rootId, top);
    if (rc == kDbNotFound) return kDbOk;
    if (rc != kDbOk) return rc;
    // Say root 7 has top category 12. Moving 12 to parent 0 of root 7 is allowed, since it is
    // already there. Moving category 20 there, or adding a new one with ID 0, answers
    // kDbInvalidArg.
    return top.id == categoryId ? kDbOk : kDbInvalidArg;
  }
  // A parent from the moved tree itself would close a cycle. With 20 above 21, moving 20 below 21
  // finds 21 in the subtree and is refused before the parent is even read.
  const std::vector<std::int64_t>& inside = subtree.Ids();
  if (std::find(inside.begin(), inside.end(), parentId) != inside.end()) return kDbInvalidArg;
  CDBCategoryRec parent;
  parent.id = parentId;
  if (const int rc = categories.ReadByID(parent); rc != kDbOk) return rc;
  // An existing parent is not enough: a child whose root differs from its parent's would belong to
  // two trees at once.
  return parent.rootId == rootId ? kDbOk : kDbInvalidArg;
}

int CDBCategoryInterface::AddCategory(std::int64_t parentId, std::int64_t, CDBCategoryRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::AddCategory");
  int rc = CheckWritable();
  // A parent is required, so this method cannot make a top category; those come from adding a root
  // or from MoveCategoryTree.
  if (rc == kDbOk) rc = CheckArgument(rec && parentId > 0 && rec->rootId > 0);
  CDBCategoryTable* categories = nullptr;
  CDBCategoryRootTable* roots = nullptr;
  if (rc == kDbOk) rc = Tables(categories, roots);
  if (rc == kDbOk)
    rc = CheckPlacement(*categories, *roots, rec->rootId, parentId, 0, CDBIDVector());
  if (rc == kDbOk) rc = categories->AddRecord(parentId, *rec, true);
  return FinishResult(core_, rc, "AddCategory");
}

int CDBCategoryInterface::EditCategory(CDBCategoryRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::EditCategory");
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckPointer(rec);
  CDBCategoryTable* categories = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kCategory, categories);
  if (rc == kDbOk) rc = categories->EditRecord(*rec);
  return FinishResult(core_, rc, "EditCategory", {kDbChanged});
}

int CDBCategoryInterface::DeleteCategory(std::int64_t categoryId, bool force) {
  return OnTable<CDBCategoryTable>("CDBCategoryInterface::DeleteCategory", true, kWrites,
                                   TableSlot::kCategory,
                                   [&](CDBCategoryTable& categories) {
                                     bool hasChildren = false;
                                     // The children are looked up even with `force`, so a failing
                                     // lookup stops the delete in either case. Without `force`, a
                                     // category that has children answers kDbReferenced and
                                     // nothing is deleted.
                                     int rc = categories.HasChildren(categoryId, hasChildren);
                                     if (rc == kDbOk && hasChildren && !force) rc = kDbReferenced;
                                     if (rc == kDbOk) rc = categories.DeleteByID(categoryId);
                                     return rc;
                                   },
                                   {kDbReferenced});
}

// Works in four steps: check, make a root if one is asked for, move the tree, then remove a root
// row left without its top. For example, 20 is the top of root 5 and goes below 31 in root 8: the
// placement is checked, the tree moves, and root row 5 is deleted because 20 had parent 0 and 8
// differs from 5.
int CDBCategoryInterface::MoveCategoryTree(std::int64_t categoryId, std::int64_t newRootId,
                                           std::int64_t newParentId, std::int64_t) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::MoveCategoryTree");
  int rc = CheckWritable();
  CDBCategoryTable* categories = nullptr;
  CDBCategoryRootTable* roots = nullptr;
  if (rc == kDbOk) rc = Tables(categories, roots);
  // Holds the category as it stood before the move. The last step compares against its old parent
  // and root, so it must not be read again after MoveTree.
  CDBCategoryRec category;
  category.id = categoryId;
  if (rc == kDbOk) rc = categories->ReadByID(category);
  if (rc != kDbOk) return FinishResult(core_, rc, "MoveCategoryTree");

  // Every check runs before the first write: a refused move must not leave a new root
  // behind, nor a parent link that closes a cycle (every later walk of the tree would stop
  // there as damaged).
  if (newRootId == 0) {
    // A root of its own can only have the category at the top, so any parent given along with it
    // is a contradiction.
    if (newParentId != 0) rc = kDbInvalidArg;
  } else {
    CDBIDVector subtree;
    rc = categories->CollectSubtreeIDs(categoryId, subtree);
    if (rc == kDbOk)
      rc = CheckPlacement(*categories, *roots, newRootId, newParentId, categoryId, subtree);
  }

  // Stays 0 unless this call makes a root, which tells the failure path whether there is one to
  // take back. A category that is already a top also gets a new root here, and its old root row is
  // deleted at the end.
  std::int64_t createdRootId = 0;
  if (rc == kDbOk && newRootId == 0) {
    // The category becomes the top of a root of its own, named after it.
    CDBCategoryRootRec root;
    // The new row starts from the category's present root, so it inherits that root's other fields
    // and only the name differs. After the add, root.id is the ID the tree moves to.
    root.id = category.rootId;
    rc = roots->ReadByID(root);
    if (rc == kDbOk) {
      root.name = category.name;
      rc = roots->AddRecord(root);
    }
    if (rc == kDbOk) newRootId = createdRootId = root.id;
  }
  // The answer of the clean-up delete is dropped on purpose of the result: the caller gets the
  // code of the move that failed.
  if (rc == kDbOk) {
    rc = WithFault(CategoryFaults::NextMoveTreeCode(),
                   [&] { return categories->MoveTree(categoryId, newRootId, newParentId); });
    // A root made for the move and left without its top category could never be deleted
    // (its top category is what a delete looks for): it goes again.
    if (rc != kDbOk && createdRootId != 0) roots->CDBTableBase::DeleteByID(createdRootId);
  }
  // A top category that left its root takes the root row with it; one that stayed keeps it.
  if (rc == kDbOk && category.parentId == 0 && newRootId != category.rootId)
    rc = roots->CDBTableBase::DeleteByID(category.rootId);
  return FinishResult(core_, rc, "MoveCategoryTree");
}

// Copies one category at a time, parents first, and links each copy's assets before going on to
// the next. `newId` may be null. If a later step fails, it still receives the ID of the copied
// top, so the caller can find the part that was made.
int CDBCategoryInterface::CopyCategoryTree(std::int64_t sourceId, std::int64_t targetRootId,
                                           std::int64_t targetParentId, std::int64_t,
                                           std::int64_t* newId) {
  return OnTables<CDBCategoryTable, CDBCategoryRootTable, CDBJoinCategoryAssetTable>(
      "CDBCategoryInterface::CopyCategoryTree", true, kWrites,
      {TableSlot::kCategory, TableSlot::kCategoryRoot, TableSlot::kJoinCategoryAsset},
      [&](CDBCategoryTable& categories, CDBCategoryRootTable& roots,
          CDBJoinCategoryAssetTable& joins) {
        CDBCategoryRec source;
        source.id = sourceId;
        int rc = categories.ReadByID(source);
        foundation::CollectionClass<CDBCategoryRec> tree;
        if (rc == kDbOk) rc = GetCategoryTree(0, sourceId, 0, &tree);
        // The copies join the target's tree under the same rule as any new category. The tree
        // was read first, so a copy into its own subtree copies the tree as it stood.
        if (rc == kDbOk)
          rc = CheckPlacement(categories, roots, targetRootId, targetParentId, 0, CDBIDVector());

        // Maps old category IDs to new ones, seeded so that the source's parent stands for the
        // target parent. Copying 10 (parent 3) with child 11 below 40 starts with 3→40. Category
        // 10 is added below 40 and becomes, say, 50; then 11 finds 10→50 and goes below 50. This
        // works only while parents come before their children.
        std::map<std::int64_t, std::int64_t> newIds{{source.parentId, targetParentId}};
        for (CDBCategoryRec* old = tree.GetFirst(); old && rc == kDbOk; old = tree.GetNext()) {
          CDBCategoryRec copy;
          copy.name = old->name;
          copy.attrs = old->attrs;
          copy.rootId = targetRootId;
          const auto parent = newIds.find(old->parentId);
          const std::int64_t parentId = parent == newIds.end() ? 0 : parent->second;
          rc = categories.AddRecord(parentId, copy, false);
          if (rc != kDbOk) break;
          // Recorded before the assets are linked, so the copy of the source is reported through
          // `newId` even when its links fail.
          newIds[old->id] = copy.id;
          foundation::CollectionClass<CDBAssetRec> assets;
          rc = joins.GetAssetsOfCategory(old->id, assets);
          if (rc != kDbOk) break;
          // The IDs are gathered first so that all links of one copy go in with a single call. A
          // category without assets makes that call with a count of 0.
          std::vector<std::int64_t> assetIds;
          assetIds.reserve(std::size_t(assets.GetCount()));
          for (CDBAssetRec* a = assets.GetFirst(); a; a = assets.GetNext())
            assetIds.push_back(a->id);
          // A copy without its assets is no copy: the add's failure is the answer.
          rc = AddAssetsToCategory(copy.id, assetIds.data(), int(assetIds.size()));
        }
        if (newId) {
          const auto copied = newIds.find(sourceId);
          if (copied != newIds.end()) *newId = copied->second;
        }
        return rc;
      });
}

// Only links are added: both categories and the source's own links stay. The source's assets are
// read completely before the target is written, and they are handed to the join table in one call.
int CDBCategoryInterface::MergeCategories(std::int64_t sourceId, std::int64_t targetId) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::MergeCategories");
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckArgument(sourceId > 0 && targetId > 0);
  CDBJoinCategoryAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, joins);
  foundation::CollectionClass<CDBAssetRec> assets;
  if (rc == kDbOk) rc = joins->GetAssetsOfCategory(sourceId, assets);
  if (rc == kDbOk) {
    std::vector<std::int64_t> ids;
    ids.reserve(std::size_t(assets.GetCount()));
    for (CDBAssetRec* a = assets.GetFirst(); a; a = assets.GetNext()) ids.push_back(a->id);
    rc = joins->AddAssetsToCategory(targetId, ids.data(), int(ids.size()));
  }
  return FinishResult(core_, rc, "MergeCategories");
}

// ================================================================ Asset links

int CDBCategoryInterface::AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds,
                                              int count) {
  const FunctionTimer timer =
      MethodTimer(ItemsText("CDBCategoryInterface::AddAssetsToCategory", count));
  int rc = CheckWritable();
  CDBJoinCategoryAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, joins);
  // The injected code replaces only the table's answer, after the writable check and the table
  // lookup. CopyCategoryTree comes through here too, so a fault set for this add can also stop a
  // copy partway.
  if (rc == kDbOk)
    rc = WithFault(CategoryFaults::NextAddAssetsCode(),
                   [&] { return joins->AddAssetsToCategory(categoryId, assetIds, count); });
  return FinishResult(core_, rc, "AddAssetsToCategory");
}

int CDBCategoryInterface::RemoveAssetsFromCategory(std::int64_t categoryId,
                                                   const std::int64_t* assetIds, int count) {
  const FunctionTimer timer =
      MethodTimer(ItemsText("CDBCategoryInterface::RemoveAssetsFromCategory", count));
  int rc = CheckWritable();
  CDBJoinCategoryAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, joins);
  if (rc == kDbOk) rc = joins->RemoveAssetsFromCategory(categoryId, assetIds, count);
  return FinishResult(core_, rc, "RemoveAssetsFromCategory");
}

int CDBCategoryInterface::UncategorizeAssets(const std::int64_t* assetIds, int count) {
  const FunctionTimer timer =
      MethodTimer(ItemsText("CDBCategoryInterface::UncategorizeAssets", count));
  int rc = CheckWritable();
  CDBJoinCategoryAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, joins);
  if (rc == kDbOk) rc = joins->UncategorizeAssets(assetIds, count);
  return FinishResult(core_, rc, "UncategorizeAssets");
}

int CDBCategoryInterface::GetSortOrder(std::int64_t categoryId, std::int64_t assetId,
                                       std::int32_t* order) {
  return OnTable<CDBJoinCategoryAssetTable>(
      "CDBCategoryInterface::GetSortOrder", order, kReads, TableSlot::kJoinCategoryAsset,
      [&](CDBJoinCategoryAssetTable& joins) {
        return joins.GetSortOrder(categoryId, assetId, *order);
      },
      {kDbNotFound});
}

int CDBCategoryInterface::SetSortOrder(std::int64_t categoryId, std::int64_t assetId,
                                       std::int32_t order) {
  return OnTable<CDBJoinCategoryAssetTable>("CDBCategoryInterface::SetSortOrder", true, kWrites,
                                            TableSlot::kJoinCategoryAsset,
                                            [&](CDBJoinCategoryAssetTable& joins) {
                                              return joins.SetSortOrder(categoryId, assetId, order);
                                            },
                                            {kDbNotFound});
}

int CDBCategoryInterface::IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* flags,
                                             int count) {
  return OnTable<CDBJoinCategoryAssetTable>(
      "CDBCategoryInterface::IsAssetCategorized", (assetIds && flags), kReads,
      TableSlot::kJoinCategoryAsset, [&](CDBJoinCategoryAssetTable& joins) {
        int rc = kDbOk;
        // One lookup per asset, stopping at the first failure. Flags before the failing asset are
        // then set, while its own flag and those after it keep their old values. A count of 0 or
        // less touches no flag and succeeds.
        for (int i = 0; rc == kDbOk && i < count; ++i) {
          bool found = false;
          rc = joins.IsAssetCategorized(assetIds[i], found, 0);
          if (rc == kDbOk) flags[i] = found ? 1 : 0;
        }
        return rc;
      });
}

// Counts for each category how many of the given assets it holds and compares that with the number
// given. For the IDs 4, 4 and 9 the list becomes 4 and 9: a category holding both gets 2, one
// holding only 9 gets 1, and one holding neither gets no entry.
int CDBCategoryInterface::GetCategoryStatusList(std::int64_t, int count,
                                                const std::int64_t* assetIds,
                                                CategoryStatusMap* out) {
  const FunctionTimer timer = MethodTimer("CDBCategoryInterface::GetCategoryStatusList");
  // A null ID list is accepted when the count is 0 or less; the list is then empty and `out`
  // receives nothing.
  int rc = CheckArgument(out && (count <= 0 || assetIds));
  CDBJoinCategoryAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, joins);
  if (rc != kDbOk) return FinishResult(core_, rc, "GetCategoryStatusList");
  // A repeated asset ID counts once, and so does a category linked to one asset twice: a
  // category holds all of the assets when it holds as many distinct ones as were given.
  std::vector<std::int64_t> ids(assetIds, assetIds + std::max(count, 0));
  // std::unique drops only neighbouring duplicates, so the sort has to come first. The same holds
  // for the categories of each asset below.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::map<std::int64_t, std::size_t> holders;  // category -> assets it holds
  std::vector<std::int64_t> categories;
  for (const std::int64_t id : ids) {
    if (rc = joins->CategoriesOfAsset(id, categories); rc != kDbOk) break;
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    // A category seen for the first time starts at 0 in the map, so this makes it 1.
    for (const std::int64_t c : categories) ++holders[c];
  }
  if (rc != kDbOk) return FinishResult(core_, rc, "GetCategoryStatusList");
  // Filled only after all lookups succeeded, so a failure leaves `out` as it was. The map is not
  // cleared: entries for categories found here are overwritten and others the caller had in it
  // remain.
  for (const auto& [category, held] : holders) (*out)[category] = held == ids.size() ? 2 : 1;
  return FinishResult(core_, kDbOk, "GetCategoryStatusList");
}

// ================================================================ Conversion

int CDBCategoryInterface::AddCategoryJoinRecord(CDBJoinCategoryAssetRec* rec) {
  int rc = CheckWritable();
  if (rc == kDbOk) rc = CheckPointer(rec);
  CDBJoinCategoryAssetTable* joins = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kJoinCategoryAsset, joins);
  // The record goes to the join table as the caller filled it; only the pointer and the
  // connection's writable state are checked here.
  if (rc == kDbOk) rc = joins->AddRecord(*rec, true);
  return FinishResult(core_, rc, "AddCategoryJoinRecord", {kDbExists});
}

// Works on the root table alone. Emptying the trees also takes DeleteAllCategories, which in turn
// calls only the category table.
int CDBCategoryInterface::DeleteAllCatRoots() {
  CDBCategoryRootTable* roots = nullptr;
  int rc = GetTable(TableSlot::kCategoryRoot, roots);
  if (rc == kDbOk) rc = roots->DeleteAllRecords();
  return FinishResult(core_, rc, "DeleteAllCatRoots");
}

int CDBCategoryInterface::DeleteAllCategories() {
  CDBCategoryTable* categories = nullptr;
  int rc = GetTable(TableSlot::kCategory, categories);
  if (rc == kDbOk) rc = categories->DeleteAllRecords();
  return FinishResult(core_, rc, "DeleteAllCategories");
}

}  // namespace catalog
