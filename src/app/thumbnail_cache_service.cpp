/*
 * Links the thumbnail cache to the settings of the hub's host window. The registered creator gives
 * the cache a function that reads the cell size and embedded-thumbnail choice when called, so it
 * sees current values and not a snapshot.
 */
#include "app/thumbnail_cache_service.h"

#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "app/settings/thumbnail_options.h"
#include "model/data_manager.h"

namespace app {

ThumbnailCacheSettings ReadThumbnailCacheSettings(DataManager& hub) {
  ThumbnailCacheSettings settings;
  HubWindow* window = hub.GetHostWindow();
  COptions* options = window ? window->GetOptions() : nullptr;
  if (!options) return settings;
  // Starts from the default size; GetThumbSize then overwrites both sides with the full-size cell,
  // not the small one.
  SIZE cell{settings.thumbWidth, settings.thumbHeight};
  {
    // The block ends this accessor's life before the file-list options are requested.
    auto thumbnails = options->GetThumbnailOptions();
    thumbnails.Access()->GetThumbSize(&cell, false);
  }
  settings.thumbWidth = int(cell.cx);
  settings.thumbHeight = int(cell.cy);
  auto fileList = options->GetFileListOptions();
  settings.useEmbeddedThumbnails = fileList.Access()->useEmbeddedThumbnails != 0;
  return settings;
}

void RegisterThumbnailCacheService() {
  DataManagerServices().thumbnailCache = [](DataManager& hub) {
    ThumbnailCacheEnvironment environment;
    DataManager* owner = &hub;  // the hub owns the cache, so it outlives every call
    environment.settings = [owner] { return ReadThumbnailCacheSettings(*owner); };
    return std::make_shared<CThumbnailCacheImpl>(&hub, std::move(environment));
  };
}

void UpdateThumbnailCacheCapacity(DataManager& hub, bool clear) {
  // The cast gives null both for a missing cache and for one of another class.
  if (auto* cache = dynamic_cast<CThumbnailCacheImpl*>(hub.GetThumbnailCache()))
    cache->UpdateCapacity(clear);
}

}  // namespace app
