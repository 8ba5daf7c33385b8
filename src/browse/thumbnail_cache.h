#pragma once
// The window's thumbnail cache as the items see it; keyed by the item's serial.
#include <memory>

class CDirEntry;
namespace imaging {
class SharedDib;
}  // namespace imaging

class CThumbnailCache {
 public:
  virtual ~CThumbnailCache() = default;
  // Mode 0 answers the cached or stored thumbnail or makes one; 1 and 2 answer only a
  // cached or stored one; other modes false.
  virtual bool GetThumbnail(const std::shared_ptr<CDirEntry>& item, imaging::SharedDib& out,
                            int option, int mode) = 0;
  virtual bool Put(const std::shared_ptr<CDirEntry>& item, const imaging::SharedDib& dib, int value,
                   int option) = 0;
  virtual void Remove(const std::shared_ptr<CDirEntry>& item) = 0;
};
