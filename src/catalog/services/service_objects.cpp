// The service objects of a connected core, made here so that the storage layer below never
// names a service: the core asks for them when it connects and ends them with the
// connection.
#include <memory>
#include <new>
#include <vector>

#include "catalog/services/interfaces.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"

namespace catalog {
namespace {

constexpr std::size_t kServiceCount = 11;

// The services of one core, ended in the order they were made.
class ServiceObjects : public CDBServiceObjects {
 public:
  ServiceObjects() { made_.reserve(kServiceCount); }
  ~ServiceObjects() override {
    for (auto& service : made_) service.reset();
  }

  template <class Service>
  void Make(CDBConnectionCore& core, Service* CDBServiceObjects::*slot) {
    made_.push_back(std::make_unique<Service>(&core));
    this->*slot = static_cast<Service*>(made_.back().get());
  }

 private:
  std::vector<std::unique_ptr<CDBInterfaceBase>> made_;
};

}  // namespace

int MakeServiceObjects(CDBConnectionCore& core, std::unique_ptr<CDBServiceObjects>& out) {
  out.reset();
  try {
    auto owned = std::make_unique<ServiceObjects>();
    ServiceObjects& s = *owned;
    out = std::move(owned);
    s.Make(core, &CDBServiceObjects::fileType);
    s.Make(core, &CDBServiceObjects::folder);
    s.Make(core, &CDBServiceObjects::thumbnail);
    s.Make(core, &CDBServiceObjects::syncDevice);
    s.Make(core, &CDBServiceObjects::photoShare);
    s.Make(core, &CDBServiceObjects::asset);
    s.Make(core, &CDBServiceObjects::fieldSet);
    s.Make(core, &CDBServiceObjects::query);
    s.Make(core, &CDBServiceObjects::lookupList);
    s.Make(core, &CDBServiceObjects::category);
    s.Make(core, &CDBServiceObjects::maintenance);
  } catch (const std::bad_alloc&) {
    return kDbOutOfMemory;  // those made stay for Disconnect to end
  }
  return kDbOk;
}

}  // namespace catalog
