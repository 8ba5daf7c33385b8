#pragma once
// FileSizeEstimate: the resize and crop pages' answer to "how large will the file be". A
// worker thread resamples its own copy of the picture to the target size, encodes it with
// the editor's output format (JPEG when that format has no encoder) and reports the size. The
// encoders write files (beside their target, then renamed), so the file goes to a private
// folder on a memory file system and is removed at once. While it works it asks for a spinner step
// at most every 100 ms. Everything the page sees arrives through the user-interface thread's inbox;
// the worker is stopped and joined before a new estimate, before the page applies and before the
// page goes.
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/dib.h"

class QObject;

namespace editor {

class FileSizeEstimate {
 public:
  static constexpr std::uint32_t kJpegFormatId = 0x0047504A;  // 'J', 'P', 'G'
  // The spinner's texts, one after the other.
  static constexpr const char* kSpinner[4] = {"|", "/", "--", "\\"};

  // `show` puts a text into the page's result field; it runs on the user-interface thread and
  // only while `owner` lives.
  FileSizeEstimate(QObject* owner, std::function<void(const std::string&)> show);
  ~FileSizeEstimate();
  FileSizeEstimate(const FileSizeEstimate&) = delete;
  FileSizeEstimate& operator=(const FileSizeEstimate&) = delete;

  // Stops a running estimate, then starts one on `picture` (the worker's own) resampled to
  // width x height (each at least 3; 0 and 0 keep the picture's size) and encoded as
  // `format`.
  void Start(std::unique_ptr<imaging::Dib> picture, int width, int height, std::uint32_t format);
  // Asks the worker to stop and joins it; nothing of it is shown afterwards.
  void Stop();
  bool IsRunning() const { return running.load(); }
  // Waits up to `milliseconds` for the worker to end; true when it has.
  bool WaitUntilDone(int milliseconds);
  // The size of the last finished estimate in bytes; -1 when none has finished.
  std::int64_t GetLastSize() const { return lastSize.load(); }

  // The bytes `picture` takes encoded as `format`; -1 when the encoder
  // is missing or fails. `keepGoing`, when given, stops the encoder once it is cleared.
  // The folder the encoded files go to: the user's runtime folder or /dev/shm when they are
  // memory file systems, else the system's temporary folder.
  static std::string MemoryFolder();
  static std::int64_t EncodedSize(const imaging::Dib& picture, std::uint32_t format,
                                  const std::atomic<bool>* keepGoing = nullptr);

 private:
  struct Job {
    std::unique_ptr<imaging::Dib> picture;
    int width = 0, height = 0;
    std::uint32_t format = 0;
  };
  void Run(Job job);
  static int Progress(imaging::DibProgressContext context, int done, int total);
  void Spin();
  void Post(std::function<void()> work);

  QPointer<QObject> owner;
  std::function<void(const std::string&)> show;
  std::thread worker;
  std::atomic<bool> running{false};
  std::atomic<bool> keepGoing{false};
  std::atomic<std::int64_t> lastSize{-1};
  std::atomic<std::int64_t> lastReportMs{0};
  int phase = 0;  // user-interface thread only
  // Whether the estimate now shown is still wanted: a Stop makes late posts void.
  std::shared_ptr<std::atomic<int>> generation = std::make_shared<std::atomic<int>>(0);
  std::mutex lock;
  std::condition_variable ended;
};

}  // namespace editor
