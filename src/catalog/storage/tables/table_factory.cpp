// The table class of each catalog slot. A table class joins the catalog by its case here;
// its place in the create and open orders is its slot's place there (storage/catalog.cpp).
#include "catalog/storage/catalog.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_table_table.h"

namespace catalog {

std::unique_ptr<CDBTableBase> MakeCatalogTable(TableSlot slot, CDBConnectionCore* core) {
  switch (slot) {
    case TableSlot::kConfig:
      return std::make_unique<CDBConfigTable>(core);
    case TableSlot::kFieldSetTable:
      return std::make_unique<CDBFieldSetTableTable>(core);
    default:
      return nullptr;
  }
}

}  // namespace catalog
