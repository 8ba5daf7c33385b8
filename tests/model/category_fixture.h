#pragma once
// A hub over a new real catalog whose category manager is the real one, with files in a
// folder the catalog's root covers; and the shape of a category tree, by which a tree
// built fresh from the catalog is compared with the cached one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/client/db_entry_points.h"
#include "catalog_hub.h"
#include "model/category_manager.h"
#include "model/dir_entry.h"
#include "test_env.h"

namespace model_test {

struct CategoryHub : CatalogHub {
  explicit CategoryHub(const std::string& catalog) : CatalogHub(catalog), manager(this, catalog) {}
  CCategoryManager* GetCategoryManager() override { return &manager; }
  CCategoryManager manager;
};

// One node as the comparison sees it: name, category ID, root ID and the parent's ID.
using NodeShape = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;

// Every node below the placeholder root, sorted (sibling order is the catalog's index
// order in a fresh tree and the order of changes in the cached one).
inline std::vector<NodeShape> Shape(const CCategoryTree& tree) {
  std::vector<NodeShape> out;
  std::vector<CCategoryTreeNode*> pending{tree.GetRootNode()};
  while (!pending.empty()) {
    CCategoryTreeNode* node = pending.back();
    pending.pop_back();
    const CCategory* parent = CCategoryTreeNode::GetCategory(CCategoryTree::GetParent(node));
    if (const CCategory* c = CCategoryTreeNode::GetCategory(node); c && node != tree.GetRootNode())
      out.emplace_back(c->GetName(), c->GetCategoryID(), c->GetRootID(),
                       parent ? parent->GetCategoryID() : -1);
    for (CCategoryTreeNode* child = CCategoryTree::GetFirstChild(node); child;
         child = CCategoryTree::GetNextSibling(child))
      pending.push_back(child);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct CategoryTest : CatalogHubTest<CategoryHub> {
  void SetUp() override {
    CatalogHubTest::SetUp();
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
  }
  CCategoryManager& Manager() { return hub->manager; }
  CCategoryTree& Tree() { return *Manager().BuildCategoryTree(); }
  // A file below the test's folder as the hub's item.
  DirEntryRefCountPtr File(const std::string& relative) {
    picora::test::WriteFile(t / "pics" / relative, relative);
    return hub->LookupItem((t / "pics" / relative).string());
  }
  // An Internet shortcut to a local path, as the hub's item.
  DirEntryRefCountPtr Shortcut(const std::string& name, const std::filesystem::path& target) {
    picora::test::WriteFile(t / "pics" / name,
                            "[InternetShortcut]\nURL=file://" + target.string() + "\n");
    return hub->LookupItem((t / "pics" / name).string());
  }
  // Whether the catalog links the asset to any category.
  bool Categorized(std::int64_t assetId) {
    catalog::CLocalDatabase db(catalogFolder);
    std::int32_t flag = -1;
    EXPECT_EQ(catalog::DBIsAssetCategorized(&db, &assetId, &flag, 1), catalog::kClientOk);
    return flag == 1;
  }
  // The catalog's statuses of the categories of these items, as category ID -> status.
  std::vector<std::pair<std::int64_t, int>> Statuses(const CDirRefTable& items) {
    std::unique_ptr<catalog::CategoryStatusEntry[]> list;
    int count = -1;
    EXPECT_TRUE(Manager().GetCategoryStatusList(items, list, count));
    std::vector<std::pair<std::int64_t, int>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(list[i].categoryId, list[i].status);
    return out;
  }
  // The item's categorised flag as it holds it in memory.
  static bool CategorisedFlag(const DirEntryRefCountPtr& item) {
    bool flag = false;
    item->ReadRecord([&](const catalog::CDBAssetRec& rec) { flag = rec.categorised; });
    return flag;
  }
  // The fresh tree has the cached tree's shape.
  void ExpectFreshEqualsCached() {
    const std::unique_ptr<CCategoryTree> fresh = Manager().BuildFreshCategoryTree();
    EXPECT_EQ(Shape(*fresh), Shape(Tree()));
  }
};

}  // namespace model_test
