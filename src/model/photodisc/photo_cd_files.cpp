#include "model/photodisc/photo_cd_files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "model/photodisc/photo_cd_calls.h"
#include "platform/modules.h"
#include "platform/regular_file.h"

namespace model {
namespace {

constexpr int kInfoBytes = 34;           // up to and with the image count
constexpr long kOrientationAt = 0x0E02;  // in the image pack's picture information sector

std::uint32_t GetBE32(const BYTE* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool ReadPrefix(const std::string& path, long at, BYTE* out, size_t n) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  if (!platform::IsRegularFile(path)) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in || std::fseek(in.get(), at, SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, in.get()) == n;
}

}  // namespace

bool ReadPhotoCDInfo(const std::string& path, PhotoCDInfo* info) {
  BYTE bytes[kInfoBytes];
  if (!ReadPrefix(path, 0, bytes, sizeof bytes) || std::memcmp(bytes, "PHOTO_CD", 8) != 0)
    return false;
  std::memcpy(info->serial.data(), bytes + 12, 12);
  info->created = GetBE32(bytes + 24);
  info->imageCount = int(bytes[32]) << 8 | bytes[33];
  return true;
}

int PhotoCDOrientation(const std::string& packPath) {
  BYTE code = 0;
  if (!ReadPrefix(packPath, kOrientationAt, &code, 1)) return -1;
  return code & 3;
}

bool DecodePhotoCDPack(const std::string& packPath, bool small, imaging::Dib* out) {
  // The coder opens the pack itself: only a regular file is handed to it.
  if (!platform::IsRegularFile(packPath)) return false;
  const auto* calls = platform::ModuleCalls<PhotoCDCalls>(kPhotoCDModule, kPhotoCDEntry);
  int width = 0, height = 0;
  std::vector<BYTE> bgr;
  out->Free();
  if (!calls || !calls->decodePixels(packPath, small, width, height, bgr)) return false;
  out->Create(width, height, 24);
  if (out->IsEmpty()) return false;
  const size_t row = size_t(width) * 3;
  for (int y = 0; y < height; ++y) std::memcpy(out->RowFromTop(y), bgr.data() + row * y, row);
  return true;
}

}  // namespace model
