#pragma once
// CInstanceChannel: one program per user. The first start takes the instance lock and
// listens on a per-user socket; a later start finds the lock taken, hands its command line
// (paths made absolute against its own working folder) to the first over the socket and
// ends. The first instance keeps what arrives during its own start-up until Release, then
// runs each command on the UI thread as if it had been given on its command line. Commands
// are refused while a long catalog operation runs.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/instance_socket.h"
#include "platform/wintypes.h"
#include "ui/hwnd.h"

namespace platform {
class NamedMutex;
}  // namespace platform

namespace app {

// Posted to the main window with a heap RemoteCommand as lParam.
inline constexpr UINT WM_REMOTE_COMMAND = 0x0400 + 100;

inline constexpr const char* kInstanceMutexName = "Picora70-Instance";
// The longest verb a command may carry.
inline constexpr std::size_t kMaxVerbLength = 27;

struct RemoteCommand {
  std::string text;   // "[verb(args)]"
  std::string token;  // the sender's start-up token, may be empty
};

class CPicoraApp;

class CInstanceChannel {
 public:
  CInstanceChannel();
  ~CInstanceChannel();
  CInstanceChannel(const CInstanceChannel&) = delete;
  CInstanceChannel& operator=(const CInstanceChannel&) = delete;

  enum class Side { kFirst, kSecond };
  // Decides the side. First: starts listening. Second: hands `args` over (resolved against
  // `workingFolder`) and waits for the first instance's answer (at most 5 s).
  Side Open(const std::vector<std::string>& args, const std::string& workingFolder);
  bool IsFirstInstance() const { return first_; }
  // How the hand-over of a second start went.
  HandOverResult GetHandOverResult() const { return handOver_; }

  // Start-up has finished: the commands that waited run now, oldest first; later ones are
  // posted to `mainWindow` as WM_REMOTE_COMMAND.
  void Release(HWND mainWindow);
  // Stops listening and drops what still waits (the program is ending: no window may be
  // built now); the instance lock is given up.
  void Close();

  void SetBusy(bool busy);
  bool IsBusy() const;

  // The application the commands act on, attached while it lives (null: commands that need
  // windows do nothing).
  void SetApplication(CPicoraApp* application) { application_ = application; }

  // Parses and runs one command on the UI thread; 1 when a "cmd-line" or "open" command ran.
  int DispatchCommand(const std::string& text, const std::string& token = {});
  int RunCommandLine(const std::string& arguments);
  int EditFile(const std::string& arguments);
  int OpenFiles(const std::string& verb, const std::string& arguments);

  // The command a second start hands over.
  static std::string FormatCommandLine(const std::vector<std::string>& args,
                                       const std::string& workingFolder);
  // The start-up token of this process's own start, or empty.
  static std::string StartupToken();

  // The commands waiting for Release, oldest first (tests).
  std::vector<std::string> PendingCommands() const;

 private:
  bool Accept(HandOver message);

  std::unique_ptr<platform::NamedMutex> mutex_;
  CPicoraApp* application_ = nullptr;  // used on the UI thread only
  bool first_ = false;
  bool busy_ = false;
  HandOverResult handOver_ = HandOverResult::kNoListener;
  InstanceListener listener_;
  mutable std::mutex lock_;  // guards ready_, mainWindow_ and pending_
  bool ready_ = false;
  bool closed_ = false;
  HWND mainWindow_ = nullptr;
  std::vector<RemoteCommand> pending_;
};

}  // namespace app
