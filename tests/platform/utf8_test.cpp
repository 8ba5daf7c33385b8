#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace platform;

TEST(Utf8, DecodesOnlyWellFormedSequences) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t length;  // 0: not a valid sequence
    char32_t cp;
  };
  const Case cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
      {"CJK", "\xE6\x97\xA5", 3, U'\u65E5'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"largest", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"overlong NUL", std::string("\xC0\x80", 2), 0, 0},
      {"overlong slash", "\xE0\x80\xAF", 0, 0},
      {"overlong four", "\xF0\x80\x80\x80", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"lone continuation", "\x80", 0, 0},
      {"truncated", "\xE6\x97", 0, 0},
      {"bad continuation", "\xE6\x41\xA5", 0, 0},
      {"never a lead", "\xFF", 0, 0},
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(utf8::Decode(c.bytes, 0, &cp), c.length) << c.what;
    if (c.length) {
      EXPECT_EQ(cp, c.cp) << c.what;
      std::string back;
      utf8::Encode(cp, back);
      EXPECT_EQ(back, c.bytes) << c.what;
    }
    EXPECT_EQ(utf8::IsValid(c.bytes), c.length == c.bytes.size()) << c.what;
  }
  std::string out;
  utf8::Encode(0xD800, out);
  utf8::Encode(0x110000, out);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD") << "what cannot be encoded becomes U+FFFD";
}

TEST(Utf8, CountsAndTakesCharacters) {
  const std::string jp = "日本語";  // three characters of three bytes
  const std::string mixed =
      "a日\xFF"
      "b";  // a stray byte counts as one character
  struct Case {
    const std::string& text;
    std::size_t start, count;
    const char *left, *right, *mid;  // Left(count), Right(count), Mid(start, count)
  };
  const Case cases[] = {
      {jp, 1, 1, "日", "語", "本"},
      {jp, 1, 2, "日本", "本語", "本語"},
      {jp, 0, 4, "日本語", "日本語", "日本語"},
      {jp, 3, 1, "日", "語", ""},
      {jp, 9, 0, "", "", ""},
      {mixed, 1, 2, "a日",
       "\xFF"
       "b",
       "日\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::Left(c.text, c.count), c.left) << c.text << " " << c.count;
    EXPECT_EQ(utf8::Right(c.text, c.count), c.right) << c.text << " " << c.count;
    EXPECT_EQ(utf8::Mid(c.text, c.start, c.count), c.mid) << c.text << " " << c.start;
  }
  EXPECT_EQ(utf8::Count(jp), 3u);
  EXPECT_EQ(utf8::Count(mixed), 4u);
  EXPECT_EQ(utf8::Count(""), 0u);
}

// Long runs of ASCII are stepped over eight bytes at a time: a character of several bytes
// on either side of every such step still counts as one.
TEST(Utf8, CountsCharactersAroundLongAsciiRuns) {
  for (std::size_t before : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u}) {
    const std::string text = std::string(before, 'a') + "日" + std::string(9, 'b');
    for (std::size_t chars : {before, before + 1, before + 2, before + 10, before + 20}) {
      const std::size_t bytes =
          chars <= before ? chars : std::min(chars - before, 10ul) + before + 2;
      EXPECT_EQ(utf8::OffsetOf(text, chars), bytes) << before << " " << chars;
      EXPECT_EQ(utf8::Left(text, chars), text.substr(0, bytes)) << before << " " << chars;
    }
    EXPECT_EQ(utf8::AsciiRun(text, 0, text.size()), before);
    EXPECT_EQ(utf8::AsciiRun(text, before + 3, 4), 4u);
  }
}

TEST(Utf8, CutsOnlyAtCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t maxBytes;
    std::string cut;
  };
  const Case cases[] = {
      {"日本語", 9, "日本語"},
      {"日本語", 8, "日本"},
      {"日本語", 6, "日本"},
      {"日本語", 2, ""},
      {"ab日", 4, "ab"},
      {"abc", 0, ""},
      // A stray lead byte before the cut is a character of its own, not the start of a
      // sequence that would reach past the cut.
      {"a\xE6"
       "bc",
       2, "a\xE6"},
      {"😀x", 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::Cut(c.text, c.maxBytes), c.cut) << c.text << " " << c.maxBytes;
    EXPECT_LE(utf8::Cut(c.text, c.maxBytes).size(), c.maxBytes);
  }
}

// Columns as a terminal shows them, whatever the process's own locale is.
TEST(Utf8, DisplayWidthCountsWideCharactersTwice) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},          {"Holiday", 7}, {"海灘.jpg", 8}, {"ｶﾀｶﾅ", 4},  // half-width kana
      {"e\xCC\x81", 1},                                                // e with a combining accent
      {"caf\xC3", 4},  // a cut sequence: one column for the stray byte
      {"照片 café", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::DisplayWidth(c.text), c.width) << c.text;
}

}  // namespace
