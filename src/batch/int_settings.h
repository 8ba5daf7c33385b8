#pragma once
// A tool's number settings as a table: each row names its registry value and the member it
// fills, so that reading and writing walk the same rows in the same order.
#include <cstddef>

#include "foundation/registry/reg_key.h"
#include "platform/wintypes.h"

namespace batch {

template <class Tool>
struct IntSetting {
  const char* name;
  int Tool::*field;
};

// Each row's value into the tool's member; a missing value keeps the member as it is.
template <class Tool, std::size_t N>
void ReadIntSettings(foundation::RegKey& key, Tool& tool, const IntSetting<Tool> (&rows)[N]) {
  for (const IntSetting<Tool>& row : rows)
    tool.*row.field = int(key.GetDWORD(row.name, DWORD(tool.*row.field)));
}

template <class Tool, std::size_t N>
void WriteIntSettings(foundation::RegKey& key, const Tool& tool,
                      const IntSetting<Tool> (&rows)[N]) {
  for (const IntSetting<Tool>& row : rows) key.SetDWORD(row.name, DWORD(tool.*row.field));
}

}  // namespace batch
