#include "share/dialogs/service_requests.h"

#include <charconv>

#include "share/dialogs/url_encoding.h"

namespace share {
namespace {

constexpr std::size_t kMaxLineCharacters = 1023;

struct RequestForm {
  const char* path;
  std::vector<const char*> keys;
};

const RequestForm& FormOf(ServiceRequest request) {
  static const RequestForm kForms[] = {
      {"/registernew.php",
       {"kSiteName=", "&kDomainName=", "&kPassword=", "&kEmail=", "&kCompany=", "&kCountry=",
        "&kName="}},
      {"/updatedns.php", {"kSiteName=", "&kDomainName=", "&kPassword="}},
      {"/sendpass.php", {"kSiteName=", "&kDomainName="}},
      {"/modifysite.php",
       {"kOldSite=", "&kOldDomainName=", "&kOldPassword=", "&kNewSite=", "&kNewDomain=",
        "&knewPassword=", "&kNewEmail="}},
      {"/testserver.php", {"kURL=", "&kSearchStr="}},
      {"/getdomainlist.php", {}},
  };
  return kForms[static_cast<int>(request)];
}

// The next line of `rest` (without its line feed), at most kMaxLineCharacters of it;
// nullopt when nothing is left.
std::optional<std::string_view> NextLine(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  const std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line.substr(0, kMaxLineCharacters);
}

// The number that starts the text after the line's first "="; nullopt when there is none.
std::optional<int> NumberAfterEquals(std::optional<std::string_view> line) {
  if (!line) return std::nullopt;
  const std::size_t equals = line->find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view digits = line->substr(equals + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end == digits.data()) return std::nullopt;
  return number;
}

constexpr const char* kCannotConnect = "無法連接到服務器。";
constexpr const char* kCannotUpdate = "無法更新您的帳號資訊。";
constexpr const char* kCannotCreate = "無法建立帳號。";
constexpr const char* kSiteNameTaken = "所選網站名稱不可用。請為您的網站選擇一個不同名稱。";
constexpr const char* kWrongPassword = "不正確的密碼。";
constexpr const char* kWrongSiteName = "不正確的網站名稱。";
constexpr const char* kNoAccount = "帳號不存在。請驗證您的帳號資訊並再試一次。";
constexpr const char* kBadAccountEmail = "鏈接到您的帳號的電子郵件地址不是正確的電子郵件地址。";
constexpr const char* kUnspecified = "聯繫服務器時發生一個未指定錯誤。";
constexpr const char* kMailUnreachable = "服務器無法聯繫您的電子郵件帳號。請稍後再試一次。";

}  // namespace

const char* ServicePath(ServiceRequest request) {
  return FormOf(request).path;
}

std::string ServiceUrl(const std::string& serviceHost, ServiceRequest request) {
  return "https://" + serviceHost + ServicePath(request);
}

std::optional<std::string> BuildServiceForm(ServiceRequest request,
                                            const std::vector<std::string>& values) {
  const RequestForm& form = FormOf(request);
  if (values.size() != form.keys.size()) return std::nullopt;
  std::string body;
  for (std::size_t i = 0; i < values.size(); ++i) body += form.keys[i] + FormEncode(values[i]);
  return body;
}

bool ParseServiceReply(std::string_view reply, ServiceReply& parsed) {
  if (reply.size() > kMaxServiceReplyBytes) return false;
  const std::optional<int> resultCode = NumberAfterEquals(NextLine(reply));
  const std::optional<int> value = NumberAfterEquals(NextLine(reply));
  const std::optional<std::string_view> textLine = NextLine(reply);
  if (!resultCode || !value || !textLine) return false;
  const std::size_t equals = textLine->find('=');
  if (equals == std::string_view::npos) return false;
  parsed.resultCode = *resultCode;
  parsed.value = *value;
  parsed.text = std::string(textLine->substr(equals + 1));
  return true;
}

std::optional<std::string> ExtractServiceEmail(std::string_view reply) {
  static constexpr std::string_view kStart = ";START EMAIL;";
  static constexpr std::string_view kEnd = ";END EMAIL;";
  const std::size_t start = reply.find(kStart);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = reply.substr(start + kStart.size());
  return std::string(rest.substr(0, rest.find(kEnd)));
}

bool ParseDomainList(std::string_view reply, std::vector<std::string>& domains) {
  static constexpr std::string_view kStart = "START DNS;";
  static constexpr std::string_view kEnd = "END DNS";
  const std::size_t start = reply.find(kStart);
  if (start == std::string_view::npos) return false;
  // Only the marker goes: what stands before it stays in front of the first domain.
  std::string text =
      std::string(reply.substr(0, start)) + std::string(reply.substr(start + kStart.size()));
  const std::size_t end = text.find(kEnd);
  if (end == std::string::npos) return false;
  text.resize(end);
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t next = text.find(';', position);
    const std::size_t stop = next == std::string::npos ? text.size() : next;
    if (stop > position) domains.emplace_back(text, position, stop - position);
    position = stop + 1;
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ";;") == 0) domains.emplace_back();
  return true;
}

std::string ServiceResultMessage(ServiceRequest request, std::optional<int> resultCode) {
  if (!resultCode) return kUnspecified;
  const bool sendPass = request == ServiceRequest::kSendPass;
  switch (*resultCode) {
    case 0:
      return {};
    case 100:
      return kCannotConnect;
    case 101:
      return sendPass ? kUnspecified : kCannotUpdate;
    case 102:
      return sendPass ? kUnspecified : kCannotCreate;
    case 103:
      return sendPass ? kUnspecified : kSiteNameTaken;
    case 105:
    case 107:
      return sendPass ? kUnspecified : kWrongPassword;
    case 106:
      return kWrongSiteName;
    case 108:
      return kNoAccount;
    case 109:
      return kBadAccountEmail;
    case 110:
      return sendPass ? kMailUnreachable : kUnspecified;
    default:
      return kUnspecified;
  }
}

std::string ServiceUnreachableMessage() {
  return "無法聯繫服務器。請檢查您的因特網連接。";
}

}  // namespace share
