/*
 * Wraps file copying, folder lookup, fonts, backup names and dates, and the archive plug-in search
 * for the maintenance tools. The functions share no state, and the ones that can fail answer with
 * a bool. The two display-name functions go through GetSpecialFolderPath, which accepts a folder
 * only if it exists on disk.
 */
#include "maintenance/maintenance_utilities.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QStandardPaths>
#include <QTime>

#include "foundation/util/path_helpers.h"
#include "platform/datetime.h"
#include "plugins/archive_session.h"
#include "plugins/image/image.h"

namespace maintenance {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's folder of `location` (xdg-user-dirs), when it exists as a folder.
bool UserFolder(QStandardPaths::StandardLocation location, std::string& path) {
  // Trailing slashes are cut so that callers can append "/name": "/home/u/Music/" becomes
  // "/home/u/Music", while a lone "/" stays.
  path = QStandardPaths::writableLocation(location).toStdString();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (IsFolder(path)) return true;
  // Cleared so that a false result does not leave the path of a folder that is not there.
  path.clear();
  return false;
}

}  // namespace

bool CopyFileCreatingFolder(const std::string& source, const std::string& destination,
                            bool failIfExists, const platform::CopyProgress& progress) {
  std::string folder;
  foundation::GetFolderOfPath(destination, folder);
  // The folder has to exist before the copy starts; if it cannot be made, no copy is tried.
  if (!foundation::CreateDirectoryPathOrReport(folder, false)) return false;
  // The third argument says whether to overwrite, hence the negation; 0 is the success code.
  return platform::CopyFileContents(source, destination, !failIfExists, progress) == 0;
}

bool GetSpecialFolderPath(std::string& path, int csidl) {
  switch (csidl) {
    case CSIDL_PERSONAL:
      return UserFolder(QStandardPaths::DocumentsLocation, path);
    case CSIDL_MYMUSIC:
      return UserFolder(QStandardPaths::MusicLocation, path);
    case CSIDL_MYVIDEO:
      return UserFolder(QStandardPaths::MoviesLocation, path);
    case CSIDL_DESKTOPDIRECTORY:
      return UserFolder(QStandardPaths::DesktopLocation, path);
    case CSIDL_MYPICTURES:
      return UserFolder(QStandardPaths::PicturesLocation, path);
    default:
      path.clear();
      return false;
  }
}

bool GetMyDocumentsDisplayName(std::string& path) {
  return GetSpecialFolderPath(path, CSIDL_PERSONAL);
}

bool GetDesktopDisplayName(std::string& path) {
  return GetSpecialFolderPath(path, CSIDL_DESKTOPDIRECTORY);
}

QFont CreateBoldTitleFont() {
  QFont font = QApplication::font("QMessageBox");
  font.setFamily(QStringLiteral("Verdana Bold"));
  font.setWeight(QFont::Bold);
  font.setPointSize(12);
  return font;
}

std::string FormatNumberedName(const std::string& name, int number) {
  // Numbers 0 and 1 give the plain name: ("Photos", 1) stays "Photos", ("Photos", 3) gives
  // "Photos(3)".
  if (number < 2) return name;
  return name + "(" + std::to_string(number) + ")";
}

bool FormatFileTimeText(const FILETIME& time, std::string& text, const QLocale& locale) {
  // Emptied first, so each early return leaves no text from an earlier call.
  text.clear();
  SYSTEMTIME st;
  if (!platform::FileTimeToSystemTime(&time, &st)) return false;
  const QDate date(st.wYear, st.wMonth, st.wDay);
  const QTime clock(st.wHour, st.wMinute, st.wSecond);
  if (!date.isValid() || !clock.isValid()) return false;
  // In an English locale 5 March 2024, 09:07:02 becomes "March 05 2024 09:07:02"; the month name
  // follows the locale.
  text = locale.toString(date, QStringLiteral("MMMM dd yyyy")).toStdString() +
         locale.toString(clock, QStringLiteral(" HH:mm:ss")).toStdString();
  return true;
}

bool FindZipArchivePlugIn(plugins::AM_PlugIn** plugIn, std::uint32_t* formatId) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  // Without a plug-in manager the search is skipped and formatId is not written.
  plugins::AM_PlugIn* found =
      manager ? plugins::FindBackupArchivePlugIn(*manager, formatId) : nullptr;
  // The caller's pointer is set on failure too, then to null; a caller that needs only the answer
  // may pass null.
  if (plugIn) *plugIn = found;
  return found != nullptr;
}

}  // namespace maintenance
