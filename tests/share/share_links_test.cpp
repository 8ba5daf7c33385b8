// Share links as users receive them: the host a link names and its order of choice, the URL
// forms with and without a port, the mail URI a mail client can take apart again, the
// composer started with the link as an argument, and the input checks of the account pages.
#include "share/dialogs/share_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "share/server/settings/photo_server_settings.h"
#include "share/server/share_helper.h"
#include "share_fixture.h"
#include "test_env.h"

namespace share_test {
namespace {

namespace fs = std::filesystem;
using namespace share;

// Puts the first octet in the top byte, so Ip(192, 168, 1, 5) is 0xC0A80105. The parts are
// unsigned because shifting 192 left by 24 would not fit a signed 32-bit int.
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(ShareLinks, LocalAddressesPreferThePublicOne) {
  struct Case {
    std::vector<std::uint32_t> addresses;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{Ip(192, 168, 1, 5), Ip(198, 51, 100, 7)}, {"198.51.100.7", "192.168.1.5"}},
      {{Ip(10, 0, 0, 7), Ip(192, 168, 1, 5)}, {"10.0.0.7", "192.168.1.5"}},
      // Just past the 172.16/12 range is public; just inside it is not.
      {{Ip(172, 31, 255, 255), Ip(172, 32, 0, 1)}, {"172.32.0.1", "172.31.255.255"}},
      {{Ip(172, 16, 0, 1), Ip(10, 1, 2, 3), Ip(8, 8, 4, 4), Ip(9, 9, 9, 9)},
       {"8.8.4.4", "10.1.2.3", "172.16.0.1", "9.9.9.9"}},
      {{0u, 0xFFFFFFFFu, Ip(192, 168, 0, 2)}, {"192.168.0.2"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(OrderLocalAddresses(c.addresses), c.expected);
  // The result depends on the machine and may be empty, so only the absence of loopback is
  // checked; rfind at position 0 is a prefix test.
  for (const std::string& address : GetLocalAddresses()) EXPECT_NE(address.rfind("127.", 0), 0u);
}

TEST(ShareLinks, HostChoiceOrder) {
  struct Case {
    const char* name;
    const char* domain;
    const char* userDns;
    const char* ipAddress;
    std::vector<std::string> local;
    const char* expected;
  };
  // Each row takes away the choice that won before it. The name and domain count only as a pair:
  // "alice" without a domain falls through to userDns, and a domain without a name falls through
  // to ipAddress. The first local address comes next, and "localhost" when there is none.
  const Case cases[] = {
      {"alice",
       "example.net",
       "mine.example.org",
       "203.0.113.9",
       {"198.51.100.7"},
       "alice.example.net"},
      {"alice", "", "mine.example.org", "203.0.113.9", {"198.51.100.7"}, "mine.example.org"},
      {"", "example.net", "", "203.0.113.9", {"198.51.100.7"}, "203.0.113.9"},
      {"", "", "", "", {"198.51.100.7", "10.0.0.1"}, "198.51.100.7"},
      {"", "", "", "", {}, "localhost"},
  };
  for (const Case& c : cases) {
    PhotoServerSettings settings;
    settings.dns.name = c.name;
    settings.dns.domain = c.domain;
    settings.dns.userDns = c.userDns;
    settings.server.ipAddress = c.ipAddress;
    EXPECT_EQ(ChooseShareHost(settings, c.local), c.expected) << c.name << "/" << c.ipAddress;
  }
}

TEST(ShareLinks, UrlForms) {
  struct Case {
    std::uint32_t port;
    std::int64_t share;
    std::int64_t target;
    bool mailto;
    const char* url;
  };
  // Port 80 is left out of the URL. The mail form differs only in writing each '&' as %26. The
  // last row has a negative share id and a target of 2^53 + 1, which would lose its last digit if
  // it passed through a double.
  const Case cases[] = {
      {80, 3, 0, false, "http://h.example/index.html?op=index&shareid=3&folderid=0"},
      {80, 3, 41, true, "http://h.example/index.html?op=index%26shareid=3%26folderid=41"},
      {8080, 3, 41, false, "http://h.example:8080/index.html?op=index&shareid=3&folderid=41"},
      {8080, -2, 9007199254740993, true,
       "http://h.example:8080/index.html?op=index%26shareid=-2%26folderid=9007199254740993"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatShareUrl("h.example", c.port, c.share, c.target, c.mailto), c.url);
  }
  EXPECT_EQ(FormatRootUrl("h.example", 80), "http://h.example/");
  EXPECT_EQ(FormatRootUrl("h.example", 8080), "http://h.example:8080/");

  PhotoServerSettings settings;
  settings.server.ipAddress = "203.0.113.9";
  settings.server.port = 8081;
  // No DNS fields are set here, so the host falls to ipAddress, and the port comes from the same
  // settings.
  EXPECT_EQ(BuildShareUrl(settings, 5, 6, false),
            "http://203.0.113.9:8081/index.html?op=index&shareid=5&folderid=6");
}

TEST(ShareLinks, MailTextAndUri) {
  const std::string url = "http://h.example:8080/index.html?op=index&shareid=3&folderid=0";
  EXPECT_EQ(MakeShareMailBody(url, false), url);
  const std::string body = MakeShareMailBody(url, true);
  EXPECT_EQ(body.rfind("在這裡檢視相片: " + url + "\r\n\r\n", 0), 0u);
  // Some closing text must follow the blank line; its wording is left open.
  EXPECT_GT(body.size(), std::string("在這裡檢視相片: \r\n\r\n").size() + url.size());

  PhotoServerSettings settings;
  EXPECT_EQ(MakeShareMailSubject(nullptr), "<Your Name Here> 與您透過 Picora 分享了相片");
  EXPECT_EQ(MakeShareMailSubject(&settings), "<Your Name Here> 與您透過 Picora 分享了相片");
  // The name must go in as plain data: used as a format pattern, its "%s" would be read as a
  // placeholder.
  settings.dns.name = "100%s";
  EXPECT_EQ(MakeShareMailSubject(&settings), "100%s 與您透過 Picora 分享了相片");

  // The whole link survives in the body: a mail client splits the query at '&' and decodes.
  const std::string subject = "Tom & Jerry = 朋友 #1?";
  const std::string uri = MakeMailtoUri(subject, body);
  EXPECT_EQ(uri.rfind("mailto:?subject=Tom%20%26%20Jerry%20%3D%20", 0), 0u);
  EXPECT_NE(uri.find("shareid%3D3%26folderid%3D0"), std::string::npos);
  EXPECT_EQ(uri.find(' '), std::string::npos);
  // Strict mode makes a malformed URI invalid, where the tolerant mode would repair it and hide
  // the mistake.
  const QUrl parsed(QString::fromStdString(uri), QUrl::StrictMode);
  ASSERT_TRUE(parsed.isValid());
  EXPECT_EQ(parsed.scheme(), "mailto");
  // The query is taken still encoded, so that a %26 from the subject or body is not mistaken for a
  // separator; decoding happens per value, after the split.
  const QUrlQuery query(parsed.query(QUrl::FullyEncoded));
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), subject);
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), body);
}

// An xdg-email on PATH that records its arguments, one to a line, each followed by "--".
class RecordingMailer {
 public:
  // Puts its own folder first on this process's PATH, so a program looked up as xdg-email resolves
  // to the stub. Keep the object alive until the record has been read.
  RecordingMailer() {
    bin_ = picora::test::MakeTempDir("mail-bin");
    record_ = bin_ / "record";
    // Copied into a string because the later setenv may invalidate the pointer getenv returned.
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
    // The record is renamed into place so the test never reads half of it.
    const fs::path stub = bin_ / "xdg-email";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before it can be run. Quoting "$@" keeps an argument with spaces in one piece.
    std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \""
                        << record_.string() << ".part\"\nmv \"" << record_.string() << ".part\" \""
                        << record_.string() << "\"\n";
    chmod(stub.c_str(), 0755);
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
  }
  // PATH is restored before the folder goes, so it never names a removed folder.
  ~RecordingMailer() {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(bin_);
  }
  // What the last run recorded; empty when none came within a generous limit.
  std::string WaitForRecord() {
    // 6000 turns of 10 ms make the limit about 60 seconds.
    for (int i = 0; i < 6000 && !fs::exists(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    // Removing the record lets the same mailer be used again: the next call waits for a new run
    // and cannot return the old text.
    fs::remove(record_);
    return text.str();
  }

 private:
  fs::path bin_;
  fs::path record_;
  std::string oldPath_;
};

// The mailer is a member, so the stub is in place before a test body starts and PATH is restored
// when the fixture is destroyed.
class MailComposer : public ::testing::Test {
 protected:
  RecordingMailer mailer_;
  std::string WaitForRecord() { return mailer_.WaitForRecord(); }
};

TEST_F(MailComposer, EmailShareLinkPassesTheMailFormLinkAsArguments) {
  PhotoServerSettings settings;
  settings.dns.name = "alice";
  settings.dns.domain = "example.net";
  settings.server.port = 8080;
  ASSERT_TRUE(EmailShareLink(7, 0, &settings));
  const std::string url =
      "http://alice.example.net:8080/index.html?op=index%26shareid=7%26folderid=0";
  // Comparing the whole record also proves there are no further arguments. The link's %26 arrives
  // as it was written, not encoded a second time.
  EXPECT_EQ(WaitForRecord(),
            "--subject\n--\nalice 與您透過 Picora 分享了相片\n--\n--body\n--\n" + url + "\n--\n");
}

// The links of shares in a real catalog: a folder's share targets the folder, a category's
// share its top; places without a share give no link.
class ShareLinksOverCatalog : public ShareFixture {};

TEST_F(ShareLinksOverCatalog, FolderAndCategoryLinks) {
  PhotoServerSettings settings;
  // Loading first means that Save changes only the address and port set below. Saving matters
  // because the link functions called later get the hub and no settings object.
  settings.Load();
  settings.server.ipAddress = "203.0.113.9";
  settings.server.port = 8090;
  ASSERT_TRUE(settings.Save());

  const fs::path folder = MakePictures("links", 1);
  CShareHelper helper(hub.get());
  catalog::CDBShareDefinitionRec folderShare;
  CShareHelper::InitFolderShare(folderShare, folder.string() + "/");
  ASSERT_TRUE(helper.ShareFolder(folderShare, folder.string()));
  std::int64_t folderId = 0;
  std::int64_t shareId = 0;
  ASSERT_TRUE(helper.GetFolderShareInfo(folder.string(), folderId, shareId));

  std::unique_ptr<CCategoryTreeNode> node;
  ASSERT_TRUE(hub->GetCategoryManager()->CreateCategory(nullptr, "Trips", node, 0));
  const std::int64_t categoryId = CCategoryTreeNode::GetCategory(node.get())->GetCategoryID();
  catalog::CDBShareDefinitionRec categoryShare;
  CShareHelper::InitCategoryShare(categoryShare, "Trips");
  ASSERT_TRUE(helper.ShareCategory(categoryShare, categoryId));

  const std::string base = "http://203.0.113.9:8090/index.html?op=index&shareid=";
  EXPECT_EQ(GetShareWebPageUrl(*hub, shareId),
            base + std::to_string(shareId) + "&folderid=" + std::to_string(folderId));
  // The web link of a category names the category itself as its target, whereas the mailed link
  // checked further down has folderid=0. A folder's share names the folder in both.
  EXPECT_EQ(GetShareWebPageUrl(*hub, categoryShare.id),
            base + std::to_string(categoryShare.id) + "&folderid=" + std::to_string(categoryId));

  // Set up before the refusals too, so that a composer started by mistake would be the stub and
  // not the desktop's real one.
  RecordingMailer mailer;
  const fs::path unshared = MakePictures("unshared", 1);
  EXPECT_FALSE(EmailFolderShareLink(*hub, unshared.string()));
  // The only category made here is "Trips", so an id 1000 higher belongs to no shared category.
  EXPECT_FALSE(EmailCategoryShareLink(*hub, categoryId + 1000));
  EXPECT_FALSE(OpenFolderShareWebPage(*hub, unshared.string(), nullptr));
  // The mailed body is the link alone, in its mail form.
  const std::string mailBase = "http://203.0.113.9:8090/index.html?op=index%26shareid=";
  ASSERT_TRUE(EmailFolderShareLink(*hub, folder.string()));
  // The separators on both sides belong to the searched text, so the link must be the entire body
  // argument; a folder id of 4 could not match 41.
  EXPECT_NE(mailer.WaitForRecord().find("--body\n--\n" + mailBase + std::to_string(shareId) +
                                        "%26folderid=" + std::to_string(folderId) + "\n--\n"),
            std::string::npos);
  ASSERT_TRUE(EmailCategoryShareLink(*hub, categoryId));
  EXPECT_NE(mailer.WaitForRecord().find("--body\n--\n" + mailBase +
                                        std::to_string(categoryShare.id) + "%26folderid=0\n--\n"),
            std::string::npos);
  // A place without a share is reported by the return value alone, with no message box.
  EXPECT_TRUE(boxes.empty());
}

TEST(ShareLinks, InputChecks) {
  struct Case {
    const char* text;
    bool hostLabel;
    bool alphanumeric;
    bool email;
  };
  // An empty text passes the first two checks, so a caller that needs a value must test for
  // emptiness itself. A host label also takes '-' and '_', which the alphanumeric check refuses,
  // and neither takes non-ASCII letters. An address needs exactly one '@', text before it, and a
  // domain with text on both sides of its dot; an underscore there is refused.
  const Case cases[] = {
      {"", true, true, false},
      {"abc123", true, true, false},
      {"my-host_1", true, false, false},
      {"a.b", false, false, false},
      {"主機", false, false, false},
      {"j.doe@ex.ab", false, false, true},
      {"john@example.com", false, false, true},
      {"john@example", false, false, false},
      {"@example.com", false, false, false},
      {"john@.com", false, false, false},
      {"john@example.", false, false, false},
      {"jo hn@example.com", false, false, false},
      {"john@exa_mple.com", false, false, false},
      {"john@@example.com", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidHostLabel(c.text), c.hostLabel) << c.text;
    EXPECT_EQ(IsAlphanumeric(c.text), c.alphanumeric) << c.text;
    EXPECT_EQ(IsValidEmailAddress(c.text), c.email) << c.text;
  }
}

}  // namespace
}  // namespace share_test
