// The first screen of a folder: a file list in thumbnails mode at 1920 x 1080 over a folder
// of 200 ImageMagick JPEGs of 1600 x 1200, the items from a real catalog session, the
// window's real thumbnail cache (empty at the start of every iteration) and the list's own
// fetch thread decoding. Timed from ReloadItems until every visible cell has its thumbnail.
// The peer decodes the same first-screen files with libjpeg-turbo's djpeg at 1/8 scale, one
// file after another in one shell, as the fetch thread does; its row of the table gives the
// ratio list / djpeg.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The tests' smallest controller: the base class alone cannot be made.
#include "../tests/filelist/controller_doubles.h"
#include "app/settings/options.h"
#include "browse/thumbnail_cache_impl.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/decoder_manager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPictureWidth = 1600, kPictureHeight = 1200;
constexpr int kWaitLimitMs = 60000;

// The pictures, made once and kept below the temporary folder for later runs: one plasma
// picture, rolled differently for each file so that no two files are alike. The marker
// file is written last, so a run stopped half way makes them again.
const std::vector<std::string>& Pictures() {
  static const std::vector<std::string> paths = [] {
    const fs::path folder = fs::temp_directory_path() / "picora-first-screen-bench" /
                            ("v1-" + std::to_string(kFiles) + "-" + std::to_string(kPictureWidth) +
                             "x" + std::to_string(kPictureHeight));
    const fs::path marker = folder / "complete";
    std::vector<std::string> out;
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "p%03d.jpg", i);
      out.push_back((folder / name).string());
    }
    if (fs::exists(marker)) return out;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string base = (folder / "base.png").string();
    std::string make = "convert -seed 7 -size " + std::to_string(kPictureWidth) + "x" +
                       std::to_string(kPictureHeight) + " plasma:fractal '" + base + "'";
    if (std::system(make.c_str()) != 0) std::abort();
    // Ten pictures a run: ImageMagick holds every picture of a run in memory at once.
    constexpr int kBatch = 10;
    for (int first = 0; first < kFiles; first += kBatch) {
      make = "convert '" + base + "' -write mpr:base +delete";
      for (int i = first; i < first + kBatch && i < kFiles; ++i)
        make += " \\( mpr:base -roll +" + std::to_string(i * 53 % kPictureWidth) + "+" +
                std::to_string(i * 31 % kPictureHeight) + " \\)";
      make += " -quality 90 -scene " + std::to_string(first) + " +adjoin '" +
              (folder / "p%03d.jpg").string() + "'";
      if (std::system(make.c_str()) != 0) std::abort();
    }
    if (!fs::exists(out.back())) std::abort();
    fs::remove(base);
    std::ofstream(marker) << "ok\n";
    return out;
  }();
  return paths;
}

// The hub of a real catalog, its folders from the folder factory, and a thumbnail cache
// that each iteration replaces with an empty one.
class Hub : public DataManager {
 public:
  explicit Hub(const std::string& catalog) : session(this, nullptr, catalog, nullptr, false) {}
  CDatabaseSession* GetDatabase() override { return &session; }
  FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                      const FolderPtr& parent) override {
    PidlHolder copy;
    if (list) copy = *list;
    return FolderFactory::GetFolder(path, &copy, this, parent);
  }
  CThumbnailCache* GetThumbnailCache() override { return cache.get(); }
  CDatabaseSession session;
  std::unique_ptr<CThumbnailCacheImpl> cache;
};

class Host : public IBrowser {
 public:
  Host(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }

 private:
  DataManager* hub_;
  app::COptions* options_;
};

// The started client, a new catalog, the decoders and the items of the pictures.
struct World {
  World() {
    Pictures();  // below the system's temporary folder, before the run takes it over
    const std::string dir = bench::BenchDir("picora-first-screen");
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    FolderFactory::Init();
    hub = std::make_unique<Hub>(catalogFolder);
    for (const std::string& path : Pictures()) {
      items.push_back(hub->LookupItem(path));
      if (!items.back()) std::abort();
    }
    options = std::make_unique<app::COptions>(dir + "/options");
  }
  CDBNotificationHandlers handlers;
  std::unique_ptr<Hub> hub;
  CDirRefTable items;
  std::unique_ptr<app::COptions> options;
};

// Made once and never taken down: the model's process-wide tables end with the program's
// other statics, in an order a static world could not follow.
World& TheWorld() {
  static World* const world = new World;
  return *world;
}

// What the last list run found on its first screen: the files the peer decodes.
std::vector<std::string>& FirstScreenFiles() {
  static std::vector<std::string> files;
  return files;
}

double& SecondsPerScreen(int which) {
  static double seconds[2] = {0, 0};
  return seconds[which];
}

// One first screen: a new list over an empty cache, timed from the reload to the last
// thumbnail of the visible cells.
double ListFirstScreen(World& w, std::vector<int>& visible) {
  w.hub->cache = std::make_unique<CThumbnailCacheImpl>(w.hub.get());
  Host host(w.hub.get(), w.options.get());
  auto controller = std::make_unique<filelist_test::TestController>(&host);
  controller->SetItems(w.items);
  auto window = std::make_unique<QWidget>();
  window->resize(kWidth, kHeight);
  auto* list = new CFileListCtrl(window.get());
  if (!list->Create(window.get(), 100, controller.get(), false)) std::abort();
  controller->SetListCtrl(list, list->GetSafeHwnd());
  list->setGeometry(0, 0, kWidth, kHeight);
  window->show();
  QApplication::processEvents();

  const Clock::time_point start = Clock::now();
  list->ReloadItems(0);
  QApplication::processEvents();
  visible.clear();
  for (int i = 0; i < kFiles; ++i)
    if (list->IsItemVisible(i)) visible.push_back(i);
  auto allIn = [&] {
    for (int i : visible) {
      imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      thumbnail->Release();
    }
    return true;
  };
  while (!allIn()) {
    if (Clock::now() - start > std::chrono::milliseconds(kWaitLimitMs)) std::abort();
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  window.reset();
  controller.reset();
  return seconds;
}

void BM_ListFirstScreen(benchmark::State& state) {
  World& w = TheWorld();
  std::vector<int> visible;
  ListFirstScreen(w, visible);  // the files into the page cache, as for the peer
  double total = 0;
  for (auto _ : state) {
    const double seconds = ListFirstScreen(w, visible);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  FirstScreenFiles().clear();
  for (int i : visible) FirstScreenFiles().push_back(w.items[std::size_t(i)]->GetPath());
  SecondsPerScreen(0) = total / double(state.iterations());
  state.counters["cells"] = double(visible.size());
  state.counters["thumbs/s"] = benchmark::Counter(
      double(visible.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListFirstScreen)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The peer over the same files, one shell running djpeg for each.
void BM_DjpegFirstScreen(benchmark::State& state) {
  const std::vector<std::string>& files = FirstScreenFiles();
  if (files.empty()) {
    state.SkipWithError("the list's benchmark runs first and names the files");
    return;
  }
  std::string command = "for f in";
  for (const std::string& f : files) command += " '" + f + "'";
  command += "; do djpeg -scale 1/8 \"$f\" > /dev/null || exit 1; done";
  if (std::system(command.c_str()) != 0) {
    state.SkipWithError("djpeg failed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  SecondsPerScreen(1) = total / double(state.iterations());
  state.counters["cells"] = double(files.size());
  // The ratio in the table: the list's time for the same files over djpeg's.
  state.counters["list_ms"] = SecondsPerScreen(0) * 1e3;
  state.counters["list/djpeg"] = SecondsPerScreen(0) / SecondsPerScreen(1);
}
BENCHMARK(BM_DjpegFirstScreen)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
