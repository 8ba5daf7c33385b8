// The catalog page's worker gathering the seven fields (caption, date, author, rating, notes,
// keywords, categories) of 1,000 selected catalogued pictures and posting them to a window,
// against the sqlite3 command reading the same seven columns of 1,000 rows of an indexed table
// in the same run (target: at most 5x). While it gathers, the window thread keeps handling
// events: the longest it is held by one turn of its loop is printed (target: at most 16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "properties/catalog_page_worker.h"
#include "support/asset_catalog.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSelected = 1000;

// Collects the worker's posts as the catalog page does.
class Receiver : public ui::Wnd {
 public:
  // The test relies on the seven field messages having consecutive numbers from caption to
  // categories. Posts are delivered while the window thread handles events, the same thread that
  // reads the count, so received needs no lock. A post that Take turns down is swallowed but not
  // counted.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg >= WM_PROPS_CAPTION && msg <= WM_PROPS_CATEGORIES) {
      if (worker && worker->Take(wParam)) ++received;
      return 0;
    }
    return ui::Wnd::WindowProc(msg, wParam, lParam);
  }
  CPropsDatabaseRequestManager* worker = nullptr;
  int received = 0;
};

// Sets up the services, an own catalog, the hub and the running worker, in that order, since each
// step builds on those before it. A failure of the client or the catalog aborts, as nothing could
// be measured without them.
struct WorkerWorld {
  WorkerWorld() {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    InstallMetadataService();
    const std::string dir = bench::BenchDir("picora-catalog-worker");
    if (catalog::DBClientStartup(&handlers) != 1) abort();
    const std::string catalogFolder = dir + "/catalog/";
    fs::create_directories(catalogFolder);
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) abort();
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    const fs::path photos =
        bench::PictureFolder("picora-catalog-worker", kSelected, bench::GradientSeed(64, 48), true);
    // Catalogued with every field set beforehand: the benchmark measures the gathering.
    for (int i = 0; i < kSelected; ++i) {
      DirEntryRefCountPtr item = hub->GetItem((photos / bench::PictureName(i)).string());
      // A picture without a catalog id is left out of paths. The list is then shorter than
      // kSelected, and the benchmark reports that instead of timing a smaller selection.
      if (!item || item->GetAssetId(2) <= 0) continue;
      // Ratings run from 0 to 5, captions repeat after 3 pictures and the second keyword after 10,
      // so the selection has both shared and differing values. Picture 13 gets rating 1, "caption
      // 1" and "k3".
      item->SetRating(i % 6, 1);
      item->SetCaption("caption " + std::to_string(i % 3), 1);
      item->SetAuthor("author", 1);
      item->SetNotes("notes of picture " + std::to_string(i), 1);
      // FILETIME counts units of 100 ns, so 10,000,000 of them put each picture one second after
      // the last.
      FILETIME time = FILETIME::From(132000000000000000ULL + std::uint64_t(i) * 10000000ULL);
      item->SetDatabaseTime(time);
      item->SetKeywords({"sea", "k" + std::to_string(i % 10)});
      paths.push_back((photos / bench::PictureName(i)).string());
    }
    worker = std::make_unique<CPropsDatabaseRequestManager>(hub.get());
    // Set before Start, so that no post can arrive while the receiver still has a null worker and
    // would ignore it.
    receiver.worker = worker.get();
    worker->Start(receiver.GetSafeHwnd());
  }
  // The worker holds a pointer to the hub, so it is stopped and freed first. The hub goes next,
  // while the catalog client is still up, and the client is shut down last. The handlers given to
  // the client are a member and outlive this body.
  ~WorkerWorld() {
    worker->Stop();
    worker.reset();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::vector<std::string> paths;
  Receiver receiver;
  std::unique_ptr<CPropsDatabaseRequestManager> worker;
  // The longest turn over all the runs, not reset between them.
  double longestTurnMs = 0;
};

void BM_GatherSevenFields(benchmark::State& state) {
  // Static, so that the costly catalog is built once even if the benchmark function is entered
  // again.
  static WorkerWorld world;
  if (world.paths.size() != std::size_t(kSelected)) return state.SkipWithError("not catalogued");
  // Carries the selection from the preparing lambda to the timed one. Submit takes the table by
  // move, so each run needs a newly filled one.
  std::unique_ptr<CDirRefTable> items;
  bench::TimeRuns(
      state, "gather",
      [&] {
        world.receiver.received = 0;
        world.worker->Submit(std::move(items));
        // A post that never comes ends the run as failed after a minute instead of hanging the
        // benchmark.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (world.receiver.received < 7 && Clock::now() < deadline) {
          const auto start = Clock::now();
          // Without a wait flag this returns at once when nothing is pending. The loop therefore
          // polls, and a turn's time is spent handling events, not sleeping until one comes.
          QApplication::processEvents(QEventLoop::AllEvents);
          const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          world.longestTurnMs = std::max(world.longestTurnMs, ms);
        }
        return world.receiver.received == 7;
      },
      [&] {
        items = std::make_unique<CDirRefTable>();
        for (const std::string& path : world.paths) items->push_back(world.hub->GetItem(path));
      });
  state.counters["longest_turn_ms"] = world.longestTurnMs;
}
BENCHMARK(BM_GatherSevenFields)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_Sqlite3Peer(benchmark::State& state) {
  const std::string dir = bench::BenchDir("picora-catalog-worker");
  const std::string make = dir + "/make.sql", read = dir + "/read.sql", database = dir + "/peer.db";
  {
    std::ofstream out(make);
    // The drop lets the script run again on a database that already has the table. All the rows go
    // into one transaction, which spares sqlite a commit for each insert.
    out << "DROP TABLE IF EXISTS asset;\n"
           "CREATE TABLE asset(id INTEGER PRIMARY KEY, caption TEXT, date INTEGER, author TEXT,"
           " rating INTEGER, notes TEXT, keywords TEXT, categories TEXT);\n"
           "CREATE INDEX by_caption ON asset(caption);\nBEGIN;\n";
    // The rows repeat the pictures' pattern of captions, ratings, notes and keywords, so both
    // sides read similar text. Ids start at 1: picture 0 is row 1.
    for (int i = 0; i < kSelected; ++i)
      out << "INSERT INTO asset VALUES(" << (i + 1) << ", 'caption " << i % 3 << "', "
          << 132000000000000000LL + i << ", 'author', " << i % 6 << ", 'notes of picture " << i
          << "', 'sea,k" << i % 10 << "', '');\n";
    out << "COMMIT;\n";
  }
  {
    // One indexed look-up per selected item, as the catalog answers per item.
    std::ofstream out(read);
    for (int i = 0; i < kSelected; ++i)
      out << "SELECT caption, date, author, rating, notes, keywords, categories FROM asset WHERE "
             "id = "
          << (i + 1) << ";\n";
  }
  if (std::system(("sqlite3 '" + database + "' < '" + make + "'").c_str()) != 0)
    return state.SkipWithError("sqlite3 failed");
  // The rows are thrown away, so no terminal output is timed; the start of the sqlite3 process is.
  const std::string command = "sqlite3 '" + database + "' < '" + read + "' > /dev/null";
  bench::TimeRuns(state, "sqlite3", [&] { return std::system(command.c_str()) == 0; });
}
BENCHMARK(BM_Sqlite3Peer)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The global object's destructor prints when the program ends, after the benchmarks. If a filter
// left one of the two out, there is no ratio and nothing is printed.
struct Report {
  ~Report() {
    const auto& s = bench::MeanSeconds();
    if (s.contains("gather") && s.contains("sqlite3") && s.at("sqlite3") > 0)
      std::printf(
          "gather 7 fields of %d items: %.1f ms, sqlite3 %.1f ms, ratio %.2f (target <= 5)\n",
          kSelected, s.at("gather") * 1e3, s.at("sqlite3") * 1e3, s.at("gather") / s.at("sqlite3"));
  }
} report;

}  // namespace
