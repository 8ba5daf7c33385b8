// The folder contents listing of 10,000 catalogued pictures in 8 columns (name, size, type,
// three dates, caption, rating), measured and written as Ctrl+G writes it, against `ls -l`
// of the same folder written to a file, in the same run. Target: at most 5x the peer (the
// listing formats catalog fields; ls formats what one stat gives).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/column_info.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"
#include "trees/dialogs/generate_file_list.h"

namespace {

namespace fs = std::filesystem;
// Both benchmarks draw on one ListingWorld, built on first use: it starts the catalog client and
// the hub, makes the pictures, sets the columns in its options and hands the enumerated items to a
// windowless list. Each benchmark then gives bench::TimeRuns a callback under a name, "listing" or
// "ls", and Report looks the means up by those names when the program ends. Setup finishes before
// either timed loop starts, and it aborts the process if the catalog, the picture folder or the
// enumeration fails.
constexpr int kPictures = 10000;

// A list without a window over the hub's items; the drop target and drawing are not asked.
class ListOfItems : public CFileListControllerBase {
 public:
  ListOfItems(DataManager* hub, app::COptions* options) : CFileListControllerBase(hub, options) {}
  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return 0; }
  void GetTargetAt(DirEntryRefCountPtr&, const POINT*, int) override {}
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void OnBeginDrag(int) override {}
};

struct ListingWorld {
  ListingWorld() {
    dir = bench::BenchDir("picora-file-listing");
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    // The listing is opened by a handler that does nothing here.
    const std::string bin = dir + "/bin";
    fs::create_directories(bin);
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is made executable.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    // The stub's folder goes in front of the old PATH, so a lookup by name finds this xdg-open
    // before an installed one. An unset PATH is treated as empty, because building a string from a
    // null pointer is undefined.
    setenv("PATH", (bin + ":" + (getenv("PATH") ? getenv("PATH") : "")).c_str(), 1);

    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = dir + "/catalog/";
    fs::create_directories(catalogFolder);
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    folder =
        bench::PictureFolder("picora-file-listing", kPictures, bench::GradientSeed(64, 48), true);
    if (folder.empty()) abort();

    browse::ColumnInfoTable columns;
    // The entries added below come from new and are not deleted here; the flag marks the table as
    // their owner.
    columns.ownsItems = 1;
    for (auto [tag, group] :
         {std::pair{4, 1}, {8, 1}, {5, 1}, {10, 1}, {11, 1}, {12, 1}, {19, 2}, {21, 2}})
      columns.Add(new browse::ColumnInfo{tag, group});
    options.GetFileListOptions().Access()->SetColumns(columns);

    CDirRefTable items;
    EnumerateFolderArgs args;
    args.quiet = true;
    if (hub->EnumerateFolder(folder.string(), nullptr, items, args) != 0) abort();
    int n = 0;
    for (const DirEntryRefCountPtr& item : items) {
      // Catalogued beforehand, every tenth with a caption and a rating.
      if (item->GetAssetId(2) > 0 && n % 10 == 0) {
        item->SetCaption("Caption of picture " + std::to_string(n), 1);
        item->SetRating(n % 5 + 1, 1);
      }
      // Counts every item, including those without an asset id, so a caption carries the item's
      // position in the enumeration: items 0, 10, 20 and so on.
      ++n;
    }
    list = std::make_unique<ListOfItems>(hub.get(), &options);
    list->SetItems(std::move(items));
  }
  // Tears down in reverse order of use: the list was built on the hub pointer, and the hub works
  // on the catalog, so both go before the client stops. The handlers given to DBClientStartup are
  // a member and outlive this body.
  ~ListingWorld() {
    list.reset();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  std::string dir;
  fs::path folder;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  app::COptions options{"Software\\PicoraBench\\FileListing"};
  std::unique_ptr<ListOfItems> list;
};

ListingWorld& World() {
  static ListingWorld world;
  return world;
}

void BM_Listing10000(benchmark::State& state) {
  ListingWorld& world = World();
  // A short list would make the comparison with ls meaningless, so nothing is timed unless all
  // 10,000 items are there.
  if (world.list->GetItemCount(true) != kPictures) return state.SkipWithError("not listed");
  bench::TimeRuns(state, "listing", [&] {
    // A new generator is built in every run, so its construction is part of the measured time.
    CGenerateFileList listing(world.list.get(), nullptr, nullptr, false, world.folder.string());
    listing.SetTempFolder(world.dir);
    return listing.Run() == CGenerateFileList::Result::kOpened;
  });
}
BENCHMARK(BM_Listing10000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_LsLong(benchmark::State& state) {
  ListingWorld& world = World();
  // Built once, outside the timing. The quotes keep a path with spaces in one piece, and the
  // output goes to the bench folder, not into the folder being listed. std::system starts a shell,
  // so the time for ls includes that.
  const std::string command =
      "ls -l '" + world.folder.string() + "' > '" + world.dir + "/ls-listing.txt'";
  bench::TimeRuns(state, "ls", [&] { return std::system(command.c_str()) == 0; });
}
BENCHMARK(BM_LsLong)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

struct Report {
  // Calling MeanSeconds here makes any function-local static behind it finish construction before
  // this object does, so it is still alive when the destructor reads it at exit.
  Report() { bench::MeanSeconds(); }
  ~Report() {
    const auto& s = bench::MeanSeconds();
    // A benchmark filter can leave one side without a mean; then nothing is printed. With means of
    // 0.120 s and 0.030 s the line shows 120.0 ms, 30.0 ms and ratio 4.00.
    if (s.contains("listing") && s.contains("ls") && s.at("ls") > 0)
      std::printf("listing 10,000 in 8 columns: %.1f ms, ls -l %.1f ms, ratio %.2f (target <= 5)\n",
                  s.at("listing") * 1e3, s.at("ls") * 1e3, s.at("listing") / s.at("ls"));
  }
} report;

}  // namespace
