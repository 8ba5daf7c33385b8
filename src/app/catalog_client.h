#pragma once
// The application's catalog client: the client layer of this process, reached through its
// start-up, stop, shut-down and catalog-creation entry points.
#include "catalog/client/db_client.h"

namespace app {

class CatalogLayerClient : public DBClient {
 public:
  bool DBClientStartup(CDBNotificationHandlers* handlers) override;
  void DBClientStop() override;
  void DBClientShutdown() override;
  int DBCreateCatalog(const CLocalDatabase& database) override;
  std::vector<std::string> DBTakeCatalogNotices() override;
};

// The one client of the process.
CatalogLayerClient& TheCatalogLayerClient();

}  // namespace app
