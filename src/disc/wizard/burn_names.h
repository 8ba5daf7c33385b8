#pragma once
// Names of the disc's entries: within the longest name the disc's Joliet tree keeps (counted
// in UTF-16 code units, as Joliet stores them) and numbered when siblings would meet. Cuts
// fall between characters, never inside one, and keep an extension whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace disc {

// UTF-16 code units of a UTF-8 text.
std::size_t Utf16Units(std::string_view text);
// `name` within `maxUnits`: a longer one keeps its extension (the text after the last ".",
// when that is short enough to leave room) and loses characters before it.
std::string ShortenDiscName(const std::string& name, std::size_t maxUnits);
// A file's numbered name: "base_n.ext" ("base_n" without an extension), within `maxUnits`.
std::string NumberedFileName(const std::string& name, int n, std::size_t maxUnits);
// A folder's numbered name: "name (n)", within `maxUnits`.
std::string NumberedFolderName(const std::string& name, int n, std::size_t maxUnits);

}  // namespace disc
