#pragma once
// File-name style wildcard patterns: "*" any run of characters, "?" one character, "[abc]"
// one character of a set, "[!abc]" one outside it, "a-c" inside brackets a range, "\" takes
// the next character literally. A UTF-8 character counts as one. Comparison is exact:
// callers that want no case distinction fold both texts first.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

// A pattern compiled once and matched against many texts (every name of a catalog, say):
// the texts are read in place, without a copy of their characters.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view pattern);
  // Whether the whole text matches the whole pattern; MatchWildcard's answer.
  bool Matches(std::string_view text) const;
  // Matches' answer for the text with its letters made upper case, for a pattern made upper
  // case already, read from the text as it is: known where the pattern is ASCII letters
  // before or after one star and the text's bytes at that end are ASCII (an ASCII byte is a
  // character of its own, upper-cased alone); else none, and the caller folds the text.
  std::optional<bool> MatchesUpperCasedEnd(std::string_view text) const;

 private:
  enum class Kind { kAny, kOne, kSet, kLiteral };
  struct Element {
    explicit Element(Kind k, char32_t c = 0) : kind(k), ch(c) {}
    Kind kind;
    char32_t ch = 0;  // kLiteral
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // kSet: inclusive ranges
    bool broken = false;                                // a set without its "]" never matches
  };
  static bool MatchesOne(const Element& e, char32_t c);
  // Plain ASCII letters around at most a star at each end ("*.jpg", "img*", "*sea*") are
  // found as bytes: an ASCII byte is always a character of its own in UTF-8.
  enum class Shape { kGeneral, kExact, kPrefix, kSuffix, kInside };
  void FindShape();

  std::vector<Element> elements_;
  Shape shape_ = Shape::kGeneral;
  std::string literal_;  // the ASCII letters of a shape other than kGeneral
};

// 1 when the whole text matches the whole pattern, else 0. Time grows with the product of
// the two lengths at worst, whatever the pattern holds.
int MatchWildcard(std::string_view text, std::string_view pattern);

}  // namespace foundation
