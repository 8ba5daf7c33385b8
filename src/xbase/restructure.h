#pragma once
// Changing a table's columns by rewriting it: the schema patches add and drop columns.
#include <string>

#include "xbase/field_info.h"

namespace xbase {

class Context;

// Rewrites the closed table at `path` with the columns `fields`: a column of the same name
// keeps its values (converted when its type changed), a new column starts blank, a column
// left out is dropped with its data. Deleted records stay deleted; the auto-increment
// counter carries over. The index is rebuilt with every tag whose expressions still fit
// the new columns. The table is opened exclusively for the rewrite; the new files replace
// the old ones only when complete. 0 or a raised error.
int RestructureTable(Context& ctx, const std::string& path, const FieldList& fields);

}  // namespace xbase
