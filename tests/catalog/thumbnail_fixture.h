#pragma once
// JPEG thumbnails made by ImageMagick for the thumbnail tests, and their sizes as
// ImageMagick reads them back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog/storage/records.h"
#include "test_env.h"

namespace catalog::test {

// A JPEG of `width` x `height` pixels; `seed` varies the picture, so two of one size differ.
inline std::string MakeJpeg(int width, int height, int seed = 0) {
  const std::string path = picora::test::MakeTempDir("jpeg").string() + "/t.jpg";
  const std::string cmd = "convert -seed " + std::to_string(seed + 1) + " -size " +
                          std::to_string(width) + "x" + std::to_string(height) +
                          " plasma:fractal -quality 85 '" + path + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return picora::test::ReadFile(path);
}

// "<width>x<height>" of JPEG bytes, as identify reads them.
inline std::string IdentifySize(const std::string& bytes) {
  const std::string path = picora::test::MakeTempDir("ident").string() + "/t.jpg";
  picora::test::WriteFile(path, bytes);
  const std::string cmd = "identify -format '%wx%h' '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[64];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

inline CDBThumbnailRec ThumbnailOf(std::int64_t definitionId, std::int64_t assetId,
                                   const std::string& bytes, int width, int height) {
  CDBThumbnailRec rec;
  rec.thumbDefnId = definitionId;
  rec.assetId = assetId;
  rec.width = width;
  rec.height = height;
  rec.quality = 85;
  rec.crc = std::int32_t(bytes.size());
  rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
  return rec;
}

}  // namespace catalog::test
