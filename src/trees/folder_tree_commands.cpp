// What the browser's folder tree does to folders beyond selecting them: the commands the
// browser routes here while the Folders pane is active (new folder and shortcut, the
// clipboard, delete, rename, exclusion, favourites, photo discs, the multi-selection), their
// enabling, the context menu, and the double click on a file.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "app/settings/file_operation_options.h"
#include "app/settings/options.h"
#include "filelist/clipboard_paste.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/drop_data.h"
#include "model/favorites_folder.h"
#include "model/file_folder.h"
#include "model/file_operation_request.h"
#include "model/selection_properties.h"
#include "resources/strings.h"
#include "trees/dialogs/add_to_favorites_dialog.h"
#include "trees/folder_tree_ctrl.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace {

// FT_UPDATEPHOTODISC and EXCLUDE_FROMDATABASE are the entries ShowContextMenu strips by target.
// They have to equal the ids in the menu resource, since RemoveCommand quietly removes nothing
// when an id is absent.
constexpr UINT FT_UPDATEPHOTODISC = 2382;
constexpr UINT EXCLUDE_FROMDATABASE = 2546;
// The new folder's node is waited for this many ticks of timer 100 at most.
constexpr int kPendingEditTicks = 50;

// queryKeyboardModifiers asks the keyboard itself at the moment of the call, not the state stored
// with the last event, so the answer also holds when the command came from a menu.
bool ShiftHeld() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}
bool ControlHeld() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// "/p/a.jpg" gives "a.jpg", a path without a slash comes back whole, and one that ends in a slash
// gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "name.ext" becomes "name.lnk"; a name without an extension gets one.
std::string WithLinkExtension(const std::string& name) {
  // Only the last dot counts, so "a.tar.gz" becomes "a.tar.lnk". A dot in first place starts a
  // hidden name and not an extension: ".profile" becomes ".profile.lnk".
  const std::size_t dot = name.find_last_of('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".lnk";
}

// "目標資料夾與原始資料相同，無法移動。"
constexpr UINT kStringSameFolder = 625;
constexpr UINT kStringApplicationName = 2;

// The clipboard holds the folder itself or one above it: the paste would copy the folder
// into what it copies.
bool PastesIntoItself(const DirEntryRefCountPtr& target) {
  // A clipboard without data, or data that holds no readable file list, answers false here. Paste
  // then goes on, and PasteFromClipboard decides what becomes of it.
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  CDropData reader;
  if (!clip || !reader.Attach(clip) || !reader.ReadFiles(false, false)) return false;
  // Both sides are brought to canonical form first, since the comparison below is by plain text
  // and two spellings of one folder would not match.
  const std::string where = foundation::CanonicalPath(target->GetPath(true));
  for (const std::string& path : reader.GetFiles()) {
    const std::string folder = foundation::CanonicalPath(path);
    if (folder.empty()) continue;
    // The closing slash keeps neighbours apart: with "/a/b" on the clipboard the prefix is
    // "/a/b/", which matches "/a/b/c" but not "/a/bc". A root already ends in a slash and gets no
    // second one.
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    if (where == folder || where.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Takes the command out of this list or out of the submenus before it. A submenu that carries the
// id itself is kept and searched, and a submenu that loses its last entry stays in the list.
void RemoveCommand(std::vector<resources::MenuItem>& items, UINT id) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->id == id && !it->IsPopup()) {
      items.erase(it);
      // The erase invalidates the iterator, so the loop must not go on after it.
      return;
    }
    if (it->IsPopup()) RemoveCommand(it->items, id);
  }
}

}  // namespace

// ---------------------------------------------------------------- the item a command acts on

ui::HTREEITEM CFolderTreeCtrl::CommandItem(DirEntryRefCountPtr* entry) {
  // Every command that starts here acts on the row that GetSelectedOrDropItem gives, so the row
  // highlighted for a context menu can stand in for the selection. On failure the highlight is
  // cleared and *entry is left as it was; callers need test only the returned item.
  HTREEITEM item = GetSelectedOrDropItem();
  DirEntryRefCountPtr found = GetNodeItem(item);
  if (!item || !found) {
    SelectDropTarget(nullptr);
    return nullptr;
  }
  if (entry) *entry = found;
  return item;
}

// Tells the offline media root and the discs directly below it from all other rows. A folder
// inside a disc counts as ordinary, because only the immediate parent is compared. Without an
// offline root everything is ordinary.
int CFolderTreeCtrl::TargetKindOf(HTREEITEM item) const {
  HTREEITEM offline = FindOfflineRoot();
  if (!item || !offline) return kContextTargetOrdinary;
  if (item == offline) return kContextTargetOffline;
  return item->parent() == offline ? kContextTargetDisc : kContextTargetOrdinary;
}

// ---------------------------------------------------------------- new folder and shortcut

void CFolderTreeCtrl::NewFolder() {
  // The folder is made on disk at once, but its row comes later by way of the model. So the new
  // entry is remembered in pendingNewFolder_, and a timer looks for the row until its label can be
  // edited.
  DirEntryRefCountPtr entry;
  HTREEITEM item = CommandItem(&entry);
  if (!item) return;
  Expand(item, ui::TVE_EXPAND);
  const FolderPtr folder = entry->GetFolder();
  std::string path;
  DataManager* hub = GetHub();
  // CreateNewFolder fills in path, which is the only link to the new folder: the entry is then
  // looked up by it.
  if (!folder || !hub || !CreateNewFolder(folder, path)) {
    SelectDropTarget(nullptr);
    return;
  }
  const DirEntryRefCountPtr created = hub->GetItem(path);
  SelectDropTarget(nullptr);
  if (!created) return;
  pendingNewFolder_ = created;
  // The count starts afresh for each new folder; ticks left over from an earlier wait would
  // shorten this one.
  pendingTicks_ = 0;
  // The model learns of the folder from the scope and puts its node below the parent.
  if (GetBrowser()) GetBrowser()->AddItemsToScope(entry, CDirRefTable{created}, 1);
  SetTimer(kTimerEditNewFolder, 100);
}

// Runs on each tick of kTimerEditNewFolder. The timer is left running while the row is missing and
// is killed here on success or when the wait is over.
void CFolderTreeCtrl::StartPendingEdit() {
  HTREEITEM item = nullptr;
  if (pendingNewFolder_)
    if (const NodeId node = GetModel()->FindNode(pendingNewFolder_)) item = ItemOfNodeId(node);
  // The first 49 misses return and wait for the next tick; the 50th falls through and gives up,
  // about five seconds after the start at 100 ms a tick. A row that is found skips the count.
  if (!item && ++pendingTicks_ < kPendingEditTicks && pendingNewFolder_) return;
  KillTimer(kTimerEditNewFolder);
  // Cleared before the edit starts, so that the entry is not held longer than the wait and a late
  // tick finds nothing to look for.
  pendingNewFolder_.reset();
  if (!item) return;
  EnsureVisible(item);
  EditLabel(item);
}

// Unlike NewFolder this waits for no row: CreateNewShortcut gets the folder and the owner window,
// and nothing is edited in the tree afterwards.
void CFolderTreeCtrl::NewShortcut() {
  DirEntryRefCountPtr entry;
  if (!CommandItem(&entry)) return;
  if (const FolderPtr folder = entry->GetFolder()) CreateNewShortcut(GetSafeHwnd(), folder);
  SelectDropTarget(nullptr);
}

// ---------------------------------------------------------------- the clipboard

bool CFolderTreeCtrl::CutOrCopy(bool cut) {
  // Returns true once the folder is on the clipboard. Each way out after the item is found clears
  // the drop highlight.
  ui::WaitCursor wait;
  DirEntryRefCountPtr entry;
  HTREEITEM item = CommandItem(&entry);
  if (!item) return false;
  std::string local;
  // A drive's or share's top is never put on the clipboard.
  if (!entry->CanCopy() || entry->IsRoot() || !entry->GetLocalPath(local, true, nullptr, 0) ||
      local.empty() || local == "/") {
    SelectDropTarget(nullptr);
    return false;
  }
  // Ownership of clip passes to the clipboard in setMimeData, so it is not deleted here. It
  // carries the local path beside the entry's own path.
  auto* clip = new CCutPasteDataSource(GetBrowser());
  clip->SetFiles({local}, cut, {entry->GetPath()});
  if (cut) {
    // The earlier cut mark goes before the new one is set, so one row at a time is drawn as cut.
    ClearCutState();
    SetItemState(item, ui::TVIS_CUT, ui::TVIS_CUT);
    if (IBrowser* browser = GetBrowser()) browser->SetStatusText(local);
  }
  QGuiApplication::clipboard()->setMimeData(clip);
  SelectDropTarget(nullptr);
  return true;
}

// The cut mark is cleared first, whatever the outcome. The folder must exist as a container and
// must not lie inside what is being pasted; after that PasteFromClipboard does the work and a
// nonzero answer counts as success.
bool CFolderTreeCtrl::Paste() {
  ClearCutState();
  DirEntryRefCountPtr entry;
  if (!CommandItem(&entry)) return false;
  const FolderPtr folder = entry->GetFolder();
  if (!folder) {
    SelectDropTarget(nullptr);
    return false;
  }
  if (PastesIntoItself(entry)) {
    ui::MessageBox(this, resources::LoadString(kStringSameFolder),
                   resources::LoadString(kStringApplicationName), ui::MB_ICONEXCLAMATION);
    SelectDropTarget(nullptr);
    return false;
  }
  const bool done = PasteFromClipboard(GetHub(), GetBrowser(), this, folder, nullptr, true) != 0;
  if (done) SelectDropTarget(nullptr);
  return done;
}

// Used for enabling, so it changes nothing and leaves the highlight alone. Both halves must hold:
// the model accepts a drop on the node, and the clipboard has something that can be pasted.
bool CFolderTreeCtrl::CanPaste() {
  HTREEITEM item = GetSelectedOrDropItem();
  return item && GetModel()->CanDropOnNode(NodeOf(item)) && CanPasteFromClipboard(false);
}

// ---------------------------------------------------------------- delete and rename

bool CFolderTreeCtrl::DeleteSelected() {
  DirEntryRefCountPtr entry;
  HTREEITEM item = CommandItem(&entry);
  if (!item) return false;
  // These values stand when there is no browser or no options: use the recycle bin and ask about
  // everything.
  int recycle = 1, confirmFiles = 1, confirmFolders = 1, confirmReadOnly = 1;
  if (app::COptions* options = GetBrowser() ? GetBrowser()->GetOptions() : nullptr) {
    auto group = options->GetFileOperationOptions();
    recycle = group.Access()->useRecycleBin;
    confirmFiles = group.Access()->confirmDelete;
    confirmFolders = group.Access()->confirmDirectoryDelete;
    confirmReadOnly = group.Access()->confirmReadOnly;
  }
  FileOperationRequest request;
  request.operation = FileOperationKind::Delete;
  request.ownerWindow = GetSafeHwnd();
  request.items = {entry};
  const bool shift = ShiftHeld(), ctrl = ControlHeld();
  // Shift deletes for good even where the recycle bin is switched on; it cannot turn the bin back
  // on where the option is off.
  if (!recycle || shift) request.flags |= FileOperationFlags::DeletePermanently;
  const bool folder = entry->IsFolder();
  // Ctrl drops the question for the kind of entry at hand. The question about read-only files
  // depends on its option alone, so Ctrl does not silence it.
  if (folder && (!confirmFolders || ctrl)) request.flags |= FileOperationFlags::NoConfirmFolders;
  if (!folder && (!confirmFiles || ctrl)) request.flags |= FileOperationFlags::NoConfirmFiles;
  if (!confirmReadOnly) request.flags |= FileOperationFlags::NoConfirmReadOnly;
  request.targetFolder = entry->GetParentFolder();

  browseAfterDelete_ = true;
  // Stays -1 when there is no data manager or no parent folder. The operation is then not started
  // and the delete counts as not done.
  int result = -1;
  DataManager* hub = GetHub();
  if (hub && request.targetFolder)
    hub->ExecuteFileOperation(&request, GetBrowser() ? GetBrowser()->GetOptions() : nullptr, false,
                              &result);
  // A finished operation is not enough: the entry must also be gone from disk. Otherwise the row
  // would vanish from the tree while the folder is still there.
  const bool gone = result == kFileOperationDone && !entry->Exists(true);
  browseAfterDelete_ = gone;
  SelectDropTarget(nullptr);
  setFocus();
  if (gone) {
    // The model takes the node away; what remains is browsed once it has.
    if (const NodeId node = GetModel()->FindNode(entry)) GetModel()->RemoveNode(node);
    PostMessage(WM_TREE_SHOW_AFTER_DELETE);
  }
  return gone;
}

// Second half of DeleteSelected, run from the message queue. It browses the folders that are still
// selected and then brings the selection summary up to date.
LRESULT CFolderTreeCtrl::OnShowAfterDelete(WPARAM, LPARAM) {
  // Reading the flag also clears it, so one delete leads to one browse, and a message that finds
  // it already cleared does nothing.
  if (!std::exchange(browseAfterDelete_, false)) return 0;
  // The deleted row may have been the whole selection. The row that has the caret now is then
  // selected in its place, so that there is something to browse.
  if (GetSelectionCount() == 0)
    if (HTREEITEM caret = GetSelectedItem()) AddToSelection(caret);
  CDirRefTable items;
  CollectSelection(items);
  InvalidateSelector();
  RedrawTree();
  const CDirRefTable folders = BrowsableFolders(items);
  if (folders.empty() || !GetBrowser()) return 0;
  GetBrowser()->BrowseFolders(folders, 0);
  SendMessage(WM_TREE_SELECTION_SUMMARY);
  return 0;
}

// The edit runs through the tree's label notifications: OnBeginLabelEdit can still refuse it, and
// OnEndLabelEdit does the rename.
void CFolderTreeCtrl::RenameSelected() {
  if (HTREEITEM item = GetSelectedOrDropItem())
    EditLabel(item);
  else
    SelectDropTarget(nullptr);
}

// Decides for the one row a command would act on, not for the multi-selection. Tests go from the
// general to the particular: the entry's own properties, then its place in the tree.
bool CFolderTreeCtrl::CanDeleteSelected() {
  HTREEITEM item = GetSelectedOrDropItem();
  const DirEntryRefCountPtr entry = GetNodeItem(item);
  if (!entry) return false;
  CDirRefTable items{entry};
  CSelectionProperties summary;
  summary.Compute(items, CSelectionProperties::kFolderTree);
  // Discs of the offline media are the exception: they may be removed although their entries do
  // not count as deletable.
  if (!summary.allDeletable) return TargetKindOf(item) == kContextTargetDisc;
  if (!entry->IsFolder()) return true;
  // The top places (Desktop, My Computer, Network among them) and the favourites stay.
  if (!item->parent() || entry->IsRoot()) return false;
  // The walk goes from the row up through its parents, so folders at any depth below the
  // favourites are refused as well as the root. Links that are not folders were accepted above and
  // do not get this far.
  const HTREEITEM favourites = FindFavoritesRoot();
  for (HTREEITEM up = item; up; up = up->parent())
    if (up == favourites) return false;
  return true;
}

// A disc can be renamed whatever its properties say. Other rows need a renamable entry and a
// parent, which matches OnBeginLabelEdit refusing the top places.
bool CFolderTreeCtrl::CanRenameSelected() {
  HTREEITEM item = GetSelectedOrDropItem();
  const DirEntryRefCountPtr entry = GetNodeItem(item);
  if (!entry) return false;
  if (TargetKindOf(item) == kContextTargetDisc) return true;
  CSelectionProperties summary;
  summary.Compute(CDirRefTable{entry}, CSelectionProperties::kFolderTree);
  return summary.allRenamable != 0 && item->parent() != nullptr;
}

// ---------------------------------------------------------------- exclusion and favourites

void CFolderTreeCtrl::ExcludeSelected() {
  DirEntryRefCountPtr entry;
  if (!CommandItem(&entry)) return;
  if (GetBrowser()) GetBrowser()->SetFolderExcluded(this, true, entry, 1);
}

// Makes links to the items in the favourites folder. One item lets the user choose the name in a
// dialog, and cancelling makes nothing; several items go through without asking. False also means
// an empty list, no favourites folder or a failed operation.
bool CFolderTreeCtrl::AddToFavourites(IBrowser* browser, QWidget* owner,
                                      const CDirRefTable& items) {
  std::string favouritesPath;
  DataManager* hub = browser ? browser->GetDataManager() : nullptr;
  const DirEntryRefCountPtr favourites =
      hub && GetFavoritesFolderPath(favouritesPath) ? hub->GetItem(favouritesPath) : nullptr;
  const FolderPtr target = favourites ? favourites->GetFolder() : FolderPtr();
  if (items.empty() || !target) return false;
  FileOperationRequest request;
  request.operation = FileOperationKind::CreateShortcut;
  // The owner may be a plain Qt widget without a window handle; ownerWindow then keeps its
  // default.
  if (auto* window = dynamic_cast<ui::Window*>(owner)) request.ownerWindow = window->GetSafeHwnd();
  request.targetFolder = target;
  request.items = items;
  if (items.size() == 1) {
    CAddToFavoritesDlg dialog(browser, owner, items.front());
    if (dialog.DoModal() != ui::IDOK) return false;
    request.newName = dialog.GetShortcutName();
  }
  if (!hub->ExecuteFileOperation(&request, browser->GetOptions(), true, nullptr)) return false;
  CDirRefTable links;
  // The operation does not report what it made, so the links are found again by name: the dialog's
  // name for a single item, else one derived from each source, "/p/a.jpg" giving "a.lnk". Names
  // that lead to no entry are skipped.
  for (const DirEntryRefCountPtr& item : items) {
    const std::string name =
        items.size() == 1 ? request.newName : WithLinkExtension(FileNameOf(item->GetPath()));
    if (DirEntryRefCountPtr link = hub->GetItem(favouritesPath + "/" + name)) links.push_back(link);
  }
  if (!links.empty()) browser->AddItemsToScope(favourites, links, 1);
  return true;
}

// ---------------------------------------------------------------- photo discs

void CFolderTreeCtrl::SelectPhotoDisc(const DirEntryRefCountPtr& disc) {
  // Browses the disc first and then asks the model to reveal its row; the tree's items are not
  // touched here.
  if (!disc) return;
  if (GetBrowser()) GetBrowser()->BrowseFolders(CDirRefTable{disc}, 0);
  GetModel()->RevealItem(disc, 0);
}

// ---------------------------------------------------------------- the multi-selection

bool CFolderTreeCtrl::RemoveFromFolderSelection(const DirEntryRefCountPtr& folder) {
  // A folder that is unknown to the model, has no row or is not selected changes nothing and
  // returns false. Otherwise the row leaves the selection and the rest is browsed again, with an
  // empty list if it was the last.
  const NodeId node = folder ? GetModel()->FindNode(folder) : 0;
  HTREEITEM item = node ? ItemOfNodeId(node) : nullptr;
  if (!item || !IsItemSelected(item)) return false;
  RemoveFromSelection(item);
  RedrawTree();
  InvalidateSelector();
  CDirRefTable items;
  CollectSelection(items);
  if (GetBrowser()) {
    GetBrowser()->UpdateSelectionProperties(items);
    GetBrowser()->BrowseFolders(BrowsableFolders(items), 1);
  }
  return true;
}

// Ends like RemoveFromFolderSelection, with empty lists: the browser is told of the empty
// selection so that its summary and view do not keep the old folders.
void CFolderTreeCtrl::ClearFolderSelection() {
  ClearSelection();
  RedrawTree();
  InvalidateSelector();
  if (GetBrowser()) {
    GetBrowser()->UpdateSelectionProperties({});
    GetBrowser()->BrowseFolders({}, 1);
  }
}

// ---------------------------------------------------------------- the context menu

void CFolderTreeCtrl::contextMenuEvent(QContextMenuEvent* e) {
  // The point (-1, -1) stands for a menu asked for from the keyboard, where the event has no
  // useful mouse position. ShowContextMenu tests for exactly this value.
  ShowContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : e->globalPos());
  e->accept();
}

void CFolderTreeCtrl::ShowContextMenu(QPoint screen) {
  const bool byKey = screen == QPoint(-1, -1);
  const HTREEITEM target = ContextMenuItem(screen);
  if (!target) return;
  // A right click may land outside the selection. The drop highlight marks that row as the one the
  // commands take, without changing what is selected.
  if (!byKey) SelectDropTarget(target);
  // The summary follows the item the menu is for, so that its entries enable by it.
  if (GetBrowser()) GetBrowser()->UpdateSelectionProperties(CDirRefTable{GetNodeItem(target)});
  contextKind_ = TargetKindOf(target);
  // The desktop's own menu for a disc has no form here: the program's menu is shown always.
  const resources::Menu* resource = resources::FindMenu(kFolderTreeMenu);
  if (!resource || resource->items.empty()) return;
  // This is a copy, so entries removed for one target are back the next time the menu opens.
  std::vector<resources::MenuItem> items = resource->items.front().items;
  const DirEntryRefCountPtr entry = GetNodeItem(target);
  if (contextKind_ != kContextTargetOrdinary || (entry && entry->IsOffline()))
    RemoveCommand(items, EXCLUDE_FROMDATABASE);
  if (contextKind_ != kContextTargetDisc) RemoveCommand(items, FT_UPDATEPHOTODISC);
  QWidget* frame = GetBrowser() ? GetBrowser()->GetFrameWnd() : nullptr;
  if (!frame) frame = window();
  // The menu belongs to this scope and is destroyed on return, although the frame is its parent
  // widget.
  std::unique_ptr<QMenu> menu(ui::BuildMenu(items, frame, frame));
  ui::TrackPopupMenu(menu.get(), screen, frame);
  SelectDropTarget(nullptr);
  // The summary described only the clicked row while the menu was open; now it is computed from
  // the real selection again.
  if (GetBrowser()) {
    CDirRefTable selection;
    CollectSelection(selection);
    GetBrowser()->UpdateSelectionProperties(selection);
  }
}

// ---------------------------------------------------------------- double click

void CFolderTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  // A file link is opened and the event ends here. Folders and empty space go to the base class,
  // which keeps its normal double click.
  if (OpenNonFolder(itemAt(e->position().toPoint()))) {
    e->accept();
    return;
  }
  CBaseFolderTreeCtrl::mouseDoubleClickEvent(e);
}

// False means the row is empty or a folder and the caller should treat the click as usual. True
// means the entry was passed on, to the viewer for a picture and to the desktop for the rest.
bool CFolderTreeCtrl::OpenNonFolder(HTREEITEM item) {
  DirEntryRefCountPtr entry = GetNodeItem(item);
  if (!entry || entry->IsFolder(true, true)) return false;
  // The tree lists no files of its own: its only nodes that are not folders are the links in
  // Favorites. A link stands for what it leads to, so a link to a picture opens that picture
  // among the pictures beside it.
  if (entry->IsShortcut())
    if (DirEntryRefCountPtr target = entry->GetShortcutTarget()) entry = std::move(target);
  DataManager* hub = GetHub();
  if (entry->IsImage() && hub && GetBrowser()) {
    const std::string parent = entry->GetFolderPath();
    CDirRefTable siblings;
    EnumerateFolderArgs args;
    args.quiet = true;
    hub->EnumerateFolder(parent, nullptr, siblings, args);
    // The row's entry and the listed one can be different objects, so identity is asked of the
    // entries and not of the pointers. If that finds nothing, the search below compares paths.
    const auto at =
        std::find_if(siblings.begin(), siblings.end(),
                     [&](const DirEntryRefCountPtr& s) { return entry->IsSameEntry(s); });
    const auto byPath =
        at != siblings.end()
            ? at
            : std::find_if(siblings.begin(), siblings.end(), [&](const DirEntryRefCountPtr& s) {
                return s && s->GetPath() == entry->GetPath();
              });
    if (byPath == siblings.end()) siblings = {entry};
    const int index = byPath == siblings.end() ? 0 : int(byPath - siblings.begin());
    GetBrowser()->ViewItems(siblings, index, false, 0, false);
    return true;
  }
  // What is not a picture opens in the program the desktop has assigned to it. A link whose target
  // could not be found comes here as the link itself.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(entry->GetPath(true))));
  return true;
}
