#pragma once
// "Config": the catalog's format version and a few backup settings. The current
// configuration is the table's last row.
#include <string>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"

namespace catalog {

// Another catalog's configuration is never merged.
class CDBConfigTable : public NamedTable<CDBConfigTable, "Config", "CONF_ID", kNeverMerged> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  int CreateDefaultRecords() override;
  virtual int AddRecord(CDBConfigRec& rec);
  virtual int GetRecord(CDBConfigRec& rec);
  // 0 unreadable, 1 older catalog, 2 the current format, 3 newer catalog.
  virtual int CheckVersion();

  int GetVersionString(std::string& out);
};

}  // namespace catalog
