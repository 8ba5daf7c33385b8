#include "catalog/services/folder_assets.h"

#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/temp_id_table.h"
#include "xbase/codes.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {

int AssetIDsInFolders(CDBConnectionCore* core, CDBAssetTable& assets, const CDBIDVector& folderIds,
                      const char* query, std::vector<std::int64_t>& assetIds) {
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
