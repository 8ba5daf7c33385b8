// Opening a folder of PICORA_BENCH_FOLDERS (default 5,000) sub-folders in the folder tree: a
// CFolderTreeCtrl over the hub's folder model (its worker lists the folder, the window inserts
// the rows), timed from the click on the button until the folder is open with every child row
// in the view. The window thread must stay responsive: a 10 ms timer runs meanwhile and its
// lateness (p99) is reported. The disk cache is warm (the folder is listed once first).
// Peer in the same run: QFileSystemModel (its own gatherer thread) under a QTreeView opening
// the same folder. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "model/folder_tree_source.h"
#include "support/asset_catalog.h"
#include "support/pump_events.h"
#include "trees/folder_tree_ctrl.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(60);
#ifndef PICORA_BENCH_ITERATIONS
#define PICORA_BENCH_ITERATIONS 5
#endif

int Count() {
  const char* value = std::getenv("PICORA_BENCH_FOLDERS");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 5000;
}

struct World {
  World() {
    dir = bench::BenchDir("picora-trees-expand");
    parent = fs::path(dir) / "tree";
    for (int i = 0; i < Count(); ++i)
      fs::create_directories(Big() / ("folder " + std::to_string(i)));
    // Warm: the folder listed once before anything is timed.
    for (const auto& entry : fs::directory_iterator(Big())) (void)entry.is_directory();
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    const std::string catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    hub = std::make_unique<DataManager>(catalogFolder);
  }
  fs::path Big() const { return parent / "big"; }
  std::string dir;
  fs::path parent;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
};

World& TheWorld() {
  static World* const world = new World;
  return *world;
}

// The window thread's 10 ms timer: how late each tick came.
struct Lateness {
  Lateness() {
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      if (last >= 0) late.push_back(std::max<double>(0, (now - last) / 1e6 - 10.0));
      last = now;
    });
    clock.start();
    timer.start(10);
  }
  double P99() {
    if (late.empty()) return 0;
    std::sort(late.begin(), late.end());
    return late[std::min(late.size() - 1, size_t(late.size() * 0.99))];
  }
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = -1;
  std::vector<double> late;
};

bool PumpUntil(const std::function<bool()>& done) {
  return bench::PumpUntil(done, kLimit);
}

std::map<std::string, double> g_seconds;

// One side's runs: each opens the folder (`open`), then waits until `opened` holds, the last
// row is scrolled to (`showLast`) and painted. False once a run failed (the state says why).
struct Runs {
  bool Open(benchmark::State& state, const std::function<void()>& open,
            const std::function<bool()>& opened, const std::function<void()>& showLast) {
    Lateness lateness;
    const auto start = Clock::now();
    open();
    const bool ok = PumpUntil(opened);
    if (ok) showLast();
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the folder did not open within the time limit");
      return false;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    p99 = std::max(p99, lateness.P99());
    ++count;
    return true;
  }
  void Report(benchmark::State& state, const char* key) const {
    if (count == 0) return;
    g_seconds[key] = total / count;
    state.counters["open_ms"] = 1000 * total / count;
    state.counters["timer_late_p99_ms"] = p99;
  }
  double total = 0, p99 = 0;
  int count = 0;
};

void BM_FolderTreeOpens5000(benchmark::State& state) {
  World& w = TheWorld();
  Runs runs;
  for (auto _ : state) {
    HubFolderSource source(w.hub.get());
    CFolderTree model(w.hub->GetItem(w.parent.string()), source, {false, true, false});
    QWidget pane;
    auto* tree = new CFolderTreeCtrl(nullptr, &model, nullptr, &pane);
    model.SetNotifyWindow(tree->GetSafeHwnd());
    tree->Create(&pane, 1, ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT);
    tree->setGeometry(0, 0, 300, 600);
    pane.resize(300, 600);
    pane.show();
    if (!PumpUntil([&] { return tree->topLevelItemCount() == 1 && tree->GetBusyCount() == 0; })) {
      state.SkipWithError("the top folder did not show");
      return;
    }
    ui::HTREEITEM big = tree->topLevelItem(0);
    if (!runs.Open(
            state, [&] { tree->Expand(big, ui::TVE_EXPAND); },
            [&] { return big->isExpanded() && big->childCount() == Count(); },
            [&] { tree->scrollToItem(big->child(big->childCount() - 1)); }))
      return;
  }
  runs.Report(state, "tree");
}
BENCHMARK(BM_FolderTreeOpens5000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PICORA_BENCH_ITERATIONS);

void BM_Peer_QFileSystemModelOpens5000(benchmark::State& state) {
  World& w = TheWorld();
  Runs runs;
  for (auto _ : state) {
    QFileSystemModel model;
    model.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    const QModelIndex top = model.setRootPath(QString::fromStdString(w.parent.string()));
    view.setRootIndex(top);
    view.resize(300, 600);
    view.show();
    if (!PumpUntil([&] { return model.rowCount(top) == 1; })) {
      state.SkipWithError("the top folder did not show");
      return;
    }
    const QModelIndex big = model.index(QString::fromStdString(w.Big().string()));
    if (!runs.Open(
            state, [&] { view.expand(big); },
            [&] {
              if (model.canFetchMore(big)) model.fetchMore(big);
              return view.isExpanded(big) && model.rowCount(big) == Count();
            },
            [&] { view.scrollTo(model.index(model.rowCount(big) - 1, 0, big)); }))
      return;
  }
  runs.Report(state, "peer");
}
BENCHMARK(BM_Peer_QFileSystemModelOpens5000)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PICORA_BENCH_ITERATIONS);

// The ratio, once both have run.
struct Report {
  ~Report() {
    if (g_seconds.count("tree") && g_seconds.count("peer") && g_seconds["peer"] > 0)
      std::printf("folder tree / QFileSystemModel opening %d folders: %.2f\n", Count(),
                  g_seconds["tree"] / g_seconds["peer"]);
  }
} g_report;

}  // namespace
