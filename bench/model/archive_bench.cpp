// Archives browsed as folders, beside the same work on a plain folder and a command-line
// peer, in the same run:
// - the first screen of a zip of 1,000 JPEGs of 1600 x 1200: the archive opened, listed and
//   the first screen's 40 members decoded into 240-pixel thumbnails from memory, against
//   listing the same files in a folder and decoding the same 40 from disk (goal: <= 1.5x);
//   once with the members stored in name order and once in the folder's listing order;
// - listing a zip of 10,000 members through its folder (opened afresh each time) against
//   `bsdtar -tf` of it (goal: <= 2x).
// The ratios are printed at the end. Times are wall-clock times (the peer is a child process).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "model/archive_folder.h"
#include "model/folder_factory.h"
#include "platform/datetime.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"

namespace {

namespace fs = std::filesystem;
using bench::TimeRuns;

constexpr int kPictures = 1000;
constexpr int kFirstScreen = 40;
constexpr int kThumbnail = 240;
constexpr int kMembers = 10000;

void Plugins() {
  static plugins::MemorySettingsStore store;
  static bool ready = [] {
    platform::PinLocalTimeZone();  // as the program does at start
    auto* manager = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    record.applicationFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager);
    FolderFactory::Init();
    return true;
  }();
  (void)ready;
}

fs::path PictureFolder() {
  return bench::PictureFolder("picora-bench-jpegs", kPictures, bench::GradientSeed(1600, 1200),
                              false);
}

// The same pictures zipped (made once beside the folder): in name order, as `zip *.jpg`
// stores them, or in the order the folder lists them (`zip -r .`), which makes the members
// of the first screen lie all over the archive.
fs::path PictureZip(bool nameOrder = true) {
  const fs::path folder = PictureFolder();
  const fs::path zip = folder.string() + (nameOrder ? ".zip" : "-unsorted.zip");
  const std::string what = nameOrder ? "*.jpg" : "-r .";
  if (!folder.empty() && !fs::exists(zip))
    bench::Shell("cd '" + folder.string() + "' && zip -q '" + zip.string() + ".part' " + what +
                 " && mv '" + zip.string() + ".part' '" + zip.string() + "'");
  return zip;
}

// A zip of kMembers small members in 100 folders, written by Python's zipfile once.
fs::path ManyMemberZip() {
  const fs::path zip = fs::temp_directory_path() / "picora-bench-members-10000.zip";
  if (fs::exists(zip)) return zip;
  const fs::path script = zip.string() + ".py";
  std::ofstream(script) << "import zipfile,sys\n"
                           "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                           "for i in range("
                        << kMembers
                        << "):\n"
                           "  z.writestr('f%03d/m%05d.jpg'%(i%100,i),b'x'*(i%500))\n"
                           "z.close()\n";
  bench::Shell("python3 '" + script.string() + "' '" + zip.string() + ".part' && mv '" +
               zip.string() + ".part' '" + zip.string() + "'");
  fs::remove(script);
  return zip;
}

bool Thumbnail(plugins::Image& image) {
  plugins::DecodeParams params;
  params.width = kThumbnail;
  params.height = kThumbnail;
  return image.DecodePage(params) && image.GetPageBitmap();
}

// Lists the folder and decodes the first screen's pictures; the number decoded.
int FirstScreen(const FolderPtr& folder) {
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!folder->EnumerateItems(records, lists, nullptr, 0)) return 0;
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a->name < b->name; });
  int decoded = 0;
  for (std::size_t i = 0; i < records.size() && i < std::size_t(kFirstScreen); ++i) {
    std::unique_ptr<plugins::Image> image(folder->OpenImage(records[i]->fullPath, 0));
    if (!image) image = std::make_unique<plugins::Image>(records[i]->fullPath.c_str());
    if (Thumbnail(*image)) ++decoded;
  }
  return decoded;
}

// A fresh folder object each time, as a first visit gets; an archive is opened afresh.
template <class Use>
bool WithFreshFolder(const fs::path& path, Use use) {
  const FolderPtr folder = FolderFactory::GetFolder(path.string(), nullptr, nullptr, {});
  const bool ok = folder && use(folder);
  if (folder) {
    folder->Close();
    FolderFactory::RemoveFolder(folder);
  }
  return ok;
}

void BM_FirstScreenPlainFolder(benchmark::State& state) {
  Plugins();
  const fs::path folder = PictureFolder();
  TimeRuns(state, "plain folder first screen", [&] {
    return WithFreshFolder(folder,
                           [](const FolderPtr& f) { return FirstScreen(f) == kFirstScreen; });
  });
}
BENCHMARK(BM_FirstScreenPlainFolder)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_FirstScreenZip(benchmark::State& state) {
  Plugins();
  const bool nameOrder = state.range(0) != 0;
  const fs::path zip = PictureZip(nameOrder);
  TimeRuns(state, nameOrder ? "zip first screen" : "unsorted zip first screen", [&] {
    return WithFreshFolder(zip, [](const FolderPtr& f) {
      return f->IsArchiveFolder() && FirstScreen(f) == kFirstScreen;
    });
  });
}
BENCHMARK(BM_FirstScreenZip)
    ->MeasureProcessCPUTime()
    ->ArgName("name_order")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The top folder listed (the whole member table walked), the archive opened each time; once
// for the 1,000 JPEGs (the part of their first screen that opening takes) and for 10,000
// members.
bool ListTop(const FolderPtr& f) {
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  return f->IsArchiveFolder() && f->EnumerateItems(records, lists, nullptr, 0) && !records.empty();
}

void BM_OpenZipOf1000(benchmark::State& state) {
  Plugins();
  const fs::path zip = PictureZip();
  TimeRuns(state, "zip of 1,000 opened", [&] { return WithFreshFolder(zip, ListTop); });
}
BENCHMARK(BM_OpenZipOf1000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_ListZipOf10000(benchmark::State& state) {
  Plugins();
  const fs::path zip = ManyMemberZip();
  TimeRuns(state, "zip of 10,000 listed", [&] { return WithFreshFolder(zip, ListTop); });
}
BENCHMARK(BM_ListZipOf10000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_BsdtarListOf10000(benchmark::State& state) {
  const fs::path zip = ManyMemberZip();
  TimeRuns(state, "bsdtar -tf",
           [&] { return bench::Shell("bsdtar -tf '" + zip.string() + "' >/dev/null"); });
}
BENCHMARK(BM_BsdtarListOf10000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void PrintRatio(const char* what, const std::string& ours, const std::string& peer, double goal) {
  auto& g_seconds = bench::MeanSeconds();
  if (!g_seconds.count(ours) || !g_seconds.count(peer)) return;
  const double ratio = g_seconds[ours] / g_seconds[peer];
  std::printf("%s: %.1f ms against %.1f ms, ratio %.2f (goal <= %.1f)\n", what,
              g_seconds[ours] * 1e3, g_seconds[peer] * 1e3, ratio, goal);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintRatio("zip first screen / plain folder", "zip first screen", "plain folder first screen",
             1.5);
  PrintRatio("zip in folder order first screen / plain folder", "unsorted zip first screen",
             "plain folder first screen", 1.5);
  PrintRatio("zip of 10,000 listed / bsdtar -tf", "zip of 10,000 listed", "bsdtar -tf", 2.0);
  benchmark::Shutdown();
  return 0;
}
