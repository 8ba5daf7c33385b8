#pragma once
// Line-by-line area-averaging shrinker: each source line is fed once, in storage order, and
// a finished output line comes out whenever enough source lines have been averaged. Weights
// are 12-bit fixed point (4096 = one output pixel). An optional 3 x 3 sharpening stage
// restores edges after strong reductions; it holds one line back.
#include <cstdint>
#include <vector>

#include "imaging/bitmap_info.h"

namespace imaging {

// Three-line sharpening stage: the first and last lines and the first and last pixel of
// each line pass unchanged; other pixels get 28 x centre - 2 x edges - corners, / 16.
class LineSharpener {
 public:
  void Init(int width, int lines, int bits);
  // Feeds the next line; 1 when a line was written to `output`.
  int PutLine(const BYTE* line, BYTE* output);

 private:
  void Sharpen(BYTE* output) const;

  int width_ = 0, lines_ = 0, bytes_ = 3, stride_ = 0, received_ = 0;
  bool passThrough_ = false;
  std::vector<BYTE> buffers_[3];
  int previous_ = 0, current_ = 1, next_ = 2;
};

class Resampler {
 public:
  // Sources of 1, 4, 8 (through the palette), 16 (5-5-5) or 24 bits; output lines are 8-bit
  // grey for a grey source, else 24-bit. The palette (2^inBits entries) is copied. May be
  // called again to start over. 0, or -1 when the geometry is unusable (not a reduction).
  int Init(int inWidth, int inLines, int outWidth, int outLines, int inBits, int grey,
           const RGBQUAD* palette, int sharpen);
  // Feeds the next source line; 1 when an output line was written to `out`. Once every
  // output line has come out, further calls flush the sharpener's held-back line.
  int PutLine(const BYTE* line, BYTE* out);
  // Scales one line horizontally only, for lines delivered in any order.
  void ScaleLine(const BYTE* line, BYTE* out);

  int inWidth = 0, inLines = 0, outWidth = 0, outLines = 0;
  int inBits = 0, grey = 0, outBits = 24;
  int hStep = 0, vStep = 0;
  int needed = 0, weight = 0, linesOut = 0;
  int inStride = 0, outStride = 0;
  int sharpen = 0;

 private:
  const BYTE* Unpack(const BYTE* line);
  void Horizontal(const BYTE* line, BYTE* out) const;

  RGBQUAD palette_[256] = {};
  std::vector<BYTE> unpackLine_, vertLine_, sharpenLine_;
  std::vector<std::uint32_t> acc_;  // channels x inWidth, channel-interleaved
  LineSharpener sharpener_;
};

}  // namespace imaging
