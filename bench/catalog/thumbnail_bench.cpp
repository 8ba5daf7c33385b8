// A file-list page of thumbnails from the catalog: GetThumbnailBatch of the request protocol
// in pages of 100 over a catalog of 100,000 assets, each with a 160-pixel JPEG thumbnail in
// the large definition, on one thread; and the first page of a freshly opened catalog whose
// files were dropped from the page cache. The peer decodes the same JPEG bytes to pixels
// with the bundled codec on one thread: a page must arrive far faster than it can be shown.
// items_per_second is thumbnails per second.
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/local_database.h"
#include "catalog/client/notifications.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "foundation/threads/thread_lib.h"
#include "plugins/image/image.h"
#include "support/decoder_manager.h"
#include "support/photo_jpeg.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

constexpr int kAssets = 100000;
constexpr int kPage = 100;
constexpr int kPictures = 100;  // distinct thumbnails, repeated over the assets
constexpr std::int64_t kLargeDefinition = 1;

const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/thumbnail-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    return templ;
  }();
  return dir;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// 160x120 photograph-like JPEGs.
const std::vector<std::string>& Pictures() {
  static const std::vector<std::string> pictures = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = BenchDir() + "/t" + std::to_string(i) + ".jpg";
      bench::WritePhotoJpeg(path, 160, 120, i, 4 + i % 12);
      out.push_back(ReadAll(path));
    }
    return out;
  }();
  return pictures;
}

// The catalog, made once and closed again so that the requests open it themselves.
const std::string& CatalogFolder() {
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != kDbOk) abort();
    auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
    xbase::Table* t = assets->GetDataHandle();
    core.StartOptimization(kOptimizeAssets);
    for (int i = 0; i < kAssets; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString("IMG_" + std::to_string(i) + ".JPG");
      t->GetField("FOLDER_ID")->AssignDouble(1 + i / 500);
      t->GetField("FILE_TP_ID")->AssignDouble(2);
      if (t->Append() != 0) abort();
    }
    core.EndOptimization();
    CDBThumbTable* thumbs = core.GetCatalog()->GetThumbTable(kLargeDefinition);
    thumbs->GetDataHandle()->LockAll();
    for (int i = 1; i <= kAssets; ++i) {
      const std::string& bytes = Pictures()[std::size_t(i % kPictures)];
      CDBThumbnailRec rec;
      rec.assetId = i;
      rec.width = 160;
      rec.height = 120;
      rec.quality = 80;
      rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
      if (thumbs->AppendRecord(rec) != kDbOk) abort();
    }
    thumbs->UnlockAll(kDbOk);
    if (core.Disconnect(true) != kDbOk) abort();
    return f;
  }();
  return folder;
}

struct Quiet : CNotificationHandlers {
  int Notify(CDBNotification&) override { return 1; }
};

// The client of the process, started once.
void StartClient() {
  static const bool started = [] {
    foundation::ThreadLib::Init();
    static Quiet handlers;
    return DBClientStartup(&handlers) == 1;
  }();
  if (!started) abort();
}

std::vector<CDBThumbnailRec> Page(int first) {
  std::vector<CDBThumbnailRec> page(kPage);
  for (int i = 0; i < kPage; ++i) page[std::size_t(i)].assetId = 1 + (first + i) % kAssets;
  return page;
}

int Batch(CLocalDatabase& db, std::vector<CDBThumbnailRec>& page) {
  return ProtocolOf(db).GetThumbnailBatch(&db, kLargeDefinition, page.data(), kPage);
}

// Drops the catalog's files from the page cache, as after a restart.
void DropCache(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

void BM_ThumbnailPageCold(benchmark::State& state) {
  const std::string& folder = CatalogFolder();
  StartClient();
  CLocalDatabase db(folder);
  int first = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DBCloseIdleConnections(&db);
    DropCache(folder);
    std::vector<CDBThumbnailRec> page = Page(first);
    first += 7919;
    state.ResumeTiming();
    if (Batch(db, page) != kClientOk) state.SkipWithError("the batch failed");
    if (page.back().GetSize() == 0) state.SkipWithError("a thumbnail is missing");
  }
  state.SetItemsProcessed(state.iterations() * kPage);
}
BENCHMARK(BM_ThumbnailPageCold)
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ThumbnailPagesWarm(benchmark::State& state) {
  const std::string& folder = CatalogFolder();
  StartClient();
  CLocalDatabase db(folder);
  std::vector<CDBThumbnailRec> page;
  for (int first = 0; first < kAssets; first += kPage) {  // warm: every page read once
    page = Page(first);
    if (Batch(db, page) != kClientOk) abort();
  }
  int first = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page = Page(first);
    first = (first + kPage) % kAssets;
    state.ResumeTiming();
    if (Batch(db, page) != kClientOk) state.SkipWithError("the batch failed");
    benchmark::DoNotOptimize(page.back().GetSize());
  }
  state.SetItemsProcessed(state.iterations() * kPage);
}
BENCHMARK(BM_ThumbnailPagesWarm)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- peer

void BM_PeerDecodeJpegBytes(benchmark::State& state) {
  bench::DecoderManager();
  const auto& pictures = Pictures();
  int next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPage; ++i) {
      const std::string& bytes = pictures[std::size_t(next++ % kPictures)];
      plugins::Image image("thumbnail.jpg", bytes.data(), bytes.size());
      if (!image.DecodePage(plugins::DecodeParams{}) || !image.GetPageBitmap())
        state.SkipWithError("a thumbnail did not decode");
    }
  }
  state.SetItemsProcessed(state.iterations() * kPage);
}
BENCHMARK(BM_PeerDecodeJpegBytes)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
