// Assigning 10,000 catalogued pictures to a new category through the category tree's
// AssignItems (under its busy dialog, as the user meets it), against the sqlite3 command
// inserting 10,000 (category id, asset id) rows into an indexed table in one transaction, in
// the same run. Target: at most 3x the peer.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/photo_jpeg.h"
#include "support/timed_runs.h"
#include "trees/category_tree_ctrl.h"

namespace {

namespace fs = std::filesystem;
// Sets both the pictures assigned per run and the rows the peer inserts, so the two sides handle
// the same number. The five-digit file names stay distinct up to 100,000 pictures.
constexpr int kPictures = 10000;

class AssignHost : public IBrowser {
 public:
  DataManager* GetDataManager() override { return hub; }
  DataManager* hub = nullptr;
};

struct AssignWorld {
  // Services come first, then the database client, the catalog on disk and the data manager over
  // it. The tree is last because it is given the host and the model, and the host must have its
  // hub by then. A failed client start or catalog creation aborts the program, as there would be
  // nothing to measure.
  AssignWorld() {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    dir = bench::BenchDir("picora-category-assign");
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = dir + "/catalog/";
    fs::create_directories(catalogFolder);
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    const fs::path photos = fs::path(dir) / "photos";
    fs::create_directories(photos);
    const std::string first = (photos / "p_00000.jpg").string();
    bench::WritePhotoJpeg(first, 64, 48, 1, 8);
    for (int i = 0; i < kPictures; ++i) {
      // Adding 100000 and cutting the first digit pads the number: i = 42 gives 100042, then
      // "00042". For i = 0 the path is `first` itself, and copy_file fails when source and target
      // are the same file, so copying starts at 1.
      const fs::path path = photos / ("p_" + std::to_string(100000 + i).substr(1) + ".jpg");
      if (i > 0) fs::copy_file(first, path, fs::copy_options::overwrite_existing);
      DirEntryRefCountPtr item = hub->GetItem(path.string());
      // Catalogued beforehand: the benchmark measures the assignment, not the cataloguing.
      if (item && item->GetAssetId(2) > 0) items.push_back(std::move(item));
    }
    host.hub = hub.get();
    model = hub->GetCategoryManager()->BuildCategoryTree();
    tree = std::make_unique<CCategoryTreeCtrl>(&host, model, nullptr, false, 0x2F, &parent);
    tree->Create(&parent, 3, ui::TVS_HASBUTTONS);
    tree->Initialize();
  }
  // Takes things down in reverse of their making: the tree before the items and the data manager
  // it worked with, and the client only when the data manager is gone.
  ~AssignWorld() {
    tree.reset();
    items.clear();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  // Asks the catalog rather than the tree, so an assignment counts only once a query by the
  // category's id finds it.
  std::size_t CountOf(CCategoryTreeNode* node) {
    CatalogQuery query;
    query.categoryIds = {CCategoryTreeNode::GetCategory(node)->GetCategoryID()};
    std::vector<std::shared_ptr<CDirEntry>> found;
    hub->GetDatabase()->QueryItems(query, found);
    return found.size();
  }
  std::string dir;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  AssignHost host;
  CDirRefTable items;
  CCategoryTree* model = nullptr;
  QWidget parent;
  std::unique_ptr<CCategoryTreeCtrl> tree;
};

void BM_AssignItems10000(benchmark::State& state) {
  AssignWorld world;
  if (world.items.size() != std::size_t(kPictures)) return state.SkipWithError("not catalogued");
  // The number gives every run a category of its own ("Run 0", "Run 1", ...), so pictures assigned
  // by an earlier run can't satisfy the count of a later one.
  int run = 0;
  CCategoryTreeNode* target = nullptr;
  // The first lambda is the timed one, and it includes the CountOf query as well as AssignItems.
  // The second runs untimed before it and sets `target`, which is why the null start value is not
  // used. The tree was filled before this category existed, so its row is inserted by hand for
  // ItemOfCategoryNode to find.
  bench::TimeRuns(
      state, "assign",
      [&] {
        world.tree->AssignItems(world.tree->ItemOfCategoryNode(target), &world.items);
        return world.CountOf(target) == world.items.size();
      },
      [&] {
        target = world.model->CreateNode(nullptr, "Run " + std::to_string(run++), 345);
        world.tree->InsertCategoryItem(target, nullptr);
      });
}
BENCHMARK(BM_AssignItems10000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Sqlite3Command(benchmark::State& state) {
  const std::string dir = bench::BenchDir("picora-category-assign-peer");
  const std::string script = dir + "/insert.sql", database = dir + "/peer.db";
  {
    // The inner scope closes the stream, which flushes the script to disk before sqlite3 reads it.
    std::ofstream out(script);
    // The database file stays between runs, hence IF NOT EXISTS and the DELETE: every run inserts
    // into an empty table. BEGIN follows the DELETE, so the transaction holds just the inserts.
    out << "CREATE TABLE IF NOT EXISTS category_asset(category INTEGER, asset INTEGER);\n"
           "CREATE INDEX IF NOT EXISTS by_category ON category_asset(category, asset);\n"
           "CREATE INDEX IF NOT EXISTS by_asset ON category_asset(asset);\n"
           "DELETE FROM category_asset;\nBEGIN;\n";
    for (int i = 0; i < kPictures; ++i)
      out << "INSERT INTO category_asset VALUES(7, " << (i + 1) << ");\n";
    out << "COMMIT;\n";
  }
  // The shell is needed for the input redirection; its start and that of sqlite3 are part of the
  // peer's time.
  const std::string command = "sqlite3 '" + database + "' < '" + script + "'";
  bench::TimeRuns(state, "sqlite3", [&] { return std::system(command.c_str()) == 0; });
}
BENCHMARK(BM_Sqlite3Command)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

struct Report {
  // Touching the map here finishes its construction before this object's, so it is destroyed later
  // and can still be read in the destructor.
  Report() { bench::MeanSeconds(); }
  ~Report() {
    const auto& s = bench::MeanSeconds();
    // Either mean is absent when its benchmark was filtered out or had no successful run; then
    // nothing is printed. Means of 0.6 s and 0.2 s would print 600.0 ms, 200.0 ms and ratio 3.00.
    if (s.contains("assign") && s.contains("sqlite3") && s.at("sqlite3") > 0)
      std::printf("assign 10,000: %.1f ms, sqlite3 %.1f ms, ratio %.2f (target <= 3)\n",
                  s.at("assign") * 1e3, s.at("sqlite3") * 1e3, s.at("assign") / s.at("sqlite3"));
  }
} report;

}  // namespace
