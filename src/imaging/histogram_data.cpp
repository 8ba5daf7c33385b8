/*
 * Counts an image's pixels per brightness level and answers questions about the counts. Compute
 * clears the old state, fills 256 bins per channel according to the pixel format, then has
 * UpdateMaxima record the peaks and mark the data valid. For 64-bit images it counts 65536 levels
 * first, keeps them, and folds them into the 256. The query methods read those 256 bins together
 * with bins and pixelCount, so they reflect the last Compute.
 */
#include "imaging/histogram_data.h"

#include <algorithm>
#include <new>

#include "imaging/dib.h"
#include "imaging/pixel_format.h"
#include "imaging/pixel_utils.h"

namespace imaging {

namespace {

constexpr int kBins = 256;
constexpr int kFineBins = 65536;

// Adds each run of 256 fine bins into one coarse bin, which amounts to keeping the high byte of
// the level: fine bin 4660 (0x1234) is counted in coarse bin 18 (0x12).
void Fold(const std::vector<int>& fine, int* coarse) {
  for (int i = 0; i < kBins; ++i) {
    const int* from = fine.data() + std::size_t(i) * 256;
    std::int64_t sum = 0;
    for (int k = 0; k < 256; ++k) sum += from[k];
    coarse[i] = int(sum);
  }
}

}  // namespace

bool HistogramData::Compute(const Dib* image) {
  // Reset before anything can fail, so an empty image or a failed allocation leaves the data
  // marked invalid instead of showing old counts.
  valid = 0;
  bins = 0;
  pixelCount = 0;
  // The previous fine counts go before any new ones are made.
  for (auto* fine : {&fineRed, &fineGreen, &fineBlue, &fineLuminance}) {
    fine->clear();
    fine->shrink_to_fit();
  }
  for (int* a : {red, green, blue, luminance}) std::fill_n(a, kBins, 0);
  maxRed = maxGreen = maxBlue = maxLuminance = 0;
  if (!image || image->IsEmpty()) return false;
  bins = kBins;
  // Widened before multiplying, so the product is formed in 64 bits.
  pixelCount = std::int64_t(image->GetWidth()) * image->GetHeight();
  switch (GetDibPixelFormat(image->header)) {
    case kFormatRgb24:
      ComputeDibHistogram(image->header, image->bits, red, green, blue, luminance);
      break;
    case kFormatRgb64:
      try {
        for (auto* fine : {&fineRed, &fineGreen, &fineBlue, &fineLuminance})
          fine->assign(kFineBins, 0);
      } catch (const std::bad_alloc&) {
        // Some of the four vectors may already have been filled when memory ran out, so all are
        // emptied again.
        for (auto* fine : {&fineRed, &fineGreen, &fineBlue, &fineLuminance}) {
          fine->clear();
          fine->shrink_to_fit();
        }
        // With bins at 0, GetStatistics and GetClipBin take their empty paths.
        bins = 0;
        pixelCount = 0;
        return false;
      }
      ComputeDibHistogram(image->header, image->bits, fineRed.data(), fineGreen.data(),
                          fineBlue.data(), fineLuminance.data());
      Fold(fineRed, red);
      Fold(fineGreen, green);
      Fold(fineBlue, blue);
      Fold(fineLuminance, luminance);
      break;
    // Grey images fill luminance alone; the three colour channels keep their zero counts and
    // maxima.
    case kFormatGrey256:
      ComputeLuminanceHistogram(image->header, image->bits, luminance);
      break;
    case kFormatGrey16Bit:
      ComputeGray16Histogram(image->header, image->bits, luminance);
      break;
    default:
      break;  // nothing this graph can count: a valid, empty histogram
  }
  UpdateMaxima();
  return true;
}

// Besides finding the peaks this marks the data valid, so it has to run after the counts are
// final. The maxima are stored and do not follow later changes to the arrays.
void HistogramData::UpdateMaxima() {
  maxRed = *std::max_element(red, red + kBins);
  maxGreen = *std::max_element(green, green + kBins);
  maxBlue = *std::max_element(blue, blue + kBins);
  maxLuminance = *std::max_element(luminance, luminance + kBins);
  bins = kBins;
  valid = 1;
}

// Channels left out do not count, and with none chosen the result is 0.
int HistogramData::GetMax(bool withRed, bool withGreen, bool withBlue, bool withLuminance) const {
  int m = 0;
  if (withRed) m = std::max(m, maxRed);
  if (withGreen) m = std::max(m, maxGreen);
  if (withBlue) m = std::max(m, maxBlue);
  if (withLuminance) m = std::max(m, maxLuminance);
  return m;
}

// Mind the order: 1 is blue and 2 is green. Any number other than 0, 1 or 2 gives luminance.
const int* HistogramData::Channel(int channel) const {
  switch (channel) {
    case 0:
      return red;
    case 1:
      return blue;
    case 2:
      return green;
    default:
      return luminance;
  }
}

void HistogramData::GetStatistics(int channel, int from, int to, double* percentBelow,
                                  int* countBelow, double* percentInside, int* countInside,
                                  double* percentAbove, int* countAbove, int* mean,
                                  int* median) const {
  const int last = std::max(bins, 1) - 1;
  // from is settled first because it is the lower bound for to. A reversed range shrinks to one
  // bin: 200 to 100 becomes 200 to 200.
  from = std::clamp(from, 0, last);
  to = std::clamp(to, from, last);
  const int* c = Channel(channel);
  const int n = bins > 0 ? std::min(bins, kBins) : 0;
  // 64-bit sums: 255 x 24 million bright pixels is past the range of an int.
  std::int64_t below = 0, inside = 0, above = 0, weighted = 0;
  for (int i = 0; i < n; ++i) {
    if (i < from)
      below += c[i];
    else if (i <= to)
      inside += c[i];
    else
      above += c[i];
    weighted += std::int64_t(i) * c[i];
  }
  const std::int64_t total = below + inside + above;
  const auto percent = [total](std::int64_t part) {
    // An empty channel reports 0 percent instead of dividing by zero.
    return total ? double(part) * 100.0 / double(total) : 0.0;
  };
  // Each result is optional; a null pointer skips it.
  if (countBelow) *countBelow = int(below);
  if (countInside) *countInside = int(inside);
  if (countAbove) *countAbove = int(above);
  if (percentBelow) *percentBelow = percent(below);
  if (percentInside) *percentInside = percent(inside);
  if (percentAbove) *percentAbove = percent(above);
  // Whole-number division drops the fraction: three pixels at 10 and one at 21 give 51 / 4 = 12.
  if (mean) *mean = total ? int(weighted / total) : 0;
  if (median) {
    const std::int64_t half = pixelCount / 2;
    std::int64_t running = 0;
    int m = 0;
    for (int i = 0; i < n; ++i) {
      running += c[i];
      if (running < half)
        m = i;
      else
        break;
    }
    *median = m;
  }
}

int HistogramData::GetClipBin(int channel, double fraction, bool fromLow) const {
  if (bins <= 0) return 0;
  const int* c = Channel(channel);
  // Up to this many pixels may be passed over. With 1000 pixels and a fraction of 0.25 the limit
  // is 250, so counts of 200, 50 and 30 from the low end stop at bin 2, the first to push the sum
  // above the limit.
  const std::int64_t limit = std::int64_t(double(pixelCount) * fraction);
  std::int64_t running = 0;
  for (int k = 0; k < kBins; ++k) {
    const int i = fromLow ? k : kBins - 1 - k;
    running += c[i];
    if (running > limit) return i;
  }
  // Reached when the sum never exceeds the limit, as in a channel without counts; the answer is
  // then 0 from either end.
  return 0;
}

}  // namespace imaging
