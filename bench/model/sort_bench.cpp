// A click on a column header over 10,000 items: sorting by name, and by catalog date with a
// hand-made stored order (read from a real catalog in one request), beside std::sort of the
// same names with strcoll.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_ref_table.h"
#include "model/item_sort.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;
constexpr int kItems = 10'000;

class CatalogHub : public DataManager {
 public:
  explicit CatalogHub(const std::string& catalog)
      : session(this, nullptr, catalog, nullptr, false) {}
  CDatabaseSession* GetDatabase() override { return &session; }
  CDatabaseSession session;
};

// Items named like a camera's files in shuffled order, each with a catalog asset that has
// a catalog date and, for every tenth, a stored position.
struct World {
  World() {
    std::setlocale(LC_COLLATE, "");
    foundation::ThreadLib::Init();
    DBClientStartup(&handlers);
    dir = fs::temp_directory_path() / ("picora-sort-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string catalogFolder = (dir / "catalog").string() + "/";
    CLocalDatabase db(catalogFolder);
    DBCreateCatalog(&db);
    hub = std::make_unique<CatalogHub>(catalogFolder);
    std::int64_t rootId = 0;
    hub->session.AddFolderRoot("Local\\00000001", "/", "00000001", "Local", rootId, nullptr);
    CDBFolderRec folder;
    hub->session.GetFolderInfoByPath(rootId, "\\photos", true, false, folder);
    std::mt19937 random(7);
    for (int i = 0; i < kItems; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "%s_%05d.JPG", i % 3 ? "IMG" : "dsc", i);
      names.push_back(name);
      CDBAssetRec rec;
      rec.folderId = folder.id;
      rec.fileTypeId = 2;
      rec.name = name;
      rec.zavDate = DBDateTime::FromValue(130'000'000'000'000'000ull + random() % 1'000'000'000);
      rec.sortOrder = i % 10 == 0 ? i / 10 : -1;
      DBAddAsset(&db, &rec);
      auto item = std::make_shared<CDirEntry>((dir / "photos" / name).string(), nullptr);
      CDBAssetRec* own = item->LockRecord();
      own->id = rec.id;
      own->folderId = folder.id;
      item->UnlockRecord();
      items.push_back(item);
    }
    std::shuffle(items.begin(), items.end(), random);
    std::shuffle(names.begin(), names.end(), random);
  }
  ~World() {
    items.clear();
    hub.reset();
    DBClientStop();
    DBClientShutdown();
    fs::remove_all(dir);
  }
  CDBNotificationHandlers handlers;
  fs::path dir;
  std::unique_ptr<CatalogHub> hub;
  CDirRefTable items;
  std::vector<std::string> names;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_SortByName(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    CDirRefTable table = w.items;
    state.ResumeTiming();
    SortItems(table, nullptr, 1, kSortFieldName, false, false, false, false);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_SortByName)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SortByCatalogDateWithStoredOrder(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    CDirRefTable table = w.items;
    // As a window that has not read them yet: neither positions nor dates in memory.
    for (const auto& item : table) {
      CDBAssetRec* rec = item->LockRecord();
      rec->columnMask &= ~(kAssetMaskSortOrder | kAssetMaskZavDate);
      item->UnlockRecord();
    }
    state.ResumeTiming();
    SortItems(table, w.hub.get(), 1, kSortFieldCatalogDate, false, false, false, true);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_SortByCatalogDateWithStoredOrder)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The peer: the same names sorted by the C library's collation.
void BM_PeerStdSortStrcoll(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> names = w.names;
    state.ResumeTiming();
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return std::strcoll(a.c_str(), b.c_str()) < 0;
    });
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_PeerStdSortStrcoll)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
