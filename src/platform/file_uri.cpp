/*
 * Prefixes the percent-encoded path with the scheme, and reverses that in one left-to-right pass
 * over the bytes.
 */
#include "platform/file_uri.h"

#include "platform/percent_encoding.h"

namespace platform {
namespace {

constexpr std::string_view kScheme = "file://";

}  // namespace

std::string FileUri(std::string_view path) {
  return std::string(kScheme) + PercentEncode(path, "/");
}

std::string PathOfFileUri(std::string_view uri) {
  if (uri.substr(0, kScheme.size()) != kScheme) return {};
  std::string out;
  for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    // Both digits must lie inside the string: a trailing "%4" stops here, before uri[i + 2] is
    // read.
    if (i + 2 >= uri.size()) return {};
    const int high = HexDigitValue(uri[i + 1]), low = HexDigitValue(uri[i + 2]);
    if (high < 0 || low < 0) return {};
    // "%20" gives 2 * 16 + 0 = 32, a blank.
    out += char(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace platform
