#pragma once
// The steps of opening items in a viewer that do not need a window: narrowing the items to
// what a viewer can show while keeping the start where the user was, finding the start in a
// widened list, and checking that the start item can be read. The browser's ViewItems
// (view_items.cpp) puts them together with its own viewer.
#include <cstdint>
#include <functional>

#include "model/dir_entry.h"

namespace browser {

// Keeps the items `viewable` accepts, in order, and answers the new start: the start item
// when it stays, else the item that followed it (the last one when nothing followed). A
// start outside the table counts from the nearest end. -1 when nothing is left.
int KeepViewable(CDirRefTable& items, int start,
                 const std::function<bool(const DirEntryRefCountPtr&)>& viewable);

// The position of the item with `serial` in `items`; `fallback` when none has it.
int IndexOfSerial(const CDirRefTable& items, std::int32_t serial, int fallback);

// Whether a viewer can read the item: an archive member always (the viewer extracts it);
// else it needs a local path, which must exist unless the folder is offline media.
// `offline` tells whether its folder is offline media (such an item fails silently).
bool IsReadableStartItem(const DirEntryRefCountPtr& item, bool* offline);

}  // namespace browser
