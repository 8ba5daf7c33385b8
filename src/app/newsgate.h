#pragma once
// The news and update client: the calls the program makes of its maker's online news and
// update service, over a layer of our own. There is no such service to reach from here, so
// every connection answers that none is available, and the update calls never download or
// install anything: updates of this program and of this layer come with the system's
// packages.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/wintypes.h"

class QWidget;

namespace foundation {
class ProgressReporter;
}

namespace app {

// Flags a standard connection returns.
inline constexpr DWORD kNewsUpdateAvailable = 0x20;
inline constexpr DWORD kNewsUpgradeAvailable = 0x40;
inline constexpr DWORD kNewsClientUpdateAvailable = 0x80;

// Connection kinds and the modes the program's callers use.
inline constexpr int kNewsStandardConnection = 0;
inline constexpr int kNewsUpdateCheck = 3;
inline constexpr int kNewsModeQuiet = 11;
inline constexpr int kNewsModeQuery = 12;

// What the client knows of the product it serves.
class IAppInfo {
 public:
  virtual ~IAppInfo() = default;
  virtual std::string GetProductName() const = 0;
  virtual std::string GetVersionText() const = 0;
};

// Whether the computer is connected to the internet, as the system's network information
// tells; false when the system cannot tell.
bool IsConnectedToInternet();

class CNewsgateBase {
 public:
  CNewsgateBase(IAppInfo* info, const char* server, const char* channel, std::string dataFolder);
  virtual ~CNewsgateBase();
  CNewsgateBase(const CNewsgateBase&) = delete;
  CNewsgateBase& operator=(const CNewsgateBase&) = delete;

  int GetLastStatus() const { return lastStatus_; }
  void SetLastStatus(int status) { lastStatus_ = status; }
  const std::string& GetDataFolder() const { return dataFolder_; }

  // One connection of `kind` and `mode` sending `text`; the service's answer replaces
  // `text`. 1 with `success` set when the service answered; here 0, `success` 0, `flags` 0
  // and `text` saying that no service is available.
  int StandardConnection(foundation::ProgressReporter* progress, int kind, int mode,
                         std::string& text, int* result, DWORD* flags, int* success, int prompt,
                         int connected);

  // The embedded browser's calls after a successful connection: there never is one here.
  bool SendFocusMsgToBrowser2();
  bool BrowseToURL(const std::string& url);
  bool ShowPopupBrowser2(QWidget* owner, const std::string& url);

  // The client's operations a product overrides; the sixth asks for the text of a
  // connection.
  virtual int OnConnecting(int kind);
  virtual int OnConnected(int kind);
  virtual int OnDisconnected();
  virtual int OnStatusText(const std::string& text);
  virtual int OnProgress(int position, int total);
  virtual int QueryConnectionText(QWidget* owner, std::string& text);

  // The number of connections tried, for the tests.
  int GetConnectionCount() const { return connections_; }

 protected:
  IAppInfo* info_;
  std::string dataFolder_;

 private:
  int lastStatus_ = -1;
  int connections_ = 0;
};

class CNewsgate : public CNewsgateBase {
 public:
  using HelpCallback = std::function<void(QWidget*, int, std::uintptr_t)>;
  using CNewsgateBase::CNewsgateBase;

  void SetHelpCallback(HelpCallback callback) { help_ = std::move(callback); }
  const HelpCallback& GetHelpCallback() const { return help_; }
  bool GetHasConnected() const { return hasConnected_; }
  void SetHasConnected(bool connected) { hasConnected_ = connected; }

  // Would replace the client with a newer one from the service. Code from the network is
  // never installed: this answers false and says where updates come from.
  bool UpdateNewsgate(QWidget* owner);

 private:
  HelpCallback help_;
  bool hasConnected_ = false;
};

class CCheckForUpdates {
 public:
  CCheckForUpdates() = default;
  // Asks the service whether the program has updates: here 0 (no service), `text` saying so.
  int CheckForUpdates(foundation::ProgressReporter* progress, CNewsgate* client, std::string& text,
                      int mode);
};

}  // namespace app
