#pragma once
// What stands in for the subsystems that are not built yet, so that the real program starts
// and shows its windows: the folder model's start-up and the real data hub, and empty browser
// and viewer frames (menus with Exit and About) titled with what they were asked to show. Each
// subsystem replaces its stand-in by filling its slot at start-up.
#include <memory>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "catalog/client/db_client.h"
#include "model/folder_model.h"
#include "ui/frame/frame_wnd.h"
#include "viewer/viewer.h"

namespace app {

// Command ids of the stand-in frames' menus.
inline constexpr UINT kBrowserExitCommand = 2030;
inline constexpr UINT kBrowserAboutCommand = 0xE140;
inline constexpr UINT kBrowserToolsOptionsCommand = 2050;
inline constexpr UINT kViewerAboutCommand = 2231;
inline constexpr UINT kViewerExitCommand = 2232;

// Registers the stand-in frames' menus 2 (browser) and 405 (viewer) unless the program's
// own tables hold them.
void RegisterStandInMenus();

class StandInFolderModel : public FolderModel {
 public:
  void InitFolderModel() override;
  void ExitFolderModel() override;
  void InitShellRoots() override {}
  void ExitShellRoots() override {}
  std::unique_ptr<DataManager> NewDataManager(const std::string& catalogFolder,
                                              const std::string& clientLogPath) override;
  std::unique_ptr<CDBNotificationHandlers> NewNotificationHandlers() override;
  void MarkDefaultExcludedFolders(DataManager&) override {}
  void LoadFolderRootCache(DataManager& hub) override;
  void UpdateThumbnailCacheCapacity(DataManager& hub) override;
};

// The frame both stand-in windows share.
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
  int AddObserver(foundation::Observer* observer) override {
    return observers_.AddObserver(observer);
  }
  int RemoveObserver(foundation::Observer* observer) override {
    return observers_.RemoveObserver(observer);
  }
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }
  const std::string& GetPath() const { return path_; }
  // Runs the Options dialog at `startPage` (0: the remembered page): the settings are saved
  // before, and after OK saved again and told to the observers (event 32 with the mask).
  // Answers the dialog's result.
  int ShowOptionsDialog(UINT startPage = 0);
  // The device and disc records received, in order.
  const std::vector<std::pair<UINT, DeviceArrivalRecord>>& GetReceived() const { return received_; }

 private:
  LRESULT OnDeviceArrived(WPARAM, LPARAM record);
  LRESULT OnMediaInserted(WPARAM, LPARAM record);
  void OnToolsOptions() { ShowOptionsDialog(0); }
  foundation::Observable observers_;
  std::string path_;
  std::vector<std::pair<UINT, DeviceArrivalRecord>> received_;
};

class StandInViewer : public StandInFrame, public Viewer {
 public:
  explicit StandInViewer(const WindowParts& parts);
  ~StandInViewer() override;
  DataManager* GetDataManager() override { return parts_.dataManager; }
  COptions* GetOptions() override { return parts_.options; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  void ShowInitial() override;
  int SyncToFolder(const std::string& folder) override;
  void ToggleAutoAdvance() override { autoAdvance_ = !autoAdvance_; }
  bool OnIdle(LONG) override { return false; }
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }
  const std::vector<std::string>& GetFiles() const { return files_; }
  const ViewerOpenRequest& GetLastRequest() const { return lastRequest_; }
  bool IsAutoAdvancing() const { return autoAdvance_; }

 private:
  LRESULT OnOpenFiles(WPARAM, LPARAM request);
  void UpdateTitle();
  std::vector<std::string> files_;
  ViewerOpenRequest lastRequest_;
  std::string syncFolder_;
  bool autoAdvance_ = false;
};

class StandInBrowserFactory : public BrowserFactory {
 public:
  BrowserWindow* NewBrowser(const WindowParts& parts) override { return new StandInBrowser(parts); }
};

class StandInViewerFactory : public ViewerFactory {
 public:
  Viewer* NewViewer(const WindowParts& parts) override { return new StandInViewer(parts); }
};

// One of each, owned by the application.
struct StandIns {
  StandInFolderModel model;
  StandInBrowserFactory browsers;
  StandInViewerFactory viewers;
};

}  // namespace app
