#pragma once
// Case folding of catalog texts where the program compares them without regard to case.
// It agrees with the engine's UPPER and LOWER (the program's one case rule, letters beyond
// ASCII included), so a comparison made in memory finds what a filter or a tag on the same
// texts finds.
#include <string>
#include <string_view>

#include "platform/text_case.h"

namespace catalog {

inline std::string CatalogUpper(std::string_view s) {
  return platform::FoldCase(s);
}

inline std::string CatalogLower(std::string_view s) {
  return platform::LowerCase(s);
}

inline bool CatalogEqualsNoCase(std::string_view a, std::string_view b) {
  return CatalogUpper(a) == CatalogUpper(b);
}

}  // namespace catalog
