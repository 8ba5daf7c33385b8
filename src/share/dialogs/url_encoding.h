#pragma once
// Percent-encoding of texts that go into URIs and form bodies: RFC 3986 unreserved
// characters stay, every other byte (UTF-8 included) becomes "%" and two hexadecimal digits.
#include <string>

namespace share {

std::string PercentEncode(const std::string& text);
// application/x-www-form-urlencoded: as PercentEncode, with a space as "+".
std::string FormEncode(const std::string& text);

}  // namespace share
