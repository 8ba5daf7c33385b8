/*
 * Shows where a catalogued folder was bound and lets the user bind its record to another folder.
 * OnInitDialog asks the catalog for the root and the folder's path, keeps the texts in members,
 * and DoDataExchange copies them to the controls. The change button runs OnChangeBinding, which
 * starts the picker at the shown target path and turns the choice into a root id and a path below
 * that root for the catalog. Once a folder is picked, the outcome goes through Finish, which
 * closes the dialog with IDOK after a rebind and with 0 after a failure.
 */
#include "maintenance/tools/folder_rebind_dialog.h"

#include <algorithm>
#include <climits>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/util/shell_helpers.h"
#include "maintenance/tools/volume_text.h"
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/virtual_folder.h"
#include "platform/mounts.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

ui::DialogTemplate RebindTemplate() {
  using namespace ui::tpl;
  using D = CDBFolderRebindDlg;
  return Template(D::kTemplateId, "資料夾繫結")
      .Row(Label("資料夾:"), Label({}, D::kFolderName).Stretch())
      .Row(Group("目前的繫結資訊")
               .Row(Label("目前的繫結無效，因為目標資料夾不存在。按「變更繫結」可修正此問題。"))
               .Row(Label("路徑:"), Label({}, D::kRootPath).Style(ui::SS_PATHELLIPSIS).Stretch())
               .Row(Label("標籤:"), Label({}, D::kVolumeLabel).Stretch())
               .Row(Label("序號:"), Label({}, D::kVolumeSerial).Stretch())
               .Row(Label("目標路徑:"), Label({}, D::kTargetPath).Stretch()))
      // The dialog's only way out is its default button, captioned Cancel.
      .Row(Push(D::kChangeBinding, "變更繫結(&C)..."), Stretch(), DefPush(ui::IDOK, "取消"));
}

// The catalog names folders below their root with backslashes; the dialog shows the path as
// the system names it.
std::string SystemPath(const std::string& root, std::string below) {
  // For example, root "/mnt/photos/" with "\2019\trip\" becomes "/mnt/photos" and "/2019/trip",
  // joined to "/mnt/photos/2019/trip".
  std::replace(below.begin(), below.end(), '\\', '/');
  while (below.size() > 1 && below.back() == '/') below.pop_back();
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // An empty path or a lone slash means the root's own top, so nothing is appended.
  if (below.empty() || below == "/") return path;
  // Below the root "/" the path is already complete; joining the two would give a double slash.
  if (path == "/") return below;
  return path + below;
}

}  // namespace

CDBFolderRebindDlg::CDBFolderRebindDlg(catalog::CLocalDatabase* db,
                                       const catalog::CDBFolderRec& folder, DataManager* hub,
                                       QWidget* parent)
    : ui::Dialog(RebindTemplate(), parent), db_(db), folder_(folder), hub_(hub) {}

const ui::MessageMap& CDBFolderRebindDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CDBFolderRebindDlg>(ui::Dialog::BaseMap())
                              .Command(kChangeBinding, &CDBFolderRebindDlg::OnChangeBinding);
  return map;
}

bool CDBFolderRebindDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  folderName_ = folder_.name;
  catalog::CDBFolderRootRec* roots = nullptr;
  std::int32_t count = 0;
  // The root list is an array this method must free, on the failing path too. Without a catalog or
  // a list the dialog still opens, with its value labels unfilled.
  if (!db_ || catalog::DBGetFolderRootList(db_, &roots, &count) != catalog::kClientOk) {
    delete[] roots;
    return true;
  }
  for (std::int32_t i = 0; roots && i < count; ++i) {
    if (roots[i].id != folder_.rootId) continue;
    rootPath_ = roots[i].systemPath;
    // Only the volume mounted at the root itself is the root's: a root whose volume is not
    // present shows its path alone.
    for (const platform::MountPoint& m : platform::ListMountPoints())
      if (!m.pseudo && m.mountPoint == rootPath_) {
        volumeLabel_ = m.label;
        volumeSerial_ = VolumeSerialText(m.serial);
      }
  }
  delete[] roots;
  std::string below;
  // When no root matched the folder's root id, the path is shown in the catalog's own form,
  // backslashes included.
  if (catalog::DBGetFolderPath(db_, folder_.id, &below) == catalog::kClientOk)
    targetPath_ = rootPath_.empty() ? below : SystemPath(rootPath_, below);
  DoDataExchange();
  return true;
}

void CDBFolderRebindDlg::DoDataExchange() {
  SetDlgItemText(kFolderName, folderName_);
  SetDlgItemText(kRootPath, rootPath_);
  SetDlgItemText(kVolumeLabel, volumeLabel_);
  SetDlgItemText(kVolumeSerial, volumeSerial_);
  SetDlgItemText(kTargetPath, targetPath_);
}

// The dialog stays up behind the message and closes once that is acknowledged.
void CDBFolderRebindDlg::Finish(unsigned message, int result) {
  ui::MessageBox(this, message, kStringCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
  EndDialog(result);
}

void CDBFolderRebindDlg::OnChangeBinding() {
  std::string chosen = targetPath_;
  if (chosen.size() > PATH_MAX) chosen.resize(PATH_MAX);
  // Cancelling the picker leaves the dialog open and the binding as it was.
  if (!foundation::BrowseForFolder(this, chosen, resources::LoadString(kStringPickerCaption),
                                   false))
    return;
  if (!hub_ || !db_) return Finish(kStringFailed, 0);
  const FolderPtr folder = hub_->GetFolder(chosen, nullptr, {});
  std::int64_t rootId = 0;
  // A root id of 0 counts as a failure even when the lookup itself succeeds, so the catalog is
  // never asked to bind to it.
  if (!folder || !folder->GetDatabaseId(&rootId, hub_) || rootId == 0)
    return Finish(kStringFailed, 0);
  // The catalog's form of the place below its root: a folder on a network share is named by
  // its server and its path there, as from any machine.
  catalog_ids::Volume volume;
  if (!catalog_ids::VolumeForPath(chosen, volume)) return Finish(kStringFailed, 0);
  const std::string below = catalog_ids::CatalogPathBelowRoot(chosen, volume);
  // The failure exits above come before this call, so the folder's binding is still the old one
  // after any of them.
  if (catalog::DBRebindFolder(db_, folder_.id, rootId, below.c_str()) != catalog::kClientOk)
    return Finish(kStringFailed, 0);
  Finish(kStringRebound, ui::IDOK);
}

}  // namespace maintenance
