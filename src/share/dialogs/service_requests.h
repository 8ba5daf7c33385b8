#pragma once
// The requests the program makes of the dynamic-DNS web service: their paths and forms, the
// three-line replies ("code=N", "value=N", "text=..."), the e-mail and domain-list payloads
// some of them carry, and the message each result gives the user. Every request goes over
// https: the forms carry the account's passwords.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace share {

// Replies longer than this are not read: the service's answers are a few lines.
inline constexpr std::size_t kMaxServiceReplyBytes = 64 * 1024;

enum class ServiceRequest {
  kRegisterNew,    // site name, domain, password, e-mail, company, country, name
  kUpdateDns,      // site name, domain, password
  kSendPass,       // site name, domain
  kModifySite,     // old site, old domain, old password, new site, new domain, new password,
                   // new e-mail
  kTestServer,     // the server's root URL, the text its pages carry
  kGetDomainList,  // nothing
};

struct ServiceReply {
  int resultCode = 0;
  int value = 0;
  std::string text;
};

const char* ServicePath(ServiceRequest request);
// "https://" + the service host + the request's path.
std::string ServiceUrl(const std::string& serviceHost, ServiceRequest request);
// The form body: the request's keys in their order, each followed by its value form-encoded;
// nullopt when `values` does not hold one value per key.
std::optional<std::string> BuildServiceForm(ServiceRequest request,
                                            const std::vector<std::string>& values);

// True when the reply's first three lines are "name=value" with a number after the first
// two "=" (a line counts up to 1023 characters). A reply over kMaxServiceReplyBytes, a
// missing line or a code that is not a number fails.
bool ParseServiceReply(std::string_view reply, ServiceReply& parsed);
// The address between ";START EMAIL;" and ";END EMAIL;" (what follows the first marker when
// the second is missing); nullopt without the first marker.
std::optional<std::string> ExtractServiceEmail(std::string_view reply);
// The domains between "START DNS;" and "END DNS", appended to `domains` in order; false when
// a marker is missing.
bool ParseDomainList(std::string_view reply, std::vector<std::string>& domains);

// What the user is told after a request whose reply parsed with `resultCode`; empty for 0.
// nullopt (`resultCode`) stands for a reply that did not parse.
std::string ServiceResultMessage(ServiceRequest request, std::optional<int> resultCode);
// What the user is told when no reply came.
std::string ServiceUnreachableMessage();

}  // namespace share
