#include "share/dialogs/share_commands.h"

#include "model/category_tree.h"
#include "model/virtual_folder.h"
#include "share/dialogs/restrictions_dialog.h"
#include "share/dialogs/server_config_dialog.h"
#include "share/dialogs/share_links.h"
#include "share/dialogs/share_list_dialogs.h"
#include "share/dialogs/share_wizard.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_control.h"
#include "share/server/photo_server_start.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/share_helper.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr const char* kShareWizardCaption = "Picora 分享";

// After Finish: the wizard's settings with the program's catalog as the one the server
// publishes, applied and saved; the link mailed when the user asked for it.
void FinishShareWizard(CShareWithPhotoServerWizard& wizard) {
  PhotoServerSettings settings = wizard.settings;
  const std::string catalog = ApplicationCatalogPath();
  if (!catalog.empty()) settings.paths.dbPath = catalog;
  ApplyRunOptionsAndSave(settings);
  if (wizard.TellFriend() && wizard.Share().id != 0) EmailShareLinkById(wizard.Share().id);
}

// The share's record in the catalog's list; false when it is not there.
bool FindShare(CShareHelper& helper, std::int64_t shareId, catalog::CDBShareDefinitionRec& out) {
  ShareDefinitionList shares;
  if (!helper.GetShareDefinitionList(shares)) return false;
  for (catalog::CDBShareDefinitionRec* s = shares.GetFirst(); s; s = shares.GetNext()) {
    if (s->id != shareId) continue;
    out = *s;
    return true;
  }
  return false;
}

// The properties dialog over the share; on OK the edit is stored.
bool EditShare(CShareHelper& helper, std::int64_t shareId, const std::string& location,
               QWidget* parent) {
  ShareListEntry entry;
  if (!FindShare(helper, shareId, entry.share)) return false;
  entry.location = location;
  FillShareNamesFromPath(entry.share, location);
  CPhotoServerSharesChildPropertiesDlg dlg(parent);
  LoadShareProperties(entry, dlg);
  if (dlg.DoModal() != ui::IDOK) return false;
  StoreShareProperties(dlg, entry.share);
  ClearShareNamesFromPath(entry.share, location);
  return helper.EditShareDefinition(entry.share);
}

}  // namespace

bool IsFolderShared(const DirEntryRefCountPtr& item) {
  const FolderPtr folder = item ? item->GetFolder() : FolderPtr();
  return folder && folder->GetShareDefinitionId() > 0;
}

bool ShareFolderItemWithWizard(DataManager& hub, const DirEntryRefCountPtr& item, QWidget* parent) {
  if (!IsPhotoServerInstalled() || !item) return false;
  const FolderPtr folder = item->GetFolder();
  if (!folder) return false;
  if (folder->GetKind() != CVirtualFolder::kFileSystemFolder) {
    ui::MessageBox(parent, kStringOnlyLocalDisks, 0, ui::MB_OK);
    return false;
  }
  PhotoServerSettings settings;
  LoadPhotoServerSettings(settings);
  const std::string path = folder->GetPath();
  CShareHelper helper(&hub);
  if (helper.IsFolderPathShared(path)) return false;
  catalog::CDBShareDefinitionRec record;
  CShareHelper::InitFolderShare(record, path);
  CShareWithPhotoServerWizard wizard(&hub, settings, kShareWizardCaption, parent, kFolderShareType,
                                     record, path);
  if (!wizard.Run()) return false;
  FinishShareWizard(wizard);
  return true;
}

bool ShareCategoryWithWizard(DataManager& hub, CCategory* category, QWidget* parent) {
  if (!IsPhotoServerInstalled() || !category) return false;
  PhotoServerSettings settings;
  LoadPhotoServerSettings(settings);
  CShareHelper helper(&hub);
  if (helper.IsCategorySharedById(category->GetCategoryID())) return false;
  catalog::CDBShareDefinitionRec record;
  CShareHelper::InitCategoryShare(record, category->GetName());
  record.id = category->GetCategoryID();  // the share page reads the category from here
  CShareWithPhotoServerWizard wizard(&hub, settings, kShareWizardCaption, parent,
                                     kCategoryShareType, record, category->GetName());
  if (!wizard.Run()) return false;
  category->SetShared(true);
  FinishShareWizard(wizard);
  return true;
}

bool EditFolderShareProperties(DataManager& hub, const std::string& folderPath, QWidget* parent) {
  if (!IsPhotoServerInstalled()) return false;
  CShareHelper helper(&hub);
  std::int64_t folderId = 0, shareId = 0;
  if (!helper.IsFolderPathShared(folderPath) ||
      !helper.GetFolderShareInfo(folderPath, folderId, shareId) || shareId == 0)
    return false;
  return EditShare(helper, shareId, folderPath, parent);
}

bool EditCategoryShareProperties(DataManager& hub, CCategory* category, QWidget* parent) {
  if (!IsPhotoServerInstalled() || !category) return false;
  CShareHelper helper(&hub);
  std::int64_t shareId = 0;
  if (!helper.GetCategoryShareId(category->GetCategoryID(), shareId) || shareId == 0 ||
      !helper.IsCategorySharedById(category->GetCategoryID()))
    return false;
  return EditShare(helper, shareId, category->GetName(), parent);
}

bool ShowShareSettingsDialog(DataManager& hub, PhotoServerSettings* settings, QWidget* parent) {
  PhotoServerSettings copy;
  if (settings)
    copy = *settings;
  else
    LoadPhotoServerSettings(copy);
  COptionsPhotoServerSharesDlg dlg(&hub, copy, parent);
  if (dlg.DoModal() != ui::IDOK) return false;
  copy = dlg.settings;
  ApplyRunOptionsAndSave(copy);
  if (settings) *settings = copy;
  return true;
}

bool ShowIPRestrictionsDialog(PhotoServerSettings* settings, QWidget* parent) {
  PhotoServerSettings copy;
  if (settings)
    copy = *settings;
  else
    LoadPhotoServerSettings(copy);
  COptionsPhotoServerRestrictionsDlg dlg(parent);
  dlg.deniedAddresses = copy.ipRestrictions;
  if (dlg.DoModal() != ui::IDOK) return false;
  copy.ipRestrictions = dlg.deniedAddresses;
  ApplyRunOptionsAndSave(copy);
  if (settings) *settings = copy;
  // The server reads its block list when it starts.
  if (dlg.changed) PromptRestartPhotoServer(parent, false);
  return true;
}

bool ShowWebServerOptionsDialog(PhotoServerSettings* settings, QWidget* parent) {
  PhotoServerSettings copy;
  if (settings)
    copy = *settings;
  else
    LoadPhotoServerSettings(copy);
  COptionsPhotoServerWebserverDlg dlg(parent);
  dlg.address = copy.server.ipAddress;
  dlg.port = int(copy.server.port);
  dlg.timeoutSec = int(copy.server.connectionTimeoutSec);
  dlg.logEnabled = copy.log.enable;
  dlg.logPath = copy.log.path;
  dlg.useLogMaxSize = copy.log.useMaxSize;
  dlg.logMaxSizeMB = copy.log.maxSizeMB ? copy.log.maxSizeMB : 50;
  dlg.runOnExit = copy.server.runOnExit;
  dlg.runMonitor = copy.server.runMonitor;
  dlg.autoStart = copy.server.autoStart;
  if (dlg.DoModal() != ui::IDOK) return false;
  copy.server.ipAddress = dlg.address;
  copy.server.port = DWORD(dlg.port);
  copy.server.connectionTimeoutSec = DWORD(dlg.timeoutSec);
  copy.log.enable = dlg.logEnabled;
  copy.log.path = dlg.logPath;
  copy.log.useMaxSize = dlg.useLogMaxSize;
  copy.log.maxSizeMB = dlg.logMaxSizeMB;
  copy.server.runOnExit = dlg.runOnExit;
  copy.server.runMonitor = dlg.runMonitor;
  copy.server.autoStart = dlg.autoStart;
  ApplyRunOptionsAndSave(copy);
  if (settings) *settings = copy;
  PromptRestartPhotoServer(parent, false);
  return true;
}

bool IsCategoryShared(DataManager& hub, CCategory* category) {
  if (category == nullptr) return false;
  if (category->GetSharedState() == CCategory::kSharedUnknown) {
    CShareHelper helper(&hub);
    category->SetShared(helper.IsCategorySharedById(category->GetCategoryID()));
  }
  return category->GetSharedState() == CCategory::kShared;
}

void ForgetHomePageShare(std::int64_t shareId) {
  PhotoServerSettings settings;
  settings.Load();
  if (shareId == 0 || settings.html.homePage.shareId != shareId) return;
  settings.html.homePage.type = 0;
  settings.html.homePage.shareId = 0;
  settings.Save();
}

bool UnshareFolderPath(DataManager& hub, const std::string& folderPath) {
  if (!IsPhotoServerInstalled()) return false;
  CShareHelper helper(&hub);
  std::int64_t folderId = 0;
  std::int64_t shareId = 0;
  if (!helper.IsFolderPathShared(folderPath) ||
      !helper.GetFolderShareInfo(folderPath, folderId, shareId)) {
    return false;
  }
  ForgetHomePageShare(shareId);
  return helper.Unshare(shareId);
}

bool UnshareCategory(DataManager& hub, CCategory* category) {
  if (category == nullptr || !IsPhotoServerInstalled()) return false;
  CShareHelper helper(&hub);
  std::int64_t shareId = 0;
  if (!helper.GetCategoryShareId(category->GetCategoryID(), shareId)) return false;
  ForgetHomePageShare(shareId);
  if (!helper.Unshare(shareId)) return false;
  category->SetShared(false);
  return true;
}

}  // namespace share
