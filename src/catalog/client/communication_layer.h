#pragma once
// The client layer as one object: the protocol every handle calls, a protocol that answers
// every request as not supported, and the request service of the asynchronous entry
// points; with the layer's start-up, stop and shut-down.
#include <atomic>

#include "catalog/client/async_request_manager.h"
#include "catalog/client/local_protocols.h"

namespace catalog {

class CLocalDatabase;
class CNotificationHandlers;

class CDBCommunicationLayer {
 public:
  CDBCommunicationLayer();
  ~CDBCommunicationLayer();
  CDBCommunicationLayer(const CDBCommunicationLayer&) = delete;
  CDBCommunicationLayer& operator=(const CDBCommunicationLayer&) = delete;

  // The one layer of the process, made on first use.
  static CDBCommunicationLayer& Instance();

  CLocalProtocols& RequestProtocol() { return requestProtocol_; }
  CDBProtocolsBase& DefaultProtocol() { return defaultProtocol_; }
  CAsyncDatabaseRequestManager& RequestService() { return requestService_; }

 private:
  CLocalProtocols requestProtocol_;
  CDBProtocolsBase defaultProtocol_;
  CAsyncDatabaseRequestManager requestService_;
};

// The protocol a handle's requests go to: its own, else the layer's request protocol.
CDBProtocolsBase& ProtocolOf(const CLocalDatabase& db);

// Registers the handlers, starts the request service, the connection manager (pool limit
// 10) and the asynchronous query manager. 1 when every step succeeded; else 0, with what
// had started stopped again.
int DBClientStartup(CNotificationHandlers* handlers);
// Tests: the start-up step (1 request service, 2 connection manager, 3 query manager) that
// is to fail; 0 for none.
std::atomic<int>& DBClientStartupFault();
// The request service takes no more requests; synchronous requests go on. 1.
int DBClientStop();
// Closes the asynchronous queries, then the connection manager (later requests answer
// 619), then the request service. 1.
int DBClientShutdown();

}  // namespace catalog
