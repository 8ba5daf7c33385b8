#include "imaging/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "imaging/handles.h"
#include "test_images.h"

using namespace imaging;
using imaging::test::Header;

namespace {

// A Dib that only borrows a header, to test the accessors on odd headers.
struct BorrowedHeader {
  std::vector<BYTE> block;
  Dib dib;
  explicit BorrowedHeader(const BITMAPINFOHEADER& h) : block(40 + 4 * 256) {
    std::memcpy(block.data(), &h, 40);
    dib.header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  }
  ~BorrowedHeader() { dib.header = nullptr; }
};

TEST(Dib, EmptyRecordAccessorsGiveZero) {
  Dib d;
  EXPECT_EQ(d.GetWidth(), 0);
  EXPECT_EQ(d.GetHeight(), 0);
  EXPECT_EQ(d.GetStride(), 0);
  EXPECT_EQ(d.GetImageSize(), 0);
  EXPECT_EQ(d.GetColorCount(), 0);
  EXPECT_EQ(d.GetPalette(), nullptr);
  EXPECT_TRUE(d.IsEmpty());
}

TEST(Dib, StrideColourCountAndSizeFollowTheHeader) {
  struct Case {
    BITMAPINFOHEADER h;
    int stride, colours;
    std::int64_t size;
  };
  const Case cases[] = {
      {Header(1, 5, 24), 4, 0, 20},
      {Header(3, 2, 8), 4, 256, 8},
      {Header(33, 1, 1), 8, 2, 8},
      {Header(7, 3, 4), 4, 16, 12},
      {Header(3, 1, 8, BI_RGB, 300), 4, 256, 4},
      {Header(3, 1, 8, BI_RGB, 16), 4, 16, 4},
      {Header(2, 1, 16), 4, 0, 4},
      {Header(-5, -2, 24), 16, 0, 32},
      {Header(3, 1, 64, BI_RGB64), 24, 0, 24},
  };
  for (const auto& c : cases) {
    BorrowedHeader b(c.h);
    EXPECT_EQ(b.dib.GetStride(), c.stride) << c.h.biWidth << "x" << c.h.biBitCount;
    EXPECT_EQ(b.dib.GetColorCount(), c.colours) << c.h.biWidth << "x" << c.h.biBitCount;
    EXPECT_EQ(b.dib.GetImageSize(), c.size) << c.h.biWidth << "x" << c.h.biBitCount;
    EXPECT_EQ(b.dib.GetPalette() != nullptr, c.colours != 0);
  }
}

TEST(Dib, CreateMarksCompression) {
  struct Case {
    int bpp, grey16;
    DWORD compression;
  };
  for (const Case& c : {Case{64, 1, BI_RGB64}, Case{48, 0, BI_RGB64}, Case{16, 1, BI_GRAY16},
                        Case{16, 0, BI_RGB}, Case{24, 0, BI_RGB}}) {
    Dib d;
    d.Create(4, 3, c.bpp, 0, nullptr, nullptr, c.grey16);
    ASSERT_FALSE(d.IsEmpty());
    EXPECT_EQ(d.header->biCompression, c.compression) << c.bpp;
    EXPECT_EQ(d.header->biSize, 40u);
    EXPECT_EQ(d.header->biPlanes, 1);
    EXPECT_EQ(d.ownsBits, 1u);
    EXPECT_EQ(d.ownsHeader, 1);
  }
}

TEST(Dib, CreateCopiesPaletteAndBits) {
  const RGBQUAD pal[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  const BYTE rows[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  Dib d;
  d.Create(2, 2, 1, 2, pal, rows);
  ASSERT_FALSE(d.IsEmpty());
  EXPECT_EQ(d.header->biClrUsed, 0u);
  EXPECT_EQ(d.GetPalette()[1], pal[1]);
  EXPECT_EQ(std::memcmp(d.bits, rows, 8), 0);
}

// A short table for a palette depth is recorded, so that nobody reads past the block.
TEST(Dib, CreateRecordsAShortColourTable) {
  Dib d;
  d.Create(4, 4, 8, 16);
  ASSERT_FALSE(d.IsEmpty());
  EXPECT_EQ(d.header->biClrUsed, 16u);
  EXPECT_EQ(d.GetColorCount(), 16);
}

// A palette depth made without a table reports a full one: the block holds it, cleared, so
// copying the picture or reading its pixels stays within the block (asan checks the reads).
TEST(Dib, CreateWithoutATableHoldsTheFullTableItReports) {
  for (const int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    Dib d;
    d.Create(3, 2, bits, 0);
    ASSERT_FALSE(d.IsEmpty());
    ASSERT_EQ(d.GetColorCount(), 1 << bits);
    const RGBQUAD black{0, 0, 0, 0};
    EXPECT_EQ(d.GetPalette()[(1 << bits) - 1], black);
    std::memset(d.bits, 0xFF, std::size_t(d.GetImageSize()));
    Dib copy;
    copy.Copy(d);
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.GetColorCount(), 1 << bits);
    EXPECT_EQ(copy.GetPalette()[(1 << bits) - 1], black);
  }
}

// Sizes from image headers must not wrap into a short block.
TEST(Dib, CreateRefusesSizesThatOverflowOrAreTooLarge) {
  struct Case {
    int w, h, bpp, colours;
  };
  const Case cases[] = {
      {0x7FFFFFFF, 0x7FFFFFFF, 24, 0},  // wraps in 32 bits
      {65536, 65536, 32, 0},            // exactly 2^34 bytes
      {0x40000000, 1, 64, 0},           // stride alone beyond 32 bits
      {int(0x80000000), 1, 8, 0},       // no absolute value
      {10, 10, 0, 0},                   // no depth
      {10, 10, 128, 0},
      {10, 10, 8, 257},
      {10, 10, 8, -1},
  };
  for (const auto& c : cases) {
    Dib d;
    d.Create(c.w, c.h, c.bpp, c.colours);
    EXPECT_TRUE(d.IsEmpty()) << c.w << "x" << c.h << "x" << c.bpp;
    EXPECT_EQ(d.header, nullptr);
  }
}

TEST(Dib, CopyIsDeepAndMakesHeightPositive) {
  Dib a;
  a.Create(3, -2, 24);
  for (int i = 0; i < a.GetImageSize(); ++i) a.bits[i] = BYTE(i);
  a.header->biCompression = BI_RGB;
  Dib b;
  b.Copy(a);
  ASSERT_FALSE(b.IsEmpty());
  EXPECT_NE(b.bits, a.bits);
  EXPECT_EQ(b.header->biHeight, 2);
  EXPECT_EQ(std::memcmp(b.bits, a.bits, std::size_t(a.GetImageSize())), 0);
  BYTE* before = a.bits;
  a.Copy(a);
  EXPECT_EQ(a.bits, before);
  EXPECT_EQ(a.bits[5], 5);
}

TEST(Dib, FreeTwiceIsHarmless) {
  Dib d;
  d.Create(2, 2, 8, 256);
  d.Free();
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(d.ownsBits, 0u);
  d.Free();
}

TEST(Dib, FromGlobalFindsRowsAfterTheTableAndChecksTheBlock) {
  // 64-bit packed bitmap with two 8-byte table entries: rows start 40 + 16 bytes in.
  const BITMAPINFOHEADER h = Header(1, 1, 64, BI_RGB64, 2);
  HGLOBAL g = GlobalAlloc(GMEM_ZEROINIT, 40 + 16 + 8);
  std::memcpy(GlobalLock(g), &h, 40);
  {
    Dib d;
    d.FromGlobal(g);
    ASSERT_FALSE(d.IsEmpty());
    EXPECT_EQ(d.bits - reinterpret_cast<BYTE*>(d.header), 56);
    EXPECT_EQ(d.hGlobal, g);
    EXPECT_EQ(d.ownsBits, 0u);
  }  // frees the block

  // A block shorter than its header claims is refused (and not taken over).
  const BITMAPINFOHEADER big = Header(1000, 1000, 24);
  HGLOBAL shortBlock = GlobalAlloc(GMEM_ZEROINIT, 40 + 100);
  std::memcpy(GlobalLock(shortBlock), &big, 40);
  Dib d;
  d.FromGlobal(shortBlock);
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(d.hGlobal, nullptr);
  GlobalFree(shortBlock);
}

TEST(Dib, ToGlobalAndBackKeepsTableAndRows) {
  const RGBQUAD pal[16] = {{10, 20, 30, 0}};
  Dib a;
  a.Create(5, 3, 4, 16, pal);
  for (int i = 0; i < a.GetImageSize(); ++i) a.bits[i] = BYTE(i * 7);
  HGLOBAL g = a.ToGlobal();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), std::size_t(40 + 64 + a.GetImageSize()));
  Dib b;
  b.FromGlobal(g);
  ASSERT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.GetPalette()[0], pal[0]);
  EXPECT_EQ(std::memcmp(a.bits, b.bits, std::size_t(a.GetImageSize())), 0);
}

TEST(Dib, GetPixelColorReadsEachDepthFromTheTop) {
  const RGBQUAD pal[16] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}};
  Dib four;
  four.Create(2, 2, 4, 16, pal);
  std::memset(four.bits, 0, std::size_t(four.GetImageSize()));
  four.RowFromTop(0)[0] = 0x23;  // top row: pixel 0 = 2, pixel 1 = 3
  four.RowFromTop(1)[0] = 0x10;
  BYTE bgr[3];
  four.GetPixelColor(0, 0, bgr);
  EXPECT_EQ(bgr[0], 2);
  four.GetPixelColor(1, 0, bgr);
  EXPECT_EQ(bgr[0], 3);
  four.GetPixelColor(0, 1, bgr);
  EXPECT_EQ(bgr[0], 1);

  Dib w16;
  w16.Create(1, 1, 16);
  const WORD p = (31 << 10) | (16 << 5) | 1;  // red 31, green 16, blue 1
  std::memcpy(w16.bits, &p, 2);
  w16.GetPixelColor(0, 0, bgr);
  EXPECT_EQ(bgr[0], 8);
  EXPECT_EQ(bgr[1], 128);
  EXPECT_EQ(bgr[2], 248);

  Dib rgb;
  rgb.Create(2, 2, 24);
  std::memset(rgb.bits, 0, std::size_t(rgb.GetImageSize()));
  rgb.SetPixel24(1, 0, 0x00112233);
  rgb.GetPixelColor(1, 0, bgr);
  EXPECT_EQ(bgr[0], 0x33);
  EXPECT_EQ(bgr[1], 0x22);
  EXPECT_EQ(bgr[2], 0x11);
  EXPECT_EQ(rgb.Row(1)[3], 0x33);  // top row is the last in storage
}

TEST(Dib, RowBitfieldsTo555DropsTheLowGreenBitOf565) {
  const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  const WORD src[2] = {WORD((31 << 11) | (63 << 5) | 31), WORD((1 << 11) | (3 << 5) | 2)};
  WORD out[2] = {};
  RowBitfieldsTo555(masks, reinterpret_cast<const BYTE*>(src), reinterpret_cast<BYTE*>(out), 2, 1,
                    16);
  EXPECT_EQ(out[0], 0x7FFF);
  EXPECT_EQ(out[1], WORD((1 << 10) | (1 << 5) | 2));
}

TEST(Dib, DibSectionRoundTrips) {
  const RGBQUAD pal[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  Dib a;
  a.Create(9, 2, 1, 2, pal);
  std::memset(a.bits, 0xA5, std::size_t(a.GetImageSize()));
  HBITMAP s = a.ToDIBSection();
  ASSERT_NE(s, nullptr);
  Dib copy;
  copy.FromBitmap(s);
  ASSERT_FALSE(copy.IsEmpty());
  EXPECT_EQ(copy.GetPalette()[1], pal[1]);
  EXPECT_EQ(std::memcmp(copy.bits, a.bits, std::size_t(a.GetImageSize())), 0);
  {
    Dib attached;
    attached.AttachBitmap(s, 0);
    DIBSECTION ds;
    GetDibSection(s, &ds);
    EXPECT_EQ(attached.bits, ds.bits);
    EXPECT_EQ(attached.hSection, s);
  }
  Dib owner;
  owner.AttachBitmap(s, 1);  // deletes the section when freed
  EXPECT_EQ(owner.ownsBits, 1u);

  Dib grey;
  grey.Create(2, 2, 16, 0, nullptr, nullptr, 1);
  EXPECT_EQ(grey.ToDIBSection(), nullptr);  // no display layer draws the marker
}

// Handing a record's rows to a section keeps them where they are (a full-size page is not
// copied); rows the record only views (a packed block, another section) are copied, and the
// record is empty afterwards either way.
TEST(Dib, ReleaseToDibSectionHandsOwnRowsOver) {
  const RGBQUAD pal[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  Dib own;
  own.Create(9, 3, 1, 2, pal);
  std::memset(own.bits, 0x5A, std::size_t(own.GetImageSize()));
  BYTE* rows = own.bits;
  HBITMAP s = own.ReleaseToDIBSection();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(own.IsEmpty());
  DIBSECTION ds;
  ASSERT_TRUE(GetDibSection(s, &ds));
  EXPECT_EQ(ds.bits, rows);
  EXPECT_EQ(ds.dsBmih.biHeight, 3);
  RGBQUAD table[2] = {};
  EXPECT_EQ(GetDIBColorTable(s, 0, 2, table), 2);
  EXPECT_EQ(table[1], pal[1]);

  Dib viewer;
  viewer.AttachBitmap(s, 0);
  HBITMAP copy = viewer.ReleaseToDIBSection();
  ASSERT_NE(copy, nullptr);
  DIBSECTION copied;
  GetDibSection(copy, &copied);
  EXPECT_NE(copied.bits, rows);
  EXPECT_EQ(std::memcmp(copied.bits, rows, std::size_t(ds.dsBmih.biSizeImage)), 0);
  DeleteObject(copy);
  DeleteObject(s);

  Dib grey;
  grey.Create(2, 2, 16, 0, nullptr, nullptr, 1);
  EXPECT_EQ(grey.ReleaseToDIBSection(), nullptr);
  EXPECT_TRUE(grey.IsEmpty());
}

TEST(SharedDib, CountsAndDeletesAtZero) {
  Dib a;
  a.Create(2, 2, 24);
  auto* s = new SharedDib(a);
  EXPECT_EQ(s->count.load(), 1);
  EXPECT_NE(s->dib.bits, a.bits);
  EXPECT_EQ(s->AddRef(), 2);
  EXPECT_EQ(s->Release(), 1);
  EXPECT_EQ(s->Release(), 0);

  // A packed block is taken over, also when its contents are refused (no leak).
  HGLOBAL bad = GlobalAlloc(GMEM_ZEROINIT, 10);
  auto* refused = new SharedDib(bad);
  EXPECT_TRUE(refused->dib.IsEmpty());
  refused->Release();
  HGLOBAL good = a.ToGlobal();
  auto* taken = new SharedDib(good);
  EXPECT_EQ(taken->dib.hGlobal, good);
  taken->Release();
}

// Holders cross threads (fetch threads, caches, the window): references taken and dropped
// on several threads at once must leave exactly one owner to free the picture.
TEST(SharedDib, CountsAcrossThreads) {
  Dib a;
  a.Create(4, 4, 24);
  auto* s = new SharedDib(a);
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([s] {
      for (int i = 0; i < kRounds; ++i) {
        s->AddRef();
        s->Release();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(s->count.load(), 1);
  EXPECT_EQ(s->Release(), 0);
}

TEST(Dib, CreateClearsRowPaddingOnly) {
  Dib d;
  d.Create(5, 3, 24);  // 15 bytes of pixels in a 16-byte row
  for (int y = 0; y < 3; ++y) EXPECT_EQ(d.Row(y)[15], 0);
  const BYTE given[16 * 2] = {1, 2, 3};
  Dib g;
  g.Create(5, 2, 24, 0, nullptr, given);
  EXPECT_EQ(g.bits[0], 1);
}

TEST(DibHistogram, CountsTwentyFourBitAndRefusesPalettes) {
  Dib a;
  a.Create(2, 1, 24);
  const BYTE px[6] = {0, 0, 255, 10, 20, 30};  // red, then blue 10 green 20 red 30
  std::memcpy(a.bits, px, 6);
  DibHistogram h;
  ASSERT_EQ(h.Compute(&a), 1);
  EXPECT_EQ(h.red[255], 1);
  EXPECT_EQ(h.red[30], 1);
  EXPECT_EQ(h.luminance[(306 * 255) >> 10], 1);
  EXPECT_EQ(h.luminance[(306 * 30 + 601 * 20 + 117 * 10) >> 10], 1);
  EXPECT_TRUE(h.IsValidFor(2, 1, 0));
  EXPECT_FALSE(h.IsValidFor(3, 1, 0));
  EXPECT_TRUE(h.IsValidFor(3, 1, 1));

  Dib p;
  p.Create(2, 2, 8, 256);
  EXPECT_EQ(h.Compute(&p), 0);
  EXPECT_EQ(h.Compute(nullptr), 0);
}

}  // namespace
