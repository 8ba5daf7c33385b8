#pragma once
// What the creation of the Asset table and its side tables carries from step to step.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "catalog/storage/tables/asset_table.h"
#include "xbase/field_info.h"

namespace catalog {

class CDBFieldSetFieldTable;
class CDBLookupListTable;

struct AssetSchema {
  xbase::FieldList fields;
  xbase::TagList tags;
  CDBFieldSetFieldTable* fieldTable = nullptr;
  CDBLookupListTable* lists = nullptr;
  FieldSetJoinWriter* join = nullptr;  // null while the catalog has no join table
  // The built-in field sets by client ID 1..17.
  std::array<std::int64_t, 17> fieldSets{};
  // Display names given so far: the field dictionary holds each only once.
  std::set<std::string> displayNames;

  std::int64_t FieldSet(int clientId) const {
    return clientId >= 1 && clientId <= 17 ? fieldSets[std::size_t(clientId - 1)] : 0;
  }
};

}  // namespace catalog
