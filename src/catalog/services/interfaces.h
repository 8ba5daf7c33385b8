#pragma once
// The catalog's service objects. Each is made with its connection core and deleted through
// the base; the services fill them with their operations.
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"

namespace catalog {

class CDBInterfaceBase {
 public:
  explicit CDBInterfaceBase(CDBConnectionCore* core) : core_(core) {}
  virtual ~CDBInterfaceBase() = default;
  CDBInterfaceBase(const CDBInterfaceBase&) = delete;
  CDBInterfaceBase& operator=(const CDBInterfaceBase&) = delete;

  CDBConnectionCore* Core() const { return core_; }
  static int FinishResult(int code) { return catalog::FinishResult(code); }

 protected:
  CDBConnectionCore* core_;
};

#define PICORA_CATALOG_SERVICE(Name)                                   \
  class Name : public CDBInterfaceBase {                               \
   public:                                                             \
    explicit Name(CDBConnectionCore* core) : CDBInterfaceBase(core) {} \
  };

PICORA_CATALOG_SERVICE(CDBFileTypeInterface)
PICORA_CATALOG_SERVICE(CDBFolderInterface)
PICORA_CATALOG_SERVICE(CDBThumbnailInterface)
PICORA_CATALOG_SERVICE(CDBFieldSetInterface)
PICORA_CATALOG_SERVICE(CDBQueryInterface)
PICORA_CATALOG_SERVICE(CDBLookupListInterface)
PICORA_CATALOG_SERVICE(CDBAssetInterface)
PICORA_CATALOG_SERVICE(CDBCategoryInterface)
PICORA_CATALOG_SERVICE(CDBMaintenanceInterface)
PICORA_CATALOG_SERVICE(CDBSyncDeviceInterface)
PICORA_CATALOG_SERVICE(CDBPhotoShareInterface)

#undef PICORA_CATALOG_SERVICE

}  // namespace catalog
