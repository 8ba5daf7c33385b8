#pragma once
// File-name style wildcard patterns: "*" any run of characters, "?" one character, "[abc]"
// one character of a set, "[!abc]" one outside it, "a-c" inside brackets a range, "\" takes
// the next character literally. A UTF-8 character counts as one. Comparison is exact:
// callers that want no case distinction fold both texts first.
#include <string_view>

namespace foundation {

// 1 when the whole text matches the whole pattern, else 0. Time grows with the product of
// the two lengths at worst, whatever the pattern holds.
int MatchWildcard(std::string_view text, std::string_view pattern);

}  // namespace foundation
