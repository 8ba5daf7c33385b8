#include "foundation/util/code_page.h"

#include <iconv.h>

#include <cerrno>

#include "platform/utf8.h"

namespace foundation {

std::string ConvertCodePage(std::string_view text, const char* fromCode, const char* toCode) {
  iconv_t cd = iconv_open(toCode, fromCode);
  if (cd == iconv_t(-1)) return std::string(text);
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, std::size_t(outPtr - buffer));
    if (rc != std::size_t(-1)) continue;
    if (errno == E2BIG) continue;
    // An invalid or unconvertible sequence: one '?' for it, then go on after it.
    out += '?';
    if (errno == EILSEQ && inLeft > 0) {
      // Skip the whole character when the source is UTF-8, else one byte.
      std::size_t skip = 1;
      if (std::string_view(fromCode) == "UTF-8")
        skip = platform::utf8::Next(std::string_view(in, inLeft), 0);
      in += skip;
      inLeft -= skip;
    } else {
      break;  // EINVAL: an incomplete sequence at the end
    }
  }
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, std::size_t(outPtr - buffer));
  iconv_close(cd);
  return out;
}

}  // namespace foundation
