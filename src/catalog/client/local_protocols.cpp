#include "catalog/client/local_protocols.h"

#include "catalog/client/connection_manager.h"
#include "catalog/client/connection_requests.h"
#include "catalog/client/local_database.h"
#include "catalog/client/notifications.h"

namespace catalog {
namespace {

CConnectionManager& Manager() {
  return CConnectionManager::Instance();
}

}  // namespace

void CLocalProtocols::SetNotificationHandlers(CNotificationHandlers* handlers) {
  handlers_ = handlers;
  // Every request's guard, the connection requests' included, drains into these.
  catalog::SetNotificationHandlers(handlers);
}

int CLocalProtocols::CreateCatalog(CLocalDatabase* db) {
  return RequestCreateCatalog(Manager(), *db);
}

int CLocalProtocols::OpenExclusiveConnection(CLocalDatabase* db, std::int32_t* ticket) {
  std::int32_t got = 0;
  const int rc = RequestOpenExclusiveConnection(Manager(), *db, got);
  if (ticket) *ticket = got;
  return rc;
}

int CLocalProtocols::OpenOptimizedConnection(CLocalDatabase* db, std::uint32_t flags,
                                             std::int32_t* ticket) {
  std::int32_t got = 0;
  const int rc = RequestOpenOptimizedConnection(Manager(), *db, flags, got);
  if (ticket) *ticket = got;
  return rc;
}

int CLocalProtocols::CloseExclusiveConnection(CLocalDatabase* db) {
  return RequestCloseExclusiveConnection(Manager(), *db);
}

int CLocalProtocols::CloseOptimizedConnection(CLocalDatabase* db) {
  return RequestCloseOptimizedConnection(Manager(), *db);
}

int CLocalProtocols::DeleteCatalog(CLocalDatabase* db) {
  return RequestDeleteCatalog(Manager(), *db);
}

int CLocalProtocols::CloseIdleConnections(const char* path) {
  return RequestCloseIdleConnections(Manager(), path ? path : "");
}

int CLocalProtocols::NoOp(CLocalDatabase*, std::int32_t, std::int32_t) {
  NotificationGuard guard(catalog::GetNotificationHandlers());
  return kClientOk;
}

int CLocalProtocols::NoOp2(CLocalDatabase*, std::int32_t, std::int32_t) {
  NotificationGuard guard(catalog::GetNotificationHandlers());
  return kClientOk;
}

int CLocalProtocols::CreatePooledConnectionHeld(CLocalDatabase* db) {
  return RequestCreatePooledConnectionHeld(Manager(), *db);
}

int CLocalProtocols::CreatePooledExclusiveConnection(CLocalDatabase*) {
  return RequestCreatePooledExclusiveConnection();
}

int CLocalProtocols::CreatePooledConnectionOnce(CLocalDatabase* db) {
  return RequestCreatePooledConnectionOnce(Manager(), *db);
}

int CLocalProtocols::CreatePooledConnectionChecked(CLocalDatabase* db) {
  return RequestCreatePooledConnectionChecked(Manager(), *db);
}

}  // namespace catalog
