/*
 * Finds the assets of one folder or of one category and adds them to a collection the caller
 * passes in. Init has to succeed first: it checks the request and keeps the ID, the option and the
 * results pointer. DoSearch then hands a folder to the Asset table, or walks the category join and
 * reads each asset it names.
 */
#include "catalog/storage/tables/asset_search.h"

#include <memory>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"

namespace catalog {

int CDBSearch::Init(const std::int64_t* folderIds, int folderCount, const std::int64_t* categoryIds,
                    int categoryCount, int searchOption,
                    foundation::CollectionClass<CDBAssetRec>* results) {
  CDBCatalog* catalog = core_ ? core_->GetCatalog() : nullptr;
  if (!catalog || !catalog->GetTable(TableSlot::kAsset)) return kDbNoTable;
  if (!results) return kDbInvalidArg;
  if (searchOption == kOneFolder && folderIds && folderCount == 1) {
    id_ = folderIds[0];
  } else if (searchOption == kOneCategory && categoryIds && categoryCount == 1) {
    if (!catalog->GetTable(TableSlot::kJoinCategoryAsset)) return kDbNoTable;
    id_ = categoryIds[0];
  } else {
    return kDbInvalidArg;
  }
  option_ = searchOption;
  results_ = results;
  return kDbOk;
}

int CDBSearch::DoSearch() {
  if (!results_) return kDbInvalidArg;
  CDBCatalog* catalog = core_->GetCatalog();
  auto* assets = static_cast<CDBAssetTable*>(catalog->GetTable(TableSlot::kAsset));
  if (option_ == kOneFolder) return assets->GetAssetsInFolder(id_, true, *results_);
  CDBTableBase* join = catalog->GetTable(TableSlot::kJoinCategoryAsset);
  std::vector<std::int64_t> ids;
  // The IDs are gathered first, so no Asset seek runs inside the join's walk.
  int rc = join->ForEachWhere("CAT_ID = " + std::to_string(id_), [&] {
    ids.push_back(join->GetInt64("ASSET_ID"));
    return true;
  });
  if (rc != kDbOk) return rc;
  for (const std::int64_t id : ids) {
    rc = assets->SeekAsset(id);
    // A join row whose asset is not found is passed over.
    if (rc == kDbNotFound) continue;
    if (rc != kDbOk) return rc;
    auto rec = std::make_unique<CDBAssetRec>();
    if (const int r = assets->ReadBasic(*rec); r != kDbOk) return r;
    // Ownership passes to the collection only when Add returns true; a refused record is freed
    // with rec.
    if (results_->Add(rec->id, rec.get())) rec.release();
  }
  return kDbOk;
}

}  // namespace catalog
