#pragma once
// The file-type and asset-type service: file types (named lists of file extensions), the
// asset types that group them, and the joins between the two.
#include <cstdint>
#include <string>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBFileTypeInterface : public CDBInterfaceBase {
 public:
  explicit CDBFileTypeInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // Every live file type, or with a filter only those whose extension list matches it.
  int GetFileTypeList(foundation::CollectionClass<CDBFileTypeRec>* out, const std::string& filter);
  int AddFileType(CDBFileTypeRec* rec);
  int EditFileType(CDBFileTypeRec* rec);
  // A file type that an asset or a field set still uses is kept (1018, nothing deleted);
  // otherwise its joins go first and come back when a later delete fails.
  int DeleteFileType(std::int64_t fileTypeId);

  int GetAssetTypeList(foundation::CollectionClass<CDBAssetTypeRec>* out);
  int AddAssetType(CDBAssetTypeRec* rec);
  int EditAssetType(CDBAssetTypeRec* rec);
  // The asset type and its joins; the joins come back when a later delete fails.
  int DeleteAssetType(std::int64_t assetTypeId);

  // 1017 when either type is missing; a pair that is there already counts as added.
  int AddFileTypeToAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId);
  // Deletes the pair's join row; 1017 when there is none.
  int RemoveFileTypeFromAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId);
  int GetFileTypeListForAssetType(std::int64_t assetTypeId,
                                  foundation::CollectionClass<CDBFileTypeRec>* out);

  // ----- For the conversion of older catalogs and the schema upgrade: no timer.
  // Appends the join row without any test.
  int AddFileTypeToAssetTypeDirect(std::int64_t fileTypeId, std::int64_t assetTypeId);
  int DeleteAllFileTypes();
  int DeleteAllAssetTypes();
  int DeleteAllAssetTypeJoins();

 private:
  // Deletes the listed join rows, then the owner row of `ownerTable`; when any delete
  // fails every listed join row is recalled.
  int DeleteWithJoins(const CDBIDVector& joins, CDBTableBase& ownerTable, std::int64_t ownerId);
  int DeleteAll(TableSlot slot);
};

}  // namespace catalog
