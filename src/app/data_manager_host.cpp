/*
 * Answers a hub's questions by passing them to the application object or by reading them out of a
 * COptions. The database calls and the main window come from application_, while
 * ReadDisplaySettings copies option values into a plain HubDisplaySettings. NewOptions and
 * DeleteOptions are a pair: what the first allocates, the second must free.
 */
#include "app/data_manager_host.h"

#include "app/picora_app.h"
#include "app/settings/options.h"
#include "app/tray_wnd.h"

namespace app {

bool AppDataManagerHost::IsDatabaseLayerLoaded() {
  return application_.CatalogLayerLoaded();
}

CDBNotificationHandlers* AppDataManagerHost::OpenDatabaseLayer(DataManager& hub) {
  return application_.OpenDatabaseLayer(hub);
}

HWND AppDataManagerHost::GetMainWindow() {
  // The tray window lives as long as the program: it is the window that ends it.
  CTrayWnd* tray = application_.GetTrayWnd();
  // Null when there is no tray window, so a caller must cope with a null handle.
  return tray ? tray->GetSafeHwnd() : nullptr;
}

COptions* AppDataManagerHost::NewOptions() {
  return new COptions(kRegistryRoot);
}

void AppDataManagerHost::DeleteOptions(COptions* options) {
  delete options;
}

HubDisplaySettings AppDataManagerHost::ReadDisplaySettings(COptions* options) {
  HubDisplaySettings settings;
  // Without options the caller gets HubDisplaySettings as default-constructed.
  if (!options) return settings;
  {
    auto browser = options->GetBrowserOptions();
    auto access = browser.Access();
    settings.customDateFormatSelected = access->outputCustomFormatSelected != 0;
    settings.customDateFormat = access->outputDateFormat;
    settings.customTimeFormat = access->outputTimeFormat;
    settings.showArchivesInTree = access->showArchivesInTree != 0;
  }
  {
    auto fileList = options->GetFileListOptions();
    auto access = fileList.Access();
    settings.showHiddenFiles = access->showHiddenFiles != 0;
    settings.showAllFiles = access->showAllFiles != 0;
    settings.showImageFiles = access->showImageFiles != 0;
    settings.showMediaFiles = access->showMediaFiles != 0;
    settings.showArchiveFiles = access->showArchiveFiles != 0;
    settings.showFolders = access->showFolders != 0;
  }
  // GetThumbSize writes the cell size through the pointer; zeroed so that both numbers are defined
  // beforehand.
  SIZE cell{};
  auto thumbnails = options->GetThumbnailOptions();
  thumbnails.Access()->GetThumbSize(&cell, false);
  settings.metadataOverlayShown = thumbnails.Access()->IsOverlayShown(0) != 0;
  settings.thumbnailCellWidth = int(cell.cx);
  settings.thumbnailCellHeight = int(cell.cy);
  return settings;
}

}  // namespace app
