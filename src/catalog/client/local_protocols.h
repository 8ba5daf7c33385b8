#pragma once
// The protocol run in this process: each operation runs one request against the catalog of
// the handle's folder (see request_frame.h). Families whose requests are not built here
// keep the base's answer 512.
#include "catalog/client/protocols.h"

namespace catalog {

class CLocalProtocols : public CDBProtocolsBase {
 public:
  CLocalProtocols() = default;
  ~CLocalProtocols() override = default;

  // Registers the handlers every request's notification guard delivers to.
  void SetNotificationHandlers(CNotificationHandlers* handlers) override;
  CNotificationHandlers* GetNotificationHandlers() const { return handlers_; }

  int CreateCatalog(CLocalDatabase* db) override;
  int OpenExclusiveConnection(CLocalDatabase* db, std::int32_t* ticket) override;
  int OpenOptimizedConnection(CLocalDatabase* db, std::uint32_t flags,
                              std::int32_t* ticket) override;
  int CloseExclusiveConnection(CLocalDatabase* db) override;
  int CloseOptimizedConnection(CLocalDatabase* db) override;
  int DeleteCatalog(CLocalDatabase* db) override;
  int CloseIdleConnections(const char* path) override;

  // Delivers queued notifications and touches no catalog; both words are ignored. 513.
  int NoOp(CLocalDatabase* db, std::int32_t, std::int32_t) override;
  int NoOp2(CLocalDatabase* db, std::int32_t, std::int32_t) override;

  int CreatePooledConnectionHeld(CLocalDatabase* db) override;
  int CreatePooledExclusiveConnection(CLocalDatabase* db) override;
  int CreatePooledConnectionOnce(CLocalDatabase* db) override;
  int CreatePooledConnectionChecked(CLocalDatabase* db) override;

 private:
  CNotificationHandlers* handlers_ = nullptr;
};

}  // namespace catalog
