#include "catalog/services/category_interface.h"

#include "catalog/storage/tables/temp_id_table.h"
#include "xbase/relation.h"

namespace catalog {

CategoryRelationHolder::~CategoryRelationHolder() = default;

CDBCategoryInterface::CDBCategoryInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

CDBCategoryInterface::~CDBCategoryInterface() {
  relation_.reset();
  tempIds_.reset();
}

void CDBCategoryInterface::SetRelationHolder(std::unique_ptr<CategoryRelationHolder> holder) {
  relation_ = std::move(holder);
}

void CDBCategoryInterface::SetTempIDTable(std::unique_ptr<CDBTempIDTable> table) {
  relation_.reset();  // a relation over the old table must not outlive it
  tempIds_ = std::move(table);
}

}  // namespace catalog
