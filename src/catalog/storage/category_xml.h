#pragma once
// The category trees of the catalog exchange document:
//   <CategoryList><Category><Name>Trips</Name><Attributes>0</Attributes><IconID>3</IconID>
//     <NewName>..</NewName><CategoryList><Category>..</Category></CategoryList></Category>
//   </CategoryList>
// IconID is written only when not 0, NewName only when set.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/xml/xml_binding.h"

namespace catalog {

class xmlNode;

class xmlCategory : public foundation::xmlBBase {
 public:
  xmlCategory() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name;
  std::int32_t attributes = 0;
  std::int32_t iconId = 0;
  std::optional<std::string> newName;
  std::vector<std::unique_ptr<xmlCategory>> children;
};

class xmlCategoryList : public foundation::xmlBBase {
 public:
  xmlCategoryList() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::vector<std::unique_ptr<xmlCategory>> items;
};

// The categories of a read <CategoryList> element (its Category children, recursively);
// numbers that are no numbers read as 0.
void CategoriesFromNode(const xmlNode& list, xmlCategoryList& out);

}  // namespace catalog
