/*
 * Shrinks an image line by line with fixed-point area averaging and can sharpen the result.
 * `Resampler::PutLine` widens a source line through `Unpack` and adds it to running sums kept at
 * full source width. When enough weight has gathered, it narrows the averaged line with
 * `Horizontal` and passes it to the caller or through `LineSharpener`. `Init` must succeed first,
 * and lines must arrive in order because sums and weights carry over between calls. With
 * sharpening on, one extra call after the last averaged line brings out the bottom line, unless
 * the output is too small to sharpen.
 */
#include "imaging/resampler.h"

#include <algorithm>
#include <cstring>

#include "platform/mul_div.h"

namespace imaging {

// ---- LineSharpener ---------------------------------------------------------------------

void LineSharpener::Init(int width, int lines, int bits) {
  width_ = width;
  lines_ = lines;
  bytes_ = bits == 8 ? 1 : 3;
  stride_ = ((width * bytes_) + 3) & ~3;
  received_ = 0;
  // The 3 x 3 window needs an interior pixel, so an output with two or fewer columns or lines is
  // copied through.
  passThrough_ = width <= 2 || lines <= 2;
  for (auto& b : buffers_) b.assign(std::size_t(stride_) + 4, 0);
  previous_ = 0;
  current_ = 1;
  next_ = 2;
}

// The result depends on the call count. The first line returns 0, the second releases the first
// unchanged, and each later one releases the sharpened line before it. For 4 lines, successive
// calls return 0, 1, 1, 1, then 1 for the flush and 0 after that.
int LineSharpener::PutLine(const BYTE* line, BYTE* output) {
  const std::size_t rowBytes = std::size_t(width_) * std::size_t(bytes_);
  if (passThrough_) {
    // Nothing is held back, so nothing is left to flush after the last line.
    if (received_ >= lines_) return 0;
    ++received_;
    std::memmove(output, line, rowBytes);
    return 1;
  }
  if (received_ >= lines_) {
    // `line` is not read from here on; moving `received_` past `lines_` makes the flush happen
    // once.
    if (received_ == lines_) {  // the held-back bottom edge
      ++received_;
      std::memcpy(output, buffers_[next_].data(), rowBytes);
      return 1;
    }
    return 0;
  }
  // The oldest buffer takes the new line and becomes the next one.
  const int oldest = previous_;
  previous_ = current_;
  current_ = next_;
  next_ = oldest;
  std::memcpy(buffers_[next_].data(), line, rowBytes);
  ++received_;
  if (received_ == 1) return 0;
  if (received_ == 2) {
    std::memcpy(output, buffers_[current_].data(), rowBytes);
    return 1;
  }
  Sharpen(output);
  return 1;
}

// The weights add up to 28 - 8 - 4 = 16, so flat areas keep their value: nine pixels of 100 give r
// = 1600, and (1600 + 7) / 16 = 100. The upper bound 4080 is 255 x 16.
void LineSharpener::Sharpen(BYTE* output) const {
  const BYTE* above = buffers_[previous_].data();
  const BYTE* mid = buffers_[current_].data();
  const BYTE* below = buffers_[next_].data();
  const int n = bytes_;
  const int rowBytes = width_ * n;
  std::memcpy(output, mid, std::size_t(n));
  // Offsets of n reach the same channel of the neighbouring pixel; leaving out the first and last
  // pixel keeps those reads inside the row.
  for (int i = n; i < rowBytes - n; ++i) {
    const int r = 28 * mid[i] - 2 * (above[i] + below[i] + mid[i - n] + mid[i + n]) -
                  (above[i - n] + above[i + n] + below[i - n] + below[i + n]);
    output[i] = r < 0 ? 0 : r <= 4080 ? BYTE((r + 7) / 16) : 255;
  }
  std::memcpy(output + rowBytes - n, mid + rowBytes - n, std::size_t(n));
}

// ---- Resampler -------------------------------------------------------------------------

int Resampler::Init(int inWidthIn, int inLinesIn, int outWidthIn, int outLinesIn, int inBitsIn,
                    int greyIn, const RGBQUAD* palette, int sharpenIn) {
  inWidth = inWidthIn;
  inLines = inLinesIn;
  outWidth = outWidthIn;
  outLines = outLinesIn;
  inBits = inBitsIn;
  grey = greyIn;
  outBits = grey ? 8 : 24;
  sharpen = sharpenIn;
  linesOut = 0;
  // With enlargements refused, neither step exceeds 4096, so one source pixel or line completes at
  // most one output. `Horizontal` and `PutLine` test only once per input and rely on this.
  if (inWidth <= 0 || inLines <= 0 || outWidth <= 0 || outLines <= 0 || outWidth > inWidth ||
      outLines > inLines)
    return -1;
  std::fill(std::begin(palette_), std::end(palette_), RGBQUAD{});
  if (inBits <= 8 && palette)
    std::memcpy(palette_, palette, sizeof(RGBQUAD) * std::size_t(1 << inBits));
  inStride = int(DibStride64(inWidth, inBits));
  outStride = int(DibStride64(outWidth, outBits));
  // A reduction beyond 8192:1 would round a step to 0 and never complete a pixel or line.
  hStep = std::max(1, platform::MulDiv(outWidth, 4096, inWidth));
  vStep = std::max(1, platform::MulDiv(outLines, 4096, inLines));
  const int channels = grey ? 1 : 3;
  unpackLine_.assign(std::size_t(inWidth) * 4, 0);
  vertLine_.assign(std::size_t(inWidth) * 4, 0);
  sharpenLine_.assign(std::size_t(outWidth) * 3 + 3, 0);
  acc_.assign(std::size_t(inWidth) * std::size_t(channels), 0);
  // The first output line is complete at half a unit, 2048, and later ones at 4096; `PutLine`
  // shifts by 11 and then 12 to match.
  needed = 2048;
  weight = vStep;
  if (sharpen) sharpener_.Init(outWidth, outLines, outBits);
  return 0;
}

// Widens a source line to one grey byte or three bytes per pixel; 24-bit colour lines are
// used as they stand.
const BYTE* Resampler::Unpack(const BYTE* line) {
  BYTE* out = unpackLine_.data();
  // Green alone stands for the grey level, as the three channels of a grey entry are equal.
  if (grey) {
    switch (inBits) {
      case 1:
        for (int x = 0; x < inWidth; ++x)
          out[x] = palette_[(line[x >> 3] >> (7 - (x & 7))) & 1].rgbGreen;
        break;
      case 4:
        for (int x = 0; x < inWidth; ++x)
          out[x] = palette_[(x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4].rgbGreen;
        break;
      case 8:
        for (int x = 0; x < inWidth; ++x) out[x] = palette_[line[x]].rgbGreen;
        break;
      case 24:
        for (int x = 0; x < inWidth; ++x) out[x] = line[3 * x + 1];
        break;
      default:
        std::memset(out, 0, std::size_t(inWidth));
    }
    return out;
  }
  auto put = [out](int x, const RGBQUAD& e) {
    out[3 * x] = e.rgbBlue;
    out[3 * x + 1] = e.rgbGreen;
    out[3 * x + 2] = e.rgbRed;
  };
  switch (inBits) {
    case 24:
      return line;
    case 1:
      for (int x = 0; x < inWidth; ++x) put(x, palette_[(line[x >> 3] >> (7 - (x & 7))) & 1]);
      break;
    case 4:
      for (int x = 0; x < inWidth; ++x)
        put(x, palette_[(x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4]);
      break;
    case 8:
      for (int x = 0; x < inWidth; ++x) put(x, palette_[line[x]]);
      break;
    case 15:
    case 16:
      for (int x = 0; x < inWidth; ++x) {
        const unsigned p = unsigned(line[2 * x]) | (unsigned(line[2 * x + 1]) << 8);
        // Scales 0..31 to the full 0..255 with rounding: 31 gives 7921 / 31 = 255 and 16 gives
        // 4096 / 31 = 132.
        out[3 * x] = BYTE(((p & 31) * 255 + 16) / 31);
        out[3 * x + 1] = BYTE((((p >> 5) & 31) * 255 + 16) / 31);
        out[3 * x + 2] = BYTE((((p >> 10) & 31) * 255 + 16) / 31);
      }
      break;
    default:
      std::memset(out, 0, std::size_t(inWidth) * 3);
  }
  return out;
}

// At 4:1, `hStep` is 1024: output 0 averages source pixels 0 and 1, output 1 averages pixels 2 to
// 5, and so on.
void Resampler::Horizontal(const BYTE* line, BYTE* out) const {
  const int channels = grey ? 1 : 3;
  if (inWidth == outWidth) {
    std::memcpy(out, line, std::size_t(outWidth) * std::size_t(channels));
    return;
  }
  std::uint32_t acc[3] = {0, 0, 0};
  int need = 2048, w = hStep, produced = 0, shift = 11;
  BYTE* o = out;
  // The step is rounded, so the source can run out a little before the last output pixel
  // is complete: the last pixel is then fed again rather than leaving that output unwritten.
  const BYTE* last = line + std::ptrdiff_t(inWidth - 1) * channels;
  for (int x = 0; produced < outWidth; ++x) {
    const BYTE* p = x < inWidth ? line + std::ptrdiff_t(x) * channels : last;
    if (w >= need) {
      for (int c = 0; c < channels; ++c) {
        o[c] = BYTE((acc[c] + std::uint32_t(p[c]) * std::uint32_t(need)) >> shift);
        // Starting at half of 4096 rounds the next pixel to nearest after its shift by 12.
        acc[c] = 2048;
      }
      o += channels;
      shift = 12;
      ++produced;
      w -= need;
      // Together with the subtraction below, this leaves 4096 minus the unused part of the step.
      // With a step of 3000, the first pixel uses 2048, 952 spills over, and 2048 + 4096 - 3000 =
      // 3144 is still needed.
      need += 4096;
    }
    need -= hStep;
    for (int c = 0; c < channels; ++c) acc[c] += std::uint32_t(p[c]) * std::uint32_t(w);
    w = hStep;
  }
}

int Resampler::PutLine(const BYTE* line, BYTE* out) {
  // All averaging is done, so neither `line` nor the sums are touched.
  if (linesOut >= outLines) return sharpen ? sharpener_.PutLine(sharpenLine_.data(), out) : 0;
  const int channels = grey ? 1 : 3;
  const int n = inWidth * channels;
  const BYTE* src = Unpack(line);
  std::uint32_t* acc = acc_.data();
  int result = 0;
  if (weight >= needed) {
    const int shift = linesOut == 0 ? 11 : 12;
    const std::uint32_t need = std::uint32_t(needed);
    BYTE* vert = vertLine_.data();
    for (int i = 0; i < n; ++i) {
      vert[i] = BYTE((acc[i] + src[i] * need) >> shift);
      acc[i] = 2048;
    }
    ++linesOut;
    BYTE* target = sharpen ? sharpenLine_.data() : out;
    Horizontal(vert, target);
    weight -= needed;
    needed += 4096;
    result = sharpen ? sharpener_.PutLine(sharpenLine_.data(), out) : 1;
  }
  const std::uint32_t w = std::uint32_t(weight);
  // Whatever weight the finished line did not use starts the next one.
  if (w)
    for (int i = 0; i < n; ++i) acc[i] += src[i] * w;
  needed -= vStep;
  weight = vStep;
  return result;
}

// Leaves the vertical sums and counters alone, but shares the unpack buffer with `PutLine`, so the
// two must not run at once on one object.
void Resampler::ScaleLine(const BYTE* line, BYTE* out) {
  Horizontal(Unpack(line), out);
}

}  // namespace imaging
