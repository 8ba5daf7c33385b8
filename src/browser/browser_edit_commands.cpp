// The browser's Edit commands: cut, copy and paste of files through the clipboard, delete
// and rename, copy or move to a folder, copying an image, the selection commands, and the
// captions. Each command goes to the part that has the focus; the folder watchers stand
// aside while a command writes files.
#include <QApplication>
#include <QClipboard>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "filelist/clipboard_paste.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/progress_dialog.h"
#include "frames/browser_dialogs.h"
#include "model/data_manager.h"
#include "model/drop_data.h"
#include "model/file_operation_request.h"
#include "model/virtual_folder.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "panes/preview_ctrl.h"
#include "plugins/image/image.h"
#include "plugins/view/image_clipboard.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace {

// "Cannot access "%s"; the target may not be writable."
constexpr UINT IDS_CANNOT_ACCESS_TARGET = 973;
// "Cannot copy the image."
constexpr UINT IDS_CANNOT_COPY_IMAGE = 605;
// The Copy Image progress window: its title and text, shown after this delay.
constexpr UINT kStringCopyImageTitle = 1479;
constexpr UINT kStringTransferring = 979;
constexpr int kCopyImageProgressDelayMs = 500;

// The Categories pane's tree answers its own cut, copy, paste, delete and rename.
ui::CmdTarget* CategoryTree(CCategoryTreeBar* bar) {
  return bar ? bar->GetTreeMain().GetTree() : nullptr;
}

bool RunCategoryCommand(CCategoryTreeBar* bar, UINT id) {
  ui::CmdTarget* tree = CategoryTree(bar);
  return tree && tree->OnCmdMsg(id, ui::CN_COMMAND, nullptr);
}

void UpdateByCategoryTree(CCategoryTreeBar* bar, ui::CmdUI& state) {
  ui::CmdTarget* tree = CategoryTree(bar);
  if (!tree || !tree->OnCmdMsg(state.Id(), ui::CN_UPDATE_COMMAND_UI, &state)) state.Enable(false);
}

// ---- the folder tree's enabling: its tree while the Folders pane is the focused one.
CFolderTreeCtrl* FolderTreeOfPane(CFolderTreeBar* bar, int pane) {
  return bar && pane == kPaneFolders && bar->IsContentCreated() ? bar->GetTreeMain().GetTree()
                                                                : nullptr;
}

// The failures that say nothing more: the user cancelled, kept the existing targets, or a
// path was too long (the engine told the user).
bool FailureIsSilent(int result) {
  return result == kFileOperationPathTooLong || result == kFileOperationCopySkipped ||
         result == kFileOperationCancelled;
}

// The first "%s" of a string-table text replaced by `path`.
std::string WithPath(UINT id, const std::string& path) {
  std::string text = resources::LoadString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- the summary and cut state

const CSelectionProperties& CBrowser::GetSelectionSummaryTarget() {
  switch (GetFocusedPane()) {
    case kPaneCategories:
      return selectionSummary_;  // the category tree keeps it current
    case kPaneFolders:
    case kPaneImageBasket: {
      const int pane = GetFocusedPane();
      CDirRefTable items;
      GetSelection(pane == kPaneFolders ? kSelectionFolderTree : kSelectionImageBasket, items,
                   true);
      paneSummary_.Compute(items, pane == kPaneFolders ? CSelectionProperties::kFolderTree
                                                       : CSelectionProperties::kImageBasket);
      return paneSummary_;
    }
    default:
      if (!fileList_) return selectionSummary_;
      // A key may come before the list's delayed selection change made its summary.
      if (fileList_->GetSelectedCount() != fileList_->GetSelectionProperties().itemCount)
        fileList_->ComputeSelectionProperties();
      return fileList_->GetSelectionProperties();
  }
}

void CBrowser::ClearCutState() {
  if (folderBar_) folderBar_->ClearCutMarks();
  if (fileList_) fileList_->ClearCutMarks();
  KillTimer(kClipboardWatchTimer);
  clipboardMarkerText_.clear();
  clipboardMarkerItem_.reset();
}

// ---------------------------------------------------------------- cut and copy

bool CBrowser::PutSelectionOnClipboard(bool cut) {
  ui::WaitCursor wait;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.empty()) return false;
  for (const DirEntryRefCountPtr& item : items)
    if (!item || !item->CanCopy()) return false;
  // The top of the file system is never put on the clipboard; the other items still are.
  std::vector<std::string> local, full;
  for (const DirEntryRefCountPtr& item : items) {
    if (item->IsRoot()) continue;
    std::string path;
    if (!item->GetLocalPath(path, true, nullptr, 0) || path.empty()) return false;
    local.push_back(path);
    full.push_back(item->GetPath());
  }
  if (local.empty()) return false;
  auto* clip = new CCutPasteDataSource(this);
  clip->SetFiles(local, cut, full);
  QGuiApplication::clipboard()->setMimeData(clip);
  if (cut) {
    SetClipboardMarker(dropformats::EncodePlainPaths(local).toStdString());
    clipboardMarkerItem_ = items.front();
    if (fileList_ && ActiveSource() == kSelectionFileList)
      if (CFileListCtrl* list = fileList_->GetList()) {
        for (int i = list->GetNextItem(-1, ui::LVNI_SELECTED); i >= 0;
             i = list->GetNextItem(i, ui::LVNI_SELECTED))
          list->SetItemState(i, ui::LVIS_CUT, ui::LVIS_CUT);
      }
  }
  return true;
}

void CBrowser::OnEditCut() {
  switch (GetFocusedPane()) {
    case kPaneFolders:
      ClearCutState();
      if (folderBar_) folderBar_->Cut();
      return;
    case kPaneCategories:
      RunCategoryCommand(categoryBar_, EDIT_CUT1);
      return;
    case kPaneFileList:
      ClearCutState();
      PutSelectionOnClipboard(true);
      return;
    default:
      return;
  }
}

void CBrowser::OnEditCopy() {
  switch (GetFocusedPane()) {
    case kPaneFolders:
      if (folderBar_) folderBar_->Copy();
      return;
    case kPaneCategories:
      RunCategoryCommand(categoryBar_, EDIT_COPY1);
      return;
    case kPaneImageBasket:
    case kPaneFileList:
      PutSelectionOnClipboard(false);
      return;
    default:
      return;
  }
}

void CBrowser::OnUpdateEditCut(ui::CmdUI& state) {
  if (GetFocusedPane() == kPaneCategories) return UpdateByCategoryTree(categoryBar_, state);
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.itemCount > 0 && s.allMovable && s.anyFileSystem);
}

void CBrowser::OnUpdateEditCopy(ui::CmdUI& state) {
  switch (GetFocusedPane()) {
    case kPaneCategories:
      return UpdateByCategoryTree(categoryBar_, state);
    case kPaneFolders:
    case kPaneImageBasket:
    case kPaneFileList: {
      const CSelectionProperties& s = GetSelectionSummaryTarget();
      state.Enable(s.itemCount > 0 && (s.anyFileSystem || s.anyInArchive || s.anyOffline));
      return;
    }
    default:
      state.Enable(false);
      return;
  }
}

// ---------------------------------------------------------------- paste

void CBrowser::OnEditPaste(UINT id) {
  const int pane = GetFocusedPane();
  StopFolderWatch();
  if (id == EDIT_PASTE1 && pane == kPaneFolders) {
    if (folderBar_) folderBar_->Paste();
  } else if (id == EDIT_PASTE1 && pane == kPaneCategories) {
    RunCategoryCommand(categoryBar_, EDIT_PASTE1);
  } else if (pane == kPaneFileList && fileList_) {
    DirEntryRefCountPtr target;
    if (id == EDIT_PASTE2) {
      // From the list's menu: into the folder item right-clicked, else the folder shown.
      const DirEntryRefCountPtr focused = fileList_->GetFocusedItem();
      if (focused && focused->IsFolder() && fileList_->GetSelectedCount() > 0) target = focused;
    }
    if ((target || GetSingleFolder(target)) && target && fileList_->PasteIntoFolder(target))
      StartFolderScan();
  }
  StartFolderWatch();
}

void CBrowser::OnUpdateEditPaste(ui::CmdUI& state) {
  const int pane = GetFocusedPane();
  const bool files = CanPasteFromClipboard(true);
  DirEntryRefCountPtr single;
  const bool oneFolder = GetSingleFolder(single) && single;
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  const bool oneFolderSelected = s.itemCount == 1 && s.anyFolder && s.anyFileSystem;
  if (state.Id() == EDIT_PASTE2) {
    if (files && pane == kPaneFileList)
      state.Enable(oneFolder);
    else
      state.Enable(s.anyFileSystem != 0);
    return;
  }
  if (!files) {
    state.Enable(false);
    return;
  }
  switch (pane) {
    case kPaneFolders:
      state.Enable(folderBar_ && folderBar_->CanPaste());
      return;
    case kPaneCategories:
      return UpdateByCategoryTree(categoryBar_, state);
    case kPaneFileList: {
      const bool scopeTakesFiles = oneFolder && single->IsFileSystem() && single->AcceptsDrop();
      state.Enable(oneFolderSelected || scopeTakesFiles);
      return;
    }
    default:
      state.Enable(oneFolderSelected);
      return;
  }
}

// ---------------------------------------------------------------- delete and rename

void CBrowser::OnEditDelete() {
  StopFolderWatch();
  CPreviewCtrl* preview = previewBar_ ? previewBar_->GetPreview() : nullptr;
  // The preview holds its image file open: it lets go so the file can go.
  if (preview) preview->ClearPreview();
  switch (GetFocusedPane()) {
    case kPaneFolders:
      if (folderBar_) folderBar_->DeleteSelected();
      break;
    case kPaneCategories:
      RunCategoryCommand(categoryBar_, EDIT_DELETE);
      break;
    case kPaneFileList:
      if (fileList_) fileList_->DeleteSelected();
      break;
    case kPaneImageBasket:
      DeleteFromImageBasket();
      break;
    default:
      break;
  }
  if (preview && focusItem_) preview->ShowItem(focusItem_);
  StartFolderWatch();
}

void CBrowser::DeleteFromImageBasket() {
  CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!basket || !dialogs || !options_) return;
  bool fromDisk = options_->GetBrowserOptions().Access()->imageBasketDeleteFromFileSystem != 0;
  if (dialogs->RunImageBasketDeleteDialog(this, fromDisk) != ui::IDOK) return;
  options_->GetBrowserOptions().Access()->imageBasketDeleteFromFileSystem = fromDisk ? 1 : 0;
  CDirRefTable items;
  GetSelection(kSelectionImageBasket, items, true);
  if (items.empty()) return;
  // The files go first: only the items whose files went leave the basket.
  if (fromDisk && fileList_) {
    const int result = fileList_->DeleteItems(items);
    if (result != kFileOperationDone && result != kFileOperationPartly) return;
    std::erase_if(items,
                  [](const DirEntryRefCountPtr& item) { return item && item->Exists(true); });
  }
  basket->RemoveItems(items);
}

void CBrowser::OnUpdateEditDelete(ui::CmdUI& state) {
  if (GetFocusedPane() == kPaneCategories) return UpdateByCategoryTree(categoryBar_, state);
  // ---- the folder tree answers for its own folders
  if (CFolderTreeCtrl* tree = FolderTreeOfPane(folderBar_, GetFocusedPane()))
    return state.Enable(tree->CanDeleteSelected());
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.itemCount > 0 && s.allDeletable && s.anyFileSystem);
}

void CBrowser::OnEditRename() {
  if (previewBar_)
    if (CPreviewCtrl* preview = previewBar_->GetPreview()) preview->ClearPreview();
  switch (GetFocusedPane()) {
    case kPaneFolders:
      if (folderBar_) folderBar_->RenameSelected();
      return;
    case kPaneCategories:
      RunCategoryCommand(categoryBar_, EDIT_RENAME);
      return;
    case kPaneImageBasket:
      ui::ExecuteCommand(this, TOOLS_BATCHRENAME);
      return;
    case kPaneFileList: {
      if (!fileList_) return;
      const int count = fileList_->GetSelectedCount();
      if (count == 1)
        fileList_->RenameSelected();
      else if (count > 1)
        ui::ExecuteCommand(this, TOOLS_BATCHRENAME);
      return;
    }
    default:
      return;
  }
}

void CBrowser::OnUpdateEditRename(ui::CmdUI& state) {
  if (GetFocusedPane() == kPaneCategories) return UpdateByCategoryTree(categoryBar_, state);
  // ---- the folder tree answers for its own folders
  if (CFolderTreeCtrl* tree = FolderTreeOfPane(folderBar_, GetFocusedPane()))
    return state.Enable(tree->CanRenameSelected());
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.itemCount > 0 && s.allRenamable);
}

// ---------------------------------------------------------------- copy or move to a folder

void CBrowser::OnEditToFolder(UINT id) {
  const bool move = id == EDIT_MOVETOFOLDER;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (items.empty() || !dialogs || !dataManager_) return;
  FileOperationRequest request;
  request.operation = move ? FileOperationKind::Move : FileOperationKind::Copy;
  request.ownerWindow = GetSafeHwnd();
  request.items = items;
  if (dialogs->RunMoveCopyDialog(this, request, this, dataManager_, options_) != ui::IDOK) return;
  if (!request.targetFolder) return;
  const std::string targetPath = request.targetFolder->GetPath();
  StopFolderWatch();
  int result = kFileOperationDone;
  const bool done = dataManager_->ExecuteFileOperation(&request, options_, true, &result);
  if (!done) {
    StartFolderWatch();
    if (!FailureIsSilent(result))
      ui::MessageBox(this, WithPath(IDS_CANNOT_ACCESS_TARGET, targetPath), {}, ui::MB_OK);
    return;
  }
  if (move) {
    std::vector<std::string> moved;
    for (const DirEntryRefCountPtr& item : request.items)
      if (item) moved.push_back(item->GetPath());
    RemoveFoldersFromScope(moved);
  }
  const DirEntryRefCountPtr targetItem = dataManager_->GetItem(targetPath);
  CDirRefTable arrived;
  for (const std::string& path : request.createdTargets)
    if (DirEntryRefCountPtr item = dataManager_->GetItem(targetPath + "/" + FileNamePart(path)))
      arrived.push_back(item);
  if (!arrived.empty() && targetItem) AddItemsToScope(targetItem, arrived, 1);
  CDirRefTable replaced;
  for (const std::string& path : request.replacedTargets)
    if (DirEntryRefCountPtr item = dataManager_->GetItem(path)) {
      item->InvalidateThumbnail(item);
      item->MarkForRescan();
      replaced.push_back(item);
    }
  if (!replaced.empty()) ItemsChanged(replaced);
  StartFolderWatch();
}

void CBrowser::OnUpdateEditToFolder(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  if (state.Id() == EDIT_MOVETOFOLDER) {
    state.Enable(s.itemCount > 0 && s.allMovable);
    return;
  }
  // With another part focused the copy stays offered whatever that part holds.
  if (GetFocusedPane() == kPaneFileList) state.Enable(s.itemCount > 0);
}

// ---------------------------------------------------------------- copy an image

void CBrowser::OnEditCopyImages() {
  DirEntryRefCountPtr item;
  GetFocusedItem(item, kSelectionActivePart);
  if (!item) return;
  // A member of an archive is extracted first: a window with Cancel shows when that takes
  // longer than half a second.
  foundation::ProgressDialog progress;
  progress.Create(this, kCopyImageProgressDelayMs, false);
  progress.SetTitleFromId(kStringCopyImageTitle);
  progress.SetTextFromId(kStringTransferring);
  // What waits is handled (a Cancel among it) before the extraction holds the thread; the
  // extraction then pumps at the window's pace.
  progress.PumpMessages();
  std::string path;
  {
    ui::WaitCursor wait;
    if (!item->GetLocalPath(path, true, &foundation::ProgressDialog::ProgressProc,
                            std::intptr_t(&progress)))
      path.clear();
  }
  bool copied = false;
  if (!path.empty()) {
    plugins::Image image(path.c_str());
    copied = plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, this, 0);
  }
  const bool cancelled = progress.IsCancelled();
  progress.Destroy();
  if (!copied && !(path.empty() && cancelled))
    ui::MessageBox(this, IDS_CANNOT_COPY_IMAGE, IDS_CANNOT_COPY_IMAGE, ui::MB_OK);
}

void CBrowser::OnUpdateEditCopyImages(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.itemCount == 1 && s.allPictures);
}

// ---------------------------------------------------------------- selection

CFileListControllerBase* CBrowser::SelectionCommandList() {
  // The image basket's list while the basket has the focus, the file list otherwise.
  if (GetFocusedPane() == kPaneImageBasket)
    if (CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr)
      if (basket->IsCreated()) return basket;
  return fileList_.get();
}

void CBrowser::OnEditSelect(UINT id) {
  CFileListControllerBase* list = SelectionCommandList();
  if (!list) return;
  switch (id) {
    case EDIT_SELECTALL:
      list->SelectAll();
      return;
    case EDIT_SELECTALLFILES:
      list->SelectAllFiles();
      return;
    case EDIT_SELECTALLIMAGES:
      list->SelectAllImages();
      return;
    case EDIT_SELECTNONE:
      list->SelectNone();
      return;
    case EDIT_INVERT_SELECTION:
      list->InvertSelection();
      return;
    default:
      return;
  }
}

void CBrowser::OnEditSelectRating(UINT id) {
  // 255 stands for no rating.
  const int rating = id >= EDIT_SELECT_RATING_ONE && id <= EDIT_SELECT_RATING_FIVE
                         ? int(id - EDIT_SELECT_RATING_ONE) + 1
                         : 255;
  if (CFileListControllerBase* list = SelectionCommandList()) list->SelectByRating(rating);
}

// ---------------------------------------------------------------- captions

void CBrowser::OnEditDescribe() {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!dialogs || !dialogs->HasSetCaptionDialog()) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.empty()) return;
  const bool several = items.size() > 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DirEntryRefCountPtr& item = items[i];
    if (!item) continue;
    std::string caption = item->GetCaption(1);
    bool applyToAll = false;
    const int answer = dialogs->RunSetCaptionDialog(this, item->GetDisplayName(), caption,
                                                    i == 0 && several, applyToAll);
    if (answer != ui::IDOK) break;
    if (applyToAll) {
      for (const DirEntryRefCountPtr& each : items)
        if (each) each->SetCaption(caption, 1);
      break;
    }
    item->SetCaption(caption, 1);
  }
  ItemsChanged(items);
}

void CBrowser::OnUpdateEditDescribe(ui::CmdUI& state) {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!dialogs || !dialogs->HasSetCaptionDialog()) {
    state.Enable(false);
    return;
  }
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.itemCount > 0 && !s.anyExcluded);
}
