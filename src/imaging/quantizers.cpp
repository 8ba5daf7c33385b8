/*
 * Turns rows of pixels into palette indices or 5-bit colours in two ways. ColorCubeQuantizer fixes
 * a cube of evenly spaced levels in Init, so rows can go straight through QuantizeRow.
 * MedianCutQuantizer can fit the palette to the image: Init, CountRow over the rows, SelectColors
 * (or SetPalette for given colours), then MapRow. Its histogram_ serves twice, first as pixel
 * counts and afterwards as a cache from colour to index, so counting must end before mapping
 * starts. Error diffusion in both classes carries errors_ from one row to the next, so rows have
 * to arrive in order.
 */
#include "imaging/quantizers.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace imaging {

const BYTE kDitherMatrix[3][8][8] = {
    {{0, 32, 8, 40, 2, 34, 10, 42},
     {48, 16, 56, 24, 50, 18, 58, 26},
     {12, 44, 4, 36, 14, 46, 6, 38},
     {60, 28, 52, 20, 62, 30, 54, 22},
     {3, 35, 11, 43, 1, 33, 9, 41},
     {51, 19, 59, 27, 49, 17, 57, 25},
     {15, 47, 7, 39, 13, 45, 5, 37},
     {63, 31, 55, 23, 61, 29, 53, 21}},
    {{51, 19, 59, 27, 49, 17, 57, 25},
     {15, 47, 7, 39, 13, 45, 5, 37},
     {63, 31, 55, 23, 61, 29, 53, 21},
     {0, 32, 8, 40, 2, 34, 10, 42},
     {48, 16, 56, 24, 50, 18, 58, 26},
     {12, 44, 4, 36, 14, 46, 6, 38},
     {60, 28, 52, 20, 62, 30, 54, 22},
     {3, 35, 11, 43, 1, 33, 9, 41}},
    {{44, 28, 35, 19, 47, 31, 32, 16},
     {4, 52, 11, 59, 7, 55, 8, 56},
     {36, 20, 43, 27, 39, 23, 50, 24},
     {14, 62, 1, 49, 13, 61, 2, 50},
     {46, 30, 33, 17, 45, 29, 34, 18},
     {6, 54, 9, 57, 5, 53, 10, 58},
     {38, 22, 41, 26, 37, 21, 42, 26},
     {12, 60, 3, 51, 15, 63, 0, 48}},
};

namespace {

// 0 below zero, the value for 0..255, 255 above; wider than the quantizers ever index.
void BuildClamp(BYTE* table) {
  for (int i = -512; i < 768; ++i) table[i + 512] = BYTE(std::clamp(i, 0, 255));
}

// Pixel readers: each yields blue, green, red of pixel x of a row.
struct Read24 {
  void operator()(const BYTE* row, int x, int bgr[3]) const {
    const BYTE* p = row + 3 * x;
    bgr[0] = p[0];
    bgr[1] = p[1];
    bgr[2] = p[2];
  }
};
struct Read555 {
  void operator()(const BYTE* row, int x, int bgr[3]) const {
    const unsigned p = unsigned(row[2 * x]) | (unsigned(row[2 * x + 1]) << 8);
    bgr[0] = int((p << 3) & 0xF8);
    bgr[1] = int((p >> 2) & 0xF8);
    bgr[2] = int((p >> 7) & 0xF8);
  }
};
struct ReadIndexed {
  const BYTE* red;
  const BYTE* green;
  const BYTE* blue;
  int bits;
  void operator()(const BYTE* row, int x, int bgr[3]) const {
    int i;
    if (bits == 8)
      i = row[x];
    else if (bits == 4)
      i = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    else
      i = (row[x >> 3] >> (7 - (x & 7))) & 1;
    bgr[0] = blue[i];
    bgr[1] = green[i];
    bgr[2] = red[i];
  }
};

}  // namespace

// ---- ColorCubeQuantizer ----------------------------------------------------------------

int ColorCubeQuantizer::Init(int maxColorsIn, int methodIn, int widthIn, int sourceBitsIn,
                             const RGBQUAD* sourcePalette) {
  Release();
  width = widthIn;
  maxColors = maxColorsIn;
  sourceBits = sourceBitsIn;
  method = methodIn;
  colorCount = 0;
  componentCount = 3;
  hasPalette_ = sourcePalette != nullptr;
  if (sourcePalette) {
    const int n = sourceBits >= 1 && sourceBits <= 8 ? 1 << sourceBits : 256;
    for (int i = 0; i < n; ++i) {
      sourceRed_[i] = sourcePalette[i].rgbRed;
      sourceGreen_[i] = sourcePalette[i].rgbGreen;
      sourceBlue_[i] = sourcePalette[i].rgbBlue;
    }
  }
  BuildClamp(clamp_);
  try {
    // One extra cell at each end: pixel x uses cell x + 1, so the write one cell behind stays
    // inside the buffer at both edges.
    if (method == kDiffusion) errors_.assign(std::size_t(3) * std::size_t(width + 2), 0);
    if (maxColors > 1 && maxColors <= 256) {
      ChooseLevels();
      BuildCube();
    }
    if (method == kOrdered || method == kOrdered555 || method == kOrdered5Bit) BuildOrderedTables();
  } catch (const std::bad_alloc&) {
    Release();
    return 0;
  }
  return 1;
}

void ColorCubeQuantizer::ChooseLevels() {
  if (maxColors == 240) {
    levels[0] = 5;
    levels[1] = 8;
    levels[2] = 6;
    colorCount = 240;
    return;
  }
  // Finds the largest cube that fits: 256 gives 6, as 6 * 6 * 6 = 216 and 7 * 7 * 7 = 343.
  int l = 1;
  while ((l + 1) * (l + 1) * (l + 1) <= maxColors) ++l;
  // Two levels per colour are the least BuildCube can handle, since it divides by n - 1; a limit
  // below 8 therefore yields no cube.
  if (l < 2) {
    colorCount = 0;
    return;
  }
  levels[0] = levels[1] = levels[2] = l;
  colorCount = l * l * l;
  // One pass, green first, then red, then blue; it ends at the first that does not fit.
  for (int c : {1, 2, 0}) {
    // The division is exact because colorCount is the product of the levels. For 256 colours green
    // grows to 7 (252 colours), red would need 294, and the pass stops with 6, 7, 6.
    const int grown = colorCount / levels[c] * (levels[c] + 1);
    if (grown > maxColors) break;
    ++levels[c];
    colorCount = grown;
  }
}

void ColorCubeQuantizer::BuildCube() {
  if (colorCount == 0) return;
  // Index distance between neighbouring levels: red varies fastest, blue slowest. With levels 5,
  // 8, 6 the blocks are 48, 6 and 1.
  const int block[3] = {levels[1] * levels[2], levels[2], 1};
  for (int c = 0; c < 3; ++c) {
    const int n = levels[c];
    auto value = [n](int j) { return (255 * j + (n - 1) / 2) / (n - 1); };
    for (int colour = 0; colour < colorCount; ++colour)
      colorMap[c][colour] = BYTE(value(colour / block[c] % n));
    int j = 0;
    // The level moves up near the midpoint between two values. For n = 6 the first limit is (255 +
    // 5) / 10 = 26, so 27 is the first sample of level 1.
    for (int x = 0; x < 256; ++x) {
      while (x > ((2 * j + 1) * 255 + n - 1) / (2 * (n - 1))) ++j;
      // Stored already multiplied by its block, so adding the three entries of a pixel gives the
      // palette index.
      colorIndex_[c][x + 255] = BYTE(j * block[c]);
      levelValue_[c][x] = BYTE(value(j));
    }
    // The margins repeat the end entries so that dithering can shift a sample by up to 255 either
    // way without a range check.
    for (int x = -255; x < 0; ++x) colorIndex_[c][x + 255] = colorIndex_[c][255];
    for (int x = 256; x <= 510; ++x) colorIndex_[c][x + 255] = colorIndex_[c][255 + 255];
  }
}

void ColorCubeQuantizer::BuildOrderedTables() {
  ordered_.assign(std::size_t(64) * 768, 0);
  for (int cell = 0; cell < 64; ++cell) {
    const int mr = cell / 8, mc = cell % 8;
    BYTE* t = ordered_.data() + cell * 768;
    for (int slot = 0; slot < 3; ++slot) {
      if (method == kOrdered) {
        if (colorCount == 0) continue;
        const int v = kDitherMatrix[0][mr][mc];
        // Shifts a sample by about half a level step either way. Six levels are 51 apart: v = 0
        // gives 16575 / 650 = 25, v = 63 gives -15555 / 650 = -23.
        const int offset = (16575 - 510 * v) / (130 * (levels[slot] - 1));
        for (int x = 0; x < 256; ++x) t[slot * 256 + x] = Index(slot)[x + offset];
      } else {
        const int v = kDitherMatrix[slot][mr][mc];
        for (int x = 0; x < 256; ++x) {
          // Rounds x to a 5-bit level below or above, depending on the cell. For x = 100 the
          // remainder is 4, and 252 exceeds 7 * (v - 1) up to v = 36: those cells give 13 * 8 =
          // 104, the others 96.
          const int level = ((x & 7) * 63 > 7 * (v - 1)) ? (x >> 3) + 1 : x >> 3;
          // From x = 248 the level can reach 32; clamping 256 to 255 keeps its top five bits at 31
          // instead of wrapping to 0.
          t[slot * 256 + x] = Clamp(level * 8);
        }
      }
    }
  }
}

template <typename Read>
void ColorCubeQuantizer::RowPlain(const BYTE* source, BYTE* output, Read read) {
  int bgr[3];
  if (maxColors > 256) {
    for (int x = 0; x < width; ++x) {
      read(source, x, bgr);
      const unsigned w =
          (unsigned(bgr[2] >> 3) << 10) | (unsigned(bgr[1] >> 3) << 5) | unsigned(bgr[0] >> 3);
      output[2 * x] = BYTE(w);
      output[2 * x + 1] = BYTE(w >> 8);
    }
    return;
  }
  const BYTE *ib = Index(0), *ig = Index(1), *ir = Index(2);
  for (int x = 0; x < width; ++x) {
    read(source, x, bgr);
    output[x] = BYTE(ib[bgr[0]] + ig[bgr[1]] + ir[bgr[2]]);
  }
}

template <typename Read>
void ColorCubeQuantizer::RowOrdered(const BYTE* source, BYTE* output, int rowIndex, Read read) {
  const BYTE* cells = ordered_.data() + (rowIndex & 7) * 8 * 768;
  int bgr[3];
  for (int x = 0; x < width; ++x) {
    read(source, x, bgr);
    const BYTE* t = cells + (x & 7) * 768;
    output[x] = BYTE(t[bgr[0]] + t[256 + bgr[1]] + t[512 + bgr[2]]);
  }
}

template <typename Read>
void ColorCubeQuantizer::RowDiffusion(const BYTE* source, BYTE* output, int rowIndex, Read read) {
  // Even rows run left to right, odd rows right to left, so the errors do not drift to one side.
  const bool forward = (rowIndex & 1) == 0;
  int cur[3] = {}, prev[3] = {}, below[3] = {};
  std::int16_t* err = errors_.data();
  const int step = forward ? 1 : -1;
  int x = forward ? 0 : width - 1;
  int bgr[3];
  for (int n = 0; n < width; ++n, x += step) {
    read(source, x, bgr);
    const int pos = x + 1, behind = pos - step;
    int index = 0;
    for (int c = 0; c < 3; ++c) {
      // Errors are kept in sixteenths; adding 8 before the shift rounds them. If 100 meets level
      // 102, e is -2, the next pixel receives -14, and (-14 + 8) >> 4 lowers it by 1.
      const int t = Clamp(bgr[c] + ((cur[c] + err[3 * pos + c] + 8) >> 4));
      index += Index(c)[t];
      const int e = t - levelValue_[c][t];
      // Shares of e are 7 for the next pixel, 3 below and behind, 5 below and 1 below and ahead.
      // One buffer serves both rows, as the cell behind has already been read; prev and below hold
      // the shares that cannot be stored yet.
      err[3 * behind + c] = std::int16_t(prev[c] + 3 * e);
      prev[c] = below[c] + 5 * e;
      below[c] = e;
      cur[c] = 7 * e;
    }
    output[x] = BYTE(index);
  }
  if (width > 0) {
    const int last = (forward ? width - 1 : 0) + 1;
    for (int c = 0; c < 3; ++c) err[3 * last + c] = std::int16_t(prev[c]);
  }
}

void ColorCubeQuantizer::Row5Bit(const BYTE* source, BYTE* output, int rowIndex) {
  const BYTE* cells = ordered_.data() + ((rowIndex + 1) & 7) * 8 * 768;
  for (int x = 0; x < width; ++x) {
    const BYTE* p = source + 3 * x;
    const BYTE* t = cells + (x & 7) * 768;
    // Slot 0 is red and slot 2 blue here, the reverse of RowOrdered, and the matrix row is one
    // further on.
    const BYTE r = t[p[2]], g = t[256 + p[1]], b = t[512 + p[0]];
    if (method == kOrdered555) {
      const unsigned w = (unsigned(r >> 3) << 10) | (unsigned(g >> 3) << 5) | unsigned(b >> 3);
      output[2 * x] = BYTE(w);
      output[2 * x + 1] = BYTE(w >> 8);
    } else {
      output[3 * x] = b;
      output[3 * x + 1] = g;
      output[3 * x + 2] = r;
    }
  }
}

void ColorCubeQuantizer::QuantizeRow(const BYTE* source, BYTE* output, int rowIndex) {
  const ReadIndexed indexed{sourceRed_, sourceGreen_, sourceBlue_, sourceBits};
  const bool paletteInput = hasPalette_ && (sourceBits == 1 || sourceBits == 4 || sourceBits == 8);
  switch (method) {
    case kOrdered:
      if (colorCount == 0 || ordered_.empty()) return;
      if (paletteInput)
        RowOrdered(source, output, rowIndex, indexed);
      else if (sourceBits == 24)
        RowOrdered(source, output, rowIndex, Read24{});
      else if (sourceBits == 16 || sourceBits == 15)
        RowOrdered(source, output, rowIndex, Read555{});
      return;
    case kDiffusion:
      if (colorCount == 0 || errors_.empty()) return;
      if (paletteInput)
        RowDiffusion(source, output, rowIndex, indexed);
      else if (sourceBits == 24)
        RowDiffusion(source, output, rowIndex, Read24{});
      else
        RowDiffusion(source, output, rowIndex, Read555{});
      return;
    case kOrdered555:
    case kOrdered5Bit:
      if (!ordered_.empty()) Row5Bit(source, output, rowIndex);
      return;
    // The remaining methods read 24-bit pixels whatever sourceBits says.
    default:
      if (maxColors <= 256 && colorCount == 0) return;
      RowPlain(source, output, Read24{});
      return;
  }
}

int ColorCubeQuantizer::GetPalette(RGBQUAD* out) const {
  for (int i = 0; i < colorCount; ++i)
    out[i] = RGBQUAD{colorMap[0][i], colorMap[1][i], colorMap[2][i], 0};
  return colorCount;
}

// Swapping with an empty vector gives up the memory, which clear() would keep. The colour map
// stays, so GetPalette still works afterwards.
void ColorCubeQuantizer::Release() {
  std::vector<BYTE>().swap(ordered_);
  std::vector<std::int16_t>().swap(errors_);
}

// ---- MedianCutQuantizer ----------------------------------------------------------------

int MedianCutQuantizer::Init(int colours, bool ditherIn, int widthIn, const BYTE* packedPalette) {
  Release();
  std::memset(colorMap, 0, sizeof(colorMap));
  const int n = std::clamp(colours, 0, 256);
  if (packedPalette)
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) colorMap[c][i] = packedPalette[3 * i + c];
  width = widthIn;
  colorCount = n;
  dither = ditherIn;
  oddRow = false;
  try {
    histogram_.assign(32 * 64 * 32, 0);
    if (dither) errors_.assign(std::size_t(3) * std::size_t(width + 2), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int e = -512; e < 512; ++e) {
    // Errors up to 15 pass unchanged, up to 47 grow at half the rate, and beyond that stop at 32:
    // 30 gives 8 + 15 = 23.
    const int a = e < 0 ? -e : e, s = e < 0 ? -1 : 1;
    limit_[e + 512] = a <= 15 ? e : a <= 47 ? s * (8 + a / 2) : s * 32;
  }
  BuildClamp(clamp_);
  return 1;
}

void MedianCutQuantizer::CountRow(const BYTE* row) {
  for (int x = 0; x < width; ++x, row += 3) {
    std::uint16_t& cell = Cell(row[0] >> 3, row[1] >> 2, row[2] >> 3);
    // Counts stop at 65535; wrapping to 0 would make a crowded cell look empty.
    if (cell != 65535) ++cell;
  }
}

// Shrinks the box to its populated planes, one axis after another, then refreshes volume and
// populated. It reads pixel counts, so it has to run before the histogram becomes a cache. A box
// without pixels keeps its bounds, since no plane stops the search.
void MedianCutQuantizer::UpdateBox(ColorBox& box) {
  auto planeB = [&](int b) {
    for (int g = box.g0; g <= box.g1; ++g)
      for (int r = box.r0; r <= box.r1; ++r)
        if (Cell(b, g, r)) return true;
    return false;
  };
  auto planeG = [&](int g) {
    for (int b = box.b0; b <= box.b1; ++b)
      for (int r = box.r0; r <= box.r1; ++r)
        if (Cell(b, g, r)) return true;
    return false;
  };
  auto planeR = [&](int r) {
    for (int b = box.b0; b <= box.b1; ++b)
      for (int g = box.g0; g <= box.g1; ++g)
        if (Cell(b, g, r)) return true;
    return false;
  };
  if (box.b1 > box.b0) {
    for (int b = box.b0; b <= box.b1; ++b)
      if (planeB(b)) {
        box.b0 = b;
        break;
      }
  }
  if (box.b1 > box.b0) {
    for (int b = box.b1; b >= box.b0; --b)
      if (planeB(b)) {
        box.b1 = b;
        break;
      }
  }
  if (box.g1 > box.g0) {
    for (int g = box.g0; g <= box.g1; ++g)
      if (planeG(g)) {
        box.g0 = g;
        break;
      }
  }
  if (box.g1 > box.g0) {
    for (int g = box.g1; g >= box.g0; --g)
      if (planeG(g)) {
        box.g1 = g;
        break;
      }
  }
  if (box.r1 > box.r0) {
    for (int r = box.r0; r <= box.r1; ++r)
      if (planeR(r)) {
        box.r0 = r;
        break;
      }
  }
  if (box.r1 > box.r0) {
    for (int r = box.r1; r >= box.r0; --r)
      if (planeR(r)) {
        box.r1 = r;
        break;
      }
  }
  // Cell lengths are scaled to sample units and weighted 1, 3, 2 for blue, green, red. volume is
  // the squared diagonal: the full box gives 248, 756, 496 and so 879056, a single cell 0.
  const int dB = (box.b1 - box.b0) * 8, dG = (box.g1 - box.g0) * 4 * 3,
            dR = (box.r1 - box.r0) * 8 * 2;
  box.volume = dB * dB + dG * dG + dR * dR;
  int populated = 0;
  for (int b = box.b0; b <= box.b1; ++b)
    for (int g = box.g0; g <= box.g1; ++g)
      for (int r = box.r0; r <= box.r1; ++r)
        if (Cell(b, g, r)) ++populated;
  box.populated = populated;
}

int MedianCutQuantizer::MedianCut(ColorBox* boxes, int n, int desired) {
  while (n < desired) {
    ColorBox* chosen = nullptr;
    int best = 0;
    for (int i = 0; i < n; ++i) {
      // Up to half the target the box with the most occupied cells is split, later the largest
      // one. For 16 colours the first rule holds through n = 8.
      if (2 * n <= desired) {
        if (boxes[i].populated > best && boxes[i].volume > 0) {
          best = boxes[i].populated;
          chosen = &boxes[i];
        }
      } else if (boxes[i].volume > best) {
        best = boxes[i].volume;
        chosen = &boxes[i];
      }
    }
    // No box can be split further, as when the image has fewer distinct cells than colours wanted;
    // the palette then ends up shorter.
    if (!chosen) break;
    ColorBox& box = *chosen;
    ColorBox& added = boxes[n];
    added = box;
    const int lb = (box.b1 - box.b0) * 8, lg = (box.g1 - box.g0) * 12, lr = (box.r1 - box.r0) * 16;
    int axis = 1;  // green
    if (lr > lg) axis = 2;
    if (lb > std::max(lg, lr)) axis = 0;
    if (axis == 0) {
      // Bounds are inclusive: 4..11 has its middle at 7 and splits into 4..7 and 8..11. UpdateBox
      // left occupied planes at both ends, so neither half is empty.
      const int mid = (box.b1 + box.b0) / 2;
      box.b1 = mid;
      added.b0 = mid + 1;
    } else if (axis == 1) {
      const int mid = (box.g1 + box.g0) / 2;
      box.g1 = mid;
      added.g0 = mid + 1;
    } else {
      const int mid = (box.r1 + box.r0) / 2;
      box.r1 = mid;
      added.r0 = mid + 1;
    }
    UpdateBox(box);
    UpdateBox(added);
    ++n;
  }
  return n;
}

// Averages the cell centres weighted by pixel count; adding half the total rounds. Blue cells 0
// with three pixels and 1 with one give (4 * 3 + 12 + 2) / 4 = 6.
void MedianCutQuantizer::ComputeColor(const ColorBox& box, int index) {
  std::int64_t total = 0, sb = 0, sg = 0, sr = 0;
  for (int b = box.b0; b <= box.b1; ++b)
    for (int g = box.g0; g <= box.g1; ++g)
      for (int r = box.r0; r <= box.r1; ++r) {
        const std::int64_t k = Cell(b, g, r);
        if (!k) continue;
        total += k;
        sb += (8 * b + 4) * k;
        sg += (4 * g + 2) * k;
        sr += (8 * r + 4) * k;
      }
  if (total == 0) return;  // an image without pixels: the colour stays black
  colorMap[0][index] = BYTE((sb + total / 2) / total);
  colorMap[1][index] = BYTE((sg + total / 2) / total);
  colorMap[2][index] = BYTE((sr + total / 2) / total);
}

void MedianCutQuantizer::SelectColors() {
  const int desired = std::max(colorCount, 1);
  std::vector<ColorBox> boxes(static_cast<std::size_t>(desired));
  boxes[0] = ColorBox{0, 31, 0, 63, 0, 31, 0, 0};
  UpdateBox(boxes[0]);
  const int n = MedianCut(boxes.data(), 1, desired);
  for (int i = 0; i < n; ++i) ComputeColor(boxes[std::size_t(i)], i);
  colorCount = n;
  // From here on 0 means that the cell has no index yet; leftover counts would be read as indices.
  std::fill(histogram_.begin(), histogram_.end(), 0);
}

// Takes colorCount entries, as set in Init or lowered by SelectColors. Clearing the histogram also
// drops indices cached for the former colours.
void MedianCutQuantizer::SetPalette(const RGBQUAD* entries) {
  for (int i = 0; i < colorCount; ++i) {
    colorMap[0][i] = entries[i].rgbBlue;
    colorMap[1][i] = entries[i].rgbGreen;
    colorMap[2][i] = entries[i].rgbRed;
  }
  std::fill(histogram_.begin(), histogram_.end(), 0);
}

// Resolves a whole block of 4 x 8 x 4 cells around the requested one, so later lookups nearby find
// their answer ready. The masks move to the block's corner: blue cell 13 starts at 12.
void MedianCutQuantizer::FillInverseMap(int b, int g, int r) {
  b &= ~3;
  g &= ~7;
  r &= ~3;
  const int minB = 8 * b + 4, minG = 4 * g + 2, minR = 8 * r + 4;
  const int lo[3] = {minB, minG, minR}, hi[3] = {minB + 24, minG + 28, minR + 24};
  const int scale[3] = {1, 3, 2};
  // Colours that can be nearest to some cell of the block.
  int candidates[256], count = 0;
  int mindist[256];
  // The smallest of the colours' greatest distances to the block. A colour whose least distance
  // exceeds it loses everywhere in the block and is skipped.
  int minmax = 2147483647;
  for (int i = 0; i < colorCount; ++i) {
    int mn = 0, mx = 0;
    for (int c = 0; c < 3; ++c) {
      const int x = colorMap[c][i], s = scale[c], centre = (lo[c] + hi[c]) >> 1;
      auto sq = [s](int d) { return (d * s) * (d * s); };
      if (x < lo[c]) {
        mn += sq(x - lo[c]);
        mx += sq(x - hi[c]);
      } else if (x > hi[c]) {
        mn += sq(x - hi[c]);
        mx += sq(x - lo[c]);
      } else {
        mx += x <= centre ? sq(x - hi[c]) : sq(x - lo[c]);
      }
    }
    mindist[i] = mn;
    minmax = std::min(minmax, mx);
  }
  for (int i = 0; i < colorCount; ++i)
    if (mindist[i] <= minmax) candidates[count++] = i;

  int best[4][8][4];
  int bestDist[4][8][4];
  for (auto& plane : bestDist)
    for (auto& line : plane)
      for (int& d : line) d = 2147483647;
  for (int n = 0; n < count; ++n) {
    const int i = candidates[n];
    const int B = colorMap[0][i], G = colorMap[1][i], R = colorMap[2][i];
    for (int bi = 0; bi < 4; ++bi) {
      const int db = minB + 8 * bi - B;
      for (int gi = 0; gi < 8; ++gi) {
        const int dg = 3 * (minG + 4 * gi - G);
        for (int ri = 0; ri < 4; ++ri) {
          const int dr = 2 * (minR + 8 * ri - R);
          const int d = db * db + dg * dg + dr * dr;
          if (d < bestDist[bi][gi][ri]) {
            bestDist[bi][gi][ri] = d;
            best[bi][gi][ri] = i;
          }
        }
      }
    }
  }
  // Indices are stored plus 1 to keep 0 for unresolved cells; without any colours Lookup gets
  // index 0.
  for (int bi = 0; bi < 4; ++bi)
    for (int gi = 0; gi < 8; ++gi)
      for (int ri = 0; ri < 4; ++ri)
        Cell(b + bi, g + gi, r + ri) = std::uint16_t(count ? best[bi][gi][ri] + 1 : 1);
}

int MedianCutQuantizer::Lookup(int b, int g, int r) {
  std::uint16_t& cell = Cell(b >> 3, g >> 2, r >> 3);
  // cell is a reference, so it shows the new entry after the fill. Colours sharing a cell get the
  // same index: blue 80 and 87 both fall in cell 10.
  if (cell == 0) FillInverseMap(b >> 3, g >> 2, r >> 3);
  return cell - 1;
}

void MedianCutQuantizer::MapRow(const BYTE* source, BYTE* output, int n) {
  if (!dither || errors_.empty()) {
    for (int x = 0; x < n; ++x, source += 3)
      output[x] = BYTE(Lookup(source[0], source[1], source[2]));
    return;
  }
  // errors_ was sized for width pixels, so longer rows are cut; the undithered path above takes
  // any n.
  n = std::min(n, width);
  const bool forward = !oddRow;
  // The direction depends on how many rows were dithered since Init, not on a row number.
  oddRow = !oddRow;
  const int step = forward ? 1 : -1;
  int cur[3] = {}, prev[3] = {}, below[3] = {};
  std::int16_t* err = errors_.data();
  int x = forward ? 0 : n - 1;
  for (int k = 0; k < n; ++k, x += step) {
    const BYTE* p = source + 3 * x;
    const int pos = x + 1, behind = pos - step;
    int t[3];
    for (int c = 0; c < 3; ++c) t[c] = Clamp(p[c] + Limit((cur[c] + err[3 * pos + c] + 8) >> 4));
    const int index = Lookup(t[0], t[1], t[2]);
    output[x] = BYTE(index);
    for (int c = 0; c < 3; ++c) {
      const int e = t[c] - colorMap[c][index];
      err[3 * behind + c] = std::int16_t(prev[c] + 3 * e);
      prev[c] = below[c] + 5 * e;
      below[c] = e;
      cur[c] = 7 * e;
    }
  }
  if (n > 0) {
    const int last = (forward ? n - 1 : 0) + 1;
    for (int c = 0; c < 3; ++c) err[3 * last + c] = std::int16_t(prev[c]);
  }
}

int MedianCutQuantizer::GetPalette(RGBQUAD* out) const {
  for (int i = 0; i < colorCount; ++i)
    out[i] = RGBQUAD{colorMap[0][i], colorMap[1][i], colorMap[2][i], 0};
  return colorCount;
}

// Frees the error row; the cache and colours stay, and MapRow then takes the undithered path.
void MedianCutQuantizer::Release() {
  std::vector<std::int16_t>().swap(errors_);
}

}  // namespace imaging
