#pragma once
// The hub's thumbnail cache as the application makes it: the window's thumbnail and file-list
// settings are read through the hub's host window, which the cache's library cannot see.
#include "browse/thumbnail_cache_impl.h"

class DataManager;

namespace app {

// The cell size and the embedded-thumbnail choice of the hub's window now; the defaults
// without a window.
ThumbnailCacheSettings ReadThumbnailCacheSettings(DataManager& hub);

// Fills the hub's creation-table entry for the thumbnail cache.
void RegisterThumbnailCacheService();

// Resizes the hub's cache for its window's cell and the machine's memory (`clear` empties it
// too); nothing when the hub has no cache of ours.
void UpdateThumbnailCacheCapacity(DataManager& hub, bool clear);

}  // namespace app
