#pragma once
// Bytes of one value of a metadata item's TIFF field type, shared by the host and the codec
// plug-ins (header-only, beside the plug-in contract): both sides decide from count and type
// alone whether an item's values sit in place or behind its pointer, so they must agree. An
// unknown type has no size (0): its item holds nothing either side would read or free.
#include <cstddef>
#include <cstdint>

#include "plugins/plugin_abi.h"

namespace plugins {

constexpr size_t MetadataTypeSize(uint16_t type) {
  switch (type) {
    case PI_TYPE_BYTE:
    case PI_TYPE_ASCII:
    case PI_TYPE_SBYTE:
    case PI_TYPE_UNDEFINED:
      return 1;
    case PI_TYPE_SHORT:
    case PI_TYPE_SSHORT:
      return 2;
    case PI_TYPE_LONG:
    case PI_TYPE_SLONG:
    case PI_TYPE_FLOAT:
      return 4;
    case PI_TYPE_RATIONAL:
    case PI_TYPE_SRATIONAL:
    case PI_TYPE_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

}  // namespace plugins
