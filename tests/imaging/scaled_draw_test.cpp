/*
 * Draws small in-memory images through the scaling routines onto a QImage and checks the resulting
 * pixels. A helper paints into a canvas filled with a marker colour, and the expected values come
 * from the source image, from short hand-worked rows or from a second drawing that must be
 * identical. The low-level routines are tested first for replication, block averaging, linear and
 * cubic enlargement; the later tests check that the functions built around them choose the same
 * method. Coordinates count from the top on both sides, so canvas and source can be compared
 * directly.
 */
#include "imaging/scaled_draw.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "imaging/gamma.h"
#include "imaging/pixel_format.h"
#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// QGuiApplication keeps references to argc and argv, so they are static and outlive this call. The
// instance check lets any number of tests call this while at most one application object is
// created, which is then left alive for the rest of the run.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "imaging_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

// The alpha byte is 0xFF because an RGB32 image reports its pixels as opaque; a raw pixel() result
// can then be compared with this value directly.
constexpr QRgb kUntouched = 0xFF123456;

// Paints through `draw` into a fresh w x h canvas and returns it.
QImage Canvas(int w, int h, const std::function<void(QPainter*)>& draw) {
  EnsureApp();
  QImage canvas(w, h, QImage::Format_RGB32);
  canvas.fill(kUntouched);
  QPainter painter(&canvas);
  draw(&painter);
  // Painting is finished before the image is handed back, so the caller receives a canvas with no
  // painter active on it.
  painter.end();
  return canvas;
}

// Drops the alpha byte so that the result has the same 0x00RRGGBB form as ColourAt.
DWORD At(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

// A picture whose every pixel differs.
std::unique_ptr<Dib> Picture(int w, int h) {
  // Blue follows the column, green the row, and red both. Blue fits its byte up to x = 6 (243) and
  // green up to y = 5 (255); beyond that the carry is ORed into the next channel. Tests therefore
  // read expected colours back from the image instead of repeating this formula.
  return Rgb24Of(w, h, [](int x, int y) {
    return (x * 40 + 3) | ((y * 50 + 5) << 8) | ((x * 7 + y * 11) << 16);
  });
}

const RGBQUAD* Table(const Dib& d) {
  return d.GetPalette();
}

TEST(ScaledDraw, ReplicationShowsTheSourcePixelOfEachSpan) {
  auto src = Picture(3, 2);
  const QImage out = Canvas(8, 5, [&](QPainter* dc) {
    // The arguments run: target rectangle, source header, bits and colour table, source rectangle,
    // bottom-up flag, exposure warnings, gamma table. The result is the number of rows drawn, here
    // 5.
    EXPECT_EQ(DrawEnlargedReplicated(dc, 0, 0, 8, 5, src->header, src->bits, nullptr, 0, 0, 3, 2, 1,
                                     {}, nullptr),
              5);
  });
  for (int t = 0; t < 5; ++t)
    for (int i = 0; i < 8; ++i) {
      // A target pixel takes the source pixel in which its right edge falls. For 3 to 8 columns
      // that gives 0 0 1 1 1 2 2 2, and for 2 to 5 rows 0 0 1 1 1. The uneven split puts the
      // shorter span first.
      const int sx = int(std::ceil((i + 1) * 3.0 / 8)) - 1,
                sy = int(std::ceil((t + 1) * 2.0 / 5)) - 1;
      ASSERT_EQ(At(out, i, t), ColourAt(*src, sx, sy)) << i << "," << t;
    }
}

// The warning fields are the shadow switch, the highlight switch, the lower limit and the upper
// limit. Shadows are painted green and highlights red. The first pixel has channels 5, 5 and 200
// and stays as it is in each case, which shows that one or two channels past a limit do not
// trigger a warning.
TEST(ScaledDraw, ExposureWarnings) {
  auto src = Rgb24({{0x0505C8, 0x050505, 0xFAFAFA, 0x808080}});  // red 5 green 5 blue 200 first
  struct Case {
    ExposureWarnings w;
    DWORD expect[4];
  };
  const Case cases[] = {
      {{1, 0, 10, 240}, {0x0505C8, 0x00FF00, 0xFAFAFA, 0x808080}},
      {{1, 1, 10, 240}, {0x0505C8, 0x00FF00, 0xFF0000, 0x808080}},
      {{0, 1, 10, 240}, {0x0505C8, 0x050505, 0xFF0000, 0x808080}},
      {{1, 1, 129, 127}, {0x0505C8, 0x00FF00, 0xFF0000, 0x00FF00}},  // shadows are tested first
  };
  for (const auto& c : cases)
    for (bool reduce : {false, true}) {
      const QImage out = Canvas(4, 1, [&](QPainter* dc) {
        if (reduce)
          DrawReducedSampled(dc, 0, 0, 4, 1, src->header, src->bits, nullptr, 0, 0, 4, 1, 1, c.w,
                             nullptr);
        else
          DrawEnlargedReplicated(dc, 0, 0, 4, 1, src->header, src->bits, nullptr, 0, 0, 4, 1, 1,
                                 c.w, nullptr);
      });
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(out, i, 0), c.expect[i]) << i << " reduce " << reduce;
    }
}

// The average of the b x b block at (x0, y0) (y from the top), as the reducer takes it.
DWORD BlockAverage(const Dib& d, int x0, int y0, int b) {
  int sum[3] = {};
  for (int y = y0; y < y0 + b; ++y)
    for (int x = x0; x < x0 + b; ++x) {
      const DWORD c = ColourAt(d, x, y);
      for (int k = 0; k < 3; ++k) sum[k] += int((c >> (8 * k)) & 255);
    }
  // The shift divides by b x b: 64, 16, 4 or 1. Other block sizes would fall through to shift 0
  // and return a bare sum, so b must be 1, 2, 4 or 8. Shifting truncates: a sum of 7 over four
  // pixels gives 1.
  const int shift = b == 8 ? 6 : b == 4 ? 4 : b == 2 ? 2 : 0;
  return DWORD(sum[0] >> shift) | DWORD(sum[1] >> shift) << 8 | DWORD(sum[2] >> shift) << 16;
}

TEST(ScaledDraw, ReductionAveragesABlockAtTheStartOfEachSpan) {
  struct Case {
    int sw, dw, block;
  };
  // At 20:1 only the 8 x 8 block of each 20 x 20 span; at 3:1 a 2 x 2 block; at 4:1 4 x 4.
  for (const Case& c : {Case{40, 2, 8}, Case{9, 3, 2}, Case{16, 4, 4}}) {
    auto src = Picture(c.sw, c.sw);
    const QImage out = Canvas(c.dw, c.dw, [&](QPainter* dc) {
      DrawReducedSampled(dc, 0, 0, c.dw, c.dw, src->header, src->bits, nullptr, 0, 0, c.sw, c.sw, 1,
                         {}, nullptr);
    });
    // The sizes divide evenly, so span i starts at i x span. The block is the largest power of two
    // that fits the span, capped at 8, and the rest of the span does not contribute.
    const int span = c.sw / c.dw;
    for (int t = 0; t < c.dw; ++t)
      for (int i = 0; i < c.dw; ++i)
        ASSERT_EQ(At(out, i, t), BlockAverage(*src, i * span, t * span, c.block))
            << c.sw << " " << i << "," << t;
  }
  // At 1.5:1 spans alternate 1 and 2: where the smaller span is 1 the single pixel shows.
  auto src = Picture(3, 3);
  const QImage out = Canvas(2, 2, [&](QPainter* dc) {
    DrawReducedSampled(dc, 0, 0, 2, 2, src->header, src->bits, nullptr, 0, 0, 3, 3, 1, {}, nullptr);
  });
  // Source pixel s goes to ceil((s + 1) x 2 / 3) - 1: spans {0} and {1, 2}.
  EXPECT_EQ(At(out, 0, 0), ColourAt(*src, 0, 0));
  // This target pixel covers two columns but only one row. The smaller span decides the block
  // size, so the pixel at (1, 0) appears unaveraged.
  EXPECT_EQ(At(out, 1, 0), ColourAt(*src, 1, 0));
  EXPECT_EQ(At(out, 0, 1), ColourAt(*src, 0, 1));
  EXPECT_EQ(At(out, 1, 1), BlockAverage(*src, 1, 1, 2));
}

// Only blue is used, so a pixel's whole value equals its channel value and can be checked against
// plain decimals. The two source rows are equal, which keeps vertical interpolation from changing
// the numbers.
TEST(ScaledDraw, LinearDoublingInsertsMidpointsAndRepeatsTheLastColumn) {
  auto src = Rgb24({{0x000000, 0x000064, 0x0000C8}, {0x000000, 0x000064, 0x0000C8}});
  const QImage out = Canvas(6, 4, [&](QPainter* dc) {
    DrawEnlargedLinear(dc, 0, 0, 6, 4, src->header, src->bits, nullptr, 0, 0, 3, 2, 1, nullptr);
  });
  // Source columns 0, 100 and 200 land on the even positions with their midpoints between them.
  // The last column has no right neighbour, so 200 is repeated.
  const DWORD row[6] = {0, 50, 100, 150, 200, 200};
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(out, i, t), row[i]) << i << "," << t;

  // Vertically: rows 0, 100 become 0, 50, 100 and the last row repeats.
  auto col = Rgb24({{0x000000}, {0x000064}});
  const QImage tall = Canvas(1, 4, [&](QPainter* dc) {
    DrawEnlargedLinear(dc, 0, 0, 1, 4, col->header, col->bits, nullptr, 0, 0, 1, 2, 1, nullptr);
  });
  EXPECT_EQ(At(tall, 0, 0), 0u);
  EXPECT_EQ(At(tall, 0, 1), 50u);
  EXPECT_EQ(At(tall, 0, 2), 100u);
  EXPECT_EQ(At(tall, 0, 3), 100u);
}

// A flat image must come back unchanged at uneven ratios (5 to 17, 4 to 11), which fails if the
// cubic weights do not add up to one after rounding.
TEST(ScaledDraw, CubicKeepsFlatAreasAndStartsEachSpanAtThePreviousPixel) {
  auto flat = Rgb24Of(5, 4, [](int, int) { return 0x3C8AF0; });
  const QImage big = Canvas(17, 11, [&](QPainter* dc) {
    DrawEnlargedCubic(dc, 0, 0, 17, 11, flat->header, flat->bits, nullptr, 0, 0, 5, 4, 1, nullptr);
  });
  for (int t = 0; t < 11; ++t)
    for (int i = 0; i < 17; ++i) ASSERT_EQ(At(big, i, t), 0x3C8AF0u);

  // Rows are uniform, columns a ramp: at 3x each span begins with the previous pixel's value.
  auto ramp = Rgb24Of(4, 2, [](int x, int) { return 0x010101 * (30 + 60 * x); });
  const QImage out = Canvas(12, 6, [&](QPainter* dc) {
    DrawEnlargedCubic(dc, 0, 0, 12, 6, ramp->header, ramp->bits, nullptr, 0, 0, 4, 2, 1, nullptr);
  });
  // The ramp is 30, 90, 150, 210. Positions 3, 6 and 9 show 30, 90 and 150, the value one source
  // pixel earlier than the span they open.
  for (int k = 1; k < 4; ++k) EXPECT_EQ(At(out, 3 * k, 2), ColourAt(*ramp, k - 1, 0)) << k;
  EXPECT_EQ(At(out, 0, 0), ColourAt(*ramp, 0, 0));  // the pixel before the region is clamped
}

TEST(ScaledDraw, PaletteAnd555SourcesDrawLike24Bit) {
  auto pattern = [](int x, int y) { return (x * 5 + y * 3) % 3; };
  auto pal =
      Indexed(6, 4, 4, {{0, 0, 0xF8, 0}, {0xF8, 0xF8, 0, 0}, {0x40, 0x80, 0x10, 0}}, pattern);
  std::unique_ptr<Dib> rgb(ConvertDibFormat(pal.get(), kFormatRgb24));
  Dib words;
  words.Create(6, 4, 16);
  // These are the three palette colours in 5-5-5 form, each channel divided by 8: blue 0x40, green
  // 0x80, red 0x10 become 8, 16 and 2. The palette uses 0xF8 rather than 0xFF for full channels
  // because 31 x 8 is 248, and the two drawings must match exactly.
  const WORD value[3] = {31 << 10, (31 << 5) | 31, (2 << 10) | (16 << 5) | 8};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) std::memcpy(words.RowFromTop(y) + 2 * x, &value[pattern(x, y)], 2);
  const Dib* w16 = &words;
  ASSERT_TRUE(rgb);
  for (const Dib* d : std::initializer_list<const Dib*>{pal.get(), w16}) {
    const QImage a = Canvas(13, 9, [&](QPainter* dc) {
      DrawEnlargedCubic(dc, 0, 0, 13, 9, d->header, d->bits, Table(*d), 0, 0, 6, 4, 1, nullptr);
    });
    const QImage b = Canvas(13, 9, [&](QPainter* dc) {
      DrawEnlargedCubic(dc, 0, 0, 13, 9, rgb->header, rgb->bits, nullptr, 0, 0, 6, 4, 1, nullptr);
    });
    EXPECT_EQ(a, b) << d->GetBitCount();
  }
  // A palette source without its table draws nothing.
  EXPECT_EQ(DrawEnlargedCubic(nullptr, 0, 0, 13, 9, pal->header, pal->bits, nullptr, 0, 0, 6, 4, 1,
                              nullptr),
            0);
}

TEST(ScaledDraw, GammaIsAppliedToTheDrawnRows) {
  auto src = Rgb24({{0x808080}});
  GammaTable g;
  g.SetGamma(2.2);
  const QImage out = Canvas(2, 2, [&](QPainter* dc) {
    DrawEnlargedReplicated(dc, 0, 0, 2, 2, src->header, src->bits, nullptr, 0, 0, 1, 1, 1, {}, &g);
  });
  // 128 is raised to the power 1 / 2.2 on a 0 to 1 scale: 255 x (128 / 255)^(1 / 2.2) is about
  // 186, or 0xBA.
  EXPECT_EQ(At(out, 1, 1), 0xBABABAu);
}

TEST(ScaledDraw, RegionsBottomUpFlagAndBadArguments) {
  auto src = Picture(6, 5);
  // A region drawn at 2x by replication.
  const QImage out = Canvas(4, 4, [&](QPainter* dc) {
    DrawEnlargedReplicated(dc, 0, 0, 4, 4, src->header, src->bits, nullptr, 2, 1, 2, 2, 1, {},
                           nullptr);
  });
  EXPECT_EQ(At(out, 0, 0), ColourAt(*src, 2, 1));
  EXPECT_EQ(At(out, 3, 3), ColourAt(*src, 3, 2));
  // The flag clear takes a bottom-up image's rows as top-down: upside down.
  const QImage flipped = Canvas(6, 5, [&](QPainter* dc) {
    DrawEnlargedReplicated(dc, 0, 0, 6, 5, src->header, src->bits, nullptr, 0, 0, 6, 5, 0, {},
                           nullptr);
  });
  // The source has five rows, so the top of the flipped drawing is row 4.
  EXPECT_EQ(At(flipped, 1, 0), ColourAt(*src, 1, 4));
  // The regions run past the right edge (5 + 2 > 6), run past the bottom (4 + 2 > 5), start left
  // of the image, and have no width. They must be refused, not clipped, so the result is 0.
  for (auto [sx, sy, sw, sh] : {std::array{5, 0, 2, 1}, std::array{0, 4, 1, 2},
                                std::array{-1, 0, 1, 1}, std::array{0, 0, 0, 1}})
    EXPECT_EQ(DrawReducedSampled(nullptr, 0, 0, 1, 1, src->header, src->bits, nullptr, sx, sy, sw,
                                 sh, 1, {}, nullptr),
              0);
}

TEST(DrawDibScaled, ChoosesByDirectionAndDrawsTheRegionAtEqualSize) {
  auto src = Picture(6, 5);
  // Equal size: the region asked for, not the image's corner.
  const QImage same = Canvas(3, 2, [&](QPainter* dc) {
    EXPECT_EQ(DrawDibScaled(dc, 0, 0, 3, 2, src->header, src->bits, 2, 1, 3, 2, 1), 2);
  });
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(At(same, x, y), ColourAt(*src, x + 2, y + 1)) << x << "," << y;

  // Smaller both ways must match the sampling reducer exactly, and larger both ways the cubic
  // enlarger, so a change of method in DrawDibScaled shows up here.
  const QImage smaller = Canvas(3, 2, [&](QPainter* dc) {
    DrawDibScaled(dc, 0, 0, 3, 2, src->header, src->bits, 0, 0, 6, 5, 1);
  });
  const QImage sampled = Canvas(3, 2, [&](QPainter* dc) {
    DrawReducedSampled(dc, 0, 0, 3, 2, src->header, src->bits, nullptr, 0, 0, 6, 5, 1, {}, nullptr);
  });
  EXPECT_EQ(smaller, sampled);
  const QImage bigger = Canvas(9, 7, [&](QPainter* dc) {
    DrawDibScaled(dc, 0, 0, 9, 7, src->header, src->bits, 0, 0, 6, 5, 1);
  });
  const QImage cubic = Canvas(9, 7, [&](QPainter* dc) {
    DrawEnlargedCubic(dc, 0, 0, 9, 7, src->header, src->bits, nullptr, 0, 0, 6, 5, 1, nullptr);
  });
  EXPECT_EQ(bigger, cubic);
  // Wider but less tall: nothing drawn.
  const QImage mixed = Canvas(8, 3, [&](QPainter* dc) {
    EXPECT_EQ(src->DrawScaled(dc, RECT{0, 0, 8, 3}), 0);
  });
  // The marker colour is still there, so the refusal happened before anything was painted.
  EXPECT_EQ(mixed.pixel(4, 1), kUntouched);
}

TEST(DibDraw, HighPrecisionImagesDrawTheir24BitForm) {
  auto src = Picture(4, 3);
  // Widening to 16 bits per channel and narrowing again for drawing must lose nothing, so the
  // 24-bit source itself supplies the expected colours.
  std::unique_ptr<Dib> wide(src->ConvertRgb24To64());
  const QImage out = Canvas(4, 3, [&](QPainter* dc) {
    EXPECT_TRUE(wide->Draw(dc, RECT{0, 0, 4, 3}, COLORONCOLOR));
  });
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(out, x, y), ColourAt(*src, x, y));
  Dib empty;
  EXPECT_FALSE(empty.Draw(nullptr, RECT{0, 0, 1, 1}));
}

TEST(DrawBitmap, SectionsDrawWithTheirOwnTable) {
  auto pal = Indexed(4, 2, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}}, [](int x, int) { return x & 1; });
  // The section belongs to the test and must stay alive until the drawing is done; it is deleted
  // below once the canvas has been filled.
  HBITMAP section = pal->ToDIBSection();
  const QImage out = Canvas(8, 4, [&](QPainter* dc) {
    // No colour table is passed, so the red and blue checked below can only come from the one held
    // by the section. At 2x, target columns 0 and 2 show source columns 0 and 1.
    EXPECT_EQ(DrawBitmapEnlargedReplicated(dc, 0, 0, 8, 4, section, 0, 0, 4, 2, 1, {}, nullptr), 4);
  });
  EXPECT_EQ(At(out, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(out, 2, 0), 0x0000FFu);
  DeleteObject(section);
  EXPECT_EQ(DrawBitmapReducedSampled(nullptr, 0, 0, 1, 1, nullptr, 0, 0, 1, 1, 1, {}, nullptr), 0);
}

TEST(ScaleDibInto, EachDirectionFillsTheTarget) {
  auto src = Picture(12, 8);
  struct Case {
    int w, h;
  };
  // The third size grows in width and shrinks in height. DrawScaled draws nothing for such a mix,
  // but here it must succeed.
  for (const Case& c : {Case{24, 16}, Case{6, 4}, Case{24, 4}, Case{12, 8}}) {
    Dib* out = nullptr;
    ASSERT_EQ(ScaleDibTo24(src.get(), &out, c.w, c.h), 1) << c.w;
    // ScaleDibTo24 hands a new image to the caller through the pointer, so it is given an owner as
    // soon as the call is known to have succeeded.
    std::unique_ptr<Dib> owned(out);
    EXPECT_EQ(out->GetWidth(), c.w);
    EXPECT_EQ(out->GetHeight(), c.h);
  }
  // Shrinking by 2 in each direction averages 2 x 2 blocks from the top of each span.
  Dib* half = nullptr;
  ASSERT_EQ(ScaleDibTo24(src.get(), &half, 6, 4), 1);
  std::unique_ptr<Dib> owned(half);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(ColourAt(*half, x, y), BlockAverage(*src, 2 * x, 2 * y, 2));
  // Equal size copies.
  Dib* same = nullptr;
  ASSERT_EQ(ScaleDibTo24(src.get(), &same, 12, 8), 1);
  std::unique_ptr<Dib> owned2(same);
  // Rows are 12 x 3 = 36 bytes, already a multiple of four, so there is no padding and whole
  // buffers can be compared.
  EXPECT_EQ(std::memcmp(same->bits, src->bits, std::size_t(src->GetImageSize())), 0);
  Dib pal;
  pal.Create(4, 4, 8, 256);
  // An 8-bit palette target is refused.
  EXPECT_EQ(ScaleDibInto(src.get(), &pal, 1), 0);
}

}  // namespace
