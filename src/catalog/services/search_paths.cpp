/*
 * Independent, stateless helpers: two only examine or cut text, the third creates folders on disk.
 */
#include "catalog/services/search_paths.h"

#include "foundation/util/path_helpers.h"
#include "platform/utf8.h"

namespace catalog {

int GetRootOfPath(std::string& path) {
  if (path.empty() || path.front() != '/') return 0;
  path = "/";
  return 1;
}

char32_t GetMBChar(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  char32_t cp = 0;
  // Without the cast, a signed char would sign-extend: byte 0xE9 would come back as 0xFFFFFFE9
  // instead of 0xE9.
  if (platform::utf8::Decode(text, at, &cp) == 0) return static_cast<unsigned char>(text[at]);
  return cp;
}

bool CreateFolderPath(const std::string& path) {
  return foundation::CreateDirectoryPath(path);
}

}  // namespace catalog
