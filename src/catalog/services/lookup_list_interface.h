#pragma once
// The lookup-list service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBLookupListInterface : public CDBInterfaceBase {
 public:
  explicit CDBLookupListInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
