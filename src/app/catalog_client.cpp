/*
 * Passes each call of the client interface on to the free function of the same name in the catalog
 * namespace; the object itself holds no state.
 */
#include "app/catalog_client.h"

#include "catalog/client/catalog_notices.h"
#include "catalog/client/db_entry_points.h"
#include "model/db_notification_handlers.h"

namespace app {

bool CatalogLayerClient::DBClientStartup(CDBNotificationHandlers* handlers) {
  // Exactly 1 counts as started; every other result becomes false.
  return catalog::DBClientStartup(handlers) == 1;
}

void CatalogLayerClient::DBClientStop() {
  catalog::DBClientStop();
}

void CatalogLayerClient::DBClientShutdown() {
  catalog::DBClientShutdown();
}

int CatalogLayerClient::DBCreateCatalog(const CLocalDatabase& database) {
  // The callee gets the address of a local copy.
  CLocalDatabase handle(database);
  return catalog::DBCreateCatalog(&handle);
}

std::vector<std::string> CatalogLayerClient::DBTakeCatalogNotices() {
  return catalog::DBTakeCatalogNotices();
}

CatalogLayerClient& TheCatalogLayerClient() {
  static CatalogLayerClient client;
  return client;
}

}  // namespace app
