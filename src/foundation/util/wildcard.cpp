#include "foundation/util/wildcard.h"

#include <vector>

#include "platform/utf8.h"

namespace foundation {
namespace {

// A byte that starts no valid sequence is a character of its own, kept apart from every
// code point.
constexpr char32_t kStrayBit = 0x80000000u;

// The character at byte `at` and its length in bytes.
std::size_t CharacterAt(std::string_view s, std::size_t at, char32_t& c) {
  const auto byte = static_cast<unsigned char>(s[at]);
  if (byte < 0x80) {
    c = byte;
    return 1;
  }
  const std::size_t len = platform::utf8::Decode(s, at, &c);
  if (len != 0) return len;
  c = kStrayBit | byte;
  return 1;
}

std::vector<char32_t> Characters(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    char32_t c = 0;
    at += CharacterAt(s, at, c);
    out.push_back(c);
  }
  return out;
}

}  // namespace

WildcardPattern::WildcardPattern(std::string_view pattern) {
  const std::vector<char32_t> p = Characters(pattern);
  auto& out = elements_;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    if (c == '*') {
      // Runs of stars are one star.
      if (out.empty() || out.back().kind != Kind::kAny) out.emplace_back(Kind::kAny);
    } else if (c == '?') {
      out.emplace_back(Kind::kOne);
    } else if (c == '\\' && i + 1 < p.size()) {
      out.emplace_back(Kind::kLiteral, p[++i]);
    } else if (c == '[') {
      Element set(Kind::kSet);
      std::size_t j = i + 1;
      if (j < p.size() && p[j] == '!') {
        set.negated = true;
        ++j;
      }
      bool closed = false;
      for (; j < p.size(); ++j) {
        char32_t lo = p[j];
        if (lo == ']') {
          closed = true;
          break;
        }
        if (lo == '\\' && j + 1 < p.size()) lo = p[++j];
        // "a-b" is a range unless the hyphen ends the set.
        if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
          char32_t hi = p[j + 2];
          j += 2;
          if (hi == '\\' && j + 1 < p.size()) hi = p[++j];
          set.ranges.emplace_back(lo, hi);
        } else {
          set.ranges.emplace_back(lo, lo);
        }
      }
      set.broken = !closed;
      out.push_back(std::move(set));
      i = closed ? j : p.size();
    } else {
      out.emplace_back(Kind::kLiteral, c);
    }
  }
  FindShape();
}

void WildcardPattern::FindShape() {
  const std::size_t n = elements_.size();
  const bool leading = n > 0 && elements_.front().kind == Kind::kAny;
  const bool trailing = n > 1 && elements_.back().kind == Kind::kAny;
  std::string literal;
  for (std::size_t i = leading ? 1 : 0; i < n - (trailing ? 1 : 0); ++i) {
    const Element& e = elements_[i];
    if (e.kind != Kind::kLiteral || e.ch >= 0x80) return;
    literal += char(e.ch);
  }
  literal_ = std::move(literal);
  shape_ = leading && trailing ? Shape::kInside
           : leading           ? Shape::kSuffix
           : trailing          ? Shape::kPrefix
                               : Shape::kExact;
}

bool WildcardPattern::MatchesOne(const Element& e, char32_t c) {
  switch (e.kind) {
    case Kind::kOne:
      return true;
    case Kind::kLiteral:
      return e.ch == c;
    case Kind::kSet: {
      if (e.broken) return false;
      bool in = false;
      for (const auto& [lo, hi] : e.ranges) in = in || (c >= lo && c <= hi);
      return in != e.negated;
    }
    case Kind::kAny:
      break;
  }
  return false;
}

std::optional<bool> WildcardPattern::MatchesUpperCasedEnd(std::string_view text) const {
  if (shape_ != Shape::kPrefix && shape_ != Shape::kSuffix) return std::nullopt;
  const std::size_t n = literal_.size();
  // A shorter text may still grow to the length when its other characters are upper-cased.
  if (text.size() < n) return std::nullopt;
  const std::string_view end =
      shape_ == Shape::kPrefix ? text.substr(0, n) : text.substr(text.size() - n);
  bool same = true;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = end[i];
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    same = same && (c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) == literal_[i];
  }
  return same;
}

bool WildcardPattern::Matches(std::string_view text) const {
  switch (shape_) {
    case Shape::kExact:
      return text == literal_;
    case Shape::kPrefix:
      return text.substr(0, literal_.size()) == literal_;
    case Shape::kSuffix:
      return text.size() >= literal_.size() &&
             text.substr(text.size() - literal_.size()) == literal_;
    case Shape::kInside:
      return text.find(literal_) != std::string_view::npos;
    case Shape::kGeneral:
      break;
  }
  const std::vector<Element>& pat = elements_;
  // Greedy walk that returns to the last star on a mismatch: each star only ever moves
  // forwards, so no pattern makes the match slower than text × pattern steps. Positions
  // are byte offsets; each character is decoded where it is read.
  std::size_t t = 0, p = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pat.size() && pat[p].kind == Kind::kAny) {
      starP = p++;
      starT = t;
      continue;
    }
    char32_t c = 0;
    const std::size_t len = CharacterAt(text, t, c);
    if (p < pat.size() && MatchesOne(pat[p], c)) {
      ++p;
      t += len;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      char32_t skipped = 0;
      starT += CharacterAt(text, starT, skipped);
      t = starT;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p].kind == Kind::kAny) ++p;
  return p == pat.size();
}

int MatchWildcard(std::string_view text, std::string_view pattern) {
  return WildcardPattern(pattern).Matches(text) ? 1 : 0;
}

}  // namespace foundation
