#pragma once
// The program's side of the hub for the pane tests over a real browser window: which kinds of
// file the window's lists show, read from the window's options as the program does.
#include "app/settings/options.h"
#include "model/data_manager_host.h"

namespace panes_test {

struct DisplayHost : DataManagerHost {
  bool IsDatabaseLayerLoaded() override { return true; }
  CDBNotificationHandlers* OpenDatabaseLayer(DataManager&) override { return nullptr; }
  HWND GetMainWindow() override { return nullptr; }
  app::COptions* NewOptions() override { return nullptr; }
  void DeleteOptions(app::COptions*) override {}
  HubDisplaySettings ReadDisplaySettings(app::COptions* o) override {
    HubDisplaySettings s;
    if (!o) return s;
    auto list = o->GetFileListOptions();
    auto access = list.Access();
    s.showHiddenFiles = access->showHiddenFiles != 0;
    s.showAllFiles = access->showAllFiles != 0;
    s.showImageFiles = access->showImageFiles != 0;
    s.showMediaFiles = access->showMediaFiles != 0;
    s.showArchiveFiles = access->showArchiveFiles != 0;
    s.showFolders = access->showFolders != 0;
    return s;
  }
};

}  // namespace panes_test
