#pragma once
// The orders of plug-ins and their format entries: three-way comparisons for the settings
// list, the kind tables and format lists.
#include "plugins/plugin.h"

namespace plugins {

// 0 when the two are the same (IsSame), -1 when `a` comes first (IsBefore), else 1.
int ComparePlugInsForList(const PlugIn& a, const PlugIn& b);
// The same order for sorting the kind tables.
int ComparePlugIns(const PlugIn& a, const PlugIn& b);
// Format entries by short name without regard to case.
int CompareFormatsByName(const FormatEntry& a, const FormatEntry& b);

}  // namespace plugins
