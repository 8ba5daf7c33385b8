#pragma once
// One connection to a catalog: it owns the connection core and forwards to it. Connect
// always asks for the service objects.
#include <cstdint>
#include <memory>
#include <string>

#include "catalog/storage/connection_core.h"
#include "foundation/util/path_helpers.h"

namespace catalog {

class CDBConnection {
 public:
  CDBConnection() : core_(std::make_unique<CDBConnectionCore>(this)) {}
  virtual ~CDBConnection() = default;
  CDBConnection(const CDBConnection&) = delete;
  CDBConnection& operator=(const CDBConnection&) = delete;

  int Connect(const std::string& folder, int type) { return core_->Connect(folder, type, true); }
  int CreateCatalog(const std::string& folder, bool stayConnected, bool replace) {
    return core_->CreateCatalog(folder, stayConnected, replace);
  }
  int DeleteCatalog(const char* folder) { return core_->DeleteCatalog(folder); }
  int Disconnect() { return core_->Disconnect(true); }
  bool IsConnected() const { return core_->IsConnected(); }
  int StartOptimization(std::uint32_t flags) { return core_->StartOptimization(flags); }
  int EndOptimization() { return core_->EndOptimization(); }
  const char* GetDBPath() const { return core_->GetDBPath(); }
  CDBConnectionCore* Core() const { return core_.get(); }

  // Timing lines of the storage layer; this program writes none.
  virtual void Trace(const char* /*function*/, const char* /*message*/, const char* /*time*/) {}

 private:
  std::unique_ptr<CDBConnectionCore> core_;
};

// Creates `path` with any missing parents; without `quiet` a failure is shown to the user.
inline bool CreateFolderChecked(const std::string& path, bool quiet) {
  return foundation::CreateDirectoryPathOrReport(path, quiet);
}

}  // namespace catalog
