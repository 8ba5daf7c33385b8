// Photo discs: scanning an other disc laid out as a folder of 1,000 JPEGs of 1600 x 1200 and
// making each picture's thumbnail, against djpeg decoding the same files at 1/8 scale in the
// same run (one djpeg process per file); and loading an index of 10,000 items.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/photodisc/folder_selection.h"
#include "model/photodisc/photo_disc.h"
#include "photo_disc_files.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"

// Times a disc scan with thumbnails, a djpeg run over the same files and an index load, each with
// its setup done ahead of the timed loop. The first two both go through DiscRoot, whose first call
// in the process creates the folder and registers it as a disc drive, so either can run alone. The
// index benchmark shares nothing with them: it writes its own file once and loads it into a fresh
// index in each iteration.
extern char** environ;

namespace {

namespace fs = std::filesystem;
// Both the number of files made and the count ScanDisc has to return. The folder outlives the run,
// so after lowering this number the surplus links must be deleted or the scan no longer matches.
constexpr int kPictures = 1000;

// One photograph, linked under 1,000 names: every file is read and decoded in full, and the
// disc costs the space of one picture.
const fs::path& DiscRoot() {
  static const fs::path root = [] {
    const fs::path dir = fs::path(PICORA_BENCH_DATA_DIR) / "disc";
    const fs::path folder = dir / "DCIM" / "100PHOTO";
    fs::create_directories(folder);
    const fs::path first = folder / "0000.jpg";
    if (!fs::exists(first)) bench::WritePhotoJpeg(first.string(), 1600, 1200, 1, 24);
    for (int i = 1; i < kPictures; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.jpg", i);
      // Creating a link over an existing name throws, so only missing names are linked; a folder
      // left half filled by an interrupted run is completed here.
      if (!fs::exists(folder / name)) fs::create_hard_link(first, folder / name);
    }
    // Registered in every process, even when the files already exist. The lister keeps its own
    // copy of dir because it outlives this initialiser.
    platform::SetDiscDriveLister([dir] {
      return std::vector<platform::DiscDrive>{
          {dir.string(), "", platform::DRIVE_CDROM, "PHOTOS", 0x1A2B3C4D}};
    });
    return dir;
  }();
  return root;
}

std::vector<std::string> DiscFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(DiscRoot() / "DCIM" / "100PHOTO"))
    files.push_back(entry.path().string());
  return files;
}

void BM_ScanDiscWithThumbnails(benchmark::State& state) {
  bench::DecoderManager();
  const std::string root = DiscRoot().string();
  for (auto _ : state) {
    auto disc = model::CreateGenericCDDisc(root);
    model::PhotoDiscIndex index;
    std::string label;
    disc->FillIndexHeader(index, &label);
    model::BuildDiscFolderTable(root, index);
    // A wrong count is reported as an error, so that a scan that missed pictures cannot pass for a
    // fast one.
    if (disc->ScanDisc(index, nullptr, nullptr) != kPictures) state.SkipWithError("scan");
    for (int i = 0; i < index.GetCount(); ++i) {
      auto item = model::CreatePhotoItem(&index, index.GetAt(i));
      if (!disc->LoadThumbnail(item.get(), 200, 150)) state.SkipWithError("thumbnail");
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ScanDiscWithThumbnails)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer: djpeg at 1/8 scale over the same files, one process each.
void BM_DjpegScaleEighth(benchmark::State& state) {
  const std::vector<std::string> files = DiscFiles();
  for (auto _ : state) {
    for (const std::string& file : files) {
      const char* argv[] = {"djpeg",     "-scale",     "1/8",  "-outfile",
                            "/dev/null", file.c_str(), nullptr};
      pid_t pid = 0;
      // posix_spawnp returns an error number, not -1, and looks djpeg up in PATH. On failure there
      // is no child to wait for, so the benchmark ends.
      if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        state.SkipWithError("djpeg");
        return;
      }
      int status = 0;
      // Waiting inside the loop reaps each child and keeps the decoding to one process at a time.
      waitpid(pid, &status, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(files.size()));
}
// Process CPU time leaves out child processes, so djpeg's decoding shows only in the wall-clock
// time, which UseRealTime also makes the base of the item rate.
BENCHMARK(BM_DjpegScaleEighth)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_IndexLoad10000(benchmark::State& state) {
  const fs::path dir = fs::path(PICORA_BENCH_DATA_DIR) / "index";
  fs::create_directories(dir);
  picora::test::IndexLayout layout;
  layout.kind = 2;
  layout.items.resize(10000);
  for (int i = 0; i < 10000; ++i) {
    auto& item = layout.items[size_t(i)];
    item.flags = 2;
    item.number = i;
    item.texts[0] = "DCIM\\100PHOTO\\IMG_" + std::to_string(i) + ".JPG";
    item.texts[3] = "";
  }
  const std::string bytes = picora::test::IndexBytes(layout);
  {
    std::FILE* f = std::fopen((dir / "disc.idx").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes, so that Load finds the complete file.
    std::fclose(f);
  }
  for (auto _ : state) {
    model::PhotoDiscIndex index;
    index.SetPath((dir / "disc.idx").string());
    if (index.Load(3) != 0 || index.GetCount() != 10000) state.SkipWithError("load");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
// Without UseRealTime the items per second are worked out from CPU time, unlike in the two
// benchmarks above.
BENCHMARK(BM_IndexLoad10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
