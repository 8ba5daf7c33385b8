// Wildcard patterns as the file-type masks and search masks use them.
#include "foundation/util/wildcard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using foundation::MatchWildcard;

TEST(Wildcard, PatternTable) {
  const struct {
    const char* text;
    const char* pattern;
    int match;
  } cases[] = {
      {"a.jpg", "*.jpg", 1},
      {".jpg", "*.jpg", 1},
      {"a.jpeg", "*.jpg", 0},
      {"abc", "a?c", 1},
      {"ac", "a?c", 0},
      {"bx", "[a-c]x", 1},
      {"dx", "[a-c]x", 0},
      {"dx", "[!a-c]x", 1},
      {"bx", "[!a-c]x", 0},
      {"ab*", "ab\\*", 1},
      {"abc", "ab\\*", 0},
      {"ab", "ab*", 1},
      {"", "*", 1},
      {"", "*x", 0},
      {"", "x", 0},
      {"", "", 1},
      {"x", "", 0},
      {"-", "[a-]", 1},
      {"b", "[a-]", 0},
      {"x", "[abc", 0},
      {"[abc", "\\[abc", 1},
      {"jpg,jpeg", "*jpe*", 1},
      {"tif,tiff", "*jpe*", 0},
      {"a]", "[\\]]*", 0},
      {"]", "[\\]]", 1},
      {"aXbXc", "a*b*c", 1},
      {"aXbXd", "a*b*c", 0},
      {"mississippi", "*sip*", 1},
      // A UTF-8 character is one character for "?" and in ranges.
      {"\xC3\xA9t\xC3\xA9", "?t?", 1},
      {"\xE6\x97\xA5", "[\xE6\x97\xA0-\xE6\x97\xBF]", 1},
      {"\xE6\x97\xA5", "[!\xE6\x97\xA5]", 0},
      {"\xE6\x97\xA5x", "??x", 0},
      // A star gives back whole characters when the rest fails to match.
      {"\xC3\xA9\xC3\xA9x\xC3\xA9", "*\xC3\xA9x?", 1},
      {"\xC3\xA9\xC3\xA9", "*?\xC3\xA9", 1},
      {"\xE6\x97\xA5\xE6\x97\xA5", "*\xA5", 0},
      // Plain letters with a star at either end, beside stray bytes and other cases.
      {"x\xFF.jpg", "*.jpg", 1},
      {"\xC3.jpg", "\xC3*", 1},
      {"seaside", "*sea*", 1},
      {"SEASIDE", "*sea*", 0},
      {"sea", "sea*", 1},
      {"se", "sea*", 0},
      {"*", "\\*", 1},
      {"a", "\\*", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(Wildcard, HostilePatternsStayFast) {
  // Many stars against a long text that almost matches: one pass per star at most.
  const std::string text(20000, 'a');
  std::string pattern;
  for (int i = 0; i < 2000; ++i) pattern += "*a";
  pattern += "b";
  EXPECT_EQ(MatchWildcard(text, pattern), 0);
  EXPECT_EQ(MatchWildcard(text, pattern.substr(0, pattern.size() - 1)), 1);
  // Stray bytes are characters of their own and never read past the end.
  EXPECT_EQ(MatchWildcard("\xFF\xC3", "??"), 1);
  EXPECT_EQ(MatchWildcard("\xC3", "[\xC3"), 0);
}

// A pattern compiled once keeps answering each text on its own, whatever came before.
TEST(Wildcard, CompiledPatternServesManyTexts) {
  const foundation::WildcardPattern png("*.png"), one("?\xC3\xA9*");
  const struct {
    const char* text;
    bool png, one;
  } cases[] = {
      {"a.png", true, false},
      {"a.png.jpg", false, false},
      {".png", true, false},
      {"", false, false},
      {"x\xC3\xA9.png", true, true},
      {"x\xC3\xA9", false, true},
      {"\xC3\xA9\xC3\xA9", false, true},
      {"xe", false, false},
      {"b.png", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(png.Matches(c.text), c.png) << c.text;
    EXPECT_EQ(one.Matches(c.text), c.one) << c.text;
  }
}

// An upper-cased pattern asked of a text not yet upper-cased: the answer is Matches' on the
// upper-cased text where the pattern's letters lie at one end of ASCII bytes, and none where
// the text must be upper-cased whole first (a non-ASCII end, a short text, another shape).
TEST(Wildcard, UpperCasedEndsAreReadFromTheTextAsItIs) {
  const foundation::WildcardPattern suffix("*.JPG"), prefix("IMG*"), inside("*SEA*"),
      general("*.J?G");
  const std::optional<bool> none;
  const struct {
    const char* text;
    std::optional<bool> suffix, prefix;
  } cases[] = {
      {"img_1.jpg", true, true},
      {"IMG_1.Jpg", true, true},
      {"photo.jpeg", false, false},
      {"\xC3\xA9t\xC3\xA9.jpg", true, none},  // "été.jpg": the ASCII end decides
      {"img.jp\xC3\xA9", none, true},         // a non-ASCII byte at the end: fold first
      {"jpg", none, false},                   // shorter than the suffix letters
      {"imgx", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suffix.MatchesUpperCasedEnd(c.text), c.suffix) << c.text;
    EXPECT_EQ(prefix.MatchesUpperCasedEnd(c.text), c.prefix) << c.text;
    EXPECT_EQ(inside.MatchesUpperCasedEnd(c.text), none) << c.text;
    EXPECT_EQ(general.MatchesUpperCasedEnd(c.text), none) << c.text;
  }
}
