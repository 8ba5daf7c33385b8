#include "share/dialogs/url_encoding.h"

#include "platform/percent_encoding.h"

namespace share {

std::string PercentEncode(const std::string& text) {
  return platform::PercentEncode(text);
}

std::string FormEncode(const std::string& text) {
  // A blank is the only byte that escapes to "%20" ('%' itself escapes to "%25").
  std::string encoded = platform::PercentEncode(text);
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded.compare(i, 3, "%20") == 0) {
      out += '+';
      i += 2;
    } else {
      out += encoded[i];
    }
  }
  return out;
}

}  // namespace share
