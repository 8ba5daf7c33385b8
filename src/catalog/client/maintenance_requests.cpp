// The synchronous maintenance requests. Most of them need the catalog's exclusive
// connection, so each follows a fixed ticket policy that its callers rely on:
//   own if none   an exclusive connection of its own when the handle holds no ticket,
//                 closed again before the request returns
//   always own    always an exclusive connection of its own, closed again
//   caller's      the handle's ticket as it stands (0: a pooled connection)
//   required      the handle's ticket; 617 without one
// A request never leaves the ticket of a connection it closed in the handle: a kept ticket
// would name a connection that is gone, and the handle's next request would be refused.
// None of them reports progress (the asynchronous forms do).
#include "catalog/client/maintenance_requests.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/connection_core.h"

namespace catalog {

bool ObtainMaintenanceService(std::string_view path, std::int32_t& ticket, bool open, bool& opened,
                              CDBConnection*& connection, CDBMaintenanceInterface*& service,
                              int& code) {
  CConnectionManager& manager = CConnectionManager::Instance();
  opened = false;
  connection = nullptr;
  service = nullptr;
  if (open) {
    std::int32_t fresh = 0;
    code = manager.OpenExclusiveConnection(path, fresh, kOwnExclusiveMode);
    if (code != kClientOk) return false;
    ticket = fresh;
    opened = true;
  }
  code = manager.ObtainConnection(path, connection, ticket);
  if (!connection || (code != kClientOk && code != kDbOk)) return false;
  service = connection->GetMaintenanceInterface();
  if (!service) {
    code = kClientNoHandle;
    return false;
  }
  return true;
}

int ReleaseMaintenanceConnection(std::string_view path, std::int32_t ticket, bool close,
                                 CDBConnection*& connection, int code) {
  CConnectionManager& manager = CConnectionManager::Instance();
  if (connection) {
    if (code == kDbEngineError) connection->Disconnect();
    manager.ReleaseConnection(connection);
    connection = nullptr;
  }
  if (close) manager.CloseExclusiveConnection(path, ticket);
  return code;
}

namespace {

enum class TicketPolicy { kOwnIfNone, kAlwaysOwn, kCallers, kRequired };
constexpr int kAnyType = -1;

using Service = CDBMaintenanceInterface;

// One maintenance request: the connection its policy gives, a type check (`type`, or none),
// `call(service)` and its code, the connection given back and, when the request opened an
// exclusive connection, that one closed. The catalog's success becomes 513 unless `mapOk`
// is false.
template <class Call>
int RunMaintenance(const CLocalDatabase& db, TicketPolicy policy, int type, Call&& call,
                   bool mapOk = true) {
  NotificationGuard guard(GetNotificationHandlers());
  const std::string path = db.GetPath();
  std::int32_t ticket = db.GetTicket();
  if (policy == TicketPolicy::kRequired && ticket == 0) return kClientBadTicket;
  const bool open =
      policy == TicketPolicy::kAlwaysOwn || (policy == TicketPolicy::kOwnIfNone && ticket == 0);
  CDBConnection* connection = nullptr;
  Service* service = nullptr;
  bool opened = false;
  int code = 0;
  if (ObtainMaintenanceService(path, ticket, open, opened, connection, service, code)) {
    if (type != kAnyType && connection->GetType() != type)
      code = kDbNeedsExclusive;
    else
      code = ServiceCode(call(*service));
  }
  ReleaseMaintenanceConnection(path, ticket, opened, connection, code);
  return mapOk ? ToClientCode(code) : code;
}

// The strings of a list as an array the caller owns; 615 with count 0 when it cannot be
// made.
int CopyStringsOut(const std::vector<std::string>& lines, std::string** out, std::int32_t* count) {
  if (count) *count = std::int32_t(lines.size());
  if (lines.empty()) return kClientOk;
  auto* array = FrameFaults::FailNextRowArray().exchange(false) ? nullptr
                                                                : new (std::nothrow)
                                                                      std::string[lines.size()];
  if (!array) {
    if (count) *count = 0;
    return kClientNoResultMemory;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) array[i] = lines[i];
  if (out)
    *out = array;
  else
    delete[] array;
  return kClientOk;
}

}  // namespace

int CLocalProtocols::SetImageTypeMap(CLocalDatabase* db, const ImageTypeMap* map) {
  return RunMaintenance(*db, TicketPolicy::kCallers, kAnyType,
                        [&](Service& s) { return s.SetImageTypeMap(map); });
}

int CLocalProtocols::ConvertDatabase(CLocalDatabase* db, std::int32_t kind, const char*,
                                     const char* source) {
  return RunMaintenance(*db, TicketPolicy::kCallers, kAnyType, [&](Service& s) {
    CDBConvertRequest request;
    request.kind = kind;
    request.sourcePath = source;
    request.allowPhotoDisc = true;
    return s.ConvertDatabase(&request);
  });
}

int CLocalProtocols::BackupInit(CLocalDatabase* db, std::int32_t* ticketOut) {
  NotificationGuard guard(GetNotificationHandlers());
  if (ticketOut) *ticketOut = 0;
  const std::string path = db->GetPath();
  std::int32_t ticket = db->GetTicket();
  CDBConnection* connection = nullptr;
  Service* service = nullptr;
  bool opened = false;
  int code = 0;
  if (ObtainMaintenanceService(path, ticket, ticket == 0, opened, connection, service, code)) {
    if (connection->GetType() != kConnExclusive)
      code = kDbNeedsExclusive;
    else
      code = ServiceCode(service->BackupInit());
  }
  const bool started = code == kDbOk || code == kClientOk;
  // The run's exclusive connection stays open only for a run that started. One left open
  // after a failure would hold every other request on the catalog until its idle time-out.
  ReleaseMaintenanceConnection(path, ticket, opened && !started, connection, code);
  if (opened && started) {
    db->SetTicket(ticket);
    if (ticketOut) *ticketOut = ticket;
  }
  return ToClientCode(code);
}

int CLocalProtocols::BackupUninit(CLocalDatabase* db, std::int32_t close) {
  NotificationGuard guard(GetNotificationHandlers());
  const std::string path = db->GetPath();
  std::int32_t ticket = db->GetTicket();
  CDBConnection* connection = nullptr;
  int code = kClientBadTicket;
  if (ticket != 0) {
    Service* service = nullptr;
    bool opened = false;
    if (ObtainMaintenanceService(path, ticket, false, opened, connection, service, code)) {
      if (connection->GetType() != kConnExclusive)
        code = kDbNeedsExclusive;
      else
        code = ToClientCode(ServiceCode(service->BackupUninit()));
    }
  }
  // The run's connection is closed on request whatever the end of the run gave.
  ReleaseMaintenanceConnection(path, ticket, close != 0 && ticket != 0, connection, code);
  if (close != 0 && ticket != 0) db->ClearTicket();
  return code;
}

int CLocalProtocols::BackupCatalogFiles(CLocalDatabase* db, std::int64_t unitId, const char* folder,
                                        std::int32_t skipThumbnails) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType, [&](Service& s) {
    return s.BackupCatalog(unitId, folder, skipThumbnails, nullptr);
  });
}

int CLocalProtocols::BackupCatalog(CLocalDatabase* db, const char* path, std::int32_t options,
                                   std::int32_t categoryLow, std::int32_t categoryHigh) {
  const std::int64_t categoryId =
      std::int64_t(std::uint64_t(std::uint32_t(categoryHigh)) << 32 | std::uint32_t(categoryLow));
  return RunMaintenance(*db, TicketPolicy::kRequired, kConnExclusive, [&](Service& s) {
    return s.BackupCatalog(path, options, categoryId, nullptr);
  });
}

int CLocalProtocols::ExportCatalog(CLocalDatabase* db, std::int32_t form, std::int32_t value,
                                   std::int16_t options, const char* target,
                                   const std::int64_t* ids, std::int32_t count,
                                   const char* documents, const char* desktop) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive, [&](Service& s) {
    return s.ExportCatalog(form, value, options, target, ids, count, documents, desktop, nullptr);
  });
}

int CLocalProtocols::BackupAddAssetBackupRecs(CLocalDatabase* db, CDBBackupAssetRec* rows,
                                              std::int32_t count) {
  const std::int32_t given = rows && count > 0 ? count : 0;
  return RunMaintenance(*db, TicketPolicy::kRequired, kConnExclusive,
                        [&](Service& s) { return s.BackupAddAssetBackupRecs(rows, given); });
}

int CLocalProtocols::BackupGenerateBackupRecs(CLocalDatabase* db, const char* path,
                                              std::int32_t flags, std::int64_t categoryId,
                                              CDBBackupAssetRec** rows, std::int32_t* rowCount) {
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  CDBBackupAssetRec* found = nullptr;
  std::int32_t foundCount = 0;
  const int code = RunMaintenance(
      *db, TicketPolicy::kRequired, kConnExclusive,
      [&](Service& s) {
        return s.BackupGenerateBackupRecs(path, flags, categoryId, &found, &foundCount, nullptr);
      },
      false);
  std::unique_ptr<CDBBackupAssetRec[]> owned(found);
  if (code != kDbOk) return code;
  if (!owned) foundCount = 0;
  return CopyRowsOut(foundCount, rows, rowCount, [&](CDBBackupAssetRec* out) {
    for (std::int32_t i = 0; i < foundCount; ++i) out[i] = owned[i];
  });
}

int CLocalProtocols::GetLastFullBackupInfo(CLocalDatabase* db, std::int64_t* out, std::int32_t) {
  if (out) *out = 0;
  return RunMaintenance(
      *db, TicketPolicy::kCallers, kAnyType,
      [&](Service& s) { return s.GetLastFullBackupInfo(out); }, false);
}

int CLocalProtocols::GetLastIncrementalBackupInfo(CLocalDatabase* db, std::int64_t* out,
                                                  std::int32_t) {
  if (out) *out = 0;
  return RunMaintenance(
      *db, TicketPolicy::kCallers, kAnyType,
      [&](Service& s) { return s.GetLastIncrementalBackupInfo(out); }, false);
}

int CLocalProtocols::OptimizeDB(CLocalDatabase* db, std::int32_t options) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive,
                        [&](Service& s) { return s.OptimizeDB(options, nullptr); });
}

int CLocalProtocols::RemoveOrphans(CLocalDatabase* db, const std::int64_t* folderEntryIds,
                                   std::int32_t folderEntryCount, const std::int64_t* assetIds,
                                   std::int32_t assetCount) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive, [&](Service& s) {
    return s.RemoveOrphans(folderEntryIds, folderEntryCount, assetIds, assetCount);
  });
}

int CLocalProtocols::RestoreCatalog(CLocalDatabase* db, const char* folder) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive,
                        [&](Service& s) { return s.RestoreCatalog(folder); });
}

int CLocalProtocols::RestoreCatalogSimple(CLocalDatabase* db, const char* path,
                                          std::int32_t flags) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive,
                        [&](Service& s) { return s.RestoreCatalog(path, nullptr, flags); });
}

int CLocalProtocols::ImportCatalog(CLocalDatabase* db, std::int32_t form, const char* source,
                                   std::int16_t options, std::int32_t value, const char* documents,
                                   const char* desktop) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive, [&](Service& s) {
    return s.ImportCatalog(form, source, options, value, documents, desktop, nullptr);
  });
}

int CLocalProtocols::ConvertDatabaseEx(CLocalDatabase* db, std::int32_t kind, const char* first,
                                       const char* second, const CDBConvertParamsRec* params,
                                       std::string** messages, std::int32_t* count) {
  if (messages) *messages = nullptr;
  if (count) *count = 0;
  if (!params) return kClientMissingArgument;
  std::vector<std::string> lines;
  const int code = RunMaintenance(
      *db, TicketPolicy::kOwnIfNone, kConnExclusive,
      [&](Service& s) {
        CDBConvertRequest request;
        request.kind = kind;
        request.sourcePath = first;
        request.secondSourcePath = second;
        request.params = params;
        request.messages = &lines;
        return s.ConvertDatabase(&request);
      },
      false);
  const int copied = CopyStringsOut(lines, messages, count);
  if (copied != kClientOk) return copied;
  return ToClientCode(code);
}

int CLocalProtocols::ImportCatalogFromCD(CLocalDatabase* db, const char* source,
                                         CDBFolderRootRec* root, std::int32_t option) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive, [&](Service& s) {
    return s.ImportCatalogFromCD(source, root, option, nullptr);
  });
}

int CLocalProtocols::RemoveFolderContents(CLocalDatabase* db, const std::int64_t* folderEntryIds,
                                          std::int32_t count) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnExclusive,
                        [&](Service& s) { return s.RemoveFolderContents(folderEntryIds, count); });
}

int CLocalProtocols::UpgradeDatabase(CLocalDatabase* db) {
  return RunMaintenance(*db, TicketPolicy::kOwnIfNone, kConnUpgrade,
                        [&](Service& s) { return s.UpgradeDatabase(); });
}

int CLocalProtocols::GetBackupSize(CLocalDatabase* db, const CDBBackupRec* rec,
                                   double* catalogBytes, double* thumbnailBytes, double* assetBytes,
                                   std::int32_t* assetCount) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType, [&](Service& s) {
    return s.GetBackupSize(rec, catalogBytes, thumbnailBytes, assetBytes, assetCount);
  });
}

int CLocalProtocols::GetBackupList(CLocalDatabase* db, std::vector<CDBBackupRec>* out) {
  return RunMaintenance(*db, TicketPolicy::kCallers, kAnyType,
                        [&](Service& s) { return s.GetBackupList(out); });
}

int CLocalProtocols::AddBackupUnit(CLocalDatabase* db, std::int64_t unitId, CDBBackupRec* rec) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType,
                        [&](Service& s) { return s.AddBackupUnit(unitId, rec); });
}

int CLocalProtocols::RemoveBackupUnit(CLocalDatabase* db, std::int64_t unitId) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType,
                        [&](Service& s) { return s.RemoveBackupUnit(unitId); });
}

int CLocalProtocols::GetBackupAssets(CLocalDatabase* db, std::int64_t unitId,
                                     std::vector<CDBJoinBackupAssetRec>* out) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType,
                        [&](Service& s) { return s.GetBackupAssets(unitId, out); });
}

int CLocalProtocols::AddBackupAssetInfo(CLocalDatabase* db, std::int64_t unitId,
                                        const std::vector<CDBJoinBackupAssetRec>* assets) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType,
                        [&](Service& s) { return s.AddBackupAssetInfo(unitId, assets); });
}

int CLocalProtocols::GetRestoreAssets(CLocalDatabase* db, const CDBIDVector* unitIds,
                                      std::vector<CDBJoinBackupAssetRec>* out) {
  return RunMaintenance(*db, TicketPolicy::kCallers, kAnyType,
                        [&](Service& s) { return s.GetRestoreAssets(unitIds, out); });
}

int CLocalProtocols::AddBackupSpanDiscID(CLocalDatabase* db, std::int64_t unitId,
                                         std::int64_t discId) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType,
                        [&](Service& s) { return s.AddBackupSpanDiscID(unitId, discId); });
}

int CLocalProtocols::SetBackupUnitSerial(CLocalDatabase* db, std::int64_t unitId,
                                         std::int32_t serial) {
  return RunMaintenance(*db, TicketPolicy::kAlwaysOwn, kAnyType,
                        [&](Service& s) { return s.SetBackupUnitSerial(unitId, serial); });
}

int CLocalProtocols::RebindSpecialFolder(CLocalDatabase* db, const char* newPath,
                                         const char* oldPath) {
  // The service works on copies of its own: the caller's texts are only read here.
  const std::string first = newPath ? newPath : "";
  const std::string second = oldPath ? oldPath : "";
  return RunMaintenance(*db, TicketPolicy::kCallers, kAnyType, [&](Service& s) {
    return s.RebindSpecialFolder(first.c_str(), second.c_str());
  });
}

}  // namespace catalog
