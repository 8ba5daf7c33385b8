#include "plugins/image/image_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "plugins/image/decode_params.h"
#include "test_env.h"

namespace picora::test {
namespace {

using plugins::FitSize;

TEST(DecodeParams, FitSizeKeepsAspectAndNeverEnlarges) {
  struct Case {
    int boxW, boxH, w, h, wantW, wantH;
  };
  const Case cases[] = {
      {0, 0, 640, 480, 640, 480},     // an empty box takes the page's size
      {100, 100, 400, 200, 100, 50},  // wider than the box
      {100, 100, 50, 20, 50, 20},     // already fits: not enlarged
      {100, 100, 1, 1000, 1, 100},    // the width comes out 0 and is raised to 1
      {160, 120, 6000, 4000, 160, 107},
      {160, 0, 320, 240, 160, 120},  // a zero box side takes the page's
      {100, 100, 0, 50, 0, 50},      // a page with a zero side stays as it is
  };
  for (const Case& c : cases) {
    const auto got = FitSize(c.boxW, c.boxH, c.w, c.h);
    EXPECT_EQ(got.width, c.wantW) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
    EXPECT_EQ(got.height, c.wantH) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
  }
}

TEST(DecodeParams, AreaLimitScalesBothWays) {
  const auto big = plugins::AreaLimitSize(1000000, 100, 100);
  EXPECT_EQ(big.width, 1000);
  EXPECT_EQ(big.height, 1000);
  const auto small = plugins::AreaLimitSize(5000, 200, 100);
  EXPECT_EQ(small.width, 100);
  EXPECT_EQ(small.height, 50);
}

TEST(DecodeParams, DefaultsAsTheDecodeExpects) {
  const plugins::DecodeParams p;
  EXPECT_EQ(p.bitsPerPixel, 24);
  EXPECT_EQ(p.ditherMode, 1);
  EXPECT_EQ(p.gamma, 1.0);
  EXPECT_EQ(p.renderVector, 1);
  EXPECT_EQ(p.oversampleVector, 1);
  EXPECT_EQ(p.decoderHint, 1);
  EXPECT_EQ(p.raw, 0);
}

TEST(MappedFileImageSource, MapsFromOffsetAndRemapsWholeFileAfterClose) {
  const auto dir = MakeTempDir("map");
  WriteFile(dir / "a.bin", "0123456789");
  plugins::MappedFileImageSource source((dir / "a.bin").c_str(), 3, 4);
  ASSERT_EQ(source.Open(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.data()), source.size()), "3456");
  EXPECT_EQ(source.available(), 4u);
  source.Close();
  EXPECT_EQ(source.size(), 0u);
  ASSERT_EQ(source.Open(), 1);  // size was reset: now to the end of the file
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.data()), source.size()), "3456789");
  int isLabel = -1;
  EXPECT_EQ(std::string(source.GetName(&isLabel)), (dir / "a.bin").string());
  EXPECT_EQ(isLabel, 0);
}

TEST(MappedFileImageSource, FollowsLinksAndFailsCleanly) {
  const auto dir = MakeTempDir("map");
  WriteFile(dir / "target.jpg", "picture");
  std::filesystem::create_symlink(dir / "target.jpg", dir / "link.jpg");
  plugins::MappedFileImageSource linked((dir / "link.jpg").c_str());
  ASSERT_EQ(linked.Open(), 1);
  EXPECT_EQ(linked.size(), 7u);

  plugins::MappedFileImageSource missing((dir / "missing.jpg").c_str());
  EXPECT_EQ(missing.Open(), 0);
  EXPECT_EQ(missing.data(), nullptr);
  // An empty file opens with no bytes, so that the decoders say what it is.
  WriteFile(dir / "empty.jpg", "");
  plugins::MappedFileImageSource empty((dir / "empty.jpg").c_str());
  ASSERT_EQ(empty.Open(), 1);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_NE(empty.data(), nullptr);
  plugins::MappedFileImageSource folder(dir.c_str());
  EXPECT_EQ(folder.Open(), 0);
  // A FIFO named like a picture is refused at once, not waited on for a writer.
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  plugins::MappedFileImageSource fifo((dir / "fifo.jpg").c_str());
  EXPECT_EQ(fifo.Open(), 0);
}

TEST(ImageSource, ReadMoreReportsWhatCanBeHad) {
  const char bytes[] = "abcdef";
  plugins::MemoryImageSource source(bytes, 6, "label.png");
  uint64_t available = 0;
  EXPECT_EQ(plugins::ImageSourceReadMore(&source, 4, &available), 1);
  EXPECT_EQ(available, 6u);
  EXPECT_EQ(plugins::ImageSourceReadMore(&source, 7, &available), 0);  // more than exists
  EXPECT_EQ(available, 6u);
  EXPECT_EQ(plugins::ImageSourceReadMore(&source, 2, nullptr), 1);
  int isLabel = 0;
  EXPECT_STREQ(source.GetName(&isLabel), "label.png");
  EXPECT_EQ(isLabel, 1);
}

std::span<const uint8_t> FindTestResource(UINT id) {
  static const uint8_t bytes[] = {1, 2, 3};
  if (id == 7) return bytes;
  return {};
}

TEST(ResourceImageSource, OpensKnownResourceOnly) {
  const plugins::ResourceModule module{FindTestResource};
  plugins::ResourceImageSource known("logo.png", &module, 7);
  ASSERT_EQ(known.Open(), 1);
  EXPECT_EQ(known.size(), 3u);
  int isLabel = 0;
  EXPECT_STREQ(known.GetName(&isLabel), "logo.png");
  EXPECT_EQ(isLabel, 1);
  known.Close();
  EXPECT_EQ(known.data(), nullptr);
  plugins::ResourceImageSource unknown("x.png", &module, 8);
  EXPECT_EQ(unknown.Open(), 0);
}

}  // namespace
}  // namespace picora::test
