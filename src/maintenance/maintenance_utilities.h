#pragma once
// The small helpers the catalog maintenance tools share: a file copied into a folder that may
// not exist yet, the places of the user's special folders, the bold title font of the
// wizards, the names of numbered backups, the text of a backup date, and the archive plug-in
// that writes the catalog archive.
#include <QFont>
#include <QLocale>
#include <cstdint>
#include <string>

#include "platform/file_copy.h"
#include "platform/wintypes.h"

namespace plugins {
class AM_PlugIn;
}  // namespace plugins

namespace maintenance {

// The special folders by the shell's ids.
inline constexpr int CSIDL_PERSONAL = 0x0005;  // Documents
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_MYPICTURES = 0x0027;

// Copies `source` to `destination`, making the destination's folder with every missing level
// first (a failure there is reported to the user). With `failIfExists` an existing
// destination is kept and the copy fails. The copy takes its name only when whole: a failed
// one leaves nothing behind. `progress` hears of every chunk and may stop the copy. True when
// the file was copied.
bool CopyFileCreatingFolder(const std::string& source, const std::string& destination,
                            bool failIfExists, const platform::CopyProgress& progress = nullptr);

// The folder the user's settings name for `csidl` (the XDG user folders), when it exists.
bool GetSpecialFolderPath(std::string& path, int csidl);
bool GetMyDocumentsDisplayName(std::string& path);
bool GetDesktopDisplayName(std::string& path);

// The wizards' title font: the message font in bold "Verdana Bold", 12 points.
QFont CreateBoldTitleFont();

// `name` for a number below 2, else "name(number)".
std::string FormatNumberedName(const std::string& name, int number);

// The date and time of `time` as "MMMM dd yyyy HH:mm:ss" in `locale`, the value taken as it
// stands (no time-zone change). False, with an empty text, when it is no calendar time.
bool FormatFileTimeText(const FILETIME& time, std::string& text, const QLocale& locale = QLocale());

// The archive plug-in that handles "ZIP", in table order, and that format's id. False when
// none is enabled.
bool FindZipArchivePlugIn(plugins::AM_PlugIn** plugIn, std::uint32_t* formatId);

}  // namespace maintenance
