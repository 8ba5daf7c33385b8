#pragma once
// Case rules for names that the program treats as identifiers: registry key and value
// names, registered message names. They compare without regard to case (letters beyond
// ASCII included, by their Unicode upper-case form) and keep the case they were given.
// The rules do not follow the user's locale, so the same names match on every machine.
#include <string>
#include <string_view>

namespace platform {

// The upper-case form of a UTF-8 text; bytes that are not valid UTF-8 stay as they are.
std::string FoldCase(std::string_view text);
// The lower-case form by the same rule (the Unicode tables, not the user's locale).
std::string LowerCase(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
