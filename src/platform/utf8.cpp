#include "platform/utf8.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::utf8 {

namespace {

// wcwidth answers after the thread's character type; a UTF-8 one of our own makes the answer
// independent of the user's locale. Null when the C library offers none.
locale_t Utf8CharacterTypes() {
  static const locale_t types = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return types;
}

}  // namespace

std::size_t Decode(std::string_view text, std::size_t at, char32_t* cp) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  // The lead byte gives the length and the smallest value that length may carry, so
  // overlong forms (C0 80 for NUL, say) are refused.
  std::size_t len;
  char32_t value, least;
  if (lead >= 0xC2 && lead < 0xE0) {
    len = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    len = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    len = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(k) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

void Encode(char32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::size_t Next(std::string_view text, std::size_t at) {
  char32_t cp;
  const std::size_t len = Decode(text, at, &cp);
  return at + (len ? len : 1);
}

bool IsValid(std::string_view text) {
  char32_t cp;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = Decode(text, i, &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string_view Cut(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Walk from the start: a character ends where Decode says, so a stray byte before the
  // cut is not taken for the start of a sequence that runs past it.
  std::size_t end = 0;
  for (std::size_t next; end < maxBytes && (next = Next(text, end)) <= maxBytes;) end = next;
  return text.substr(0, end);
}

std::size_t Count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i = Next(text, i)) ++n;
  return n;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  std::size_t i = 0;
  // Plain ASCII is one column a byte (names are mostly made of it).
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  width = i;
  if (i == text.size()) return width;
  const locale_t types = Utf8CharacterTypes();
  const locale_t previous = types ? uselocale(types) : locale_t(0);
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = Decode(text, i, &cp);
    if (length == 0) {
      ++width, ++i;  // a stray byte shows as one replacement character
      continue;
    }
    const int columns = types ? wcwidth(static_cast<wchar_t>(cp)) : 1;
    width += columns < 0 ? 1 : std::size_t(columns);
    i += length;
  }
  if (types) uselocale(previous);
  return width;
}

std::size_t AsciiRun(std::string_view text, std::size_t at, std::size_t limit) {
  if (at >= text.size()) return 0;
  const std::size_t end = at + std::min(limit, text.size() - at);
  std::size_t i = at;
  // Eight bytes at a time: the names and padded keys this walks are mostly ASCII.
  for (; i + 8 <= end; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < end && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i - at;
}

std::size_t OffsetOf(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  while (i < text.size() && chars > 0) {
    // A plain ASCII byte is a character of its own (names are mostly made of them).
    if (const std::size_t run = AsciiRun(text, i, chars); run > 0) {
      i += run;
      chars -= run;
      continue;
    }
    i = Next(text, i);
    --chars;
  }
  return i;
}

std::string_view Left(std::string_view text, std::size_t chars) {
  return text.substr(0, OffsetOf(text, chars));
}

std::string_view Right(std::string_view text, std::size_t chars) {
  const std::size_t total = Count(text);
  return chars >= total ? text : text.substr(OffsetOf(text, total - chars));
}

std::string_view Mid(std::string_view text, std::size_t start, std::size_t count) {
  const std::string_view rest = text.substr(OffsetOf(text, start));
  return Left(rest, count);
}

}  // namespace platform::utf8
