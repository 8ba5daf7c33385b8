#include "platform/desktop_bookmarks.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// A file URI of an absolute path: every byte but the unreserved ones and '/' percent-encoded,
// so a blank (the label's separator) or a line break never enters the line.
std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a "file://" URI; empty for another scheme or a bad escape.
std::string PathOfUri(const std::string& uri) {
  static const std::string kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return {};
  std::string out;
  for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    if (i + 2 >= uri.size()) return {};
    const int high = HexValue(uri[i + 1]), low = HexValue(uri[i + 2]);
    if (high < 0 || low < 0) return {};
    out += char(high * 16 + low);
    i += 2;
  }
  return out;
}

// The folder without a trailing separator ("/" stays).
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string DesktopBookmarksPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/gtk-3.0/bookmarks";
}

std::vector<std::string> ReadFolderBookmarks() {
  std::vector<std::string> out;
  std::ifstream in(DesktopBookmarksPath());
  std::string line;
  while (std::getline(in, line)) {
    const std::string uri = line.substr(0, line.find(' '));
    std::string path = PathOfUri(uri);
    if (!path.empty()) out.push_back(Trimmed(path));
  }
  return out;
}

int AddFolderBookmarks(const std::vector<std::string>& folders) {
  std::vector<std::string> known = ReadFolderBookmarks();
  std::string added;
  int count = 0;
  for (const std::string& folder : folders) {
    if (folder.empty() || folder.front() != '/') continue;
    const std::string path = Trimmed(folder);
    if (std::find(known.begin(), known.end(), path) != known.end()) continue;
    known.push_back(path);
    added += FileUri(path) + "\n";
    ++count;
  }
  if (count == 0) return 0;
  const std::string file = DesktopBookmarksPath();
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  // A last line without its line break is ended before the new ones.
  std::string before;
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    before = text.str();
  }
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return -1;
  if (!before.empty() && before.back() != '\n') out << '\n';
  out << added;
  return out.good() ? count : -1;
}

}  // namespace platform
