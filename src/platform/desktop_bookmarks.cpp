/*
 * Reading and adding share one path and one normal form: folders are compared without trailing
 * separators, after the URIs in the file have been decoded. Adding first reads what is there,
 * gathers the missing lines in memory and then appends them in one go, so existing lines are never
 * rewritten.
 */
#include "platform/desktop_bookmarks.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_uri.h"

namespace platform {

namespace {

// The folder without a trailing separator ("/" stays).
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string DesktopBookmarksPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, as is an empty one.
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
    // Without a blank, find gives npos and substr takes the whole line.
    const std::string uri = line.substr(0, line.find(' '));
    std::string path = PathOfFileUri(uri);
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
    // Remembering the path here also drops repeats within `folders`: "/a" and "/a/" add one line.
    known.push_back(path);
    added += FileUri(path) + "\n";
    ++count;
  }
  // With nothing new, neither the folder nor the file is created or touched.
  if (count == 0) return 0;
  const std::string file = DesktopBookmarksPath();
  std::error_code error;
  // The error is not examined here; if the folder is still missing, opening the file below fails
  // and gives -1.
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
