#pragma once
// The desktop's folder bookmarks ("$XDG_CONFIG_HOME/gtk-3.0/bookmarks", the file managers'
// favourites): one "file://" URI a line, optionally followed by a blank and a label.
#include <string>
#include <vector>

namespace platform {

// The bookmarks file's path (XDG_CONFIG_HOME, else ~/.config).
std::string DesktopBookmarksPath();

// Appends a bookmark for each absolute folder path that the file does not hold yet; the
// lines already there are kept as they are. Answers how many were added, -1 when the file
// could not be written.
int AddFolderBookmarks(const std::vector<std::string>& folders);

// The folder paths the file's "file://" lines name (labels left off, URIs decoded).
std::vector<std::string> ReadFolderBookmarks();

}  // namespace platform
