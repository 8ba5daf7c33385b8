// One PDF of PICORA_BENCH_PICTURES (default 100) camera JPEGs (PICORA_BENCH_SIZE, default
// 4000x3000, quality 90) by the PDF wizard's build in its one-document mode (every page
// decoded, encoded again as JPEG and copied into the document), against ImageMagick's
// `mogrify -quality 90` of the same files wrapped into one PDF by img2pdf (the machine's
// ImageMagick may not write PDF itself), which also decodes and encodes every picture, in the
// same run; `img2pdf` of the same files, which copies the JPEG bytes without touching them,
// is reported beside them as the floor. Both decoding sides work on one thread
// (MAGICK_THREAD_LIMIT=1). PICORA_BENCH_ROUNDS rounds (default 3) in an order that turns
// every round; at the end the ratios by wall clock and by CPU time, the load and the build's
// peak memory.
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
#include "create/pdf/pdf_exporters.h"
#include "create/pdf/wizard/pdf_builder.h"
#include "create/pdf/wizard/pdf_options.h"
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
    const int slides = EnvCount("PICORA_BENCH_PICTURES", 100);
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
    work = fs::temp_directory_path() / ("picora-pdf-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "convert");
    fs::create_directories(work / "catalog");
    // The settings the build reads and writes stay in the run's own folder.
    ::setenv("PICORA_CONFIG_DIR", (work / "config").c_str(), 1);
    // The peers' sides. Debian's ImageMagick policy refuses to write PDF, and its pixel cache
    // cannot hold a hundred camera pictures at once (`convert *.jpg` reads them all before
    // writing), so its side is `mogrify -quality 90` into JPEG pages (the same decoding and
    // encoding, one picture at a time as the build works) wrapped by img2pdf into one PDF;
    // img2pdf alone of the same files is the floor.
    script = (work / "convert.sh").string();
    std::ofstream out(script);
    out << "'" << Which("mogrify") << "' -path '" << (work / "convert").string() << "' -quality 90";
    for (const std::string& path : paths) out << " '" << path << "'";
    out << " || exit 1\n";
    out << "exec '" << Which("img2pdf") << "' '" << (work / "convert").string() << "'/*.jpg -o '"
        << (work / "convert.pdf").string() << "'\n";
    out.close();
    img2pdf = {Which("img2pdf")};
    for (const std::string& path : paths) img2pdf.push_back(path);
    img2pdf.insert(img2pdf.end(), {"-o", (work / "img2pdf.pdf").string()});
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
    output = (work / "pictures.pdf").string();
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
    create::PDFSlideShowExport show;
    create::PDFImageExport images;
    create::PDFOptions options("Software\\PicoraBench\\PDF");
    create::PDFBuilder builder(show, images);
    std::vector<create::PDFBuildRecord> records;
    for (const std::string& path : paths) records.push_back({hub->GetItem(path), -1});
    return builder.Build(create::PDFBuilder::kOneDocument, records, output, options);
  }

  void Clean() const {
    std::error_code ignored;
    fs::remove(output, ignored);
    fs::remove(work / "convert.pdf", ignored);
    fs::remove(work / "img2pdf.pdf", ignored);
    for (const auto& entry : fs::directory_iterator(work / "convert", ignored))
      fs::remove(entry.path(), ignored);
    ::sync();
  }

  fs::path pictures, work;
  std::vector<std::string> paths;
  std::vector<std::string> img2pdf;
  std::string script;
  std::string output;
  plugins::MemorySettingsStore store;
  std::unique_ptr<plugins::PlugInManager> manager;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
};

void BM_OnePdfAgainstConvert(benchmark::State& state) {
  // Made and taken down while the application lives: the hub needs it.
  auto world = std::make_unique<World>();
  World& w = *world;
  bench::PairedRuns runs({
      {"pdf", [&w] { w.Clean(); },
       [&w] { return bench::TimeInProcess([&w] { return w.Build(); }); }},
      {"convert", [&w] { w.Clean(); },
       [&w] {
         return bench::TimeChild({"/bin/sh", w.script});
       }},
      {"img2pdf", [&w] { w.Clean(); }, [&w] { return bench::TimeChild(w.img2pdf); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      return;
    }
    state.SetIterationTime(runs.Of("pdf").back().seconds);
  }
  const std::string what = "one PDF of " + std::to_string(w.paths.size()) + " camera JPEGs";
  runs.Report(what + " / mogrify -quality 90 of the same files, img2pdf-wrapped", "pdf", "convert",
              "<= 0.7x");
  runs.Report(what + " / img2pdf's copy without encoding (the floor)", "pdf", "img2pdf", nullptr);
  w.Clean();
  const bench::PeakMemory peak;
  if (!w.Build()) std::abort();
  std::printf("memory: the build added %.1f MiB at its peak (below 150 MiB)\n",
              peak.Bytes() / double(1 << 20));
  std::printf("the PDF: %.1f MiB\n", double(fs::file_size(w.output)) / double(1 << 20));
  std::printf("load average while measured: %.2f\n", bench::LoadAverage());
}
BENCHMARK(BM_OnePdfAgainstConvert)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(EnvCount("PICORA_BENCH_ROUNDS", 3));

}  // namespace
