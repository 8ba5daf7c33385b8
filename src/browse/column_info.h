#pragma once
// Records of the browser's file list: a column of the details view and a caption line of the
// tiles and thumbnail views, each naming a metadata field by its property tag and group.
#include "foundation/containers/table.h"

namespace browse {

struct ColumnInfo {
  int tag = 0;
  int group = 0;
  int width = -1;     // -1: the width lives in the settings' width array
  int position = -1;  // the list index a default column moves to; -1 for none
};

struct CTilesInfo {
  int tag = 0;
  int group = 0;
  int lines = 1;  // text lines the field takes
};

using ColumnInfoTable = foundation::Table<ColumnInfo>;
using CTilesInfoTable = foundation::Table<CTilesInfo>;

}  // namespace browse
