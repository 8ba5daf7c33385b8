// What the MPV and HighMAT layouts convert: MPV only media outside the formats its players
// take, HighMAT every medium; and the size and rate of a HighMAT video.
#include "disc/transcode/media_rules.h"

#include <gtest/gtest.h>

namespace {

using disc::MediaClass;
using disc::MediaConversion;
using disc::TypeCode;

// The MPV answer hangs on kind and type together: AVI is left alone as video but becomes WMA as
// audio. The HighMAT answer takes the kind alone.
TEST(MediaRules, MpvConvertsOnlyWhatItsPlayersCannotTake) {
  const struct {
    MediaClass kind;
    // Empty stands for a type that is not known: MPV then converts nothing, while HighMAT still
    // converts by kind.
    std::optional<std::uint32_t> type;
    MediaConversion mpv, highMat;
  } cases[] = {
      {MediaClass::kVideo, TypeCode("AVI"), MediaConversion::kNone, MediaConversion::kToWmv},
      {MediaClass::kVideo, TypeCode("QT"), MediaConversion::kNone, MediaConversion::kToWmv},
      {MediaClass::kVideo, TypeCode("MOV"), MediaConversion::kNone, MediaConversion::kToWmv},
      {MediaClass::kVideo, TypeCode("MP4"), MediaConversion::kToWmv, MediaConversion::kToWmv},
      {MediaClass::kAudio, TypeCode("MP3"), MediaConversion::kNone, MediaConversion::kToWma},
      {MediaClass::kAudio, TypeCode("OGG"), MediaConversion::kToWma, MediaConversion::kToWma},
      {MediaClass::kImage, TypeCode("PNG"), MediaConversion::kNone, MediaConversion::kToJpeg},
      {MediaClass::kImage, TypeCode("TIF"), MediaConversion::kToJpeg, MediaConversion::kToJpeg},
      {MediaClass::kImage, std::nullopt, MediaConversion::kNone, MediaConversion::kToJpeg},
      {MediaClass::kVideo, std::nullopt, MediaConversion::kNone, MediaConversion::kToWmv},
      {MediaClass::kOther, TypeCode("TXT"), MediaConversion::kNone, MediaConversion::kNone},
      // A sound of a video's type is still a sound.
      {MediaClass::kAudio, TypeCode("AVI"), MediaConversion::kToWma, MediaConversion::kToWma},
  };
  for (const auto& c : cases) {
    // The type code is printed as a number on failure, 0 for a row without one, so rows sharing a
    // type look alike.
    EXPECT_EQ(disc::MpvConversion(c.kind, c.type), c.mpv) << c.type.value_or(0);
    EXPECT_EQ(disc::HighMatConversion(c.kind), c.highMat) << c.type.value_or(0);
  }
  // The first letter sits in the lowest byte: 'J' 74 + 'P' 80 * 256 + 'G' 71 * 65536 = 4673610.
  EXPECT_EQ(TypeCode("JPG"), 4673610u);
}

// Sides round up to a multiple of 4 (321 to 324, 477 to 480) and are capped separately at 640 and
// 480, so 1920 x 1080 loses its proportions; 0 stays 0.
TEST(MediaRules, HighMatVideoSizeAndRate) {
  const struct {
    int width, height;
    // Rate as text: fractions are cut (29.97 gives 29), 30 is the ceiling, and empty, zero,
    // negative or non-numeric text gives 25.
    const char* rate;
    int outWidth, outHeight;
    double outRate;
  } cases[] = {
      {321, 239, "29.97", 324, 240, 29}, {1920, 1080, "60", 640, 480, 30},
      {640, 480, "25", 640, 480, 25},    {64, 48, "", 64, 48, 25},
      {100, 100, "0", 100, 100, 25},     {100, 100, "fast", 100, 100, 25},
      {637, 477, "-5", 640, 480, 25},    {0, 0, "12", 0, 0, 12},
  };
  for (const auto& c : cases) {
    const disc::HighMatVideo video = disc::HighMatVideoFor(c.width, c.height, c.rate);
    EXPECT_EQ(video.width, c.outWidth) << c.width;
    EXPECT_EQ(video.height, c.outHeight) << c.height;
    // Exact comparison of doubles holds here because the expected rates are whole numbers.
    EXPECT_EQ(video.frameRate, c.outRate) << c.rate;
  }
}

}  // namespace
