#pragma once
// The storage half of one connection to one catalog folder: the engine context, the catalog
// object with every table, the service objects, the connection type's engine settings,
// optimisation brackets, and the last engine and system errors for the error log.
#include <cstdint>
#include <memory>
#include <string>

#include "catalog/storage/engine_results.h"
#include "platform/wintypes.h"

namespace xbase {
class Context;
}

namespace catalog {

class CDBCatalog;
class CDBConnectionCore;
class CDBFileTypeInterface;
class CDBFolderInterface;
class CDBThumbnailInterface;
class CDBFieldSetInterface;
class CDBQueryInterface;
class CDBLookupListInterface;
class CDBAssetInterface;
class CDBCategoryInterface;
class CDBMaintenanceInterface;
class CDBSyncDeviceInterface;
class CDBPhotoShareInterface;

// What a core tells its owner: the storage layer's timing lines.
class CDBCoreOwner {
 public:
  virtual ~CDBCoreOwner() = default;
  virtual void Trace(const char* function, const char* message, const char* time) = 0;
};

// The service objects of a connected core. The storage layer knows them only by name: the
// services make them (MakeServiceObjects) and own them, and the core ends them with its
// connection.
class CDBServiceObjects {
 public:
  virtual ~CDBServiceObjects() = default;
  CDBFileTypeInterface* fileType = nullptr;
  CDBFolderInterface* folder = nullptr;
  CDBThumbnailInterface* thumbnail = nullptr;
  CDBSyncDeviceInterface* syncDevice = nullptr;
  CDBPhotoShareInterface* photoShare = nullptr;
  CDBAssetInterface* asset = nullptr;
  CDBFieldSetInterface* fieldSet = nullptr;
  CDBQueryInterface* query = nullptr;
  CDBLookupListInterface* lookupList = nullptr;
  CDBCategoryInterface* category = nullptr;
  CDBMaintenanceInterface* maintenance = nullptr;
};

// Made by the services (services/service_objects.cpp) for a connected core: kDbOk, or
// kDbOutOfMemory with `out` holding those made so far.
int MakeServiceObjects(CDBConnectionCore& core, std::unique_ptr<CDBServiceObjects>& out);

// Connection types.
inline constexpr int kConnNormal = 0;
inline constexpr int kConnReadOnly = 1;
inline constexpr int kConnExclusive = 2;
inline constexpr int kConnUpgrade = 3;  // schema upgrade: no version check, no tables opened

// Optimisation flags: the table groups, and "leave the tables unlocked".
inline constexpr std::uint32_t kOptimizeAssets = 0x1;      // Asset and LookupValueItem
inline constexpr std::uint32_t kOptimizeFolders = 0x2;     // Folder
inline constexpr std::uint32_t kOptimizeCategories = 0x4;  // Category and JoinCategoryAsset
inline constexpr std::uint32_t kOptimizeNoLock = 0x100;

class CDBConnectionCore {
 public:
  explicit CDBConnectionCore(CDBCoreOwner* owner);
  virtual ~CDBConnectionCore();
  CDBConnectionCore(const CDBConnectionCore&) = delete;
  CDBConnectionCore& operator=(const CDBConnectionCore&) = delete;

  int Connect(const std::string& folder, int type, bool createServices);
  int CreateCatalog(const std::string& folder, bool stayConnected, bool replace);
  // Makes the "Config" table of the catalog at `folder` again with its default row (the
  // files there are replaced); the other tables are left alone. Leaves no connection.
  int RebuildConfigTable(const std::string& folder);
  int Disconnect(bool deleteServices);
  // Needs an exclusive connection; null deletes this connection's own catalog.
  int DeleteCatalog(const char* folder);
  // Deletes "<folder><name>.dbf/.cdx/.fpt" where present; `folder` ends in '/'.
  int DeleteTable(const std::string& folder, const std::string& name);
  int CheckCatalogFolder(const std::string& path, bool create);
  int SetCode4Parms(int type);
  int SetOptimization();
  int StartOptimization(std::uint32_t flags);
  int EndOptimization();

  // Result codes of engine and system failures. MapResult reads an engine answer through
  // the one table of engine answers (engine_results.h), storing a negative one's error.
  int CheckError(int engineResult);
  int ReportSystemError();
  int MapResult(int engineResult, EngineCall call = EngineCall::kOperation);

  void LogTime(const char* function, const char* message);
  int CreateInterfaces();

  bool IsConnected() const { return ctx_ != nullptr; }
  int GetType() const { return type_; }
  CDBCatalog* GetCatalog() const { return catalog_.get(); }
  const char* GetDBPath() const { return folder_.c_str(); }
  const std::string& GetFolder() const { return folder_; }
  xbase::Context* GetCodeBase() const { return ctx_.get(); }
  // Grows with every engine context this core makes: a table handle is only good while the
  // context it was opened in is the core's current one.
  std::uint64_t ContextSerial() const { return contextSerial_; }
  bool IsOptimizing() const { return optimizing_; }
  std::uint32_t OptimizationFlags() const { return optimizeFlags_; }
  int EngineErrorNumber() const { return engineError_; }
  const std::string& EngineErrorText() const { return engineErrorText_; }
  DWORD SystemErrorNumber() const { return systemError_; }
  const std::string& SystemErrorText() const { return systemErrorText_; }

  // While nonzero the catalog queues no change notifications (compound operations).
  int notificationsSuppressed = 0;

  CDBFileTypeInterface* GetFileTypeInterface() const { return Service(&S::fileType); }
  CDBFolderInterface* GetFolderInterface() const { return Service(&S::folder); }
  CDBThumbnailInterface* GetThumbnailInterface() const { return Service(&S::thumbnail); }
  CDBFieldSetInterface* GetFieldSetInterface() const { return Service(&S::fieldSet); }
  CDBQueryInterface* GetQueryInterface() const { return Service(&S::query); }
  CDBLookupListInterface* GetLookupListInterface() const { return Service(&S::lookupList); }
  CDBAssetInterface* GetAssetInterface() const { return Service(&S::asset); }
  CDBCategoryInterface* GetCategoryInterface() const { return Service(&S::category); }
  CDBMaintenanceInterface* GetMaintenanceInterface() const { return Service(&S::maintenance); }
  CDBSyncDeviceInterface* GetSyncDeviceInterface() const { return Service(&S::syncDevice); }
  CDBPhotoShareInterface* GetPhotoShareInterface() const { return Service(&S::photoShare); }

  // Cores connected in this process now (the first one may rebuild indexes).
  static int ConnectedCount();

 private:
  // Connect and Disconnect with the connect gate already held.
  int ConnectHeld(const std::string& folder, int type, bool createServices, bool mayRebuild);
  int DisconnectHeld(bool deleteServices);
  int OpenCatalog(bool rebuild);
  using S = CDBServiceObjects;
  template <class T>
  T* Service(T* S::*slot) const {
    return services_ ? services_.get()->*slot : nullptr;
  }
  void CreateContext();
  int DeleteCatalogFiles(const std::string& folder);

  CDBCoreOwner* owner_;
  std::unique_ptr<CDBCatalog> catalog_;
  std::unique_ptr<xbase::Context> ctx_;
  std::string folder_;
  int type_ = kConnNormal;
  int engineError_ = 0;
  std::string engineErrorText_;
  DWORD systemError_ = 0;
  std::string systemErrorText_;
  bool optimizing_ = false;
  std::uint32_t optimizeFlags_ = 0;
  bool counted_ = false;  // this core is in the connected count
  std::int64_t previousCounter_ = 0;
  std::uint64_t contextSerial_ = 0;

  std::unique_ptr<CDBServiceObjects> services_;
};

}  // namespace catalog
