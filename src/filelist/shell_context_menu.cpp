/*
 * Builds one popup menu for a set of absolute paths, waits for a choice and carries it out. The
 * paths are checked first, then the application entries are followed by the two fixed commands.
 * The chosen id decides between trash, opening the parent folders and launching an application.
 */
#include "filelist/shell_context_menu.h"

#include <unistd.h>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "filelist/file_list_controller_base.h"
#include "foundation/util/applications.h"
#include "foundation/util/path_helpers.h"
#include "ui/menu.h"

namespace {

// Both fixed ids are tested before the application entries are searched, so an application entry
// must not carry either of them.
constexpr UINT kOpenFolderCommand = 0x7FFE;
constexpr UINT kTrashCommand = 0x7FFF;

// The process's working folder is put back after a launch that may change it.
class WorkingFolderKeeper {
 public:
  WorkingFolderKeeper() {
    char buffer[4096];
    // If getcwd fails, saved_ stays empty and the destructor leaves the working folder alone.
    if (::getcwd(buffer, sizeof buffer)) saved_ = buffer;
  }
  ~WorkingFolderKeeper() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) saved_.clear();
  }
  WorkingFolderKeeper(const WorkingFolderKeeper&) = delete;
  WorkingFolderKeeper& operator=(const WorkingFolderKeeper&) = delete;

 private:
  std::string saved_;
};

}  // namespace

int ShowShellContextMenu(QWidget* owner, const std::vector<std::string>& paths, int x, int y,
                         const ShellTrashAction& trash) {
  if (paths.empty()) return 0;
  // Every path stands for itself: a name that also exists in another path's folder must not
  // receive the action meant for this one.
  for (const std::string& path : paths) {
    std::error_code error;
    // One relative or absent path refuses the whole set before a menu is built. symlink_status
    // does not follow links, so a link whose target is gone still counts as existing.
    if (path.empty() || path.front() != '/' ||
        !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
      return 0;
  }
  std::unique_ptr<QMenu> menu(CFileListControllerBase::BuildApplicationMenu(paths, owner));
  if (!menu) menu = std::make_unique<QMenu>(owner);
  if (!menu->actions().isEmpty()) menu->addSeparator();
  ui::SetCommandOf(menu->addAction(QStringLiteral("開啟所在的資料夾(&I)")), kOpenFolderCommand);
  if (trash) ui::SetCommandOf(menu->addAction(QStringLiteral("移至垃圾桶(&T)")), kTrashCommand);

  const UINT chosen = ui::TrackPopupMenu(menu.get(), QPoint(x, y), nullptr, ui::TPM_RETURNCMD);
  // Closing the menu without a choice counts as success.
  if (chosen == 0) return 1;
  if (chosen == kTrashCommand) return trash(paths) ? 1 : 0;
  if (chosen == kOpenFolderCommand) {
    // The set opens a shared folder once: /a/x and /a/y give a single /a.
    std::set<std::string> folders;
    for (const std::string& path : paths) folders.insert(foundation::ParentPathOf(path));
    bool opened = true;
    // openUrl stands left of && so that the remaining folders are still opened after one has
    // failed.
    for (const std::string& folder : folders)
      opened =
          QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder))) && opened;
    return opened ? 1 : 0;
  }
  for (QAction* action : menu->actions())
    if (ui::CommandOf(action) == chosen) {
      // The keeper is destroyed after the return value has been computed, so the folder is
      // restored once the launch call is over.
      const WorkingFolderKeeper keeper;
      return foundation::LaunchDesktopEntry(action->data().toString().toStdString(), paths) ? 1 : 0;
    }
  return 0;
}
