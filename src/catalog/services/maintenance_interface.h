#pragma once
// The maintenance service: export, import, conversion, optimisation,
// backups and catalog copies.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBMaintenanceInterface : public CDBInterfaceBase {
 public:
  explicit CDBMaintenanceInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
