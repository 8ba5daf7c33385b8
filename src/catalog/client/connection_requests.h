#pragma once
// The connection requests of the request protocol: creating and deleting a catalog, opening
// and closing exclusive and optimized connections, closing idle connections, and the pool
// test requests. Each runs inside a notification guard and answers a client status code
// (only 513 is success); the protocol binds them to its operations.
#include <cstdint>
#include <string_view>

namespace catalog {

class CConnectionManager;
class CLocalDatabase;

// 513 when created now, 622 when a catalog answers there already; else the failure code.
int RequestCreateCatalog(CConnectionManager& manager, const CLocalDatabase& database);
// Opens with connection mode 2; the ticket goes to `ticket`.
int RequestOpenExclusiveConnection(CConnectionManager& manager, const CLocalDatabase& database,
                                   std::int32_t& ticket);
int RequestOpenOptimizedConnection(CConnectionManager& manager, const CLocalDatabase& database,
                                   std::uint32_t flags, std::int32_t& ticket);
// Close the connection the handle's ticket names.
int RequestCloseExclusiveConnection(CConnectionManager& manager, const CLocalDatabase& database);
int RequestCloseOptimizedConnection(CConnectionManager& manager, const CLocalDatabase& database);
// Needs the handle to carry an exclusive connection's ticket (else the catalog's 1033).
int RequestDeleteCatalog(CConnectionManager& manager, const CLocalDatabase& database);
int RequestCloseIdleConnections(CConnectionManager& manager, std::string_view path);

// Pool tests. Held: keeps a connection for `holdMs` (10 s in the protocol) with the
// manager's state traced around it. Exclusive: only traces. Once: obtains and gives back.
// Checked: also traces "bad connection given!!!" when the connection is of another catalog.
int RequestCreatePooledConnectionHeld(CConnectionManager& manager, const CLocalDatabase& database,
                                      int holdMs = 10000);
int RequestCreatePooledExclusiveConnection();
int RequestCreatePooledConnectionOnce(CConnectionManager& manager, const CLocalDatabase& database);
int RequestCreatePooledConnectionChecked(CConnectionManager& manager,
                                         const CLocalDatabase& database);

}  // namespace catalog
