#pragma once
// The string table: every user-visible text of the program by its numeric id, UTF-8.
// The table itself is the plain list in string_table.inc; this is how code reads it.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace resources {

// The text of `id`, or an empty string when the table has no such entry.
std::string LoadString(UINT id);

// The text of `id` without a copy; empty when missing. The view stays valid for the
// lifetime of the process (the table is static).
std::string_view StringView(UINT id);

bool HasString(UINT id);

// The text of `id` with each "%s" in turn replaced by the next of `values` (a "%s" left over
// stays, a value left over is dropped). The texts put in are never searched again, so a file
// name holding "%s" stays as it is.
std::string LoadStringWith(UINT id, std::initializer_list<std::string_view> values);

// Ids that appear more than once in the table (each listed once). An empty result is
// the table's invariant; a test checks it so that two subsystems never share an id.
std::vector<UINT> DuplicateStringIds();

}  // namespace resources
