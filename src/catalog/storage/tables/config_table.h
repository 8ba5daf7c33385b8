#pragma once
// "Config": the catalog's format version and a few backup settings. The current
// configuration is the table's last row.
#include <string>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"

namespace catalog {

class CDBConfigTable : public CDBTableBase {
 public:
  static constexpr const char* kName = "Config";
  using CDBTableBase::CDBTableBase;

  int Create() override { return CreateSchema(kName, 0); }
  int Open(bool rebuildRequest) override { return OpenTable(kName, rebuildRequest); }
  int CreateDefaultRecords() override;
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;
  virtual int CreateSchema(const std::string& name, int flags);
  virtual int AddRecord(CDBConfigRec& rec);
  virtual int GetRecord(CDBConfigRec& rec);
  // 0 unreadable, 1 older catalog, 2 the current format, 3 newer catalog.
  virtual int CheckVersion();

  int GetVersionString(std::string& out);
};

}  // namespace catalog
