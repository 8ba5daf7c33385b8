#pragma once
// The catalog exchange document as the text export writes it:
//   <ZavDB Version="1.0.0"><KeywordList>..</KeywordList><CategoryList>..</CategoryList>
//     <RemovableRootList/><AssetList/></ZavDB>
// The removable roots and the assets are written by the Asset table's exchange export.
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/category_xml.h"
#include "catalog/storage/db_init_xml.h"
#include "foundation/xml/xml_binding.h"

namespace catalog {

class xmlZavDB : public foundation::xmlBBase {
 public:
  xmlZavDB() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string version;
  std::vector<std::unique_ptr<xmlKeyword>> keywords;
  xmlCategoryList categories;
};

}  // namespace catalog
