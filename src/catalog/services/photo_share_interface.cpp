#include "catalog/services/photo_share_interface.h"

#include <vector>

#include "catalog/storage/tables/small_tables.h"

namespace catalog {
namespace {

// The tag of the Folder and Category tables over the share ID of their live rows.
constexpr const char* kSharedRowTag = "SHD_ND_TAG";
// 1058 here: the share publishes nothing of the kind asked for.
constexpr int kNotPublished = kDbNoThumbOwner;

}  // namespace

int CDBPhotoShareInterface::GetShareDefinitionList(
    foundation::CollectionClass<CDBShareDefinitionRec>* out) {
  return ListRows<CDBShareDefinitionTable>("CDBPhotoShareInterface::GetShareDefinitionList",
                                           TableSlot::kShareDefinition, out);
}

int CDBPhotoShareInterface::AddShareDefinition(CDBShareDefinitionRec* rec) {
  return AddRow<CDBShareDefinitionTable>("CDBPhotoShareInterface::AddShareDefinition",
                                         TableSlot::kShareDefinition, rec);
}

int CDBPhotoShareInterface::EditShareDefinition(CDBShareDefinitionRec* rec) {
  return OnTable<CDBShareDefinitionTable>(
      "CDBPhotoShareInterface::EditShareDefinition", rec, kWrites, TableSlot::kShareDefinition,
      [&](CDBShareDefinitionTable& shares) { return shares.EditRecord(*rec); },
      {kDbNotFound, kDbChanged});
}

int CDBPhotoShareInterface::DeleteShareDefinition(std::int64_t shareId) {
  return OnTable<CDBShareDefinitionTable>(
      "CDBPhotoShareInterface::DeleteShareDefinition", true, kWrites, TableSlot::kShareDefinition,
      [&](CDBShareDefinitionTable& shares) { return shares.DeleteByID(shareId); }, {kDbNotFound});
}

int CDBPhotoShareInterface::GetShareDefinitionFolderID(std::int64_t shareId,
                                                       std::int64_t* folderId) {
  const FunctionTimer timer = MethodTimer("CDBPhotoShareInterface::GetShareDefinitionFolderID");
  return SharedRowID(shareId, kFolderShare, TableSlot::kFolder, "FOLDER_ID", folderId,
                     "GetShareDefinitionFolderID");
}

int CDBPhotoShareInterface::GetShareDefinitionCategoryID(std::int64_t shareId,
                                                         std::int64_t* categoryId) {
  const FunctionTimer timer = MethodTimer("CDBPhotoShareInterface::GetShareDefinitionCategoryID");
  return SharedRowID(shareId, kCategoryShare, TableSlot::kCategory, "CAT_ID", categoryId,
                     "GetShareDefinitionCategoryID");
}

int CDBPhotoShareInterface::SharedRowID(std::int64_t shareId, std::int32_t shareType,
                                        TableSlot slot, const char* idColumn, std::int64_t* out,
                                        const char* method) {
  int rc = CheckPointer(out);
  if (rc == kDbOk) *out = 0;
  CDBShareDefinitionTable* shares = nullptr;
  CDBTableBase* published = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kShareDefinition, shares);
  if (rc == kDbOk) rc = GetTable(slot, published);
  CDBShareDefinitionRec share;
  if (rc == kDbOk) rc = shares->ReadByID(shareId, share);
  if (rc == kDbOk && share.shareType != shareType) rc = kNotPublished;
  std::vector<std::int64_t> rows;
  if (rc == kDbOk) rc = published->RowsOfKey(kSharedRowTag, double(shareId), rows, true);
  if (rc == kDbOk && rows.empty()) rc = kNotPublished;
  if (rc == kDbOk)
    rc = published->ForEachRecNo({rows.front()}, [&] {
      *out = published->GetInt64(idColumn);
      return false;
    });
  return FinishResult(core_, rc, method, {kDbNotFound, kNotPublished});
}

}  // namespace catalog
