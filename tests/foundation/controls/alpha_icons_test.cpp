/*
 * Checks the loading of 32-bit icon images from ICO bytes, their conversion to premultiplied
 * bitmaps in several looks, and their drawing. Icon files come from the test data, and pixels are
 * compared at (0, 0), which is opaque grey, and (12, 12), which is clear. Damaged copies of a good
 * file must yield a null image, and the size helpers for packed bitmaps are checked with headers
 * built by hand.
 */
#include "foundation/controls/alpha_icons.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <random>

#include "test_env.h"

namespace foundation {
namespace {

QByteArray Fixture(const char* name) {
  return QByteArray::fromStdString(
      picora::test::ReadFile(picora::test::DataPath(std::string("foundation/icons/") + name)));
}

TEST(AlphaIconTest, TheFirstExact32BitImageIsTaken) {
  // The 8-bit image comes first in the directory, so taking simply the first entry would give the
  // wrong one.
  const QByteArray mixed = Fixture("mixed-8-and-32.ico");
  const auto entries = ReadIconDirectory(mixed);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].bitCount, 8);

  QImage mask;
  const QImage colour = LoadAlphaIconDib(mixed, 16, 16, &mask);
  ASSERT_FALSE(colour.isNull());
  EXPECT_EQ(colour.pixel(0, 0), qRgba(128, 128, 128, 255)) << "the grey 32-bit image, not noise";
  EXPECT_EQ(colour.pixel(1, 0), qRgba(255, 255, 255, 255));
  EXPECT_EQ(qAlpha(colour.pixel(12, 12)), 0);
  EXPECT_EQ(mask.pixelIndex(12, 12), 1) << "transparent in the AND mask";
  EXPECT_EQ(mask.pixelIndex(0, 0), 0);

  // Size and depth must both match; an image of another size is not scaled to fit.
  EXPECT_TRUE(LoadIconResourceAsDib(mixed, 32, 32, false).isNull()) << "no such size";
  const QByteArray other = Fixture("no-16-in-32.ico");
  EXPECT_TRUE(LoadIconResourceAsDib(other, 16, 16, false).isNull())
      << "the 8-bit 16x16 image does not stand in";
  EXPECT_EQ(LoadIconResourceAsDib(other, 32, 32, false).pixel(5, 5), qRgba(10, 20, 30, 255));
}

TEST(AlphaIconTest, LooksAndPremultiplication) {
  QImage source(4, 1, QImage::Format_ARGB32);
  source.setPixel(0, 0, qRgba(128, 128, 128, 255));
  source.setPixel(1, 0, qRgba(255, 255, 255, 255));
  source.setPixel(2, 0, qRgba(200, 100, 50, 0));
  source.setPixel(3, 0, qRgba(200, 100, 50, 128));
  // Results are rounded down: the dark look gives 97.2, the grey look 180.7, and half-clear 200,
  // 100, 50 become 100.4, 50.2 and 25.1.
  struct Case {
    int look, x;
    QRgb expected;
  } cases[] = {
      {kLookDark, 0, qRgba(97, 97, 97, 255)},     // (128 / 255)^1.4 x 255
      {kLookDark, 1, qRgba(255, 255, 255, 255)},  // white stays white
      {kLookNormal, 2, qRgba(0, 0, 0, 0)},        // nothing left of a clear pixel
      {kLookNormal, 3, qRgba(100, 50, 25, 128)},  // c x 128 / 255 rounded down
      {kLookGrey, 1, qRgba(255, 255, 255, 255)},  // white stays white
      {kLookGrey, 0, qRgba(180, 180, 180, 255)},  // sqrt(128 / 255) x 255 lightens
  };
  for (const Case& c : cases) {
    // Zeros for the rectangle take the whole source, so all four pixels can be read from the
    // result.
    const QImage out = MakePremultipliedBitmap(source, 0, 0, 0, 0, c.look);
    EXPECT_EQ(out.pixel(c.x, 0), c.expected) << "look " << c.look << " pixel " << c.x;
  }
  // A rectangle counted from the top is not flipped.
  const QImage part = MakePremultipliedBitmap(source, 1, 0, 2, 1, kLookNormal);
  EXPECT_EQ(part.size(), QSize(2, 1));
  EXPECT_EQ(part.pixel(0, 0), qRgba(255, 255, 255, 255));
}

TEST(AlphaIconTest, ConstantAlphaHalfAndBlackWhereTransparent) {
  const QImage icon = LoadIconResourceAsDib(Fixture("mixed-8-and-32.ico"), 16, 16, true);
  ASSERT_FALSE(icon.isNull());
  QImage canvas(16, 16, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The inner scope ends the painter before the canvas is read and filled again.
    QPainter p(&canvas);
    EXPECT_TRUE(DrawBitmapAlphaBlend(p, 0, 0, 0, 0, 0, 0, icon, kLookNormal, true, 128));
  }
  // 128 x 128 / 255 is about 64, and the white beneath adds 127; the tolerance allows for rounding
  // in the blend.
  EXPECT_NEAR(qRed(canvas.pixel(0, 0)), 191, 2) << "half of grey 128 over white";
  EXPECT_EQ(canvas.pixel(12, 12), QColor(Qt::white).rgb()) << "clear parts stay clear";

  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    DrawAlphaBitmap(p, 0, 0, 0, 0, 0, 0,
                    LoadIconResourceAsDib(Fixture("mixed-8-and-32.ico"), 16, 16, false),
                    kLookNormal, true);
  }
  // Here the clear pixel is copied, not blended: its premultiplied black replaces the white
  // canvas.
  EXPECT_EQ(canvas.pixel(12, 12), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(128, 128, 128));

  const QIcon classic = MakeIconFromAlphaResource(Fixture("mixed-8-and-32.ico"), 16, 16, Qt::blue);
  ASSERT_FALSE(classic.isNull());
  // A pixmap's image format depends on the platform, so it is converted before exact pixel values
  // are compared.
  const QImage shown = classic.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(shown.pixel(12, 12)), 0) << "the AND mask keeps the corner transparent";
  EXPECT_EQ(shown.pixel(0, 0), qRgba(128, 128, 128, 255));
}

TEST(AlphaIconTest, DamagedFilesGiveNothing) {
  const QByteArray good = Fixture("mixed-8-and-32.ico");
  // The cuts fall inside the 6-byte file header, inside the two 16-byte directory entries that end
  // at 38, inside the second image's data, and one byte before the end.
  std::vector<QByteArray> bad = {QByteArray(), good.left(5), good.left(30), good.left(1500),
                                 good.left(good.size() - 1)};
  QByteArray hugeWidth = good;
  // The 32-bit entry's header claims a 100000-pixel width.
  const int header = 1422;
  const qint32 wide = 100000;
  // Offset 4 in the bitmap header is the width. Writing through data() detaches the copy, so the
  // good bytes stay unchanged.
  std::memcpy(hugeWidth.data() + header + 4, &wide, 4);
  bad.push_back(hugeWidth);
  QByteArray manyColours = good;
  // That many four-byte palette entries take 2^32 bytes, which is 0 in 32-bit arithmetic, so a
  // size check done in 32 bits would pass it.
  const quint32 used = 0x40000000;
  std::memcpy(manyColours.data() + header + 32, &used, 4);
  bad.push_back(manyColours);
  for (const QByteArray& file : bad) {
    QImage mask;
    EXPECT_TRUE(LoadAlphaIconDib(file, 16, 16, &mask).isNull()) << file.size();
  }
  // Random changes anywhere never crash nor read past the bytes.
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    QByteArray file = good;
    for (int i = 0; i < 8; ++i) file[int(random() % file.size())] = char(random());
    // The result is not checked, because a change that hits only pixel data leaves a file that
    // still loads.
    LoadAlphaIconDib(file, 16, 16, nullptr);
    MakeIconFromAlphaResource(file, 16, 16, Qt::white);
  }
}

TEST(AlphaIconTest, PackedBitmapOffsetsAndRows) {
  BYTE header[40] = {40};
  struct Case {
    WORD bits;
    DWORD used;
    std::size_t offset;
  } cases[] = {{1, 0, 48}, {4, 0, 104}, {8, 0, 1064}, {24, 0, 40}, {32, 0, 40}, {8, 3, 52}};
  // The offset is the 40-byte header plus four bytes per palette entry: 40 + 2 x 4 = 48 for one
  // bit, 40 + 256 x 4 = 1064 for eight. A nonzero used count replaces the full palette, giving 40
  // + 3 x 4 = 52.
  for (const Case& c : cases) {
    std::memcpy(header + 14, &c.bits, 2);
    std::memcpy(header + 32, &c.used, 4);
    EXPECT_EQ(GetPackedDibBits(header, 2000), c.offset) << c.bits << " " << c.used;
  }
  // Thirty bytes cannot hold the header, and 0 reports that.
  EXPECT_EQ(GetPackedDibBits(header, 30), 0u);
  // Rows are padded to four bytes: 5 pixels of 24 bits are 15 bytes and become 16; 16 pixels of
  // one bit are 2 and become 4.
  EXPECT_EQ(GetDibRowBytes(24, 1, 5), 16u);
  EXPECT_EQ(GetDibRowBytes(1, 1, 16), 4u);
}

}  // namespace
}  // namespace foundation
