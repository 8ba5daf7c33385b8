#pragma once
// One connection to a catalog: a thin facade over the connection core, which holds the
// engine, the open catalog and the service objects. Connect always asks for the services.
//
// The core is allocated with the facade. When that allocation fails the facade stays
// usable: every operation answers kDbOutOfMemory and every getter null, and none reaches
// the missing core.
#include <cstdint>
#include <memory>
#include <string>

#include "catalog/storage/connection_core.h"
#include "foundation/util/path_helpers.h"

namespace catalog {

class CDBConnection : public CDBCoreOwner {
 public:
  // Makes the connection's core; null when it cannot be allocated.
  using CoreFactory = std::unique_ptr<CDBConnectionCore> (*)(CDBConnection* owner);

  CDBConnection();
  explicit CDBConnection(CoreFactory makeCore);
  ~CDBConnection() override;
  CDBConnection(const CDBConnection&) = delete;
  CDBConnection& operator=(const CDBConnection&) = delete;

  int Connect(const std::string& folder, int type);
  int CreateCatalog(const std::string& folder, bool stayConnected, bool replace);
  // Needs an exclusive connection; null deletes this connection's own catalog.
  int DeleteCatalog(const char* folder);
  int Disconnect();
  bool IsConnected() const;
  // The connection type (kConnNormal .. kConnUpgrade), -1 without a core.
  int GetType() const;
  int StartOptimization(std::uint32_t flags);
  int EndOptimization();
  bool IsOptimizing() const;
  // The catalog folder; "" without a core.
  const char* GetDBPath() const;
  CDBConnectionCore* Core() const { return core_.get(); }

  // The service objects: null while disconnected. Fetch them again after every Connect.
  CDBAssetInterface* GetAssetInterface() const { return Of(&C::GetAssetInterface); }
  CDBCategoryInterface* GetCategoryInterface() const { return Of(&C::GetCategoryInterface); }
  CDBFileTypeInterface* GetFileTypeInterface() const { return Of(&C::GetFileTypeInterface); }
  CDBFolderInterface* GetFolderInterface() const { return Of(&C::GetFolderInterface); }
  CDBQueryInterface* GetQueryInterface() const { return Of(&C::GetQueryInterface); }
  CDBMaintenanceInterface* GetMaintenanceInterface() const {
    return Of(&C::GetMaintenanceInterface);
  }
  CDBLookupListInterface* GetLookupListInterface() const { return Of(&C::GetLookupListInterface); }
  CDBFieldSetInterface* GetFieldSetInterface() const { return Of(&C::GetFieldSetInterface); }
  CDBPhotoShareInterface* GetPhotoShareInterface() const { return Of(&C::GetPhotoShareInterface); }
  CDBSyncDeviceInterface* GetSyncDeviceInterface() const { return Of(&C::GetSyncDeviceInterface); }
  CDBThumbnailInterface* GetThumbnailInterface() const { return Of(&C::GetThumbnailInterface); }

  // Timing lines of the storage layer; this program writes none.
  void Trace(const char* /*function*/, const char* /*message*/, const char* /*time*/) override {}

 private:
  using C = CDBConnectionCore;
  template <class T>
  T* Of(T* (C::*get)() const) const {
    return core_ ? (core_.get()->*get)() : nullptr;
  }

  std::unique_ptr<CDBConnectionCore> core_;
};

// Creates `path` with any missing parents; without `quiet` a failure is shown to the user.
inline bool CreateFolderChecked(const std::string& path, bool quiet) {
  return foundation::CreateDirectoryPathOrReport(path, quiet);
}

}  // namespace catalog
