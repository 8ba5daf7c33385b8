/*
 * Decodes an image in small steps on a worker thread and tells the window about the progress
 * through posted messages. ThreadMain picks the step size, then loops over Chunk or Steps; both
 * decode under the shared lock and hand their bands to Finish, which detects the end of a decode,
 * posts the results and wakes a waiting animation. The lock is let go between steps, so that the
 * window can use the image meanwhile. The generation in the messages tells one decode state from
 * another.
 */
#include "plugins/view/image_view_decode.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/mul_div.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "ui/window.h"

namespace plugins {
namespace {

std::atomic<uint64_t> g_generation{1};

uint64_t NowMs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

ImageViewDecode::ImageViewDecode(std::shared_ptr<Image> shown, HWND view)
    : image(std::move(shown)), window(view), generation(g_generation.fetch_add(1)) {}

// One try is made before the clock is looked at, so a wait of zero still takes a free lock. The
// caller must test owns_lock() on the result.
std::unique_lock<std::mutex> ImageViewDecode::LockWithin(std::chrono::milliseconds wait) {
  std::unique_lock guard(lock, std::try_to_lock);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!guard.owns_lock() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    guard.try_lock();
  }
  return guard;
}

int32_t ImageViewDecode::Progress(void* self, int32_t, int32_t) {
  return static_cast<ImageViewDecode*>(self)->stop.load() ? 0 : 1;
}

bool ImageViewDecode::Steps(int rows, bool invalidate) {
  std::vector<RECT> rects(size_t(std::clamp(rows, 1, kMaxBands)));
  int count = 0;
  bool ok;
  {
    std::lock_guard guard(lock);
    ok = image->DecodeNextBands(std::min(rows, kMaxBands), &count, rects.data());
  }
  rects.resize(size_t(std::clamp(count, 0, int(rects.size()))));
  return Finish(ok, rects, invalidate);
}

// Runs at least one step unless a stop is asked for, even with 0 milliseconds, since the deadline
// is checked after the step.
bool ImageViewDecode::Chunk(int milliseconds, bool invalidate) {
  std::vector<RECT> rects(kMaxBands);
  const uint64_t deadline = NowMs() + uint64_t(std::max(milliseconds, 0));
  int count = 0;
  bool ok = true;
  while (!StopAsked()) {
    const uint64_t t0 = NowMs();
    int rps = rowsPerStep.load();
    const int steps = std::min(rps, kMaxBands - count);
    int got = 0;
    bool decoding;
    {
      std::lock_guard guard(lock);
      // New bands are appended behind those of earlier steps; steps never exceeds the room left in
      // rects.
      ok = image->DecodeNextBands(steps, &got, rects.data() + count);
      decoding = image->IsDecoding() && !image->IsDecodeComplete();
    }
    if (!ok) break;
    count += std::clamp(got, 0, steps);
    if (count >= kMaxBands) break;
    // Aim at one step taking the step quantum: a step too quick to measure takes ten times
    // the rows next time.
    const uint64_t now = NowMs();
    const auto elapsed = int64_t(now - t0);
    // From 100 rows in 20 ms and a quantum of 10 ms follow 50 rows; the lower bound of 1 keeps a
    // slow step from ending at zero rows.
    if (elapsed == 0)
      rps = std::min(rps * 10, 1 << 20);
    else
      rps = std::max(1, platform::MulDiv(rps, stepQuantum.load(), elapsed));
    rowsPerStep = rps;
    if (now >= deadline || !decoding) break;
  }
  rects.resize(size_t(count));
  return Finish(ok, rects, invalidate);
}

bool ImageViewDecode::Finish(bool ok, std::vector<RECT>& rects, bool invalidate) {
  bool complete = false;
  bool showsCurrent = false;
  bool frameArrived = false;
  {
    std::lock_guard guard(lock);
    const int page = image->GetCurrentPage();
    showsCurrent = page == shownFrame.load();
    // With frame 3 on show and page 5 being decoded, frame 4 is in; with page 4 it is not, unless
    // the decode is complete.
    frameArrived = shownFrame.load() + 1 < page || image->IsDecodeComplete();
    if (!ok) {
      if (image->IsDecoding()) image->EndProgressiveDecode(false);
    } else if (!image->IsDecoding()) {
      // The image ended the decode itself: the last frame of an animation is in.
      complete = true;
    } else if (image->IsDecodeComplete()) {
      image->EndProgressiveDecode(false);
      complete = true;
    }
  }
  auto bands = std::make_unique<DecodeStepBands>();
  bands->generation = generation;
  // Bands of a page that is not on show are dropped, but the message still goes out with an empty
  // list.
  if (invalidate && showsCurrent) bands->rects = std::move(rects);
  ui::PostOwned(window, WM_IMAGEVIEW_DECODE_STEP, 0, std::move(bands));
  if (!ok) {
    ui::PostMessage(window, WM_IMAGEVIEW_DECODE_END, 0, LPARAM(generation));
    return false;
  }
  if (complete) ui::PostMessage(window, WM_IMAGEVIEW_DECODE_END, 1, LPARAM(generation));
  // OnTimer stopped its timer when the frame was missing, so a timer message is posted by hand to
  // make it look again.
  if (animationWaiting.load() && frameArrived && current.load())
    ui::PostMessage(window, ui::WM_TIMER, kAnimationTimer, 0);
  return true;
}

void ImageViewDecode::ThreadMain(int mode) {
  bool decoding, complete, alreadyDecoded;
  {
    std::lock_guard guard(lock);
    const ImagePage* page = image->GetPage(-1);
    if (mode == -1)
      rowsPerStep = 1;
    else if (mode == -2)
      rowsPerStep = std::max(1, page ? page->pageInfo.height : 1);
    else
      rowsPerStep = std::max(1, mode);
    decoding = image->IsDecoding();
    complete = image->IsDecodeComplete();
    alreadyDecoded = !decoding && image->IsPageDecoded();
    if (decoding && complete) image->EndProgressiveDecode(false);
  }
  if (alreadyDecoded) {
    // The page came in whole before (its own end went to the image shown meanwhile): the
    // window still hears that this decode is complete.
    ui::PostMessage(window, WM_IMAGEVIEW_DECODE_END, 1, LPARAM(generation));
  } else if (decoding && complete) {
    ui::PostMessage(window, WM_IMAGEVIEW_DECODE_END, 0, LPARAM(generation));
  } else if (decoding) {
    int budget = initialQuantum.load();
    while (!stop.load()) {
      // Let the window paint what it was told about before decoding more.
      if (updatePending.load()) platform::WaitForMultipleObjects({&painted, &stopEvent}, false, 30);
      if (mode == -1) {
        if (!Chunk(budget, true)) break;
        // The first chunk has the initial quantum, 100 ms by default, and later ones the paint
        // quantum, 20 ms by default.
        budget = paintQuantum.load();
      } else if (!Steps(rowsPerStep.load(), true)) {
        break;
      }
      std::lock_guard guard(lock);
      if (!image->IsDecoding()) break;
    }
    std::lock_guard guard(lock);
    // A decode told to stop leaves its page unfinished, so that showing it again decodes
    // it again rather than taking the rows not yet written for the picture.
    if (image->IsDecoding()) image->EndProgressiveDecode(true);
  }
  // Cleared before the message goes out, so that the window finds it false when it hears of the
  // end.
  threadAlive = false;
  ui::PostMessage(window, WM_IMAGEVIEW_THREAD_ENDED, 0, LPARAM(generation));
}

}  // namespace plugins
