#pragma once
// Percent-encoding of URIs and query texts (RFC 3986): a byte that may not stand as itself
// is written as '%' and two upper-case hexadecimal digits.
#include <string>
#include <string_view>

namespace platform {

// Letters, digits and "-._~": the bytes a URI never needs to escape.
bool IsUnreservedUriByte(unsigned char c);

// Appends "%XX" for `byte`.
void AppendPercentEscape(std::string& out, unsigned char byte);

// `text` with every byte but the unreserved ones and those in `alsoKept` escaped.
std::string PercentEncode(std::string_view text, std::string_view alsoKept = {});

// The value of hexadecimal digit `c` (either case); -1 for another character.
int HexDigitValue(char c);

}  // namespace platform
