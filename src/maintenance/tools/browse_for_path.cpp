#include "maintenance/tools/browse_for_path.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QString>

namespace maintenance {

std::string BrowseStartFolder(const std::string& path) {
  std::string start = path;
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  struct stat st {};
  while (!start.empty() && !(::stat(start.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    const std::size_t slash = start.rfind('/');
    if (slash == std::string::npos) return {};
    start = slash == 0 ? "/" : start.substr(0, slash);
  }
  return start;
}

bool BrowseForPath(QWidget* owner, const std::string& title, bool pickFile, std::string& path) {
  const QString start = QString::fromStdString(BrowseStartFolder(path));
  const QString chosen =
      pickFile ? QFileDialog::getOpenFileName(owner, QString::fromStdString(title), start)
               : QFileDialog::getExistingDirectory(owner, QString::fromStdString(title), start);
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

}  // namespace maintenance
