#include "catalog/storage/connection_core.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "catalog/storage/catalog.h"
#include "catalog/storage/engine_results.h"
#include "catalog/storage/error_log.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/config_table.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/message_box.h"
#include "foundation/util/path_helpers.h"
#include "platform/datetime.h"
#include "platform/last_error.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// The gate over connecting. Opening a catalog's tables only reads them, and the engine's
// file locks already keep handles of one process apart as they keep processes apart, so
// normal and read-only connects and every disconnect pass it together: a request that needs
// a new connection then never waits for another request's connect. What changes files or
// must see no other core at work runs alone: creating a catalog, exclusive and upgrade
// connects, and the first connect of the process when it rebuilds the indexes.
std::shared_mutex& ConnectGate() {
  static std::shared_mutex gate;
  return gate;
}

std::atomic<int>& ConnectedCores() {
  static std::atomic<int> count{0};
  return count;
}

bool ConnectsAlone(int type) {
  return type == kConnExclusive || type == kConnUpgrade;
}

DWORD ReadServerValue(const char* name) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kServerKey);
  return key.GetDWORD(name, 0);
}

void WriteServerValue(const char* name, DWORD value) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kServerKey);
  key.SetDWORD(name, value);
}

bool Exists(const std::string& path, bool* isFolder = nullptr) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (isFolder) *isFolder = S_ISDIR(st.st_mode);
  return true;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// False when the catalog folder, or its "Config" or "Asset" table, may not be written by
// this user. A folder without a catalog yet counts as writable (creating it answers).
bool Writable(const std::string& folder) {
  if (::access(folder.c_str(), F_OK) != 0) return true;
  if (::access(folder.c_str(), W_OK) != 0) return false;
  for (const char* name : {"Config.dbf", "Asset.dbf"}) {
    const std::string path = folder + name;
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return false;
  }
  return true;
}

// The catalog's tables in the order their files are deleted; the thumbnail tables go
// after "AssetType"'s join table, before "ThumbDefn".
constexpr const char* kDeleteFirst[] = {
    "Asset",      "Category", "CategoryRoot", "Folder",
    "FolderRoot", "FileType", "AssetType",    "JoinAssetTypeFileType"};
constexpr const char* kDeleteLast[] = {"ThumbDefn",
                                       "JoinCategoryAsset",
                                       "LookupValueItem",
                                       "FieldSetField",
                                       "LookupList",
                                       "LookupListItem",
                                       "JoinFieldDefn",
                                       "FieldSetDefn",
                                       "JoinFieldSetFileType",
                                       "Config",
                                       "AssetExif",
                                       "AssetMedia",
                                       "BackupUnit",
                                       "BackupRoot",
                                       "ExifGPS",
                                       "ExifImage",
                                       "FieldSetTable",
                                       "JoinBackupAsset",
                                       "JoinSyncDeviceAsset",
                                       "MakerCanon",
                                       "MakerCasio",
                                       "MakerFuji",
                                       "MakerNikon",
                                       "MakerOlympus",
                                       "ShareDefinition",
                                       "SyncDevice"};

}  // namespace

CDBConnectionCore::CDBConnectionCore(CDBCoreOwner* owner) : owner_(owner) {}

CDBConnectionCore::~CDBConnectionCore() {
  Disconnect(true);
}

int CDBConnectionCore::ConnectedCount() {
  return ConnectedCores().load();
}

// ---------------------------------------------------------------- errors

int CDBConnectionCore::CheckError(int engineResult) {
  if (engineResult != 0) {
    engineError_ = ctx_ ? ctx_->Error() : engineResult;
    if (engineError_ == 0) engineError_ = engineResult;
    engineErrorText_ = std::string(xbase::ErrorText(engineError_));
    if (ctx_) ctx_->ClearError();
    return kDbEngineError;
  }
  engineError_ = 0;
  engineErrorText_.clear();
  if (ctx_) ctx_->ClearError();
  return kDbOk;
}

int CDBConnectionCore::ReportSystemError() {
  systemError_ = platform::GetLastError();
  systemErrorText_ = foundation::SystemErrorText(systemError_);
  if (systemErrorText_.size() > 260) systemErrorText_.resize(260);
  LogDBError(ctx_.get(), kDbSystemError, kSeverityError, systemErrorText_);
  return kDbSystemError;
}

int CDBConnectionCore::MapResult(int rc, EngineCall call) {
  const int code = EngineResultCode(rc, call);
  return code == kDbEngineError ? CheckError(rc) : code;
}

// ---------------------------------------------------------------- settings

int CDBConnectionCore::SetCode4Parms(int type) {
  if (!ctx_ || type < kConnNormal || type > kConnUpgrade) return kDbOk;
  xbase::Settings& s = ctx_->settings;
  const bool exclusive = type == kConnExclusive || type == kConnUpgrade;
  s.sharing = exclusive ? xbase::Sharing::kExclusive : xbase::Sharing::kShared;
  s.readOnly = type == kConnReadOnly;
  s.lockAttempts = exclusive ? 1 : 3;
  s.lockEnforce = !exclusive;
  if (type == kConnNormal) {
    s.readBuffering = xbase::Buffering::kOff;
    s.writeBuffering = xbase::Buffering::kOff;
    s.memoryLimit = 983040;
  } else if (type == kConnReadOnly) {
    s.readBuffering = xbase::Buffering::kOn;
    s.writeBuffering = xbase::Buffering::kOff;
    s.memoryLimit = 4194304;
  } else {
    s.readBuffering = xbase::Buffering::kExclusiveOnly;
    s.writeBuffering = xbase::Buffering::kExclusiveOnly;
    s.memoryLimit = 15728640;
  }
  s.autoOpenIndex = true;
  s.tableFormat = 30;
  s.dateFormat = "YYYY/MM/DD";
  s.largeFiles = true;
  if (const DWORD cache = ReadServerValue(kCacheSizeValue)) s.memoryLimit = cache;
  return kDbOk;
}

int CDBConnectionCore::SetOptimization() {
  if (ctx_ && type_ != kConnUpgrade) ctx_->StartBuffering();
  return kDbOk;
}

void CDBConnectionCore::CreateContext() {
  ctx_ = std::make_unique<xbase::Context>();
  ++contextSerial_;
  ctx_->SetErrorHook(OnEngineError);
}

// ---------------------------------------------------------------- connect

int CDBConnectionCore::CheckCatalogFolder(const std::string& path, bool create) {
  folder_ = WithSlash(path);
  bool isFolder = false;
  if (!Exists(path, &isFolder)) {
    if (!create) return kDbNoCatalog;
    if (!foundation::CreateDirectoryPathOrReport(path, true)) return ReportSystemError();
    return kDbOk;
  }
  return isFolder ? kDbOk : kDbNotFolder;
}

int CDBConnectionCore::OpenCatalog(bool rebuild) {
  CDBConfigTable* config = catalog_->GetConfigTable();
  if (config && config->Open(rebuild) == kDbOk) {
    switch (config->CheckVersion()) {
      case 0:
        return CheckError(ctx_->Error() ? ctx_->Error() : -1);
      case 1:
        return kDbOlderVersion;
      case 3:
        return kDbNewerVersion;
      default:
        break;
    }
  }
  return kDbOk;
}

int CDBConnectionCore::Connect(const std::string& folder, int type, bool createServices) {
  // The rebuild value is read before the gate: it is a settings read, and only a connect
  // that may rebuild needs to run alone to decide.
  const bool mayRebuild = type != kConnReadOnly && ReadServerValue(kRebuildIndexesValue) != 0;
  if (mayRebuild || ConnectsAlone(type)) {
    std::unique_lock alone(ConnectGate());
    return ConnectHeld(folder, type, createServices, mayRebuild);
  }
  std::shared_lock shared(ConnectGate());
  return ConnectHeld(folder, type, createServices, false);
}

int CDBConnectionCore::ConnectHeld(const std::string& folder, int type, bool createServices,
                                   bool mayRebuild) {
  if (ctx_) DisconnectHeld(true);
  // A catalog the user may not write to (a folder or its tables without write permission)
  // is opened read-only: browsing with its stored thumbnails goes on, writes are refused.
  if (type == kConnNormal && !Writable(WithSlash(folder))) {
    type = kConnReadOnly;
    mayRebuild = false;
  }
  // Alone at the gate no other core connects or disconnects, so the count is settled.
  const bool rebuild = mayRebuild && ConnectedCores().load() == 0;
  ++ConnectedCores();
  counted_ = true;
  type_ = type;

  bool exists = false;
  int rc = CheckCatalogFolder(folder, false);
  if (rc == kDbOk) {
    CreateContext();
    SetCode4Parms(type);
    catalog_ = std::make_unique<CDBCatalog>(this);
    rc = catalog_->CatalogExists(exists);
  }
  if (rc == kDbOk && type != kConnUpgrade) {
    rc = OpenCatalog(rebuild);
    if (rc == kDbOk && !exists) rc = kDbNoCatalog;
    if (rc == kDbOk) {
      rc = catalog_->OpenAllTables(rebuild);
      if (rc == kDbBusy) rc = kDbCannotOpen;
    }
    if (rc == kDbOk && rebuild) WriteServerValue(kRebuildIndexesValue, 0);
    if (rc == kDbOk) rc = SetOptimization();
  }
  if (rc == kDbOk && createServices) rc = CreateInterfaces();
  if (rc != kDbOk) DisconnectHeld(true);
  return rc;
}

int CDBConnectionCore::CreateCatalog(const std::string& folder, bool stayConnected, bool replace) {
  std::unique_lock alone(ConnectGate());
  if (ctx_) DisconnectHeld(true);
  type_ = kConnExclusive;
  int rc = CheckCatalogFolder(folder, true);
  bool exists = false;
  if (rc == kDbOk) {
    CreateContext();
    SetCode4Parms(kConnExclusive);
    catalog_ = std::make_unique<CDBCatalog>(this);
    rc = catalog_->CatalogExists(exists);
  }
  if (rc == kDbOk) rc = exists && !replace ? kDbCatalogExists : catalog_->CreateAllTables();
  if (!stayConnected) {
    DisconnectHeld(true);
  } else if (rc == kDbOk) {
    rc = SetOptimization();
    if (rc == kDbOk) rc = CreateInterfaces();
  } else {
    DisconnectHeld(true);
  }
  return rc;
}

int CDBConnectionCore::RebuildConfigTable(const std::string& folder) {
  std::unique_lock alone(ConnectGate());
  if (ctx_) DisconnectHeld(true);
  type_ = kConnExclusive;
  int rc = CheckCatalogFolder(folder, false);
  if (rc == kDbOk) {
    CreateContext();
    SetCode4Parms(kConnExclusive);
    catalog_ = std::make_unique<CDBCatalog>(this);
    CDBConfigTable* config = catalog_->GetConfigTable();
    rc = config ? config->Create() : kDbNoTable;
    if (rc == kDbOk) rc = config->Open(false);
    if (rc == kDbOk) rc = config->CreateDefaultRecords();
  }
  DisconnectHeld(true);
  return rc;
}

int CDBConnectionCore::Disconnect(bool deleteServices) {
  std::shared_lock shared(ConnectGate());
  return DisconnectHeld(deleteServices);
}

int CDBConnectionCore::DisconnectHeld(bool deleteServices) {
  // A connect that failed before it made a context still counted this core.
  if (counted_) {
    int count = ConnectedCores().load();
    while (count > 0 && !ConnectedCores().compare_exchange_weak(count, count - 1)) {
    }
    counted_ = false;
  }
  if (!ctx_) return kDbOk;
  if (deleteServices) services_.reset();
  catalog_.reset();
  ctx_->SuspendBuffering();
  ctx_->CloseAll();
  ctx_.reset();
  optimizing_ = false;
  optimizeFlags_ = 0;
  return kDbOk;
}

int CDBConnectionCore::CreateInterfaces() {
  // Those made before memory ran out stay for Disconnect to end.
  return MakeServiceObjects(*this, services_);
}

// ---------------------------------------------------------------- delete

int CDBConnectionCore::DeleteTable(const std::string& folder, const std::string& name) {
  for (const char* ext : {"dbf", "cdx", "fpt"}) {
    const std::string path = folder + name + "." + ext;
    if (Exists(path) && ::unlink(path.c_str()) != 0) {
      platform::SetLastErrorFromErrno();
      return ReportSystemError();
    }
  }
  return kDbOk;
}

int CDBConnectionCore::DeleteCatalogFiles(const std::string& folder) {
  for (const char* name : kDeleteFirst)
    if (const int rc = DeleteTable(folder, name); rc != kDbOk) return rc;
  // The thumbnail tables are named after the definitions. A catalog without "ThumbDefn"
  // (a delete cut short earlier) has none left to find.
  if (Exists(folder + "ThumbDefn.dbf")) {
    std::vector<std::int64_t> ids;
    {
      xbase::Context ctx;
      ctx.settings.readOnly = true;
      int orc = 0;
      xbase::Table* t = ctx.Open(folder + "ThumbDefn", &orc);
      if (!t) return kDbNoTable;
      const xbase::Field* id = t->GetField("THM_DEF_ID");
      if (!id) return kDbNoTable;
      for (int r = t->Top(); r == 0 && !t->Eof(); r = t->Skip()) {
        const double v = id->AsDouble();
        if (std::isfinite(v) && std::fabs(v) < 9.2e18) ids.push_back(std::int64_t(v));
      }
    }
    for (std::int64_t id : ids)
      if (const int rc = DeleteTable(folder, "Thumb" + std::to_string(id)); rc != kDbOk) return rc;
  }
  for (const char* name : kDeleteLast)
    if (const int rc = DeleteTable(folder, name); rc != kDbOk) return rc;
  const std::string version = folder + "ver.bin";
  if (Exists(version) && ::unlink(version.c_str()) != 0) {
    platform::SetLastErrorFromErrno();
    return ReportSystemError();
  }
  return kDbOk;
}

int CDBConnectionCore::DeleteCatalog(const char* folder) {
  if (type_ != kConnExclusive) return kDbNeedsExclusive;
  const std::string target = WithSlash(folder ? std::string(folder) : folder_);
  if (ctx_) Disconnect(true);
  return DeleteCatalogFiles(target);
}

// ---------------------------------------------------------------- optimisation

int CDBConnectionCore::StartOptimization(std::uint32_t flags) {
  if (type_ == kConnReadOnly || type_ == kConnExclusive) return kDbOk;
  if (optimizing_) return kDbOptimizing;
  if (!(flags & (kOptimizeAssets | kOptimizeFolders | kOptimizeCategories))) return kDbInvalidArg;
  if (!catalog_ || !ctx_) return kDbNotOpen;
  optimizeFlags_ = flags;
  int rc = catalog_->StartOptimization(flags);
  if (rc == kDbOk) {
    // Refused because another user holds a table: that user's lock, not an engine fault.
    const int lrc = ctx_->LockGroup();
    if (lrc != 0) rc = MapResult(lrc);
  }
  if (rc != kDbOk) {
    ctx_->ClearLockQueue();
    catalog_->EndOptimization(flags);
    optimizeFlags_ = 0;
    return rc;
  }
  optimizing_ = true;
  return kDbOk;
}

int CDBConnectionCore::EndOptimization() {
  if (type_ == kConnReadOnly || type_ == kConnExclusive || !optimizing_) return kDbOk;
  // The held-back changes are written before the tables are unlocked, so that no other
  // process appends where they go.
  int rc = catalog_ ? catalog_->EndOptimization(optimizeFlags_) : kDbOk;
  if (!(optimizeFlags_ & kOptimizeNoLock) && ctx_) {
    const int urc = ctx_->UnlockGroup();
    if (rc == kDbOk && urc != 0) rc = MapResult(urc);
  }
  optimizeFlags_ = 0;
  optimizing_ = false;
  return rc;
}

// ---------------------------------------------------------------- trace

void CDBConnectionCore::LogTime(const char* function, const char* message) {
  using namespace std::chrono;
  const std::int64_t now =
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  char text[96];
  if (previousCounter_ == 0)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(now));
  else
    std::snprintf(text, sizeof text, "%lld (+%6.6f sec.)", static_cast<long long>(now),
                  double(now - previousCounter_) / 1e9);
  previousCounter_ = now;
  if (owner_) owner_->Trace(function, message, text);
}

}  // namespace catalog
