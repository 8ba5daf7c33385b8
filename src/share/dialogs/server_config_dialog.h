#pragma once
// How the photo web server listens and runs: the address and port, the connection time-out,
// the log folder and the three run options. The caller fills the members from the settings
// and stores them after OK; OK refuses a port that another program holds.
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace share {

class COptionsPhotoServerWebserverDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 252;
  static constexpr UINT kAddressList = 4033, kPortEdit = 3925, kTimeoutEdit = 3921;
  static constexpr UINT kLogCheck = 3918, kLogPathEdit = 3924, kBrowseButton = 3923;
  static constexpr UINT kRunOnExitCheck = 3479, kRunMonitorCheck = 3728, kAutoStartCheck = 3729;
  // Shown while the chosen address lets other computers reach the server.
  static constexpr UINT kNetworkNote = 4034;

  // `localAddresses`: the machine's IPv4 addresses (GetLocalAddresses when left out).
  explicit COptionsPhotoServerWebserverDlg(QWidget* parent);
  COptionsPhotoServerWebserverDlg(QWidget* parent, std::vector<std::string> localAddresses);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

  std::string address;  // empty: every address
  int port = 8080;
  int timeoutSec = 30;
  bool logEnabled = false;
  std::string logPath;
  bool runOnExit = true, runMonitor = true, autoStart = true;
  // Passed through: no control shows them.
  bool useLogMaxSize = false;
  DWORD logMaxSizeMB = 50;

  void OnLogCheck();
  void OnAddressChange();
  void OnRunOnExitCheck();
  void OnBrowse();

 private:
  void UpdateEnables();

  std::vector<std::string> choices_;
  int choice_ = 0;
};

}  // namespace share
