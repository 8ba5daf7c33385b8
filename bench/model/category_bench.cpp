// The hub's category manager over a real catalog through the client: a fresh category tree
// of 2,000 categories in the five default roots (goal 50 ms), beside SQLite reading the
// same rows with a recursive CTE; and 10,000 items given to a new category (goal 5,000
// items per second), both for items whose catalog IDs the window holds already (as the
// file list's items after cataloguing) and for items fresh from a folder's listing (one
// look-up each).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/category_manager.h"
#include "support/asset_catalog.h"
#include "support/client_hub.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChildren = 20;       // below each root's top category
constexpr int kGrandchildren = 19;  // below each child: 5 x (20 + 20 x 19) = 2,000
constexpr int kItems = 10000;

std::string FileName(int i) {
  return "IMG_" + std::to_string(10000 + i) + ".JPG";
}

// The catalog with its categories and the 10,000 catalogued files, a hub over it, and the
// manager; made once.
struct World {
  World()
      : top(bench::BenchDir("category-bench") + "/disk"),
        catalogFolder(bench::BenchDir("category-bench") + "/catalog/"),
        client(catalogFolder, top) {
    bench::MakeEmptyFiles(top + "/files", kItems, FileName);
    const std::int64_t filesId = client.FolderId("\\files\\");
    catalog::DBCloseIdleConnections(client.db.get());
    bench::AppendAssets(catalogFolder, false, kItems, [&](int i, xbase::Table& t) {
      t.GetField("NAME")->AssignString(FileName(i));
      t.GetField("FOLDER_ID")->AssignDouble(double(filesId));
      bench::FillPhotoColumns(i, t);
    });
    manager = std::make_unique<CCategoryManager>(&client.hub, catalogFolder);
    MakeCategories();
    listing = bench::ListFiles(top + "/files");
    if (listing.size() != std::size_t(kItems)) abort();
    held = Listed();
    for (const DirEntryRefCountPtr& item : held)
      if (item->GetAssetId(1) <= 0) abort();
  }
  // The five default roots, each with 20 children of 19 children.
  void MakeCategories() {
    CCategoryTree* tree = manager->BuildCategoryTree();
    for (CCategoryTreeNode* root = CCategoryTree::GetFirstChild(tree->GetRootNode()); root;
         root = CCategoryTree::GetNextSibling(root)) {
      const CCategory* head = CCategoryTreeNode::GetCategory(root);
      for (int c = 0; c < kChildren; ++c) {
        std::int64_t child = 0;
        if (!manager->AddCategory(head->GetRootID(), head->GetCategoryID(), -1,
                                  head->GetName() + " " + std::to_string(c), &child))
          abort();
        for (int g = 0; g < kGrandchildren; ++g) {
          std::int64_t grandchild = 0;
          if (!manager->AddCategory(head->GetRootID(), child, -1,
                                    "Sub " + std::to_string(c) + "." + std::to_string(g),
                                    &grandchild))
            abort();
        }
      }
    }
  }
  // Items made from the folder's listing, as its enumeration makes them.
  CDirRefTable Listed() {
    const FolderPtr folder = client.hub.GetFolder(top + "/files", nullptr, {});
    CDirRefTable items;
    items.reserve(listing.size());
    for (const platform::FindData& data : listing)
      items.push_back(std::make_shared<CDirEntry>(data, &client.hub, folder));
    return items;
  }
  // A new category below the albums root for one run of an assignment.
  std::int64_t NewAlbum() {
    CCategoryTree* tree = manager->BuildCategoryTree();
    const CCategory* albums = CCategoryTreeNode::GetCategory(tree->GetAttrib2Root());
    std::int64_t id = 0;
    if (!manager->AddCategory(albums->GetRootID(), albums->GetCategoryID(), -1,
                              "Run " + std::to_string(runs++), &id))
      abort();
    return id;
  }

  std::string top, catalogFolder;
  bench::ClientHub client;
  std::unique_ptr<CCategoryManager> manager;
  std::vector<platform::FindData> listing;
  CDirRefTable held;
  int runs = 0;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

int CountNodes(const CCategoryTree& tree) {
  int count = 0;
  std::vector<CCategoryTreeNode*> pending{tree.GetRootNode()};
  while (!pending.empty()) {
    CCategoryTreeNode* node = pending.back();
    pending.pop_back();
    ++count;
    for (CCategoryTreeNode* c = CCategoryTree::GetFirstChild(node); c;
         c = CCategoryTree::GetNextSibling(c))
      pending.push_back(c);
  }
  return count - 1;  // the placeholder root
}

constexpr int kCategories = 5 * (1 + kChildren * (1 + kGrandchildren));

void BM_BuildFreshCategoryTree(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    const std::unique_ptr<CCategoryTree> tree = w.manager->BuildFreshCategoryTree();
    if (CountNodes(*tree) != kCategories) state.SkipWithError("the tree lacks categories");
  }
  state.SetItemsProcessed(state.iterations() * kCategories);
}
BENCHMARK(BM_BuildFreshCategoryTree)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 10,000 items whose IDs the window holds, to a new album each run.
void BM_AddHeldItemsToCategory(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t album = w.NewAlbum();
    state.ResumeTiming();
    if (!w.manager->AddItemsToCategory(album, w.held, nullptr))
      state.SkipWithError("the assignment failed");
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AddHeldItemsToCategory)
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 10,000 items fresh from the listing: each one's ID is looked up first.
void BM_AddListedItemsToCategory(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t album = w.NewAlbum();
    const CDirRefTable items = w.Listed();
    state.ResumeTiming();
    if (!w.manager->AddItemsToCategory(album, items, nullptr))
      state.SkipWithError("the assignment failed");
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AddListedItemsToCategory)
    ->MeasureProcessCPUTime()
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

sqlite3* PeerDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    const std::string path = bench::BenchDir("category-bench") + "/peer.db";
    if (sqlite3_open(path.c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE root(id INTEGER PRIMARY KEY, name TEXT, icon INTEGER);"
                 "CREATE TABLE category(id INTEGER PRIMARY KEY, root_id INTEGER,"
                 " parent_id INTEGER, name TEXT, attrs INTEGER);"
                 "CREATE INDEX by_parent ON category(parent_id);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* root = nullptr;
    sqlite3_stmt* category = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO root VALUES(?,?,342)", -1, &root, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO category VALUES(?,?,?,?,0)", -1, &category, nullptr);
    std::int64_t id = 0;
    const auto add = [&](std::int64_t rootId, std::int64_t parent, const std::string& name) {
      sqlite3_bind_int64(category, 1, ++id);
      sqlite3_bind_int64(category, 2, rootId);
      sqlite3_bind_int64(category, 3, parent);
      sqlite3_bind_text(category, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(category) != SQLITE_DONE) abort();
      sqlite3_reset(category);
      return id;
    };
    for (int r = 1; r <= 5; ++r) {
      sqlite3_bind_int64(root, 1, r);
      sqlite3_bind_text(root, 2, ("Root " + std::to_string(r)).c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(root) != SQLITE_DONE) abort();
      sqlite3_reset(root);
      const std::int64_t topId = add(r, 0, "Root " + std::to_string(r));
      for (int c = 0; c < kChildren; ++c) {
        const std::int64_t child = add(r, topId, "Child " + std::to_string(c));
        for (int g = 0; g < kGrandchildren; ++g) add(r, child, "Sub " + std::to_string(g));
      }
    }
    sqlite3_finalize(root);
    sqlite3_finalize(category);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// The roots, then each root's categories parent before children, as the tree reads them.
void BM_PeerRecursiveCte(benchmark::State& state) {
  sqlite3* d = PeerDb();
  sqlite3_stmt* roots = nullptr;
  sqlite3_stmt* tree = nullptr;
  sqlite3_prepare_v2(d, "SELECT id, name, icon FROM root ORDER BY id", -1, &roots, nullptr);
  sqlite3_prepare_v2(d,
                     "WITH RECURSIVE t(id, root_id, parent_id, name, attrs) AS ("
                     " SELECT id, root_id, parent_id, name, attrs FROM category"
                     "  WHERE root_id = ? AND parent_id = 0"
                     " UNION ALL SELECT c.id, c.root_id, c.parent_id, c.name, c.attrs"
                     "  FROM category c JOIN t ON c.parent_id = t.id)"
                     " SELECT * FROM t",
                     -1, &tree, nullptr);
  for (auto _ : state) {
    int rows = 0;
    while (sqlite3_step(roots) == SQLITE_ROW) {
      sqlite3_bind_int64(tree, 1, sqlite3_column_int64(roots, 0));
      while (sqlite3_step(tree) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(sqlite3_column_value(tree, c));
        ++rows;
      }
      sqlite3_reset(tree);
    }
    sqlite3_reset(roots);
    if (rows != kCategories) state.SkipWithError("the peer lacks rows");
  }
  sqlite3_finalize(roots);
  sqlite3_finalize(tree);
  state.SetItemsProcessed(state.iterations() * kCategories);
}
BENCHMARK(BM_PeerRecursiveCte)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
