// Posts to the fake dynamic-DNS service on 127.0.0.1 (fake_dns_service.h): the form arrives
// whole under its path, a reply comes back, and a service that never answers, a reply of a
// megabyte, plain http and an untrusted certificate each end the post with a failure rather
// than a reply.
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

#include "fake_dns_service.h"
#include "foundation/registry/reg_key.h"
#include "share/dialogs/photo_server_post.h"
#include "share/dialogs/service_requests.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace share_test {
namespace {

namespace fs = std::filesystem;
using namespace share;

class FakeService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FakeDnsService::Start();
    tlsPort_ = FakeDnsService::TlsPort();
    plainPort_ = FakeDnsService::PlainPort();
    cert_ = &FakeDnsService::Certificate();
  }
  static void TearDownTestSuite() { FakeDnsService::Stop(); }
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

  static inline const std::string* cert_ = nullptr;
  static inline int tlsPort_ = 0;
  static inline int plainPort_ = 0;
};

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
