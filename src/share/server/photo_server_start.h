#pragma once
// Starting, stopping and restarting the photo web server with a wait dialog, the port test
// before a start, and the common step that applies the run options and saves. Everything
// runs on the user-interface thread; the dialog polls the server's state once a second.
#include <string>

#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace share {

class PhotoServerSettings;

// The modal wait: issues the request and polls until the wanted state, or ten seconds.
class CPhotoServerStartDlg : public ui::Dialog {
 public:
  enum Mode { kStart = 0, kRestart = 1, kStop = 2 };
  static constexpr UINT kTemplateId = 271;
  static constexpr UINT kRestartTextId = 4059;
  static constexpr UINT kStartTextId = 4060;
  static constexpr UINT kStopTextId = 4061;
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kTickMs = 1000;
  static constexpr int kTicks = 10;

  CPhotoServerStartDlg(int mode, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Closes only once the state is reached.
  void OnOK() override;
  // Escape and the close box close only after the ten seconds.
  void OnCancel() override;

  int GetCountdown() const { return countdown_; }
  int GetTargetState() const { return target_; }
  bool IsRestartPending() const { return restartPending_; }

 private:
  void OnTimer(UINT id);

  int mode_;
  int countdown_ = kTicks;
  bool restartPending_ = false;
  int target_ = 1;
};

// Monitor and log-on start as the settings say, then Save; the save's answer.
bool ApplyRunOptionsAndSave(PhotoServerSettings& settings);
// The port check, the run options and the start dialog, with their messages. Always 1.
int StartPhotoServerWithProgress(QWidget* parent);
int StopPhotoServerWithProgress(QWidget* parent);
int PromptRestartPhotoServer(QWidget* parent, bool onlyIfRunning);
// Offers to start a server that is not running; whether it runs afterwards.
bool EnsurePhotoServerRunning(QWidget* parent);
// StartPhotoServer with the settings' RunMonitor and AutoStart (loaded when none is given).
bool StartPhotoServerNow(const PhotoServerSettings* settings = nullptr);

// What the port test found.
enum class PortCheck {
  kUsable,   // free, or answered by this photo web server
  kTaken,    // another program listens there
  kRefused,  // the system keeps the port from this user (below 1024)
};
// A server that runs passes; else the port test for the settings' address and port.
PortCheck CheckPhotoServerPortFor(const PhotoServerSettings* settings = nullptr);
bool CheckPhotoServerPort(const PhotoServerSettings* settings = nullptr);
// `host` is the address to bind and to ask (empty: every interface, asked on loopback).
PortCheck TestPhotoServerPort(const std::string& host, unsigned port);
bool IsPhotoServerPortUsable(const std::string& host, unsigned port);
// A GET of http://host:port/ within `seconds`: true when it answered and its body holds
// `text`, which then goes to `reply`.
bool ProbePhotoServerReply(const std::string& host, unsigned port, int seconds,
                           const std::string& text, std::string& reply);

// The HTTP client library started once per process, and ended at the program's exit.
void EnsureWebRequests();
void EndWebRequests();

}  // namespace share
