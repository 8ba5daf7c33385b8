// The layouts' heavy work against the tools a user would reach for, in the same run:
// - the HTML album of 500 camera-sized JPEGs (1600 x 1200): the Create Disc wizard worked
//   offscreen until its media page offers Next, so the build made the content tree, the
//   reduced copies at the slide-show page's 640 x 480 and the 100 x 100 thumbnails; beside
//   ImageMagick making the same two sets of the same files (`mogrify -thumbnail 100x100` and
//   `mogrify -resize 640x480`, the batch form of `convert`, one process per set);
// - one minute of 720p video (H.264 and AAC in a QuickTime file) converted to "mpeg"
//   (MPEG-2 video at 1500 kbit/s with a picture group of 12, MPEG audio layer 2 at 192 kbit/s,
//   in a program stream) by TranscodeMedia, beside `ffmpeg -c:v mpeg2video -c:a mp2` with the
//   same settings, both decoding and encoding on one thread.
// Rounds whose order turns (PICORA_BENCH_ROUNDS, default 2); the report gives the ratios by
// wall clock and whole-process CPU time, with the machine's load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "disc/transcode/media_transcoder.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "support/decoder_manager.h"
#include "support/load_average.h"
#include "support/paired_runs.h"

namespace {

namespace fs = std::filesystem;
using disc::CBurnWizardSheet;

// Both MakePictures and the file lists handed to mogrify run over this count, so the two sides
// work on the same names, IMG_1000.jpg to IMG_1499.jpg. The report's title spells the number out
// as text and has to follow a change here.
constexpr int kPictures = 500;

// Unset, non-numeric, zero and negative values all end in the fallback, since atoi gives 0 for
// text it cannot read: "abc" with a fallback of 2 gives 2. The BENCHMARK registrations call this
// during static initialisation, so the variable has to be in the environment before the process
// starts.
int Rounds(int fallback) {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : fallback;
}

// For set-up steps whose time is of no interest: a negative time is taken as the sign of a failed
// child, anything else as success.
bool Run(const std::vector<std::string>& argv) {
  return bench::TimeChild(argv).seconds >= 0;
}

// The pictures: one camera-sized photograph-like JPEG, copied with bytes of its own after
// its end so that every file is a file of its own.
void MakePictures(const fs::path& folder) {
  fs::create_directories(folder);
  // Kept beside the picture folder and not in it, because the whole folder is what the wizard gets
  // as its selection, and the base would otherwise become one more picture on the album's side
  // alone.
  const fs::path base = folder.parent_path() / "base.jpg";
  // The fixed seed makes the random plasma repeatable, so separate runs of the benchmark compress
  // the same kind of content.
  if (!Run({"/usr/bin/convert", "-size", "1600x1200", "-seed", "7", "plasma:fractal", "-blur",
            "0x1", "-quality", "90", base.string()}))
    std::abort();
  std::FILE* in = std::fopen(base.c_str(), "rb");
  if (!in) std::abort();
  std::vector<char> bytes;
  char buffer[65536];
  // Only the n bytes just read are appended, so a short last block brings no stale buffer content
  // along; a count of 0 ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(in);
  for (int i = 0; i < kPictures; ++i) {
    // Starting at 1000 keeps every number four digits wide, so sorting by name and by number give
    // the same order.
    const fs::path file = folder / ("IMG_" + std::to_string(1000 + i) + ".jpg");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Eight digits in every file, "00000007" for i = 7: the files have equal length and differ
    // only in these last bytes.
    std::fprintf(out, "%08d", i);
    std::fclose(out);
  }
}

// Answers the wizard's questions about the application around it. The hub and options pointers are
// borrowed and must be set before the sheet is made and outlive it; folder is the one item
// reported as selected.
class BenchBrowser : public IBrowser {
 public:
  DataManager* GetDataManager() override { return hub; }
  app::COptions* GetOptions() override { return options; }
  void GetSelection(int source, CDirRefTable& items, bool) override {
    // Must agree with GetSelectionCount: one item for the file list, and for any other source
    // nothing is appended and the count is 0.
    if (source == kSelectionFileList) items.push_back(folder);
  }
  void GetSelectionCount(int source, int& count) override {
    count = source == kSelectionFileList ? 1 : 0;
  }
  DataManager* hub = nullptr;
  app::COptions* options = nullptr;
  DirEntryRefCountPtr folder;
};

bool NextEnabled(CBurnWizardSheet& s) {
  QPushButton* b = s.GetButton(ui::ID_WIZNEXT);
  return b && b->isVisible() && b->isEnabled();
}

UINT PageId(CBurnWizardSheet& s) {
  ui::PropertyPage* page = s.GetActivePage();
  return page ? page->GetTemplate().id : 0;
}

// The wizard worked until its media page offers Next (the album built), then cancelled.
bool BuildAlbum(BenchBrowser& browser) {
  bool built = false;
  // Counts the pages already dealt with. The timer may tick several times while one page stays up,
  // and the counter makes sure each page is acted on once and in order.
  int step = 0;
  QTimer timer;
  // The state is polled, so a finished build is noticed up to about 5 ms late, and that delay is
  // part of the measured time.
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    CBurnWizardSheet* s = CBurnWizardSheet::Running();
    // Ticks may come while no sheet is running; they leave the step as it is.
    if (!s) return;
    const UINT page = PageId(*s);
    if (step == 0 && page == disc::IDD_BURN_WELCOME && NextEnabled(*s)) {
      s->GetButton(ui::ID_WIZNEXT)->click();
      ++step;
    } else if (step == 1 && page == disc::IDD_BURN_OPTIONS) {
      // The boxes are set before the click on Next, so that the page is left with the album chosen
      // and the catalog not.
      s->TabPage().typePage.CheckDlgButton(disc::CBurnSelTypePage::kAlbumCheck, 1);
      s->TabPage().typePage.CheckDlgButton(disc::CBurnSelTypePage::kCatalogCheck, 0);
      s->GetButton(ui::ID_WIZNEXT)->click();
      ++step;
    } else if (step == 2 && page == disc::IDD_BURN_SLIDESHOW && NextEnabled(*s)) {
      // Nothing is changed on this page, so the reduced copies get the size it offers by default;
      // the peer's 640x480 has to match that.
      s->GetButton(ui::ID_WIZNEXT)->click();
      ++step;
    } else if (step == 3 && page == disc::IDD_BURN_MEDIA &&
               (NextEnabled(*s) ||
                (s->RunningWorkers() == 0 && s->GetBuildError() != CBurnWizardSheet::kBuildOk))) {
      // Built, or failed: a failed build ends the run as a failure.
      built = s->GetBuildError() == CBurnWizardSheet::kBuildOk;
      // The result was stored just above, before the sheet is told to close. With step then at 4
      // no branch matches any more, so later ticks do nothing.
      s->PressButton(ui::PSBTN_CANCEL);
      ++step;
    }
  });
  timer.start();
  {
    // The timer's handler drives the sheet from inside Run, so the timer has to be started first.
    // If the wizard ends before the media page reports a good build, built is still false and the
    // round counts as failed.
    CBurnWizardSheet sheet("Create Disc Wizard", &browser, true, false);
    sheet.Run();
  }
  timer.stop();
  return built;
}

// Brings up the services, the catalog client and the hub in the order they depend on each other,
// and takes them down in reverse. Everything that uses the hub has to live inside this object's
// lifetime.
struct Catalog {
  Catalog(const fs::path& work) {
    foundation::ThreadLib::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    CFolderTree::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    FolderFactory::Init();
    // The client is given the address of a member, so the handlers must stay in place until the
    // shutdown in the destructor.
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    const std::string folder = (work / "catalog").string() + "/";
    fs::create_directories(folder);
    {
      // The inner block ends the database object's life before the DataManager is opened on the
      // same folder.
      catalog::CLocalDatabase db(folder);
      if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    }
    hub = std::make_unique<DataManager>(folder);
    FolderFactory::LoadCatalogIds(hub.get());
  }
  ~Catalog() {
    // The hub goes first, while the client it was opened over is still running.
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
    FolderFactory::Exit();
  }
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
};

void BM_AlbumAgainstImageMagick(benchmark::State& state) {
  // The album decodes and writes its pictures through the bundled image plug-in.
  bench::DecoderManager().RegisterPlugIns(PI_KIND_ENCODER);
  const fs::path work = disc::MakeImageFolder();
  const fs::path pictures = work / "pictures" / "Trip";
  MakePictures(pictures);
  Catalog catalog(work);
  app::COptions options("Software\\PicoraBench\\DiscAlbum");
  // Staging goes below the work folder, so the removal at the end takes it along.
  options.GetCategoryTreeOptions().Access()->burnImageLocation = (work / "staging").string();
  // Declared after the catalog and therefore destroyed before it: the reference held in folder is
  // released while the hub still exists.
  BenchBrowser browser;
  browser.hub = catalog.hub.get();
  browser.options = &options;
  browser.folder = catalog.hub->GetItem(pictures.string());
  const fs::path discFile = work / "disc.iso";
  // Offers the wizard one recorder backed by a plain file, so no drive is needed. The lambda
  // refers to the local discFile, which is why the scanner is replaced again before this function
  // returns.
  disc::SetRecorderScanner([&] {
    return std::vector<disc::RecorderAddress>{{"stdio:" + discFile.string(), "Disc", 0}};
  });
  // Two folders, because mogrify -path keeps the file names and the second set would otherwise
  // overwrite the first.
  const fs::path thumbs = work / "peer-thumbs", reduced = work / "peer-reduced";
  std::vector<std::string> thumbnail{"/usr/bin/mogrify", "-path", thumbs.string(), "-thumbnail",
                                     "100x100"};
  std::vector<std::string> resize{"/usr/bin/mogrify", "-path", reduced.string(), "-resize",
                                  "640x480"};
  for (int i = 0; i < kPictures; ++i) {
    const std::string file = (pictures / ("IMG_" + std::to_string(1000 + i) + ".jpg")).string();
    thumbnail.push_back(file);
    resize.push_back(file);
  }
  bench::PairedRuns runs({
      {"album", [] {}, [&] { return bench::TimeInProcess([&] { return BuildAlbum(browser); }); }},
      {"imagemagick",
       [&] {
         fs::remove_all(thumbs);
         fs::remove_all(reduced);
         fs::create_directories(thumbs);
         fs::create_directories(reduced);
       },
       [&] {
         const bench::Timing a = bench::TimeChild(thumbnail);
         const bench::Timing b = bench::TimeChild(resize);
         // Checked before adding, since a sum could hide a failure: -1 and 3 seconds would add up
         // to a plausible 2.
         if (a.seconds < 0 || b.seconds < 0) return bench::Timing{};
         return bench::Timing{a.seconds + b.seconds, a.cpu + b.cpu, a.user + b.user};
       }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      // Leaves the loop instead of the function, so the scanner is still reset and the work folder
      // removed.
      break;
    }
    // The library's own table shows the album side only; the comparison with the peer comes from
    // Report.
    state.SetIterationTime(runs.Of("album").back().seconds);
  }
  runs.Report("HTML album of 500 JPEGs (reduced copies and thumbnails) / ImageMagick", "album",
              "imagemagick", "<= 1.0x");
  std::printf("  load %.1f\n", bench::LoadAverage());
  disc::SetRecorderScanner({});
  fs::remove_all(work);
}
BENCHMARK(BM_AlbumAgainstImageMagick)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(2));

void BM_MpegAgainstFfmpeg(benchmark::State& state) {
  const fs::path work = disc::MakeImageFolder();
  const fs::path source = work / "clip.mov";
  // Made once, outside the timed runs: 60 s at 30 frames per second are 1800 frames. The sound is
  // at 48000 Hz and both sides write 44100, so both have to resample.
  if (!Run({"/usr/bin/ffmpeg",
            "-v",
            "error",
            "-f",
            "lavfi",
            "-i",
            "testsrc2=s=1280x720:r=30:d=60",
            "-f",
            "lavfi",
            "-i",
            "sine=f=440:d=60:r=48000",
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-shortest",
            "-y",
            source.string()}))
    std::abort();
  const fs::path ours = work / "ours.mpg", peer = work / "peer.mpg";
  // These values mirror the ffmpeg arguments below; a change to one side needs the same change on
  // the other, or the ratio compares different work.
  disc::MpegSettings settings;
  settings.width = 1280;
  settings.height = 720;
  settings.frameRate = 30.0;
  settings.sampleRate = 44100;
  settings.channels = 2;
  settings.audioBitRate = 192;
  const std::uint32_t duration = disc::GetMediaDurationMs(source.string());
  // -threads appears twice because ffmpeg applies options by position: before -i it limits the
  // decoder, after it the encoder.
  const std::vector<std::string> ffmpeg{"/usr/bin/ffmpeg",
                                        "-v",
                                        "error",
                                        "-threads",
                                        "1",
                                        "-i",
                                        source.string(),
                                        "-threads",
                                        "1",
                                        "-c:v",
                                        "mpeg2video",
                                        "-b:v",
                                        "1500k",
                                        "-g",
                                        "12",
                                        "-s",
                                        "1280x720",
                                        "-r",
                                        "30",
                                        "-c:a",
                                        "mp2",
                                        "-b:a",
                                        "192k",
                                        "-ar",
                                        "44100",
                                        "-ac",
                                        "2",
                                        "-f",
                                        "vob",
                                        "-y",
                                        peer.string()};
  bench::PairedRuns runs({
      {"transcoder", [&] { fs::remove(ours); },
       [&] {
         return bench::TimeInProcess([&] {
           disc::TranscodeRequest request;
           // The request holds plain pointers into source, ours and settings, which all outlive
           // the call. TranscodeMedia reports success as 0, hence the comparison that turns it
           // into the bool the timer expects.
           request.source = source.c_str();
           request.end = duration;
           request.output = ours.c_str();
           request.kind = disc::kTranscodeMpeg;
           request.settings = &settings;
           return disc::TranscodeMedia(request, nullptr, nullptr) == 0;
         });
       }},
      {"ffmpeg", [&] { fs::remove(peer); }, [&] { return bench::TimeChild(ffmpeg); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(runs.Of("transcoder").back().seconds);
  }
  runs.Report("One minute of 720p to MPEG-2 and MP2 / ffmpeg", "transcoder", "ffmpeg", "<= 1.2x");
  std::printf("  load %.1f\n", bench::LoadAverage());
  fs::remove_all(work);
}
BENCHMARK(BM_MpegAgainstFfmpeg)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(2));

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication, which picks its platform plug-in while it is constructed;
  // offscreen lets the wizard run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The settings the wizard stores go to a registry of the run's own.
  const fs::path config =
      fs::temp_directory_path() / ("picora-bench-album-" + std::to_string(::getpid()));
  fs::create_directories(config);
  // Set before the application and the benchmarks start, so that no settings are touched before
  // the redirection is in force.
  setenv("PICORA_CONFIG_DIR", config.c_str(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(config);
  return 0;
}
