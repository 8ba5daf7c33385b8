#include "app/instance_channel.h"

#include <cstdlib>

#include "app/app_messages.h"
#include "app/app_paths.h"
#include "app/command_line.h"
#include "app/picora_app.h"
#include "platform/last_error.h"
#include "platform/named_sync.h"
#include "platform/test_hooks.h"
#include "platform/text_case.h"
#include "platform/trace.h"
#include "ui/frame/frame_wnd.h"
#include "ui/window.h"

namespace app {

CInstanceChannel::CInstanceChannel() = default;

CInstanceChannel::~CInstanceChannel() {
  Close();
}

std::string CInstanceChannel::StartupToken() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

std::string CInstanceChannel::FormatCommandLine(const std::vector<std::string>& args,
                                                const std::string& workingFolder) {
  return "[cmd-line(" + EncodeArguments(AbsoluteArguments(args, workingFolder)) + ")]";
}

CInstanceChannel::Side CInstanceChannel::Open(const std::vector<std::string>& args,
                                              const std::string& workingFolder) {
  HandOver message;
  message.token = StartupToken();
  message.command = FormatCommandLine(args, workingFolder);
  // An instance killed a moment ago can still hold the lock while it goes, its listener closing
  // under a connection or already gone: once the hand-over finds no listener, the lock is
  // looked at again, so that this start runs instead of ending with nothing done.
  for (int look = 0; look < 3; ++look) {
    mutex_.reset();  // our own hold from the first look would keep the lock taken
    mutex_ = platform::NamedMutex::Create(kInstanceMutexName);
    first_ = mutex_ && platform::GetLastError() != ERROR_ALREADY_EXISTS;
    if (first_) {
      listener_.Start(
          InstanceSocketPath(), [this](HandOver message) { return Accept(std::move(message)); },
          platform::testhooks::SilentChannel());
      return Side::kFirst;
    }
    handOver_ =
        SendHandOver(InstanceSocketPath(), message, platform::testhooks::HandOverTimeoutMs());
    if (handOver_ != HandOverResult::kNoListener) break;
  }
  return Side::kSecond;
}

bool CInstanceChannel::Accept(HandOver message) {
  platform::testhooks::Log("channel received " + message.command);
  std::lock_guard<std::mutex> guard(lock_);
  if (closed_) return false;
  auto command = std::make_unique<RemoteCommand>(
      RemoteCommand{std::move(message.command), std::move(message.token)});
  if (!ready_) {
    pending_.push_back(std::move(*command));
    return true;
  }
  return mainWindow_ && ui::PostOwned(mainWindow_, WM_REMOTE_COMMAND, 0, std::move(command));
}

void CInstanceChannel::Release(HWND mainWindow) {
  std::vector<RemoteCommand> waiting;
  {
    // From here on the listener posts; what came before runs now, in its order, before any
    // posted command is handled.
    std::lock_guard<std::mutex> guard(lock_);
    ready_ = true;
    mainWindow_ = mainWindow;
    waiting.swap(pending_);
  }
  for (const auto& command : waiting) DispatchCommand(command.text, command.token);
}

void CInstanceChannel::Close() {
  listener_.Stop();
  std::vector<RemoteCommand> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    mainWindow_ = nullptr;
    dropped.swap(pending_);
  }
  // The program is ending: building windows now would only lose them.
  for (const auto& command : dropped)
    platform::DebugTrace("instance channel: dropped at exit: %s\n", command.text.c_str());
  mutex_.reset();
}

void CInstanceChannel::SetBusy(bool busy) {
  std::lock_guard<std::mutex> guard(lock_);
  busy_ = busy;
}

bool CInstanceChannel::IsBusy() const {
  std::lock_guard<std::mutex> guard(lock_);
  return busy_;
}

std::vector<std::string> CInstanceChannel::PendingCommands() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> texts;
  for (const auto& command : pending_) texts.push_back(command.text);
  return texts;
}

namespace {

// Lets the windows a command raises use the sender's activation token.
class TokenScope {
 public:
  explicit TokenScope(const std::string& token) : set_(!token.empty()) {
    if (set_) setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
  }
  ~TokenScope() {
    if (set_) unsetenv("XDG_ACTIVATION_TOKEN");
  }
  TokenScope(const TokenScope&) = delete;
  TokenScope& operator=(const TokenScope&) = delete;

 private:
  bool set_;
};

}  // namespace

int CInstanceChannel::DispatchCommand(const std::string& text, const std::string& token) {
  platform::testhooks::Log("dispatch " + text);
  if (IsBusy()) {
    ShowMessage(kStringBusy);
    return 0;
  }
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return 0;
  const std::size_t paren = text.find('(', open + 1);
  const std::size_t close = text.rfind(')');
  if (paren == std::string::npos || close == std::string::npos || close < paren) return 0;
  const std::string verb = text.substr(open + 1, paren - open - 1);
  if (verb.size() > kMaxVerbLength) return 0;
  const std::string arguments = text.substr(paren + 1, close - paren - 1);

  TokenScope scope(token);
  if (platform::EqualsNoCase(verb, "cmd-line")) return RunCommandLine(arguments);
  if (platform::EqualsNoCase(verb, "edit")) return EditFile(arguments);
  if (verb.compare(0, 4, "open") == 0) return OpenFiles(verb, arguments);
  return 0;
}

int CInstanceChannel::RunCommandLine(const std::string& arguments) {
  const auto args = DecodeArguments(arguments);
  if (!args) return 0;  // not an argument list: ignored
  // A second start's paths are absolute already; the folder only serves a relative one.
  if (application_) CCommandLine(*application_, application_->GetWorkingFolder()).Process(*args);
  return 1;
}

int CInstanceChannel::EditFile(const std::string&) {
  return 0;
}

int CInstanceChannel::OpenFiles(const std::string& verb, const std::string& arguments) {
  // Double-quoted names separated by blanks; a missing closing quote or an empty name ends
  // the list.
  std::vector<std::string> files;
  std::size_t i = 0;
  for (;;) {
    while (i < arguments.size() && arguments[i] == ' ') ++i;
    if (i >= arguments.size() || arguments[i] != '"') break;
    const std::size_t end = arguments.find('"', i + 1);
    if (end == std::string::npos || end == i + 1) break;
    files.push_back(arguments.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  if (files.empty()) return 0;
  if (!application_) return 0;
  ViewerWindow* viewer = application_->GetOrCreateViewer(false);
  if (!viewer) return 0;
  int startupMode = 0, viewAll = 0;
  if (COptions* options = viewer->GetOptions()) {
    auto handle = options->GetViewerOptions();
    auto access = handle.Access();
    startupMode = access->startupMode;
    viewAll = access->viewAll;
  }
  const auto has = [&verb](const char* option) { return verb.find(option) != std::string::npos; };
  ViewerOpenRequest request;
  request.files = std::move(files);
  request.addToList = has("-noadd") ? 0 : (has("-add") || startupMode == 2) ? 1 : 0;
  request.options = !has("-noviewall") && (has("-viewall") || viewAll) ? 3 : 2;
  viewer->GetFrameWnd()->SendMessage(WM_VIEWER_OPEN_FILES, 0, LPARAM(&request));
  ActivateWindow(viewer->GetFrameWnd());
  return 1;
}

}  // namespace app
