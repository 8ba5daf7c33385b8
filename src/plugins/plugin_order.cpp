/*
 * Turns the tests of plug-ins and format names into three-way results; both plug-in orders share
 * one implementation, so they cannot drift apart.
 */
#include "plugins/plugin_order.h"

#include <cstring>
#include <string>

#include "platform/text_case.h"

namespace plugins {

int ComparePlugInsForList(const PlugIn& a, const PlugIn& b) {
  if (a.IsSame(b)) return 0;
  return a.IsBefore(b) ? -1 : 1;
}

int ComparePlugIns(const PlugIn& a, const PlugIn& b) {
  return ComparePlugInsForList(a, b);
}

int CompareFormatsByName(const FormatEntry& a, const FormatEntry& b) {
  // Reads at most 8 characters, so a short name that fills them without a NUL stays bounded.
  const std::string x = platform::FoldCase(std::string(a.shortName, strnlen(a.shortName, 8)));
  const std::string y = platform::FoldCase(std::string(b.shortName, strnlen(b.shortName, 8)));
  return x < y ? -1 : (x == y ? 0 : 1);
}

}  // namespace plugins
