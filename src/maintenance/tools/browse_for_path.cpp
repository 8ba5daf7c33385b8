/*
 * Shows a folder or file picker that opens at the nearest existing folder of the path already
 * entered. BrowseForPath has BrowseStartFolder cut that path down first, and replaces the caller's
 * path only after a confirmed choice that is not empty.
 */
#include "maintenance/tools/browse_for_path.h"

#include <sys/stat.h>

#include "ui/common_dialogs.h"
#include "ui/message_box.h"

namespace maintenance {

std::string BrowseStartFolder(const std::string& path) {
  std::string start = path;
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  struct stat st {};
  // With only "/a" on disk, "/a/b/c" becomes "/a/b" and then "/a"; an existing file is likewise
  // cut to its folder.
  while (!start.empty() && !(::stat(start.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    const std::size_t slash = start.rfind('/');
    if (slash == std::string::npos) return {};
    start = slash == 0 ? "/" : start.substr(0, slash);
  }
  return start;
}

bool BrowseForPath(QWidget* owner, const std::string& title, bool pickFile, std::string& path) {
  const std::string start = BrowseStartFolder(path);
  if (!pickFile) {
    std::string chosen;
    if (!ui::BrowseForFolder(owner, title, start, chosen) || chosen.empty()) return false;
    path = chosen;
    return true;
  }
  ui::FileDialog dialog(true, {}, {},
                        ui::OFN_EXPLORER | ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY, {}, owner);
  dialog.SetTitle(title);
  dialog.SetInitialFolder(start);
  if (dialog.DoModal() != ui::IDOK || dialog.GetPathName().empty()) return false;
  path = dialog.GetPathName();
  return true;
}

}  // namespace maintenance
