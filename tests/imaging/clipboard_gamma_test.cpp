/*
 * Checks gamma tables, bitmap handles, the reader for packed bitmaps, pasting from the clipboard
 * and the Qt view of an image's storage, with small pictures whose pixels can be worked out by
 * hand. A typical test builds bytes or an image, passes it through one conversion and compares
 * single pixels as 0xRRGGBB, although the stored order is blue, green, red. Rows are stored from
 * the bottom up, while ColourAt counts from the top. Tests that use the clipboard must first
 * create the one application object they all share.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "imaging/bitmap_handles.h"
#include "imaging/clipboard.h"
#include "imaging/gamma.h"
#include "imaging/pixel_format.h"
#include "test_env.h"
#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Qt keeps references to argc and argv for as long as the application lives, so they are static
// too. The object is made on the first call and is never deleted, so it is not torn down among the
// other statics at exit.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "imaging_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

TEST(GammaTable, WorkedValues) {
  GammaTable t;
  EXPECT_EQ(t.GetGamma(), 1.0);
  // Truncation makes even gamma 1 drop a few values by one (255 x 33/255 is just below 33).
  EXPECT_EQ(t.table8[128], 128);
  EXPECT_EQ(t.table8[33], 32);
  t.SetGamma(2.2);
  EXPECT_EQ(t.table8[0], 0);
  // 255 x (1/255)^(1/2.2) is about 20.5 and the fraction is cut off, not rounded. In the same way
  // 128 gives 186.4 and so 186.
  EXPECT_EQ(t.table8[1], 20);
  EXPECT_EQ(t.table8[2], 28);
  EXPECT_EQ(t.table8[3], 33);
  EXPECT_EQ(t.table8[128], 186);
  EXPECT_EQ(t.table8[255], 255);
  EXPECT_EQ(t.table5[31], 31);
  t.SetGamma(0);  // taken as 1
  EXPECT_EQ(t.GetGamma(), 1.0);
  EXPECT_EQ(t.table8[255], 255);
}

TEST(GammaTable, AppliedToEachDepthOnce) {
  GammaTable t;
  t.SetGamma(2.2);
  auto rgb = Rgb24({{0x800101, 0x020202}});
  rgb->ApplyGamma(t);
  EXPECT_EQ(ColourAt(*rgb, 0, 0), DWORD(186 << 16 | 20 << 8 | 20));

  Dib w;
  w.Create(1, 1, 16);
  // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, so each channel goes through
  // the 32-step table. Blue is at its maximum and stays 31.
  const WORD p = WORD(16 << 10 | 1 << 5 | 31);
  std::memcpy(w.bits, &p, 2);
  w.ApplyGamma(t);
  WORD q;
  std::memcpy(&q, w.bits, 2);
  EXPECT_EQ(q, WORD(t.table5[16] << 10 | t.table5[1] << 5 | 31));

  auto pal = Indexed(2, 1, 4, GreyRamp(16), [](int x, int) { return x; });
  // At 4 bits both pixels share this one byte.
  const BYTE index = pal->bits[0];
  pal->ApplyGamma(t);
  // Entry 8 of the 16-step ramp is 8 x 17 = 136, and only the colour table is corrected.
  EXPECT_EQ(pal->GetPalette()[8].rgbGreen, t.table8[136]);
  EXPECT_EQ(pal->bits[0], index);  // pixels keep their indices

  // The source image is destroyed at the end of this statement, so the shared one must hold its
  // own pixels.
  auto* shared = new SharedDib(*Rgb24({{0x808080}}));
  shared->ApplyGamma(t);
  // The second call must find gammaApplied set and do nothing; otherwise 186 would be brightened
  // again.
  shared->ApplyGamma(t);
  EXPECT_EQ(ColourAt(shared->dib, 0, 0), 0xBABABAu);  // 186 once, not twice
  EXPECT_EQ(shared->gammaApplied, 1);
  shared->Release();
}

TEST(DibPalette, CreatePaletteWithAndWithoutGamma) {
  auto pal = Indexed(2, 1, 4, GreyRamp(16), [](int, int) { return 0; });
  pal->GetPalette()[3] = RGBQUAD{1, 2, 128, 0};
  HPALETTE plain = pal->CreatePalette(1.0);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(GetPaletteSize(plain), 16);
  PALETTEENTRY e;
  GetPaletteEntries(plain, 3, 1, &e);
  // RGBQUAD lists blue, green, red and PALETTEENTRY red, green, blue, so the same colour appears
  // in reverse order.
  EXPECT_EQ(e, (PALETTEENTRY{128, 2, 1, 0}));
  DeleteObject(plain);
  HPALETTE bright = pal->CreatePalette(2.2);
  GetPaletteEntries(bright, 3, 1, &e);
  EXPECT_EQ(e.peRed, 186);
  DeleteObject(bright);
  // A 24-bit image has no colour table to make a palette from.
  EXPECT_EQ(Rgb24({{0}})->CreatePalette(1.0), nullptr);
}

TEST(BitmapHandles, RotatedSectionsAndPackedCopies) {
  // A 2 x 1 8-bit section a, b turned by 90 shows a at the top and b below it.
  auto src = Indexed(2, 1, 8, GreyRamp(256), [](int x, int) { return x ? 200 : 100; });
  HBITMAP section = src->ToDIBSection();
  ASSERT_NE(section, nullptr);
  HBITMAP cw = RotateDIBSection(section, nullptr, 90);
  Dib turned;
  turned.AttachBitmap(cw, 1);
  ASSERT_EQ(turned.GetWidth(), 1);
  ASSERT_EQ(turned.GetHeight(), 2);
  EXPECT_EQ(turned.RowFromTop(0)[0], 100);
  EXPECT_EQ(turned.RowFromTop(1)[0], 200);
  EXPECT_EQ(turned.GetPalette()[200].rgbRed, 200);

  auto rgb = Rgb24Of(5, 3, [](int x, int y) { return x * 50 + y * 0x010000; });
  HBITMAP s24 = rgb->ToDIBSection();
  HBITMAP a = RotateDIBSection(s24, nullptr, 270), b = RotateDIBSection(s24, nullptr, -90),
          half = RotateDIBSection(s24, nullptr, 180);
  Dib da, db, dh;
  da.AttachBitmap(a, 1);
  db.AttachBitmap(b, 1);
  dh.AttachBitmap(half, 1);
  // The sizes must agree first, or the comparison below could read past the smaller image. 270 and
  // -90 are the same turn, so the stored bytes have to match too.
  ASSERT_EQ(da.GetImageSize(), db.GetImageSize());
  EXPECT_EQ(std::memcmp(da.bits, db.bits, std::size_t(da.GetImageSize())), 0);
  // After half a turn the top left pixel is the one that was at the bottom right of the 5 x 3
  // picture.
  EXPECT_EQ(ColourAt(dh, 0, 0), ColourAt(*rgb, 4, 2));
  // A turn by 0 makes no new section, so a caller gets null and keeps using the one it has.
  EXPECT_EQ(RotateDIBSection(s24, nullptr, 0), nullptr);

  // With a palette the new section's colours come from it.
  const PALETTEENTRY entries[2] = {{9, 9, 9, 0}, {1, 2, 3, 0}};
  HPALETTE hp = CreatePalette(entries, 2);
  auto bw = Indexed(3, 2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [](int x, int) { return x & 1; });
  HBITMAP s1 = bw->ToDIBSection();
  HBITMAP p1 = RotateDIBSection(s1, hp, 180);
  RGBQUAD table[2];
  ASSERT_EQ(GetDIBColorTable(p1, 0, 2, table), 2);
  // The section's own table was black and white, so this colour can only have come from entry 1 of
  // the palette, again with red and blue in swapped places.
  EXPECT_EQ(table[1], (RGBQUAD{3, 2, 1, 0}));
  DeleteObject(p1);
  DeleteObject(s1);
  DeleteObject(hp);

  HGLOBAL packed = BitmapToPackedDib(s24);
  ASSERT_NE(packed, nullptr);
  Dib back;
  // Going to a packed block and back must reproduce the 24-bit rows exactly.
  back.FromGlobal(packed);
  ASSERT_FALSE(back.IsEmpty());
  EXPECT_EQ(std::memcmp(back.bits, rgb->bits, std::size_t(rgb->GetImageSize())), 0);
  EXPECT_EQ(BitmapToPackedDib(nullptr), nullptr);
  DeleteObject(s24);
  DeleteObject(section);
}

// A packed bitmap laid out by hand: header, optional masks or table, rows.
std::vector<BYTE> Packed(BITMAPINFOHEADER h, const std::vector<BYTE>& extra,
                         const std::vector<BYTE>& rows) {
  // The header takes 40 bytes, and the masks or table follow it at once. Nothing is checked or
  // padded here: callers supply rows already filled up to a multiple of four bytes, and the tests
  // of malformed blocks rely on being able to pass parts that do not fit the header.
  std::vector<BYTE> v(40 + extra.size() + rows.size());
  std::memcpy(v.data(), &h, 40);
  std::copy(extra.begin(), extra.end(), v.begin() + 40);
  std::copy(rows.begin(), rows.end(), v.begin() + 40 + std::ptrdiff_t(extra.size()));
  return v;
}

TEST(PackedBitmap, LayoutsFromOtherPrograms) {
  {  // 32 bits become 24
    // The fourth byte of each pixel is dropped. The second pixel is stored as 4, 5, 6, which reads
    // as 0x060504.
    auto bytes = Packed(Header(2, 1, 32), {}, {1, 2, 3, 99, 4, 5, 6, 99});
    std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetBitCount(), 24);
    EXPECT_EQ(ColourAt(*d, 1, 0), 0x060504u);
  }
  {  // 5-6-5 masks become 5-5-5 with the lowest green bit dropped
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::vector<BYTE> m(12);
    std::memcpy(m.data(), masks, 12);
    // The six-bit green value 3 loses its lowest bit and becomes 1, while red and blue have five
    // bits already and only red moves down by one place.
    const WORD px = WORD(31 << 11 | 3 << 5 | 1);
    auto bytes = Packed(Header(1, 1, 16, BI_BITFIELDS), m, {BYTE(px), BYTE(px >> 8), 0, 0});
    std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->header->biCompression, BI_RGB);
    EXPECT_EQ(Word(d->bits), WORD(31 << 10 | 1 << 5 | 1));
  }
  {  // 8 bits with 16 colours: the rows start 40 + 64 bytes in
    std::vector<BYTE> table(64, 0);
    // Entry 5 starts at byte 20 and red is its third byte. 77 is the 0x4D expected below. A reader
    // that assumed 256 entries would look for the rows beyond the end of the block.
    table[4 * 5 + 2] = 77;  // entry 5 red
    auto bytes = Packed(Header(1, 1, 8, BI_RGB, 16), table, {5, 0, 0, 0});
    std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetColorCount(), 16);
    EXPECT_EQ(ColourAt(*d, 0, 0), 0x4D0000u);
  }
  {  // top-down rows are stored bottom-up
    // A negative height marks rows stored from the top down, so they must be reversed and the
    // height made positive.
    auto bytes = Packed(Header(1, -2, 24), {}, {1, 1, 1, 0, 2, 2, 2, 0});
    std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->header->biHeight, 2);
    EXPECT_EQ(ColourAt(*d, 0, 0), 0x010101u);  // first row in the block is the top
  }
}

// A pasted header (44 bytes, tests/data) of width and height near 2^31 at 32 bits: the
// rows it claims are refused by arithmetic that cannot overflow (the sanitizer preset
// caught the product that did).
TEST(PackedBitmap, AHeaderClaimingRowsBeyondAnyMemoryIsRefused) {
  const std::string bytes =
      picora::test::ReadFile(picora::test::DataPath("imaging/overflowing_packed_header.dib"));
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(DibFromPackedBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), nullptr);
}

// Lays the three masks out in the order red, green, blue that BI_BITFIELDS puts after the header.
std::vector<BYTE> Masks(DWORD red, DWORD green, DWORD blue) {
  const DWORD m[3] = {red, green, blue};
  std::vector<BYTE> v(12);
  std::memcpy(v.data(), m, 12);
  return v;
}

// A table shorter than the depth allows, with pixels that point past it: drawing and
// converting the pasted image read only the table it carries, and such pixels show black.
TEST(PackedBitmap, PixelsPastAShortTableShowBlack) {
  App();
  struct Case {
    WORD bpp;
    BYTE pixels;  // the first byte of the only row: pixel 0 is index 0, pixel 1 the largest
  };
  // 0x40 is 01 followed by zeros, so the two 1-bit pixels are 0 and 1. 0x0F holds the 4-bit
  // indices 0 and 15. For 8 bits one byte is not enough, so the row is replaced below by 0 and
  // 255.
  const Case cases[] = {{1, 0x40}, {4, 0x0F}, {8, 0}};
  for (const auto& c : cases) {
    std::vector<BYTE> row = {c.pixels, 0, 0, 0};
    if (c.bpp == 8) row = {0, 255, 0, 0};
    const std::vector<BYTE> table = {10, 20, 30, 0};  // one entry: blue 10, green 20, red 30
    auto bytes = Packed(Header(2, 1, c.bpp, BI_RGB, 1), table, row);
    std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(d) << c.bpp;
    EXPECT_EQ(ColourAt(*d, 0, 0), 0x1E140Au) << c.bpp;
    EXPECT_EQ(ColourAt(*d, 1, 0), 0u) << c.bpp;
    // The conversion to 24 bits and the Qt view below reach the colour table by other ways than
    // ColourAt, so each is checked for the same two colours.
    std::unique_ptr<Dib> rgb(ConvertDibFormat(d.get(), kFormatRgb24));
    ASSERT_TRUE(rgb) << c.bpp;
    EXPECT_EQ(ColourAt(*rgb, 0, 0), 0x1E140Au) << c.bpp;
    EXPECT_EQ(ColourAt(*rgb, 1, 0), 0u) << c.bpp;
    const QImage shown = StorageImage(*d);
    ASSERT_FALSE(shown.isNull()) << c.bpp;
    EXPECT_EQ(shown.pixel(0, 0), qRgb(30, 20, 10)) << c.bpp;
    EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 0)) << c.bpp;
  }
  // Within the table nothing changes: the image keeps the table it came with.
  auto bytes = Packed(Header(2, 1, 8, BI_RGB, 2), std::vector<BYTE>(8, 7), {0, 1, 0, 0});
  std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetColorCount(), 2);
}

// 16-bit masks wider than a byte per channel keep their top bits.
TEST(PackedBitmap, WideSixteenBitMasks) {
  const WORD px = 0xFFFF;
  auto bytes =
      Packed(Header(1, 1, 16, BI_BITFIELDS), Masks(0xFFFF, 0, 0), {BYTE(px), BYTE(px >> 8), 0, 0});
  std::unique_ptr<Dib> d(DibFromPackedBytes(bytes.data(), bytes.size()));
  ASSERT_TRUE(d);
  // Red covers all 16 bits, of which the top five remain: 31. Green and blue have empty masks and
  // give 0.
  EXPECT_EQ(Word(d->bits), WORD(31 << 10));
}

// The block comes from another program: whatever its header claims, nothing is read past it.
TEST(PackedBitmap, MalformedBlocksAreRefused) {
  const std::vector<BYTE> row4 = {1, 2, 3, 0};
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  // Each block breaks one rule. At 32 bits a width of 0x40000000 needs 2^32 bytes a row, which is
  // 0 in 32-bit arithmetic. An 8-bit image without a colour count needs 1024 bytes of table, not
  // 100. 0xF801 has a hole between its bits, and 0x1F0000 lies above the 16 bits of a pixel. The
  // compressed block has its full table, so that the compression is the reason for refusing it.
  std::vector<Case> cases = {
      {"rows cut short", Packed(Header(1, 2, 24), {}, row4)},
      {"huge height", Packed(Header(1, 0x7FFFFFFF, 24), {}, row4)},
      {"wrapping size", Packed(Header(0x40000000, 8, 32), {}, row4)},
      {"table cut short", Packed(Header(1, 1, 8), std::vector<BYTE>(100), row4)},
      {"masks missing", Packed(Header(1, 1, 16, BI_BITFIELDS), {}, {})},
      {"mask with a gap",
       Packed(Header(1, 1, 16, BI_BITFIELDS), Masks(0xF801, 0x07E0, 0x1F), row4)},
      {"mask past the pixel",
       Packed(Header(1, 1, 16, BI_BITFIELDS), Masks(0x1F0000, 0x07E0, 0x1F), row4)},
      {"compressed", Packed(Header(1, 1, 8, 1), std::vector<BYTE>(1024), row4)},
      {"odd depth", Packed(Header(1, 1, 7), {}, row4)},
      {"no width", Packed(Header(0, 1, 24), {}, row4)},
      {"header only", std::vector<BYTE>(20, 0)},
  };
  auto bigHeader = Packed(Header(1, 1, 24), {}, row4);
  // The block is 44 bytes long, so a header of 4000 would put the pixels far beyond its end.
  reinterpret_cast<BITMAPINFOHEADER*>(bigHeader.data())->biSize = 4000;
  cases.push_back({"header size past the block", bigHeader});
  for (const auto& c : cases)
    EXPECT_EQ(DibFromPackedBytes(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
}

TEST(Clipboard, BitmapRoundTripThroughQtsBmpWriter) {
  App();
  QImage image(3, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(2, 0, qRgb(0, 0, 255));
  image.setPixel(0, 1, qRgb(10, 20, 30));
  image.setPixel(1, 1, qRgb(40, 50, 60));
  image.setPixel(2, 1, qRgb(70, 80, 90));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  // Qt writes a BMP file, which begins with a 14-byte file header that the packed blocks above do
  // not have.
  ASSERT_TRUE(image.save(&buffer, "BMP"));
  auto* mime = new QMimeData;
  mime->setData("image/bmp", bmp);
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  ASSERT_EQ(IsImageOnClipboard(), 1);
  std::unique_ptr<Dib> d(PasteDibFromClipboard());
  ASSERT_TRUE(d);
  ASSERT_EQ(d->GetWidth(), 3);
  ASSERT_EQ(d->GetHeight(), 2);
  // Both sides count rows from the top, and the mask removes the alpha byte that QImage sets to
  // 0xFF.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(ColourAt(*d, x, y), image.pixel(x, y) & 0xFFFFFF) << x << "," << y;

  // A picture offered only as PNG, as many programs do.
  QByteArray png;
  QBuffer pngBuffer(&png);
  pngBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&pngBuffer, "PNG"));
  auto* other = new QMimeData;
  other->setData("image/png", png);
  QGuiApplication::clipboard()->setMimeData(other);
  ASSERT_EQ(IsImageOnClipboard(), 1);
  std::unique_ptr<Dib> fromPng(PasteDibFromClipboard());
  ASSERT_TRUE(fromPng);
  // PNG is lossless, so the colour must match exactly.
  EXPECT_EQ(ColourAt(*fromPng, 2, 1), image.pixel(2, 1) & 0xFFFFFF);

  // Setting text replaces the picture, so the question and the paste must both report that there
  // is none.
  QGuiApplication::clipboard()->setText("no picture");
  EXPECT_EQ(IsImageOnClipboard(), 0);
  EXPECT_EQ(PasteDibFromClipboard(), nullptr);
}

TEST(Clipboard, VectorPictureRendersAtItsOwnSize) {
  App();
  const QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
      "<rect x='0' y='0' width='4' height='4' fill='#ff0000'/></svg>";
  auto* mime = new QMimeData;
  mime->setData("image/svg+xml", svg);
  QGuiApplication::clipboard()->setMimeData(mime);
  ASSERT_EQ(IsImageOnClipboard(), 1);
  std::unique_ptr<Dib> d(PasteDibFromClipboard());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetWidth(), 8);
  EXPECT_EQ(d->GetHeight(), 4);
  // The rectangle covers the left four of the eight columns, so x = 1 lies inside it and x = 6
  // outside.
  EXPECT_EQ(ColourAt(*d, 1, 0), 0xFF0000u);
  EXPECT_EQ(ColourAt(*d, 6, 3), 0xFFFFFFu);  // uncovered area is white
}

TEST(StorageImage, SharesRowsWhereQtHasTheLayout) {
  App();
  auto rgb = Rgb24Of(3, 2, [](int x, int y) { return x * 80 + y * 0x100; });
  QImage view = StorageImage(*rgb);
  // The same address means that no pixels were copied, so the view is valid only as long as the
  // image it was made from.
  EXPECT_EQ(view.constBits(), rgb->bits);
  EXPECT_EQ(view.pixel(2, 0) & 0xFFFFFF, ColourAt(*rgb, 2, 1));  // storage row 0 is the bottom

  auto pal = Indexed(3, 2, 8, GreyRamp(16), [](int x, int) { return x; });  // short table
  QImage indexed = StorageImage(*pal);
  EXPECT_EQ(indexed.constBits(), pal->bits);
  // The 16 colours are extended to 256, so that every value a byte can hold has an entry.
  EXPECT_EQ(indexed.colorCount(), 256);

  // Qt has no 4-bit format, so this image is copied into another layout. The row order stays that
  // of the storage, with the bottom row first.
  auto four = Indexed(3, 2, 4, GreyRamp(16), [](int x, int) { return x * 7; });
  QImage copied = StorageImage(*four);
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.pixel(1, 0) & 0xFFFFFF, ColourAt(*four, 1, 1));
  HBITMAP s = rgb->ToDIBSection();
  DIBSECTION ds;
  GetDibSection(s, &ds);
  // The view points into the section's own memory, so the section is deleted only after it has
  // been used.
  EXPECT_EQ(StorageImage(s).constBits(), ds.bits);
  DeleteObject(s);
}

}  // namespace
