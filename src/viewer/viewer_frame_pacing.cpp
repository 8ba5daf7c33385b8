/*
 * Turns measured time into the amount of work for the next idle step, both for held-key scrolling
 * and for decoding ahead.
 */
#include "viewer/viewer_frame_pacing.h"

#include <algorithm>

#include "platform/mul_div.h"

namespace viewer {

int SmoothScrollInterval(int interval, DWORD lastTick, DWORD now) {
  if (lastTick == 0) return 2;
  // The unsigned subtraction stays right when the tick counter wraps past its maximum. With
  // interval 10 and 50 ms elapsed the result is (70 + 50) / 8 = 15.
  const long long elapsed = static_cast<DWORD>(now - lastTick);
  return static_cast<int>((7LL * interval + elapsed) / 8);
}

int ArrowScrollStep(int extent, bool shift, bool ctrl, int intervalMs) {
  long long step = extent / 10 + 1;
  if (shift) step /= 16;
  if (ctrl) step *= 4;
  step = step * intervalMs / 50;
  return static_cast<int>(std::clamp<long long>(step, 1, 1000));
}

int NextBandCount(int bands, DWORD elapsedMs, int cap) {
  // 8 bands in 40 ms give 8 x 100 / 40 = 20; zero time has its own branch, as it cannot be a
  // divisor.
  const long long next =
      elapsedMs == 0 ? 10LL * bands : platform::MulDiv(bands, 100, static_cast<int64_t>(elapsedMs));
  const int most = std::clamp(cap, 1, kMaxBandsPerStep);
  return static_cast<int>(std::clamp<long long>(next, 1, most));
}

DecodeAheadResult RunDecodeAhead(BandDecoder& decoder, int& bands,
                                 const std::function<DWORD()>& tick, DWORD budgetMs) {
  DecodeAheadResult result;
  const DWORD start = tick();
  // One call is made even when the budget is 0.
  do {
    const DWORD before = tick();
    const bool ok = decoder.DecodeNextBands(bands);
    const DWORD elapsed = tick() - before;
    ++result.calls;
    bands = NextBandCount(bands, elapsed, decoder.BandCount());
    if (!ok || decoder.IsPageComplete()) {
      result.ended = true;
      result.completed = ok;
      break;
    }
  } while (tick() - start < budgetMs);
  return result;
}

}  // namespace viewer
