#pragma once
// The category service. Its category-status query keeps a relation and a temporary table
// of asset IDs between calls; both are made on first use.
#include <memory>

#include "catalog/services/interface_base.h"

namespace xbase {
class Relation;
}

namespace catalog {

class CDBTempIDTable;

// The relation of the category-status query, over the temporary ID table.
struct CategoryRelationHolder {
  std::unique_ptr<xbase::Relation> relation;
  ~CategoryRelationHolder();
};

class CDBCategoryInterface : public CDBInterfaceBase {
 public:
  explicit CDBCategoryInterface(CDBConnectionCore* core);
  // The relation reads the temporary table, so it goes first.
  ~CDBCategoryInterface() override;

  CategoryRelationHolder* GetRelationHolder() const { return relation_.get(); }
  CDBTempIDTable* GetTempIDTable() const { return tempIds_.get(); }
  void SetRelationHolder(std::unique_ptr<CategoryRelationHolder> holder);
  void SetTempIDTable(std::unique_ptr<CDBTempIDTable> table);

 private:
  std::unique_ptr<CategoryRelationHolder> relation_;  // null before first use
  std::unique_ptr<CDBTempIDTable> tempIds_;           // null before first use
};

}  // namespace catalog
