/*
 * Works out on a worker thread how many bytes a picture takes once encoded, and hands the answer
 * to the page as text. Start gives the picture to Run, which resamples it if asked, encodes it
 * through EncodedSize into a temporary file and takes that file's length. keepGoing asks the
 * worker to end, running tells whether it still works, and the generation number voids what was
 * posted before a Stop. Start and the destructor both go through Stop, so two workers never run
 * side by side.
 */
#include "editor/filters/pages/file_size_estimate.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "foundation/util/format_helpers.h"
#include "imaging/resize.h"
#include "plugins/image/encode.h"
#include "ui/ui_thread.h"

namespace editor {

namespace {

constexpr std::int64_t kSpinnerPeriodMs = 100;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns 1 to go on and 0 to stop. A null context means there is no flag to clear, so the encoder
// runs to its end.
int32_t EncoderProgress(void* context, int32_t /*done*/, int32_t /*total*/) {
  const auto* keepGoing = static_cast<const std::atomic<bool>*>(context);
  return !keepGoing || keepGoing->load() ? 1 : 0;
}

}  // namespace

FileSizeEstimate::FileSizeEstimate(QObject* newOwner, std::function<void(const std::string&)> s)
    : owner(newOwner), show(std::move(s)) {}

FileSizeEstimate::~FileSizeEstimate() {
  Stop();
}

std::string FileSizeEstimate::MemoryFolder() {
  // Folders on memory file systems first: the estimate never reaches a disk there.
  const char* const candidates[] = {std::getenv("XDG_RUNTIME_DIR"), "/dev/shm"};
  for (const char* candidate : candidates) {
    struct statfs info {};
    // Creating an entry in a folder needs both write and search permission. The type is checked
    // because either path may lie on a disk; then the next candidate is tried.
    if (candidate && *candidate && access(candidate, W_OK | X_OK) == 0 &&
        statfs(candidate, &info) == 0 && info.f_type == TMPFS_MAGIC)
      return candidate;
  }
  // The error_code overload does not throw; an exception leaving the worker thread would end the
  // process.
  std::error_code ignored;
  return std::filesystem::temp_directory_path(ignored).string();
}

std::int64_t FileSizeEstimate::EncodedSize(const imaging::Dib& picture, std::uint32_t format,
                                           const std::atomic<bool>* keepGoing) {
  if (picture.IsEmpty() || format == 0) return -1;
  // The encoders write beside their target and rename, so the file goes into a private
  // folder of its own on a memory file system, gone again before this returns.
  std::string folder = MemoryFolder() + "/zavXXXXXX";
  // mkdtemp replaces the six X in place, so folder holds the real name from here on.
  if (!mkdtemp(folder.data())) return -1;
  const std::string path = folder + "/estimate";
  std::int64_t size = -1;
  const int code =
      plugins::EncodeDibToFile(picture, format, nullptr, path.c_str(), &EncoderProgress,
                               const_cast<std::atomic<bool>*>(keepGoing));
  struct stat status {};
  // An empty file counts as a failure, just like an error code.
  if (code == 0 && stat(path.c_str(), &status) == 0 && status.st_size > 0) size = status.st_size;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return size;
}

void FileSizeEstimate::Post(std::function<void()> work) {
  if (!owner) return;
  // Posts of an estimate that has since been stopped are dropped on arrival.
  const int mine = generation->load();
  // The counter is shared by value, so a late post can still read it after this object is gone,
  // and then leaves work, which may use the object, alone.
  auto current = generation;
  ui::PostToUiThread(owner.data(), [current, mine, work = std::move(work)] {
    if (current->load() == mine) work();
  });
}

void FileSizeEstimate::Start(std::unique_ptr<imaging::Dib> picture, int width, int height,
                             std::uint32_t format) {
  Stop();
  if (!picture || picture->IsEmpty()) return;
  Job job;
  job.picture = std::move(picture);
  job.width = width;
  job.height = height;
  job.format = format;
  keepGoing = true;
  running = true;
  lastReportMs = NowMs();
  worker = std::thread([this, job = std::move(job)]() mutable { Run(std::move(job)); });
}

void FileSizeEstimate::Stop() {
  keepGoing = false;
  if (worker.joinable()) {
    {
      std::unique_lock<std::mutex> hold(lock);
      ended.wait(hold, [this] { return !running.load(); });
    }
    worker.join();
  }
  // Raised after the join, when the worker can post no more: whatever it posted carries the old
  // number.
  ++*generation;
}

bool FileSizeEstimate::WaitUntilDone(int milliseconds) {
  std::unique_lock<std::mutex> hold(lock);
  return ended.wait_for(hold, std::chrono::milliseconds(milliseconds),
                        [this] { return !running.load(); });
}

int FileSizeEstimate::Progress(imaging::DibProgressContext context, int /*done*/, int /*total*/) {
  auto* self = reinterpret_cast<FileSizeEstimate*>(context);
  if (!self->keepGoing) return 0;
  const std::int64_t now = NowMs();
  if (now - self->lastReportMs.load() > kSpinnerPeriodMs) {
    self->lastReportMs = now;
    self->Post([self] { self->Spin(); });
  }
  return self->keepGoing ? 1 : 0;
}

void FileSizeEstimate::Spin() {
  if (!show) return;
  if (keepGoing) {
    show(kSpinner[phase]);
    phase = (phase + 1) % 4;
  } else {
    show("--");
  }
}

void FileSizeEstimate::Run(Job job) {
  std::unique_ptr<imaging::Dib> sized;
  const imaging::Dib* picture = job.picture.get();
  if (job.width > 0 || job.height > 0) {
    // One side of 0 is lifted to 3, so 0 x 50 gives 3 x 50. A null result leaves picture null, and
    // both encodings below are skipped.
    sized.reset(imaging::ResampleDib(job.picture.get(), std::max(job.width, 3),
                                     std::max(job.height, 3), imaging::kFilterBox, &Progress,
                                     reinterpret_cast<imaging::DibProgressContext>(this)));
    picture = sized.get();
  }
  std::int64_t size = -1;
  if (picture && keepGoing) size = EncodedSize(*picture, job.format, &keepGoing);
  // A format without an encoder (0 included) is estimated as JPEG.
  if (size < 0 && picture && keepGoing && job.format != kJpegFormatId)
    size = EncodedSize(*picture, kJpegFormatId, &keepGoing);
  sized.reset();
  job.picture.reset();
  if (size >= 0 && keepGoing) {
    lastSize = size;
    const std::string text = foundation::FormatFileSize(size);
    Post([this, text] {
      if (show) show(text);
    });
  }
  {
    // Cleared under the lock, so a waiter cannot miss the change between testing running and going
    // to sleep.
    std::lock_guard<std::mutex> hold(lock);
    running = false;
  }
  ended.notify_all();
}

}  // namespace editor
