// The file list's dialogs as the browser opens them: the details view's columns, a sort field
// picked among every metadata field, and the filters that choose which kinds of entries the
// list shows; and the Catalog Files wizard.
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/wizards/catalog_files_wizard.h"
#include "filelist/file_list_controller.h"
#include "frames/browser_dialogs.h"
#include "frames/picker_dialogs.h"
#include "ui/message_box.h"

namespace {

// "The selected field is already a column: it is not added."
constexpr UINT IDS_SORT_FIELD_IS_COLUMN = 1052;

}  // namespace

void CBrowser::OnViewChooseDetails() {
  PickerDialogs* pickers = PickerDialogsSlot();
  if (!pickers || !options_) return;
  // The order the user dragged the header into is what the picker starts from.
  if (fileList_) fileList_->StoreColumnLayout();
  if (pickers->RunColumnPicker(dataManager_, this, *options_) != ui::IDOK) return;
  if (fileList_) fileList_->RebuildColumns(true);
  // The picker wrote the columns, their order and widths at once; the panes hear of it once.
  BrowserOptionsChangedEvent changed = MakeOptionsChangedEvent(0);
  BroadcastEvent(&changed);
  StartFolderScan();
}

void CBrowser::OnViewPickSortField() {
  PickerDialogs* pickers = PickerDialogsSlot();
  if (!pickers || !options_) return;
  int group = -1, tag = -1;
  if (pickers->RunSingleFieldPicker(dataManager_, this, 0, 0, group, tag) != ui::IDOK) return;
  {
    auto list = options_->GetFileListOptions();
    browse::ColumnInfoTable columns;
    list.Access()->GetColumns(columns);
    for (int i = 0; i < columns.GetCount(); ++i) {
      const browse::ColumnInfo* column = columns.GetAt(i);
      if (column && column->group == group && column->tag == tag) {
        ui::MessageBox(this, IDS_SORT_FIELD_IS_COLUMN, 0, ui::MB_OK | ui::MB_ICONWARNING);
        return;
      }
    }
    list.Access()->SetUserSortField(group, tag);
    list.Access()->SetSortField(group, tag);
  }
  Refresh(0);
}

void CBrowser::OnViewFilters() {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!dialogs || !options_) return;
  if (!dialogs->RunFiltersDialog(this, *options_)) return;
  // The scope is browsed again under the new filters; the selection comes back by serial.
  Rebrowse();
}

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
