#pragma once
// The two colour quantizers that turn true-colour rows into palette indices or 5-5-5
// words. Both are fed one row at a time, rows of one image in storage order through one
// object, because dithering carries its error from row to row.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/bitmap_info.h"

namespace imaging {

// One pass over a regular colour cube.
class ColorCubeQuantizer {
 public:
  enum Method { kNone = 0, kOrdered = 1, kDiffusion = 2, kOrdered555 = 3, kOrdered5Bit = 4 };

  // With a source palette rows hold 1-, 4- or 8-bit indices into it; without one, 24-bit
  // or 5-5-5 pixels. A maximum of 240 gives the 5 x 8 x 6 cube (blue, green, red); above
  // 256 the output is 5-5-5 words. 0 when memory runs out.
  int Init(int maxColors, int method, int width, int sourceBits, const RGBQUAD* sourcePalette);
  // The row index picks the dither matrix row and, for diffusion, the direction.
  void QuantizeRow(const BYTE* source, BYTE* output, int rowIndex);
  int GetPalette(RGBQUAD* out) const;
  void Release();

  int method = 0;
  int maxColors = 0;
  int width = 0;
  int sourceBits = 0;
  int componentCount = 3;
  int levels[3] = {};  // blue, green, red
  int colorCount = 0;
  BYTE colorMap[3][256] = {};  // blue, green, red of each cube colour

 private:
  void ChooseLevels();
  void BuildCube();
  void BuildOrderedTables();
  BYTE Clamp(int v) const { return clamp_[v + kClampBias]; }
  const BYTE* Index(int c) const { return colorIndex_[c] + 255; }  // addressed -255..510
  template <typename Read>
  void RowPlain(const BYTE* source, BYTE* output, Read read);
  template <typename Read>
  void RowOrdered(const BYTE* source, BYTE* output, int rowIndex, Read read);
  template <typename Read>
  void RowDiffusion(const BYTE* source, BYTE* output, int rowIndex, Read read);
  void Row5Bit(const BYTE* source, BYTE* output, int rowIndex);

  static constexpr int kClampBias = 512;
  BYTE sourceRed_[256] = {}, sourceGreen_[256] = {}, sourceBlue_[256] = {};
  bool hasPalette_ = false;
  BYTE colorIndex_[3][766] = {};
  BYTE levelValue_[3][256] = {};  // value of the level an input falls in
  BYTE clamp_[1280] = {};
  std::vector<BYTE> ordered_;         // 64 cells x 3 slots x 256
  std::vector<std::int16_t> errors_;  // 3 x (width + 2)
};

// Two passes: a histogram of the image, a median-cut palette, a lazily filled inverse
// colour map and error diffusion with error limiting. Large (128 KB): allocate on the heap.
class MedianCutQuantizer {
 public:
  // packedPalette: null or `colours` entries of blue, green, red bytes. 0 when memory runs out.
  int Init(int colours, bool dither, int width, const BYTE* packedPalette);
  void CountRow(const BYTE* row);
  void SelectColors();
  void SetPalette(const RGBQUAD* entries);
  void MapRow(const BYTE* source, BYTE* output, int width);
  int GetPalette(RGBQUAD* out) const;
  void Release();

  BYTE colorMap[3][256] = {};  // blue, green, red
  int colorCount = 0;
  int width = 0;
  bool dither = false;
  bool oddRow = false;

  struct ColorBox {
    int b0, b1, g0, g1, r0, r1;
    int volume;
    int populated;
  };

 private:
  std::uint16_t& Cell(int b, int g, int r) { return histogram_[(b << 11) | (g << 5) | r]; }
  void UpdateBox(ColorBox& box);
  int MedianCut(ColorBox* boxes, int n, int desired);
  void ComputeColor(const ColorBox& box, int index);
  void FillInverseMap(int b, int g, int r);
  int Lookup(int b, int g, int r);  // palette index of the cell holding these 8-bit values
  BYTE Clamp(int v) const { return clamp_[v + 512]; }
  int Limit(int v) const { return limit_[v + 512]; }

  std::vector<std::uint16_t> histogram_ = std::vector<std::uint16_t>(32 * 64 * 32);
  std::vector<std::int16_t> errors_;
  int limit_[1024] = {};
  BYTE clamp_[1280] = {};
};

// The 8 x 8 ordered-dither matrices, values 0..63.
extern const BYTE kDitherMatrix[3][8][8];

}  // namespace imaging
