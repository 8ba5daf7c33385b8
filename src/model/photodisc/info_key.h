#pragma once
// "key = value" lines of a disc's description file (Info.cd of a Picture CD).
#include <cstddef>
#include <string>

namespace model {

// Reads the file line by line; the first line "key = value" whose key equals `key` without
// regard to case gives the value, cut at `maxLength` bytes (never inside a UTF-8 sequence).
// Lines are read whole whatever their length, so the tail of a long line never counts as a
// line of its own. 1 when the file could be opened (`value` is left alone when no line
// matches), else 0.
int ReadInfoKey(const std::string& key, std::string* value, std::size_t maxLength,
                const std::string& path);

}  // namespace model
