#pragma once
// CAcquireFLControllerTwain: a scanner as the acquire wizard's device. It lists nothing and
// copies nothing: it tells the wizard that the device is a scanner, so the wizard goes through
// its scanner pages and the scanner connection, whose scans write and name the files.
#include "acquire/devices/acquire_fl_controller.h"

namespace acquire {

class TwainConnection;

class CAcquireFLControllerTwain : public CAcquireFLController {
 public:
  // The wizard's connection, not owned.
  CAcquireFLControllerTwain(IBrowser* browser, TwainConnection* connection);
  CAcquireFLControllerTwain(DataManager* hub, app::COptions* options, TwainConnection* connection);

  // The pages a scan has read and not yet placed; 0 outside a scan.
  int GetItemCount(bool all) override;
  bool IsItemFolder(int) override { return false; }
  bool IsItemShortcut(int) override { return false; }
  bool ItemExists(int) override { return false; }
  bool IsItemImage(int) override { return true; }
  bool GetItemDisplayName(int, std::string& text) override {
    text.clear();
    return true;
  }
  std::int64_t GetItemSize(int) override { return 0; }
  COLORREF GetItemTypeColor(int) override { return 0; }
  bool GetInfoTipText(int, std::string& text) override {
    text.clear();
    return false;
  }
  int GetItemIconIndex(int) override { return -1; }
  imaging::SharedDib* QueryItemThumbnail(int, bool) override { return nullptr; }

  std::string GetItemFileName(int) override { return {}; }
  std::string GetItemDevicePath(int) override { return {}; }
  void StartDeviceThumbnails() override {}
  void StopDeviceThumbnails() override {}
  bool DownloadItem(int, const std::string&, std::uint64_t, const DownloadProgress&,
                    int& error) override {
    error = 0;
    return false;
  }
  bool CanDeleteFromDevice() override { return false; }
  bool DeleteTakenItems(const std::vector<int>&) override { return false; }
  bool SelectsThroughDeviceDialog() override { return false; }
  bool RunDeviceDialog(QWidget*) override { return false; }
  bool IsScanner() override { return true; }

  TwainConnection* GetConnection() const { return connection_; }

 private:
  TwainConnection* connection_;
};

}  // namespace acquire
