// Posts to a fake dynamic-DNS service on 127.0.0.1 (Python's http.server behind a certificate
// openssl makes for the test): the form arrives whole under its path, a reply comes back,
// and a service that never answers, a reply of a megabyte, plain http and an untrusted
// certificate each end the post with a failure rather than a reply.
#include "share/dialogs/service_post.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/registry/reg_key.h"
#include "share/dialogs/photo_server_post.h"
#include "share/dialogs/service_requests.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace share_test {
namespace {

namespace fs = std::filesystem;
using namespace share;

constexpr const char* kFakeService = R"(import http.server, ssl, sys, time
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode()
        if self.path == '/silent':
            time.sleep(3600)
        if 'unreachable' in body:
            reply = 'result=1\nvalue=0\ntext=not found\n'
        elif self.path == '/getdomainlist.php':
            reply = 'START DNS;a.example;b.example;END DNS'
        elif self.path == '/huge':
            reply = 'result=0\nvalue=0\ntext=' + 'x' * (1 << 20)
        else:
            reply = 'result=0\nvalue=0\ntext=%s?%s|%s\n' % (
                self.path, body, self.headers.get('Content-Type'))
        data = reply.encode()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
if sys.argv[1] == 'tls':
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(sys.argv[4] + '.part', 'w') as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[4] + '.part', sys.argv[4])
server.serve_forever()
)";

class FakeService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(picora::test::MakeTempDir("fake-service"));
    cert_ = new std::string((*folder_ / "cert.pem").string());
    const std::string key = (*folder_ / "key.pem").string();
    ASSERT_EQ(QProcess::execute(
                  "openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              QString::fromStdString(key), "-out", QString::fromStdString(*cert_)}),
              0);
    std::ofstream(*folder_ / "service.py") << kFakeService;
    tlsPort_ = Launch(tls_, "tls", key);
    plainPort_ = Launch(plain_, "plain", key);
    setenv("no_proxy", "127.0.0.1", 1);
  }
  static void TearDownTestSuite() {
    for (QProcess** process : {&tls_, &plain_}) {
      if (*process == nullptr) continue;
      (*process)->kill();
      (*process)->waitForFinished(-1);
      delete *process;
      *process = nullptr;
    }
    fs::remove_all(*folder_);
    delete folder_;
    delete cert_;
  }
  static int Launch(QProcess*& process, const char* mode, const std::string& key) {
    const fs::path portFile = *folder_ / (std::string(mode) + ".port");
    process = new QProcess;
    process->start("python3", {QString::fromStdString((*folder_ / "service.py").string()), mode,
                               QString::fromStdString(*cert_), QString::fromStdString(key),
                               QString::fromStdString(portFile.string())});
    for (int i = 0; i < 12000 && !fs::exists(portFile); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int port = 0;
    std::ifstream(portFile) >> port;
    return port;
  }
  static std::string Url(int port, const char* scheme, const char* path) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
  }
  static ServicePostStatus Finish(ServicePost& post) {
    for (int i = 0; i < 12000 && !post.IsDone(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return post.Status();
  }
  static ServicePostOptions Trusted(int timeoutSeconds = 60) {
    return ServicePostOptions{timeoutSeconds, *cert_};
  }

  static fs::path* folder_;
  static std::string* cert_;
  static QProcess* tls_;
  static QProcess* plain_;
  static int tlsPort_;
  static int plainPort_;
};

fs::path* FakeService::folder_ = nullptr;
std::string* FakeService::cert_ = nullptr;
QProcess* FakeService::tls_ = nullptr;
QProcess* FakeService::plain_ = nullptr;
int FakeService::tlsPort_ = 0;
int FakeService::plainPort_ = 0;

TEST_F(FakeService, TheFormArrivesUnderItsPathAndTheReplyParses) {
  ASSERT_NE(tlsPort_, 0);
  const std::string host = "127.0.0.1:" + std::to_string(tlsPort_);
  const std::string form =
      *BuildServiceForm(ServiceRequest::kUpdateDns, {"site", "d.example", "p&w =1"});
  ServicePost post(ServiceUrl(host, ServiceRequest::kUpdateDns), form, Trusted());
  post.Start();
  ASSERT_EQ(Finish(post), ServicePostStatus::kReplied) << post.Error();
  ServiceReply reply;
  ASSERT_TRUE(ParseServiceReply(post.Reply(), reply));
  EXPECT_EQ(reply.resultCode, 0);
  EXPECT_EQ(reply.text,
            "/updatedns.php?kSiteName=site&kDomainName=d.example&kPassword=p%26w+%3D1"
            "|application/x-www-form-urlencoded");
}

TEST_F(FakeService, EveryFailureEndsWithoutAReply) {
  ASSERT_NE(tlsPort_, 0);
  ASSERT_NE(plainPort_, 0);
  struct Case {
    std::string url;
    ServicePostOptions options;
    ServicePostStatus status;
  };
  const Case cases[] = {
      {Url(tlsPort_, "https", "/huge"), Trusted(), ServicePostStatus::kFailed},
      {Url(tlsPort_, "https", "/silent"), Trusted(1), ServicePostStatus::kTimedOut},
      // A certificate of nobody the system trusts.
      {Url(tlsPort_, "https", "/testserver.php"), ServicePostOptions{60, ""},
       ServicePostStatus::kFailed},
      // The forms carry passwords: a service on plain http is never asked.
      {Url(plainPort_, "http", "/testserver.php"), Trusted(), ServicePostStatus::kFailed},
  };
  for (const Case& c : cases) {
    ServicePost post(c.url, "kURL=x", c.options);
    post.Start();
    EXPECT_EQ(Finish(post), c.status) << c.url;
    EXPECT_TRUE(post.Reply().empty()) << c.url;
    EXPECT_FALSE(post.Error().empty()) << c.url;
  }
}

TEST_F(FakeService, AbortEndsAPostTheServiceNeverAnswers) {
  ASSERT_NE(tlsPort_, 0);
  ServicePost post(Url(tlsPort_, "https", "/silent"), "", Trusted(3600));
  post.Start();
  post.Abort();
  EXPECT_EQ(Finish(post), ServicePostStatus::kAborted);
  EXPECT_TRUE(post.Reply().empty());
}

// The wait dialog as the account pages and the share wizard show it, headless.
TEST_F(FakeService, TheWaitDialogEndsWithTheReplyOrGivesUp) {
  ASSERT_NE(tlsPort_, 0);
  setenv("CURL_CA_BUNDLE", cert_->c_str(), 1);
  {
    CPhotoServerPostDlg post(nullptr);
    post.url = Url(tlsPort_, "https", "/sendpass.php");
    post.form = "kSiteName=a&kDomainName=b";
    EXPECT_EQ(post.DoModal(), ui::IDOK) << post.GetError();
    EXPECT_EQ(post.GetReply(),
              "result=0\nvalue=0\ntext=/sendpass.php?kSiteName=a&kDomainName=b"
              "|application/x-www-form-urlencoded\n");
  }
  {
    CPhotoServerPostDlg post(nullptr);
    post.url = Url(tlsPort_, "https", "/silent");
    post.RequestTimeoutSeconds = 1;
    EXPECT_EQ(post.DoModal(), ui::IDCANCEL);
    EXPECT_TRUE(post.GetReply().empty());
    EXPECT_FALSE(post.GetError().empty());
  }
  struct Case {
    const char* ipAddress;
    int result;
  };
  for (const Case c : {Case{"203.0.113.9", ui::IDOK}, Case{"unreachable.example", ui::IDCANCEL}}) {
    PhotoServerSettings settings;
    settings.dns.server = "127.0.0.1:" + std::to_string(tlsPort_);
    settings.server.ipAddress = c.ipAddress;
    CPhotoServerTestServer test(settings, nullptr);
    EXPECT_EQ(test.DoModal(), c.result) << c.ipAddress;
    if (c.result == ui::IDOK) {
      EXPECT_EQ(test.GetReply(),
                "result=0\nvalue=0\ntext=/testserver.php?kURL=http%3A%2F%2F203.0.113.9%3A8080%2F"
                "&kSearchStr=Picora+Share|application/x-www-form-urlencoded\n");
    }
  }
  unsetenv("CURL_CA_BUNDLE");
}

// The domain list: a missing service host or an unusable reply says so once; a reply that
// gave domains serves again without asking until it is forgotten.
TEST_F(FakeService, TheDomainListIsAskedOnceAndKept) {
  ASSERT_NE(tlsPort_, 0);
  setenv("CURL_CA_BUNDLE", cert_->c_str(), 1);
  std::vector<std::string> boxes;
  const auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& request) {
    boxes.push_back(request.text);
    return ui::IDOK;
  });
  ClearServiceDomainCache();
  auto saveServiceHost = [](const std::string& host) {
    PhotoServerSettings settings;
    settings.Load();
    settings.dns.server = host;
    ASSERT_TRUE(settings.Save());
  };
  std::vector<std::string> domains;
  saveServiceHost("");
  EXPECT_FALSE(GetServiceDomainList(domains, nullptr));
  saveServiceHost("127.0.0.1:" + std::to_string(tlsPort_));
  EXPECT_TRUE(GetServiceDomainList(domains, nullptr));
  EXPECT_EQ(domains, (std::vector<std::string>{"a.example", "b.example"}));
  // Nothing listens on port 1: only the kept reply can answer.
  saveServiceHost("127.0.0.1:1");
  domains.clear();
  EXPECT_TRUE(GetServiceDomainList(domains, nullptr));
  EXPECT_EQ(domains, (std::vector<std::string>{"a.example", "b.example"}));
  ClearServiceDomainCache();
  domains.clear();
  EXPECT_FALSE(GetServiceDomainList(domains, nullptr));
  EXPECT_TRUE(domains.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{"無法還原域名。", "無法還原域名。"}));
  ui::SetMessageBoxHook(previous);
  platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, kPhotoServerRootKey);
  unsetenv("CURL_CA_BUNDLE");
}

}  // namespace
}  // namespace share_test
