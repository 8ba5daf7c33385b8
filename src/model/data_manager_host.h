#pragma once
// What a hub needs of the program around it, and the display settings it reads through it.
// Apart from the hub so the hub's services reach the host without the hub itself.
#include <string>

#include "platform/messages.h"

class CDBNotificationHandlers;
class DataManager;
namespace app {
class COptions;
}  // namespace app

// What the window's settings say about how items are shown; read through the host.
struct HubDisplaySettings {
  bool customDateFormatSelected = false;
  std::string customDateFormat = "yyyy/MM/dd";
  std::string customTimeFormat = "HH:mm:ss";
  bool showArchivesInTree = false;
  bool showHiddenFiles = false;
  // The kinds of files the window's list shows ("ShowAllFiles" overrides the four others).
  bool showAllFiles = true;
  bool showImageFiles = true;
  bool showMediaFiles = true;
  bool showArchiveFiles = true;
  bool showFolders = true;
  // The thumbnail cell (width, height) the window's small stored thumbnails are fitted to.
  int thumbnailCellWidth = 100;
  int thumbnailCellHeight = 75;
  // The thumbnails show the metadata overlay (an item's annotated mark).
  bool metadataOverlayShown = false;
};

// What the hub needs of the program around it; the application fills the slot at start-up.
// Without it the hub works alone: no catalog layer, no main window, default settings.
class DataManagerHost {
 public:
  virtual ~DataManagerHost() = default;
  // True once the catalog layer was opened for some window.
  virtual bool IsDatabaseLayerLoaded() = 0;
  // Opens the catalog layer for the hub; the handlers the windows register with, or null
  // when the catalog could not be opened.
  virtual CDBNotificationHandlers* OpenDatabaseLayer(DataManager& hub) = 0;
  // The application's main window; null without one.
  virtual HWND GetMainWindow() = 0;
  // Settings of the program's own registry root for a hub without a window, and their end.
  virtual app::COptions* NewOptions() = 0;
  virtual void DeleteOptions(app::COptions* options) = 0;
  // The display settings of a window's options (null: the defaults).
  virtual HubDisplaySettings ReadDisplaySettings(app::COptions* options) = 0;
};
DataManagerHost*& DataManagerHostSlot();
