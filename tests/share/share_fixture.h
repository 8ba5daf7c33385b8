#pragma once
// What the sharing tests stand on: a catalog of the test's own with the hub over it, folders
// of real JPEG files catalogued in it, the photo web server's settings pointing at it and at
// the picora-share built beside the tests (on 127.0.0.1 and a free port), message boxes
// answered and recorded instead of shown, and no session bus (so no service manager: the
// server runs as a process). The server a test started is stopped when the test ends.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "platform/registry.h"
#include "share/server/photo_server_control.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/settings/server_state_file.h"
#include "share/server/share_helper.h"
#include "test_env.h"
#include "ui/message_box.h"

extern char** environ;

namespace share_test {

namespace fs = std::filesystem;

// A reply as the client saw it.
struct Reply {
  int status = 0;  // 0: no HTTP answer at all
  std::string head;
  std::string body;
};

// "HTTP/1.1 200 OK\r\n...\r\n\r\nbody" split.
inline Reply ParseReply(const std::string& raw) {
  Reply reply;
  const std::size_t end = raw.find("\r\n\r\n");
  reply.head = raw.substr(0, end);
  if (end != std::string::npos) reply.body = raw.substr(end + 4);
  if (raw.rfind("HTTP/", 0) == 0) {
    const std::size_t space = raw.find(' ');
    if (space != std::string::npos) reply.status = std::atoi(raw.c_str() + space + 1);
  }
  return reply;
}

// A port nobody listens on now.
inline unsigned FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A connection to 127.0.0.1:port from `source` (another loopback address stands for another
// computer); -1 when it cannot be made.
inline int Connect(unsigned port, const char* source = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (source) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(std::uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends until it closes the connection (or 60 s of silence).
inline std::string ReadAll(int fd) {
  std::string out;
  char buffer[16384];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, std::size_t(n));
  }
  return out;
}

// The bytes sent as they are on a connection of their own; the server's whole answer.
inline Reply RawRequest(unsigned port, const std::string& bytes) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may refuse before all of it arrived
    sent += std::size_t(n);
  }
  ::shutdown(fd, SHUT_WR);
  const Reply reply = ParseReply(ReadAll(fd));
  ::close(fd);
  return reply;
}

// A program the test starts, with its input and output as pipes. Started with posix_spawn,
// not QProcess: QProcess's start runs the child on this process's memory until it execs,
// which the thread checker takes for this process's own writes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv, const std::string& folder = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Child() {
    CloseInput();
    if (pid_ > 0 && Running()) ::kill(pid_, SIGTERM);
    Wait();
    if (output_ >= 0) ::close(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // Up to a minute for one line of output; empty at its end.
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos) {
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0 || ::read(output_, &c, 1) != 1) break;
      line += c;
    }
    return line;
  }
  // Everything it writes until it closes its output (or a minute of silence).
  std::string ReadAll() { return ReadAllFrom(output_); }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  bool Running() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    exited_ = true;
    status_ = status;
    return false;
  }
  void Terminate() {
    if (Running()) ::kill(pid_, SIGTERM);
  }
  // The exit code once it ended; -1 when it did not exit normally.
  int Wait() {
    if (pid_ > 0 && !exited_) {
      ::waitpid(pid_, &status_, 0);
      exited_ = true;
    }
    return pid_ > 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  static std::string ReadAllFrom(int fd) { return share_test::ReadAll(fd); }
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

// curl with `arguments` (-s -i added): its view of the reply.
inline Reply Curl(const QStringList& arguments) {
  std::vector<std::string> argv = {"curl", "-s", "-i", "--noproxy", "*", "--max-time", "60"};
  for (const QString& a : arguments) argv.push_back(a.toStdString());
  Child curl(argv);
  const std::string out = curl.ReadAll();
  curl.Wait();
  return ParseReply(out);
}

// Every value below `path` as "key\name=type:bytes" lines, sub-keys in name order.
inline std::string Dump(const std::string& path) {
  HKEY key = nullptr;
  if (platform::RegOpenKey(platform::HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS)
    return "<missing>";
  std::string dump;
  for (DWORD i = 0;; ++i) {
    char name[512];
    BYTE data[4096];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    if (platform::RegEnumValue(key, i, name, &nameSize, &type, data, &dataSize) != ERROR_SUCCESS)
      break;
    dump += path + "\\" + std::string(name, nameSize) + "=" + std::to_string(type) + ":" +
            std::string(reinterpret_cast<const char*>(data), dataSize) + "\n";
  }
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name;
    if (platform::RegEnumKeyEx(key, i, name, &nameSize) != ERROR_SUCCESS) break;
    dump += Dump(path + "\\" + std::string(name, nameSize));
  }
  platform::RegCloseKey(key);
  return dump;
}

inline std::string SettingsPath(const char* below = nullptr) {
  std::string path =
      std::string(share::kPhotoServerRootKey) + "\\" + share::kPhotoServerSettingsKey;
  return below ? path + "\\" + below : path;
}

class ShareFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool ready = [] {
      foundation::ThreadLib::Init();
      FileTypeRegistry::InstallServices();
      CCategoryManager::InstallServices();
      CFolderTree::InstallServices();
      return true;
    }();
    (void)ready;
    FolderFactory::Init();
  }
  static void TearDownTestSuite() { FolderFactory::Exit(); }

  void SetUp() override {
    picora::test::TempRoot();
    // No session bus: the server is no service here, and no desktop service is reached.
    noBus_ = std::make_unique<picora::test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", "");
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
    ForgetServerSettings();
    OpenCatalog();
    port = FreePort();
  }

  void TearDown() override {
    StopServer();
    PhotoServerSlot() = nullptr;
    CloseCatalog();
    ForgetServerSettings();
    platform::SetRegistryRootWritable(platform::HKEY_LOCAL_MACHINE, true);
    ui::SetMessageBoxHook(previousBox_);
    noBus_.reset();
  }

  static void ForgetServerSettings() {
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, share::kPhotoServerRootKey);
  }

  void OpenCatalog() {
    ASSERT_EQ(catalog::DBClientStartup(&handlers_), 1);
    catalogOpen_ = true;
    catalogFolder = picora::test::MakeTempDir("share-catalog").string() + "/";
    catalog::CLocalDatabase db(catalogFolder);
    ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
  }

  void CloseCatalog() {
    hub.reset();
    if (!catalogOpen_) return;
    catalog::DBClientStop();
    catalog::DBClientShutdown();
    FolderFactory::ForgetCatalogIds();
    catalogOpen_ = false;
  }

  // `count` small JPEG files (each of its own colour) in a new folder.
  static fs::path MakePictures(const std::string& hint, int count) {
    const fs::path folder = picora::test::MakeTempDir(hint);
    for (int i = 0; i < count; ++i) {
      QImage image(64, 48, QImage::Format_RGB32);
      image.fill(qRgb(20 * i % 256, 255 - 10 * i % 256, 90));
      const fs::path file = folder / ("picture-" + std::to_string(i) + ".jpg");
      EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG"));
    }
    return folder;
  }

  // Shares the folder (with a password when one is given) and catalogues every file in it;
  // the share's id.
  std::int64_t ShareFolder(const fs::path& folder, const std::string& password = {}) {
    share::CShareHelper helper(hub.get());
    catalog::CDBShareDefinitionRec record;
    share::CShareHelper::InitFolderShare(record, folder.string());
    if (!password.empty()) record.newPassword = password;
    if (!helper.ShareFolder(record, folder.string())) return 0;
    std::int64_t folderId = 0, shareId = 0;
    if (!helper.GetFolderShareInfo(folder.string(), folderId, shareId)) return 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::int64_t assetId = 0;
      if (!hub->GetDatabase()->AddAsset(entry.path().filename().string(), folderId, assetId, 2))
        return 0;
      assetIds[entry.path().filename().string()] = assetId;
    }
    return shareId;
  }

  // The settings a test's server runs with.
  share::PhotoServerSettings Settings() const {
    share::PhotoServerSettings settings;
    settings.Load();
    settings.paths.dbPath = catalogFolder;
    settings.paths.svcPath = (picora::test::ExecutableDir() / "picora-share").string();
    settings.server.ipAddress = "127.0.0.1";
    settings.server.port = port;
    settings.server.connectionTimeoutSec = 10;
    settings.server.runMonitor = false;
    settings.server.autoStart = false;
    return settings;
  }

  void SaveSettings() {
    share::PhotoServerSettings settings = Settings();
    ASSERT_TRUE(settings.Save());
  }

  // Starts the server as the program does (no dialog) and waits until it answers.
  void StartServer() {
    SaveSettings();
    ASSERT_TRUE(share::StartPhotoServer(false, false));
    ASSERT_TRUE(WaitForState(share::kServerRunning));
  }

  // Up to a minute for the server's state to become `state`.
  static bool WaitForState(int state) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (share::GetPhotoServerState() == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void StopServer() {
    if (share::ReadServerState().held) {
      share::StopPhotoServerApp();
      WaitForState(share::kServerStopped);
    }
  }

  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port) + target;
  }

  std::string catalogFolder;
  std::unique_ptr<DataManager> hub;
  std::map<std::string, std::int64_t> assetIds;  // by file name
  unsigned port = 0;
  std::vector<std::string> boxes;
  int answer = ui::IDOK;

 private:
  CDBNotificationHandlers handlers_;
  bool catalogOpen_ = false;
  ui::MessageBoxHook previousBox_;
  std::unique_ptr<picora::test::ScopedEnv> noBus_;
};

}  // namespace share_test
