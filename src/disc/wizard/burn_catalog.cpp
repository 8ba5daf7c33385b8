// The photo-disc catalogue of a data disc, on the build worker: the disc's own files are
// registered with their paths on the disc, the catalog writes the records of those files into
// "Catalog/70" in the staging folder, and the folder joins the disc. A disc added later as a
// photo disc imports it instead of scanning its pictures again.
#include <filesystem>

#include "disc/wizard/burn_wizard_sheet.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"

namespace disc {

namespace {

// The location every catalogued file is given: any removable disc, whatever its drive.
constexpr const char* kCatalogPathPrefix = "<CD,CD,Removable,Removable\\CD>:";
constexpr const char* kCatalogFolderName = "Catalog";
constexpr const char* kCatalogSubFolderName = "70";

}  // namespace

bool CBurnWizardSheet::BuildPhotoDiscCatalog() {
  CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
  catalogRecordCount_ = 0;
  if (!session || !session->BeginBackup()) {
    SetError(kBuildFailed);
    return false;
  }
  // Every way out ends the backup, so the session never stays in it.
  if (!AddCatalogRecords(kCatalogPathPrefix, GetRootChildren())) {
    session->EndBackup();
    if (buildError_ == kBuildOk) SetError(kBuildFailed);
    return false;
  }
  const std::string folder =
      StagingFolder() + "/" + kCatalogFolderName + "/" + kCatalogSubFolderName + "/";
  if (catalogRecordCount_ == 0) {
    // Nothing to catalogue: the disc goes without a catalogue.
    session->EndBackup();
    return false;
  }
  // The burn-disc category's id, whatever the disc's source.
  CCategory* category = CCategoryTreeNode::GetCategory(burnCategory_);
  const std::int64_t categoryId = category ? category->GetCategoryID() : 0;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !session->BackupCatalog(folder, categoryId)) {
    session->EndBackup();
    SetError(kBuildFailed);
    return false;
  }
  catalogBuilt_ = session->EndBackup();
  if (!catalogBuilt_) SetError(kBuildFailed);
  return catalogBuilt_;
}

bool CBurnWizardSheet::AddCatalogRecords(const std::string& prefix,
                                         const std::vector<CNode*>& nodes) {
  CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
  if (!session) return false;
  for (CNode* node : nodes) {
    if (!node) return false;
    if (CancelRequested()) {
      SetError(kBuildStopped);
      return false;
    }
    const std::string path = prefix + "\\" + node->displayName;
    if (node->isFolder || !node->item || node->kind != kNodeFiles) {
      if (!AddCatalogRecords(path, node->children)) return false;
      continue;
    }
    if (node->item->IsExcluded() || node->item->IsShortcut()) continue;
    // A file the catalog does not know yet gets its record here.
    const std::int64_t assetId = node->item->GetAssetId(2);
    if (assetId == 0 || !session->AddBackupRecord(assetId, path)) return false;
    ++catalogRecordCount_;
  }
  return true;
}

bool CBurnWizardSheet::AddCatalogFolder() {
  if (!AddPath(StagingFolder() + "/" + kCatalogFolderName, kNodeCatalog)) {
    if (buildError_ == kBuildOk) SetError(kBuildFailed);
    return false;
  }
  catalogAdded_ = true;
  return true;
}

bool CBurnWizardSheet::DeleteCatalogFolder() {
  if (!stagingLocation_.empty() &&
      !DeleteFolderRecursive(StagingFolder() + "/" + kCatalogFolderName))
    return false;
  catalogBuilt_ = false;
  return true;
}

}  // namespace disc
