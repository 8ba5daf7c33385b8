/*
 * Brings two picture sources to one layout, three uint32_t samples per pixel with the top row
 * first, so that they can be compared sample by sample. ReadPnm takes the header numbers through
 * NextNumber, which moves a shared read position along, and then widens the raw samples. DibToRgb
 * finds the colour table and rows from the DIB's own header. MaxDifference reduces two such
 * pictures to one number. Unreadable input is reported by std::runtime_error.
 */
#include "picture_util.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace picora::test {
namespace {

// Next header number of a PNM file, skipping blanks and comments.
int NextNumber(const std::string& bytes, size_t& pos) {
  while (pos < bytes.size()) {
    if (bytes[pos] == '#') {
      while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
    } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
      ++pos;
    } else {
      break;
    }
  }
  size_t start = pos;
  while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos]))) ++pos;
  // Reached at the end of the input as well as at a character that is neither blank, comment nor
  // digit.
  if (start == pos) throw std::runtime_error("bad PNM header");
  return std::atoi(bytes.substr(start, pos - start).c_str());
}

}  // namespace

RgbPicture ReadPnm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
    throw std::runtime_error("not a binary PNM: " + path.string());
  const bool grey = bytes[1] == '5';
  size_t pos = 2;
  RgbPicture p;
  p.width = NextNumber(bytes, pos);
  p.height = NextNumber(bytes, pos);
  p.maxValue = NextNumber(bytes, pos);
  // NextNumber stops right behind the last digit. Exactly one byte is skipped here, because a
  // first sample of 0x20 or '#' would otherwise be taken for header text.
  ++pos;  // the single blank after the header
  const int sampleBytes = p.maxValue > 255 ? 2 : 1;
  const size_t perPixel = grey ? 1 : 3;
  const size_t need = size_t(p.width) * p.height * perPixel * sampleBytes;
  if (bytes.size() - pos < need) throw std::runtime_error("short PNM: " + path.string());
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.data() + pos);
  p.samples.resize(size_t(p.width) * p.height * 3);
  for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      // For grey, s is the same for all three c, which repeats the sample. Two-byte samples are
      // stored high byte first: 0x12 0x34 becomes 0x1234.
      const size_t s = i * perPixel + (grey ? 0 : c);
      p.samples[i * 3 + c] = sampleBytes == 2 ? uint32_t(d[2 * s] << 8 | d[2 * s + 1]) : d[s];
    }
  }
  return p;
}

RgbPicture DibToRgb(const void* packedDib) {
  PI_BITMAPINFOHEADER h;
  std::memcpy(&h, packedDib, sizeof h);
  const auto* base = static_cast<const uint8_t*>(packedDib);
  const auto* table = reinterpret_cast<const PI_RGBQUAD*>(base + h.biSize);
  // A zero biClrUsed means a full table: 256 entries at 8 bits. Deeper pages are read as having
  // none, so their rows follow the header directly.
  const size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
  const uint8_t* bits = base + h.biSize + colours * sizeof(PI_RGBQUAD);
  RgbPicture p;
  p.width = h.biWidth;
  p.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool deep = h.biCompression == PI_BI_GRAY16 || h.biCompression == PI_BI_RGB64;
  p.maxValue = deep ? 65535 : 255;
  // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes, and (72 + 31) / 32 * 4 gives
  // 12.
  const size_t stride = ((size_t(p.width) * h.biBitCount + 31) / 32) * 4;
  p.samples.resize(size_t(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y) {
    // A negative height marks rows stored top first. Otherwise the bottom row comes first, so with
    // height 4, y = 0 reads stored row 3.
    const uint8_t* row = bits + stride * size_t(h.biHeight < 0 ? y : p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      uint32_t* out = &p.samples[(size_t(y) * p.width + x) * 3];
      if (h.biBitCount == 8) {
        const PI_RGBQUAD& q = table[row[x]];
        out[0] = q.rgbRed, out[1] = q.rgbGreen, out[2] = q.rgbBlue;
      } else if (h.biBitCount == 24) {
        out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
      } else if (h.biCompression == PI_BI_GRAY16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        out[0] = out[1] = out[2] = v;
      } else if (h.biCompression == PI_BI_RGB64) {
        uint16_t v[4];
        std::memcpy(v, row + 8 * x, 8);
        // Stored blue first like the 24-bit pixels; the fourth value is dropped.
        out[0] = v[2], out[1] = v[1], out[2] = v[0];
      } else {
        throw std::runtime_error("unexpected DIB depth");
      }
    }
  }
  return p;
}

int MaxDifference(const RgbPicture& a, const RgbPicture& b) {
  // Real differences are never negative, so -1 stays distinct. maxValue is not compared, and
  // samples are not scaled to each other.
  if (a.width != b.width || a.height != b.height || a.samples.size() != b.samples.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.samples.size(); ++i)
    worst = std::max(worst, std::abs(int(a.samples[i]) - int(b.samples[i])));
  return worst;
}

}  // namespace picora::test
