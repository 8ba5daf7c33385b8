#pragma once
// The field-set service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBFieldSetInterface : public CDBInterfaceBase {
 public:
  explicit CDBFieldSetInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
