#pragma once
// The file-type and asset-type service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBFileTypeInterface : public CDBInterfaceBase {
 public:
  explicit CDBFileTypeInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
