#include "platform/text_case.h"

#include <locale.h>

#include <clocale>
#include <cwctype>

#include "platform/utf8.h"

namespace platform {
namespace {

// The built-in C.UTF-8 locale carries the Unicode case tables, independent of the
// environment's locale settings.
locale_t CaseLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return loc;
}

// Each code point through `wide` (ASCII letters through `ascii`); invalid bytes stay as
// they are.
template <class Ascii, class Wide>
std::string MapCase(std::string_view text, Ascii ascii, Wide wide) {
  std::string out;
  out.reserve(text.size());
  const locale_t loc = CaseLocale();
  for (std::size_t i = 0; i < text.size();) {
    // A run of ASCII (most names, and the blanks that pad an index key) is copied and
    // mapped in place, not appended byte by byte.
    if (const std::size_t run = utf8::AsciiRun(text, i, text.size()); run > 0) {
      const std::size_t from = out.size();
      out.append(text.data() + i, run);
      char* const mapped = out.data() + from;
      for (std::size_t k = 0; k < run; ++k) mapped[k] = ascii(mapped[k]);
      i += run;
      continue;
    }
    const char c = text[i];
    char32_t cp;
    const std::size_t len = utf8::Decode(text, i, &cp);
    if (len == 0) {
      out += c;
      ++i;
      continue;
    }
    utf8::Encode(loc ? char32_t(wide(wint_t(cp), loc)) : cp, out);
    i += len;
  }
  return out;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  return MapCase(
      text, [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }, towupper_l);
}

std::string LowerCase(std::string_view text) {
  return MapCase(
      text, [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }, towlower_l);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace platform
