#pragma once
// The photo-share service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBPhotoShareInterface : public CDBInterfaceBase {
 public:
  explicit CDBPhotoShareInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
