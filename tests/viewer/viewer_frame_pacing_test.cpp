// The idle pacing of the viewer: arrow-key scroll steps and the read-ahead decode's slices,
// driven by a scripted clock.
#include "viewer/viewer_frame_pacing.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using viewer::ArrowScrollStep;
using viewer::NextBandCount;
using viewer::SmoothScrollInterval;

TEST(ArrowScrollStepTest, ScalesWithExtentModifiersAndIntervalWithinBounds) {
  struct Case {
    int extent;
    bool shift, ctrl;
    int interval;
    int expected;
  };
  const Case cases[] = {
      {1000, false, false, 50, 101},   // a tenth plus one at the reference interval
      {1000, false, false, 100, 202},  // twice the interval, twice the step
      {1000, true, false, 50, 6},      // Shift: a sixteenth (101 / 16)
      {1000, false, true, 50, 404},    // Ctrl: four times
      {1000, true, true, 50, 24},      // both: (101 / 16) x 4
      {100, true, false, 50, 1},       // never below one pixel
      {0, false, false, 2, 1},         // an empty window still moves
      {20000, false, true, 50, 1000},  // never above 1000 pixels
      {1000, false, false, 0, 1},      // no measured interval yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArrowScrollStep(c.extent, c.shift, c.ctrl, c.interval), c.expected)
        << c.extent << " shift " << c.shift << " ctrl " << c.ctrl << " interval " << c.interval;
}

TEST(ArrowScrollStepTest, IntervalStartsAtTwoThenSmoothsSevenToOne) {
  EXPECT_EQ(SmoothScrollInterval(0, 0, 5000), 2);
  EXPECT_EQ(SmoothScrollInterval(2, 5000, 5018), (7 * 2 + 18) / 8);
  EXPECT_EQ(SmoothScrollInterval(40, 5000, 5040), 40);
  // The tick count wraps after 49 days; the elapsed time stays the short one.
  EXPECT_EQ(SmoothScrollInterval(8, 0xFFFFFFF0u, 0x00000008u), (7 * 8 + 24) / 8);
}

TEST(DecodeAheadTest, BandCountFollowsTheMeasuredCall) {
  struct Case {
    int bands;
    DWORD elapsed;
    int cap;
    int expected;
  };
  constexpr int kNoCap = viewer::kMaxBandsPerStep;
  const Case cases[] = {
      {1, 0, kNoCap, 10},            // no measurable time: ten times as many
      {10, 250, kNoCap, 4},          // 250 ms: x 0.4
      {1, 250, kNoCap, 1},           // never below one band
      {1, 1000, kNoCap, 1},          //
      {5, 100, kNoCap, 5},           // on target
      {3, 50, kNoCap, 6},            // twice as fast as wanted
      {kNoCap, 0, kNoCap, kNoCap},   // a run of instant calls
      {1000, 0, 4000, 4000},         // never more than the page has
      {200000, 0, 1 << 30, kNoCap},  // nor more than the absolute cap
      {300, 10, 0, 1},               // a page without bands asks for one
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextBandCount(c.bands, c.elapsed, c.cap), c.expected)
        << c.bands << " in " << c.elapsed << " of " << c.cap;
}

// A decoder whose calls take the scripted times on the scripted clock.
class ScriptedDecoder : public viewer::BandDecoder {
 public:
  ScriptedDecoder(DWORD& clock, std::deque<DWORD> durations, int bandsToComplete)
      : clock_(clock), durations_(std::move(durations)), remaining_(bandsToComplete) {}
  bool DecodeNextBands(int bands) override {
    asked.push_back(bands);
    if (failAt >= 0 && int(asked.size()) > failAt) return false;
    clock_ += durations_.empty() ? 10 : durations_.front();
    if (!durations_.empty()) durations_.pop_front();
    remaining_ -= bands;
    return true;
  }
  bool IsPageComplete() override { return remaining_ <= 0; }
  int BandCount() override { return bandCount; }
  std::vector<int> asked;
  int failAt = -1;
  int bandCount = 1 << 30;

 private:
  DWORD& clock_;
  std::deque<DWORD> durations_;
  int remaining_;
};

TEST(DecodeAheadTest, RoundsStayWithinTheBudgetAndAdaptTheCount) {
  DWORD clock = 1000;
  ScriptedDecoder decoder(clock, {0, 0, 250, 40, 40, 40}, 1 << 30);
  int bands = 1;
  const auto result = viewer::RunDecodeAhead(decoder, bands, [&] { return clock; });
  // 0 ms -> x10, 0 ms -> x10, 250 ms -> x0.4 and the 100 ms budget is spent.
  EXPECT_EQ(decoder.asked, (std::vector<int>{1, 10, 100}));
  EXPECT_EQ(bands, 40);
  EXPECT_FALSE(result.ended);
  EXPECT_EQ(result.calls, 3);
}

TEST(DecodeAheadTest, ADecoderAnsweringInNoTimeIsAskedForNoMoreThanThePageHolds) {
  // The clock never moves: the slice ends only when the page is complete, and the count
  // grows tenfold per call up to the page's 5000 bands, never past them.
  DWORD clock = 7;
  ScriptedDecoder decoder(clock, std::deque<DWORD>(64, 0), 6111);
  decoder.bandCount = 5000;
  int bands = 1;
  const auto result = viewer::RunDecodeAhead(decoder, bands, [&] { return clock; });
  EXPECT_EQ(decoder.asked, (std::vector<int>{1, 10, 100, 1000, 5000}));
  EXPECT_EQ(bands, 5000);
  EXPECT_TRUE(result.completed);
}

TEST(DecodeAheadTest, CompletionAndFailureEndTheSession) {
  {
    DWORD clock = 0;
    ScriptedDecoder decoder(clock, {10, 10, 10}, 15);
    int bands = 5;
    const auto result = viewer::RunDecodeAhead(decoder, bands, [&] { return clock; });
    EXPECT_TRUE(result.ended);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(decoder.asked, (std::vector<int>{5, 50}));
  }
  {
    DWORD clock = 0;
    ScriptedDecoder decoder(clock, {}, 1 << 30);
    decoder.failAt = 1;
    int bands = 1;
    const auto result = viewer::RunDecodeAhead(decoder, bands, [&] { return clock; });
    EXPECT_TRUE(result.ended);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.calls, 2);
  }
}

}  // namespace
