#pragma once
// The catalog client as the application sees it: start and stop, the handle of one catalog
// folder and the creation of a catalog. The application uses the client layer of its own
// process unless something fills the slot with another client.
#include <string>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/local_database.h"

class CDBNotificationHandlers;

using catalog::CLocalDatabase;

// Results of DBCreateCatalog besides failures.
inline constexpr int kCatalogCreated = catalog::kClientOk;            // created now
inline constexpr int kCatalogExists = catalog::kClientCatalogExists;  // a catalog answers there

class DBClient {
 public:
  virtual ~DBClient() = default;
  // Starts the client with the handlers it notifies; true on success.
  virtual bool DBClientStartup(CDBNotificationHandlers* handlers) = 0;
  // Stops the request service; then DBClientShutdown takes the client down.
  virtual void DBClientStop() = 0;
  virtual void DBClientShutdown() = 0;
  // kCatalogCreated, kCatalogExists, or another code on failure.
  virtual int DBCreateCatalog(const CLocalDatabase& database) = 0;
  // What the catalog has to tell the user (repairs it made when it opened, a full disk),
  // each text once; empty when nothing happened.
  virtual std::vector<std::string> DBTakeCatalogNotices() { return {}; }
};

inline DBClient*& DBClientSlot() {
  static DBClient* client = nullptr;
  return client;
}
