// Browsing a catalogued disc that is in no drive, against browsing the same catalogued
// pictures in a folder on disk, in the same run: listing the folder's items and reading the
// first screen of thumbnails (60) from the catalog (goal: offline <= 1.2x on disk).
// The 5,000 pictures are hard links of one ImageMagick picture; the disc is the same files
// catalogued as a photo disc while its folder stood in a drive of the benchmark's drive list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../../tests/model/catalog_session_hub.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "foundation/threads/thread_lib.h"
#include "imaging/dib.h"
#include "model/dir_entry.h"
#include "model/folder_factory.h"
#include "model/photo_disc_commands.h"
#include "model/photo_disc_folder.h"
#include "model/photodisc/folder_selection.h"
#include "model/photodisc/photo_disc.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 5000;
constexpr int kFirstScreen = 60;

struct NoHandlers : catalog::CNotificationHandlers {
  int Notify(catalog::CDBNotification&) override { return 1; }
};

void RegisterPlugIns() {
  static plugins::MemorySettingsStore store;
  auto* manager = new plugins::PlugInManager(&store);
  plugins::InitRecord record;
  std::error_code error;
  record.applicationFolder = fs::read_symlink("/proc/self/exe", error).parent_path().string();
  record.quiet = true;
  manager->Initialize(record);
  manager->RegisterPlugIns(-1);
  plugins::Image::SetPlugInManager(manager);
}

struct World {
  World() : work(fs::temp_directory_path() / "picora-offline-disc-bench") {
    foundation::ThreadLib::Init();
    RegisterPlugIns();
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    fs::remove_all(work);
    const std::string catalogFolder = (work / "catalog").string() + "/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    FolderFactory::Init();
    hub = std::make_unique<model_test::CatalogHub>(catalogFolder);
    const fs::path pictures = bench::PictureFolder("picora-bench-offline-disc", kPictures,
                                                   bench::GradientSeed(160, 120), true);
    if (pictures.empty()) abort();
    // On disk: a folder of the pictures, each catalogued with its thumbnail.
    onDisk = work / "Beach";
    bench::Shell("cp -al '" + pictures.string() + "' '" + onDisk.string() + "'");
    for (const auto& entry : fs::directory_iterator(onDisk)) {
      DirEntryRefCountPtr item = hub->LookupItem(entry.path().string());
      std::unique_ptr<plugins::Image> image(item->GetImage(true, 0));
      plugins::DecodeParams params;
      params.width = params.height = 160;
      if (!image || !image->DecodePage(params) ||
          !item->StoreThumbnailFromImage(item, image.get(), false, 0, 0))
        abort();
    }
    // The same pictures on a disc, catalogued as a photo disc, then the disc taken out.
    const fs::path disc = work / "disc";
    fs::create_directories(disc);
    bench::Shell("cp -al '" + pictures.string() + "' '" + (disc / "Beach").string() + "'");
    platform::SetDiscDriveLister([disc] {
      return std::vector<platform::DiscDrive>{
          {disc.string(), {}, platform::DRIVE_CDROM, "BENCH", 0x0BE4C400}};
    });
    auto reader = model::DetectPhotoDisc(disc.string());
    model::PhotoDiscIndex index;
    std::string label;
    if (!reader || !reader->FillIndexHeader(index, &label)) abort();
    model::BuildDiscFolderTable(disc.string(), index);
    if (reader->ScanDisc(index, nullptr, nullptr) != kPictures) abort();
    std::int64_t rootId = 0;
    if (!AddPhotoDiscRoot(index.Header().DiscId(), "Bench", rootId, hub.get())) abort();
    PhotoDiscCommandContext context;
    context.hub = hub.get();
    context.thumbnailSize = 160;
    const FolderPtr top = hub->GetFolder("Bench", nullptr, FolderFactory::GetOfflineMediaFolder());
    CataloguePhotoDiscEntries("Bench", rootId, index, reader.get(), context, top, nullptr);
    platform::SetDiscDriveLister([] { return std::vector<platform::DiscDrive>{}; });
  }

  // The folder's items listed and the first screen's stored thumbnails read, as a window
  // shows a folder; false when a thumbnail was missing.
  bool Browse(const std::string& path) {
    const FolderPtr folder = hub->GetFolder(path, nullptr, {});
    std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
    std::vector<PidlHolder> lists;
    if (!folder || !folder->EnumerateItems(records, lists, hub.get(), 0)) return false;
    CDirRefTable items;
    for (std::size_t i = 0; i < records.size(); ++i) {
      PidlHolder list;
      if (i < lists.size()) list = lists[i];
      if (DirEntryRefCountPtr item = hub->GetItemForAsset(std::move(records[i]), &list, folder))
        items.push_back(item);
    }
    if (items.size() != std::size_t(kPictures)) return false;
    for (int i = 0; i < kFirstScreen; ++i) {
      imaging::SharedDib* stored = nullptr;
      if (!items[std::size_t(i)]->GetStoredThumbnail(items[std::size_t(i)], stored)) return false;
      stored->Release();
    }
    return true;
  }
  // Every item forgotten, so each run makes its items again as a new window's hub would.
  void Forget() {
    hub.reset();
    hub = std::make_unique<model_test::CatalogHub>((work / "catalog").string() + "/");
  }
  void Close() {
    hub.reset();
    FolderFactory::Exit();
    platform::SetDiscDriveLister(nullptr);
    catalog::DBClientStop();
    catalog::DBClientShutdown();
    fs::remove_all(work);
  }

  NoHandlers handlers;
  fs::path work, onDisk;
  std::unique_ptr<model_test::CatalogHub> hub;
};

World* g_world = nullptr;

World& TheWorld() {
  static World world;
  g_world = &world;
  return world;
}

void BM_BrowseOfflineDisc(benchmark::State& state) {
  World& w = TheWorld();
  bench::TimeRuns(
      state, "offline", [&] { return w.Browse("Bench/Beach"); }, [&] { w.Forget(); });
}
BENCHMARK(BM_BrowseOfflineDisc)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_BrowseFolderOnDisk(benchmark::State& state) {
  World& w = TheWorld();
  bench::TimeRuns(
      state, "on disk", [&] { return w.Browse(w.onDisk.string()); }, [&] { w.Forget(); });
}
BENCHMARK(BM_BrowseFolderOnDisk)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto& seconds = bench::MeanSeconds();
  if (seconds.count("offline") && seconds.count("on disk"))
    std::printf(
        "offline disc / folder on disk, %d pictures to the first screen: %.0f ms against "
        "%.0f ms, ratio %.2f (goal <= 1.2)\n",
        kPictures, seconds["offline"] * 1e3, seconds["on disk"] * 1e3,
        seconds["offline"] / seconds["on disk"]);
  benchmark::Shutdown();
  if (g_world) g_world->Close();
  return 0;
}
