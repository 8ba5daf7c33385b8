#pragma once
// The conversion of the previous version's catalog (conversion kind 2): its store converted
// first, each file's upper-cased full path recorded with its new asset, then its extended
// database (a folder of six small tables: paths, files, category names, the category tree
// by composite keys, memberships and dates) read to rebuild the categories below one new
// category, put the assets into them and copy their dates.
//
// The six tables are only read, whole, into memory; every number and key is taken as text
// and checked before it is used.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/services/catalog_converters.h"
#include "maintenance/convert/catalog_converter.h"

namespace catalog {
class CDBAssetPathTempTable;
}

namespace maintenance::convert {

// The category that holds what the previous version's categories become.
inline constexpr const char* kPreviousCategoriesName = "Picora 5.x";

class PreviousCatalogReader : public catalog::CatalogConversionJob {
 public:
  explicit PreviousCatalogReader(const catalog::ConversionJobArgs& args);
  ~PreviousCatalogReader() override;

  // kDbOk or the first failure: the store converter's, kDbNoCatalog (no extended database
  // folder), kDbEngineError (a table missing or unreadable), or a service's.
  int Run() override;

 private:
  struct Tables;
  int Open(Tables& tables);
  int ImportCategories(const Tables& tables);
  int LinkFiles(const Tables& tables, catalog::CDBAssetPathTempTable& registry);
  int CopyDate(const Tables& tables, std::int64_t assetId, const std::string& fileNumber);
  void PostStage2(std::int64_t counter, std::int64_t files);

  catalog::ConversionJobArgs args_;
  ConversionParams params_;
  std::string folder_;
  std::map<std::string, std::int64_t> byKey_;      // composite key -> new category
  std::map<std::int64_t, std::int64_t> byNumber_;  // category number -> new category
};

}  // namespace maintenance::convert
