// The metadata page's costs. Building and painting the full page for a JPEG that carries 200
// tags (each run a fresh copy, so the values come from the file as they do the first time a
// picture is shown), against `exiv2 -pa` listing the same file in the same run (target: the
// page no slower than the listing); and painting a grid of 300 rows (target: at most 5 ms).
#include <benchmark/benchmark.h>

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "properties/metadata_page.h"
#include "properties/property_grid.h"
#include "support/asset_catalog.h"
#include "support/decoder_manager.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"

namespace {

namespace fs = std::filesystem;
constexpr int kGridRows = 300;
constexpr int kKeywords = 170;

// The tagged picture, made once: EXIF and GPS tags by exiftool, and enough IPTC keywords
// that exiv2 lists 200 tags.
const fs::path& TaggedPicture() {
  static const fs::path path = [] {
    const fs::path dir = fs::path(bench::BenchDir("picora-metadata-page"));
    const fs::path file = dir / "tagged.jpg";
    fs::create_directories(dir);
    std::string command = "convert -size 640x480 gradient:red-blue '" + file.string() +
                          "' && exiftool -q -overwrite_original -Make=Lumen -Model=L1 "
                          "-ExposureTime=1/125 -FNumber=4 -ISO=200 -ShutterSpeedValue=1/125 "
                          "-ApertureValue=4 -FocalLength=35 -Flash#=1 -MeteringMode#=5 "
                          "'-DateTimeOriginal=2021:05:06 07:08:09' "
                          "'-CreateDate=2021:05:06 07:08:09' -Artist=Someone -Copyright=Me "
                          "'-ImageDescription=A picture' -ExposureProgram#=2 -WhiteBalance#=0 "
                          "-ExposureCompensation=0 -MaxApertureValue=2 -LightSource#=1 "
                          "-ExifImageWidth=640 -ExifImageHeight=480 -ColorSpace#=1 "
                          "-GPSLatitude=25.03 -GPSLatitudeRef=N -GPSLongitude=121.56 "
                          "-GPSLongitudeRef=E -GPSAltitude=10 -GPSAltitudeRef=0 ";
    for (int i = 0; i < kKeywords; ++i) command += "-Keywords+=k" + std::to_string(i) + " ";
    command += "'" + file.string() + "' > /dev/null";
    if (!bench::Shell(command)) abort();
    return file;
  }();
  return path;
}

// The window the pages belong to, as far as the page asks it: its hub.
class BenchBrowser : public IBrowser {
 public:
  DataManager* GetDataManager() override { return hub; }
  DataManager* hub = nullptr;
};

class OneItemHost : public CPropertyPageHost {
 public:
  int GetItemCount() const override { return int(items.size()); }
  void CopyItems(CDirRefTable& out) const override { out = items; }
  void GetScopeItems(CDirRefTable& out) override { out = items; }
  void NotifyAttributesChanged(int) override {}
  void BrowseFolders(const CDirRefTable&, int) override {}
  CDirRefTable items;
};

struct PageWorld {
  PageWorld() {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    bench::DecoderManager();
    const std::string dir = bench::BenchDir("picora-metadata-page-catalog");
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = dir + "/catalog/";
    fs::remove_all(catalogFolder);
    fs::create_directories(catalogFolder);
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    browser.hub = hub.get();
    parent.resize(400, 800);
    page =
        std::make_unique<CPropsMetadataDlg>(host, &browser, &parent, CPropsMetadataDlg::kFullMode);
    page->setGeometry(0, 0, 400, 800);
    parent.show();
  }
  ~PageWorld() {
    page.reset();
    host.items.clear();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  // A fresh copy of the tagged picture under a new name, so its item holds no values yet.
  void NextCopy() {
    const fs::path copy =
        TaggedPicture().parent_path() / ("copy" + std::to_string(copies++) + ".jpg");
    host.items.clear();
    fs::copy_file(TaggedPicture(), copy, fs::copy_options::overwrite_existing);
    host.items.push_back(hub->GetItem(copy.string()));
  }
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  BenchBrowser browser;
  OneItemHost host;
  QWidget parent;
  std::unique_ptr<CPropsMetadataDlg> page;
  int copies = 0;
};

PageWorld& World() {
  static PageWorld* world = new PageWorld;
  return *world;
}

void BM_MetadataPage(benchmark::State& state) {
  PageWorld& world = World();
  int rows = 0;
  bench::TimeRuns(
      state, "page",
      [&] {
        world.page->RefreshFromSelection();
        if (world.page->GetGrid()->viewport()->grab().isNull()) return false;
        rows = world.page->GetGrid()->GetRowCount();
        return rows > 20;
      },
      [&] { world.NextCopy(); });
  state.counters["rows"] = rows;
}
BENCHMARK(BM_MetadataPage)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_Exiv2Peer(benchmark::State& state) {
  const std::string command = "exiv2 -pa '" + TaggedPicture().string() + "' > /dev/null 2>&1";
  bench::TimeRuns(state, "exiv2", [&] { return std::system(command.c_str()) == 0; });
  state.counters["tags"] = double(std::stoi([&] {
    std::string out;
    if (FILE* pipe = ::popen(
            ("exiv2 -pa '" + TaggedPicture().string() + "' 2>/dev/null | wc -l").c_str(), "r")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, pipe)) out = line;
      ::pclose(pipe);
    }
    return out.empty() ? std::string("0") : out;
  }()));
}
BENCHMARK(BM_Exiv2Peer)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_PaintGrid(benchmark::State& state) {
  QWidget parent;
  parent.resize(400, 800);
  auto* grid = new picora::CPropertyList(nullptr, false, &parent);
  grid->setGeometry(0, 0, 400, 800);
  auto* header = new picora::CPropertyListItemHeader(8, "Group");
  grid->AddRow(std::unique_ptr<picora::CPropertyListItem>(header));
  for (int i = 1; i < kGridRows; ++i)
    grid->AddRow(std::make_unique<picora::CPropertyListItem>(
        header, 8, i, "Field " + std::to_string(i), "Value of field " + std::to_string(i),
        i % 3 == 0, false));
  grid->Refresh();
  parent.show();
  bench::TimeRuns(state, "paint", [&] { return !grid->viewport()->grab().isNull(); });
}
BENCHMARK(BM_PaintGrid)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// Printed after the runs: the page against exiv2, and the grid's paint.
struct Ratio {
  // The means are made first so that they are still there when this prints.
  Ratio() { bench::MeanSeconds(); }
  ~Ratio() {
    const auto& seconds = bench::MeanSeconds();
    if (seconds.count("page") && seconds.count("exiv2"))
      std::printf("metadata page %.1f ms / exiv2 -pa %.1f ms: %.2f (target <= 1)\n",
                  seconds.at("page") * 1000, seconds.at("exiv2") * 1000,
                  seconds.at("page") / seconds.at("exiv2"));
    if (seconds.count("paint"))
      std::printf("paint of %d rows: %.2f ms (target <= 5)\n", kGridRows,
                  seconds.at("paint") * 1000);
  }
} ratio;

}  // namespace
