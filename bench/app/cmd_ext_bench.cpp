// Running a plug-in command on 10,000 selected plain files, as the browser does from its
// menu: the host's preparation (a real-file path per item, the item records, the transfer
// window pumped between items) and the call into a test command plug-in that returns at once.
// The peer is the same call with the records made beforehand, so the difference is what the
// host adds; the goal is under 0.5 s for the whole command.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/extensions/cmd_ext_table.h"
#include "plugins/command_invocation.h"
#include "plugins/plugin_manager.h"

namespace {

namespace fs = std::filesystem;
constexpr int kItems = 10000;

class PlainFile : public CDirEntry {
 public:
  explicit PlainFile(std::string path) : CDirEntry(path, nullptr) {}
  bool IsFile(bool) override { return true; }
  bool IsImage() override { return true; }
};

struct Setup {
  Setup() {
    const fs::path dir = fs::temp_directory_path() / "picora-cmdext-bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "apl");
    fs::create_directories(dir / "app");
    setenv("PICORA_CONFIG_DIR", dir.c_str(), 1);
    std::error_code ec;  // without the tests' plug-ins nothing registers
    fs::copy_file(fs::path(PICORA_BENCH_HOST_PLUGIN_DIR) / "cx_host1.apl",
                  dir / "apl" / "CX_Bench.apl", ec);
    store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", (dir / "apl").string());
    manager = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord record;
    record.applicationFolder = (dir / "app").string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(plugins::kCommand);
    table = std::make_unique<app::CCmdExtTable>(manager.get());
    table->Load();
    for (int i = 0; i < kItems; ++i)
      items.push_back(std::make_shared<PlainFile>("/home/user/Pictures/2026/holiday/IMG_" +
                                                  std::to_string(10000 + i) + ".JPG"));
  }
  plugins::MemorySettingsStore store;
  std::unique_ptr<plugins::PlugInManager> manager;
  std::unique_ptr<app::CCmdExtTable> table;
  CDirRefTable items;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void RunCommandOnSelection(benchmark::State& state) {
  Setup& s = Shared();
  if (s.table->GetCount() != 1) {
    state.SkipWithError("the test command plug-in did not register (build the tests)");
    return;
  }
  QWidget owner;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.table->RunCommand(&owner, s.items, app::CMDEXT_START, nullptr));
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(RunCommandOnSelection)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The peer: the plug-in call alone, the records ready.
void InvokeWithRecordsReady(benchmark::State& state) {
  Setup& s = Shared();
  if (s.table->GetCount() != 1) {
    state.SkipWithError("the test command plug-in did not register (build the tests)");
    return;
  }
  std::vector<plugins::CommandItem> records;
  for (const DirEntryRefCountPtr& item : s.items)
    records.push_back({CXP_ITEM_FILE | CXP_ITEM_IMAGE, item->GetPath(), 0});
  const app::CCmdExtInfo& entry = s.table->GetAt(0);
  QWidget owner;
  for (auto _ : state) {
    uint32_t bits = 0;
    benchmark::DoNotOptimize(plugins::InvokePlugInCommand(entry.plugIn, 0, records, &owner,
                                                          CXP_HostCallbacksS{}, &bits));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(InvokeWithRecordsReady)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
