#pragma once
// The photo web server's page of the Options dialog, offered only while the server is
// installed: the server's state (polled every 1.5 s) with its start and stop, the five
// settings dialogs of the server and whether the share wizard shows its welcome step. The
// page keeps a working copy of the server settings that the settings dialogs update as they
// save; the Options dialog's OK saves it again with the welcome-step choice.

#include "frames/options_page.h"
#include "share/server/settings/photo_server_settings.h"

namespace share {

class COptionsPhotoServerDlg : public COptionsPage {
 public:
  static constexpr UINT kPageId = 251;
  static constexpr UINT kTitleId = 1045;
  static constexpr UINT kStatusEdit = 3944, kStartStopButton = 3941, kConfigButton = 3943;
  static constexpr UINT kAccountButton = 4031, kSharesButton = 3946, kWelcomeCheck = 4058;
  static constexpr UINT kWebPageButton = 3947, kBlockButton = 3948;
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kTickMs = 1500;

  explicit COptionsPhotoServerDlg(DataManager* dataManager);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  const PhotoServerSettings& Settings() const { return settings_; }
  // -1 stop, 1 start, 0 none: what the start/stop button does now.
  int PendingAction() const { return pending_; }
  // The state shown and the button it gives (also on every timer tick).
  void RefreshState();
  // The last save's answer.
  bool Saved() const { return saved_; }

  void OnStartStop();
  void OnShares();
  void OnBlockList();
  void OnConfiguration();
  void OnWebPage();
  void OnAccount();

 private:
  void OnTimer(UINT id);
  void ShowSettings();

  DataManager* hub_;
  PhotoServerSettings settings_;
  int pending_ = 0;
  bool saved_ = true;
};

// Adds the page to the Options dialog, offered while the server is installed.
void RegisterPhotoServerOptionsPage();

}  // namespace share
