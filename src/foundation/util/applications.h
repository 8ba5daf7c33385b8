#pragma once
// The installed applications, as GIO knows them from the desktop entries and the association
// lists (mimeapps.list, mimeinfo.cache) of the XDG folders: those that open a MIME type, the
// file of an entry by its id, and starting an entry's program with files (never through a
// shell). An entry whose program is not installed is not an application here.
//
// GLib reads the XDG folders once a process: a change of XDG_DATA_HOME and the others after
// the first look-up is not seen.
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// The path of an entry by its id ("org.example.App.desktop"; a '-' may stand for a folder).
std::optional<std::string> FindDesktopFile(const std::string& id);
// Entry ids that open the MIME type itself, in preference order: the default first, then the
// added associations and the entries of the folders' mimeinfo.cache; removed associations
// are left out; each id once.
std::vector<std::string> FindApplicationsForMimeType(const std::string& mimeType);
// The entry files of every application a person may be offered (NoDisplay and the desktop's
// OnlyShowIn rules honoured).
std::vector<std::string> InstalledApplicationFiles();
// Starts the entry's program with the files (paths or URLs), detached; true when it started.
// A program that takes one file ("%f") is started once for each.
bool LaunchDesktopEntry(const std::string& entryPath, const std::vector<std::string>& files);

}  // namespace foundation
