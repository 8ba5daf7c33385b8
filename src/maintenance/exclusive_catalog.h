#pragma once
// An exclusive connection on a catalog folder for one operation of the maintenance wizard or
// one step of a restore, closed whatever the operation did. Requests sent for the operation
// go on a copy of its handle, which holds the connection's ticket.
#include <string>

#include "catalog/client/db_entry_points.h"

namespace maintenance {

class ExclusiveCatalog {
 public:
  explicit ExclusiveCatalog(const std::string& folder) : db_(folder) {
    std::int32_t ticket = 0;
    open_ = catalog::DBOpenExclusiveConnection(&db_, &ticket) == catalog::kClientOk;
    if (open_) db_.SetTicket(ticket);
  }
  ~ExclusiveCatalog() {
    if (open_) catalog::DBCloseExclusiveConnection(&db_);
  }
  ExclusiveCatalog(const ExclusiveCatalog&) = delete;
  ExclusiveCatalog& operator=(const ExclusiveCatalog&) = delete;

  bool open() const { return open_; }
  catalog::CLocalDatabase* db() { return &db_; }
  // A handle for one asynchronous request, which frees it.
  catalog::CLocalDatabase* NewRequestHandle() const { return new catalog::CLocalDatabase(db_); }

 private:
  catalog::CLocalDatabase db_;
  bool open_ = false;
};

}  // namespace maintenance
