// An image of 2,000 JPEGs of about 750 kB (1.5 GB in all, in 20 folders) written through the
// recording layer's image device, as the disc wizard builds its "Image.iso", against
// `xorriso -as mkisofs -J -R -o` over the same folders in the same run (both leaving the
// image's writing-out to the kernel: xorriso's "-stdio_sync off"). Both run in rounds,
// their order turned every round (PICORA_BENCH_ROUNDS, default 3); the report gives the wall
// and CPU ratios, the peak resident size of this process (the files are streamed, never
// held whole) and of the peer, and the machine's load.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_wrapper.h"
#include "disc/recording/disc_content_node.h"
#include "disc/recording/image_folder.h"
#include "disc/recording/recorder_devices.h"
#include "foundation/threads/thread_lib.h"
#include "platform/messages.h"
#include "support/load_average.h"
#include "support/paired_runs.h"
#include "support/peak_memory.h"
#include "support/photo_jpeg.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 20;
constexpr int kPerFolder = 100;

const fs::path& Data() {
  static const fs::path folder(PICORA_BENCH_DATA_DIR);
  return folder;
}

// The pictures, made once: photograph-like JPEGs of about 750 kB each.
const fs::path& Pictures() {
  static const fs::path root = [] {
    const fs::path r = Data() / "pictures";
    for (int f = 0; f < kFolders; ++f) {
      const fs::path folder = r / ("Folder " + std::to_string(f + 1));
      fs::create_directories(folder);
      for (int i = 0; i < kPerFolder; ++i) {
        const fs::path file =
            folder / ("IMG_" + std::to_string(1000 + f * kPerFolder + i) + ".jpg");
        if (!fs::exists(file))
          bench::WritePhotoJpeg(file.string(), 2048, 1536, f * kPerFolder + i, 16);
      }
    }
    return r;
  }();
  return root;
}

// The content tree the disc wizard hands over, over a folder on disk.
class FolderNode : public disc::IDiscContentNode {
 public:
  explicit FolderNode(const fs::path& path) : path_(path), folder_(fs::is_directory(path)) {
    if (!folder_) return;
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(path)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& e : entries) children_.push_back(std::make_unique<FolderNode>(e));
  }
  int GetKind() const override { return 0; }
  std::string GetDisplayName() const override { return path_.filename().string(); }
  bool IsFolder() const override { return folder_; }
  bool HasItem() const override { return true; }
  bool GetLocalPath(std::string& path) const override {
    path = path_.string();
    return true;
  }
  std::size_t GetChildCount() const override { return children_.size(); }
  const disc::IDiscContentNode* GetChild(std::size_t i) const override {
    return i < children_.size() ? children_[i].get() : nullptr;
  }

 private:
  fs::path path_;
  bool folder_;
  std::vector<std::unique_ptr<FolderNode>> children_;
};

class Window : public platform::MessageTarget {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == disc::WM_BURN_IMAGE_DONE && lParam == 1) {
      done = true;
      ok = wParam == 1;
    }
    return 0;
  }
  bool done = false, ok = false;
};

// The disc wizard's build: the image device sized for a DVD, "Image.iso" written from the
// content tree on the record thread.
bool BuildImage(const fs::path& image, const std::vector<const disc::IDiscContentNode*>& content) {
  platform::MessageQueue queue;
  platform::MessageDispatcher* previous = platform::SetMessageDispatcher(&queue);
  Window window;
  HWND hwnd = platform::CreateWindowHandle(&window);
  bool ok = false;
  {
    disc::CBurnerWrapper w;
    disc::CBurnerWrapper::RecordRequest request;
    request.mode = 1;
    request.capacity = disc::kDvdImageCapacity;
    request.content = content;
    request.volumeName = "Pictures";
    if (w.SetNotifyWindow(hwnd) && w.Initialize() && w.SelectImageWriter(image.string(), 1, 1) &&
        w.LoadMedium() && w.StartRecording(request)) {
      while (!window.done) queue.Pump(100);
      ok = window.ok;
    }
    w.CloseWriters(0);
  }
  platform::DestroyWindowHandle(hwnd);
  platform::SetMessageDispatcher(previous);
  return ok;
}

int Rounds(int fallback) {
  const char* value = std::getenv("PICORA_BENCH_ROUNDS");
  const int rounds = value ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : fallback;
}

void Fresh(const fs::path& file) {
  fs::remove(file);
  ::sync();
}

void BM_ImageDeviceAgainstXorriso(benchmark::State& state) {
  foundation::ThreadLib::Init();
  const fs::path& pictures = Pictures();
  const fs::path work = disc::MakeImageFolder();
  // The reference recorder the image is made for: a pseudo-drive standing for a DVD.
  disc::SetRecorderScanner([&] {
    return std::vector<disc::RecorderAddress>{
        {"stdio:" + (work / "recorder.iso").string(), "", disc::kDvdImageCapacity}};
  });
  std::vector<std::unique_ptr<FolderNode>> nodes;
  std::vector<const disc::IDiscContentNode*> content;
  for (int f = 0; f < kFolders; ++f) {
    nodes.push_back(std::make_unique<FolderNode>(pictures / ("Folder " + std::to_string(f + 1))));
    content.push_back(nodes.back().get());
  }
  std::vector<std::string> peer{
      "/usr/bin/xorriso",          "-as", "mkisofs", "-quiet", "-J", "-R", "-V", "Pictures", "-o",
      (work / "peer.iso").string()};
  for (int f = 0; f < kFolders; ++f)
    peer.push_back((pictures / ("Folder " + std::to_string(f + 1))).string());
  const fs::path image = work / "Image.iso";
  long peakKb = 0;
  bench::PairedRuns runs({
      {"image device", [&] { Fresh(image); },
       [&] {
         const bench::Timing t = bench::TimeInProcess([&] { return BuildImage(image, content); });
         peakKb = std::max(peakKb, bench::StatusKb("VmHWM"));
         return t;
       }},
      {"xorriso", [&] { Fresh(work / "peer.iso"); }, [&] { return bench::TimeChild(peer); }},
  });
  for (auto _ : state) {
    if (!runs.Round()) {
      state.SkipWithError("an image failed");
      break;
    }
    state.SetIterationTime(runs.Of("image device").back().seconds);
  }
  runs.Report("image of 2,000 JPEGs (" + std::to_string(fs::file_size(image) / (1024 * 1024)) +
                  " MB) / xorriso",
              "image device", "xorriso", "<= 1.2x");
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("  peak resident: this process %.1f MB (goal < 100 MB), xorriso %.1f MB; load %.1f\n",
              double(peakKb) / 1024, double(children.ru_maxrss) / 1024, bench::LoadAverage());
  state.counters["peak_rss_mb"] = double(peakKb) / 1024;
  disc::SetRecorderScanner({});
  fs::remove_all(work);
}
BENCHMARK(BM_ImageDeviceAgainstXorriso)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds(3));

}  // namespace

BENCHMARK_MAIN();
