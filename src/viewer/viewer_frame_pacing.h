#pragma once
// The viewer's idle-time pacing, kept apart from the window so it can be checked with a
// scripted clock: how far a held arrow key scrolls per idle step, and how the read-ahead
// decode sizes its slices so that one idle call stays near 100 ms.
#include <functional>

#include "platform/wintypes.h"

namespace viewer {

// The smoothed interval between keyboard-scroll steps: 2 ms on the first step (no last
// tick), afterwards (7 x interval + elapsed) / 8, so the speed does not depend on how often
// the machine gets to idle.
int SmoothScrollInterval(int interval, DWORD lastTick, DWORD now);

// One axis's step in pixels for a client extent `extent`: a tenth of it plus one, divided
// by 16 with Shift and multiplied by 4 with Ctrl, scaled by interval / 50, kept in 1..1000.
int ArrowScrollStep(int extent, bool shift, bool ctrl, int intervalMs);

// The read-ahead image as the decode-ahead step drives it.
class BandDecoder {
 public:
  virtual ~BandDecoder() = default;
  // Decodes the next `bands` bands; false when decoding failed or nothing is left.
  virtual bool DecodeNextBands(int bands) = 0;
  virtual bool IsPageComplete() = 0;
  // How many bands the whole page has at most: no call needs to ask for more.
  virtual int BandCount() = 0;
};

// The next band count after a call of `elapsedMs`: x10 after a call that took no
// measurable time, else scaled so a call lasts about 100 ms; never below 1, and never above
// the page's band count `cap` nor kMaxBandsPerStep, so a run of instant calls neither
// overflows the count nor asks the decoder for more than the page holds.
inline constexpr int kMaxBandsPerStep = 1 << 20;
int NextBandCount(int bands, DWORD elapsedMs, int cap = kMaxBandsPerStep);

struct DecodeAheadResult {
  bool ended = false;      // the band session is over (failed or complete)
  bool completed = false;  // the page is completely decoded
  int calls = 0;
};

// Rounds of DecodeNextBands for at most `budgetMs` of `tick`, adapting `bands` after each.
DecodeAheadResult RunDecodeAhead(BandDecoder& decoder, int& bands,
                                 const std::function<DWORD()>& tick, DWORD budgetMs = 100);

}  // namespace viewer
