#pragma once
// "file://" URIs of absolute paths, as the desktop's bookmarks and the clipboard's file lists
// hold them.
#include <string>
#include <string_view>

namespace platform {

// Every byte but the unreserved characters and '/' percent-encoded, so a blank, "#", "%", a
// line break or a name in any script stays inside its one line and decodes back to the same
// bytes.
std::string FileUri(std::string_view path);

// The path of a "file://" URI; empty for another scheme or a bad escape.
std::string PathOfFileUri(std::string_view uri);

}  // namespace platform
