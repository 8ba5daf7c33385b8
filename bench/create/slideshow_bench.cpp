// An executable slide show of PICORA_BENCH_SLIDES (default 200) camera JPEGs
// (PICORA_BENCH_SIZE, default 4000x3000, quality 90) built at the output size 1024 x 768 by the
// slide-show wizard's build (every picture decoded into the size, encoded as JPEG and added to
// the package after the player), against ImageMagick's `convert IN -resize 1024x768 OUT` of the
// same files, one after another, in the same run. Both sides work on one thread
// (MAGICK_THREAD_LIMIT=1 for ImageMagick, whose resize is otherwise spread over every core):
// decoding, resampling and encoding dominate. PICORA_BENCH_ROUNDS rounds (default 3) of the
// two in an order that turns every round; at the end the ratios by wall clock and by CPU time
// (this process against ImageMagick's), the load, the show's size and the build's peak memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;

int EnvCount(const char* name, int fallback) {
  const char* value = std::getenv(name);
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : fallback;
}

std::string Which(const std::string& name) {
  for (const char* folder : {"/usr/local/bin/", "/usr/bin/", "/bin/"})
    if (::access((std::string(folder) + name).c_str(), X_OK) == 0) return folder + name;
  return name;
}

struct World {
  World() {
    // The pictures are made once below the build tree; later runs take them again.
    const fs::path data = PICORA_BENCH_DATA_DIR;
    const int slides = EnvCount("PICORA_BENCH_SLIDES", 200);
    const char* sizeText = std::getenv("PICORA_BENCH_SIZE");
    int width = 4000, height = 3000;
    if (sizeText) std::sscanf(sizeText, "%dx%d", &width, &height);
    pictures = data / ("pictures-" + std::to_string(width) + "x" + std::to_string(height));
    const fs::path seed = pictures / "seed.jpg";
    if (!fs::exists(seed)) {
      fs::create_directories(pictures);
      bench::WritePhotoJpeg(seed.string(), width, height, 1, 24);
    }
    for (int i = 0; i < slides; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "camera_%03d.jpg", i);
      const fs::path path = pictures / name;
      // Links of one picture: the disk holds it once, each side still opens every file.
      if (!fs::exists(path)) fs::create_hard_link(seed, path);
      paths.push_back(path.string());
    }
    work = fs::temp_directory_path() / ("picora-slideshow-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "convert");
    fs::create_directories(work / "catalog");
    // The settings the build reads and writes stay in the run's own folder.
    ::setenv("PICORA_CONFIG_DIR", (work / "config").c_str(), 1);
    // ImageMagick's side: one `convert` per picture, as the script runs them in turn.
    script = (work / "convert.sh").string();
    std::ofstream out(script);
    const std::string convert = Which("convert");
    for (std::size_t i = 0; i < paths.size(); ++i)
      out << "'" << convert << "' '" << paths[i] << "' -resize 1024x768 '"
          << (work / "convert" / ("out_" + std::to_string(i) + ".jpg")).string() << "' || exit 1\n";
    ::setenv("MAGICK_THREAD_LIMIT", "1", 1);

    // The program's side: its plug-ins, a catalog and the window's hub over it.
    foundation::ThreadLib::Init();
    FileTypeRegistry::InstallServices();
    InstallMetadataService();
    FolderFactory::Init();
    manager = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord record;
    std::error_code error;
    record.applicationFolder = fs::read_symlink("/proc/self/exe", error).parent_path().string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager.get());
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    const std::string catalogFolder = (work / "catalog").string() + "/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    show = (work / "Slide Show").string();
    // Every picture read once before the first run: a warm cache for both sides.
    for (const std::string& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::vector<char> buffer(1 << 20);
      while (in.read(buffer.data(), std::streamsize(buffer.size()))) {
      }
    }
  }
  ~World() {
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
    plugins::Image::SetPlugInManager(nullptr);
    std::error_code ignored;
    fs::remove_all(work, ignored);
  }

  bool Build() {
    create::CGlimmerboxWizard wizard(hub.get(), nullptr, {}, "Software\\PicoraBench\\Glimmerbox");
    wizard.outputKind = create::CGlimmerboxWizard::kExecutable;
    wizard.SetOutputPath(show);
    wizard.options.OutputSize = 2;  // 1024 x 768
    wizard.options.AudioFile.clear();
    wizard.options.UseHeader = wizard.options.UseFooter = 0;
    for (const std::string& path : paths)
      wizard.files.Add(new create::CGlimmerboxFile(hub->GetItem(path)));
    return wizard.BuildOutput() == 1;
  }

  void Clean() const {
    std::error_code ignored;
    fs::remove(show, ignored);
    for (const auto& entry : fs::directory_iterator(work / "convert", ignored))
      fs::remove(entry.path(), ignored);
    ::sync();
  }

  fs::path pictures, work;
  std::vector<std::string> paths;
  std::string script, show;
  plugins::MemorySettingsStore store;
  std::unique_ptr<plugins::PlugInManager> manager;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
};

void BM_PackagedShowAgainstConvert(benchmark::State& state) {
  // Made and taken down while the application lives: the hub's windows need it.
  auto world = std::make_unique<World>();
  World& w = *world;
  bench::PairedRuns runs({
      {"show", [&w] { w.Clean(); },
       [&w] { return bench::TimeInProcess([&w] { return w.Build(); }); }},
      {"convert", [&w] { w.Clean(); },
       [&w] {
         return bench::TimeChild({"/bin/sh", w.script});
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(runs.Of("show").back().seconds);
  }
  runs.Report("packaged show of " + std::to_string(w.paths.size()) +
                  " camera JPEGs at 1024x768 / convert -resize of the same files",
              "show", "convert", "<= 1.2x");
  w.Clean();
  const bench::PeakMemory peak;
  if (!w.Build()) std::abort();
  std::printf("memory: the build added %.1f MiB at its peak\n", peak.Bytes() / double(1 << 20));
  std::printf("the show: %.1f MiB\n", double(fs::file_size(w.show)) / double(1 << 20));
  std::printf("load average while measured: %.2f\n", bench::LoadAverage());
}
BENCHMARK(BM_PackagedShowAgainstConvert)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(EnvCount("PICORA_BENCH_ROUNDS", 3));

}  // namespace
