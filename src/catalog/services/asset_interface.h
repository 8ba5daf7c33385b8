#pragma once
// The asset service: adding, changing, deleting and reading assets.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBAssetInterface : public CDBInterfaceBase {
 public:
  explicit CDBAssetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
