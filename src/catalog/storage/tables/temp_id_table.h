#pragma once
// A private temporary table of 64-bit IDs, the master of a relation that reaches the rows
// of another table whose IDs a caller holds in memory. It lives only while it is open: it
// has no file name, no ID or "TS" column, and is never opened, copied or repaired.
#include <cstdint>
#include <string>

#include "catalog/storage/field_value.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"

namespace catalog {

class CDBTempIDTable : public CDBTableBase {
 public:
  static constexpr const char* kColumn = "TEMPID";
  static constexpr const char* kTag = "TEMPID_TAG";
  using CDBTableBase::CDBTableBase;

  int Create() override;
  int Open(bool) override { return kDbNotSupported; }
  int GetIdColumn(xbase::TagList&, std::string&, const std::string&) override {
    return kDbNotSupported;
  }

  // Looks the ID up without changing the selected tag; with `position` a found row becomes
  // the current one.
  int Contains(std::int64_t id, bool& found, bool position);
  // Each ID not present yet is appended; the first failure stops (earlier IDs stay).
  int AddIDs(const CDBIDVector& ids);
  int AddIDArray(const std::int64_t* ids, int count);
  int RemoveID(std::int64_t id);  // kDbNotFound when absent
  int Clear();

 private:
  int AddID(std::int64_t id);
};

}  // namespace catalog
