// The dynamic-DNS service's requests as they leave and its replies as they come back: each
// path with its form keys in order and its values encoded, the three-line reply with every
// way it can be malformed, the e-mail and domain-list payloads, and the message each result
// code gives.
#include "share/dialogs/service_requests.h"

#include <gtest/gtest.h>

#include <string>

namespace share_test {
namespace {

using namespace share;

TEST(ServiceRequests, PathsAndFormsInOrder) {
  struct Case {
    ServiceRequest request;
    std::vector<std::string> values;
    const char* url;
    const char* form;
  };
  const Case cases[] = {
      {ServiceRequest::kRegisterNew,
       {"site", "pics.example", "p&ss=1 2", "a@b.cc", "Zav & Co", "台灣", "Ann"},
       "https://svc.test/registernew.php",
       "kSiteName=site&kDomainName=pics.example&kPassword=p%26ss%3D1+2&kEmail=a%40b.cc"
       "&kCompany=Zav+%26+Co&kCountry=%E5%8F%B0%E7%81%A3&kName=Ann"},
      {ServiceRequest::kUpdateDns,
       {"site", "d.example", "pw"},
       "https://svc.test/updatedns.php",
       "kSiteName=site&kDomainName=d.example&kPassword=pw"},
      {ServiceRequest::kSendPass,
       {"site", "d.example"},
       "https://svc.test/sendpass.php",
       "kSiteName=site&kDomainName=d.example"},
      {ServiceRequest::kModifySite,
       {"old", "o.example", "op", "new", "n.example", "np", "n@e.cc"},
       "https://svc.test/modifysite.php",
       "kOldSite=old&kOldDomainName=o.example&kOldPassword=op&kNewSite=new"
       "&kNewDomain=n.example&knewPassword=np&kNewEmail=n%40e.cc"},
      {ServiceRequest::kTestServer,
       {"http://h.example:8080/", "Picora Share"},
       "https://svc.test/testserver.php",
       "kURL=http%3A%2F%2Fh.example%3A8080%2F&kSearchStr=Picora+Share"},
      {ServiceRequest::kGetDomainList, {}, "https://svc.test/getdomainlist.php", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServiceUrl("svc.test", c.request), c.url);
    EXPECT_EQ(BuildServiceForm(c.request, c.values), std::optional<std::string>(c.form)) << c.url;
    std::vector<std::string> oneMore = c.values;
    oneMore.emplace_back("x");
    EXPECT_FALSE(BuildServiceForm(c.request, oneMore)) << c.url;
  }
}

TEST(ServiceRequests, RepliesParseOnlyWhenWhole) {
  struct Case {
    std::string reply;
    bool parses;
    int resultCode;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {"result=0\nvalue=12\ntext=done\n", true, 0, 12, "done"},
      {"a=-3\nb=+7x\nc=\n", true, -3, 7, ""},
      {"r=108\nv=0\nt=a=b", true, 108, 0, "a=b"},
      {"result=\nvalue=1\ntext=x\n", false, 0, 0, ""},             // no code at all
      {"result=ok\nvalue=1\ntext=x\n", false, 0, 0, ""},           // not a number: never success
      {"result 0\nvalue=1\ntext=x\n", false, 0, 0, ""},            // no "="
      {"result=0\nvalue=1\n", false, 0, 0, ""},                    // third line missing
      {"result=0\nvalue=1\ntext\n", false, 0, 0, ""},              // third line without "="
      {"result=99999999999\nvalue=1\ntext=x\n", false, 0, 0, ""},  // out of range
      {"", false, 0, 0, ""},
      {std::string("result=0\0\nvalue=1\ntext=x\n", 24), true, 0, 1, "x"},
      // The first line's number stands past 1023 characters: it does not count.
      {"result=" + std::string(1020, ' ') + "0\nvalue=1\ntext=x\n", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    ServiceReply parsed;
    parsed.resultCode = 555;
    ASSERT_EQ(ParseServiceReply(c.reply, parsed), c.parses) << c.reply.substr(0, 40);
    if (!c.parses) {
      EXPECT_EQ(parsed.resultCode, 555);
      continue;
    }
    EXPECT_EQ(parsed.resultCode, c.resultCode);
    EXPECT_EQ(parsed.value, c.value);
    EXPECT_EQ(parsed.text, c.text);
  }
  // A reply of a megabyte is refused whole, even when it starts well.
  ServiceReply parsed;
  std::string huge = "result=0\nvalue=1\ntext=";
  huge.append(1 << 20, 'x');
  EXPECT_FALSE(ParseServiceReply(huge, parsed));
  huge.resize(kMaxServiceReplyBytes);
  EXPECT_TRUE(ParseServiceReply(huge, parsed));
}

TEST(ServiceRequests, EmailAndDomainPayloads) {
  EXPECT_EQ(ExtractServiceEmail("r=0\nv=0\nt=;START EMAIL;ann@b.cc;END EMAIL;tail"),
            std::optional<std::string>("ann@b.cc"));
  EXPECT_EQ(ExtractServiceEmail(";START EMAIL;ann@b.cc"), std::optional<std::string>("ann@b.cc"));
  EXPECT_EQ(ExtractServiceEmail(";START EMAIL;;END EMAIL;"), std::optional<std::string>(""));
  EXPECT_EQ(ExtractServiceEmail("ann@b.cc;END EMAIL;"), std::nullopt);

  struct Case {
    const char* reply;
    bool found;
    std::vector<std::string> domains;
  };
  const Case cases[] = {
      {"START DNS;a.example;b.example;END DNS", true, {"a.example", "b.example"}},
      {"x START DNS;a.example;;;b.example;END DNS\n", true, {"x a.example", "b.example"}},
      {"START DNS;a.example;;END DNS", true, {"a.example", ""}},
      {"START DNS;END DNS", true, {}},
      {"START DNS;a.example;", false, {}},
      {"start dns;a.example;END DNS", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> domains{"kept"};
    EXPECT_EQ(ParseDomainList(c.reply, domains), c.found) << c.reply;
    std::vector<std::string> expected{"kept"};
    if (c.found) expected.insert(expected.end(), c.domains.begin(), c.domains.end());
    EXPECT_EQ(domains, expected) << c.reply;
  }
}

TEST(ServiceRequests, EveryResultCodeToItsMessage) {
  const std::string unspecified = "聯繫服務器時發生一個未指定錯誤。";
  struct Case {
    std::optional<int> code;
    std::string account;
    std::string sendPass;
  };
  const Case cases[] = {
      {0, "", ""},
      {100, "無法連接到服務器。", "無法連接到服務器。"},
      {101, "無法更新您的帳號資訊。", unspecified},
      {102, "無法建立帳號。", unspecified},
      {103, "所選網站名稱不可用。請為您的網站選擇一個不同名稱。", unspecified},
      {104, unspecified, unspecified},
      {105, "不正確的密碼。", unspecified},
      {106, "不正確的網站名稱。", "不正確的網站名稱。"},
      {107, "不正確的密碼。", unspecified},
      {108, "帳號不存在。請驗證您的帳號資訊並再試一次。",
       "帳號不存在。請驗證您的帳號資訊並再試一次。"},
      {109, "鏈接到您的帳號的電子郵件地址不是正確的電子郵件地址。",
       "鏈接到您的帳號的電子郵件地址不是正確的電子郵件地址。"},
      {110, unspecified, "服務器無法聯繫您的電子郵件帳號。請稍後再試一次。"},
      {-1, unspecified, unspecified},
      {std::nullopt, unspecified, unspecified},
  };
  for (const Case& c : cases) {
    for (const ServiceRequest account :
         {ServiceRequest::kRegisterNew, ServiceRequest::kUpdateDns, ServiceRequest::kModifySite}) {
      EXPECT_EQ(ServiceResultMessage(account, c.code), c.account) << c.code.value_or(-999);
    }
    EXPECT_EQ(ServiceResultMessage(ServiceRequest::kSendPass, c.code), c.sendPass)
        << c.code.value_or(-999);
  }
  EXPECT_EQ(ServiceUnreachableMessage(), "無法聯繫服務器。請檢查您的因特網連接。");
}

}  // namespace
}  // namespace share_test
