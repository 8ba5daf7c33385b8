// Thumbnails of 200 catalogued camera-sized JPEGs (8 megapixels, the photograph-like pictures
// the image benchmarks share) as a file list asks its items for them: the stored 240-pixel
// thumbnail through the item (the catalog row read through the client and its JPEG decoded),
// against making it from the file (the image object decoding with DCT scaling into a
// 240-pixel box), both on one thread. items_per_second is thumbnails per second; the goal is
// at least 1,000 stored thumbnails a second and ten times the rate of decoding.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/image/decode_params.h"
#include "support/asset_catalog.h"
#include "support/client_hub.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;

constexpr int kImages = 200;
constexpr int kWidth = 3264, kHeight = 2448;
constexpr int kThumbnail = 240;

// The shared pictures, written on first use by any of the benchmarks that read them.
std::vector<std::string> Pictures() {
  const fs::path folder = PICORA_BENCH_DATA_DIR;
  fs::create_directories(folder);
  std::vector<std::string> out;
  for (int i = 0; i < kImages; ++i) {
    out.push_back((folder / ("photo" + std::to_string(i) + ".jpg")).string());
    if (!fs::exists(out.back()))
      bench::WritePhotoJpeg(out.back(), kWidth, kHeight, i, 150 + 7 * (i % 20));
  }
  return out;
}

// The picture decoded into the thumbnail's box, DCT scaling doing most of the reduction.
std::unique_ptr<plugins::Image> DecodeThumbnail(const std::string& path) {
  auto image = std::make_unique<plugins::Image>(path.c_str());
  plugins::DecodeParams params;
  params.width = kThumbnail;
  params.height = kThumbnail;
  if (!image->DecodePage(params) || !image->GetPageBitmap()) return nullptr;
  return image;
}

// The catalog holding the pictures with their stored thumbnails, and their items.
struct World {
  World()
      : pictures(Pictures()),
        client(bench::BenchDir("item-thumbnails") + "/catalog/",
               fs::path(pictures[0]).parent_path().string()) {
    bench::DecoderManager();
    for (const std::string& path : pictures) {
      DirEntryRefCountPtr item = client.hub.GetItem(path);
      std::unique_ptr<plugins::Image> image = DecodeThumbnail(path);
      if (!image || !item->StoreThumbnailFromImage(item, image.get(), false, 0, 0)) abort();
      if (item->GetAssetId(0) == 0) abort();
      items.push_back(item);
    }
  }
  std::vector<std::string> pictures;
  bench::ClientHub client;
  std::vector<DirEntryRefCountPtr> items;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

void BM_StoredThumbnails(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t i = 0;
  for (auto _ : state) {
    const DirEntryRefCountPtr& item = w.items[i++ % w.items.size()];
    imaging::SharedDib* stored = nullptr;
    if (!item->GetStoredThumbnail(item, stored) || stored->dib.GetWidth() != kThumbnail)
      state.SkipWithError("a stored thumbnail is missing");
    if (stored) stored->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoredThumbnails)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_DecodedFromFiles(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t i = 0;
  for (auto _ : state)
    if (!DecodeThumbnail(w.pictures[i++ % w.pictures.size()]))
      state.SkipWithError("a picture did not decode");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodedFromFiles)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
