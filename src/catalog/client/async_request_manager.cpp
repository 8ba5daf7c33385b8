#include "catalog/client/async_request_manager.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/local_database.h"
#include "foundation/threads/thread_lib.h"

namespace catalog {
namespace {

namespace TL = foundation::ThreadLib;

struct RequestKind {
  int code;
  const char* name;
  int argCount;
};

constexpr RequestKind kKinds[] = {
    {kAsyncGetAssetList, "MESSAGE_ASYNCGETASSETLIST", 23},
    {kAsyncGetOrphanAssetCheckRecMap, "MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP", 4},
    {kAsyncRestoreGenerateRestoreRecs, "MESSAGE_ASYNCRESTOREGENERATERESTORERECS", 6},
    {kAsyncOptimizeDB, "MESSAGE_ASYNCOPTIMIZEDB", 5},
    {kAsyncExportCatalog, "MESSAGE_ASYNCEXPORTCATALOG", 12},
    {kAsyncImportCatalog, "MESSAGE_ASYNCIMPORTCATALOG", 10},
    {kAsyncBackupCatalog, "MESSAGE_ASYNCBACKUPCATALOG", 7},
    {kAsyncRestoreCatalog, "MESSAGE_ASYNCRESTORECATALOG", 6},
    {kAsyncConvertDatabase, "MESSAGE_ASYNCCONVERTDATABASE", 8},
    {kAsyncImportCatalogFromConnection, "MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION", 7},
    {kAsyncBackupGenerateBackupRecs, "MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS", 7},
    {kAsyncConvertPhotoDisc, "MESSAGE_ASYNCCONVERTPHOTODISC", 6},
};

const RequestKind* KindOf(int code) {
  for (const RequestKind& kind : kKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

// An array copied out of the poster's memory; empty for a null array or a count below 1.
template <class T>
std::vector<T> CopyArray(const T* items, std::int32_t count) {
  if (!items || count <= 0) return {};
  return std::vector<T>(items, items + count);
}

// A text copied out of the poster's memory; null stays null.
std::optional<std::string> CopyText(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

const char* View(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

template <class T>
const T* View(const std::vector<T>& items) {
  return items.empty() ? nullptr : items.data();
}

// The asset list's arguments, owned by the worker for the length of the request.
struct OwnedAssetListArgs {
  explicit OwnedAssetListArgs(const AsyncGetAssetListArgs& in)
      : callback(in.callback), context(in.context), query(AssetListRequest::Copy(in.query)) {
    if (!query) throw std::bad_alloc();
  }

  void Run(CDBProtocolsBase& protocol, CLocalDatabase* db) const {
    protocol.AsyncGetAssetList(db, callback, context, query->Views());
  }

  AssetListCallback callback;
  void* context;
  std::unique_ptr<AssetListRequest> query;
};

// A maintenance request's arguments, owned by the worker.
struct OwnedMaintenanceArgs {
  explicit OwnedMaintenanceArgs(const AsyncMaintenanceArgs& in)
      : callback(in.callback),
        context(in.context),
        text1(CopyText(in.text1)),
        text2(CopyText(in.text2)),
        text3(CopyText(in.text3)),
        value1(in.value1),
        value2(in.value2),
        options(in.options),
        wide(in.wide),
        ids(CopyArray(in.ids, in.idCount)),
        params(in.params ? std::optional<CDBConvertParamsRec>(*in.params) : std::nullopt) {}

  void Run(int code, CDBProtocolsBase& p, CLocalDatabase* db) const {
    const char* t1 = View(text1);
    const char* t2 = View(text2);
    const char* t3 = View(text3);
    const CDBConvertParamsRec* convert = params ? &*params : nullptr;
    switch (code) {
      case kAsyncGetOrphanAssetCheckRecMap:
        p.AsyncGetOrphanAssetCheckRecMap(db, callback, context);
        break;
      case kAsyncRestoreGenerateRestoreRecs:
        p.AsyncRestoreGenerateRestoreRecs(db, callback, context, t1, value1);
        break;
      case kAsyncOptimizeDB:
        p.AsyncOptimizeDB(db, callback, context, value1);
        break;
      case kAsyncExportCatalog:
        p.AsyncExportCatalog(db, callback, context, value1, value2, options, t1, View(ids),
                             std::int32_t(ids.size()), t2, t3);
        break;
      case kAsyncImportCatalog:
        p.AsyncImportCatalog(db, callback, context, value1, t1, options, value2, t2, t3);
        break;
      case kAsyncBackupCatalog:
        p.AsyncBackupCatalog(db, callback, context, wide, t1, value1);
        break;
      case kAsyncRestoreCatalog:
        p.AsyncRestoreCatalog(db, callback, context, t1, value1);
        break;
      case kAsyncConvertDatabase:
        p.AsyncConvertDatabase(db, callback, context, value1, t1, t2, convert);
        break;
      case kAsyncImportCatalogFromConnection:
        p.AsyncImportCatalogFromConnection(db, callback, context, options, t1, value1);
        break;
      case kAsyncBackupGenerateBackupRecs:
        p.AsyncBackupGenerateBackupRecs(db, callback, context, t1, value1, wide);
        break;
      case kAsyncConvertPhotoDisc:
        // The request carries one text, which the conversion takes in all three places.
        p.AsyncConvertPhotoDisc(db, callback, context, t1, t1, t1, convert);
        break;
      default:
        break;
    }
  }

  AsyncProgressCallback callback;
  void* context;
  std::optional<std::string> text1, text2, text3;
  std::int32_t value1, value2;
  std::int16_t options;
  std::int64_t wide;
  std::vector<std::int64_t> ids;
  std::optional<CDBConvertParamsRec> params;
};

}  // namespace

const char* AsyncRequestName(int code) {
  const RequestKind* kind = KindOf(code);
  return kind ? kind->name : "UNKNOWN";
}

int AsyncRequestArgCount(int code) {
  const RequestKind* kind = KindOf(code);
  return kind ? kind->argCount : 0;
}

CAsyncDatabaseRequestManager::CAsyncDatabaseRequestManager()
    : foundation::Service("CAsynCAsyncDatabaseRequestManager", kMultiStaticPool, kWorkers) {}

CAsyncDatabaseRequestManager::~CAsyncDatabaseRequestManager() {
  // Workers may still run a request's operation: they end before this object goes. A program
  // that exits without DBClientStop (its thread library possibly down, so that the stop
  // order reaches no thread) still exits: the wait is bounded and a trace line says so.
  StopWithin(kExitWaitMs);
}

int CAsyncDatabaseRequestManager::PostGetAssetList(CLocalDatabase* db,
                                                   const AsyncGetAssetListArgs& args) {
  return PostRecord(kAsyncGetAssetList, db, &args);
}

int CAsyncDatabaseRequestManager::PostMaintenance(int code, CLocalDatabase* db,
                                                  const AsyncMaintenanceArgs& args) {
  return PostRecord(code, db, &args);
}

int CAsyncDatabaseRequestManager::PostRecord(int code, CLocalDatabase* db, const void* args) {
  if (!db) return kClientNoHandle;
  if (!IsRunning()) return 0;
  // The service answers only threads the thread library knows.
  if (TL::GetThreadState(TL::CurrentThreadId()) < 0) TL::AttachCurrentThread();
  return Service::Post(code, db, args, AsyncRequestArgCount(code));
}

int CAsyncDatabaseRequestManager::HandleRequest(DWORD clientId, int argCount,
                                                const std::intptr_t* args) {
  if (argCount != 4 || !args) {
    ReplyToClient(clientId, 0);
    return 0;
  }
  const int code = int(args[0]);
  auto* db = reinterpret_cast<CLocalDatabase*>(args[1]);
  const void* record = reinterpret_cast<const void*>(args[2]);
  const int count = int(args[3]);
  if (!KindOf(code) || count != AsyncRequestArgCount(code) || !db || !record) {
    TL::SetThreadName(TL::CurrentThreadId(), "CAsyncDatabaseRequestManager::UNKNOWN");
    ReplyToClient(clientId, 0);
    return 0;
  }
  Dispatch(clientId, code, db, record);
  return 1;
}

void CAsyncDatabaseRequestManager::Dispatch(DWORD client, int code, CLocalDatabase* db,
                                            const void* record) {
  TL::SetThreadName(
      TL::CurrentThreadId(),
      (std::string("CAsyncDatabaseRequestManager::") + AsyncRequestName(code)).c_str());
  // Everything is copied before the poster is answered; without memory for the copies the
  // request is refused and the handle stays the poster's.
  std::unique_ptr<OwnedAssetListArgs> assetList;
  std::unique_ptr<OwnedMaintenanceArgs> maintenance;
  try {
    if (code == kAsyncGetAssetList)
      assetList =
          std::make_unique<OwnedAssetListArgs>(*static_cast<const AsyncGetAssetListArgs*>(record));
    else
      maintenance =
          std::make_unique<OwnedMaintenanceArgs>(*static_cast<const AsyncMaintenanceArgs*>(record));
  } catch (const std::bad_alloc&) {
    ReplyToClient(client, 0);
    return;
  }
  std::unique_ptr<CLocalDatabase> handle(db);
  ReplyToClient(client, kClientOk);  // the poster's memory is not touched after this
  CDBProtocolsBase& protocol = ProtocolOf(*handle);
  if (assetList)
    assetList->Run(protocol, handle.get());
  else
    maintenance->Run(code, protocol, handle.get());
}

}  // namespace catalog
