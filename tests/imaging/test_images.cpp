/*
 * Builds test images from a function of column and storage row, reads single pixels back, and
 * compares images with each other or with stored PNG files. The builders and readers work on
 * storage rows, where row 0 is the bottom line. The golden comparison is the one place that turns
 * rows over, because QImage counts from the top. It either compares or, when an environment
 * variable is set, writes the PNG and compares nothing.
 */
#include "test_images.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "test_env.h"

namespace imaging::test {

DibPtr MakeRgb24(int w, int h, const std::function<Bgr(int, int)>& fn) {
  auto dib = std::make_unique<Dib>();
  dib->Create(w, h, 24);
  for (int row = 0; row < h; ++row) {
    BYTE* p = dib->Row(row);
    // Clears the padding as well: a row of 5 pixels uses 15 bytes of a 16-byte stride, and the
    // loop below sets only those 15.
    std::memset(p, 0, std::size_t(dib->GetStride()));
    for (int x = 0; x < w; ++x) {
      const Bgr c = fn(x, row);
      p[3 * x] = c[0], p[3 * x + 1] = c[1], p[3 * x + 2] = c[2];
    }
  }
  return dib;
}

DibPtr Uniform24(int w, int h, Bgr colour) {
  return MakeRgb24(w, h, [&](int, int) { return colour; });
}

DibPtr TestPicture(int w, int h) {
  return MakeRgb24(w, h, [&](int x, int row) {
    // The max keeps an image one pixel wide or high from dividing by zero; its coordinate is then
    // 0.
    const double fx = double(x) / std::max(1, w - 1), fy = double(row) / std::max(1, h - 1);
    const bool disc = std::hypot(fx - 0.6, fy - 0.4) < 0.22;
    const bool bar = fx > 0.15 && fx < 0.3;
    // The gradients stay within a byte: blue 40 to 220, green 30 to 230, red 50 to 200.
    BYTE b = BYTE(40 + 180 * fy), g = BYTE(30 + 200 * fx), r = BYTE(200 - 150 * fx * fy);
    if (disc) r = 240, g = 60, b = 50;
    // The bar is striped, four dark rows and then four light ones. It ends at 0.3 and the disc
    // starts at 0.38, so they never overlap.
    if (bar) r = g = b = BYTE(row % 8 < 4 ? 20 : 235);
    return Bgr{b, g, r};
  });
}

DibPtr MakeRgb64(int w, int h, const std::function<std::array<WORD, 3>(int, int)>& fn) {
  auto dib = std::make_unique<Dib>();
  dib->Create(w, h, 64);
  for (int row = 0; row < h; ++row) {
    WORD* p = reinterpret_cast<WORD*>(dib->Row(row));
    for (int x = 0; x < w; ++x) {
      const auto c = fn(x, row);
      // Words are stored red first, unlike the 24-bit builder. The constant fourth word lets a
      // test see through At64 whether an operation kept it. Rows of 8-byte pixels have no padding
      // to clear.
      p[4 * x] = c[0], p[4 * x + 1] = c[1], p[4 * x + 2] = c[2], p[4 * x + 3] = 0x1234;
    }
  }
  return dib;
}

DibPtr MakeGrey8(int w, int h, const std::function<BYTE(int, int)>& fn) {
  RGBQUAD ramp[256];
  // Entry i is grey i, so an index can be read directly as a brightness.
  for (int i = 0; i < 256; ++i) ramp[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  auto dib = std::make_unique<Dib>();
  dib->Create(w, h, 8, 256, ramp);
  for (int row = 0; row < h; ++row) {
    std::memset(dib->Row(row), 0, std::size_t(dib->GetStride()));
    for (int x = 0; x < w; ++x) dib->Row(row)[x] = fn(x, row);
  }
  return dib;
}

Bgr At(const Dib& dib, int x, int row) {
  // Assumes three bytes per pixel and checks neither depth nor bounds, so callers such as
  // MatchesGolden test the depth first.
  const BYTE* p = dib.Row(row) + 3 * x;
  return {p[0], p[1], p[2]};
}

std::array<WORD, 4> At64(const Dib& dib, int x, int row) {
  const WORD* p = reinterpret_cast<const WORD*>(dib.Row(row)) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

bool SamePixels(const Dib& a, const Dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetBitCount() != b.GetBitCount())
    return false;
  // Rounds up to whole bytes, so padding bytes are skipped but unused bits inside a final partial
  // byte are compared too.
  const std::size_t used = (std::size_t(a.GetWidth()) * std::size_t(a.GetBitCount()) + 7) / 8;
  for (int row = 0; row < a.GetHeight(); ++row)
    if (std::memcmp(a.Row(row), b.Row(row), used) != 0) return false;
  return true;
}

bool IsUniform(const Dib& dib, Bgr colour) {
  for (int row = 0; row < dib.GetHeight(); ++row)
    for (int x = 0; x < dib.GetWidth(); ++x)
      if (At(dib, x, row) != colour) return false;
  return true;
}

::testing::AssertionResult MatchesGolden(const Dib& dib, const std::string& name) {
  if (dib.IsEmpty() || dib.GetBitCount() != 24)
    return ::testing::AssertionFailure() << "not a 24-bit image";
  const int w = dib.GetWidth(), h = dib.GetHeight();
  const std::string relative = "imaging/effects/" + name + ".png";
  // The variable's value is the directory that receives the PNG directly, without the
  // imaging/effects part used for reading.
  if (std::getenv("PICORA_WRITE_GOLDEN")) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Bgr c = At(dib, x, h - 1 - y);
        image.setPixel(x, y, qRgb(c[2], c[1], c[0]));
      }
    const std::string path = std::string(std::getenv("PICORA_WRITE_GOLDEN")) + "/" + name + ".png";
    if (!image.save(QString::fromStdString(path), "PNG"))
      return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  QImage golden;
  const std::string path = picora::test::DataPath(relative).string();
  if (!golden.load(QString::fromStdString(path), "PNG"))
    return ::testing::AssertionFailure() << "cannot read " << path;
  if (golden.width() != w || golden.height() != h)
    return ::testing::AssertionFailure() << "golden size differs";
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Bgr c = At(dib, x, h - 1 - y);
      const QRgb g = golden.pixel(x, y);
      // The match is exact, with no tolerance: one channel off by one counts the pixel as
      // differing. Bgr holds blue first, hence the reversed indices.
      if (qRed(g) != c[2] || qGreen(g) != c[1] || qBlue(g) != c[0]) {
        if (differing++ < 5)
          ::testing::Test::RecordProperty("first_difference",
                                          std::to_string(x) + "," + std::to_string(y));
      }
    }
  if (differing)
    return ::testing::AssertionFailure() << differing << " pixels differ from " << relative;
  return ::testing::AssertionSuccess();
}

}  // namespace imaging::test
