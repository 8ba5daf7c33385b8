// The Properties pane's costs. The folder-size walk over 100,000 files in 1,000 folders against
// `du -sb` of the same tree, in the same run (target: at most 1.3x the peer); and the refresh
// of all pages with their layout for 1,000 selected pictures on the window thread (target:
// at most 50 ms).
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
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "properties/folder_size_walk.h"
#include "properties/property_framework.h"
#include "support/asset_catalog.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr int kSelected = 1000;

// The tree, made once and kept below the temporary folder.
const fs::path& WalkTree() {
  static const fs::path root = [] {
    const fs::path top = fs::temp_directory_path() / "picora-walk-100000";
    if (fs::exists(top.string() + ".done")) return top;
    fs::remove_all(top);
    for (int d = 0; d < kFolders; ++d) {
      const fs::path folder = top / ("d" + std::to_string(d / 100)) / ("f" + std::to_string(d));
      fs::create_directories(folder);
      for (int f = 0; f < kFilesPerFolder; ++f)
        std::ofstream(folder / ("file" + std::to_string(f))) << std::string(d % 7 + f, 'x');
    }
    std::ofstream(top.string() + ".done") << 1;
    return top;
  }();
  return root;
}

void BM_FolderSizeWalk(benchmark::State& state) {
  const fs::path& root = WalkTree();
  bench::TimeRuns(state, "walk", [&] {
    FolderSizeWalk walk(nullptr, nullptr);
    const bool ok = walk.AddFolder(root.string());
    benchmark::DoNotOptimize(walk.GetTotal());
    return ok;
  });
}
BENCHMARK(BM_FolderSizeWalk)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_DuPeer(benchmark::State& state) {
  const std::string command = "du -sb '" + WalkTree().string() + "' > /dev/null";
  bench::TimeRuns(state, "du", [&] { return std::system(command.c_str()) == 0; });
}
BENCHMARK(BM_DuPeer)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

class SelectionHost : public CPropertyPageHost {
 public:
  int GetItemCount() const override { return int(items.size()); }
  void CopyItems(CDirRefTable& out) const override { out = items; }
  void GetScopeItems(CDirRefTable& out) override { out = items; }
  void NotifyAttributesChanged(int) override {}
  void BrowseFolders(const CDirRefTable&, int) override {}
  CDirRefTable items;
};

struct PaneWorld {
  PaneWorld() {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    const std::string dir = bench::BenchDir("picora-properties-refresh");
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = dir + "/catalog/";
    fs::create_directories(catalogFolder);
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    const fs::path photos =
        bench::PictureFolder("picora-properties", kSelected, bench::GradientSeed(64, 48), true);
    for (int i = 0; i < kSelected; ++i)
      if (DirEntryRefCountPtr item = hub->GetItem((photos / bench::PictureName(i)).string()))
        host.items.push_back(std::move(item));
    parent.resize(300, 600);
    set = MakePropertyPageSet(host, &parent);
    set.scroller->GetWindow()->setGeometry(0, 0, 300, 580);
    for (const auto& page : set.tabs[kPropertyTabFile]) set.scroller->AddPage(page);
  }
  ~PaneWorld() {
    set.pages.clear();
    host.items.clear();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  SelectionHost host;
  QWidget parent;
  PropertyPageSet set;
};

void BM_RefreshAllPages(benchmark::State& state) {
  static PaneWorld world;
  bench::TimeRuns(state, "refresh", [&] {
    for (const auto& page : world.set.pages) page->Refresh();
    world.set.scroller->Relayout(0);
    return world.host.items.size() == std::size_t(kSelected);
  });
}
BENCHMARK(BM_RefreshAllPages)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Printed after the runs: the walk against du.
struct Ratio {
  ~Ratio() {
    const auto& seconds = bench::MeanSeconds();
    if (seconds.count("walk") && seconds.count("du"))
      std::printf("walk / du -sb: %.2f (target <= 1.3)\n", seconds.at("walk") / seconds.at("du"));
    if (seconds.count("refresh"))
      std::printf("refresh of all pages, %d items: %.1f ms (target <= 50)\n", kSelected,
                  seconds.at("refresh") * 1000);
  }
} ratio;

}  // namespace
