#pragma once
// The photograph-like JPEG the decode benchmarks read: gradients, blocks and fine grain, so
// the entropy decoder has realistic work; `variant` makes pictures of one series differ. Written
// to a ".part" file first and renamed when complete, so a run stopped half way never leaves a
// truncated picture for the next one to reuse.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline void WritePhotoJpeg(const std::string& path, int width, int height, int variant, int block) {
  const std::string partial = path + ".part";
  FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + partial);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  uint32_t seed = 12345u + uint32_t(variant) * 7919u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 214013u + 2531011u;
      const int grain = int((seed >> 16) & 15) - 8;
      row[3 * x + 0] = uint8_t(std::clamp((x + 13 * variant) * 255 / width % 256 + grain, 0, 255));
      row[3 * x + 1] = uint8_t(std::clamp(y * 255 / height + grain, 0, 255));
      row[3 * x + 2] =
          uint8_t(std::clamp(((x / block + y / block + variant) % 2) * 160 + 40 + grain, 0, 255));
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
  std::filesystem::rename(partial, path);
}

}  // namespace bench
