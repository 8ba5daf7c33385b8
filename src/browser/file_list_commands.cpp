// The file list's commands of the window: a new folder in the folder shown, deleting and
// renaming the selection, and pasting the clipboard's files into a folder. They act while
// the file list is the window's active part; the other panes answer their own.
#include <QApplication>

#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "filelist/file_list_controller.h"
#include "model/drop_data.h"
#include "ui/cmd_ui.h"

namespace {

bool ListActive(const CBrowser& browser, CFileListController* list) {
  if (!list) return false;
  const int pane = browser.GetFocusedPane();
  return pane == kPaneFileList || pane == kPaneNone;
}

}  // namespace

void CBrowser::OnFileNewFolder() {
  if (!ListActive(*this, fileList_.get())) return;
  // The scan of the folder would list the new folder a second time.
  if (dataManager_)
    if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager())
      jobs->CancelAllJobs();
  StopFolderWatch();
  fileList_->CreateNewFolder();
  StartFolderWatch();
  StartFolderScan();
}

void CBrowser::OnEditDelete() {
  if (ListActive(*this, fileList_.get())) fileList_->DeleteSelected();
}

void CBrowser::OnEditRename() {
  if (ListActive(*this, fileList_.get())) fileList_->RenameSelected();
}

void CBrowser::OnEditPaste(UINT id) {
  if (!ListActive(*this, fileList_.get())) return;
  DirEntryRefCountPtr target;
  if (id == EDIT_PASTE2) {
    // From the list's menu: into the folder item right-clicked, else the folder shown.
    const DirEntryRefCountPtr focused = fileList_->GetFocusedItem();
    if (focused && focused->IsFolder() && fileList_->GetSelectedCount() > 0) target = focused;
  }
  if (!target && !GetSingleFolder(target)) return;
  if (fileList_->PasteIntoFolder(target)) StartFolderScan();
}

void CBrowser::OnUpdateFileListCommand(ui::CmdUI& state) {
  CFileListController* list = fileList_.get();
  if (!ListActive(*this, list)) {
    state.Enable(false);
    return;
  }
  DirEntryRefCountPtr single;
  const bool oneFolder = GetSingleFolder(single) && single;
  const CSelectionProperties& s = list->GetSelectionProperties();
  switch (state.Id()) {
    case FILE_NEW_FOLDER:
      state.Enable(oneFolder);
      return;
    case EDIT_DELETE:
      state.Enable(s.itemCount > 0 && s.allDeletable && s.anyFileSystem);
      return;
    case EDIT_RENAME:
      state.Enable(s.itemCount > 0 && s.allRenamable);
      return;
    default:
      state.Enable(CanPasteFromClipboard(false) &&
                   (oneFolder || (s.itemCount == 1 && s.anyFolder)));
      return;
  }
}
