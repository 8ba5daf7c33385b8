#pragma once
// The folder or file picker of the maintenance wizard's location and import pages.
#include <string>

class QWidget;

namespace maintenance {

// Where a picker for `path` starts: the path without a trailing '/', shortened by whole
// components until it exists; empty when nothing of it exists.
std::string BrowseStartFolder(const std::string& path);

// Lets the user pick a file (an existing one) or a folder, starting at BrowseStartFolder of
// `path`; the choice replaces `path`. True when the user chose.
bool BrowseForPath(QWidget* owner, const std::string& title, bool pickFile, std::string& path);

}  // namespace maintenance
