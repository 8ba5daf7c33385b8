#pragma once
// UTF-8 text as the program stores and shows it: every routine that needs to know where a
// character starts or ends lives here, so no caller cuts a character in two.
//
// Bytes that do not form a valid sequence (a stray continuation byte, an overlong form, a
// surrogate, a truncated sequence, a value past U+10FFFF) count as one character each and
// are kept as they are: text read from outside is never lost by walking over it.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The valid sequence at `at`: its length (1 to 4) with the code point in `*cp`, or 0 when
// no valid sequence starts there (then `*cp` is left alone).
std::size_t Decode(std::string_view text, std::size_t at, char32_t* cp);

// Appends `cp`; a surrogate or a value past U+10FFFF becomes U+FFFD.
void Encode(char32_t cp, std::string& out);

bool IsValid(std::string_view text);

// Where the character after the one at `at` starts (a stray byte is one character).
std::size_t Next(std::string_view text, std::size_t at);

// At most `maxBytes` of `text`, never ending inside a character.
std::string_view Cut(std::string_view text, std::size_t maxBytes);

std::size_t Count(std::string_view text);

// The columns the text takes in a terminal or a monospaced font: two for a wide (CJK)
// character, none for a combining mark, one for every other character and stray byte.
std::size_t DisplayWidth(std::string_view text);

// How many bytes from `at` on are ASCII (each a character of its own), `limit` at most.
std::size_t AsciiRun(std::string_view text, std::size_t at, std::size_t limit);

// The byte offset of character `chars` (the size when the text is shorter).
std::size_t OffsetOf(std::string_view text, std::size_t chars);

// The first, the last, or `count` characters from character `start` (counted from 0).
std::string_view Left(std::string_view text, std::size_t chars);
std::string_view Right(std::string_view text, std::size_t chars);
std::string_view Mid(std::string_view text, std::size_t start, std::size_t count);

}  // namespace platform::utf8
