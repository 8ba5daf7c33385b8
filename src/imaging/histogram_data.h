#pragma once
// The histogram of one picture as the editor's histogram graph keeps it: counts of red, green,
// blue and luminance with the largest count of each, so a drawing of one channel can be scaled
// against the others. The editor fills it; controls only read it.
#include <algorithm>

namespace imaging {

struct HistogramData {
  int valid = 0;  // non-zero once the counts below were filled
  int red[256] = {};
  int green[256] = {};
  int blue[256] = {};
  int luminance[256] = {};
  int maxRed = 0;
  int maxGreen = 0;
  int maxBlue = 0;
  int maxLuminance = 0;

  // The largest of the maxima of the channels asked for; 0 when none is asked for.
  int GetMaxCount(bool withRed, bool withGreen, bool withBlue, bool withLuminance) const {
    int m = 0;
    if (withRed) m = std::max(m, maxRed);
    if (withGreen) m = std::max(m, maxGreen);
    if (withBlue) m = std::max(m, maxBlue);
    if (withLuminance) m = std::max(m, maxLuminance);
    return m;
  }

  // Sets each channel's maximum from its counts and marks the data valid.
  void UpdateMaxima() {
    maxRed = *std::max_element(red, red + 256);
    maxGreen = *std::max_element(green, green + 256);
    maxBlue = *std::max_element(blue, blue + 256);
    maxLuminance = *std::max_element(luminance, luminance + 256);
    valid = 1;
  }
};

}  // namespace imaging
