// Batch Rename over PICORA_RENAME_BENCH_COUNT (default 5,000) catalogued files: the tool's
// whole run (every file to a temporary name, then to its new name, each rename through the
// data manager so the catalog row follows) against a shell script of `mv -n` doing the same
// two passes on the same files in the same run; and the wizard's preview of as many rows
// filled (every new name made once). Each run renames the files between two sets of names,
// so every run has the same work. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "batch/rename_tool.h"
#include "batch/rename_wizard.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "support/asset_catalog.h"
#include "support/timed_runs.h"

namespace {

namespace fs = std::filesystem;
#ifndef PICORA_BENCH_ITERATIONS
#define PICORA_BENCH_ITERATIONS 3
#endif

int Count() {
  const char* value = std::getenv("PICORA_RENAME_BENCH_COUNT");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 5000;
}

std::string NameOf(const char* stem, int i) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%05d.jpg", stem, i);
  return name;
}

struct World {
  World() {
    dir = bench::BenchDir("picora-batch-rename");
    folder = fs::path(dir) / "photos";
    fs::create_directories(folder);
    for (int i = 0; i < Count(); ++i) {
      std::ofstream out(folder / NameOf("photo", i), std::ios::binary);
      out << "picture " << i;
    }
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    // Every file gets its catalog row, as a browsed folder's files have.
    for (int i = 0; i < Count(); ++i) {
      DirEntryRefCountPtr item = hub->LookupItem((folder / NameOf("photo", i)).string());
      if (!item || item->GetAssetId(2) <= 0) std::abort();
      items.push_back(std::move(item));
    }
  }
  // The stem the files carry now; each run gives them the other one.
  const char* Current() const { return flip ? "trip" : "photo"; }
  const char* Next() const { return flip ? "photo" : "trip"; }

  // The tool's run over every file.
  bool RunTool() {
    std::list<std::string> changed, created, removed;
    batch::CBatchRename tool(nullptr, &changed, &created, &removed, {});
    tool.Data = hub.get();
    tool.SetItems(&items);
    tool.Template = std::string(Next()) + "_#####";
    tool.NoWarnExtensionChange = true;
    const int code = tool.RenameFiles(nullptr, {});
    if (code != 0) return false;
    flip = !flip;
    return int(changed.size()) == Count() && fs::exists(folder / NameOf(Current(), 0));
  }

  // The same two passes as `mv -n` commands of one shell script, written before timing.
  std::string WriteScript() {
    const fs::path script = fs::path(dir) / "rename.sh";
    std::ofstream out(script);
    out << "cd '" << folder.string() << "' || exit 1\n";
    for (int i = 0; i < Count(); ++i)
      out << "mv -n " << NameOf(Current(), i) << " zav_" << i << ".tmp || exit 1\n";
    for (int i = 0; i < Count(); ++i)
      out << "mv -n zav_" << i << ".tmp " << NameOf(Next(), i) << " || exit 1\n";
    return "sh '" + script.string() + "'";
  }
  // After the script the items are told where their files went, untimed.
  void FollowScript() {
    for (int i = 0; i < Count(); ++i) {
      const std::string oldPath = (folder / NameOf(Current(), i)).string();
      const std::string newPath = (folder / NameOf(Next(), i)).string();
      hub->OnItemRenamed(items[std::size_t(i)], oldPath, NameOf(Next(), i), newPath, nullptr, false,
                         false);
    }
    flip = !flip;
  }

  std::string dir;
  fs::path folder;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  CDirRefTable items;
  bool flip = false;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_BatchRename(benchmark::State& state) {
  World& w = TheWorld();
  bench::TimeRuns(
      state, "tool", [&] { return w.RunTool(); }, [] {});
  state.counters["files"] = Count();
}
BENCHMARK(BM_BatchRename)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PICORA_BENCH_ITERATIONS);

void BM_Peer_ShellMv(benchmark::State& state) {
  World& w = TheWorld();
  std::string command;
  bench::TimeRuns(
      state, "mv",
      [&] {
        const bool ok = std::system(command.c_str()) == 0;
        w.FollowScript();
        return ok;
      },
      [&] { command = w.WriteScript(); });
}
BENCHMARK(BM_Peer_ShellMv)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PICORA_BENCH_ITERATIONS);

// The preview's every row asked for its new name once, as scrolling through it does.
void BM_PreviewFill(benchmark::State& state) {
  World& w = TheWorld();
  std::list<std::string> changed, created, removed;
  batch::CBatchRename tool(nullptr, &changed, &created, &removed, {});
  tool.Data = w.hub.get();
  tool.SetItems(&w.items);
  tool.Template = "Trip_*_#####";
  tool.NameCase = batch::kCaseExtensionUpper;
  std::size_t bytes = 0;
  bench::TimeRuns(
      state, "preview",
      [&] {
        batch::CRenamePreviewModel model(tool, nullptr);
        for (int row = 0; row < model.rowCount(); ++row)
          bytes += std::size_t(model.data(model.index(row, 1), Qt::DisplayRole).toString().size());
        return model.rowCount() == Count();
      },
      [] {});
  benchmark::DoNotOptimize(bytes);
  state.counters["rows"] = Count();
}
BENCHMARK(BM_PreviewFill)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PICORA_BENCH_ITERATIONS);

struct Report {
  Report() { bench::MeanSeconds(); }
  ~Report() {
    auto& s = bench::MeanSeconds();
    if (s.count("tool") && s.count("mv") && s["mv"] > 0)
      std::printf("rename of %d catalogued files, tool / shell mv: %.3f\n", Count(),
                  s["tool"] / s["mv"]);
    if (s.count("preview"))
      std::printf("preview of %d rows filled: %.1f ms\n", Count(), s["preview"] * 1000);
  }
} g_report;

}  // namespace
