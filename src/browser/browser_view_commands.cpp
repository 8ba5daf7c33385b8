// The browser's View-menu commands that decide how the file list looks and in which order
// it lists: the seven list modes (filmstrip included), the sort orders (a column, forward or
// backward, the custom order, a field picked among every metadata field), the column set and
// widths, the layout reset, the display filters, the preview size and the checks for new
// files. Their state lives in the window's file-list options; the handlers ask the file list,
// the view filter or the window to apply it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/browser_frame.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/view_modes.h"
#include "frames/browser_dialogs.h"
#include "frames/picker_dialogs.h"
#include "model/data_manager.h"
#include "model/folder_change_monitor.h"
#include "panes/pane_bars.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace {

// "The selected field is already a column: it is not added."
constexpr UINT IDS_SORT_FIELD_IS_COLUMN = 1052;

// The list mode commands and the style ("FLStyle") each sets.
struct ModeRow {
  UINT command;
  int style;
};
constexpr std::array<ModeRow, 7> kModes{{
    {MODE_THUMBNAIL, kViewThumbnails},
    {MODE_ICON, kViewIcons},
    {MODE_LIST, kViewList},
    {MODE_DETAILS, kViewDetails},
    {MODE_TILES, kViewTiles},
    {MODE_FILMSTRIP, kViewThumbnails},
    {MODE_THUMBSPLUS, kViewThumbsDetails},
}};

int StyleOfMode(UINT command) {
  for (const ModeRow& row : kModes)
    if (row.command == command) return row.style;
  return kViewThumbnails;
}

// The mode command that carries the radio mark for a style (the filmstrip aside).
UINT ModeOfStyle(int style) {
  for (const ModeRow& row : kModes)
    if (row.style == style && row.command != MODE_FILMSTRIP) return row.command;
  return 0;
}

bool HasColumns(int style) {
  return style == kViewDetails || style == kViewThumbsDetails;
}

// "PreviewMode" of each preview size command, PREVIEW_AUTOSIZE first.
constexpr std::array<int, 5> kPreviewModes{4, 0, 1, 2, 3};

}  // namespace

// ---------------------------------------------------------------- list modes

void CBrowser::OnViewMode(UINT id) {
  if (!options_ || !fileList_) return;
  // The filmstrip hides the Preview pane (its large preview shows the image instead) and
  // gives it back, as it was, when another mode ends it.
  bool showPreview = false, hidePreview = false;
  {
    auto list = options_->GetFileListOptions();
    const bool filmstrip = list.Access()->filmstripMode != 0;
    if (id == MODE_FILMSTRIP && !filmstrip) {
      list.Access()->filmstripMode = 1;
      list.Access()->previewVisible = previewBar_ && previewBar_->IsPaneVisible() ? 1 : 0;
      hidePreview = true;
    } else if (id != MODE_FILMSTRIP && filmstrip) {
      list.Access()->filmstripMode = 0;
      showPreview = list.Access()->previewVisible != 0;
      hidePreview = !showPreview;
    }
  }
  if (previewBar_ && (showPreview || hidePreview)) ShowPane(previewBar_, showPreview, false, false);

  const int oldStyle = options_->GetFileListOptions().Access()->listStyle;
  const int style = StyleOfMode(id);
  // Between the two styles with columns the list passes through the plain list, so that
  // its header is made anew for the new style.
  if (HasColumns(oldStyle) && HasColumns(style)) fileList_->SetViewMode(kViewList);
  fileList_->SetViewMode(style);
  fileList_->OnViewModeSwitched();
  if (HasColumns(oldStyle)) fileList_->InvalidateList();
  RelayoutFileList();
  // The new style may show thumbnails the catalog has yet to make.
  StartFolderScan();
}

void CBrowser::OnUpdateViewMode(ui::CmdUI& state) {
  state.Enable(true);
  if (!options_) return;
  auto list = options_->GetFileListOptions();
  const bool filmstrip = list.Access()->filmstripMode != 0;
  const UINT marked = filmstrip ? MODE_FILMSTRIP : ModeOfStyle(list.Access()->listStyle);
  state.SetRadio(state.Id() == marked);
}

// ---------------------------------------------------------------- sorting

void CBrowser::RebuildListColumns() {
  if (fileList_) fileList_->RebuildColumns(false);
}

void CBrowser::OnArrangeBy(UINT id) {
  if (!options_) return;
  const int column = int(id - ARRANGE_BY_MENU_START);
  {
    auto list = options_->GetFileListOptions();
    // A new column starts ascending; the current one again keeps its direction.
    int current = -1;
    if (list.Access()->GetSortColumnIndex(&current) && current != column)
      list.Access()->sortReverse = 0;
    // A position outside the column table names no field: (-1, -1) keeps the order shown.
    int group = -1, tag = -1;
    list.Access()->GetColumnGroup(column, &group);
    list.Access()->GetColumnTag(column, &tag);
    list.Access()->SetSortField(group, tag);
    list.Access()->customSortActive = 0;
  }
  if (fileList_) fileList_->SetSortColumnWithheld(false);
  RebuildListColumns();
  Refresh(0);
}

void CBrowser::OnUpdateArrangeBy(ui::CmdUI& state) {
  state.Enable(true);
  if (!options_) return;
  int current = -1;
  const bool sorted = options_->GetFileListOptions().Access()->GetSortColumnIndex(&current);
  const bool resultList = fileList_ && fileList_->IsSortColumnWithheld();
  state.SetRadio(sorted && !resultList && current == int(state.Id() - ARRANGE_BY_MENU_START));
}

void CBrowser::OnViewSortForward() {
  SetSortDirection(false);
}

void CBrowser::OnViewSortBackward() {
  SetSortDirection(true);
}

void CBrowser::SetSortDirection(bool reverse) {
  if (!options_) return;
  options_->GetFileListOptions().Access()->sortReverse = reverse ? 1 : 0;
  Refresh(0);
  RebuildListColumns();  // the header's sort arrow follows
}

void CBrowser::OnUpdateSortDirection(ui::CmdUI& state) {
  if (!options_) return;
  auto list = options_->GetFileListOptions();
  const bool enabled = list.Access()->customSortActive == 0;
  const bool reverse = list.Access()->sortReverse != 0;
  state.Enable(enabled);
  state.SetCheck(enabled && reverse == (state.Id() == VIEW_SORTBACKWARD) ? 1 : 0);
}

bool CBrowser::CanUseCustomSort() const {
  return viewFilter_ && viewFilter_->IsCustomOrderActive() && viewFilter_->IsSinglePlainFolder();
}

void CBrowser::OnViewCustomSort() {
  if (!viewFilter_) return;
  viewFilter_->SetCustomSortOption(true);
  Refresh(1);
}

void CBrowser::OnViewDeleteCustomSort() {
  // An accelerator reaches the handler whatever the menu shows.
  if (!CanUseCustomSort() || !options_) return;
  viewFilter_->DeleteCustomSort();
  options_->GetFileListOptions().Access()->customSortActive = 0;
  Refresh(0);
  RebuildListColumns();
}

void CBrowser::OnUpdateCustomSort(ui::CmdUI& state) {
  state.Enable(CanUseCustomSort());
  const bool shown = options_ && options_->GetFileListOptions().Access()->customSortActive != 0;
  state.SetRadio(viewFilter_ && viewFilter_->IsCustomOrderActive() && shown);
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

void CBrowser::OnViewUserSortField() {
  if (!options_) return;
  {
    auto list = options_->GetFileListOptions();
    int group = -1, tag = -1;
    if (!list.Access()->GetUserSortField(&group, &tag)) return;
    list.Access()->SetSortField(group, tag);
  }
  Refresh(0);
}

void CBrowser::OnUpdateViewUserSortField(ui::CmdUI& state) {
  int group = -1, tag = -1, sortGroup = -1, sortTag = -1;
  bool stored = false;
  if (options_) {
    auto list = options_->GetFileListOptions();
    stored = list.Access()->GetUserSortField(&group, &tag);
    list.Access()->GetSortField(&sortGroup, &sortTag);
  }
  state.Enable(stored);
  state.SetCheck(stored && group == sortGroup && tag == sortTag ? 1 : 0);
}

// ---------------------------------------------------------------- columns, layout, filters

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

void CBrowser::OnViewAutoSizeColumns() {
  if (!fileList_ || !fileList_->GetList()) return;
  ui::WaitCursor wait;
  if (!fileList_->IsDetailsView() && !fileList_->IsThumbsDetailsView()) return;
  CFileListCtrl* list = fileList_->GetList();
  list->setUpdatesEnabled(false);
  fileList_->AutoSizeColumns();
  list->setUpdatesEnabled(true);
  fileList_->InvalidateList();
}

void CBrowser::OnViewReset() {
  if (fileListMaximized_) {
    RestoreAllBars();
    fileListMaximized_ = false;
  }
  // The first layout the window stored; a settings folder from before it was stored has
  // none, and the layout then stays as it is rather than giving way to an empty one.
  LoadLayout(platform::HKEY_CURRENT_USER,
             DefaultLayoutKey() + "\\" + std::string(kBrowserLayoutSection));
  RelayoutFileList();
}

void CBrowser::OnViewFilters() {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!dialogs || !options_) return;
  // The dialog answers true only when a choice changed.
  if (!dialogs->RunFiltersDialog(this, *options_)) return;
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (jobs) jobs->CancelAllJobs();
  RememberSelectedIds();
  auto scan = std::make_shared<CScanParam>();
  FillScanParam(*scan, true);
  scan->readMetadata = true;
  // The listed folders pass the new filters again and what they show is catalogued.
  if (jobs && viewFilter_)
    jobs->RescanMasterList(scan, GetSafeHwnd(), viewFilter_->GetBrowseTarget());
  BrowserEvent applied;
  applied.code = kBrowserEventThumbnailsRebuilt;  // 30: the list reloads from the view filter
  NotifyObservers(&applied);
  RefreshEmptyText();
  SelectRememberedItems();
  rememberedIds_.clear();
}

// ---------------------------------------------------------------- preview size

void CBrowser::OnPreviewSize(UINT id) {
  if (!options_) return;
  options_->GetBrowserOptions().Access()->previewMode =
      kPreviewModes[std::size_t(id - PREVIEW_AUTOSIZE)];
  if (previewBar_) previewBar_->ReloadPreview();
  if (fileList_) fileList_->OnSelectionChangedDelayed();
}

// ---------------------------------------------------------------- new files

void CBrowser::OnViewCheckForNewFiles() {
  if (!viewFilter_) return;
  CDirRefTable folders;
  viewFilter_->GetFolders(folders, false);
  for (const DirEntryRefCountPtr& folder : folders) CheckFolderForNewFiles(folder);
}

void CBrowser::CheckFolderForNewFiles(const DirEntryRefCountPtr& folder) {
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (!folder || !jobs || !options_) return;
  CDirRefTable listed;
  bool resultList = false;
  if (!jobs->LookupMasterList(folder->GetPath(), listed, resultList)) return;
  // A list of query results is no listing of this folder: every result outside it would be
  // taken for gone.
  if (resultList) return;
  // A folder that cannot be read now answers nothing new and nothing gone.
  CDirRefTable added;
  std::vector<std::string> removed;
  dataManager_->DiffFolderContents(folder, listed, added, removed, false);
  if (!added.empty()) {
    CDirRefTable selection;
    if (fileList_) fileList_->GetSelection(selection);
    std::vector<std::int32_t> selected;
    for (const DirEntryRefCountPtr& item : selection)
      if (item) selected.push_back(item->GetSerial());
    const int autoSelect = options_->GetFileListOptions().Access()->autoSelectNewFiles;
    AddItemsToScope(folder, added, autoSelect);
    if (!autoSelect && fileList_) fileList_->SelectItemsById(selected);
  }
  if (!removed.empty()) {
    for (const std::string& path : removed)
      if (DirEntryRefCountPtr item = dataManager_->GetItem(path))
        dataManager_->RemoveItem(item, false, false);
    RemoveFoldersFromScope(removed);
  }
  StartFolderScan();
}

void CBrowser::OnViewAutoCheckForNewFiles() {
  if (!options_) return;
  bool on = false;
  {
    auto list = options_->GetFileListOptions();
    on = list.Access()->autoRefresh == 0;
    list.Access()->autoRefresh = on ? 1 : 0;
  }
  if (on) {
    RestartFolderWatch();
    return;
  }
  if (folderMonitor_) folderMonitor_->Stop();
  watchedFolders_.clear();
}

void CBrowser::OnUpdateViewAutoCheckForNewFiles(ui::CmdUI& state) {
  state.SetCheck(options_ && options_->GetFileListOptions().Access()->autoRefresh != 0 ? 1 : 0);
}
