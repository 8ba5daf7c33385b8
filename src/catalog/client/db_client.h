#pragma once
// The catalog client as the application sees it: start and stop, the handle of one catalog
// folder and the creation of a catalog. The client fills the slot at start-up; until then
// the application uses a stand-in.
#include <string>
#include <utility>

class CDBNotificationHandlers;

// Results of DBCreateCatalog besides failures.
inline constexpr int kCatalogCreated = 513;  // created now
inline constexpr int kCatalogExists = 622;   // a catalog already answers there

// The handle of one catalog folder, passed to every client call.
class CLocalDatabase {
 public:
  explicit CLocalDatabase(std::string folder) : folder_(std::move(folder)) {}
  const std::string& GetFolder() const { return folder_; }

 private:
  std::string folder_;
};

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
};

inline DBClient*& DBClientSlot() {
  static DBClient* client = nullptr;
  return client;
}
