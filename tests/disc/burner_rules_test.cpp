// The small rules of the recording layer: labels, the progress of a recording and its
// estimate, and the table of contents a recording is prepared in.
#include <gtest/gtest.h>

#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_jobs.h"
#include "disc/recording/disc_toc.h"
#include "disc/recording/volume_label.h"

namespace {

TEST(DiscLabel, ALabelIsCleanedAndCutToBothDescriptors) {
  const struct {
    const char* label;
    const char* cleaned;
  } cases[] = {
      {"Trip 2024", "Trip 2024"},
      {"  Trip\t2024\r\n  ", "Trip2024"},
      {"a\x7F"
       "b\xC2\x85"
       "c",
       "abc"},                                                   // DEL and a C1 control
      {"ab\xFF\xC3(cd", "ab(cd"},                                // bytes that are no UTF-8
      {"Sixteen letters!and more", "Sixteen letters!"},          // Joliet's 16 units
      {"Fifteen letters 𝄞x", "Fifteen letters"},                 // a pair does not fit in one
      {"家庭相簿備份二〇二四年十二月", "家庭相簿備份二〇二四"},  // 32 bytes, whole characters
      {"\x01\x02", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string cleaned = disc::CleanVolumeLabel(c.label);
    EXPECT_EQ(cleaned, c.cleaned);
    EXPECT_LE(cleaned.size(), disc::kIsoVolumeIdBytes);
  }
}

TEST(DiscProgress, PercentAndEstimateFollowTheSpeedFactor) {
  EXPECT_EQ(disc::PercentDone(0, 0), 0);
  EXPECT_EQ(disc::PercentDone(50, 200), 25);
  EXPECT_EQ(disc::PercentDone(300, 200), 100);
  EXPECT_EQ(disc::PercentDone(0xFFFFFFF0u, 0xFFFFFFFFu), 99) << "no overflow on a large disc";
  // 12,000 sectors left are 24,000 kB: at 8 (1,200 kB/s) 20 s, at 1 (150 kB/s) 160 s.
  EXPECT_EQ(disc::RemainingMs(13000, 1000, 8), 20000);
  EXPECT_EQ(disc::RemainingMs(13000, 1000, 1), 160000);
  EXPECT_EQ(disc::RemainingMs(13000, 1000, 0), disc::kNoEstimate) << "no speed, no estimate";
  EXPECT_EQ(disc::RemainingMs(1000, 2000, 8), 0);
  EXPECT_EQ(disc::RemainingMs(1100, 1000, 8), 0) << "whole seconds";
}

TEST(DiscToc, SizesAndTheFirstSessionToWrite) {
  disc::CDiscToc toc;
  EXPECT_EQ(toc.FirstSessionToProcess(), -1);
  EXPECT_EQ(toc.SessionAddress(0), 0u);
  disc::CDiscSession closed;
  closed.kind = disc::kSessionClosedData;
  closed.tracks.push_back({false, 32, 29, 1, nullptr});
  disc::CDiscSession open;
  open.address = 96;
  toc.sessions = {closed, open};
  toc.freeSectors = 1000;
  DWORD free = 0;
  EXPECT_EQ(toc.TOCSize(&free), 96u) << "up to where the open session starts";
  EXPECT_EQ(free, 1000u);
  EXPECT_EQ(toc.SessionAddress(0), 32u);
  EXPECT_EQ(toc.SessionAddress(1), 96u);
  disc::CDiscTrack track{true, 96, 100, 1, nullptr};
  track.ExtendToMinimum();
  EXPECT_EQ(track.length, disc::kMinimumTrackSectors);
  disc::CDiscSession added;
  added.kind = disc::kSessionClosedData;
  added.tracks.push_back(track);
  toc.sessions.insert(toc.sessions.begin() + 1, added);
  EXPECT_EQ(toc.FirstSessionToProcess(), 1);
  EXPECT_EQ(toc.TOCSize(&free), 396u);
  EXPECT_EQ(free, 700u) << "what the session to write takes is no longer free";
  EXPECT_EQ(toc.TrackTot(), 2);
}

}  // namespace
