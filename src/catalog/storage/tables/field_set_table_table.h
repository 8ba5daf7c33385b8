#pragma once
// "FieldSetTable": the metadata side tables by name.
#include <string>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBFieldSetTableTable : public NamedTable<CDBFieldSetTableTable, "FieldSetTable",
                                                "FS_TABL_ID", kNeverMergedOrRestored> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // Trims the record's name. A live row of the same name (case and surrounding blanks
  // ignored) gives kDbExists and its ID in the record.
  int AddRecord(CDBFieldSetTableRec& rec);
  // The live row of exactly this name (surrounding blanks ignored): kDbNotFound otherwise.
  int FindByName(const std::string& name, std::int64_t& id);
  int GetAll(foundation::CollectionClass<CDBFieldSetTableRec>& out);
};

}  // namespace catalog
