#pragma once
// The client layer's status codes. The catalog's own result codes (1013 to 1063) come back
// unchanged where a request passes them on; callers count only kClientOk as success.
namespace catalog {

inline constexpr int kClientNoHandle = 512;  // null handle, or a request the protocol lacks
inline constexpr int kClientOk = 513;
// A ticket on a catalog without an exclusive or optimized connection, a special connection
// that cannot be handed back, or a connection not ready for an asynchronous query.
inline constexpr int kClientBadConnection = 613;
// An empty catalog path or one the manager has no record of, or no memory for a connection,
// waiter or query.
inline constexpr int kClientNoCatalogEntry = 614;
inline constexpr int kClientNoResultMemory = 615;
inline constexpr int kClientPoolFull = 616;   // handled inside the connection manager
inline constexpr int kClientBadTicket = 617;  // no ticket, or not the special connection's
// The waiter queue is full, a second exclusive connection, or an optimized connection while
// a special one exists.
inline constexpr int kClientBusy = 618;
inline constexpr int kClientShuttingDown = 619;
inline constexpr int kClientExclusiveMode0 = 620;   // exclusive asked with connection mode 0
inline constexpr int kClientMissingArgument = 621;  // a conversion without its argument
inline constexpr int kClientCatalogExists = 622;

}  // namespace catalog
