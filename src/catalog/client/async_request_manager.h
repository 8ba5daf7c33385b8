#pragma once
// The request service behind the asynchronous entry points: a poster sends a typed request
// record, a worker of the service copies what it needs out of it, answers the poster (who
// may then free its texts and arrays at once) and runs the request's protocol operation on
// its own copies. The handle given with a request is the request's: the worker deletes it
// after the operation has run.
#include <cstdint>

#include "catalog/client/asset_list_args.h"
#include "catalog/client/protocols.h"
#include "foundation/threads/service.h"

namespace catalog {

class CLocalDatabase;

// Request codes, and the argument count of each (the code and the handle included).
enum AsyncRequestCode : int {
  kAsyncGetAssetList = 102,
  kAsyncGetOrphanAssetCheckRecMap = 103,
  kAsyncRestoreGenerateRestoreRecs = 104,
  kAsyncOptimizeDB = 105,
  kAsyncExportCatalog = 106,
  kAsyncImportCatalog = 107,
  kAsyncBackupCatalog = 108,
  kAsyncRestoreCatalog = 109,
  kAsyncConvertDatabase = 110,
  kAsyncImportCatalogFromConnection = 111,
  kAsyncBackupGenerateBackupRecs = 112,
  kAsyncConvertPhotoDisc = 113,
};

// The name a worker's thread carries while it runs the request ("UNKNOWN" for others).
const char* AsyncRequestName(int code);
// The argument count a request of `code` carries; 0 for an unknown code.
int AsyncRequestArgCount(int code);

// Request records as posters fill them: views of the poster's values, valid until the
// service answered.
struct AsyncGetAssetListArgs {
  AssetListCallback callback = nullptr;
  void* context = nullptr;
  AssetListQueryArgs query;
};

// The maintenance requests: the callback and its data, then texts, numbers and one array.
struct AsyncMaintenanceArgs {
  AsyncProgressCallback callback = nullptr;
  void* context = nullptr;
  const char* text1 = nullptr;
  const char* text2 = nullptr;
  const char* text3 = nullptr;
  const char* text4 = nullptr;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::int16_t options = 0;
  std::int64_t wide = 0;
  const std::int64_t* ids = nullptr;
  std::int32_t idCount = 0;
  const CDBConvertParamsRec* params = nullptr;
};

class CAsyncDatabaseRequestManager : public foundation::Service {
 public:
  static constexpr int kWorkers = 2;
  // How long the destructor waits for the threads at the process's end.
  static constexpr int kExitWaitMs = 2000;

  CAsyncDatabaseRequestManager();
  ~CAsyncDatabaseRequestManager() override;

  // 513 when a worker took the request (it may still be running), 0 when the service is
  // not running, the request cannot be sent or its code is unknown; 512 for a null handle.
  // The handle is the request's on 513 and stays the poster's otherwise.
  int PostGetAssetList(CLocalDatabase* db, const AsyncGetAssetListArgs& args);
  int PostMaintenance(int code, CLocalDatabase* db, const AsyncMaintenanceArgs& args);

 protected:
  int HandleRequest(DWORD clientId, int argCount, const std::intptr_t* args) override;

 private:
  int PostRecord(int code, CLocalDatabase* db, const void* args);
  void Dispatch(DWORD client, int code, CLocalDatabase* db, const void* args);
};

}  // namespace catalog
