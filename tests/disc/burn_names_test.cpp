// Names of the disc's entries: cut within Joliet's 64 UTF-16 units between characters, the
// extension kept, and numbered forms that stay within the limit.
#include "disc/wizard/burn_names.h"

#include <gtest/gtest.h>

#include <string>

#include "disc/wizard/burn_pages.h"

namespace {

using disc::NumberedFileName;
using disc::NumberedFolderName;
using disc::ShortenDiscName;
using disc::Utf16Units;

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(BurnNames, LongNamesAreCutBetweenCharactersKeepingTheExtension) {
  const std::string han = "旅";                  // one unit, three bytes
  const std::string emoji = "\xF0\x9F\x93\xB7";  // a camera: two units (a surrogate pair)
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"64 units stay", Repeat("a", 60) + ".jpg", Repeat("a", 60) + ".jpg"},
      {"65 units lose one before the extension", Repeat("a", 61) + ".jpg",
       Repeat("a", 60) + ".jpg"},
      {"120 characters", Repeat("b", 116) + ".jpg", Repeat("b", 60) + ".jpg"},
      {"no extension", Repeat("c", 120), Repeat("c", 64)},
      {"Chinese counted as units, not bytes", Repeat(han, 70) + ".jpg", Repeat(han, 60) + ".jpg"},
      {"a pair is never split", "x" + Repeat(emoji, 40) + ".png", "x" + Repeat(emoji, 29) + ".png"},
      {"an extension too long to keep", "a." + Repeat("e", 70), "a." + Repeat("e", 62)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = ShortenDiscName(c.in, 64);
    EXPECT_EQ(got, c.out);
    EXPECT_LE(Utf16Units(got), 64u);
  }
}

TEST(BurnNames, NumberedNamesStayWithinTheLimit) {
  EXPECT_EQ(NumberedFileName("a.jpg", 1, 64), "a_1.jpg");
  EXPECT_EQ(NumberedFileName("README", 12, 64), "README_12");
  EXPECT_EQ(NumberedFolderName("Trip", 2, 64), "Trip (2)");
  const std::string longFile = NumberedFileName(Repeat("d", 60) + ".jpg", 3, 64);
  EXPECT_EQ(longFile, Repeat("d", 58) + "_3.jpg");
  const std::string longFolder = NumberedFolderName(Repeat("f", 64), 10, 64);
  EXPECT_EQ(longFolder, Repeat("f", 59) + " (10)");
}

// The progress page's remaining time: minutes and seconds of two digits at least, minutes
// unbounded, nothing when no estimate can be made.
TEST(BurnNames, TheRemainingTimeReadsAsMinutesAndSeconds) {
  const std::string label = "估計時間:  ";
  const struct {
    LPARAM ms;
    std::string text;
  } cases[] = {
      {65000, label + "01:05"},
      {9000, label + "00:09"},
      {600000, label + "10:00"},
      {7500000, label + "125:00"},
      {-1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(disc::CBurnProgressPage::RemainingText(c.ms), c.text) << c.ms;
}

}  // namespace
