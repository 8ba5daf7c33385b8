#pragma once
// Small text and path helpers of the catalog services: the root of a path, the character
// at a position of a UTF-8 text, and the creation of a folder path. The wildcard matcher
// they go with is foundation::MatchWildcard; CreateFolderChecked is in connection.h.
#include <cstddef>
#include <string>
#include <string_view>

namespace catalog {

// 1 and `path` cut to "/" when it is absolute; 0 (unchanged) otherwise.
int GetRootOfPath(std::string& path);

// The code point of the UTF-8 character at `at`; a byte that starts no valid character is
// its own value. 0 past the end.
char32_t GetMBChar(std::string_view text, std::size_t at);

// Creates every missing folder of the path; false at the first that cannot be made (the
// reason in errno), also when a file stands where a folder should.
bool CreateFolderPath(const std::string& path);

}  // namespace catalog
