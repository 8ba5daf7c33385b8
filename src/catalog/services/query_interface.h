#pragma once
// The query service: searches, browse lists and date counts.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBQueryInterface : public CDBInterfaceBase {
 public:
  explicit CDBQueryInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
