/*
 * Compares histogram counts with an independent count made by ImageMagick, then checks the
 * statistics on small histograms built by hand. For the comparison, convert writes a seeded
 * picture to a file; that file is read into a Dib for HistogramData and also handed back to
 * convert, whose list of colours is sorted into the same 256 levels. Both sides must therefore
 * start from the same file. The remaining tests need no outside program and cover empty input,
 * range limits, clip levels and sums too large for 32 bits.
 */
#include "imaging/histogram_data.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "test_env.h"

namespace imaging {
namespace {

using Counts = std::array<int, 256>;

// Runs ImageMagick's convert; its standard output, or empty after a failure.
std::string Convert(const QStringList& args, bool* ok) {
  QProcess run;
  // The program is looked up on the search path. A failed start, a run of over a minute, a crash
  // and a non-zero exit code all end with ok false, so callers test ok, which must not be null.
  run.start("convert", args);
  *ok =
      run.waitForFinished(60000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
  return run.readAllStandardOutput().toStdString();
}

// Reads a binary PPM (P6) or PGM (P5) of 8 or 16 bits into a Dib of 24 or 64 bits, 8-bit
// grey (with a grey palette) or 16-bit grey.
bool ReadPnm(const std::filesystem::path& path, Dib& dib) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  // Exactly one whitespace byte separates the header from the samples. Left unread, it would
  // become the first sample byte and shift all the others by one.
  in.get();
  if (!in || (magic != "P6" && magic != "P5") || w <= 0 || h <= 0) return false;
  const bool colour = magic == "P6", wide = maxval > 255;
  const int samples = colour ? 3 : 1, bytes = wide ? 2 : 1;
  // The cast comes first so that the whole product is computed in size_t. A 97 x 61 colour picture
  // of 16 bits takes 97 * 61 * 3 * 2 = 35502 bytes.
  std::vector<unsigned char> data(std::size_t(w) * h * samples * bytes);
  in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
  if (!in) return false;
  if (colour && !wide) {
    dib.Create(w, h, 24);
  } else if (colour) {
    dib.Create(w, h, 64);
  } else if (!wide) {
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i) grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    dib.Create(w, h, 8, 256, grey);
  } else {
    dib.Create(w, h, 16, 0, nullptr, nullptr, 1);
  }
  if (dib.IsEmpty()) return false;
  // The index counts samples, not bytes. Wide samples are stored high byte first, so the bytes
  // 0x12 0x34 give 0x1234 on any machine.
  const auto sample = [&](std::size_t i) {
    return wide ? (data[2 * i] << 8) | data[2 * i + 1] : int(data[i]);
  };
  for (int y = 0; y < h; ++y) {
    // The file lists its rows from the top down, so rows are addressed from the top here whatever
    // order the Dib stores them in.
    BYTE* row = dib.RowFromTop(y);
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (std::size_t(y) * w + x) * samples;
      if (colour && !wide) {
        // 24-bit pixels are stored blue, green, red, the reverse of the file's order.
        row[3 * x] = BYTE(sample(i + 2));
        row[3 * x + 1] = BYTE(sample(i + 1));
        row[3 * x + 2] = BYTE(sample(i));
      } else if (colour) {
        // 64-bit pixels keep the file's order, red first, followed by a fourth word that is set to
        // 0.
        const WORD words[4] = {WORD(sample(i)), WORD(sample(i + 1)), WORD(sample(i + 2)), 0};
        std::memcpy(row + 8 * x, words, 8);
      } else if (!wide) {
        row[x] = BYTE(sample(i));
      } else {
        const WORD word = WORD(sample(i));
        std::memcpy(row + 2 * x, &word, 2);
      }
    }
  }
  return true;
}

struct Expected {
  Counts red{}, green{}, blue{}, luminance{};
};

// The counts ImageMagick finds in the file ("count: (r,g,b) ..." per colour), put into levels
// by the histogram's own rules: 16-bit samples by their high byte, luminance by the weights.
Expected CountWithImageMagick(const std::filesystem::path& file, int depth, bool grey) {
  bool ok = false;
  const std::string out = Convert({QString::fromStdString(file.string()), "-depth",
                                   QString::number(depth), "-format", "%c", "histogram:info:-"},
                                  &ok);
  // An ASSERT would return without a value, which this function cannot do. After a failure it goes
  // on, and the test is already marked as failed.
  EXPECT_TRUE(ok);
  Expected e;
  // The groups are the count and the first three components. The pattern is not tied to the end of
  // the line, so a fourth component or a colour name may follow; lines of another shape are
  // skipped.
  static const QRegularExpression line(R"(^\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+))");
  std::istringstream lines(out);
  std::string text;
  while (std::getline(lines, text)) {
    const auto m = line.match(QString::fromStdString(text));
    if (!m.hasMatch()) continue;
    const int n = m.captured(1).toInt();
    const int r = m.captured(2).toInt(), g = m.captured(3).toInt(), b = m.captured(4).toInt();
    if (grey) {
      // Counts are added rather than assigned because several 16-bit values fall into one level:
      // 0xC800 and 0xC8FF both go to 200.
      e.luminance[std::size_t(depth == 16 ? r >> 8 : r)] += n;
    } else if (depth == 16) {
      e.red[std::size_t(r >> 8)] += n;
      e.green[std::size_t(g >> 8)] += n;
      e.blue[std::size_t(b >> 8)] += n;
      // The weights add up to 1000 and are applied to the full 16-bit samples before the shift.
      // Shifting first would lose low bits and could move a colour to the level below. The largest
      // sum, 65535 * 1000, still fits an int.
      e.luminance[std::size_t(((299 * r + 587 * g + 114 * b) / 1000) >> 8)] += n;
    } else {
      e.red[std::size_t(r)] += n;
      e.green[std::size_t(g)] += n;
      e.blue[std::size_t(b)] += n;
      // These weights add up to 1024, so the shift by 10 divides by their sum and white stays at
      // 255.
      e.luminance[std::size_t((306 * r + 601 * g + 117 * b) >> 10)] += n;
    }
  }
  return e;
}

Counts Of(const int* counts) {
  // Copying into an array lets EXPECT_EQ compare the contents; two plain pointers would be
  // compared as addresses. The source must hold 256 values.
  Counts c{};
  std::copy(counts, counts + 256, c.begin());
  return c;
}

TEST(HistogramDataTest, CountsEqualImageMagicksCountOfTheSameFile) {
  const auto dir = picora::test::MakeTempDir("histogram");
  struct Case {
    const char* name;
    QStringList make;  // after the source picture
    int depth;
    bool grey;
    // Expected length of fineRed: one entry per 16-bit value for 64-bit colour, and none for the
    // other formats, 16-bit grey included.
    int fineSize;
  } cases[] = {
      {"rgb24.ppm", {"-depth", "8"}, 8, false, 0},
      {"rgb64.ppm", {"-depth", "16"}, 16, false, 65536},
      {"grey8.pgm", {"-colorspace", "gray", "-depth", "8"}, 8, true, 0},
      {"grey16.pgm", {"-colorspace", "gray", "-depth", "16"}, 16, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The extension matters, since convert chooses the output format by it.
    const auto file = dir / c.name;
    bool ok = false;
    // A seeded plasma: thousands of distinct colours, the same ones every run.
    Convert(QStringList{"-seed", "7", "-size", "97x61", "plasma:"} + c.make +
                QStringList{QString::fromStdString(file.string())},
            &ok);
    ASSERT_TRUE(ok) << "ImageMagick's convert is needed";
    Dib dib;
    ASSERT_TRUE(ReadPnm(file, dib));
    HistogramData data;
    ASSERT_TRUE(data.Compute(&dib));
    EXPECT_EQ(data.valid, 1);
    EXPECT_EQ(data.bins, 256);
    EXPECT_EQ(data.pixelCount, 97 * 61);
    EXPECT_EQ(int(data.fineRed.size()), c.fineSize);
    const Expected e = CountWithImageMagick(file, c.depth, c.grey);
    if (!c.grey) {
      EXPECT_EQ(Of(data.red), e.red);
      EXPECT_EQ(Of(data.green), e.green);
      EXPECT_EQ(Of(data.blue), e.blue);
    } else {
      EXPECT_EQ(Of(data.red), Counts{});
    }
    EXPECT_EQ(Of(data.luminance), e.luminance);
    EXPECT_EQ(data.maxLuminance, *std::max_element(e.luminance.begin(), e.luminance.end()));
    EXPECT_EQ(data.GetMax(true, true, true, true),
              std::max({data.maxRed, data.maxGreen, data.maxBlue, data.maxLuminance}));
  }
}

TEST(HistogramDataTest, OtherFormatsAreValidAndEmptyAndNothingIsNotValid) {
  Dib palette;
  palette.Create(5, 4, 4, 16);
  // Each byte holds two 4-bit pixels, so every pixel gets palette index 3. They add to pixelCount,
  // yet no channel receives a count.
  std::memset(palette.bits, 0x33, std::size_t(palette.GetImageSize()));
  HistogramData data;
  EXPECT_TRUE(data.Compute(&palette));
  EXPECT_EQ(data.valid, 1);
  EXPECT_EQ(data.pixelCount, 20);
  EXPECT_EQ(data.GetMax(true, true, true, true), 0);

  // The same object is used again while valid is still 1, so this also shows that a failed Compute
  // clears the earlier state.
  Dib empty;
  EXPECT_FALSE(data.Compute(&empty));
  EXPECT_EQ(data.valid, 0);
  EXPECT_FALSE(data.Compute(nullptr));
  EXPECT_EQ(data.valid, 0);
}

TEST(HistogramDataTest, OnePixelGivesSingleSpikes) {
  Dib dib;
  dib.Create(1, 1, 24);
  dib.SetPixel24(0, 0, 0x00C86414);  // red 200, green 100, blue 20
  HistogramData data;
  ASSERT_TRUE(data.Compute(&dib));
  // 61200 + 60100 + 2340 = 123640, which shifted right by 10 gives level 120.
  const int luma = (306 * 200 + 601 * 100 + 117 * 20) >> 10;
  struct Case {
    int channel;
    int level;
  } cases[] = {{0, 200}, {2, 100}, {1, 20}, {3, luma}};
  for (const Case& c : cases) {
    const int* counts = data.Channel(c.channel);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(counts[i], i == c.level ? 1 : 0) << c.channel;
  }
  EXPECT_EQ(data.GetMax(true, false, false, false), 1);
}

// A histogram with given luminance counts.
HistogramData WithLuminance(std::initializer_list<std::pair<int, int>> levels) {
  HistogramData d;
  for (const auto& [level, count] : levels) {
    // Levels must lie in 0 to 255 and appear once each: a repeated level would replace its count
    // here but still add to pixelCount.
    d.luminance[level] = count;
    d.pixelCount += count;
  }
  d.UpdateMaxima();
  return d;
}

TEST(HistogramDataTest, StatisticsOfARange) {
  const HistogramData d = WithLuminance({{10, 100}, {100, 300}, {200, 600}});
  struct Case {
    int from, to;
    int below, inside, above;
  } cases[] = {
      {0, 255, 0, 1000, 0},     {50, 150, 100, 300, 600},
      {150, 50, 400, 0, 600},    // from > to: the single level 150
      {100, 99, 100, 300, 600},  // from > to: the single level 100
      {-5, 400, 0, 1000, 0},     // clamped to the levels
  };
  for (const Case& c : cases) {
    // Starting at -1, which no case expects, exposes an output that was never written.
    double pb = -1, pi = -1, pa = -1;
    int cb = -1, ci = -1, ca = -1, mean = -1, median = -1;
    d.GetStatistics(3, c.from, c.to, &pb, &cb, &pi, &ci, &pa, &ca, &mean, &median);
    EXPECT_EQ(cb, c.below) << c.from << ".." << c.to;
    EXPECT_EQ(ci, c.inside) << c.from << ".." << c.to;
    EXPECT_EQ(ca, c.above) << c.from << ".." << c.to;
    EXPECT_DOUBLE_EQ(pb + pi + pa, 100.0);
    EXPECT_DOUBLE_EQ(pi, c.inside / 10.0);
    // The mean, 151000 / 1000 = 151, and the median are the same in every case, so they describe
    // the whole channel and not the chosen range.
    EXPECT_EQ(mean, (10 * 100 + 100 * 300 + 200 * 600) / 1000);
    // Below half (500) up to level 199; level 200 reaches it.
    EXPECT_EQ(median, 199);
  }
  // Every output may be left out.
  d.GetStatistics(3, 0, 255, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
  // No counts at all: zeros.
  const HistogramData none = WithLuminance({});
  // With a total of 0 a plain division would give no usable number, so the share and the mean must
  // both come out as 0.
  double pi = -1;
  int mean = -1;
  none.GetStatistics(0, 0, 255, nullptr, nullptr, &pi, nullptr, nullptr, nullptr, &mean, nullptr);
  EXPECT_EQ(pi, 0.0);
  EXPECT_EQ(mean, 0);
}

TEST(HistogramDataTest, TheMeanOfA24MegapixelWhitePictureIs255) {
  // 255 x 24 million is past the range of a 32-bit sum.
  Dib dib;
  dib.Create(6000, 4000, 24);
  // 6000 x 4000 pixels of 3 bytes take 72 million bytes. The fill below would write through a bad
  // pointer if that allocation had failed, so the test stops here first.
  ASSERT_FALSE(dib.IsEmpty());
  std::memset(dib.bits, 0xFF, std::size_t(dib.GetImageSize()));
  HistogramData data;
  ASSERT_TRUE(data.Compute(&dib));
  int mean = 0, inside = 0;
  double percent = 0;
  data.GetStatistics(3, 0, 255, nullptr, nullptr, &percent, &inside, nullptr, nullptr, &mean,
                     nullptr);
  // The sum is 6,120,000,000, beyond even an unsigned 32-bit value, and a wrapped sum would give a
  // wrong mean.
  EXPECT_EQ(mean, 255);
  EXPECT_EQ(inside, 24000000);
  EXPECT_DOUBLE_EQ(percent, 100.0);
}

TEST(HistogramDataTest, ClipLevelsFromBothEnds) {
  // The total is 100, so a fraction of 0.10 sets a limit of 10, which the running count must
  // exceed and not just equal. From the top, level 240 brings it to exactly 10, and level 20 then
  // takes it to 90, hence 20.
  const HistogramData d = WithLuminance({{5, 10}, {20, 80}, {240, 10}});
  struct Case {
    double fraction;
    bool fromLow;
    int level;
  } cases[] = {
      {0.05, true, 5},                     // limit 5: the 10 at level 5 pass it
      {0.10, true, 20},                    // limit 10: reached at 5, passed at 20
      {0.05, false, 240},                  // from the top
      {0.10, false, 20},  {1.0, true, 0},  // never passed
  };
  for (const Case& c : cases)
    EXPECT_EQ(d.GetClipBin(3, c.fraction, c.fromLow), c.level) << c.fraction << c.fromLow;
}

}  // namespace
}  // namespace imaging
