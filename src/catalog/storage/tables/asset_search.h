#pragma once
// The catalog's search as the Asset table uses it: the live assets of one folder or of one
// category. The full search (phrases, fields, many folders and categories) takes its place
// with the same entry points.
#include <cstdint>

#include "catalog/storage/records.h"

namespace catalog {

class CDBConnectionCore;

class CDBSearch {
 public:
  static constexpr int kOneFolder = 1;
  static constexpr int kOneCategory = 2;

  explicit CDBSearch(CDBConnectionCore* core) : core_(core) {}

  // kDbOk; kDbInvalidArg when there is nothing to search for (no results collection, or
  // not exactly the one folder or category the option names); kDbNoTable when a table it
  // needs is missing.
  int Init(const std::int64_t* folderIds, int folderCount, const std::int64_t* categoryIds,
           int categoryCount, int searchOption, foundation::CollectionClass<CDBAssetRec>* results);
  // Adds the assets found to the results (an asset already there is kept as it is).
  int DoSearch();

 private:
  CDBConnectionCore* core_;
  int option_ = 0;
  std::int64_t id_ = 0;
  foundation::CollectionClass<CDBAssetRec>* results_ = nullptr;
};

}  // namespace catalog
