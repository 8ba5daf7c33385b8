// The window's thumbnail cache on its two hot paths, each beside a peer in the same run:
// - a hit (read mode 0) from four threads at once, against a plain std::unordered_map under
//   one std::mutex doing the same lookup and reference count;
// - a miss filled from the catalog (read mode 1: the stored JPEG thumbnail decoded through
//   the bundled decoder from memory, as the catalog session does), against decoding the same
//   stored bytes straight with libjpeg.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "browse/thumbnail_cache_impl.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "plugins/image/decode_params.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"

namespace {

using imaging::SharedDib;
constexpr int kItems = 1000;

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// A catalog whose every asset has the same stored small thumbnail: a 100 x 75 JPEG.
class JpegCatalog : public CDatabaseSession {
 public:
  JpegCatalog() {
    const std::string path = "/tmp/picora-thumbnail-cache-bench-" + std::to_string(getpid());
    bench::WritePhotoJpeg(path + ".jpg", 100, 75, 1, 8);
    stored = ReadAll(path + ".jpg");
    std::remove((path + ".jpg").c_str());
  }
  bool ReadStoredThumbnail(std::int64_t, SharedDib*& out, int) override {
    out = nullptr;
    // Stored thumbnails are JPEG: the name tells the decoder lookup so.
    plugins::Image image("stored.jpg", stored.data(), stored.size());
    plugins::DecodeParams params;
    if (!image.DecodePage(params)) return false;
    imaging::HBITMAP page = image.GetPageBitmap(-1);
    if (!page) return false;
    out = new SharedDib(page);
    return true;
  }
  std::string stored;
};

class BenchHub : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string&) override { return {}; }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
  CDatabaseSession* GetDatabase() override { return &catalog; }
  JpegCatalog catalog;
};

// A catalogued photograph in a folder that is not excluded, without asking a folder so.
class CataloguedItem : public CDirEntry {
 public:
  using CDirEntry::CDirEntry;
  bool IsExcluded() override { return false; }
};

struct World {
  World() {
    bench::DecoderManager();
    ThumbnailCacheEnvironment environment;
    environment.physicalMemory = [] { return std::uint64_t(8) << 30; };
    cache = std::make_unique<CThumbnailCacheImpl>(&hub, environment);
    cache->UpdateCapacity(false);
    imaging::Dib picture;
    picture.Create(100, 75, 24);
    for (int i = 0; i < kItems; ++i) {
      auto record = std::make_unique<catalog::CDBAssetRec>();
      record->fullPath = "/bench/photo" + std::to_string(i) + ".jpg";
      record->name = "photo" + std::to_string(i) + ".jpg";
      record->id = 1 + i;
      items.push_back(std::make_shared<CataloguedItem>(std::move(record), &hub));
      auto* thumbnail = new SharedDib(picture);
      cache->PutThumbnail(items.back(), thumbnail, false, false);
      peer[items.back()->GetSerial()] = thumbnail;  // the peer shares the cache's pictures
    }
  }
  BenchHub hub;
  std::unique_ptr<CThumbnailCacheImpl> cache;
  std::vector<DirEntryRefCountPtr> items;
  std::mutex peerLock;
  std::unordered_map<std::int32_t, SharedDib*> peer;
};

World& TheWorld() {
  static World* world = new World;  // left to the process's end: threads share it
  return *world;
}

void BM_CacheHitMode0(benchmark::State& state) {
  World& world = TheWorld();
  std::size_t i = std::size_t(state.thread_index()) * 97;
  for (auto _ : state) {
    SharedDib* out = nullptr;
    const bool hit = world.cache->GetThumbnail(world.items[i++ % kItems], out, 0);
    benchmark::DoNotOptimize(hit);
    if (out) out->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHitMode0)->MeasureProcessCPUTime()->Threads(1)->Threads(4)->UseRealTime();

void BM_PeerLockedMapHit(benchmark::State& state) {
  World& world = TheWorld();
  std::size_t i = std::size_t(state.thread_index()) * 97;
  for (auto _ : state) {
    const std::int32_t key = world.items[i++ % kItems]->GetSerial();
    SharedDib* out = nullptr;
    {
      std::lock_guard lock(world.peerLock);
      auto it = world.peer.find(key);
      if (it != world.peer.end()) {
        out = it->second;
        out->AddRef();
      }
    }
    benchmark::DoNotOptimize(out);
    if (out) out->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerLockedMapHit)->MeasureProcessCPUTime()->Threads(1)->Threads(4)->UseRealTime();

void BM_CatalogLoadOnMiss(benchmark::State& state) {
  World& world = TheWorld();
  const DirEntryRefCountPtr& item = world.items[0];
  for (auto _ : state) {
    world.cache->RemoveThumbnail(item);
    SharedDib* out = nullptr;
    if (!world.cache->GetThumbnail(item, out, 1)) {
      state.SkipWithError("the stored thumbnail did not load");
      break;
    }
    out->Release();
  }
}
BENCHMARK(BM_CatalogLoadOnMiss)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_PeerLibjpegDecode(benchmark::State& state) {
  const std::string& bytes = TheWorld().hub.catalog.stored;
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    const std::size_t stride = (std::size_t(d.output_width) * 3 + 3) & ~std::size_t(3);
    pixels.resize(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = pixels.data() + stride * (d.output_height - 1 - d.output_scanline);
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PeerLibjpegDecode)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
