#pragma once
// Pictures for the plug-in tests: reference decodes in PNM form (made by independent tools)
// and packed DIBs handed out by decoders, both brought to plain RGB for comparison.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace picora::test {

// RGB samples, top row first; 8 or 16 bits per sample (16-bit samples in host order).
struct RgbPicture {
  int width = 0;
  int height = 0;
  int maxValue = 255;
  std::vector<uint32_t> samples;  // width x height x 3
};

// Reads a binary PNM (P5 greyscale becomes three equal samples, P6 colour).
RgbPicture ReadPnm(const std::filesystem::path& path);

// A packed DIB (header, colour table, rows in the header's order) as RGB. 64-bit colour and
// 16-bit greyscale pages come out with maxValue 65535.
RgbPicture DibToRgb(const void* packedDib);

// The largest difference of one sample; -1 when the sizes differ.
int MaxDifference(const RgbPicture& a, const RgbPicture& b);

}  // namespace picora::test
