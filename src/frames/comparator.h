#pragma once
// The image comparator as the browser opens it: up to four pictures side by side in a window
// of their own. The comparator subsystem fills the slot at start-up; while it is empty the
// compare command is greyed.
#include "model/item_fwd.h"

class DataManager;
class IBrowser;
namespace app {
class COptions;
}  // namespace app

class ImageComparators {
 public:
  virtual ~ImageComparators() = default;
  // A new comparator window over the items (it lives on its own; the caller forgets it).
  // False when it could not stand (no item it can show, or an item without a local file):
  // the window is gone again and the caller stays as it was.
  virtual bool OpenComparator(const CDirRefTable& items, DataManager& hub, IBrowser* browser,
                              app::COptions* options) = 0;
};

inline ImageComparators*& ImageComparatorsSlot() {
  static ImageComparators* comparators = nullptr;
  return comparators;
}
