/*
 * Splits raw request text into decoded parts and keeps no state between calls. ParseTarget cuts
 * off the fragment and the query, decodes the path and hands the query to ParseParameters, which
 * serves form bodies as well. Separators are searched for in the still encoded text and the pieces
 * decoded afterwards, so an escaped '&', '=' or '?' stays data. One bad piece makes the whole
 * result nullopt.
 */
#include "http_request.h"

#include <charconv>

#include "platform/percent_encoding.h"

namespace picora_share {
namespace {

// A query or form of more parts than this is no page's.
constexpr std::size_t kMaxParameters = 64;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') return std::nullopt;
    if (c == '+' && plusIsSpace) {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: for "%4" i + 2 equals the size, so it is refused
      // before text[i + 2] is read.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = platform::HexDigitValue(text[i + 1]),
                low = platform::HexDigitValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%41" gives 4 * 16 + 1 = 65, 'A'. The output is not scanned again: "%2541" becomes "%41"
      // and stays so.
      const char decoded = char(high * 16 + low);
      if (decoded == '\0') return std::nullopt;
      out += decoded;
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string PercentEncode(std::string_view text, bool keepSlash) {
  return platform::PercentEncode(text, keepSlash ? "/" : "");
}

std::optional<Parameters> ParseParameters(std::string_view text) {
  Parameters parameters;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (part.empty()) continue;
    // Empty parts were skipped above and do not count towards the limit, so "&&a=1" is one
    // parameter.
    if (parameters.size() == kMaxParameters) return std::nullopt;
    const std::size_t equals = part.find('=');
    auto name = PercentDecode(part.substr(0, equals), true);
    // "a" alone is a name with an empty value; "a=b=c" splits at the first '=' and has the value
    // "b=c".
    auto value = PercentDecode(
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1), true);
    if (!name || !value) return std::nullopt;
    parameters.emplace_back(std::move(*name), std::move(*value));
  }
  return parameters;
}

const std::string* FindParameter(const Parameters& parameters, std::string_view name) {
  for (const auto& [key, value] : parameters)
    if (key == name) return &value;
  return nullptr;
}

std::optional<std::int64_t> ParseId(std::string_view text) {
  // The longest 64-bit value, "-9223372036854775808", has 20 characters.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<RequestTarget> ParseTarget(std::string_view raw) {
  if (raw.empty() || raw.front() != '/') return std::nullopt;
  // The fragment goes first, so a '?' behind a '#' does not start a query.
  const std::size_t hash = raw.find('#');
  if (hash != std::string_view::npos) raw = raw.substr(0, hash);
  const std::size_t question = raw.find('?');
  RequestTarget target;
  auto path = PercentDecode(raw.substr(0, question), false);
  if (!path) return std::nullopt;
  target.path = std::move(*path);
  if (question != std::string_view::npos) {
    auto query = ParseParameters(raw.substr(question + 1));
    if (!query) return std::nullopt;
    target.query = std::move(*query);
  }
  return target;
}

std::optional<std::string> FindCookie(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semicolon = header.find(';');
    const std::string_view pair = Trim(header.substr(0, semicolon));
    header =
        semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    const std::size_t equals = pair.find('=');
    // Names match exactly and the first match wins; the value is returned as sent, without percent
    // decoding.
    if (equals != std::string_view::npos && Trim(pair.substr(0, equals)) == name)
      return std::string(Trim(pair.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace picora_share
