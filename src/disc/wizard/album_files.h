#pragma once
// The files of an album disc that the program carries: the album's pages, scripts, style
// sheets and pictures, and the autorun launcher. They are written into the staging folder as
// new files only: a file that is there already is never overwritten, so a build that did not
// clear the staging folder first fails instead of mixing two albums.
//
// Linux file systems have no hidden attribute, and the album needs its exact names, so the
// files the album keeps out of sight are written under their own names; the album folder
// "Data" holds them apart from the pictures.
#include <string>
#include <string_view>
#include <vector>

namespace disc {

// The album folder's name at the disc root and its folder of templates and scripts.
extern const char* const kAlbumFolderName;
extern const char* const kAlbumDataFolderName;
extern const char* const kAlbumDataFileName;

// The files written into the album's "Data" folder, in the order they are written.
const std::vector<std::string>& AlbumDataFiles();

// Writes the program's resource `resource` (a Qt resource path) to `target`, a file that
// must not exist yet. True when every byte was written.
bool WriteResourceToFile(const std::string& resource, const std::string& target);

// Writes "index.htm" into `albumFolder`, makes its folder "Data" (when missing) and writes
// the album's files into it. The first failure ends with false.
bool WriteAlbumPages(const std::string& albumFolder);

// Writes the launcher "ShellExe.exe" into `folder` (a new file).
bool WriteLauncher(const std::string& folder);

// Writes `text` to `path`, replacing what the file held (data.js and Autorun.inf are made
// again by each build).
bool WriteTextFile(const std::string& path, std::string_view text);

}  // namespace disc
