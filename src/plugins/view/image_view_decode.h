#pragma once
// The part of an ImageView that its decode thread shares: the image, the one lock under which
// anyone uses that image while a thread may run, the stop and painted signals, and the band
// stepping. The view and each thread it starts hold it by shared reference, so a thread that
// is slow to stop keeps the image alive and lets go of it when it ends; the view never frees
// an image under a running thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/wintypes.h"
#include "ui/hwnd.h"

namespace plugins {

class Image;

// Private message: a decode thread has ended; lParam the decode state's generation.
inline constexpr UINT WM_IMAGEVIEW_THREAD_ENDED = 0x0402;

// The bands one decode step reported, posted to the view.
struct DecodeStepBands {
  uint64_t generation = 0;
  std::vector<RECT> rects;  // empty when the bands are not to be shown
};

struct ImageViewDecode {
  static constexpr int kMaxBands = 1000;

  ImageViewDecode(std::shared_ptr<Image> shown, HWND view);

  // Steps of the running decode; see ImageView::DecodeSteps and DecodeChunk. They take the
  // lock around every call into the image and post what the view should hear.
  bool Steps(int rows, bool invalidate);
  bool Chunk(int milliseconds, bool invalidate);
  // The decode thread: mode -1 adaptive, -2 the page height per step, n rows per step.
  void ThreadMain(int mode);
  // The progress answer of the decoder: 0 once a stop is requested.
  static int32_t Progress(void* self, int32_t done, int32_t total);
  bool StopAsked() const { return stop.load() || stopEvent.IsSet(); }

  const std::shared_ptr<Image> image;
  const HWND window;
  const uint64_t generation;
  std::mutex lock;  // held by whoever uses `image`
  // The lock when it comes free within `wait` (not owned otherwise). A decode step holds it
  // for a few milliseconds, so a short poll serves and the caller never waits long.
  std::unique_lock<std::mutex> LockWithin(std::chrono::milliseconds wait);

  std::atomic<bool> stop{false};
  platform::Event stopEvent{false, false};
  platform::Event painted{false, true};
  std::atomic<bool> updatePending{false};
  std::atomic<bool> threadAlive{false};
  std::atomic<bool> current{true};  // the view still shows this image
  std::atomic<int> shownFrame{0};
  std::atomic<bool> animationWaiting{false};
  std::atomic<int> rowsPerStep{1};
  std::atomic<int> stepQuantum{10};
  std::atomic<int> initialQuantum{100};
  std::atomic<int> paintQuantum{20};
  std::shared_ptr<platform::Thread> thread;

 private:
  // After the steps: posts the bands, ends a finished decode, wakes a waiting animation.
  bool Finish(bool ok, std::vector<RECT>& rects, bool invalidate);
};

}  // namespace plugins
