#pragma once
// The one boundary between native folder paths and the catalog's stored form.
//
// The catalog keeps a folder as (root, path below the root): the root's NAME is the mount
// point that holds it ("/", "/media/card"), the path below it has the stored form "\" for
// the root folder and "\a\b\" for folder b in folder a. Folder rows hold each name in that
// form too. A Linux name may contain '\' (and then would split into two stored names), so
// names are escaped on the way in: '%' becomes "%25", '\' becomes "%5C" and trailing blanks
// (which a text column drops) "%20"; nothing else changes, so a plain name reads the same
// in the catalog as on disk.
#include <string>
#include <string_view>
#include <vector>

namespace catalog::folder_path {

inline constexpr char kStoredSeparator = '\\';
inline constexpr const char* kRootFolderName = "\\";

// A native file or folder name in its stored form, and back. A '%' the stored form does
// not follow with two hex digits stays as it stands.
std::string EscapeName(std::string_view nativeName);
std::string UnescapeName(std::string_view storedName);

// A file's name as the asset table's NAME column holds it, and back. A name of valid UTF-8
// is stored as it is (every catalog written before keeps reading the same); one that is not
// becomes kEscapedNameMark followed by the name with '%' and each byte that starts no valid
// character as "%XX", so a strict UTF-8 reader reads the table and the program still finds
// the file. A valid name that itself starts with the mark is escaped too, so the stored
// form always reads back to the bytes it came from.
inline constexpr std::string_view kEscapedNameMark = "\xEF\xBF\xBD";  // U+FFFD
std::string StoredFileName(std::string_view nativeName);
std::string NativeFileName(std::string_view storedName);

// The components of an absolute native path: empty and "." parts dropped, ".." taking the
// previous part away (never above "/"). False for an empty or relative path.
bool SplitNative(std::string_view path, std::vector<std::string>& parts);

// The stored path of native components: "\" for none, else "\a\b\" (each part escaped).
std::string StoredFromParts(const std::vector<std::string>& parts, std::size_t first = 0);

// The stored names of a stored path, in order (empty parts skipped), still escaped.
std::vector<std::string> SplitStored(std::string_view storedPath);

// Of the root names (native mount points), the one whose components are the longest
// whole-component prefix of `pathParts`: its index, or -1 when none is. "/" is a prefix of
// every path; "/media/usb" is one of "/media/usb/a" but not of "/media/usbstick".
int LongestRoot(const std::vector<std::string>& pathParts,
                const std::vector<std::string>& rootNames);

// A native path as (index of its root among `rootNames`, stored path below it). False
// when the path is not absolute or no root holds it.
bool StoredFromNative(std::string_view nativePath, const std::vector<std::string>& rootNames,
                      int& rootIndex, std::string& storedPath);

// The native folder path of a root name and a stored path below it, ending with '/':
// "/media/usb" and "\a\b\" give "/media/usb/a/b/"; "/" and "\" give "/".
std::string NativeFromStored(std::string_view rootName, std::string_view storedPath);

// Whether `name` can stand for one entry of a folder: not empty, not "." or "..", without
// '/' or NUL. Names read from outside (an exchange file, another catalog's tables) are held
// to it: any other would make the path built for the item lead to another place.
bool IsOneNativeName(std::string_view name);
// The same of a name in the stored form, which besides holds no separator '\'.
bool IsOneStoredName(std::string_view storedName);

}  // namespace catalog::folder_path
