// The Search pane's one-word text search over a catalog of PICORA_BENCH_PICTURES (default
// 10,000) catalogued JPEGs, every tenth captioned with the word searched: a real browser window
// (offscreen) whose cataloguing of the folder has ended, the word typed into the quick search
// and Start pressed, timed to the end of the search as the pane hears it (event 20, the browse
// completed, or 33, its last batch, which is what ends a search) with the list filled.
// In the same run: the same request (the one the window broadcast as event 28) handed straight
// to CDBSearch::DoSearch over the same catalog (goal: the window within 1.1x of it), and SQLite
// running LIKE over the same names and captions held in memory. The ratios are printed at the
// end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/view_filter.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/search.h"
#include "filelist/file_list_controller.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "panes/pane_bars.h"
#include "panes/search/search_control_buttons_dlg.h"
#include "panes/search/search_main_wnd.h"
#include "panes/search/search_quick_dlg.h"
#include "properties/property_framework.h"
#include "support/asset_catalog.h"
#include "support/decoder_manager.h"
#include "support/picture_folder.h"
#include "support/timed_runs.h"
#include "ui/controls/combo_box.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::chrono::seconds Limit() {
  const char* value = std::getenv("PICORA_BENCH_LIMIT");
  return std::chrono::seconds(value && std::atoi(value) > 0 ? std::atoi(value) : 600);
}
constexpr const char* kWord = "harbour";
// The Search command of the Edit menu (F3): the Search pane shows.
constexpr UINT kSearchCommand = 2035;

int Count() {
  const char* value = std::getenv("PICORA_BENCH_PICTURES");
  const int count = value ? std::atoi(value) : 0;
  return count > 0 ? count : 10000;
}

// Every tenth picture carries the word; the others a caption without it.
std::string CaptionOf(int i) {
  return i % 10 == 0 ? "Boats in the " + std::string(kWord) + " at dusk"
                     : "Street " + std::to_string(i);
}

const fs::path& Pictures() {
  static const fs::path folder =
      bench::PictureFolder("picora-bench-search-jpegs", Count(), bench::GradientSeed(32, 24), true);
  return folder;
}

bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + Limit();
  while (!done()) {
    if (Clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// Counts the browser's completed browses and last batches, and keeps the last search request it
// broadcast.
class Recorder : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kBrowserEventBrowseCompleted) ++completed;
    if (event->code == kBrowserEventBrowseResults) ++results;
    if (event->code == kBrowserEventSearch)
      if (const CSearchRecord* search = static_cast<BrowserSearchEvent*>(event)->search)
        request = *search;
    return 1;
  }
  std::atomic<int> completed{0}, results{0};
  CSearchRecord request;
};

struct Window {
  Window() {
    Pictures();  // below the system's temporary folder, before the run takes it over
    dir = bench::BenchDir("picora-search");
    foundation::ThreadLib::Init();
    bench::DecoderManager();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    CFolderTree::InstallServices();
    InstallMetadataService();  // the caption's field and the date field the search needs
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    RegisterPropertyPageFramework();  // the Properties pane's pages, as the program has
    if (catalog::DBClientStartup(&handlers) != 1) return;
    catalogFolder = dir + "/catalog/";
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return;
    hub = std::make_unique<DataManager>(catalogFolder);
    options = std::make_unique<app::COptions>(dir + "/options");
    options->GetFileListOptions().Access()->autoRefresh = 0;
    options->GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, options.get(), &colors});
    browser->LoadFrame();
    browser->resize(1600, 1000);
    browser->ShowFirstTime();
    browser->BrowsePath(Pictures().string());
    CFileListController* list = browser->GetFileListController();
    if (!PumpUntil([&] {
          if (list->GetItemCount(false) != Count() || !Idle()) return false;
          for (int i = 0; i < list->GetItemCount(false); ++i)
            if (list->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        })) {
      std::fprintf(stderr, "listed %d of %d, idle %d\n", list->GetItemCount(false), Count(),
                   int(Idle()));
      return;
    }
    // Captions are the catalog's own: set as the Properties pane sets them.
    for (int i = 0; i < list->GetItemCount(false); ++i) {
      const DirEntryRefCountPtr item = list->GetItem(i);
      const std::string name = item->GetName();
      names.push_back(name);
      captions.push_back(CaptionOf(i));
      if (!item->SetCaption(captions.back())) return;
    }
    browser->AddObserver(&recorder);
    browser->SendCommand(kSearchCommand);  // F3
    CSearchBar* bar = browser->GetSearchBar();
    if (!PumpUntil([&] { return bar && bar->isVisible() && bar->GetSearchWnd(); })) {
      std::fprintf(stderr, "the Search pane did not show\n");
      return;
    }
    pane = bar->GetSearchWnd();
    pane->GetQuickDlg()->SetSearchType(0);  // the whole catalog
    pane->GetQuickDlg()->TextBox()->SetWindowText(kWord);
    pane->GetQuickDlg()->NameBox()->SetWindowText({});
    ready = true;
  }

  bool Idle() const {
    return !browser->GetViewFilter()->IsBrowseRunning() &&
           !hub->GetBrowseAndScanManager()->HasActiveJobs();
  }

  // Start to the end the window hears (event 20, or 33: a search's last batch) and the
  // buttons idle again; false when the search never ended or listed other than the tenth.
  bool Search() {
    const int before = recorder.completed + recorder.results;
    QAbstractButton* start =
        pane->GetButtons()->GetDlgItem<QAbstractButton>(CSearchControlButtonsDlg::kStartId);
    start->click();
    if (!PumpUntil([&] {
          return recorder.completed + recorder.results > before && !pane->GetButtons()->IsBusy();
        })) {
      std::fprintf(stderr, "the search did not end\n");
      return false;
    }
    const int listed = browser->GetFileListController()->GetItemCount(false);
    if (listed != (Count() + 9) / 10) std::fprintf(stderr, "the window listed %d\n", listed);
    return listed == (Count() + 9) / 10;
  }

  std::string dir, catalogFolder;
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<app::COptions> options;
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  CSearchMainWnd* pane = nullptr;
  Recorder recorder;
  std::vector<std::string> names, captions;
  bool ready = false;
};

std::unique_ptr<Window>& WindowSlot() {
  static std::unique_ptr<Window> window;
  return window;
}

Window& TheWindow() {
  if (!WindowSlot()) WindowSlot() = std::make_unique<Window>();
  return *WindowSlot();
}

// The window goes before the application: its jobs end, then the catalog client stops.
void CloseWindow() {
  std::unique_ptr<Window>& w = WindowSlot();
  if (!w) return;
  if (w->browser) {
    w->browser->RemoveObserver(&w->recorder);
    w->browser->QuitTotalSizeWorkers();
    if (CBrowseAndScanManager* jobs = w->hub->GetBrowseAndScanManager())
      jobs->CancelAllJobsAndWait();
    w->browser.reset();
  }
  w->hub.reset();
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  w.reset();
}

void BM_SearchPaneStartToBrowseCompleted(benchmark::State& state) {
  Window& w = TheWindow();
  if (!w.ready) {
    state.SkipWithError("the window did not catalogue the pictures or show the Search pane");
    return;
  }
  bench::TimeRuns(
      state, "window", [&] { return w.Search(); }, [&] { PumpUntil([&] { return w.Idle(); }); });
  state.counters["assets"] = Count();
}

// The request the window broadcast, run by CDBSearch on its own connection to the catalog.
void BM_DoSearchOfTheSameRequest(benchmark::State& state) {
  Window& w = TheWindow();
  const CSearchRecord& r = w.recorder.request;
  if (!w.ready || r.searchWords.empty()) {
    state.SkipWithError("the window's search did not run first");
    return;
  }
  catalog::CDBConnectionCore core(nullptr);
  if (core.Connect(w.catalogFolder, catalog::kConnNormal, true) != catalog::kDbOk) {
    state.SkipWithError("the catalog did not open");
    return;
  }
  bench::TimeRuns(state, "DoSearch", [&] {
    catalog::CDBAssetRecList found;
    catalog::CDBSearch search(bench::AssetTable(core));
    int rc = search.Init(
        r.namePatterns.c_str(), nullptr, 0, r.categoryIds.empty() ? nullptr : r.categoryIds.data(),
        int(r.categoryIds.size()), nullptr, 0, 0, r.phrases.empty() ? nullptr : r.phrases.data(),
        int(r.phrases.size()), r.flags, &found, nullptr);
    if (rc == catalog::kDbOk)
      rc = search.InitStringORSearch(r.searchWords.data(), int(r.searchWords.size()),
                                     r.textFieldIds.empty() ? nullptr : r.textFieldIds.data(),
                                     int(r.textFieldIds.size()), r.lookupFieldId);
    if (rc == catalog::kDbOk) rc = search.SetResultFields(nullptr, 0, catalog::kSearchDefaultMask);
    if (rc == catalog::kDbOk) rc = search.DoSearch();
    if (rc != catalog::kDbOk || found.GetCount() != (Count() + 9) / 10)
      std::fprintf(stderr, "DoSearch: %d, %d found\n", rc, int(found.GetCount()));
    return rc == catalog::kDbOk && found.GetCount() == (Count() + 9) / 10;
  });
}

void BM_Peer_SqliteLikeOverNamesAndCaptions(benchmark::State& state) {
  Window& w = TheWindow();
  sqlite3* db = nullptr;
  if (w.names.empty() || sqlite3_open(":memory:", &db) != SQLITE_OK) {
    state.SkipWithError("no names to search");
    return;
  }
  sqlite3_exec(db, "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, caption TEXT); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO asset(name, caption) VALUES(?1, ?2)", -1, &insert, nullptr);
  for (std::size_t i = 0; i < w.names.size(); ++i) {
    sqlite3_bind_text(insert, 1, w.names[i].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, w.captions[i].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, name, caption FROM asset WHERE name LIKE '%' || ?1 || '%' OR "
                     "caption LIKE '%' || ?1 || '%'",
                     -1, &query, nullptr);
  sqlite3_bind_text(query, 1, kWord, -1, SQLITE_STATIC);
  bench::TimeRuns(state, "sqlite", [&] {
    int rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++rows;
    sqlite3_reset(query);
    return rows == (Count() + 9) / 10;
  });
  sqlite3_finalize(query);
  sqlite3_close(db);
}

BENCHMARK(BM_SearchPaneStartToBrowseCompleted)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_DoSearchOfTheSameRequest)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Peer_SqliteLikeOverNamesAndCaptions)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseWindow();
  auto& s = bench::MeanSeconds();
  if (s.count("window") && s.count("DoSearch") && s["DoSearch"] > 0)
    std::printf(
        "\nSearch pane, Start to the end of the search / DoSearch of the same request: %.2fx "
        "(%.1f ms / %.1f ms; goal <= 1.1x)\n",
        s["window"] / s["DoSearch"], s["window"] * 1000, s["DoSearch"] * 1000);
  if (s.count("window") && s.count("sqlite") && s["sqlite"] > 0)
    std::printf("Search pane / SQLite LIKE over names and captions: %.1fx (%.1f ms / %.2f ms)\n",
                s["window"] / s["sqlite"], s["window"] * 1000, s["sqlite"] * 1000);
  if (s.count("DoSearch") && s.count("sqlite") && s["sqlite"] > 0)
    std::printf("DoSearch / SQLite LIKE: %.1fx\n", s["DoSearch"] / s["sqlite"]);
  return 0;
}
