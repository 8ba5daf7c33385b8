#include "catalog/services/thumbnail_interface.h"

#include <string>

#include "catalog/storage/tables/small_tables.h"
#include "catalog/storage/tables/thumb_table.h"

namespace catalog {

int CDBThumbnailInterface::ThumbTable(std::int64_t definitionId, CDBThumbTable*& table) const {
  CDBCatalog* catalog = GetCatalog();
  table = catalog ? catalog->GetThumbTable(definitionId) : nullptr;
  return table ? kDbOk : kDbNoTable;
}

int CDBThumbnailInterface::GetThumbDefnList(foundation::CollectionClass<CDBThumbDefnRec>* out) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::GetThumbDefnList");
  int rc = CheckPointer(out);
  CDBThumbDefnTable* defns = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kThumbDefn, defns);
  if (rc == kDbOk) rc = defns->GetList(*out);
  return FinishResult(core_, rc, "GetThumbDefnList");
}

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId,
                                            CDBThumbnailRec* rec) {
  const FunctionTimer timer = MethodTimer(
      "CDBThumbnailInterface::GetThumbnailInfo By "
      "DefnAndAssetID, Defn=" +
      std::to_string(definitionId));
  int rc = CheckPointer(rec);
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(definitionId, thumbs);
  if (rc == kDbOk) rc = thumbs->GetByAssetID(assetId, *rec);
  return FinishResult(core_, rc, "GetThumbnailInfo", {kDbNotFound});
}

int CDBThumbnailInterface::AddThumbnail(CDBThumbnailRec* rec) {
  const FunctionTimer timer = MethodTimer("CDBThumbnailInterface::AddThumbnail");
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBThumbTable* thumbs = nullptr;
  if (rc == kDbOk) rc = ThumbTable(rec->thumbDefnId, thumbs);
  if (rc == kDbOk) rc = thumbs->AddRecord(*rec);
  return FinishResult(core_, rc, "AddThumbnail");
}

}  // namespace catalog
