// The Catalog Files wizard as the browser opens it. The file list's own dialogs (columns,
// sort field, filters) are View commands (browser_view_commands.cpp).
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/wizards/catalog_files_wizard.h"
#include "model/data_manager.h"

void CBrowser::OnDatabaseCatalogFiles() {
  if (CheckOtherWindowsClosed()) return;  // another window is open: it said so
  // The wizard's cataloguing runs on this window's jobs: the window's own scan and its
  // folder watch stand aside meanwhile.
  const bool jobsRan = CancelJobsIfRunning();
  StopFolderWatch();
  RunCatalogFilesWizard(this);
  RestartFolderWatch();
  // A wizard closed with Finish still catalogues on this window's manager: a scan started
  // now would cancel it.
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (jobsRan && !(jobs && jobs->HasActiveJobs())) StartFolderScan();
}
