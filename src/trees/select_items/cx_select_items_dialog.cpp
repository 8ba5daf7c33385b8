/*
 * Opens the item-selection dialog on a useful folder with a first selection, and copies the chosen
 * paths out after OK. OnInitDialog lets the base build its lists and trees before it fills them,
 * and DoModal reads the result once the base has closed. The start folder comes from the host's
 * scope, the stored default or the pictures folder, in that order.
 */
#include "trees/select_items/cx_select_items_dialog.h"

#include <QGuiApplication>
#include <filesystem>

#include "app/settings/options.h"
#include "foundation/util/item_id_list.h"
#include "foundation/util/ui_helpers.h"
#include "model/data_manager.h"
#include "platform/mounts.h"

bool IsOnFixedDrive(const std::string& path) {
  return platform::GetDriveType(path) == platform::DRIVE_FIXED;
}

// The base is given the address of this object's own copy, so the caller's request need not
// outlive the constructor. The copy is made after the base is constructed, so the base constructor
// may store the pointer but must not read through it.
CCXSelectItemsDialog::CCXSelectItemsDialog(QWidget* owner, IBrowser* host,
                                           const SelectItemsRequest& request,
                                           std::vector<std::string>* chosen)
    : CSelectItemsDialog(&request_, host, owner), request_(request), chosen_(chosen) {}

int CCXSelectItemsDialog::DoModal() {
  const int result = CSelectItemsDialog::DoModal();
  // The lists are gone by now; the paths come from the items the base saved while closing.
  if (result == ui::IDOK && chosen_) GetChosenPaths(*chosen_);
  return result;
}

bool CCXSelectItemsDialog::OnInitDialog() {
  if (!request_.title.empty()) setWindowTitle(QString::fromStdString(request_.title));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool started = CSelectItemsDialog::OnInitDialog();
  if (started) {
    if (DirEntryRefCountPtr folder = StartFolder()) {
      ShowFolder(folder);
      BrowseFolders(CDirRefTable{folder}, 0);
    }
    if (!request_.initialPaths.empty()) SelectFiles(request_.initialPaths);
  }
  QGuiApplication::restoreOverrideCursor();
  return started;
}

DirEntryRefCountPtr CCXSelectItemsDialog::UsableDefaultFolder() {
  app::COptions* options = GetOptions();
  DataManager* hub = GetDataManager();
  if (!options || !hub) return {};
  foundation::LPITEMIDLIST list = options->GetBrowserOptions().Access()->GetDefaultFolder(nullptr);
  const std::optional<std::string> path = foundation::PidlToPath(list);
  foundation::ShellFree(list);
  if (!path || path->empty()) return {};
  std::error_code error;
  // The error_code form answers false for a path that cannot be read, where the other form would
  // throw.
  if (!std::filesystem::is_directory(*path, error) || !IsOnFixedDrive(*path)) return {};
  DirEntryRefCountPtr item = hub->GetItem(*path);
  return item && item->IsFolder(false) ? item : DirEntryRefCountPtr{};
}

DirEntryRefCountPtr CCXSelectItemsDialog::StartFolder() {
  IBrowser* host = GetHost();
  if (host) {
    CDirRefTable scope;
    host->GetScope(&scope, nullptr, nullptr);
    if (!scope.empty() && scope.front()) return scope.front();
  }
  if (DirEntryRefCountPtr folder = UsableDefaultFolder()) return folder;
  app::COptions* options = GetOptions();
  DataManager* hub = GetDataManager();
  foundation::LPITEMIDLIST pictures = nullptr;
  if (!foundation::GetMyPicturesPidl(&pictures)) return {};
  // The id list is still needed for the path below, so it is freed only after both uses.
  if (options) options->GetBrowserOptions().Access()->SetDefaultFolder(pictures);
  const std::optional<std::string> path = foundation::PidlToPath(pictures);
  foundation::ShellFree(pictures);
  return path && hub ? hub->GetItem(*path) : DirEntryRefCountPtr{};
}
