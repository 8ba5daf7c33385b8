#pragma once
// Conversion of stored text between a file's code page and the program's UTF-8, at the file
// boundary (iconv). Characters the target cannot hold become '?'; bytes that are not valid
// in the source are kept as '?' too, so a damaged line never stops the conversion.
#include <string>
#include <string_view>

namespace foundation {

std::string ConvertCodePage(std::string_view text, const char* fromCode, const char* toCode);
inline std::string ToUtf8From(std::string_view text, const char* codePage) {
  return ConvertCodePage(text, codePage, "UTF-8");
}
inline std::string FromUtf8To(std::string_view text, const char* codePage) {
  return ConvertCodePage(text, "UTF-8", codePage);
}

}  // namespace foundation
