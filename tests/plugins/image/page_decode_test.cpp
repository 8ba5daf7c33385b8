// Page decoding against a decoder in the test process: every band order into both result
// orientations, scaling, depths and dithering, gamma, the optimised palette's two passes,
// vector pages, decoders without band entries, and decoders that fail or deliver bad bands.
#include "plugins/image/page_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "decoded_bitmap.h"
#include "imaging/colour/reduce_colors.h"
#include "imaging/gamma.h"
#include "imaging/resampler.h"
#include "plugins/image/decode_params.h"
#include "plugins/plugin_manager.h"
#include "scripted_decoder.h"
#include "test_env.h"

namespace picora::test {
namespace {

using plugins::DecodeRequest;
using plugins::DecodeSession;

class PageDecode : public ::testing::Test {
 protected:
  PageDecode() : manager_(&store_), decoder_(&manager_) {
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_.Initialize(record);
  }

  // Steps one band at a time until the page is in; false when a step failed or it never ended.
  static bool RunToEnd(DecodeSession& session, int* lastResult = nullptr) {
    for (int i = 0; i < 100000 && session.GetProgress(false) < 10000; ++i) {
      const int rc = session.Step(1, nullptr, nullptr);
      if (lastResult) *lastResult = rc;
      if (rc != 0) return false;
    }
    return session.GetProgress(false) == 10000;
  }

  // Largest difference of a channel between the result and the picture averaged over the
  // blocks that each result pixel covers.
  static int MaxErrorAgainstPicture(imaging::HBITMAP bitmap, const DecoderScript& s,
                                    double* mean = nullptr) {
    const int w = SectionWidth(bitmap), h = SectionHeight(bitmap);
    int worst = 0;
    double sum = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int x0 = x * s.width / w, x1 = (x + 1) * s.width / w;
        const int y0 = y * s.height / h, y1 = (y + 1) * s.height / h;
        double b = 0, g = 0, r = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) {
            b += s.Blue(sx, sy);
            g += s.Green(sx, sy);
            r += s.Red(sx, sy);
          }
        const double n = double((x1 - x0) * (y1 - y0));
        const auto p = SectionPixel(bitmap, x, y);
        const int e =
            int(std::max({std::abs(p[0] - b / n), std::abs(p[1] - g / n), std::abs(p[2] - r / n)}) +
                0.5);
        worst = std::max(worst, e);
        sum += e;
      }
    if (mean) *mean = sum / (w * h);
    return worst;
  }

  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
  ScriptedDecoder decoder_;
};

TEST_F(PageDecode, EveryBandOrderFillsBothResultOrientations) {
  struct Case {
    const char* name;
    uint32_t bandFlags;
    RECT firstBand;     // what the first step reports changed
    RECT firstUpdated;  // the area filled after it
  };
  const Case cases[] = {
      {"top down", IDP_BAND_TOP_DOWN, {0, 0, 8, 1}, {0, 0, 8, 1}},
      {"bottom up", IDP_BAND_BOTTOM_UP, {0, 5, 8, 6}, {0, 5, 8, 6}},
      {"left to right", IDP_BAND_LEFT_RIGHT, {0, 0, 1, 6}, {0, 0, 1, 6}},
      {"right to left", IDP_BAND_RIGHT_LEFT, {7, 0, 8, 6}, {7, 0, 8, 6}},
      {"any row", IDP_BAND_ANY_ROW, {0, 0, 8, 1}, {0, 0, 8, 6}},
      {"no band entries", 0, {0, 5, 8, 6}, {0, 5, 8, 6}},
  };
  for (const Case& c : cases) {
    for (const unsigned orientation : {0u, plugins::kRequestTopDown}) {
      SCOPED_TRACE(std::string(c.name) +
                   (orientation ? ", top-down result" : ", bottom-up result"));
      DecoderScript script;
      script.bandFlags = c.bandFlags;
      DecodeSession session(&decoder_, &script);
      DecodeRequest request;
      request.width = script.width;
      request.height = script.height;
      request.flags = orientation;
      ASSERT_EQ(session.Start(request), 0);
      int count = -1;
      RECT rects[1];
      ASSERT_EQ(session.Step(1, &count, rects), 0);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(rects[0], c.firstBand);
      EXPECT_EQ(session.GetUpdatedRect(), c.firstUpdated);
      ASSERT_TRUE(RunToEnd(session));
      EXPECT_EQ(session.GetUpdatedRect(), (RECT{0, 0, 8, 6}));
      imaging::HBITMAP bitmap = session.Bitmap();
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(SectionBits(bitmap), 24);
      for (int y = 0; y < script.height; ++y)
        for (int x = 0; x < script.width; ++x)
          ASSERT_EQ(SectionPixel(bitmap, x, y),
                    (std::array<int, 3>{script.Blue(x, y), script.Green(x, y), script.Red(x, y)}))
              << x << "," << y;
    }
  }
}

TEST_F(PageDecode, DecoderWithoutBandEntriesCountsAThousandPerPage) {
  DecoderScript script;
  script.bandFlags = 0;
  script.pageCount = 2;
  DecodeSession session(&decoder_, &script);
  DecodeRequest request;
  request.page = 1;
  request.width = script.width;
  request.height = script.height;
  ASSERT_EQ(session.Start(request), 0);
  EXPECT_EQ(script.pageDecodes, 1);  // the page decoded at once, served row by row
  ASSERT_EQ(session.Step(1, nullptr, nullptr), 0);
  EXPECT_EQ(session.GetProgress(false), 10000 / 6);
  EXPECT_EQ(session.GetProgress(true), 5000);  // page 1 of 2, its first row
  ASSERT_TRUE(RunToEnd(session));
  EXPECT_EQ(session.GetProgress(true), plugins::MulDiv(1000 + 5 * 1000 / 6, 10000, 2000));
  EXPECT_EQ(script.stops, 0);  // the decoder's band entries were never started
}

TEST_F(PageDecode, ShrinkingMatchesTheAveragedPicture) {
  struct Case {
    int width, height;
    unsigned flags;
    int tolerance;  // against the picture averaged over each result pixel's block
  };
  // A shrink may place its samples up to one source pixel apart (8 levels of the gradient);
  // quartering sharpens (more than a third off); the quick scaler picks pixels.
  const Case cases[] = {{16, 12, 0, 10}, {8, 6, 0, 40}, {8, 6, plugins::kRequestQuick, 24}};
  for (const Case& c : cases) {
    for (const uint32_t order : {uint32_t(IDP_BAND_TOP_DOWN), uint32_t(IDP_BAND_BOTTOM_UP),
                                 uint32_t(IDP_BAND_LEFT_RIGHT)}) {
      SCOPED_TRACE(testing::Message()
                   << c.width << "x" << c.height << " flags " << c.flags << " order " << order);
      DecoderScript script;
      script.width = 32;
      script.height = 24;
      script.bandFlags = order;
      DecodeSession session(&decoder_, &script);
      DecodeRequest request;
      request.width = c.width;
      request.height = c.height;
      request.flags = c.flags;
      ASSERT_EQ(session.Start(request), 0);
      ASSERT_TRUE(RunToEnd(session));
      imaging::HBITMAP bitmap = session.Bitmap();
      ASSERT_EQ(SectionWidth(bitmap), c.width);
      ASSERT_EQ(SectionHeight(bitmap), c.height);
      EXPECT_LE(MaxErrorAgainstPicture(bitmap, script), c.tolerance);
      EXPECT_EQ(session.GetUpdatedRect(), (RECT{0, 0, c.width, c.height}));

      // The one-call decode of the same request shrinks as well.
      DecodeSession whole(&decoder_, &script);
      ASSERT_EQ(whole.Decode(request), 0);
      EXPECT_LE(MaxErrorAgainstPicture(whole.Bitmap(), script), c.tolerance);
    }
  }
}

TEST_F(PageDecode, DepthsAndDithering) {
  struct Case {
    int bits, ditherMode;
    uint32_t order;
    int start;  // result of Start
    int paletteSize;
    double meanTolerance;
  };
  const Case cases[] = {
      {8, 0, IDP_BAND_TOP_DOWN, 0, 240, 40},
      {8, 1, IDP_BAND_TOP_DOWN, 0, 240, 40},
      {8, 2, IDP_BAND_BOTTOM_UP, 0, 240, 40},
      {8, 2, IDP_BAND_ANY_ROW, 0, 240, 40},
      {16, 0, IDP_BAND_TOP_DOWN, 0, 0, 8},
      {16, 1, IDP_BAND_LEFT_RIGHT, 0, 0, 8},
      {16, 2, IDP_BAND_TOP_DOWN, plugins::kImageBadParameter, 0, 0},
      {8, 4, IDP_BAND_TOP_DOWN, plugins::kImageBadParameter, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, dither " << c.ditherMode << ", order " << c.order);
    DecoderScript script;
    script.width = 32;
    script.height = 24;
    script.bandFlags = c.order;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 32;
    request.height = 24;
    request.bitsPerPixel = c.bits;
    request.ditherMode = c.ditherMode;
    ASSERT_EQ(session.Start(request), c.start);
    if (c.start != 0) continue;
    ASSERT_TRUE(RunToEnd(session));
    imaging::HBITMAP bitmap = session.Bitmap();
    EXPECT_EQ(SectionBits(bitmap), c.bits);
    EXPECT_EQ(imaging::GetPaletteSize(session.Palette()), c.paletteSize);
    double mean = 0;
    MaxErrorAgainstPicture(bitmap, script, &mean);
    EXPECT_LE(mean, c.meanTolerance);
  }
}

// Shrinking to less than a third sharpens; to a half it does not. The rows come bottom first,
// as the resampler takes them, so its own output is the expected result.
TEST_F(PageDecode, StrongShrinksAreSharpened) {
  struct Case {
    int width, height;
    int sharpen;
  };
  for (const Case& c : {Case{24, 18, 1}, Case{48, 36, 0}}) {
    SCOPED_TRACE(c.width);
    DecoderScript script;
    script.width = 96;  // the channels wrap around: sharp edges
    script.height = 72;
    script.bandFlags = IDP_BAND_BOTTOM_UP;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = c.width;
    request.height = c.height;
    ASSERT_EQ(session.Start(request), 0);
    ASSERT_TRUE(RunToEnd(session));
    imaging::HBITMAP bitmap = session.Bitmap();

    for (const int sharpen : {0, 1}) {
      imaging::Resampler resampler;
      ASSERT_EQ(resampler.Init(96, 72, c.width, c.height, 24, 0, nullptr, sharpen), 0);
      std::vector<uint8_t> line(96 * 3), out(size_t(c.width) * 3 + 4);
      int row = 0, differences = 0;
      auto compare = [&] {
        const int y = c.height - 1 - row++;
        for (int x = 0; x < c.width; ++x)
          if (SectionPixel(bitmap, x, y) !=
              std::array<int, 3>{out[3 * x], out[3 * x + 1], out[3 * x + 2]})
            ++differences;
      };
      for (int y = 71; y >= 0; --y) {
        for (int x = 0; x < 96; ++x) {
          line[3 * x] = script.Blue(x, y);
          line[3 * x + 1] = script.Green(x, y);
          line[3 * x + 2] = script.Red(x, y);
        }
        if (resampler.PutLine(line.data(), out.data())) compare();
      }
      while (row < c.height && resampler.PutLine(line.data(), out.data())) compare();
      ASSERT_EQ(row, c.height);
      if (sharpen == c.sharpen)
        EXPECT_EQ(differences, 0);
      else
        EXPECT_GT(differences, 0);
    }
  }
}

// Rows in any order cannot carry a diffusion error forward: they are dithered as ordered.
TEST_F(PageDecode, RowsInAnyOrderDitherAsOrdered) {
  imaging::HBITMAP results[2] = {};
  std::unique_ptr<DecodeSession> sessions[2];
  DecoderScript scripts[2];
  for (int i = 0; i < 2; ++i) {
    scripts[i].width = 32;
    scripts[i].height = 24;
    scripts[i].bandFlags = IDP_BAND_ANY_ROW;
    sessions[i] = std::make_unique<DecodeSession>(&decoder_, &scripts[i]);
    DecodeRequest request;
    request.width = 32;
    request.height = 24;
    request.bitsPerPixel = 8;
    request.ditherMode = i == 0 ? 2 : 1;
    ASSERT_EQ(sessions[i]->Start(request), 0);
    ASSERT_TRUE(RunToEnd(*sessions[i]));
    results[i] = sessions[i]->Bitmap();
  }
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(SectionPixel(results[0], x, y), SectionPixel(results[1], x, y));
}

TEST_F(PageDecode, PaletteSourceKeepsItsIndicesOrIsReduced) {
  DecoderScript script;
  script.bits = 8;
  script.greyPage = true;
  DecodeSession session(&decoder_, &script);
  DecodeRequest request;
  request.width = script.width;
  request.height = script.height;
  ASSERT_EQ(session.Start(request), 0);
  ASSERT_TRUE(RunToEnd(session));
  imaging::HBITMAP bitmap = session.Bitmap();
  ASSERT_EQ(SectionBits(bitmap), 8);  // 24 asked, but nothing to gain above the source's depth
  for (int y = 0; y < script.height; ++y)
    for (int x = 0; x < script.width; ++x) {
      const int v = script.Index(x, y) * 17;
      ASSERT_EQ(SectionPixel(bitmap, x, y), (std::array<int, 3>{v, v, v}));
    }
  EXPECT_EQ(imaging::GetPaletteSize(session.Palette()), 16);
}

TEST_F(PageDecode, GammaCorrectsRowsAndPalettes) {
  imaging::GammaTable table;
  table.SetGamma(2.2);
  for (const int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    DecoderScript script;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = script.width;
    request.height = script.height;
    request.bitsPerPixel = bits;
    request.ditherMode = 0;
    request.gamma = 2.2;
    ASSERT_EQ(session.Start(request), 0);
    ASSERT_TRUE(RunToEnd(session));
    imaging::HBITMAP bitmap = session.Bitmap();
    if (bits == 24) {
      for (int y = 0; y < script.height; ++y)
        for (int x = 0; x < script.width; ++x)
          ASSERT_EQ(
              SectionPixel(bitmap, x, y),
              (std::array<int, 3>{table.table8[script.Blue(x, y)], table.table8[script.Green(x, y)],
                                  table.table8[script.Red(x, y)]}));
    } else {
      // The colours go through the gamma in the palette: the cube's colours, corrected.
      imaging::HPALETTE expected = imaging::CreateColorCubePalette(2.2);
      imaging::PALETTEENTRY want[240], got[240];
      ASSERT_EQ(imaging::GetPaletteEntries(expected, 0, 240, want), 240);
      ASSERT_EQ(imaging::GetPaletteEntries(session.Palette(), 0, 240, got), 240);
      imaging::DeleteObject(expected);
      EXPECT_TRUE(std::equal(want, want + 240, got));
      const auto corner = SectionPixel(bitmap, 0, 0);
      EXPECT_EQ(corner, (std::array<int, 3>{want[0].peBlue, want[0].peGreen, want[0].peRed}));
    }
  }
}

TEST_F(PageDecode, OptimisedPaletteRunsASecondPass) {
  for (const uint32_t order : {uint32_t(IDP_BAND_TOP_DOWN), uint32_t(IDP_BAND_RIGHT_LEFT)}) {
    SCOPED_TRACE(order);
    DecoderScript script;
    script.width = 16;
    script.height = 12;
    script.bandFlags = order;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 16;
    request.height = 12;
    request.bitsPerPixel = 8;
    request.ditherMode = 3;
    ASSERT_EQ(session.Start(request), 0);
    std::vector<int> progress;
    for (int i = 0; i < 1000 && session.GetProgress(false) < 10000; ++i) {
      ASSERT_EQ(session.Step(4, nullptr, nullptr), 0);
      progress.push_back(session.GetProgress(false));
    }
    ASSERT_EQ(progress.back(), 10000);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Decoding counts to 5000; mapping the rows one per step to 10000.
    const auto mapped =
        std::find_if(progress.begin(), progress.end(), [](int p) { return p > 5000; });
    ASSERT_NE(mapped, progress.end());
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(), [](int p) { return p > 5000; }), 12);
    EXPECT_EQ(*(mapped - 1), 5000);
    // The picture has few colours: the optimised palette holds them closely.
    double mean = 0;
    MaxErrorAgainstPicture(session.Bitmap(), script, &mean);
    EXPECT_LE(mean, 6);
  }
}

TEST_F(PageDecode, VectorPagesArriveWhole) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
      "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/></svg>";
  DecoderScript script;
  script.width = 20;
  script.height = 10;
  script.svg = svg;
  {
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 20;
    request.height = 10;
    request.flags = plugins::kRequestRenderVector | plugins::kRequestOversampleVector;
    ASSERT_EQ(session.Start(request), 0);
    int count = -1;
    RECT rect[1];
    EXPECT_EQ(session.Step(10, &count, rect), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(session.GetProgress(false), 10000);
    ASSERT_NE(session.Metafile(), nullptr);
    EXPECT_EQ(session.Metafile()->svg, svg);
    imaging::HBITMAP bitmap = session.Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(SectionWidth(bitmap), 20);  // rendered at four times the size, then shrunk
    const auto left = SectionPixel(bitmap, 2, 5), right = SectionPixel(bitmap, 17, 5);
    EXPECT_GT(left[2], 200);
    EXPECT_LT(left[0], 60);
    EXPECT_EQ(right, (std::array<int, 3>{255, 255, 255}));  // the window colour
  }
  {
    // Without rendering the page is only the vector picture.
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 20;
    request.height = 10;
    request.flags = 0;
    EXPECT_EQ(session.Decode(request), 0);
    EXPECT_NE(session.Metafile(), nullptr);
    EXPECT_EQ(session.Bitmap(), nullptr);
  }
}

TEST_F(PageDecode, FailuresStopTheDecode) {
  // A decoder failing in the middle: its code, mapped into the image path's codes, comes
  // back at that step, rows before it stay. Codes a decoder has no business returning never
  // pass for one of the host's own (a bad band, say).
  const struct {
    int decoderCode;
    plugins::ImageResult expected;
  } failures[] = {
      {IDP_ERR_TRUNCATED, plugins::kImageTruncated},
      {IDP_ERR_BUSY, plugins::kImageWrongState},
      {-1234, plugins::ImageResult(-1234)},  // the decoder's own: its text comes from it
      {plugins::kImageBadBand, plugins::kImageFailed},
      {plugins::kImageSourceFailed, plugins::kImageFailed},
      {7, plugins::kImageFailed},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.decoderCode);
    DecoderScript script;
    script.failAtBand = 3;
    script.failCode = c.decoderCode;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 8;
    request.height = 6;
    ASSERT_EQ(session.Start(request), 0);
    EXPECT_EQ(session.Step(2, nullptr, nullptr), 0);
    EXPECT_EQ(session.Step(5, nullptr, nullptr), c.expected);
    EXPECT_EQ(session.GetUpdatedRect(), (RECT{0, 0, 8, 2}));
    EXPECT_LT(session.GetProgress(false), 10000);
    session.Reset();
    EXPECT_EQ(script.stops, 1);  // the decoder's band decode was ended
  }
  {
    // A band past the page.
    DecoderScript script;
    script.badBand = 2;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 8;
    request.height = 6;
    ASSERT_EQ(session.Start(request), 0);
    EXPECT_EQ(session.Step(10, nullptr, nullptr), plugins::kImageBadBand);
  }
  {
    // A partial one-call decode still hands over its picture, with the decoder's code.
    DecoderScript script;
    script.decodeResult = IDP_ERR_TRUNCATED;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 4;
    request.height = 3;
    EXPECT_EQ(session.Decode(request), IDP_ERR_TRUNCATED);
    EXPECT_EQ(SectionWidth(session.Bitmap()), 4);
  }
}

TEST_F(PageDecode, RawDecodeKeepsThePageAsItIs) {
  DecoderScript script;
  script.wholePageTopDown = false;
  DecodeSession session(&decoder_, &script);
  DecodeRequest request;
  request.width = 4;
  request.height = 3;
  request.bitsPerPixel = 8;
  request.raw = 1;
  ASSERT_EQ(session.Decode(request), 0);
  EXPECT_EQ(script.lastParams.flags, uint32_t(IDP_DECODE_RAW));
  imaging::HBITMAP bitmap = session.Bitmap();
  ASSERT_EQ(SectionWidth(bitmap), 8);
  EXPECT_EQ(SectionBits(bitmap), 24);
  EXPECT_EQ(SectionPixel(bitmap, 7, 0),
            (std::array<int, 3>{script.Blue(7, 0), script.Green(7, 0), script.Red(7, 0)}));
}

// A painter reading the filled area while the decode thread fills it only ever sees rows
// that are complete.
TEST_F(PageDecode, FilledAreaIsSafeToPaintFromAnotherThread) {
  for (const uint32_t order : {uint32_t(IDP_BAND_TOP_DOWN), uint32_t(IDP_BAND_BOTTOM_UP)}) {
    DecoderScript script;
    script.width = 24;
    script.height = 300;
    script.bandFlags = order;
    DecodeSession session(&decoder_, &script);
    DecodeRequest request;
    request.width = 24;
    request.height = 300;
    ASSERT_EQ(session.Start(request), 0);
    imaging::HBITMAP bitmap = session.Bitmap();
    std::atomic<bool> done{false};
    std::thread decoder([&] {
      while (session.GetProgress(false) < 10000 && session.Step(3, nullptr, nullptr) == 0) {
      }
      done = true;
    });
    int wrong = 0;
    while (!done) {
      const RECT r = session.GetUpdatedRect();
      for (int y = r.top; y < r.bottom; ++y)
        if (SectionPixel(bitmap, 5, y)[1] != script.Green(5, y)) ++wrong;
    }
    decoder.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(session.GetUpdatedRect(), (RECT{0, 0, 24, 300}));
  }
}

// A painter is told each time the filled area grows, on the decode thread, with the area it
// would read back: the areas only grow, from the side the decoder starts at, to the page.
TEST_F(PageDecode, PaintersAreToldEachTimeTheFilledAreaGrows) {
  const struct {
    uint32_t order;
    RECT firstArea;
  } cases[] = {
      {IDP_BAND_TOP_DOWN, RECT{0, 0, 24, 3}},
      {IDP_BAND_BOTTOM_UP, RECT{0, 297, 24, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    DecoderScript script;
    script.width = 24;
    script.height = 300;
    script.bandFlags = c.order;
    DecodeSession session(&decoder_, &script);
    std::vector<RECT> told;
    session.SetAreaFilledListener([&](const RECT& filled) {
      EXPECT_EQ(session.GetUpdatedRect(), filled);  // what a painter would read back
      told.push_back(filled);
    });
    DecodeRequest request;
    request.width = 24;
    request.height = 300;
    ASSERT_EQ(session.Start(request), 0);
    while (session.GetProgress(false) < 10000) ASSERT_EQ(session.Step(3, nullptr, nullptr), 0);
    ASSERT_EQ(told.size(), 100u);
    EXPECT_EQ(told.front(), c.firstArea);
    EXPECT_EQ(told.back(), (RECT{0, 0, 24, 300}));
    for (size_t i = 1; i < told.size(); ++i) EXPECT_EQ(told[i].Height(), told[i - 1].Height() + 3);
  }
}

}  // namespace
}  // namespace picora::test
