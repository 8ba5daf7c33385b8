// The browser's File commands, its navigation (up, refresh, the path box's list, a new
// window) and the item commands of the lists' menus: open, view, edit, browse, step, rotate
// and fix the exposure of the focused part's items.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTextEdit>
#include <memory>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "app/settings/photo_editor_dialogs.h"
#include "app/settings/photo_editors.h"
#include "app/settings/viewer_options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser/viewfilter/path_box.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/item_id_list.h"
#include "model/data_manager.h"
#include "model/file_folder.h"
#include "panes/pane_bars.h"
#include "panes/tool_bar.h"
#include "platform/mounts.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/view/open_image_dialog.h"
#include "resources/strings.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"

namespace {

// "The file cannot be opened because its format is not recognised."
constexpr UINT IDS_FORMAT_NOT_RECOGNISED = 1036;
// "A read-only image cannot be rotated; clear its read-only attribute."
constexpr UINT IDS_ROTATE_READ_ONLY = 597;

// The desktop's pictures folder, the open dialog's start when the stored one is unusable.
std::string PicturesFolder() {
  // Qt returns an empty string when it cannot determine the location, and the home folder then
  // stands in, so the caller gets a path either way. Qt does not create the folder, so the path
  // may name one that does not exist yet.
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return (pictures.isEmpty() ? QDir::homePath() : pictures).toStdString();
}

// A start folder is kept only when it is an existing folder on a local fixed disk.
bool UsableStartFolder(DataManager* hub, const std::string& path) {
  if (path.empty() || !hub) return false;
  const DirEntryRefCountPtr item = hub->GetItem(path);
  // The tests run from left to right: a null item stops before it is asked anything, and a file or
  // a folder that is gone fails here, ahead of the drive test.
  if (!item || !item->IsFolder() || !item->Exists(true)) return false;
  return platform::GetDriveType(path) == platform::DRIVE_FIXED;
}

// The stored start folder of the open dialog, replaced by the pictures folder when it
// cannot be used.
std::string OpenDialogStartFolder(app::COptions& options, DataManager* hub) {
  auto group = options.GetBrowserOptions();
  std::string path;
  {
    // The access object lives for this block alone, so it is gone before the second Access() below
    // writes the replacement.
    auto access = group.Access();
    foundation::LPITEMIDLIST list = nullptr;
    access->GetDefaultFolder(&list);
    if (list) {
      // An item list that names no path gives an empty string, which UsableStartFolder rejects
      // just as it does when no folder was stored. The list handed out is freed here, after its
      // path has been copied.
      path = foundation::PidlToPath(list).value_or(std::string());
      foundation::ShellFree(list);
    }
  }
  if (UsableStartFolder(hub, path)) return path;
  path = PicturesFolder();
  // The replacement is stored as well as returned, so the next opening starts from it. When no
  // item list can be made for the path, nothing is stored and the path still serves this one
  // dialog.
  if (foundation::LPITEMIDLIST pictures = foundation::PathToPidl(path)) {
    group.Access()->SetDefaultFolder(pictures);
    foundation::ShellFree(pictures);
  }
  return path;
}

}  // namespace

// Builds the table on the first call and returns the same one afterwards; it holds member function
// pointers and no window, so browser windows can share it. CommandsMap() goes in as its base.
// Handlers in CommandRange rows take the command id, which is how OnRotate or OnStepImage tells
// its two commands apart, while update handlers read state.Id(). A range covers the ids by number,
// so renumbering them changes what it catches.
const ui::MessageMap& CBrowser::FileEditMap() {
  static const auto map =
      ui::MessageMap::For<CBrowser>(CommandsMap())
          // ---- navigation and window
          .Command(BROWSER_UP, &CBrowser::OnUp)
          .Update(BROWSER_UP, &CBrowser::OnUpdateUp)
          .Command(DROPDOWN_PATHBOX, &CBrowser::OnDropDownPathBox)
          .Command(VIEW_REFRESH, &CBrowser::OnViewRefresh)
          .Command(FILE_NEW_WINDOW, &CBrowser::OnFileNewWindow)
          // ---- file
          .Command(FILE_OPEN1, &CBrowser::OnFileOpen)
          .Command(FILE_NEW_FOLDER, &CBrowser::OnFileNewFolder)
          .Command(FILE_NEW_SHORTCUT, &CBrowser::OnFileNewShortcut)
          .Update(FILE_NEW_FOLDER, &CBrowser::OnUpdateFileNew)
          .Update(FILE_NEW_SHORTCUT, &CBrowser::OnUpdateFileNew)
          .Command(FILE_ADDTOFAVOURITES, &CBrowser::OnFileAddToFavourites)
          .Update(FILE_ADDTOFAVOURITES, &CBrowser::OnUpdateFileAddToFavourites)
          .Command(FAVORITE, &CBrowser::OnFavorite)
          .Command(FILE_PROPERTIES, &CBrowser::OnFileProperties)
          .Command(FILE_GOTOFILE, &CBrowser::OnFileGoToFile)
          .Update(FILE_GOTOFILE, &CBrowser::OnUpdateFileGoToFile)
          .CommandRange(FILE_SHELLOPEN, FILE_SHELLEDIT, &CBrowser::OnFileShell)
          .Update(FILE_SHELLOPEN, &CBrowser::OnUpdateFileShell)
          .Update(FILE_SHELLEDIT, &CBrowser::OnUpdateFileShell)
          .Command(CONFIGURE_EDITORS, &CBrowser::OnConfigureEditors)
          // ---- clipboard and files
          .Command(EDIT_CUT1, &CBrowser::OnEditCut)
          .Update(EDIT_CUT1, &CBrowser::OnUpdateEditCut)
          .Command(EDIT_COPY1, &CBrowser::OnEditCopy)
          .Update(EDIT_COPY1, &CBrowser::OnUpdateEditCopy)
          .CommandRange(EDIT_PASTE1, EDIT_PASTE1, &CBrowser::OnEditPaste)
          .CommandRange(EDIT_PASTE2, EDIT_PASTE2, &CBrowser::OnEditPaste)
          .Update(EDIT_PASTE1, &CBrowser::OnUpdateEditPaste)
          .Update(EDIT_PASTE2, &CBrowser::OnUpdateEditPaste)
          .Command(EDIT_DELETE, &CBrowser::OnEditDelete)
          .Update(EDIT_DELETE, &CBrowser::OnUpdateEditDelete)
          .Command(EDIT_RENAME, &CBrowser::OnEditRename)
          .Update(EDIT_RENAME, &CBrowser::OnUpdateEditRename)
          .CommandRange(EDIT_COPYTOFOLDER, EDIT_MOVETOFOLDER, &CBrowser::OnEditToFolder)
          .Update(EDIT_COPYTOFOLDER, &CBrowser::OnUpdateEditToFolder)
          .Update(EDIT_MOVETOFOLDER, &CBrowser::OnUpdateEditToFolder)
          .Command(EDIT_COPYIMAGES, &CBrowser::OnEditCopyImages)
          .Update(EDIT_COPYIMAGES, &CBrowser::OnUpdateEditCopyImages)
          // ---- selection
          .CommandRange(EDIT_SELECTALL, EDIT_SELECTNONE, &CBrowser::OnEditSelect)
          .CommandRange(EDIT_INVERT_SELECTION, EDIT_INVERT_SELECTION, &CBrowser::OnEditSelect)
          .CommandRange(EDIT_SELECT_RATING_ONE, EDIT_SELECT_RATING_ZERO,
                        &CBrowser::OnEditSelectRating)
          // ---- items
          .Command(EDIT_SEARCH, &CBrowser::OnEditSearch)
          .Command(EDIT_DESCRIBE, &CBrowser::OnEditDescribe)
          .Update(EDIT_DESCRIBE, &CBrowser::OnUpdateEditDescribe)
          .Command(EDIT_SETKEYWORDS, &CBrowser::OnEditSetKeywords)
          .Command(VIEWIMAGE, &CBrowser::OnViewImages)
          .Command(VIEWIMAGES, &CBrowser::OnViewImages)
          .Update(VIEWIMAGE, &CBrowser::OnUpdateViewImage)
          .Command(EDITIMAGE, &CBrowser::OnEditImage)
          .Update(EDITIMAGE, &CBrowser::OnUpdateEditImage)
          .Command(BROWSEFOLDER, &CBrowser::OnBrowseFolder)
          .Update(BROWSEFOLDER, &CBrowser::OnUpdateBrowseFolder)
          .CommandRange(BROWSER_NEXTIMAGE, BROWSER_PREVIMAGE, &CBrowser::OnStepImage)
          .Update(BROWSER_NEXTIMAGE, &CBrowser::OnUpdateStepImage)
          .Update(BROWSER_PREVIMAGE, &CBrowser::OnUpdateStepImage)
          .CommandRange(ROTATECW, ROTATECCW, &CBrowser::OnRotate)
          .Update(ROTATECW, &CBrowser::OnUpdateRotate)
          .Update(ROTATECCW, &CBrowser::OnUpdateRotate)
          .Command(AUTOEXPOSURE, &CBrowser::OnAutoExposure);
  return map;
}

// ---------------------------------------------------------------- navigation and window

void CBrowser::OnUp() {
  // Forgetting the remembered serials first means that SelectRememberedItems finds nothing to
  // select after the move to the parent folder.
  rememberedIds_.clear();
  if (viewFilter_) viewFilter_->GoUp();
}

void CBrowser::OnUpdateUp(ui::CmdUI& state) {
  state.Enable(viewFilter_ && viewFilter_->CanGoUp());
}

// Works as a toggle: a second use of the command closes the list that the first one opened.
void CBrowser::OnDropDownPathBox() {
  // A missing view filter or strip leaves box null, so the return below also covers the later use
  // of viewFilter_, which has no test of its own.
  CViewFilterCtrl* strip = viewFilter_ ? viewFilter_->GetStrip() : nullptr;
  CPathBox* box = strip ? strip->GetPathBox() : nullptr;
  if (!box) return;
  QComboBox* combo = box->GetCombo();
  const bool open = combo && combo->view() && combo->view()->isVisible();
  // In search mode the list is not dropped; control goes to the other branch, which closes the
  // popup if there is one.
  if (!open && !(viewFilter_->GetMode() & CViewFilter::kModeSearch))
    box->DropDown();
  else if (combo)
    combo->hidePopup();
}

// Limits how often the window browses again. Of three refreshes within one delay, the first
// browses at once, the other two just set refreshAsked_, and OnRebrowseDelayOver browses one more
// time: two runs for three requests.
void CBrowser::OnViewRefresh() {
  if (!rebrowseAllowed_) {
    // A refresh inside the delay is not lost: the delay's end browses once more.
    refreshAsked_ = true;
    return;
  }
  // Both flags change before Rebrowse, so a refresh asked for while it runs is noted for the end
  // of the delay instead of starting a second browse inside the first.
  rebrowseAllowed_ = false;
  refreshAsked_ = false;
  Rebrowse();
  SetTimer(kRebrowseDelayTimer, kRebrowseDelayMs);
}

// Stops the timer so that it fires once for a delay. rebrowseAllowed_ has to be true before
// OnViewRefresh is called, or that call would only set the mark again; the call then starts a new
// delay.
void CBrowser::OnRebrowseDelayOver() {
  KillTimer(kRebrowseDelayTimer);
  rebrowseAllowed_ = true;
  if (refreshAsked_) OnViewRefresh();
}

void CBrowser::OnFileNewWindow() {
  if (!application_) return;
  DirEntryRefCountPtr folder;
  std::string path;
  // The path stays empty unless the window shows a single folder. The new window gets a pointer to
  // this local string, which is valid just for the duration of the call.
  if (GetSingleFolder(folder) && folder) path = folder->GetPath();
  application_->NewBrowserWindow(&path);
}

// ---------------------------------------------------------------- file

void CBrowser::OnFileOpen() {
  // Fills the dialog from the stored options, runs it, and passes the chosen pictures to
  // ViewItems. The preview and filter choices are stored only after Run succeeds, so a cancelled
  // dialog leaves them alone. The start folder differs: OpenDialogStartFolder may store a
  // replacement before the dialog appears.
  if (!options_) return;
  plugins::OpenImageDialog dialog;
  dialog.owner = this;
  dialog.multiSelect = true;
  dialog.allowSequences = false;
  dialog.initialDir = OpenDialogStartFolder(*options_, dataManager_);
  {
    // The options objects are confined to small blocks so that none of them is held while the
    // modal dialog runs.
    auto browser = options_->GetBrowserOptions();
    dialog.showPreview = browser.Access()->showOpenDialogPreview != 0;
    dialog.filterChoice = browser.Access()->openDialogDefaultFilter;
  }
  {
    auto display = options_->GetDisplayOptions();
    // With gamma correction off the dialog gets 1.0, the exponent that leaves pixel values
    // unchanged.
    dialog.gamma = display.Access()->useGamma ? display.Access()->gamma : 1.0;
  }
  if (!dialog.Run()) {
    // Run also returns false without notImage being set, and the command then ends without a
    // message.
    if (dialog.notImage)
      ui::MessageBox(this, IDS_FORMAT_NOT_RECOGNISED, 0, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return;
  }
  {
    auto browser = options_->GetBrowserOptions();
    browser.Access()->showOpenDialogPreview = dialog.showPreview ? 1 : 0;
    browser.Access()->openDialogDefaultFilter = dialog.filterChoice;
  }
  CDirRefTable images;
  // Paths without an item and files that are not images are left out silently. Two pictures and a
  // text file give a table of two and no message; the message below appears when nothing is left,
  // which is also the result without a data hub.
  for (const std::string& path : dialog.files)
    if (DirEntryRefCountPtr item = dataManager_ ? dataManager_->GetItem(path) : nullptr)
      if (item->IsImage()) images.push_back(item);
  if (images.empty()) {
    ui::MessageBox(this, IDS_FORMAT_NOT_RECOGNISED, 0, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return;
  }
  ViewItems(images, 0, true, 0, false);
}

// Creates the folder in the part that has the focus. The folder watch is paused around the
// creation so that the window's own change does not come back as a notice, and the scan is started
// afterwards by hand.
void CBrowser::OnFileNewFolder() {
  switch (GetFocusedPane()) {
    case kPaneFolders:
      StopFolderWatch();
      if (folderBar_) folderBar_->NewFolder();
      StartFolderWatch();
      StartFolderScan();
      return;
    case kPaneFileList:
      // This return comes before StopFolderWatch, so the watch is not left stopped when there is
      // no list.
      if (!fileList_) return;
      // The scan of the folder would list the new folder a second time.
      if (dataManager_)
        if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager())
          jobs->CancelAllJobs();
      StopFolderWatch();
      fileList_->CreateNewFolder();
      StartFolderWatch();
      StartFolderScan();
      return;
    default:
      return;
  }
}

void CBrowser::OnFileNewShortcut() {
  switch (GetFocusedPane()) {
    case kPaneFolders:
      if (folderBar_) folderBar_->NewShortcut(GetSafeHwnd());
      return;
    case kPaneFileList: {
      DirEntryRefCountPtr folder;
      if (!GetSingleFolder(folder) || !folder) return;
      // With the watch paused no notice arrives for the new link, so OnFolderChanged is called
      // directly, before the watch starts again.
      StopFolderWatch();
      CreateNewShortcut(GetSafeHwnd(), folder->GetFolder());
      // The new link is listed by the changed folder's refresh.
      OnFolderChanged(folder->GetPath());
      StartFolderWatch();
      return;
    }
    default:
      return;
  }
}

void CBrowser::OnUpdateFileNew(ui::CmdUI& state) {
  DirEntryRefCountPtr single;
  // True guarantees that single is not null, which the later uses of single-> depend on.
  const bool oneFolder = GetSingleFolder(single) && single;
  switch (GetFocusedPane()) {
    case kPaneFolders: {
      const DirEntryRefCountPtr selected =
          folderBar_ ? folderBar_->GetSelectedFolderItem() : nullptr;
      if (!selected || !selected->IsFolder(false, true)) {
        state.Enable(false);
        return;
      }
      // With several folders shown, or none, a folder selected in the tree is enough. When exactly
      // one is shown, it must also accept a drop.
      state.Enable(!oneFolder || single->AcceptsDrop());
      return;
    }
    case kPaneFileList:
      // Stricter than the tree's case: the new item goes into the folder shown, so there has to be
      // exactly one, in the file system and open to drops.
      state.Enable(oneFolder && single->IsFileSystem() && single->AcceptsDrop());
      return;
    default:
      state.Enable(false);
      return;
  }
}

void CBrowser::OnFileAddToFavourites() {
  CDirRefTable items;
  switch (GetFocusedPane()) {
    case kPaneFolders:
      GetSelection(kSelectionFolderTree, items, true);
      // ---- the folder tree makes shortcuts in its Favorites folder
      if (CFolderTreeCtrl* tree = folderBar_ ? folderBar_->GetTreeMain().GetTree() : nullptr) {
        // The tree's path is complete in itself and returns here. Without a tree the items
        // gathered above go on to the shared end of the method, which uses the folder bar and
        // browses again.
        StopFolderWatch();
        CFolderTreeCtrl::AddToFavourites(this, tree, items);
        StartFolderWatch();
        return;
      }
      break;
    case kPaneImageBasket:
    case kPaneFileList:
      GetSelection(kSelectionActivePart, items, true);
      break;
    default:
      break;
  }
  StopFolderWatch();
  if (folderBar_) folderBar_->AddToFavourites(&items);
  StartFolderWatch();
  Rebrowse();
}

void CBrowser::OnUpdateFileAddToFavourites(ui::CmdUI& state) {
  // Any item of the file system, file or folder, can become a favourite.
  state.Enable(GetSelectionSummaryTarget().anyFileSystem);
}

// Toggles the pane, with one exception: when it shares its place with other tabs it may be shown
// yet lie behind one of them, so it is raised instead of hidden.
void CBrowser::OnFileProperties() {
  if (!propertyBar_) return;
  if (!propertyBar_->isHidden() && tabifiedDockWidgets(propertyBar_).isEmpty()) {
    ShowPane(propertyBar_, false, false, false);
    return;
  }
  ShowPane(propertyBar_, true, false, true);
  propertyBar_->raise();
}

void CBrowser::OnFileGoToFile() {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.size() != 1 || !items.front()) return;
  const DirEntryRefCountPtr& item = items.front();
  DirEntryRefCountPtr folder;
  if (!item->GetParentItem(folder, true) || !folder) return;
  // For a shortcut the target's serial is remembered, for another item its own. A shortcut without
  // a target adds no serial, and the folder is browsed all the same.
  if (item->IsShortcut()) {
    if (DirEntryRefCountPtr target = item->GetShortcutTarget())
      rememberedIds_.push_back(std::uint32_t(target->GetSerial()));
  } else {
    rememberedIds_.push_back(std::uint32_t(item->GetSerial()));
  }
  // The serial has to be in rememberedIds_ before this call, because SelectRememberedItems looks
  // there for what to select once the folder is listed.
  BrowseFolders(CDirRefTable{folder}, 0);
}

void CBrowser::OnUpdateFileGoToFile(ui::CmdUI& state) {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.size() != 1 || !items.front()) {
    state.Enable(false);
    return;
  }
  DirEntryRefCountPtr single;
  // When the list does not come from one single folder, the item's own folder is somewhere to go,
  // so the command is enabled.
  if (!(GetSingleFolder(single) && single)) {
    state.Enable(true);
    return;
  }
  const DirEntryRefCountPtr& item = items.front();
  // With one folder shown, a plain file in the list is already where the command would lead. That
  // leaves a shortcut to a file, whose target can lie elsewhere, and the basket, whose items need
  // not come from the folder shown.
  const bool shortcutToFile = item->IsShortcut() && !item->IsFolder(false, true);
  state.Enable(shortcutToFile || GetFocusedPane() == kPaneImageBasket);
}

void CBrowser::OnFileShell(UINT id) {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.empty() || !items.front() || !items.front()->IsFile(true)) return;
  // The edit command prefers the default photo editor. Without one it falls through and opens the
  // file with the shell, exactly as FILE_SHELLOPEN does.
  if (id == FILE_SHELLEDIT && photoEditors_)
    if (app::PhotoEditor* editor = photoEditors_->GetDefault()) {
      LaunchEditor(CDirRefTable{items.front()}, *editor);
      return;
    }
  std::string path;
  if (!items.front()->GetLocalPath(path, true, nullptr, 0)) return;
  CFileListController::OpenPathWithShell(path);
}

void CBrowser::OnUpdateFileShell(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  // With a count of one, anyFile says that the single selected item is itself a file.
  state.Enable(s.itemCount == 1 && s.anyFile);
}

void CBrowser::OnConfigureEditors() {
  if (!photoEditors_) return;
  app::CConfigPhotoEditors dialog(this);
  // The dialog works on the window's own list and not on a copy, so the strip built after DoModal
  // shows the list as the dialog left it.
  dialog.list = photoEditors_.get();
  dialog.DoModal();
  // The tool bar's editor drop-down shows the editors' icons as they are now.
  QPixmap strip;
  std::vector<int> commands;
  photoEditors_->BuildMenuImages(strip, commands);
  if (!strip.isNull() && editorIconHolder_) editorIconHolder_->AddImages(strip);
}

// ---------------------------------------------------------------- items

void CBrowser::OnEditSearch() {
  if (!searchBar_) return;
  // The pane is read before the search bar is shown, since showing it can move the focus and
  // GetFocusedPane would then answer with the search pane.
  const int pane = GetFocusedPane();
  ShowPane(searchBar_, true, false, true);
  switch (pane) {
    case kPaneFolders:
      if (folderBar_)
        if (DirEntryRefCountPtr folder = folderBar_->GetSelectedFolderItem())
          searchBar_->SearchItem(folder);
      break;
    case kPaneCalendar:
      searchBar_->StartSearch(3);
      break;
    case kPaneFileList:
      searchBar_->StartSearch(4);
      break;
    default:
      break;
  }
  searchBar_->setFocus(Qt::OtherFocusReason);
}

void CBrowser::OnEditSetKeywords() {
  if (!propertyBar_) return;
  ShowPane(propertyBar_, true, false, true);
  propertyBar_->raise();
  // The database page's keywords box takes the focus with the caret after its text.
  QWidget* keywords = propertyBar_->GetKeywordsEdit();
  if (!keywords) return;
  keywords->setFocus(Qt::OtherFocusReason);
  // The box may be a single-line or a rich text edit. qobject_cast gives null for the wrong type,
  // so at most one of these two lines acts; end(false) moves the caret without selecting text.
  if (auto* edit = qobject_cast<QLineEdit*>(keywords)) edit->end(false);
  if (auto* rich = qobject_cast<QTextEdit*>(keywords)) rich->moveCursor(QTextCursor::End);
}

void CBrowser::OnViewImages() {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  DirEntryRefCountPtr focused;
  GetFocusedItem(focused, kSelectionActivePart);
  // Viewing starts at the focused item if it is part of the selection. With serials 11, 12 and 13
  // selected and the focus on 12, start becomes 1; a focused item outside the selection leaves it
  // at 0.
  int start = 0;
  if (focused)
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] && items[i]->GetSerial() == focused->GetSerial()) {
        start = int(i);
        break;
      }
  ViewItems(items, start, items.size() > 1, 0, false);
}

void CBrowser::OnUpdateViewImage(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  // One picture among other files is enough, but a single folder or a single absent item in the
  // selection disables the command.
  state.Enable(!s.anyFolder && s.anyPicture && s.allPresent);
}

void CBrowser::OnEditImage() {
  if (!photoEditors_) return;
  if (app::PhotoEditor* editor = photoEditors_->GetDefault()) OpenWithEditor(*editor);
}

void CBrowser::OnUpdateEditImage(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  if (!(s.itemCount > 0 && s.anyFile && s.anyPicture)) {
    state.Enable(false);
    return;
  }
  state.Enable(EditorTakesSelection(photoEditors_ ? photoEditors_->GetDefault() : nullptr));
}

// Answers true when there is nothing to judge, that is without a selection or an editor. For
// several items only the editor's many-file support counts, not what the items are; a single item
// must be an image and pass the media rule.
bool CBrowser::EditorTakesSelection(const app::PhotoEditor* editor) {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.empty() || !items.front() || !editor) return true;
  if (items.size() > 1) return editor->multipleSupport == 1;
  const DirEntryRefCountPtr& item = items.front();
  // A media file opens in an editor of its own, never the built-in one or a many-file one.
  if (item->IsMedia() && (editor->IsBuiltIn() || editor->multipleSupport == 1)) return false;
  return item->IsImage();
}

void CBrowser::OnBrowseFolder() {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.size() == 1 && items.front() && items.front()->IsFolder()) BrowseFolders(items, 0);
}

void CBrowser::OnUpdateBrowseFolder(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.itemCount == 1 && s.anyFolder);
}

void CBrowser::OnStepImage(UINT id) {
  if (!fileList_) return;
  if (id == BROWSER_NEXTIMAGE)
    fileList_->SelectNext();
  else
    fileList_->SelectPrevious();
}

// Greys each direction at its end of the list, so the last item has no next and the first no
// previous.
void CBrowser::OnUpdateStepImage(ui::CmdUI& state) {
  if (!fileList_) {
    state.Enable(false);
    return;
  }
  if (state.Id() == BROWSER_NEXTIMAGE)
    state.Enable(!fileList_->IsLastFocused());
  else
    state.Enable(!fileList_->IsFirstFocused());
}

void CBrowser::OnRotate(UINT id) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  // Tested ahead of the other conditions so that a read-only picture brings an explanation instead
  // of a command that silently does nothing.
  if (s.anyReadOnly) {
    ui::MessageBox(this, IDS_ROTATE_READ_ONLY, 0, ui::MB_OK);
    return;
  }
  if (!(s.allPictures && s.itemCount == 1 && s.allDeletable)) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.empty() || !items.front()) return;
  const DirEntryRefCountPtr item = items.front();
  plugins::RotateRequest request;
  request.path = item->GetPath();
  request.image = std::make_shared<plugins::Image>(request.path.c_str());
  // The request takes one turning direction, so a counterclockwise quarter turn is given as 270
  // degrees: 360 - 90.
  request.angle = id == ROTATECW ? 90 : 270;
  request.allowLossless = true;
  request.highPrecision = true;
  plugins::RotateImageFile(request);
  RescanChangedItem(item);
}

void CBrowser::OnUpdateRotate(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  state.Enable(s.anyFile && s.allPictures && s.itemCount == 1 && s.anyWritablePicture &&
               s.allDeletable);
}

void CBrowser::OnAutoExposure() {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  if (!(s.allPictures && s.itemCount == 1)) return;
  DirEntryRefCountPtr item;
  GetFocusedItem(item, kSelectionActivePart);
  if (!item) return;
  const std::string path = item->GetPath();
  plugins::AutoExposeFileInPlace(path, std::make_shared<plugins::Image>(path.c_str()), nullptr,
                                 nullptr);
  RescanChangedItem(item);
}

// Brings the window up to date after a file was rewritten in place, as OnRotate and OnAutoExposure
// do. The old thumbnail is invalidated before the scan starts, so that the scan has a new one to
// make. Both notices at the end go out even when there is no job manager to scan with.
void CBrowser::RescanChangedItem(const DirEntryRefCountPtr& item) {
  item->InvalidateThumbnail(item);
  if (dataManager_ && options_)
    if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager()) {
      CScanParam scan;
      // FillScanParam sets the general values first; the three assignments after it override them
      // and would be lost if they came earlier.
      FillScanParam(scan, true);
      scan.folderThumbnails = false;
      scan.readMetadata = true;
      scan.makeThumbnails = true;
      jobs->StartScan(scan, GetSafeHwnd(), CDirRefTable{item}, false);
    }
  ItemsChanged(CDirRefTable{item});
  FocusChanged(CDirRefTable{item});
}
