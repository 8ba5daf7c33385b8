/*
 * Shows the folder model as a tree and turns selecting rows into browsing. The model works on
 * threads of its own: its events are copied and posted, and the message handlers then insert,
 * remove, repaint or select rows on the window's thread. Requests go the other way through the
 * model's queue, so opening a folder is first refused and then repeated once its children are
 * there. The base class keeps the rows, their order, label editing and drawing; the derived one
 * adds browsing, drag and drop, and watching of open folders. Waits are counted, so each BeginBusy
 * needs its end, and row pointers kept between messages must be dropped when the row is deleted.
 */
#include "trees/folder_tree_ctrl.h"

#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/settings/options.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "model/browse_messages.h"
#include "model/file_operation_request.h"
#include "model/folder_change_monitor.h"
#include "model/item_images_icons.h"
#include "platform/folders.h"
#include "platform/text_case.h"
#include "resources/icons.h"
#include "resources/strings.h"
#include "trees/tree_selector.h"
#include "ui/draw.h"
#include "ui/icons.h"

namespace {

using IdList = std::vector<FolderTreeNodeId>;

// The favourites and offline texts are more than labels: top rows are recognised by comparing with
// them, so they must match the names the model shows.
constexpr UINT kFavoritesString = 1111;
constexpr UINT kOfflineString = 1197;
constexpr UINT kFoldersString = 1126;
// RegisterOverlayIcon enters the picture under this id, and the constructor loads it by the same
// id.
constexpr UINT kExcludedOverlayIcon = 311;
// Room the catalog leaves for a path; a new name is limited to what is left below its folder.
constexpr int kMaxPathChars = 247;
// Used twice in OnCustomDraw, to fill the row and as the text background; the two must agree or
// the text would stand in a box of another colour.
constexpr COLORREF kMultiSelectionColour = RGB(255, 238, 194);
constexpr COLORREF kSharedFolderColour = RGB(0, 0, 255);
// Each item keeps the key it was placed by among its siblings.
constexpr int kSortKeyRole = Qt::UserRole + 16;

// "/home/u/Desktop" gives "Desktop". The root "/" is kept whole, since cutting after its slash
// would leave nothing.
std::string LastPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || path == "/" ? path : path.substr(slash + 1);
}

// Folders shared by the photo web server draw in blue; nothing is shared until that server
// exists.
bool IsFolderShared(const DirEntryRefCountPtr& /*item*/) {
  return false;
}

void RegisterOverlayIcon() {
  // The initialiser of a function's static runs once, so later trees reuse the registered icon.
  static const bool done = [] {
    resources::RegisterIcon(kExcludedOverlayIcon, {"", "⊘", 0x000000C0});
    return true;
  }();
  (void)done;
}

}  // namespace

// ================================================================ CBaseFolderTreeCtrl

CBaseFolderTreeCtrl::CBaseFolderTreeCtrl(IBrowser* browser, CFolderTree* model,
                                         CTreeCtrlSelector* selector, int rootFlags,
                                         QWidget* parent)
    : CBaseTreeCtrl(selector, parent),
      browser_(browser),
      model_(model),
      rootFlags_(rootFlags),
      favoritesName_(resources::LoadString(kFavoritesString)),
      offlineName_(resources::LoadString(kOfflineString)),
      desktopName_(LastPart(platform::GetUserFolder(platform::UserFolder::kDesktop))),
      documentsName_(LastPart(platform::GetUserFolder(platform::UserFolder::kDocuments))) {
  // Has to come before the overlay pixmap is loaded below, which looks the icon up by its id.
  RegisterOverlayIcon();
  // Every folder row is one line: the view need not measure thousands of rows to place one.
  setUniformRowHeights(true);
  excludedOverlay_ = ui::LoadIconPixmap(kExcludedOverlayIcon, 16);
  // The answer is of no use here, as no rows exist yet that a changed option could affect.
  ReadOptions();
}

CBaseFolderTreeCtrl::~CBaseFolderTreeCtrl() {
  // After this no model thread calls in; what it posted meanwhile dies with the handle.
  if (model_) model_->RemoveObserver(this);
}

// False without a model, before anything is set up. Otherwise it builds the control, starts to
// observe and asks for the top places, whose rows arrive later as messages.
bool CBaseFolderTreeCtrl::Create(QWidget* parent, UINT id, DWORD style) {
  if (!model_) return false;
  setParent(parent);
  SetDlgCtrlID(id);
  SetStyle(style | ui::TVS_DISABLEDRAGDROP);
  SetWindowText(resources::LoadString(kFoldersString));
  SetImageList(&images_, ui::TVSIL_NORMAL);
  // Observing starts before the expansion is queued; a worker that answered quickly could
  // otherwise raise its events with nobody listening.
  model_->AddObserver(this);
  // The tree that gets the model's answers waits for the top places like for any folder.
  if (model_->GetNotifyWindow() == GetSafeHwnd()) BeginBusy();
  model_->QueueExpand(model_->GetRootId());
  show();
  return true;
}

// True means that at least one of the three values differs from what the tree was built with, and
// callers refresh on that. Without options the old values stay and the answer is false.
bool CBaseFolderTreeCtrl::ReadOptions() {
  app::COptions* options = browser_ ? browser_->GetOptions() : nullptr;
  if (!options) return false;
  const bool hidden = options->GetFileListOptions().Access()->showHiddenFiles != 0;
  const bool archives = options->GetBrowserOptions().Access()->showArchivesInTree != 0;
  const bool overlay = options->GetFolderTreeOptions().Access()->showExcludedOverlay != 0;
  const bool changed =
      hidden != showHidden_ || archives != showArchives_ || overlay != showExcludedOverlay_;
  showHidden_ = hidden;
  showArchives_ = archives;
  showExcludedOverlay_ = overlay;
  return changed;
}

// ---------------------------------------------------------------- lookups

DirEntryRefCountPtr CBaseFolderTreeCtrl::GetNodeItem(HTREEITEM item) const {
  // An empty pointer comes back for no item, no model or a node the model does not know, so
  // callers can pass the result of a lookup straight in and test once.
  return item && model_ ? model_->GetNodeItem(NodeOf(item)) : DirEntryRefCountPtr();
}

// Goes by the text of the top rows and returns null when the favourites are not shown.
// InsertPosition relies on that null to fall back to the end.
ui::HTREEITEM CBaseFolderTreeCtrl::FindFavoritesRoot() const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (GetItemText(topLevelItem(i)) == favoritesName_) return topLevelItem(i);
  return nullptr;
}

ui::HTREEITEM CBaseFolderTreeCtrl::FindOfflineRoot() const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (IsOfflineMediaNode(NodeOf(topLevelItem(i)))) return topLevelItem(i);
  return nullptr;
}

bool CBaseFolderTreeCtrl::IsOfflineMediaNode(NodeId node) const {
  // The model names the place by its path; the program's own name is the string's.
  const DirEntryRefCountPtr item = model_ ? model_->GetNodeItem(node) : DirEntryRefCountPtr();
  // Either sign is enough, the fixed path or the translated name. The test for the entry comes
  // first, because a node that is gone has neither.
  return item &&
         (item->GetPath() == kOfflineMediaPath || model_->GetNodeDisplayName(node) == offlineName_);
}

// Appends to the table without emptying it. Selected rows whose node has just left the model are
// passed over, so the table holds no empty pointers from here.
void CBaseFolderTreeCtrl::CollectSelection(CDirRefTable& table) const {
  for (HTREEITEM item : GetSelectedItems())
    if (DirEntryRefCountPtr folder = GetNodeItem(item)) table.push_back(folder);
}

void CBaseFolderTreeCtrl::RefreshTree() {
  if (!model_) return;
  // The model takes one pass at a time and drops what is asked meanwhile; so does the
  // count, or a dropped request would keep the wait cursor for good.
  if (!refreshing_) BeginBusy();
  // Cleared in OnRefreshEnded together with the matching EndBusy. Three requests during one pass
  // thus count as one wait and end with one.
  refreshing_ = true;
  model_->Refresh(showArchives_, showHidden_);
}

// Fills a tree from a model that already has nodes. built_ makes this happen once; afterwards the
// browser's single folder, if it has one, is browsed again.
void CBaseFolderTreeCtrl::BuildFromModel() {
  if (built_ || !model_) return;
  built_ = true;
  model_->AnnounceSubtree(0);
  DirEntryRefCountPtr folder;
  if (browser_ && browser_->GetSingleFolder(folder) && folder)
    browser_->BrowseFolders(CDirRefTable{folder}, 1);
}

// Without add the row replaces the selection, with it the row joins. The anchor, the caret and the
// scroll position follow in both cases. A null row changes nothing, so a failed lookup does not
// clear the selection.
void CBaseFolderTreeCtrl::SelectNodeItem(HTREEITEM item, bool add) {
  if (!item) return;
  if (!add) ClearSelection();
  AddToSelection(item);
  SetAnchorItem(item);
  SelectItem(item);
  EnsureVisible(item);
}

bool CBaseFolderTreeCtrl::OnItemClicked(HTREEITEM item) {
  if (CanSelectItem(item)) SelectItem(item);
  return true;
}

// Leaving the rows gives a null item and so an empty entry, which tells the browser that nothing
// is under the pointer.
void CBaseFolderTreeCtrl::OnHotItemChanged(HTREEITEM, HTREEITEM now) {
  if (browser_) browser_->SetFocusItem(GetNodeItem(now));
}

// ---------------------------------------------------------------- model and browser events

int CBaseFolderTreeCtrl::OnNotify(foundation::Observable* source,
                                  foundation::ObserverEvent* event) {
  if (!event) return 0;
  // One observer serves two sources, whose event codes are read differently. The comparison with
  // the model decides which type the event may be cast to.
  if (model_ && source == static_cast<foundation::Observable*>(model_)) return OnModelEvent(event);
  return OnBrowserEvent(event);
}

// Runs on the model's threads (and the window's): it only copies and posts. Removals and the
// end of a refresh are posted too; sending them would leave a model thread waiting for the
// window while the window may be waiting for the model's lock.
int CBaseFolderTreeCtrl::OnModelEvent(foundation::ObserverEvent* event) {
  // This cast relies on OnNotify having matched the source. A code that is handled answers 1 and
  // any other 0.
  const auto* e = static_cast<const FolderTreeEvent*>(event);
  const HWND self = GetSafeHwnd();
  // The event belongs to the caller and may be gone when the message is read, so the list travels
  // as a heap copy. The handler that gets it takes ownership at once with a unique_ptr.
  const auto postList = [&](UINT msg, WPARAM wParam) {
    ui::PostOwned(self, msg, wParam, std::make_unique<IdList>(e->nodes));
  };
  switch (e->code) {
    case kFolderTreeChildAdded:
      // The child goes in the first parameter and the parent in the second. OnNodeAdded reads them
      // in that order.
      PostMessage(WM_TREE_NODE_ADDED, WPARAM(e->nodeB), LPARAM(e->nodeA));
      return 1;
    case kFolderTreeChildAnnounced:
      PostMessage(WM_TREE_NODE_ANNOUNCED, WPARAM(e->nodeB), LPARAM(e->nodeA));
      return 1;
    case kFolderTreeChildrenListed:
      postList(WM_TREE_CHILDREN_LISTED, WPARAM(e->nodeA));
      return 1;
    case kFolderTreeNodesChanged:
      postList(WM_TREE_NODES_CHANGED, 0);
      return 1;
    case kFolderTreePopulated:
      // Several trees may observe one model. The answer goes to the window that asked, as another
      // tree has no wait of its own to end.
      if (e->target == self) PostMessage(WM_TREE_POPULATED, WPARAM(e->nodeB));
      return 1;
    case kFolderTreeNodeRemoved:
      PostMessage(WM_TREE_NODE_REMOVED, WPARAM(e->nodeB));
      return 1;
    case kFolderTreeReveal:
      if (e->target == self) PostMessage(WM_TREE_REVEAL, WPARAM(e->nodeB), LPARAM(e->value));
      return 1;
    case kFolderTreeNoChildren:
      PostMessage(WM_TREE_NODE_CHANGED, WPARAM(e->nodeB));
      return 1;
    case kFolderTreeRefreshEnded:
      PostMessage(WM_TREE_REFRESH_ENDED);
      return 1;
    case kFolderTreeSelect:
      postList(WM_TREE_SELECT_NODES, WPARAM(e->value));
      return 1;
    default:
      return 0;
  }
}

int CBaseFolderTreeCtrl::OnBrowserEvent(foundation::ObserverEvent* event) {
  switch (event->code) {
    case kBrowserEventItemsChanged:
    case kBrowserEventItemAttributesChanged: {
      const auto* e = static_cast<const BrowserItemsEvent*>(event);
      // Copied for the same reason as the node lists: the event's items are not ours to keep.
      // OnItemsChanged frees the table.
      ui::PostOwned(GetSafeHwnd(), WM_TREE_ITEMS_CHANGED, 0,
                    std::make_unique<CDirRefTable>(e->items));
      return 1;
    }
    case kBrowserEventThumbnailsRebuilt:
    case kBrowserEventRebrowse:
      // ReadOptions has already stored the new values when it returns true, so the refresh that
      // follows uses them.
      if (ReadOptions()) PostMessage(WM_TREE_REFRESH);
      return 1;
    case kBrowserEventOptionsChanged: {
      const DWORD mask = static_cast<const BrowserOptionsChangedEvent*>(event)->mask;
      if (mask & 0x100)
        RedrawTree();
      else if ((mask & 0x20) && ReadOptions())
        PostMessage(WM_TREE_REFRESH);
      return 1;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- message handlers

const ui::MessageMap& CBaseFolderTreeCtrl::GetMessageMap() const {
  // Built at the first call and shared by all trees of this class. The derived map takes it as its
  // base, so these messages reach the derived tree as well.
  static const auto map =
      ui::MessageMap::For<CBaseFolderTreeCtrl>(ui::Window::BaseMap())
          .Message(WM_TREE_NODE_ADDED, &CBaseFolderTreeCtrl::OnNodeAdded)
          .Message(WM_TREE_NODE_ANNOUNCED, &CBaseFolderTreeCtrl::OnNodeAdded)
          .Message(WM_TREE_CHILDREN_LISTED, &CBaseFolderTreeCtrl::OnChildrenListed)
          .Message(WM_TREE_NODES_CHANGED, &CBaseFolderTreeCtrl::OnNodesChanged)
          .Message(WM_TREE_POPULATED, &CBaseFolderTreeCtrl::OnPopulated)
          .Message(WM_TREE_NODE_REMOVED, &CBaseFolderTreeCtrl::OnNodeRemoved)
          .Message(WM_TREE_REVEAL, &CBaseFolderTreeCtrl::OnReveal)
          .Message(WM_TREE_NODE_CHANGED, &CBaseFolderTreeCtrl::OnNodeChanged)
          .Message(WM_TREE_ITEMS_CHANGED, &CBaseFolderTreeCtrl::OnItemsChanged)
          .Message(WM_TREE_SELECT_NODES, &CBaseFolderTreeCtrl::OnSelectNodes)
          .Message(WM_TREE_REFRESH_ENDED, &CBaseFolderTreeCtrl::OnRefreshEnded)
          .Message(WM_TREE_REFRESH, &CBaseFolderTreeCtrl::OnRefresh)
          .Timer(&CBaseFolderTreeCtrl::OnTimer);
  return map;
}

// Handles both added and announced nodes. InsertNode ignores a node that already has a row, so it
// does no harm if one arrives both ways.
LRESULT CBaseFolderTreeCtrl::OnNodeAdded(WPARAM node, LPARAM parent) {
  InsertNode(NodeId(node), NodeId(parent));
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnChildrenListed(WPARAM parent, LPARAM list) {
  // Owning the list from the first line frees it on every way out.
  std::unique_ptr<IdList> nodes(reinterpret_cast<IdList*>(list));
  // Thousands of rows go in with one repaint.
  const bool many = nodes && nodes->size() > 16;
  // From 17 nodes on painting is held back. The same flag switches it on again after the rows are
  // in; smaller lists do not touch it.
  if (many) setUpdatesEnabled(false);
  // InsertListing refuses a parent that is not shown, already has rows or is the desktop. Those go
  // in one at a time, where each row finds its own place.
  if (nodes && !InsertListing(NodeId(parent), *nodes))
    for (NodeId node : *nodes) InsertNode(node, NodeId(parent));
  if (many) setUpdatesEnabled(true);
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnNodesChanged(WPARAM, LPARAM list) {
  std::unique_ptr<IdList> nodes(reinterpret_cast<IdList*>(list));
  if (nodes)
    for (NodeId node : *nodes) RepaintNode(node);
  return 0;
}

// Ends the wait begun by Create or by OnItemExpanding. If the node is the one the user opened, it
// is expanded now that its children have arrived.
LRESULT CBaseFolderTreeCtrl::OnPopulated(WPARAM node, LPARAM) {
  EndBusy();
  setUpdatesEnabled(true);
  HTREEITEM item = ItemOfNodeId(NodeId(node));
  if (expandPending_ && NodeId(node) == expandNode_) {
    // The pending state is cleared before Expand, which raises the expanding notification again.
    // This time the item has rows, so OnItemExpanding lets it pass.
    expandPending_ = 0;
    expandNode_ = 0;
    if (item && item->childCount() > 0) Expand(item, ui::TVE_EXPAND);
    // The folder turned out to be empty, so its button goes away instead of inviting another try.
    if (item && item->childCount() == 0) SetItemHasChildren(item, false);
  }
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnNodeRemoved(WPARAM node, LPARAM) {
  DeleteNodeItem(NodeId(node));
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnReveal(WPARAM node, LPARAM add) {
  ResetBusy();
  // Without a row for the node the selection stays as it was; the selector and the view are still
  // brought up to date.
  SelectNodeItem(ItemOfNodeId(NodeId(node)), add != 0);
  InvalidateSelector();
  RedrawTree();
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnNodeChanged(WPARAM node, LPARAM) {
  RepaintNode(NodeId(node));
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnItemsChanged(WPARAM, LPARAM list) {
  std::unique_ptr<CDirRefTable> items(reinterpret_cast<CDirRefTable*>(list));
  // With hidden folders on show, a changed hidden attribute neither adds nor removes a row.
  if (!items || showHidden_) return 0;
  for (const DirEntryRefCountPtr& item : *items) {
    const NodeId node = model_->FindNode(item);
    if (!node || !item) continue;
    if (item->IsHidden()) {
      // The model raises the removal; the item goes when that arrives.
      model_->RemoveNode(node);
    } else if (!ItemOfNodeId(node)) {
      // A folder that is no longer hidden can be in the model without a row. InsertNode still
      // checks whether its parent is shown.
      InsertNode(node, model_->GetParent(node));
    }
  }
  return 0;
}

// A zero add replaces the selection by the listed nodes; otherwise they join it. An empty list
// with zero add therefore clears it.
LRESULT CBaseFolderTreeCtrl::OnSelectNodes(WPARAM add, LPARAM list) {
  std::unique_ptr<IdList> nodes(reinterpret_cast<IdList*>(list));
  if (!add) ClearSelection();
  if (nodes)
    for (NodeId node : *nodes) AddNodeToSelection(NodeData(node));
  // The caret goes to the one node listed, else where the last selection change left it.
  HTREEITEM caret = nodes && nodes->size() == 1 ? ItemOfNodeId(nodes->back()) : nullptr;
  // lastSelected_ is set at each selection change, and ForgetItem clears it when its row goes, so
  // it is either null or a row that exists.
  if (!caret) caret = lastSelected_;
  if (caret) {
    SetAnchorItem(caret);
    SelectItem(caret);
  }
  RedrawTree();
  InvalidateSelector();
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnRefreshEnded(WPARAM, LPARAM) {
  // The end of a pass is posted to each observer. A tree that did not ask for it has refreshing_
  // false and must not end a wait it did not begin.
  if (std::exchange(refreshing_, false)) EndBusy();
  // Nodes the pass added or removed have changed their items already; what it changed
  // silently is whether a node has children, which shows as its button. Only a button that
  // changes repaints: a pass over folders that stayed as they were (a watched folder where
  // other files come and go) leaves the view as it is.
  std::vector<HTREEITEM> pending;
  for (int i = 0; i < topLevelItemCount(); ++i) pending.push_back(topLevelItem(i));
  // Walks all rows with a list of its own instead of recursion, so deep trees cost no call stack.
  // The order of the visit does not matter.
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    // Rows with children keep their button without asking the model; only childless ones can be
    // out of date.
    if (item->childCount() == 0) {
      const NodeId node = NodeOf(item);
      const bool has = node && model_->GetHasChildren(node);
      if (node && has != ItemHasChildren(item)) SetItemHasChildren(item, has);
      continue;
    }
    for (int c = 0; c < item->childCount(); ++c) pending.push_back(item->child(c));
  }
  return 0;
}

LRESULT CBaseFolderTreeCtrl::OnRefresh(WPARAM, LPARAM) {
  RefreshTree();
  return 0;
}

// Hands on to the virtual OnTreeTimer, so a derived tree gets each timer first and can leave the
// rest to this class.
void CBaseFolderTreeCtrl::OnTimer(UINT id) {
  OnTreeTimer(id);
}

bool CBaseFolderTreeCtrl::OnTreeTimer(UINT id) {
  if (id != kTimerRetryEdit) return false;
  // Killed before the edit begins, as the edit can fail again and set the same timer anew.
  KillTimer(id);
  // ForgetItem empties this pointer if the row was deleted while the timer ran; the edit is then
  // dropped.
  if (HTREEITEM item = std::exchange(retryEditItem_, nullptr)) EditLabel(item);
  return true;
}

// ---------------------------------------------------------------- items

bool CBaseFolderTreeCtrl::ShouldShowNode(HTREEITEM& parentItem, NodeId node, NodeId parent) {
  // Fills parentItem as well as answering. True with a null parentItem means the node belongs at
  // the top level.
  parentItem = ItemOfNodeId(parent);
  if (parentItem) return true;
  // Zero and the root's id both stand for the top level. Any other parent without a row means the
  // node lies below something that is not displayed.
  if (parent && parent != model_->GetRootId()) return false;  // its parent is not shown
  // The model's top places: the three special ones by the root flags, the others always.
  const std::string name = model_->GetNodeDisplayName(node);
  if (name == desktopName_) return rootFlags_ & kRootShowDesktop;
  if (name == favoritesName_) return rootFlags_ & kRootShowFavorites;
  if (IsOfflineMediaNode(node)) return rootFlags_ & kRootShowOffline;
  return true;
}

// Makes a row that is not yet in the tree. AdoptNodeItem must follow once it has been inserted, or
// the row cannot be found by its node.
ui::HTREEITEM CBaseFolderTreeCtrl::MakeNodeItem(NodeId node, const std::string& name,
                                                const DirEntryRefCountPtr& folder) {
  const int icon = IconOf(folder);
  // The text is not stored: the row asks for it through TVN_GETDISPINFO and Notify takes it from
  // the model. A renamed node so shows its new name at the next paint.
  HTREEITEM item = MakeItem(ui::kTextCallback, icon, icon);
  SetItemData(item, NodeData(node));
  // Folding the case once here spares InsertPosition from doing it for each comparison, and makes
  // the order independent of upper and lower case.
  item->setData(0, kSortKeyRole, QString::fromStdString(platform::FoldCase(name)));
  SetItemHasChildren(item, model_->GetHasChildren(node));
  return item;
}

void CBaseFolderTreeCtrl::AdoptNodeItem(HTREEITEM item, NodeId node,
                                        const DirEntryRefCountPtr& folder) {
  // From here ItemOfNodeId finds the row; this is also what stops InsertNode from making a second
  // one.
  MapNode(NodeData(node), item);
  UINT state = GetItemStateMask() ? GetItemStateImage(node) : 0;
  if (folder->IsShortcut()) state |= ui::INDEXTOOVERLAYMASK(2);
  if (state) SetItemState(item, state, state);
  // Whether the folder has children is worked out by the model later, so rows appear without
  // waiting for the disk.
  model_->QueueChildCheck(node);
}

// The path for a single node. The checks come before the row is made: no second row for a node, a
// parent that can hold it, and an entry still in the model.
void CBaseFolderTreeCtrl::InsertNode(NodeId node, NodeId parent) {
  if (!node || ItemOfNodeId(node)) return;
  HTREEITEM parentItem = nullptr;
  if (!ShouldShowNode(parentItem, node, parent)) return;
  const DirEntryRefCountPtr folder = model_->GetNodeItem(node);
  if (!folder) return;  // gone since the event was posted
  const std::string name = model_->GetNodeDisplayName(node);
  HTREEITEM item = MakeNodeItem(node, name, folder);
  HTREEITEM after = InsertPosition(parentItem, node, name);
  QTreeWidgetItem* owner = parentItem ? parentItem : invisibleRootItem();
  if (after == ui::TVI_FIRST)
    owner->insertChild(0, item);
  else if (after == ui::TVI_LAST)
    owner->addChild(item);
  else
    owner->insertChild(owner->indexOfChild(after) + 1, item);
  AdoptNodeItem(item, node, folder);
  InvalidateSelector();
}

// False means that nothing was touched and the caller must insert the nodes itself. True means the
// list is dealt with, even if every node in it was skipped.
bool CBaseFolderTreeCtrl::InsertListing(NodeId parent, const std::vector<NodeId>& nodes) {
  HTREEITEM parentItem = ItemOfNodeId(parent);
  // A first listing below a shown folder goes in as one batch, sorted here.
  if (!parentItem || parentItem->childCount() > 0 || UnderDesktop(parentItem)) return false;
  struct Row {
    QString key;
    HTREEITEM item;
    NodeId node;
    DirEntryRefCountPtr folder;
  };
  std::vector<Row> rows;
  rows.reserve(nodes.size());
  for (NodeId node : nodes) {
    if (!node || ItemOfNodeId(node)) continue;
    const DirEntryRefCountPtr folder = model_->GetNodeItem(node);
    if (!folder) continue;
    HTREEITEM item = MakeNodeItem(node, model_->GetNodeDisplayName(node), folder);
    rows.push_back({item->data(0, kSortKeyRole).toString(), item, node, folder});
  }
  // Equal keys keep the order in which the model listed them. This agrees with InsertPosition,
  // which puts a new row behind its equals, so later single insertions fit in.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<HTREEITEM> items;
  items.reserve(rows.size());
  for (const Row& r : rows) items.push_back(r.item);
  // All rows go in with one call, and only then are they adopted, since their state is set on rows
  // that are part of the tree.
  AppendItems(parentItem, items);
  for (const Row& r : rows) AdoptNodeItem(r.item, r.node, r.folder);
  InvalidateSelector();
  return true;
}

// Returns the sibling after which the row belongs, or TVI_FIRST or TVI_LAST. It needs the siblings
// to be sorted by their stored keys, so a row whose own key changed must be taken out first, as
// Resort does.
ui::HTREEITEM CBaseFolderTreeCtrl::InsertPosition(HTREEITEM parentItem, NodeId node,
                                                  const std::string& name) {
  if (!parentItem) {
    // The top places keep the model's order; the offline media follow the favourites.
    const DirEntryRefCountPtr folder = model_->GetNodeItem(node);
    if (folder && folder->GetPath() == kOfflineMediaPath)
      if (HTREEITEM favorites = FindFavoritesRoot()) return favorites;
    return ui::TVI_LAST;
  }
  // Directly below the desktop its documents folder and the computer go first; elsewhere a
  // folder of such a name sorts like any other.
  const bool desktop = UnderDesktop(parentItem);
  // Lower ranks stand first and the key decides within a rank. Below the desktop the documents
  // folder gets 0, a key of "/" gets 1 and the rest 2; elsewhere all have 2 and the key alone
  // counts.
  const auto rank = [&](const QString& key) {
    if (!desktop) return 2;
    if (key == QString::fromStdString(platform::FoldCase(documentsName_))) return 0;
    return key == "/" ? 1 : 2;
  };
  const QString key = QString::fromStdString(platform::FoldCase(name));
  const int keyRank = rank(key);
  // Siblings stand sorted: the first that sorts after the new one is found by halving.
  int low = 0, high = parentItem->childCount();
  // Among a, c, e a new d first meets c and moves low to 2, then meets e and moves high to 2. The
  // answer is the row before index 2, which is c.
  while (low < high) {
    const int mid = (low + high) / 2;
    const QString other = parentItem->child(mid)->data(0, kSortKeyRole).toString();
    const int otherRank = rank(other);
    // "<=" puts the new row behind rows with the same key.
    const bool before = otherRank < keyRank || (otherRank == keyRank && other <= key);
    if (before)
      low = mid + 1;
    else
      high = mid;
  }
  return low == 0 ? ui::TVI_FIRST : parentItem->child(low - 1);
}

// Moves a row after its name has changed. Top places have no parent item and keep their position.
void CBaseFolderTreeCtrl::Resort(HTREEITEM item) {
  HTREEITEM parentItem = item ? item->parent() : nullptr;
  if (!parentItem) return;
  const NodeId node = NodeOf(item);
  const std::string name = model_->GetNodeDisplayName(node);
  item->setData(0, kSortKeyRole, QString::fromStdString(platform::FoldCase(name)));
  // Taking a row out of a QTreeWidget loses its open state and can move the caret elsewhere, so
  // both are noted first and restored at the end.
  const bool open = item->isExpanded();
  const bool current = GetSelectedItem() == item;
  // Out before the search: the row would otherwise be compared with itself at its old place, where
  // the siblings are no longer in order.
  parentItem->takeChild(parentItem->indexOfChild(item));
  HTREEITEM after = InsertPosition(parentItem, node, name);
  parentItem->insertChild(after == ui::TVI_FIRST ? 0 : parentItem->indexOfChild(after) + 1, item);
  if (open) Expand(item, ui::TVE_EXPAND);
  if (current) SelectItem(item);
}

// Only the top-level row with the desktop's name counts; a folder of that name deeper in the tree
// has a parent and is refused.
bool CBaseFolderTreeCtrl::UnderDesktop(HTREEITEM parentItem) const {
  return parentItem && !parentItem->parent() && GetItemText(parentItem) == desktopName_;
}

int CBaseFolderTreeCtrl::IconOf(const DirEntryRefCountPtr& item) {
  const int index = item ? item->GetIconIndex(false) : -1;
  if (index < 0) return -1;
  ItemIconList& icons = ItemIconList::Instance();
  // The tree's image list copies the shared icon list position by position, so one index serves
  // both. With three images and index 5, icons 3, 4 and 5 are added. A missing icon still gets a
  // pixmap, or all later ones would shift by one.
  while (images_.GetImageCount() <= index) {
    const QIcon icon = icons.IconAt(images_.GetImageCount());
    images_.Add(icon.isNull() ? QPixmap(16, 16) : icon.pixmap(16, 16));
  }
  return index;
}

// Deleting the row raises TVN_DELETEITEM, through which Notify has ForgetItem drop the pointers to
// it. A node without a row is ignored.
void CBaseFolderTreeCtrl::DeleteNodeItem(NodeId node) {
  HTREEITEM item = ItemOfNodeId(node);
  if (!item) return;
  DeleteItem(item);
  InvalidateSelector();
}

// Called while the row is being deleted. These three pointers outlive single messages, and a timer
// that used one afterwards would reach freed memory.
void CBaseFolderTreeCtrl::ForgetItem(HTREEITEM item) {
  for (HTREEITEM* kept : {&retryEditItem_, &lastSelected_, &keyedItem_})
    if (*kept == item) *kept = nullptr;
  if (expandPending_ && NodeOf(item) == expandNode_) {
    // The folder went while its children were being listed: nothing will open.
    expandPending_ = 0;
    expandNode_ = 0;
    EndBusy();
    setUpdatesEnabled(true);
  }
}

// Brings the button up to date and repaints. The text needs no step of its own, as it is fetched
// from the model on each paint.
void CBaseFolderTreeCtrl::RepaintNode(NodeId node) {
  HTREEITEM item = ItemOfNodeId(node);
  if (!item) return;
  if (item->childCount() == 0) {
    const bool has = model_->GetHasChildren(node);
    if (has != ItemHasChildren(item)) SetItemHasChildren(item, has);
  }
  // Thousands of these come after a big listing: one repaint of the view takes them all.
  viewport()->update();
}

// ---------------------------------------------------------------- notifications

LRESULT CBaseFolderTreeCtrl::Notify(int code, ui::NotifyHeader& header) {
  LRESULT result = 0;
  switch (code) {
    case ui::TVN_GETDISPINFO: {
      auto& info = static_cast<ui::NMTVDISPINFO&>(header);
      // A row without a node keeps whatever text the notification came with.
      if (info.lParam) info.text = model_->GetNodeDisplayName(NodeId(info.lParam));
      return 0;
    }
    case ui::TVN_ITEMEXPANDING:
      OnItemExpanding(static_cast<ui::NMTREEVIEW&>(header), result);
      // A nonzero result refuses the expansion, so the base class must not see the notification.
      // With zero it goes on to the base as usual.
      if (result) return result;
      break;
    case ui::TVN_BEGINLABELEDIT:
      return OnBeginLabelEdit(static_cast<ui::NMTVDISPINFO&>(header));
    case ui::TVN_ENDLABELEDIT:
      return OnEndLabelEdit(static_cast<ui::NMTVDISPINFO&>(header));
    case ui::NM_CUSTOMDRAW:
      OnCustomDraw(static_cast<ui::NMTVCUSTOMDRAW&>(header), result);
      return result;
    case ui::TVN_SELCHANGED:
      // Noted before OnSelChanged runs, so that the derived class already finds the new value.
      lastSelected_ = static_cast<ui::NMTREEVIEW&>(header).itemNew.hItem;
      OnSelChanged(static_cast<ui::NMTREEVIEW&>(header));
      break;
    case ui::TVN_DELETEITEM:
      ForgetItem(static_cast<ui::NMTREEVIEW&>(header).itemOld.hItem);
      break;
    case ui::TVN_KEYDOWN: {
      const auto& key = static_cast<ui::NMTVKEYDOWN&>(header);
      // Only noted here; OnEndLabelEdit reads and clears it. OnBeginLabelEdit clears it too, so an
      // Escape pressed at some earlier time does not cancel a later edit.
      if (key.key == Qt::Key_Escape) editCancelled_ = true;
      break;
    }
    default:
      break;
  }
  return CBaseTreeCtrl::Notify(code, header);
}

// Collapsing, and opening a row that has its children, pass straight through. For the rest the
// listing is queued and the opening refused; OnPopulated repeats it.
void CBaseFolderTreeCtrl::OnItemExpanding(ui::NMTREEVIEW& nm, LRESULT& result) {
  HTREEITEM item = nm.itemNew.hItem;
  if (nm.action != ui::TVE_EXPAND || !item || item->childCount() > 0) return;
  const NodeId node = NodeOf(item);
  // There is room for one waiting node. A second request during the wait is not queued, so
  // expandNode_ is not overwritten and BeginBusy is not counted twice.
  if (!node || expandPending_) return;
  // The children come from the model's worker; the item opens when they are there.
  expandPending_ = 1;
  expandNode_ = node;
  BeginBusy();
  model_->QueueExpand(node);
  result = 1;
}

LRESULT CBaseFolderTreeCtrl::OnBeginLabelEdit(ui::NMTVDISPINFO& info) {
  HTREEITEM item = info.hItem;
  if (!item || !item->parent()) {
    SelectDropTarget(nullptr);
    return 1;  // the top places keep their names
  }
  editCancelled_ = false;
  const DirEntryRefCountPtr parent = GetNodeItem(item->parent());
  // Below a parent whose path has 200 characters, 47 are left for the name. The limit set below is
  // at least 1, even where the parent's path already uses up the room.
  const int room = kMaxPathChars - int(parent ? parent->GetPath().size() : 0);
  // The edit field may not exist until this notification has returned, so its limit is set from
  // the event loop. Having this as context drops the call if the tree is destroyed first.
  QTimer::singleShot(0, this, [this, room] {
    if (QLineEdit* edit = GetEditControl()) edit->setMaxLength(std::max(1, room));
  });
  return 0;
}

// Returns 0 on every path. The row's text comes from the model, so the typed text is not taken
// over here: the file operation renames the folder and the row shows the result.
LRESULT CBaseFolderTreeCtrl::OnEndLabelEdit(ui::NMTVDISPINFO& info) {
  SelectDropTarget(nullptr);
  HTREEITEM item = info.hItem;
  // Both signs are needed: Escape is noted by the key handler, and an edit can also end without
  // text.
  const bool cancelled = std::exchange(editCancelled_, false) || !info.hasText;
  if (!item || !item->parent() || cancelled) return 0;
  const DirEntryRefCountPtr entry = GetNodeItem(item);
  const DirEntryRefCountPtr parent = GetNodeItem(item->parent());
  FolderPtr folder = entry ? entry->GetParentFolder() : FolderPtr();
  if (!entry || !parent || !folder) return 0;
  std::string name = info.text;
  if (name == GetItemText(item)) return 0;  // the same text exactly: nothing to do
  // A file shown without its extension keeps it.
  const std::string fileName = entry->GetName();
  const std::string shown = GetItemText(item);
  // With "photo" shown for "photo.jpg", typing "trip" renames to "trip.jpg". Folders and names
  // whose only dot comes first get nothing added.
  const std::size_t dot = fileName.find_last_of('.');
  if (!entry->IsFolder() && shown != fileName && dot != std::string::npos && dot > 0)
    name += fileName.substr(dot);
  if (!foundation::ValidateFileName(GetSafeHwnd(), name)) {
    // The edit is just ending, so it cannot be opened again from inside this call. A short timer
    // does that once the notification is over, and the user can correct the name.
    retryEditItem_ = item;
    SetTimer(kTimerRetryEdit, 1);
    return 0;
  }
  FileOperationRequest request;
  request.operation = FileOperationKind::Rename;
  request.ownerWindow = GetSafeHwnd();
  request.items = {entry};
  request.targetFolder = folder;
  request.newName = name;
  request.flags = FileOperationFlags::WarnOnExtensionChange;
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  // Watching pauses so that the program's own rename is not taken for a change from outside. It is
  // resumed straight after the operation, before the result is tested, so a failure cannot leave
  // it off.
  if (browser_) browser_->StopFolderWatch();
  int answer = -1;
  const bool done =
      hub && hub->ExecuteFileOperation(&request, browser_->GetOptions(), false, &answer);
  if (browser_) browser_->StartFolderWatch();
  // A failed or refused rename opens the edit again, just like an invalid name.
  if (!done) {
    retryEditItem_ = item;
    SetTimer(kTimerRetryEdit, 1);
    return 0;
  }
  // The new name sorts among its siblings again; the item keeps what is open below it.
  Resort(item);
  setFocus();
  if (browser_) browser_->NotifyFolderNamesChanged(CDirRefTable{entry});
  return 0;
}

// Works in stages for each row: colours and background before the row is drawn, the overlay after
// it. Each early stage has to ask for the next through result.
void CBaseFolderTreeCtrl::OnCustomDraw(ui::NMTVCUSTOMDRAW& cd, LRESULT& result) {
  if (cd.dwDrawStage == 0x1) {  // prepaint: ask for every item
    result = 0x20;
    return;
  }
  HTREEITEM item = cd.hItem;
  if (cd.dwDrawStage == 0x10001) {
    if (CanSelectItem(item) && IsFolderShared(GetNodeItem(item))) cd.clrText = kSharedFolderColour;
    if (GetSelector() && IsItemSelected(item)) {
      if (cd.painter) cd.painter->fillRect(ui::ToQRect(cd.rc), ui::ToQColor(kMultiSelectionColour));
      // The caret row of a focused tree keeps its normal highlight, so it can be told from the
      // other selected rows.
      if (!(hasFocus() && item == GetSelectedItem())) {
        cd.clrTextBk = kMultiSelectionColour;
        cd.clrText = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
      }
    }
    result = 0x10;  // post-paint
    return;
  }
  if (cd.dwDrawStage == 0x10002 && showExcludedOverlay_ && GetSelector() && cd.painter) {
    // Drawn in the later stage, as the row's own icon would otherwise cover it.
    const DirEntryRefCountPtr folder = GetNodeItem(item);
    if (folder && folder->IsExcluded()) {
      const RECT text = GetItemRect(item, true);
      // cd.rc may lie elsewhere than the row's place in the view. The difference between the two
      // corners moves the overlay along, and it is zero when they agree.
      const QPoint shift = ui::ToQRect(cd.rc).topLeft() - visualItemRect(item).topLeft();
      cd.painter->drawPixmap(QPoint(text.left - 19, text.bottom - 16) + shift, excludedOverlay_);
    }
  }
}

// ================================================================ CFolderTreeCtrl

CFolderTreeCtrl::CFolderTreeCtrl(IBrowser* browser, CFolderTree* model, CTreeCtrlSelector* selector,
                                 QWidget* parent)
    : CBaseFolderTreeCtrl(browser, model, selector, kRootShowAll, parent),
      CMyDropTargetHandler(browser ? browser->GetDataManager() : nullptr) {}

CFolderTreeCtrl::~CFolderTreeCtrl() {
  // The model's threads call in through the base's virtual slot: they are stopped before any
  // part of this object is taken down, not when the base's destructor is reached.
  if (CFolderTree* model = GetModel()) model->RemoveObserver(this);
  // Undoes the registration made in this class's Create, while all of the object's members still
  // exist.
  if (GetBrowser()) GetBrowser()->RemoveObserver(this);
  oleDropTarget_.Revoke();
  watch_.reset();
}

// The base comes first. If it fails, nothing is registered with the browser or as a drop target,
// and no watch is made.
bool CFolderTreeCtrl::Create(QWidget* parent, UINT id, DWORD style) {
  if (!CBaseFolderTreeCtrl::Create(parent, id, style)) return false;
  if (GetBrowser()) GetBrowser()->AddObserver(this);
  EnableLabelEdit(true);
  EnableDragDrop(true);
  oleDropTarget_.Register(this, this);
  // Until this exists WatchOpenFolders returns at once, so expansions that happen earlier start
  // nothing.
  watch_ = std::make_unique<FolderChangeMonitor>();
  return true;
}

const ui::MessageMap& CFolderTreeCtrl::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CFolderTreeCtrl>(CBaseFolderTreeCtrl::GetMessageMap())
          .Message(WM_TREE_BROWSE_NODE, &CFolderTreeCtrl::OnBrowseNode)
          .Message(WM_TREE_SELECTION_SUMMARY, &CFolderTreeCtrl::OnSelectionSummary)
          .Message(WM_FOLDER_CHANGED, &CFolderTreeCtrl::OnFolderChanged)
          .Message(WM_TREE_SHOW_AFTER_DELETE, &CFolderTreeCtrl::OnShowAfterDelete);
  return map;
}

LRESULT CFolderTreeCtrl::Notify(int code, ui::NotifyHeader& header) {
  if (code == ui::TVN_BEGINDRAG || code == ui::TVN_BEGINRDRAG) {
    // Drags are dealt with entirely here; the base class does not see them.
    BeginDrag(static_cast<ui::NMTREEVIEW&>(header).itemNew.hItem);
    return 0;
  }
  if (code == ui::TVN_DELETEITEM &&
      static_cast<ui::NMTREEVIEW&>(header).itemOld.hItem == dragPressItem_)
    dragPressItem_ = nullptr;
  const LRESULT result = CBaseFolderTreeCtrl::Notify(code, header);
  // Opening, closing and deleting rows all change the set of folders in view. The short delay
  // gathers a burst, such as a branch being deleted, into one new list.
  if (code == ui::TVN_ITEMEXPANDED || code == ui::TVN_DELETEITEM)
    SetTimer(kTimerWatchOpenFolders, 50);
  return result;
}

// Gathers the folders whose content can be seen and gives the monitor the full list each time.
void CFolderTreeCtrl::WatchOpenFolders() {
  if (!watch_) return;
  std::vector<std::string> folders;
  std::vector<HTREEITEM> pending;
  for (int i = 0; i < topLevelItemCount(); ++i) pending.push_back(topLevelItem(i));
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    // A closed row ends the walk on its branch. Folders still marked open below it are out of
    // sight and are not watched.
    const bool open = item->isExpanded();
    if (open)
      if (DirEntryRefCountPtr folder = GetNodeItem(item)) folders.push_back(folder->GetPath());
    if (open)
      for (int c = 0; c < item->childCount(); ++c) pending.push_back(item->child(c));
  }
  watch_->Start(folders, GetSafeHwnd());
}

LRESULT CFolderTreeCtrl::OnFolderChanged(WPARAM, LPARAM path) {
  // The message owns the string, and holding it here frees it. Its text is not needed, since the
  // refresh covers the whole tree.
  std::unique_ptr<std::string> changed(reinterpret_cast<std::string*>(path));
  SetTimer(kTimerDiskChanged, kDiskChangedDelayMs);
  return 0;
}

// Keeps what the browser can show the contents of: folders, archives, and links that lead to
// folders. Links are asked first with other arguments, because the plain test would judge the link
// and not its target. Empty entries are dropped.
CDirRefTable CFolderTreeCtrl::BrowsableFolders(const CDirRefTable& items) {
  CDirRefTable out;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (item->IsShortcut()) {
      if (!item->IsFolder(false, true)) continue;
    } else if (!item->IsFolder() && !item->IsArchive()) {
      continue;
    }
    out.push_back(item);
  }
  return out;
}

void CFolderTreeCtrl::OnSelChanged(ui::NMTREEVIEW& nm) {
  // A newer selection replaces one still waiting from the keyboard; otherwise the old row would be
  // browsed after the new one.
  KillTimer(kTimerBrowseKeyed);
  if (nm.action == ui::TVC_BYKEYBOARD) {
    // Arrowing through the tree browses only where the keys stop.
    keyedItem_ = nm.itemNew.hItem;
    SetTimer(kTimerBrowseKeyed, kBrowseKeyedDelayMs);
    return;
  }
  CDirRefTable items;
  CollectSelection(items);
  // Toggling down to a single row still counts as adding, so the number of items alone does not
  // decide it.
  const bool add =
      items.size() > 1 || nm.action == kSelectActionToggle || nm.action == kSelectActionAdd;
  if (GetBrowser()) GetBrowser()->UpdateSelectionProperties(items);
  const CDirRefTable folders = BrowsableFolders(items);
  const bool shown = nm.action == ui::TVC_BYMOUSE || nm.action == ui::TVC_BYKEYBOARD ||
                     nm.action == kSelectActionToggle || nm.action == kSelectActionAdd;
  // Selection changes made for other reasons, such as by the program's own code, update the
  // summary but browse nothing. This keeps revealing a row from starting a second browse.
  if (shown && GetBrowser()) GetBrowser()->BrowseFolders(folders, add ? 1 : 0);
}

bool CFolderTreeCtrl::OnTreeTimer(UINT id) {
  if (id == kTimerDiskChanged || id == kTimerWatchOpenFolders) {
    // These timers do one job each time they are set, so they are stopped before the work begins.
    KillTimer(id);
    if (id == kTimerDiskChanged)
      RefreshTree();
    else
      WatchOpenFolders();
    return true;
  }
  // Not killed here: this timer has to keep ticking until StartPendingEdit finds the row or gives
  // up.
  if (id == kTimerEditNewFolder) {
    StartPendingEdit();
    return true;
  }
  if (id != kTimerBrowseKeyed) return CBaseFolderTreeCtrl::OnTreeTimer(id);
  KillTimer(id);
  HTREEITEM item = std::exchange(keyedItem_, nullptr);
  if (!item) return true;
  // Arrow keys moved only the caret so far. Now that they rest, the row becomes the selection and
  // the anchor, as a click would have made it.
  ClearSelection();
  AddToSelection(item);
  SetAnchorItem(item);
  InvalidateSelector();
  RedrawTree();
  CDirRefTable items;
  CollectSelection(items);
  if (GetBrowser()) GetBrowser()->UpdateSelectionProperties(items);
  const CDirRefTable folders = BrowsableFolders(items);
  // An empty list is not passed on, so stopping at a link to a file leaves the browser's present
  // folder in view.
  if (!folders.empty() && GetBrowser()) GetBrowser()->BrowseFolders(folders, 1);
  const DirEntryRefCountPtr selected = GetNodeItem(item);
  // A link that leads to no folder was not browsed above; the browser is told that it has the
  // focus instead.
  if (selected && selected->IsShortcut() && !selected->IsFolder(false, true) && GetBrowser())
    GetBrowser()->FocusChanged(items);
  return true;
}

LRESULT CFolderTreeCtrl::OnBrowseNode(WPARAM node, LPARAM) {
  // The message carries only the node's id, and the folder may have left the model while it was
  // queued. Then nothing is browsed.
  if (DirEntryRefCountPtr folder = GetModel()->GetNodeItem(NodeId(node)))
    if (GetBrowser()) GetBrowser()->BrowseFolders(CDirRefTable{folder}, 0);
  return 0;
}

// Takes the selection as it is when the message is handled. OnShowAfterDelete sends this after
// browsing, so the summary matches the rows that remain.
LRESULT CFolderTreeCtrl::OnSelectionSummary(WPARAM, LPARAM) {
  CDirRefTable items;
  CollectSelection(items);
  if (GetBrowser()) GetBrowser()->UpdateSelectionProperties(items);
  return 0;
}
