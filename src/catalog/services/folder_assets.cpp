#include "catalog/services/folder_assets.h"

#include <algorithm>
#include <memory>

#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/temp_id_table.h"
#include "xbase/codes.h"
#include "xbase/expr.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {

namespace {

// So many folders are sought one by one on the folder tag; more are related through a set.
constexpr int kSeekedFolders = 16;

// The assets of a few folders through the folder tag: a walk over the whole Asset table and
// a temporary table per call would make a pass over thousands of folders take minutes.
int AssetIDsBySeek(CDBAssetTable& assets, const CDBIDVector& folderIds, const char* query,
                   std::vector<std::int64_t>& assetIds) {
  xbase::Table* a = assets.GetDataHandle();
  if (!a) return kDbNotOpen;
  const std::unique_ptr<xbase::Expr> filter = xbase::Expr::Compile(*a, query);
  if (!filter) return kDbEngineError;
  if (const int m = assets.MapResult(a->SelectTag(CDBAssetTable::kFolderTag)); m != kDbOk) return m;
  std::vector<std::int64_t> found;
  for (const std::int64_t folder : folderIds.Ids()) {
    int rc = a->Seek(double(folder));
    for (; rc == 0; rc = a->SeekNext(double(folder)))
      if (filter->IsTrue()) found.push_back(assets.GetInt64(CDBAssetTable::kIdColumn));
    if (rc != xbase::kAfter && rc != xbase::kEof) return assets.MapResult(rc);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  assetIds.insert(assetIds.end(), found.begin(), found.end());
  return kDbOk;
}

}  // namespace

int AssetIDsInFolders(CDBConnectionCore* core, CDBAssetTable& assets, const CDBIDVector& folderIds,
                      const char* query, std::vector<std::int64_t>& assetIds) {
  if (folderIds.GetCount() <= kSeekedFolders)
    return AssetIDsBySeek(assets, folderIds, query, assetIds);
  CDBTempIDTable set(core);
  int rc = set.Create();
  if (rc == kDbOk) rc = set.AddIDs(folderIds);
  if (rc != kDbOk) return rc;
  xbase::Table* a = assets.GetDataHandle();
  if (!a || !set.GetDataHandle()) return kDbNotOpen;
  if (const int m = assets.MapResult(a->SelectTag(kIdNdTag)); m != kDbOk) return m;
  xbase::Relation relation(*a);
  const int slave = relation.AddSlave(-1, *set.GetDataHandle(), "FOLDER_ID", CDBTempIDTable::kTag,
                                      xbase::RelationType::kExact, xbase::RelationMissing::kSkip);
  if (slave < 0) return assets.MapResult(slave);
  if (const int m = assets.MapResult(relation.SetQuery(query)); m != kDbOk) return m;
  int step = relation.Top();
  for (; step == 0; step = relation.Skip(1))
    assetIds.push_back(assets.GetInt64(CDBAssetTable::kIdColumn));
  return step == xbase::kEof ? kDbOk : assets.MapResult(step);
}

}  // namespace catalog
