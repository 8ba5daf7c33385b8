#pragma once
// The sync-device service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBSyncDeviceInterface : public CDBInterfaceBase {
 public:
  explicit CDBSyncDeviceInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
