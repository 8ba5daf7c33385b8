#pragma once
// The histogram of one picture: 256 counts each of red, green, blue and luminance with the
// largest count of each, so a drawing of one channel can be scaled against the others, and
// the statistics the histogram graph's owners show for a range of levels. Pictures of 16 bits
// per channel are counted at all 65,536 levels first and folded, so the 256 counts are exact.
// Channel codes: 0 red, 1 blue, 2 green, 3 luminance.
#include <cstdint>
#include <vector>

namespace imaging {

class Dib;

struct HistogramData {
  int valid = 0;                // non-zero once the counts below were filled
  int bins = 0;                 // 256 after a computation
  std::int64_t pixelCount = 0;  // width x height of the picture counted
  int red[256] = {};
  int green[256] = {};
  int blue[256] = {};
  int luminance[256] = {};
  // The counts at full precision, for 64-bit pictures only (else empty).
  std::vector<int> fineRed, fineGreen, fineBlue, fineLuminance;
  int maxRed = 0;
  int maxGreen = 0;
  int maxBlue = 0;
  int maxLuminance = 0;

  // Counts the picture: 24 bits (all four channels), 64 bits (all four, folded), 8-bit grey
  // (luminance of the byte values), 16-bit grey (luminance of the high bytes); any other
  // format leaves every count 0 but is still valid. False (and not valid) for a null or empty
  // picture or when the fine counts cannot be allocated.
  bool Compute(const Dib* image);

  // The largest of the maxima of the channels asked for; 0 when none is asked for.
  int GetMax(bool withRed, bool withGreen, bool withBlue, bool withLuminance) const;

  // The counts of a channel code (0 red, 1 blue, 2 green, else luminance).
  const int* Channel(int channel) const;

  // Counts and percentages below, inside and above [from, to] (from clamped to the bins, to
  // to [from, last bin]), the mean level and the median. Any output may be null. With no
  // counts at all every output but the median is 0.
  void GetStatistics(int channel, int from, int to, double* percentBelow, int* countBelow,
                     double* percentInside, int* countInside, double* percentAbove, int* countAbove,
                     int* mean, int* median) const;

  // The first level (counting up from 0 when fromLow, else down from 255) at which the
  // running count exceeds trunc(pixelCount x fraction); 0 when none does.
  int GetClipBin(int channel, double fraction, bool fromLow) const;

  // Sets each channel's maximum from its counts and marks the data valid.
  void UpdateMaxima();
};

}  // namespace imaging
