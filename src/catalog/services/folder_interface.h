#pragma once
// The folder service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBFolderInterface : public CDBInterfaceBase {
 public:
  explicit CDBFolderInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
