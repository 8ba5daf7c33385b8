#pragma once
// Case folding of catalog texts where the program compares them without regard to case.
// It agrees with the engine's UPPER (the program's case rule, letters beyond ASCII
// included) and LOWER (ASCII letters only), so a comparison made in memory finds what a
// filter or a tag on the same texts finds.
#include <string>
#include <string_view>

#include "platform/text_case.h"

namespace catalog {

inline std::string CatalogUpper(std::string_view s) {
  return platform::FoldCase(s);
}

inline std::string CatalogLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

inline bool CatalogEqualsNoCase(std::string_view a, std::string_view b) {
  return CatalogUpper(a) == CatalogUpper(b);
}

}  // namespace catalog
