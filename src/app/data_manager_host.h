#pragma once
// What the hubs of the program's windows ask of the application: the catalog layer opened
// for the first window that needs it, the main window, settings of the program's own key
// for a hub without a window, and the display settings of a window's options.
#include "model/data_manager.h"

namespace app {

class CPicoraApp;

class AppDataManagerHost : public DataManagerHost {
 public:
  explicit AppDataManagerHost(CPicoraApp& application) : application_(application) {}
  bool IsDatabaseLayerLoaded() override;
  CDBNotificationHandlers* OpenDatabaseLayer(DataManager& hub) override;
  HWND GetMainWindow() override;
  COptions* NewOptions() override;
  void DeleteOptions(COptions* options) override;
  HubDisplaySettings ReadDisplaySettings(COptions* options) override;

 private:
  CPicoraApp& application_;
};

}  // namespace app
