// Loading every option group of a window's settings from a store that holds all their
// values: each browser and viewer window and each Options dialog does it. The peer reads
// the same values straight through one RegKey, the store's own cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "platform/registry.h"

namespace {

void UsePrivateStore() {
  static const bool ready = [] {
    const auto dir = std::filesystem::temp_directory_path() / "picora-settings-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("PICORA_CONFIG_DIR", dir.c_str(), 1);
    // Fill the store with every value once.
    app::COptions options;
    options.GetFileListOptions();
    options.GetViewerOptions();
    options.GetGenericOptions();
    options.GetDisplayOptions();
    options.GetFolderTreeOptions();
    options.GetCategoryTreeOptions();
    options.GetCalendarViewOptions();
    options.GetMoveCopyOptions();
    options.GetFileOperationOptions();
    options.GetBrowserOptions();
    options.GetThumbnailOptions();
    options.GetScannerOptions();
    options.GetSearchOptions();
    options.GetAcquireOptions();
    options.GetColorMgtOptions();
    options.GetPropertiesOptions();
    options.GetCompareOptions();
    return true;
  }();
  (void)ready;
}

void BM_LoadEveryGroup(benchmark::State& state) {
  UsePrivateStore();
  for (auto _ : state) {
    app::COptions options;
    benchmark::DoNotOptimize(options.GetFileListOptions());
    benchmark::DoNotOptimize(options.GetViewerOptions());
    benchmark::DoNotOptimize(options.GetGenericOptions());
    benchmark::DoNotOptimize(options.GetDisplayOptions());
    benchmark::DoNotOptimize(options.GetFolderTreeOptions());
    benchmark::DoNotOptimize(options.GetCategoryTreeOptions());
    benchmark::DoNotOptimize(options.GetCalendarViewOptions());
    benchmark::DoNotOptimize(options.GetMoveCopyOptions());
    benchmark::DoNotOptimize(options.GetFileOperationOptions());
    benchmark::DoNotOptimize(options.GetBrowserOptions());
    benchmark::DoNotOptimize(options.GetThumbnailOptions());
    benchmark::DoNotOptimize(options.GetScannerOptions());
    benchmark::DoNotOptimize(options.GetSearchOptions());
    benchmark::DoNotOptimize(options.GetAcquireOptions());
    benchmark::DoNotOptimize(options.GetColorMgtOptions());
    benchmark::DoNotOptimize(options.GetPropertiesOptions());
    benchmark::DoNotOptimize(options.GetCompareOptions());
    // Destruction saves: nothing changed, so each value is only checked for presence.
  }
}
BENCHMARK(BM_LoadEveryGroup)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Peer: every value of the key read once through one open key.
void BM_ReadEveryValueDirectly(benchmark::State& state) {
  UsePrivateStore();
  std::vector<std::string> names;
  {
    HKEY key = nullptr;
    platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, app::kRegistryRoot, platform::KEY_READ,
                           &key);
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD size = sizeof name;
      if (platform::RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr) != 0) break;
      names.emplace_back(name);
    }
    platform::RegCloseKey(key);
  }
  for (auto _ : state) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    for (const std::string& name : names) {
      DWORD size = 0;
      benchmark::DoNotOptimize(key.GetData(name.c_str(), &size));
    }
  }
  state.counters["values"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ReadEveryValueDirectly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
