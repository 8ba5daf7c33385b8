#include "catalog/client/communication_layer.h"

#include <atomic>

#include "catalog/client/async_query_manager.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/local_database.h"

namespace catalog {

CDBCommunicationLayer::CDBCommunicationLayer() {
  LocalProtocolsSlot() = &requestProtocol_;
}

CDBCommunicationLayer::~CDBCommunicationLayer() {
  if (LocalProtocolsSlot() == &requestProtocol_) LocalProtocolsSlot() = nullptr;
}

CDBCommunicationLayer& CDBCommunicationLayer::Instance() {
  static CDBCommunicationLayer layer;
  return layer;
}

CDBProtocolsBase& ProtocolOf(const CLocalDatabase& db) {
  if (CLocalProtocols* own = db.GetProtocols()) return *own;
  return CDBCommunicationLayer::Instance().RequestProtocol();
}

std::atomic<int>& DBClientStartupFault() {
  static std::atomic<int> step{0};
  return step;
}

int DBClientStartup(CNotificationHandlers* handlers) {
  CDBCommunicationLayer& layer = CDBCommunicationLayer::Instance();
  const int fault = DBClientStartupFault().load();
  layer.RequestProtocol().SetNotificationHandlers(handlers);
  CAsyncDatabaseRequestManager& service = layer.RequestService();
  if (fault == 1 || !service.Start()) return 0;
  // What started is stopped again below: a failed start leaves no thread running.
  CConnectionManager& manager = CConnectionManager::Renew();
  if (fault == 2 || manager.Init(10) != kClientOk) {
    service.Stop();
    service.WaitForThreads();
    return 0;
  }
  if (fault == 3 || !CAsyncQueryManager::Instance().Init(&OnAsyncQueryComplete)) {
    manager.UnInit();
    service.Stop();
    service.WaitForThreads();
    return 0;
  }
  return 1;
}

int DBClientStop() {
  CDBCommunicationLayer::Instance().RequestService().Stop();
  return 1;
}

int DBClientShutdown() {
  CAsyncQueryManager::Instance().UnInit();
  CConnectionManager::Instance().UnInit();
  CAsyncDatabaseRequestManager& service = CDBCommunicationLayer::Instance().RequestService();
  service.Stop();
  service.WaitForThreads();
  // The handlers belong to the program, which may destroy them once the client is down.
  CDBCommunicationLayer::Instance().RequestProtocol().SetNotificationHandlers(nullptr);
  return 1;
}

}  // namespace catalog
