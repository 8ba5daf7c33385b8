#pragma once
// The engine of the filtered resampler behind ResampleDibBits (resize.h). Large reductions
// first average whole blocks of pixels down to no less than four times the target, then the
// separable filter runs: a horizontal pass over bands of source rows and a vertical pass
// over bands of target rows, both on the library's worker threads. The sums are those of
// the plain one-column-at-a-time form (16.16 weights, flat runs copied); 8-bit channels are
// summed in vector registers where the processor has them.
#include <cstdint>
#include <functional>

#include "imaging/bitmap_info.h"

namespace imaging::resample {

// The filter's reach in source pixels at scale 1; negative for an unknown filter code.
double FilterSupport(int filter);

// The source rows as stored, with the table of 1-, 4- and 8-bit rows.
struct SourceView {
  const BYTE* bits = nullptr;
  std::int64_t stride = 0;
  int width = 0, height = 0, bpp = 0;
  DWORD compression = 0;
  const RGBQUAD* table = nullptr;
  int colours = 0;
  bool native = false;  // rows already hold the target's channels (internal buffers)
};

// Told (done, total) rows of work after each round; false stops the resampling.
using Report = std::function<bool(std::int64_t done, std::int64_t total)>;

// Resamples into target rows of targetBpp bits (8 grey, 16 greyscale, 24 or 64) with the
// given filter. The source must be readable at that depth. 1, or 0 when memory runs out or
// the report stops it.
int Run(const SourceView& source, BYTE* targetBits, int targetWidth, int targetHeight,
        int targetBpp, int filter, const Report& report);

// Whether the 8-bit passes use the processor's vector instructions (when it has them);
// both ways give the same pixels. For tests.
void UseVectorKernels(bool on);

}  // namespace imaging::resample
