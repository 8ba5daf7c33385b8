#include "catalog/client/communication_layer.h"

#include <atomic>

#include "catalog/client/async_query_manager.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/local_database.h"
#include "catalog/storage/change_notification_queue.h"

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
  // A failed start undoes what it did: no thread keeps running and no handler stays
  // registered that the program may destroy.
  bool serviceStarted = false;
  CConnectionManager* manager = nullptr;
  const auto fail = [&] {
    if (manager) manager->UnInit();
    if (serviceStarted) {
      service.Stop();
      service.WaitForThreads();
    }
    layer.RequestProtocol().SetNotificationHandlers(nullptr);
    return 0;
  };
  if (fault == 1 || !service.Start()) return fail();
  serviceStarted = true;
  CConnectionManager& current = CConnectionManager::Renew();
  if (fault == 2 || current.Init(10) != kClientOk) return fail();
  manager = &current;
  if (fault == 3 || !CAsyncQueryManager::Instance().Init(&OnAsyncQueryComplete)) return fail();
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
  // The handlers belong to the program, which may destroy them once the client is down; the
  // changes still waiting were meant for them, never for the handlers of a later start.
  CDBCommunicationLayer::Instance().RequestProtocol().SetNotificationHandlers(nullptr);
  ChangeNotificationQueue::Instance().Clear();
  return 1;
}

}  // namespace catalog
