/*
 * Starts, stops and restarts the photo web server behind a modal wait dialog, and tests its port
 * beforehand. A flow loads the settings, applies the run options, may check the port, then runs
 * the dialog, which issues the request and polls the state on a timer until the target is reached
 * or the ticks run out. The port test binds and listens for a moment; if the port is occupied, an
 * HTTP request finds out whether this server is the one answering. The libcurl start-up that those
 * requests need is a process-wide flag under a mutex.
 */
#include "share/server/photo_server_start.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/util/format_helpers.h"
#include "resources/strings.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_control.h"
#include "share/server/settings/photo_server_settings.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr UINT kStringCannotStart = 10071;
constexpr UINT kStringRestartNow = 10069;
constexpr UINT kStringStartNow = 10117;
constexpr UINT kStringCannotStop = 10116;
constexpr UINT kStringPortTaken = 10407;
constexpr UINT kStringPortPrivileged = 26193;
// The text every page of the photo web server carries.
constexpr const char* kServerSignature = "Picora Share";
constexpr int kProbeSeconds = 2;
// A reply is the server's page; more than this is not read.
constexpr std::size_t kMaxReplyBytes = 64 * 1024;

// All three texts start hidden; OnInitDialog shows the one that fits the mode.
ui::DialogTemplate StartDlgTemplate() {
  using namespace ui::tpl;
  using D = CPhotoServerStartDlg;
  return Template(D::kTemplateId, "Picora 分享")
      .Row(Label("請稍候 Picora 正在啟動...", D::kRestartTextId).Hidden().Chars(40))
      .Row(Label("Please wait while Picora Share starts...", D::kStartTextId).Hidden().Chars(40))
      .Row(Label("Please wait while Picora Share stops...", D::kStopTextId).Hidden().Chars(40))
      .MinWidth(40);
}

// Read and changed with WebRequestsLock held.
bool& WebRequestsStarted() {
  static bool started = false;
  return started;
}

std::mutex& WebRequestsLock() {
  static std::mutex lock;
  return lock;
}

PhotoServerSettings Loaded() {
  PhotoServerSettings settings;
  LoadPhotoServerSettings(settings);
  return settings;
}

int RunStartDialog(int mode, QWidget* parent) {
  CPhotoServerStartDlg dialog(mode, parent);
  return dialog.DoModal();
}

size_t CollectReply(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  // Returning fewer bytes than were offered makes libcurl fail the transfer, so the probe answers
  // false for a longer page. A body of exactly 65536 bytes still fits.
  if (reply->size() + bytes > kMaxReplyBytes) return 0;  // ends the transfer
  reply->append(data, bytes);
  return bytes;
}

// "host" as a URL writes it: an IPv6 literal in brackets.
std::string UrlHost(const std::string& host) {
  // An empty host means every interface when binding, which is no address to ask, so loopback
  // stands in. "::1" becomes "[::1]", since its colons would otherwise run into the port.
  if (host.empty()) return "127.0.0.1";
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

// ---------------------------------------------------------------- the wait dialog

CPhotoServerStartDlg::CPhotoServerStartDlg(int mode, QWidget* parent)
    : ui::Dialog(StartDlgTemplate(), parent), mode_(mode) {}

const ui::MessageMap& CPhotoServerStartDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CPhotoServerStartDlg>(ui::Dialog::BaseMap())
                              .Timer(&CPhotoServerStartDlg::OnTimer);
  return map;
}

bool CPhotoServerStartDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  countdown_ = kTicks;
  restartPending_ = false;
  target_ = kServerRunning;
  switch (mode_) {
    case kStart:
      // Already there: the dialog ends before any request is made or timer set.
      if (GetPhotoServerState() == kServerRunning) {
        EndDialog(ui::IDOK);
        return true;
      }
      ShowDlgItem(kStartTextId);
      StartPhotoServerNow();
      break;
    case kRestart:
      ShowDlgItem(kRestartTextId);
      // A restart begins as a stop. OnTimer sees the server stopped, issues the start and moves
      // the target to running.
      restartPending_ = true;
      target_ = kServerStopped;
      StopPhotoServer();
      break;
    default:
      target_ = kServerStopped;
      if (GetPhotoServerState() == kServerStopped) {
        EndDialog(ui::IDOK);
        return true;
      }
      ShowDlgItem(kStopTextId);
      StopPhotoServer();
      break;
  }
  // The request's own answer was not used: the polled state decides. The first look comes one
  // tick, a second, from now.
  SetTimer(kTimerId, kTickMs);
  return true;
}

void CPhotoServerStartDlg::OnTimer(UINT id) {
  if (id != kTimerId) return;
  // The state is compared before the countdown, so a server that gets there on the last tick still
  // counts as success.
  if (GetPhotoServerState() == target_) {
    // Example: the server is down at the third tick. Two ticks were counted, eight remain, and the
    // start is issued now; if it never runs, the wait ends at the eleventh tick.
    if (restartPending_) {
      // One budget covers both halves of a restart: this tick is not counted.
      StartPhotoServerNow();
      restartPending_ = false;
      target_ = kServerRunning;
      return;
    }
    KillTimer(kTimerId);
    EndDialog(ui::IDOK);
    return;
  }
  if (--countdown_ <= 0) {
    KillTimer(kTimerId);
    EndDialog(ui::IDCANCEL);
  }
}

void CPhotoServerStartDlg::OnOK() {
  if (GetPhotoServerState() == target_) EndDialog(ui::IDOK);
}

void CPhotoServerStartDlg::OnCancel() {
  if (countdown_ <= 0) EndDialog(ui::IDCANCEL);
}

// ---------------------------------------------------------------- the flows

bool ApplyRunOptionsAndSave(PhotoServerSettings& settings) {
  // The monitor is stopped whether or not the server runs, but started here only beside a running
  // server. Otherwise StartPhotoServer brings it up together with the server.
  if (!settings.server.runMonitor) StopPhotoServerMonitor();
  SetPhotoServerAutoStart(settings.server.autoStart);
  if (IsPhotoServerRunning() && settings.server.runMonitor) StartPhotoServerMonitor();
  return settings.Save();
}

int StartPhotoServerWithProgress(QWidget* parent) {
  PhotoServerSettings settings = Loaded();
  // Applied and saved before the port check, so the run options hold even when the port turns out
  // unusable and no start follows.
  ApplyRunOptionsAndSave(settings);
  switch (CheckPhotoServerPortFor(&settings)) {
    case PortCheck::kUsable:
      break;
    case PortCheck::kRefused: {
      // Not "in use": the system keeps the port from ordinary users, which says what to do.
      const std::string text =
          foundation::FormatResString(kStringPortPrivileged, unsigned(settings.server.port));
      ui::MessageBox(parent, text, {}, ui::MB_OK);
      return 1;
    }
    case PortCheck::kTaken:
      ui::MessageBox(parent, kStringPortTaken, 0, ui::MB_OK);
      return 1;
  }
  if (RunStartDialog(CPhotoServerStartDlg::kStart, parent) != ui::IDOK)
    ui::MessageBox(parent, kStringCannotStart, 0, ui::MB_OK);
  return 1;
}

int StopPhotoServerWithProgress(QWidget* parent) {
  Loaded();
  if (RunStartDialog(CPhotoServerStartDlg::kStop, parent) != ui::IDOK)
    ui::MessageBox(parent, kStringCannotStop, 0, ui::MB_OK);
  return 1;
}

int PromptRestartPhotoServer(QWidget* parent, bool onlyIfRunning) {
  // Read once, before the question, and used again for the choice after it, so the action matches
  // the state the question was based on.
  const int state = GetPhotoServerState();
  UINT question = kStringStartNow;
  if (onlyIfRunning) {
    if (state != kServerRunning) return 1;
    question = kStringRestartNow;
  } else if (state == kServerRunning) {
    question = kStringRestartNow;
  }
  if (ui::MessageBox(parent, question, 0, ui::MB_YESNO) != ui::IDYES) return 1;
  // A server that is starting or in an unknown state may already be there, so it is stopped first
  // although the question spoke of a start. A stopped or stopping one is simply started.
  const bool restart = onlyIfRunning || state == kServerRunning || state == kServerStarting ||
                       state == kServerUnknown;
  PhotoServerSettings settings = Loaded();
  ApplyRunOptionsAndSave(settings);
  if (RunStartDialog(restart ? CPhotoServerStartDlg::kRestart : CPhotoServerStartDlg::kStart,
                     parent) != ui::IDOK)
    ui::MessageBox(parent, kStringCannotStart, 0, ui::MB_OK);
  return 1;
}

bool EnsurePhotoServerRunning(QWidget* parent) {
  if (GetPhotoServerState() != kServerRunning &&
      ui::MessageBox(parent, kStringStartNow, 0, ui::MB_YESNO) == ui::IDYES)
    StartPhotoServerWithProgress(parent);
  // Asked afresh, because StartPhotoServerWithProgress returns 1 whether or not the start worked.
  return IsPhotoServerRunning();
}

bool StartPhotoServerNow(const PhotoServerSettings* settings) {
  // With settings given, an unused default object is made here and nothing is loaded. The
  // reference below then picks the caller's object, so unsaved values can be used.
  const PhotoServerSettings own = settings ? PhotoServerSettings{} : Loaded();
  const PhotoServerSettings& used = settings ? *settings : own;
  return StartPhotoServer(used.server.runMonitor, used.server.autoStart);
}

// ---------------------------------------------------------------- the port

PortCheck CheckPhotoServerPortFor(const PhotoServerSettings* settings) {
  // A running server occupies its own port, so binding to it would fail. It passes without a test.
  if (IsPhotoServerRunning()) return PortCheck::kUsable;
  const PhotoServerSettings own = settings ? PhotoServerSettings{} : Loaded();
  const PhotoServerSettings& used = settings ? *settings : own;
  return TestPhotoServerPort(used.server.ipAddress, used.server.port);
}

bool CheckPhotoServerPort(const PhotoServerSettings* settings) {
  return CheckPhotoServerPortFor(settings) == PortCheck::kUsable;
}

PortCheck TestPhotoServerPort(const std::string& host, unsigned port) {
  EnsureWebRequests();
  sockaddr_storage address{};
  socklen_t length = 0;
  // inet_pton writes straight into the zeroed storage; family and port are filled in once the form
  // of the address is known. Names are not resolved: "localhost" is neither an IPv4 nor an IPv6
  // literal and ends as kTaken.
  if (host.empty() ||
      inet_pton(AF_INET, host.c_str(), &reinterpret_cast<sockaddr_in&>(address).sin_addr) == 1) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    if (host.empty()) v4.sin_addr.s_addr = htonl(INADDR_ANY);
    v4.sin_port = htons(std::uint16_t(port));
    length = sizeof v4;
  } else {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) != 1) return PortCheck::kTaken;
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(std::uint16_t(port));
    length = sizeof v6;
  }
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Failing to get a socket, for instance where IPv6 is switched off, says nothing about the port.
  if (fd < 0) return PortCheck::kUsable;  // the start decides
  // As the server binds: a port left with closed connections (TIME_WAIT) is free to it.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  // Kept at once, since the close below may overwrite errno.
  const int bindError = errno;
  // Binding alone proves too little: with SO_REUSEADDR, Linux lets two sockets bind one port while
  // neither listens, and the clash shows at listen.
  const bool listening = bound && ::listen(fd, SOMAXCONN) == 0;
  ::close(fd);
  if (listening) return PortCheck::kUsable;
  // Example: port 80 for an ordinary user. Nobody need be listening there, so no request is sent.
  if (!bound && bindError == EACCES) return PortCheck::kRefused;
  std::string reply;
  // The port is occupied. If the signature is in the reply, the server is up though its state did
  // not say so, and the port counts as usable. This can block for two seconds.
  return ProbePhotoServerReply(host, port, kProbeSeconds, kServerSignature, reply)
             ? PortCheck::kUsable
             : PortCheck::kTaken;
}

bool IsPhotoServerPortUsable(const std::string& host, unsigned port) {
  return TestPhotoServerPort(host, port) == PortCheck::kUsable;
}

// `reply` is written on success alone; after a false answer the caller's string is as it was.
bool ProbePhotoServerReply(const std::string& host, unsigned port, int seconds,
                           const std::string& text, std::string& reply) {
  EnsureWebRequests();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  const std::string url = "http://" + UrlHost(host) + ":" + std::to_string(port) + "/";
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  // The server is asked directly: a proxy of the user's would answer for it.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Keeps libcurl from using signals for its timeouts, which would reach the whole process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Covers the whole transfer, connecting included. Zero would mean no limit to libcurl, so
  // `seconds` should be at least 1.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(seconds));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectReply);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // The HTTP status plays no part: an error page that carries the text counts as an answer too.
  if (code != CURLE_OK || body.find(text) == std::string::npos) return false;
  reply = body;
  return true;
}

void EnsureWebRequests() {
  std::lock_guard lock(WebRequestsLock());
  // The flag is set after a successful start only, so a failed one is tried again at the next
  // call.
  if (!WebRequestsStarted() && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
    WebRequestsStarted() = true;
}

// Pairs one cleanup with one successful start; a second call does nothing, and EnsureWebRequests
// may start the library again. The lock does not cover transfers, so none may be under way here.
void EndWebRequests() {
  std::lock_guard lock(WebRequestsLock());
  if (!WebRequestsStarted()) return;
  curl_global_cleanup();
  WebRequestsStarted() = false;
}

}  // namespace share
