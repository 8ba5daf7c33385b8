// The Create Disc wizard over 5,000 files in 100 folders (8 kB each, items of a hub over a
// real catalog), worked through its pages offscreen onto a libburn pseudo-drive on a file:
// the content tree and its staging ("build": the media page shown until its Next is
// offered), "Image.iso" made from the tree ("image"), and the image burnt at the speed the
// page offers (80x) with the pseudo-drive's own rhythm ("burn"). Beside it in the same run,
// in rounds whose order turns (PICORA_BENCH_ROUNDS, default 3): `xorriso -as mkisofs -J -R`
// over the same folders, and that image burnt by `xorriso -as cdrecord` onto a pseudo-drive
// at the same speed and sync step. The report gives build + image against mkisofs, the burn
// against cdrecord and the whole run against both, by wall clock and CPU time, with the
// machine's load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "disc/recording/image_folder.h"
#include "disc/recording/recorder_devices.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "resources/strings.h"
#include "support/load_average.h"
#include "support/paired_runs.h"

namespace {

namespace fs = std::filesystem;
using disc::CBurnWizardSheet;

constexpr int kFolders = 100;
constexpr int kPerFolder = 50;
constexpr std::size_t kFileBytes = 8192;

int Rounds(int fallback) {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : fallback;
}

void MakeFiles(const fs::path& root) {
  std::string bytes(kFileBytes, '\0');
  for (int f = 0; f < kFolders; ++f) {
    const fs::path folder = root / ("Folder " + std::to_string(f + 1));
    fs::create_directories(folder);
    for (int i = 0; i < kPerFolder; ++i) {
      for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = char((b * 31 + f * 7 + i) & 0xFF);
      const fs::path file = folder / ("IMG_" + std::to_string(10000 + f * kPerFolder + i) + ".jpg");
      FILE* out = std::fopen(file.c_str(), "wb");
      if (!out) std::abort();
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
  }
}

// The window the wizard is opened over: the hub, the settings and the folders as the file
// list's selection.
class BenchBrowser : public IBrowser {
 public:
  DataManager* GetDataManager() override { return hub; }
  app::COptions* GetOptions() override { return options; }
  void GetSelection(int source, CDirRefTable& items, bool) override {
    if (source == kSelectionFileList) items.insert(items.end(), folders.begin(), folders.end());
  }
  void GetSelectionCount(int source, int& count) override {
    count = source == kSelectionFileList ? int(folders.size()) : 0;
  }
  DataManager* hub = nullptr;
  app::COptions* options = nullptr;
  CDirRefTable folders;
};

struct Phases {
  double build = 0, image = 0, burn = 0;
  bool ok = false;
};

bool NextEnabled(CBurnWizardSheet& s) {
  QPushButton* b = s.GetButton(ui::ID_WIZNEXT);
  return b && b->isVisible() && b->isEnabled();
}

UINT PageId(CBurnWizardSheet& s) {
  ui::PropertyPage* page = s.GetActivePage();
  return page ? page->GetTemplate().id : 0;
}

// One wizard run, pages worked from a timer inside its modal loop.
Phases RunWizard(BenchBrowser& browser) {
  Phases phases;
  QElapsedTimer clock;
  qint64 mark = 0;
  int step = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    CBurnWizardSheet* s = CBurnWizardSheet::Running();
    if (!s) return;
    const UINT page = PageId(*s);
    switch (step) {
      case 0:  // welcome
        if (page == disc::IDD_BURN_WELCOME && NextEnabled(*s)) {
          s->GetButton(ui::ID_WIZNEXT)->click();
          ++step;
        }
        break;
      case 1:  // options: the folders kept
        if (page == disc::IDD_BURN_OPTIONS) {
          s->TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck, 1);
          clock.start();
          s->GetButton(ui::ID_WIZNEXT)->click();
          ++step;
        }
        break;
      case 2:  // media: built once Next is offered
        if (page == disc::IDD_BURN_MEDIA && NextEnabled(*s)) {
          phases.build = double(clock.nsecsElapsed()) * 1e-9;
          s->GetButton(ui::ID_WIZNEXT)->click();
          ++step;
        }
        break;
      case 3:  // summary
        if (page == disc::IDD_BURN_SUMMARY && NextEnabled(*s)) {
          mark = clock.nsecsElapsed();
          s->GetButton(ui::ID_WIZNEXT)->click();
          ++step;
        }
        break;
      case 4:  // the image made: the burn starts
        if (s->ProgressPage().progressLabel == resources::LoadString(791)) {
          phases.image = double(clock.nsecsElapsed() - mark) * 1e-9;
          mark = clock.nsecsElapsed();
          ++step;
        }
        break;
      case 5:  // recorded
        if (page == disc::IDD_BURN_FINISH) {
          phases.burn = double(clock.nsecsElapsed() - mark) * 1e-9;
          phases.ok = s->FinishPage().result == 0;
          s->GetButton(ui::ID_WIZFINISH)->click();
          ++step;
        }
        break;
      default:
        break;
    }
  });
  timer.start();
  {
    CBurnWizardSheet sheet("Create Disc Wizard", &browser, true, false);
    sheet.Run();
  }
  timer.stop();
  return phases;
}

void BM_WizardAgainstXorriso(benchmark::State& state) {
  foundation::ThreadLib::Init();
  FileTypeRegistry::InstallServices();
  CCategoryManager::InstallServices();
  CFolderTree::InstallServices();
  InstallMetadataService();
  RegisterBrowseAndScanServices();
  FolderFactory::Init();
  const fs::path work = disc::MakeImageFolder();
  const fs::path files = work / "files";
  MakeFiles(files);
  CDBNotificationHandlers handlers;
  if (catalog::DBClientStartup(&handlers) != 1) std::abort();
  const std::string catalogFolder = (work / "catalog").string() + "/";
  fs::create_directories(catalogFolder);
  {
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
  }
  auto hub = std::make_unique<DataManager>(catalogFolder);
  FolderFactory::LoadCatalogIds(hub.get());
  app::COptions options("Software\\PicoraBench\\DiscWizard");
  options.GetCategoryTreeOptions().Access()->burnImageLocation = (work / "staging").string();
  BenchBrowser browser;
  browser.hub = hub.get();
  browser.options = &options;
  std::vector<std::string> mkisofs{"/usr/bin/xorriso",
                                   "-as",
                                   "mkisofs",
                                   "-quiet",
                                   "-J",
                                   "-R",
                                   "-V",
                                   "Pictures",
                                   "-graft-points",
                                   "-o",
                                   (work / "peer.iso").string()};
  for (int f = 0; f < kFolders; ++f) {
    const fs::path folder = files / ("Folder " + std::to_string(f + 1));
    browser.folders.push_back(hub->GetItem(folder.string()));
    mkisofs.push_back(folder.filename().string() + "=" + folder.string());
  }
  const std::vector<std::string> cdrecord{"/usr/bin/xorriso",
                                          "-as",
                                          "cdrecord",
                                          "-dao",
                                          "speed=80c",  // CD speed factors, as the page offers them
                                          "stdio_sync=64k",
                                          "dev=stdio:" + (work / "peer-disc.iso").string(),
                                          (work / "peer.iso").string()};
  const fs::path discFile = work / "disc.iso";
  disc::SetRecorderScanner([&] {
    return std::vector<disc::RecorderAddress>{{"stdio:" + discFile.string(), "Disc", 0}};
  });
  Phases last;
  double madeAt = 0, burntAt = 0;  // the peer's two steps of its last run
  std::vector<double> ourImage, ourBurn, peerImage, peerBurn;
  bench::PairedRuns runs({
      {"wizard", [&] { fs::remove(discFile); },
       [&] {
         return bench::TimeInProcess([&] {
           last = RunWizard(browser);
           return last.ok;
         });
       }},
      {"xorriso",
       [&] {
         fs::remove(work / "peer.iso");
         fs::remove(work / "peer-disc.iso");
       },
       [&] {
         const bench::Timing a = bench::TimeChild(mkisofs);
         const bench::Timing b = bench::TimeChild(cdrecord);
         if (a.seconds < 0 || b.seconds < 0) return bench::Timing{};
         madeAt = a.seconds;
         burntAt = b.seconds;
         return bench::Timing{a.seconds + b.seconds, a.cpu + b.cpu, a.user + b.user};
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      break;
    }
    std::printf(
        "    wizard: build %.2f s, image %.2f s, burn %.2f s; xorriso: mkisofs %.2f s, "
        "cdrecord %.2f s\n",
        last.build, last.image, last.burn, madeAt, burntAt);
    ourImage.push_back(last.build + last.image);
    ourBurn.push_back(last.burn);
    peerImage.push_back(madeAt);
    peerBurn.push_back(burntAt);
    state.SetIterationTime(runs.Of("wizard").back().seconds);
  }
  runs.Report("Create Disc of 5,000 files in 100 folders / xorriso mkisofs + cdrecord", "wizard",
              "xorriso", "<= 1.3x");
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0.0 : sum / double(v.size());
  };
  if (!ourImage.empty()) {
    std::printf("  tree, staging and image / mkisofs: %.2fx (goal <= 1.3x)\n",
                mean(ourImage) / std::max(1e-9, mean(peerImage)));
    std::printf("  burn / cdrecord at 80x, sync every 64 kB: %.2fx\n",
                mean(ourBurn) / std::max(1e-9, mean(peerBurn)));
  }
  std::printf("  load %.1f\n", bench::LoadAverage());
  disc::SetRecorderScanner({});
  hub.reset();
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  FolderFactory::Exit();
  fs::remove_all(work);
}
BENCHMARK(BM_WizardAgainstXorriso)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(3));

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The settings the wizard stores go to a registry of the run's own.
  const fs::path config =
      fs::temp_directory_path() / ("picora-bench-disc-" + std::to_string(::getpid()));
  fs::create_directories(config);
  setenv("PICORA_CONFIG_DIR", config.c_str(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(config);
  return 0;
}
