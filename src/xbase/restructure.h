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
//
// The new files are made whole under names of their own (records, memos and index alike);
// then a marker beside the table names them, and they take the table's names one after the
// other, the ".dbf" last. A process that dies on the way leaves either the old table whole
// (no marker: what it made is left over, removed by the next change) or the marker, and the
// next open of the table finishes the switch (FinishColumnChange): never a records file
// beside a memo file or index of the other generation.
int RestructureTable(Context& ctx, const std::string& path, const FieldList& fields);

// Finishes the switch of a column change to the new files of the table at `dbfPath` when
// its marker says one was under way; nothing when there is none. 0 or the errno of a
// failed rename or removal. Finishing again what another process is finishing is harmless:
// each step is done once whoever does it.
int FinishColumnChange(const std::string& dbfPath);

// Called after each step of a column change's switch (tests stop a process there): 0 the
// new files whole, 1 the marker placed, 2 the memo file, 3 the index and 4 the records file
// switched; null for none.
using ColumnChangeStepHook = void (*)(int step);
void SetColumnChangeStepHook(ColumnChangeStepHook hook);

}  // namespace xbase
