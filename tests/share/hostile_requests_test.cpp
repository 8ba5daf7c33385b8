// The real picora-share meeting what a hostile visitor sends: paths that try to leave the
// shared folder (plain, encoded, absolute, through a link), broken escapes, ids that are no
// numbers, a huge head, a swarm of connections that trickle a byte a second; and a share
// with a password, which only the login form opens and which is never kept in clear.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

// Lies outside every share; no answer may ever hold it.
constexpr const char* kOutsideSecret = "outside-the-share-3f9a";

class HostileRequests : public ShareFixture {
 protected:
  void SetUp() override {
    ShareFixture::SetUp();
    outside = picora::test::MakeTempDir("outside");
    std::ofstream(outside / "secret.jpg") << kOutsideSecret;
    folder = MakePictures("shared", 3);
    // A link in the shared folder to a file outside it.
    fs::create_symlink(outside / "secret.jpg", folder / "escape.jpg");
    shareId = ShareFolder(folder);
    ASSERT_NE(shareId, 0);
    StartServer();
  }

  std::string Share() const { return std::to_string(shareId); }

  fs::path outside, folder;
  std::int64_t shareId = 0;
};

TEST_F(HostileRequests, NoPathLeavesTheSharedFolder) {
  const std::string relative = fs::relative(outside / "secret.jpg", folder).string();
  struct Case {
    std::string target;
    std::vector<int> allowed;
  };
  const std::vector<Case> cases = {
      {"/files/" + Share() + "/../" + relative.substr(3), {403, 404}},
      {"/files/" + Share() + "/" + relative, {403, 404}},
      {"/files/" + Share() + "/%2e%2e/" + relative.substr(3), {403, 404}},
      {"/files/" + Share() + "/%2E%2E%2F" + relative.substr(3), {403, 404}},
      {"/files/" + Share() + "/." + "/picture-0.jpg", {403, 404}},
      {"/files/" + Share() + "/" + (outside / "secret.jpg").string(), {403, 404}},
      {"/files/" + Share() + "//etc/passwd", {403, 404}},
      {"/files/" + Share() + "/escape.jpg", {403}},
      {"/asset/" + Share() + "/" + std::to_string(assetIds["escape.jpg"]), {403}},
      {"/thumb?shareid=" + Share() + "&assetid=" + std::to_string(assetIds["escape.jpg"]), {403}},
      {"/files/" + Share() + "/picture-0.jpg%00.txt", {400}},
      {"/files/" + Share() + "/picture-0.jpg%2", {400}},
      {"/files/" + Share() + "/picture-0.jpg%zz", {400}},
      {"/../../../../etc/passwd", {404}},
      {"/files/999/picture-0.jpg", {404}},
      // A file next to the share's pictures that the catalog does not list.
      {"/files/" + Share() + "/../" + fs::path(catalogFolder).parent_path().filename().string(),
       {403, 404}},
  };
  for (const Case& c : cases) {
    const Reply reply = Curl({"--path-as-is", QString::fromStdString(Url(c.target))});
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), reply.status), c.allowed.end())
        << c.target << " -> " << reply.status;
    EXPECT_EQ(reply.body.find(kOutsideSecret), std::string::npos) << c.target;
  }
  // The same link, asked for by raw bytes that no client library would tidy.
  const Reply raw = RawRequest(port, "GET /files/" + Share() +
                                         "/sub/../../escape.jpg HTTP/1.1\r\nHost: x\r\n"
                                         "Connection: close\r\n\r\n");
  EXPECT_TRUE(raw.status == 403 || raw.status == 404) << raw.status;
  EXPECT_EQ(raw.body.find(kOutsideSecret), std::string::npos);
  // And a picture that is the share's is served.
  EXPECT_EQ(Curl({QString::fromStdString(Url("/files/" + Share() + "/picture-1.jpg"))}).status,
            200);
}

TEST_F(HostileRequests, IdsAreIntegersOnly) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"/index.html?op=index&shareid=abc&folderid=0", 400},
      {"/index.html?op=index&shareid=1%20OR%201=1&folderid=0", 400},
      {"/index.html?op=index&shareid=" + Share() + "&folderid=0x1", 400},
      {"/index.html?op=index&shareid=" + Share() + "&folderid=", 400},
      {"/index.html?op=index&shareid=99999999999999999999999&folderid=0", 400},
      {"/index.html?op=index&folderid=0", 400},
      {"/index.html?op=view&shareid=" + Share() + "&assetid=1;DROP", 400},
      {"/thumb?shareid=" + Share() + "&assetid=-", 400},
      {"/asset/" + Share() + "/12abc", 400},
      {"/index.html?op=unknown", 400},
      {"/index.html?op=index&shareid=" + Share() + "&folderid=0", 200},
      {"/index.html?op=index&shareid=" + Share() + "&folderid=987654", 404},
  };
  for (const auto& [target, status] : cases)
    EXPECT_EQ(Curl({"--path-as-is", QString::fromStdString(Url(target))}).status, status) << target;
}

TEST_F(HostileRequests, CaptionsAndNamesAreEscapedInPages) {
  // A picture whose catalogued name and caption carry markup.
  const std::string name = "<script>alert(1)<\\script>.jpg";
  std::int64_t folderId = 0, sameShare = 0;
  CShareHelper helper(hub.get());
  ASSERT_TRUE(helper.GetFolderShareInfo(folder.string(), folderId, sameShare));
  fs::copy_file(folder / "picture-0.jpg", folder / name);
  std::int64_t assetId = 0;
  ASSERT_TRUE(hub->GetDatabase()->AddAsset(name, folderId, assetId, 2));
  const std::string page = "/index.html?op=index&shareid=" + Share() + "&folderid=0";
  Reply listing;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    listing = Curl({QString::fromStdString(Url(page))});
  } while (listing.body.find("alert(1)") == std::string::npos &&
           std::chrono::steady_clock::now() < end);
  ASSERT_NE(listing.body.find("&lt;script&gt;alert(1)"), std::string::npos) << listing.body;
  EXPECT_EQ(listing.body.find("<script>"), std::string::npos);
}

TEST_F(HostileRequests, AHugeHeadIsRefusedAndTheServerGoesOn) {
  const std::string huge =
      "GET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(100 * 1024, 'a') +
      "\r\nConnection: close\r\n\r\n";
  const Reply refused = RawRequest(port, huge);
  EXPECT_NE(refused.status, 200);
  EXPECT_EQ(refused.body.find("Picora Share"), std::string::npos);
  // A head that is not HTTP at all, and a target that is no path.
  EXPECT_NE(RawRequest(port, std::string(4096, '\x01') + "\r\n\r\n").status, 200);
  EXPECT_EQ(RawRequest(port,
                       "GET http://elsewhere/ HTTP/1.1\r\nHost: x\r\nConnection: "
                       "close\r\n\r\n")
                .status,
            400);
  // A body larger than any form.
  const Reply big = RawRequest(port,
                               "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 200000\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Connection: close\r\n\r\n" +
                                   std::string(200000, 'p'));
  EXPECT_EQ(big.status, 413);
  const Reply home = Curl({QString::fromStdString(Url("/"))});
  EXPECT_EQ(home.status, 200);
  EXPECT_NE(home.body.find("Picora Share"), std::string::npos);
}

TEST_F(HostileRequests, SlowConnectionsAreClosedAtTheTimeOutWhileOthersAreServed) {
  // 200 connections that each send a byte a second and never finish their request. One
  // address cannot hold more than its share of the server's connections; the rest are
  // refused at once.
  constexpr int kSlow = 200;
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    ::send(fd, "G", 1, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::vector<bool> closed(slow.size(), false);
  std::thread trickle([&] {
    const char* request = "ET / HTTP/1.1\r\nHost: slow\r\nX-Slow: ";
    for (std::size_t step = 0; !done; ++step) {
      for (std::size_t i = 0; i < slow.size(); ++i) {
        if (closed[i]) continue;
        const char byte = request[std::min(step, std::strlen(request) - 1)];
        if (::send(slow[i], &byte, 1, MSG_NOSIGNAL) != 1) closed[i] = true;
      }
      for (int tick = 0; tick < 10 && !done; ++tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // A visitor from another computer (another loopback address) is served meanwhile.
  const Reply other = Curl({"--interface", "127.0.0.2", QString::fromStdString(Url("/"))});
  EXPECT_EQ(other.status, 200);
  // Every slow connection is closed by the server: the time-out counts from the
  // connection's start, not from its last byte.
  int open = kSlow;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (open > 0 && std::chrono::steady_clock::now() < end) {
    open = 0;
    for (int fd : slow) {
      pollfd p{fd, POLLIN, 0};
      char byte;
      const bool gone = ::poll(&p, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
      if (!gone) ++open;
    }
    if (open) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  done = true;
  trickle.join();
  EXPECT_EQ(open, 0);
  for (int fd : slow) ::close(fd);
  EXPECT_EQ(Curl({QString::fromStdString(Url("/"))}).status, 200);
}

TEST_F(HostileRequests, ABlockedAddressIsTurnedAway) {
  StopServer();
  PhotoServerSettings settings = Settings();
  settings.ipRestrictions = {"127.0.0.2", "127.0.1.0/24"};
  ASSERT_TRUE(settings.Save());
  StartServer();
  for (const char* blocked : {"127.0.0.2", "127.0.1.9"}) {
    const Reply reply = Curl({"--interface", blocked, QString::fromStdString(Url("/"))});
    EXPECT_EQ(reply.status, 403) << blocked;
    EXPECT_EQ(reply.body.find("Picora Share"), std::string::npos);
  }
  EXPECT_EQ(Curl({"--interface", "127.0.0.3", QString::fromStdString(Url("/"))}).status, 200);
}

class ProtectedShare : public ShareFixture {};

TEST_F(ProtectedShare, OnlyTheLoginFormOpensItAndThePasswordIsKeptNowhere) {
  const std::string password = "Tr1cky-pw-7731";
  const fs::path folder = MakePictures("private", 2);
  const std::int64_t shareId = ShareFolder(folder, password);
  ASSERT_NE(shareId, 0);
  StartServer();
  const std::string share = std::to_string(shareId);
  const std::string page = Url("/index.html?op=index&shareid=" + share + "&folderid=0");
  const std::string thumb =
      Url("/thumb?shareid=" + share + "&assetid=" + std::to_string(assetIds.begin()->second));

  // Without the form: the login form, nothing of the share.
  const Reply locked = Curl({QString::fromStdString(page)});
  EXPECT_EQ(locked.status, 403);
  EXPECT_NE(locked.body.find("type=\"password\""), std::string::npos);
  EXPECT_EQ(locked.body.find("picture-0.jpg"), std::string::npos);
  EXPECT_EQ(Curl({QString::fromStdString(thumb)}).status, 403);
  EXPECT_EQ(Curl({QString::fromStdString(Url("/files/" + share + "/picture-0.jpg"))}).status, 403);
  // No way around the form: basic authentication, the password in the URL, a made-up
  // cookie, a GET of the form's target.
  EXPECT_EQ(
      Curl({"-u", QString::fromStdString("x:" + password), QString::fromStdString(page)}).status,
      403);
  EXPECT_EQ(Curl({QString::fromStdString(page + "&password=" + password)}).status, 403);
  EXPECT_EQ(Curl({"-b", "picora_session=00", QString::fromStdString(page)}).status, 403);
  EXPECT_EQ(Curl({QString::fromStdString(Url("/login?shareid=" + share + "&password=" + password))})
                .status,
            405);
  // A wrong password: the form again.
  EXPECT_EQ(Curl({"--data", QString::fromStdString("shareid=" + share + "&password=wrong"),
                  QString::fromStdString(Url("/login"))})
                .status,
            403);

  // The right one: a session cookie, and the share opens with it.
  const Reply login =
      Curl({"--data-urlencode", QString::fromStdString("password=" + password), "--data",
            QString::fromStdString("shareid=" + share), QString::fromStdString(Url("/login"))});
  EXPECT_EQ(login.status, 303);
  EXPECT_EQ(login.head.find(password), std::string::npos);
  const std::size_t cookieAt = login.head.find("Set-Cookie: picora_session=");
  ASSERT_NE(cookieAt, std::string::npos) << login.head;
  const std::string cookieLine =
      login.head.substr(cookieAt, login.head.find("\r\n", cookieAt) - cookieAt);
  EXPECT_NE(cookieLine.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookieLine.find("SameSite=Strict"), std::string::npos);
  const std::size_t valueAt = cookieLine.find("picora_session=");
  const std::string cookie = cookieLine.substr(valueAt, cookieLine.find(';') - valueAt);
  const Reply open = Curl({"-b", QString::fromStdString(cookie), QString::fromStdString(page)});
  EXPECT_EQ(open.status, 200);
  EXPECT_NE(open.body.find("picture-0.jpg"), std::string::npos);
  EXPECT_EQ(Curl({"-b", QString::fromStdString(cookie), QString::fromStdString(thumb)}).status,
            200);

  // The password is in no store: not the settings' registry, not the catalog's files.
  auto holds = [&](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return bytes.find(password) != std::string::npos;
  };
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(platform::RegistryStorePath()).parent_path()))
    EXPECT_FALSE(entry.is_regular_file() && holds(entry.path())) << entry.path();
  for (const auto& entry : fs::recursive_directory_iterator(catalogFolder))
    EXPECT_FALSE(entry.is_regular_file() && holds(entry.path())) << entry.path();
}

}  // namespace
}  // namespace share_test
