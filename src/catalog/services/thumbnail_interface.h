#pragma once
// The thumbnail service.
#include "catalog/services/interface_base.h"

namespace catalog {

class CDBThumbnailInterface : public CDBInterfaceBase {
 public:
  explicit CDBThumbnailInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}
};

}  // namespace catalog
