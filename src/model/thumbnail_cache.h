#pragma once
// The window's thumbnail cache as the items see it; keyed by the item's serial.
#include <memory>

#include "imaging/dib.h"

class CDirEntry;
namespace imaging {
class SharedDib;
}  // namespace imaging

class CThumbnailCache {
 public:
  virtual ~CThumbnailCache() = default;
  // Mode 0 answers a cached thumbnail only; 1 and 2 also load the stored one on a miss;
  // other modes false. The window's cache is CThumbnailCacheImpl, in src/browse.
  virtual bool GetThumbnail(const std::shared_ptr<CDirEntry>& item, imaging::SharedDib& out,
                            int option, int mode) = 0;
  virtual bool Put(const std::shared_ptr<CDirEntry>& item, const imaging::SharedDib& dib, int value,
                   int option) = 0;
  virtual void Remove(const std::shared_ptr<CDirEntry>& item) = 0;
  // Sizes the cache for its window's cell and the machine's memory again (`clear` empties it
  // too), as when a window joins the hub or its thumbnail size changes. A cache with no limit
  // of its own does nothing.
  virtual void UpdateCapacity(bool /*clear*/) {}

  // The file lists' fetch threads: makes sure the item's thumbnail for a width x height
  // cell is cached, decoding the image only when `allowDecode`; a decode stops as soon as
  // `progress` answers 0. 0 nothing available, 1 what is cached is good enough, 2 a new
  // thumbnail was stored. A cache that fetches nothing answers 0.
  virtual int FetchThumbnail(const std::shared_ptr<CDirEntry>& /*item*/, int /*width*/,
                             int /*height*/, bool /*allowDecode*/,
                             imaging::DibProgressProc /*progress*/ = nullptr,
                             imaging::DibProgressContext /*context*/ = 0) {
    return 0;
  }
};
