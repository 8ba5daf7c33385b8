/*
 * Carries out catalog requests against the connection manager the caller passes in; nothing is
 * kept here between calls. Each request first sets up a notification guard, then either forwards
 * to the manager or borrows a connection with ObtainConnection, uses it and hands it back.
 * Obtaining can deliver a connection together with a failure code, so the borrowing requests treat
 * pointer and code separately and release what they were given. Creating a catalog also takes a
 * start lock for its folder, under which standing tables are repaired before a connection is
 * obtained.
 */
#include "catalog/client/connection_requests.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "catalog/client/catalog_notices.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/client_trace.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/local_database.h"
#include "catalog/client/notifications.h"
#include "catalog/services/connection.h"
#include "catalog/storage/catalog_repair.h"
#include "catalog/storage/result_codes.h"

namespace catalog {
namespace {

namespace fs = std::filesystem;

// True when the folder holds a table file: a catalog that lost its Config table still has
// the user's records in the others, and creating would write empty tables over them.
bool FolderHoldsTables(const std::string& folder) {
  // With an error code the iterator does not throw: a missing folder sets ec, the loop never
  // starts and the answer is false. Only the folder itself is searched, not its subfolders.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A hidden file is no table: a new table's files are made under hidden names.
    if (it->path().filename().string().front() == '.') continue;
    std::string ext = it->path().extension().string();
    // Lower case makes a file such as Assets.DBF count as a table. The cast is needed because
    // tolower is undefined for negative char values, which the bytes of non-ASCII names can be.
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == ".dbf") return true;
  }
  return false;
}

// The empty test comes first because back() on an empty string is undefined; an empty folder thus
// becomes a lone slash. "/a/b" gains a slash, "/a/b/" stays as it is.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Turns the storage layer's success into the client's 513. Other storage codes pass through
// unchanged, so callers can receive codes of both layers.
int ToClient(int rc) {
  return rc == kDbOk ? kClientOk : rc;
}

void Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

int RequestCreateCatalog(CConnectionManager& manager, const CLocalDatabase& database) {
  NotificationGuard guard(GetNotificationHandlers());
  const std::string path = database.GetPath();
  // One process at a time creates or checks a catalog folder; the others wait here and then
  // find the catalog made and checked.
  const std::string key = manager.CatalogKey(path);
  // Lives until the function returns, so the table checks and the creation below run under the
  // same lock. The guard is declared earlier and therefore outlives it.
  CatalogStartLock lock(key);
  // When the lock is not held, the repair is skipped but the request goes on. Repairing has to
  // come before ObtainConnection, because connecting opens the tables.
  if (lock.Held() && FolderHoldsTables(key)) RepairCatalogAtStart(WithSlash(key));
  CDBConnection* connection = nullptr;
  int rc = manager.ObtainConnection(path, connection, database.GetTicket());
  if (!connection) return rc;
  if (rc == kClientOk || rc == kDbOk) {
    rc = kClientCatalogExists;
  } else if (rc == kDbNoCatalog) {
    // Storage also answers "no catalog" for a catalog that lost its Config table: tables
    // that stand keep the user's records and are never created over.
    const std::string folder = manager.CatalogKey(path);
    // A folder holding just one visible .dbf file answers kDbCatalogExists and nothing is written.
    // In an empty folder CreateCatalog runs, and its kDbOk becomes 513.
    rc = FolderHoldsTables(folder) ? kDbCatalogExists
                                   : ToClient(connection->CreateCatalog(folder, false, false));
  }
  // Every path that got a connection comes through here, also after a failed creation.
  // Disconnecting must precede the release, since the connection is no longer this request's to
  // touch afterwards.
  connection->Disconnect();
  manager.ReleaseConnection(connection);
  return rc;
}

std::vector<std::string> DBTakeCatalogNotices() {
  return TakeCatalogNotices();
}

bool DBCatalogDiskFull() {
  return CatalogDiskFull();
}

int RequestOpenExclusiveConnection(CConnectionManager& manager, const CLocalDatabase& database,
                                   std::int32_t& ticket) {
  NotificationGuard guard(GetNotificationHandlers());
  const int rc = manager.OpenExclusiveConnection(database.GetPath(), ticket, kConnExclusive);
  if (rc != kClientOk)
    ClientTrace(
        "CLocalProtocols::OpenExclusiveConnection OpenExclusiveConnection failed, returned %d", rc);
  return rc;
}

int RequestOpenOptimizedConnection(CConnectionManager& manager, const CLocalDatabase& database,
                                   std::uint32_t flags, std::int32_t& ticket) {
  NotificationGuard guard(GetNotificationHandlers());
  const int rc = manager.OpenOptimizedConnection(database.GetPath(), flags, ticket);
  if (rc != kClientOk)
    ClientTrace(
        "CLocalProtocols::OpenOptimizedConnection OpenOptimizedConnection failed, returned %d", rc);
  return rc;
}

int RequestCloseExclusiveConnection(CConnectionManager& manager, const CLocalDatabase& database) {
  NotificationGuard guard(GetNotificationHandlers());
  const int rc = manager.CloseExclusiveConnection(database.GetPath(), database.GetTicket());
  if (rc != kClientOk)
    ClientTrace(
        "CLocalProtocols::CloseExclusiveConnection CloseExclusiveConnection failed, returned %d",
        rc);
  return rc;
}

int RequestCloseOptimizedConnection(CConnectionManager& manager, const CLocalDatabase& database) {
  NotificationGuard guard(GetNotificationHandlers());
  const int rc = manager.CloseOptimizedConnection(database.GetPath(), database.GetTicket());
  if (rc != kClientOk)
    ClientTrace(
        "CLocalProtocols::CloseOptimizedConnection CloseOptimizedConnection failed, returned %d",
        rc);
  return rc;
}

int RequestDeleteCatalog(CConnectionManager& manager, const CLocalDatabase& database) {
  NotificationGuard guard(GetNotificationHandlers());
  CDBConnection* connection = nullptr;
  int rc = manager.ObtainConnection(database.GetPath(), connection, database.GetTicket());
  if (!connection) return rc;
  // Only a connection that came with success is used for deleting. With another code nothing is
  // deleted, that code is the answer, and the connection still goes back below.
  if (rc == kClientOk || rc == kDbOk) {
    rc = ToClient(connection->DeleteCatalog(nullptr));
    // After an engine error the connection is disconnected before it goes back; after other
    // results it is returned as it stands.
    if (rc == kDbEngineError) connection->Disconnect();
  }
  manager.ReleaseConnection(connection);
  return rc;
}

int RequestCloseIdleConnections(CConnectionManager& manager, std::string_view path) {
  NotificationGuard guard(GetNotificationHandlers());
  return manager.CloseIdleConnections(path);
}

int RequestCreatePooledConnectionHeld(CConnectionManager& manager, const CLocalDatabase& database,
                                      int holdMs) {
  NotificationGuard guard(GetNotificationHandlers());
  ClientTrace("CreatePooledConnection called");
  manager.DumpState();
  CDBConnection* connection = nullptr;
  const int rc = manager.ObtainConnection(database.GetPath(), connection, database.GetTicket());
  if (rc != kClientOk) {
    ClientTrace("CCOMDBLocalServer::CreatePooledConnection ObtainConnection failed, returned %d",
                rc);
    // A failure can still come with a connection, for example when the folder holds no catalog.
    // Returning without this release would leave it counted as in use.
    if (connection) manager.ReleaseConnection(connection);
    return rc;
  }
  ClientTrace("CreatePooledConnection");
  manager.DumpState();
  // The connection stays borrowed during the wait, so the state traced just before shows it in use
  // and the one traced at the end shows it given back.
  Sleep(holdMs);
  if (connection) {
    manager.ReleaseConnection(connection);
    ClientTrace("CreatePooledConnection");
  } else {
    ClientTrace("CCOMDBLocalServer::CreatePooledConnection 1 ****************************");
  }
  manager.DumpState();
  return kClientOk;
}

int RequestCreatePooledExclusiveConnection() {
  NotificationGuard guard(GetNotificationHandlers());
  ClientTrace("CreatePooledExclusiveConnection called");
  return kClientOk;
}

int RequestCreatePooledConnectionOnce(CConnectionManager& manager, const CLocalDatabase& database) {
  NotificationGuard guard(GetNotificationHandlers());
  CDBConnection* connection = nullptr;
  const int rc = manager.ObtainConnection(database.GetPath(), connection, database.GetTicket());
  // The release depends on the pointer alone, not on the code, so a connection delivered with a
  // failure goes back too.
  if (connection) {
    manager.ReleaseConnection(connection);
  } else {
    ClientTrace("CLocalProtocols::CreatePooledConnection 1 ****************************");
    manager.DumpState();
  }
  return rc == kClientOk ? kClientOk : rc;
}

int RequestCreatePooledConnectionChecked(CConnectionManager& manager,
                                         const CLocalDatabase& database) {
  NotificationGuard guard(GetNotificationHandlers());
  CDBConnection* connection = nullptr;
  const int rc = manager.ObtainConnection(database.GetPath(), connection, database.GetTicket());
  if (rc != kClientOk) {
    ClientTrace("CLocalProtocols::CreatePooledConnection ObtainConnection failed, returned %d", rc);
    if (connection) manager.ReleaseConnection(connection);
    return rc;
  }
  manager.DumpState();
  Sleep(100);
  // Compares catalog keys rather than the raw paths, so two spellings that the manager maps to one
  // key do not count as a mismatch. It has to happen before the release, after which another
  // thread may take the connection. A mismatch is only traced; the answer stays 513.
  if (manager.CatalogKey(connection->GetDBPath()) != manager.CatalogKey(database.GetPath()))
    ClientTrace("bad connection given!!!");
  manager.ReleaseConnection(connection);
  manager.DumpState();
  return kClientOk;
}

}  // namespace catalog
