#pragma once
// What stands in for the subsystems that are not built yet, so that the real program starts
// and shows its windows: the folder model's start-up and the real data hub, and an empty
// browser frame (the browser's menu 2) titled with what it was asked to show. Each
// subsystem replaces its stand-in by filling its slot at start-up.
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/db_client.h"
#include "frames/browser.h"
#include "model/folder_model.h"
#include "ui/frame/frame_wnd.h"

namespace app {

// Command ids of the stand-in frames' menus.
inline constexpr UINT kBrowserExitCommand = 2030;
inline constexpr UINT kBrowserAboutCommand = 0xE140;
inline constexpr UINT kBrowserToolsOptionsCommand = 2050;

class StandInFolderModel : public FolderModel {
 public:
  void InitFolderModel() override;
  void ExitFolderModel() override;
  void InitShellRoots() override {}
  void ExitShellRoots() override {}
  std::unique_ptr<DataManager> NewDataManager(const std::string& catalogFolder,
                                              const std::string& clientLogPath) override;
  std::unique_ptr<CDBNotificationHandlers> NewNotificationHandlers() override;
  void MarkDefaultExcludedFolders(DataManager& hub) override;
  void LoadFolderRootCache(DataManager& hub) override;
  void ForgetFolderRootCache() override;
  void UpdateThumbnailCacheCapacity(DataManager& hub) override;
};

// The stand-in browser's frame.
class StandInFrame : public ui::FrameWnd {
 public:
  StandInFrame(const WindowParts& parts, UINT menuId);
  ~StandInFrame() override;
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void OnExit();
  void OnAbout();
  WindowParts parts_;
};

class StandInBrowser : public StandInFrame, public BrowserWindow {
 public:
  explicit StandInBrowser(const WindowParts& parts);
  ~StandInBrowser() override;
  DataManager* GetDataManager() override { return parts_.dataManager; }
  COptions* GetOptions() override { return parts_.options; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  void BrowsePath(const std::string& path) override;
  void ShowFirstTime() override;
  bool OnIdle(LONG) override { return false; }
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }
  const std::string& GetPath() const { return path_; }
  // Runs the Options dialog at `startPage` (0: the remembered page): the settings are saved
  // before, and after OK saved again and told to the observers (event 32 with the mask).
  // Answers the dialog's result.
  int ShowOptionsDialog(UINT startPage);
  void ShowOptionsDialog() override { ShowOptionsDialog(0); }
  // The device and disc records received, in order.
  const std::vector<std::pair<UINT, DeviceArrivalRecord>>& GetReceived() const { return received_; }

 private:
  LRESULT OnDeviceArrived(WPARAM, LPARAM record);
  LRESULT OnMediaInserted(WPARAM, LPARAM record);
  void OnToolsOptions() { ShowOptionsDialog(0); }
  std::string path_;
  std::vector<std::pair<UINT, DeviceArrivalRecord>> received_;
};

class StandInBrowserFactory : public BrowserFactory {
 public:
  BrowserWindow* NewBrowser(const WindowParts& parts) override { return new StandInBrowser(parts); }
};

// One of each, owned by the application.
struct StandIns {
  StandInFolderModel model;
  StandInBrowserFactory browsers;
};

}  // namespace app
