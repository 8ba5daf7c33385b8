#pragma once
// Numbers the print pages read from what the user typed: digits, the user's decimal sign
// or '.', nothing else.
#include <string>

namespace print {

// The user's decimal sign (the first byte of the locale's; '.' when it has none).
char LocaleDecimalSeparator();
bool HasInvalidNumberChars(const std::string& text, char decimal);

}  // namespace print
