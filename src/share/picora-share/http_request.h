#pragma once
// What the photo web server reads from a request, each part decoded exactly once: the path
// of the request target, its query and a form body. A target that does not decode cleanly
// (a bad escape, an encoded NUL) is refused as a whole; ids are integers or nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace picora_share {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// "%XX" escapes resolved once (and '+' as a blank where `plusIsSpace`, as forms write it);
// nullopt for a broken escape or one that gives a NUL byte.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);
// Every byte but the unreserved ones escaped; '/' kept when `keepSlash`.
std::string PercentEncode(std::string_view text, bool keepSlash);

// "a=1&b=2" decoded; nullopt when any part fails to decode or a limit is passed.
std::optional<Parameters> ParseParameters(std::string_view text);
// The first value of `name`.
const std::string* FindParameter(const Parameters& parameters, std::string_view name);
// A decimal 64-bit integer and nothing else ("12", "-3"; not "12a", " 12", "0x1", "").
std::optional<std::int64_t> ParseId(std::string_view text);

struct RequestTarget {
  std::string path;  // decoded: "/files/3/a b.jpg"
  Parameters query;
};
// An origin-form target ("/path?query"); nullopt for anything else or one that fails to
// decode.
std::optional<RequestTarget> ParseTarget(std::string_view raw);

// The value of one cookie in a Cookie header; nullopt when absent.
std::optional<std::string> FindCookie(std::string_view header, std::string_view name);

}  // namespace picora_share
