/*
 * Translates folder paths and names between their native and stored forms. On the way in,
 * StoredFromNative splits a path into components, picks the root that covers the most of them and
 * joins the rest with each name escaped. On the way out, NativeFromStored splits the stored path
 * first and unescapes each name afterwards, so an escaped separator cannot split a name. File
 * names take a separate route that escapes only the names it marks.
 */
#include "catalog/storage/folder_path.h"

#include "platform/percent_encoding.h"
#include "platform/utf8.h"

namespace catalog::folder_path {
std::string EscapeName(std::string_view nativeName) {
  // A text column loses trailing blanks: they are kept as escapes.
  std::size_t kept = nativeName.size();
  while (kept > 0 && nativeName[kept - 1] == ' ') --kept;
  std::string out;
  out.reserve(nativeName.size());
  for (std::size_t i = 0; i < nativeName.size(); ++i) {
    const char c = nativeName[i];
    // Position is tested before the character, so blanks inside the name stay plain: "a b  " gives
    // "a b%20%20".
    if (i >= kept)
      out += "%20";
    else if (c == '%')
      out += "%25";
    else if (c == kStoredSeparator)
      out += "%5C";
    else
      out += c;
  }
  return out;
}

std::string StoredFileName(std::string_view nativeName) {
  if (platform::utf8::IsValid(nativeName) && !nativeName.starts_with(kEscapedNameMark))
    return std::string(nativeName);
  std::string out(kEscapedNameMark);
  for (std::size_t i = 0; i < nativeName.size();) {
    char32_t cp = 0;
    const std::size_t length = platform::utf8::Decode(nativeName, i, &cp);
    // Length 0 means no valid character starts here, so one byte is escaped and decoding resumes
    // at the next: a byte FF between "a" and "b" gives the mark and "a%FFb". A '%' is escaped too,
    // or UnescapeName could take it for the start of an escape.
    if (length == 0 || nativeName[i] == '%') {
      platform::AppendPercentEscape(out, static_cast<unsigned char>(nativeName[i]));
      ++i;
    } else {
      out.append(nativeName.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string NativeFileName(std::string_view storedName) {
  if (!storedName.starts_with(kEscapedNameMark)) return std::string(storedName);
  return UnescapeName(storedName.substr(kEscapedNameMark.size()));
}

std::string UnescapeName(std::string_view storedName) {
  std::string out;
  out.reserve(storedName.size());
  for (std::size_t i = 0; i < storedName.size(); ++i) {
    const char c = storedName[i];
    // Two more characters must follow the '%', otherwise it is copied. "%5C" gives 5 * 16 + 12 =
    // 92, the backslash.
    if (c == '%' && i + 2 < storedName.size()) {
      const int hi = platform::HexDigitValue(storedName[i + 1]),
                lo = platform::HexDigitValue(storedName[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool SplitNative(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  if (path.empty() || path.front() != '/') return false;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    // Resolved by text alone, without reading the disk: "/a/../b//c" gives "b" and "c".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    at = end + 1;
  }
  return true;
}

std::string StoredFromParts(const std::vector<std::string>& parts, std::size_t first) {
  std::string out(1, kStoredSeparator);
  for (std::size_t i = first; i < parts.size(); ++i) {
    out += EscapeName(parts[i]);
    out += kStoredSeparator;
  }
  return out;
}

std::vector<std::string> SplitStored(std::string_view storedPath) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < storedPath.size()) {
    std::size_t end = storedPath.find(kStoredSeparator, at);
    if (end == std::string_view::npos) end = storedPath.size();
    if (end > at) out.emplace_back(storedPath.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

int LongestRoot(const std::vector<std::string>& pathParts,
                const std::vector<std::string>& rootNames) {
  int best = -1;
  std::size_t bestLength = 0;
  std::vector<std::string> rootParts;
  for (std::size_t i = 0; i < rootNames.size(); ++i) {
    if (!SplitNative(rootNames[i], rootParts)) continue;
    if (rootParts.size() > pathParts.size()) continue;
    bool prefix = true;
    for (std::size_t k = 0; k < rootParts.size() && prefix; ++k)
      prefix = rootParts[k] == pathParts[k];
    if (!prefix) continue;
    // `best < 0` lets "/" be chosen with its zero parts; the strict comparison keeps the earlier
    // of two roots of equal length.
    if (best < 0 || rootParts.size() > bestLength) {
      best = int(i);
      bestLength = rootParts.size();
    }
  }
  return best;
}

bool StoredFromNative(std::string_view nativePath, const std::vector<std::string>& rootNames,
                      int& rootIndex, std::string& storedPath) {
  rootIndex = -1;
  storedPath.clear();
  std::vector<std::string> parts;
  if (!SplitNative(nativePath, parts)) return false;
  const int root = LongestRoot(parts, rootNames);
  if (root < 0) return false;
  std::vector<std::string> rootParts;
  SplitNative(rootNames[std::size_t(root)], rootParts);
  rootIndex = root;
  // For "/media/card/DCIM" under the roots "/" and "/media/card", two parts are skipped and the
  // result is "\DCIM\"; a path equal to its root gives "\".
  storedPath = StoredFromParts(parts, rootParts.size());
  return true;
}

std::string NativeFromStored(std::string_view rootName, std::string_view storedPath) {
  std::string out(rootName);
  if (out.empty() || out.back() != '/') out += '/';
  for (const std::string& name : SplitStored(storedPath)) {
    out += UnescapeName(name);
    out += '/';
  }
  return out;
}

// The search set is given its length, since a plain literal would end at its NUL.
bool IsOneNativeName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Tested after unescaping, because an escape can hide what is refused: "%2E%2E" reads back as ".."
// and "%2F" as "/".
bool IsOneStoredName(std::string_view storedName) {
  return storedName.find(kStoredSeparator) == std::string_view::npos &&
         IsOneNativeName(UnescapeName(storedName));
}

}  // namespace catalog::folder_path
