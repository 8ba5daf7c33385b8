// Starting the synchronisation program on a settings file, as a run the user started.
#include <QProcess>
#include <QString>
#include <QStringList>

#include "frames/sync_profile.h"

namespace sync_settings {

bool RunSyncNow(const std::string& name) {
  std::string program;
  if (!IsValidName(name) || !FindSyncProgram(program)) return false;
  // Separate arguments, no shell: the name cannot become a second command.
  const QStringList arguments = {QString::fromLatin1(kProgramSwitches),
                                 QString::fromStdString(FileName(name))};
  return QProcess::startDetached(QString::fromStdString(program), arguments,
                                 QString::fromStdString(Folder()));
}

}  // namespace sync_settings
