// The Categories pane's tree filled with 5,000 categories (500 top categories of ten each),
// against a plain QTreeWidget filled with 5,000 rows of the same shape in the same run; and
// the status refresh of the pane's tree for 1,000 selected pictures (the catalog asked which
// categories hold them, the rows marked), over a real catalog where each picture lies in two
// of ten categories. Targets: the fill at most 3x the plain tree; the refresh at most 200 ms.
#include <benchmark/benchmark.h>

#include <QTreeWidget>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/photo_jpeg.h"
#include "support/timed_runs.h"
#include "trees/category_tree_ctrl.h"

namespace {

namespace fs = std::filesystem;
// With kPerTop this gives 500 * (10 + 1) = 5,500 rows in a filled tree, top rows included.
constexpr int kTop = 500;
constexpr int kPerTop = 10;
constexpr int kPictures = 1000;

// Pads to four digits so that names sort as text in number order: i = 7 gives 10007, then "0007".
// Numbers from 0 to 9999 stay distinct; 10000 would give "0000" again.
std::string Name(const char* prefix, int i) {
  return prefix + std::to_string(10000 + i).substr(1);
}

// An in-memory category model of 500 top categories with ten subcategories each.
std::unique_ptr<CCategoryTree> BigModel() {
  auto root = new CCategoryTreeNode(std::make_unique<CCategory>(CCategoryTree::kRootName, 0, 0, 0));
  auto model = std::make_unique<CCategoryTree>(root, nullptr, nullptr);
  std::int64_t id = 1;
  for (int t = 0; t < kTop; ++t) {
    // Kept apart from `id`, which moves on within the calls below. The first top category has id 1
    // and root id 1, its ten subcategories take ids 2 to 11 with root id 1, and the next top
    // category starts at 12.
    const std::int64_t rootId = id;
    auto* top =
        new CCategoryTreeNode(std::make_unique<CCategory>(Name("Top ", t), rootId, id++, 0));
    model->AppendNode(nullptr, top);
    // Cycles through eleven icon numbers, 342 to 352; t = 11 is back at 342.
    model->SetRootIconById(rootId, 342 + t % 11);
    // Names run downwards, from "Sub 0010" to "Sub 0001", so the children arrive in reverse order.
    // The plain tree gets the same names in the same order.
    for (int c = 0; c < kPerTop; ++c)
      model->AppendNode(top, new CCategoryTreeNode(std::make_unique<CCategory>(
                                 Name("Sub ", kPerTop - c), rootId, id++, 0)));
  }
  return model;
}

// The model is built once, outside the timing, and outlives the trees made over it. What is timed
// is making the control, creating it and filling it. Resetting the old tree in the untimed step
// matters: otherwise the assignment in the timed step would also pay for destroying the previous
// 5,500 rows.
void BM_PaneTreeFill(benchmark::State& state) {
  std::unique_ptr<CCategoryTree> model = BigModel();
  QWidget parent;
  std::unique_ptr<CBaseCategoryTreeCtrl> tree;
  bench::TimeRuns(
      state, "pane",
      [&] {
        tree =
            std::make_unique<CBaseCategoryTreeCtrl>(nullptr, model.get(), nullptr, 0x2F, &parent);
        tree->Create(&parent, 3, ui::TVS_HASBUTTONS | ui::TVS_HASLINES);
        return tree->Initialize();
      },
      [&] { tree.reset(); });
  // The tree of the last run is still alive here, because the reset comes before a run and not
  // after it. The test is for fewer than 5,500 rows, so additional ones are accepted.
  if (!tree || tree->GetCount() < kTop * (kPerTop + 1)) state.SkipWithError("rows missing");
}
BENCHMARK(BM_PaneTreeFill)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_PlainTreeFill(benchmark::State& state) {
  QWidget parent;
  std::unique_ptr<QTreeWidget> tree;
  bench::TimeRuns(
      state, "plain",
      [&] {
        // Making the widget is timed here too, to match the pane's run.
        tree = std::make_unique<QTreeWidget>(&parent);
        for (int t = 0; t < kTop; ++t) {
          auto* top = new QTreeWidgetItem(QStringList(QString::fromStdString(Name("Top ", t))));
          // The item joins the tree, which then owns it, before its children are sorted: Qt's
          // sortChildren does nothing for an item that belongs to no tree widget.
          tree->addTopLevelItem(top);
          for (int c = 0; c < kPerTop; ++c)
            top->addChild(new QTreeWidgetItem(
                QStringList(QString::fromStdString(Name("Sub ", kPerTop - c)))));
          // Turns the descending names into "Sub 0001" to "Sub 0010", so the plain tree also pays
          // for ordering its children.
          top->sortChildren(0, Qt::AscendingOrder);
        }
        return tree->topLevelItemCount() == kTop;
      },
      [&] { tree.reset(); });
}
BENCHMARK(BM_PlainTreeFill)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The window the pane's tree asks for the selected pictures.
class SelectionHost : public IBrowser {
 public:
  DataManager* GetDataManager() override { return hub; }
  // Appends to what the caller's table already holds, and gives the same selection whatever the
  // two unnamed arguments are.
  void GetSelection(int, CDirRefTable& items, bool) override {
    items.insert(items.end(), selection.begin(), selection.end());
  }
  DataManager* hub = nullptr;
  CDirRefTable selection;
};

struct CatalogWorld {
  // Builds the catalog, the pictures and the category memberships before the tree, so that the
  // tree is initialized over a model that already has its ten categories.
  CatalogWorld() {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    const std::string dir = bench::BenchDir("picora-category-pane");
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = dir + "/catalog/";
    fs::create_directories(catalogFolder);
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    const fs::path photos = fs::path(dir) / "photos";
    fs::create_directories(photos);
    const std::string first = (photos / "p_0000.jpg").string();
    bench::WritePhotoJpeg(first, 64, 48, 1, 8);
    for (int i = 0; i < kPictures; ++i) {
      // Number 0 gives "p_0000.jpg", the path of `first`; copy_file fails on a file copied onto
      // itself, so that one is skipped.
      const fs::path path = photos / (Name("p_", i) + ".jpg");
      if (i > 0) fs::copy_file(first, path, fs::copy_options::overwrite_existing);
      if (DirEntryRefCountPtr item = hub->GetItem(path.string())) host.selection.push_back(item);
    }
    host.hub = hub.get();
    model = hub->GetCategoryManager()->BuildCategoryTree();
    std::vector<CCategoryTreeNode*> categories;
    for (int c = 0; c < 10; ++c)
      categories.push_back(model->CreateNode(nullptr, Name("Cat ", c), 342));
    // Each picture in two categories.
    for (int c = 0; c < 10; ++c) {
      CDirRefTable items;
      // Picture 8 goes to category 8 and, as (8 + 3) % 10 = 1, to category 1. The offset of 3
      // keeps the two different for every picture. Each category is meant for 200 pictures: 100 by
      // its own digit and 100 by the shifted one.
      for (int i = 0; i < kPictures; ++i)
        if (i % 10 == c || (i + 3) % 10 == c) items.push_back(host.selection[std::size_t(i)]);
      if (categories[std::size_t(c)]) model->AddItemsToCategory(categories[std::size_t(c)], items);
    }
    tree = std::make_unique<CCategoryTreeCtrl>(&host, model, nullptr, false, 0x2F, &parent);
    tree->Create(&parent, 3, ui::TVS_HASBUTTONS);
    tree->Initialize();
  }
  // The tree goes before the selection and the data manager, and the database client is stopped
  // last, when neither uses it any longer.
  ~CatalogWorld() {
    tree.reset();
    host.selection.clear();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  SelectionHost host;
  CCategoryTree* model = nullptr;
  QWidget parent;
  std::unique_ptr<CCategoryTreeCtrl> tree;
};

void BM_StatusRefresh1000(benchmark::State& state) {
  CatalogWorld world;
  // There is no untimed step, so all runs refresh the same tree with the same selection. The
  // lambda reports success regardless; whether the refresh had any effect shows in the counters
  // below.
  bench::TimeRuns(state, "refresh", [&] {
    world.tree->SendMessage(WM_CATEGORY_STATUS_REFRESH, 1, 0);
    return true;
  });
  // Walks the children of the root, the level where the ten categories were created, and counts
  // those with a non-zero status. A "marked" of 0 would mean that the refresh left no mark on
  // them.
  int marked = 0;
  for (CCategoryTreeNode* c = CCategoryTree::GetFirstChild(world.model->GetRootNode()); c;
       c = CCategoryTree::GetNextSibling(c))
    if (world.tree->GetCategoryStatus(c)) ++marked;
  state.counters["marked"] = marked;
  state.counters["selected"] = double(world.host.selection.size());
}
BENCHMARK(BM_StatusRefresh1000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

struct Report {
  // The means outlive the report: their store is made first.
  Report() { bench::MeanSeconds(); }
  // Runs when the program ends, after the benchmarks have stored their means. The two lines are
  // independent: a run filtered to the refresh prints just the second. The fill needs both means
  // and a plain one above zero, since it divides by it; 0.09 s against 0.03 s gives ratio 3.00,
  // just on target.
  ~Report() {
    const auto& s = bench::MeanSeconds();
    if (s.contains("pane") && s.contains("plain") && s.at("plain") > 0)
      std::printf("fill: pane %.1f ms, plain %.1f ms, ratio %.2f (target <= 3)\n",
                  s.at("pane") * 1e3, s.at("plain") * 1e3, s.at("pane") / s.at("plain"));
    if (s.contains("refresh"))
      std::printf("status refresh of 1,000 items: %.1f ms (target <= 200)\n",
                  s.at("refresh") * 1e3);
  }
} report;

}  // namespace
