#pragma once
// The folder trees. CBaseFolderTreeCtrl shows a window's folder model (CFolderTree): the
// model's top places at the top level, children loaded by the model's worker when an item
// first expands, texts and child buttons asked of the model when drawn. It owns no folder
// data: an item's data is the model's node id, and every model event (on whatever thread)
// is copied and posted to the window, where it is applied; an id whose node is gone does
// nothing. CFolderTreeCtrl is the browser's tree: what is selected in it is browsed.
#include <QPixmap>
#include <memory>
#include <string>

#include "filelist/drop_target.h"
#include "filelist/drop_target_handler.h"
#include "foundation/threads/observer.h"
#include "model/folder_tree.h"
#include "trees/base_tree_ctrl.h"
#include "ui/views/image_list.h"

class IBrowser;
class FolderChangeMonitor;

// Which of the special places a tree shows at its top level.
inline constexpr int kRootShowDesktop = 1;
inline constexpr int kRootShowFavorites = 2;
inline constexpr int kRootShowOffline = 4;
inline constexpr int kRootShowAll = 7;

// What the folder trees post to themselves.
inline constexpr UINT WM_TREE_NODE_ADDED = ui::WM_USER + 1;       // node, parent
inline constexpr UINT WM_TREE_NODE_ANNOUNCED = ui::WM_USER + 2;   // node, parent
inline constexpr UINT WM_TREE_CHILDREN_LISTED = ui::WM_USER + 3;  // parent, owned id list
inline constexpr UINT WM_TREE_NODES_CHANGED = ui::WM_USER + 4;    // 0, owned id list
inline constexpr UINT WM_TREE_POPULATED = ui::WM_USER + 5;        // node
inline constexpr UINT WM_TREE_NODE_REMOVED = ui::WM_USER + 6;     // node
inline constexpr UINT WM_TREE_REVEAL = ui::WM_USER + 7;           // node, add
inline constexpr UINT WM_TREE_NODE_CHANGED = ui::WM_USER + 8;     // node
inline constexpr UINT WM_TREE_BROWSE_NODE = ui::WM_USER + 9;      // node
inline constexpr UINT WM_TREE_ITEMS_CHANGED = ui::WM_USER + 11;   // 0, owned CDirRefTable
inline constexpr UINT WM_TREE_SELECT_NODES = ui::WM_USER + 12;    // add, owned id list
inline constexpr UINT WM_TREE_REFRESH_ENDED = ui::WM_USER + 13;
inline constexpr UINT WM_TREE_REFRESH = ui::WM_USER + 69;
// Recomputes the selection summary from the selection.
inline constexpr UINT WM_TREE_SELECTION_SUMMARY = ui::WM_USER + 691;
// After a delete took the selected folder away: what remains of the selection is browsed.
inline constexpr UINT WM_TREE_SHOW_AFTER_DELETE = ui::WM_USER + 10;

// The timers of the folder trees.
inline constexpr UINT kTimerEditNewFolder = 100;
inline constexpr UINT kTimerRetryEdit = 101;
inline constexpr UINT kTimerBrowseKeyed = 102;
inline constexpr UINT kBrowseKeyedDelayMs = 300;
// Changes on disk below the open folders are taken in after this quiet time.
inline constexpr UINT kTimerDiskChanged = 103;
inline constexpr UINT kDiskChangedDelayMs = 250;
inline constexpr UINT kTimerWatchOpenFolders = 104;

class CBaseFolderTreeCtrl : public CBaseTreeCtrl, public foundation::Observer {
 public:
  using NodeId = FolderTreeNodeId;

  CBaseFolderTreeCtrl(IBrowser* browser, CFolderTree* model, CTreeCtrlSelector* selector,
                      int rootFlags, QWidget* parent = nullptr);
  ~CBaseFolderTreeCtrl() override;

  // Makes the tree a child of `parent` with control id `id` and the TVS_ style, joins the
  // model's listeners and asks for the top places. False without a model.
  virtual bool Create(QWidget* parent, UINT id, DWORD style);

  CFolderTree* GetModel() const { return model_; }
  IBrowser* GetBrowser() const { return browser_; }
  NodeId NodeOf(HTREEITEM item) const { return NodeId(GetItemData(item)); }
  HTREEITEM ItemOfNodeId(NodeId node) const { return ItemOfNode(NodeData(node)); }
  // The item (folder) an item shows; empty for null.
  DirEntryRefCountPtr GetNodeItem(HTREEITEM item) const;
  HTREEITEM FindFavoritesRoot() const;
  HTREEITEM FindOfflineRoot() const;
  // The node of the catalogued discs' place (Offline Media).
  bool IsOfflineMediaNode(NodeId node) const;
  // Appends the folder of every selected item, in the tree's order.
  void CollectSelection(CDirRefTable& table) const;
  // Rebuilds through the model with the current filters (asynchronous).
  void RefreshTree();
  // The first show: the model announces what it holds, then the window's one folder is
  // browsed again so that the tree shows it.
  void BuildFromModel();
  bool IsEditingLabel() const { return GetEditControl() != nullptr; }
  bool IsExpandPending() const { return expandPending_ != 0; }
  // Selects the item as the caret and the whole selection (or adds it).
  virtual void SelectNodeItem(HTREEITEM item, bool add);

  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;
  const ui::MessageMap& GetMessageMap() const override;
  LRESULT Notify(int code, ui::NotifyHeader& header) override;
  bool OnItemClicked(HTREEITEM item) override;
  void OnHotItemChanged(HTREEITEM before, HTREEITEM now) override;

 protected:
  // Where a node goes: false when this tree does not show it; else `parentItem` (null for
  // the top level).
  virtual bool ShouldShowNode(HTREEITEM& parentItem, NodeId node, NodeId parent);
  virtual UINT GetItemStateImage(NodeId /*node*/) { return 0; }
  virtual UINT GetItemStateMask() { return 0; }
  virtual bool OnTreeTimer(UINT id);
  // Browser events 16, 17, 30, 32 and 38 (only the browser's tree listens to the browser).
  int OnBrowserEvent(foundation::ObserverEvent* event);
  // The option copies read again; true when any changed.
  bool ReadOptions();
  // The selection changed in the view (TVN_SELCHANGED); nothing in the base.
  virtual void OnSelChanged(ui::NMTREEVIEW& /*nm*/) {}

  bool showHidden_ = true;
  bool showArchives_ = false;
  bool showExcludedOverlay_ = true;
  // The item of the last selection change, and the one the keys stopped on (browsed when
  // the keyed-browse timer fires).
  HTREEITEM lastSelected_ = nullptr;
  HTREEITEM keyedItem_ = nullptr;

 private:
  LRESULT OnNodeAdded(WPARAM node, LPARAM parent);
  LRESULT OnChildrenListed(WPARAM parent, LPARAM list);
  LRESULT OnNodesChanged(WPARAM, LPARAM list);
  LRESULT OnPopulated(WPARAM node, LPARAM);
  LRESULT OnNodeRemoved(WPARAM node, LPARAM);
  LRESULT OnReveal(WPARAM node, LPARAM add);
  LRESULT OnNodeChanged(WPARAM node, LPARAM);
  LRESULT OnItemsChanged(WPARAM, LPARAM items);
  LRESULT OnSelectNodes(WPARAM add, LPARAM list);
  LRESULT OnRefreshEnded(WPARAM, LPARAM);
  LRESULT OnRefresh(WPARAM, LPARAM);
  void OnTimer(UINT id);

  int OnModelEvent(foundation::ObserverEvent* event);
  void InsertNode(NodeId node, NodeId parent);
  // A first listing below a shown folder, as one batch; false when it does not apply.
  bool InsertListing(NodeId parent, const std::vector<NodeId>& nodes);
  HTREEITEM MakeNodeItem(NodeId node, const std::string& name, const DirEntryRefCountPtr& folder);
  void AdoptNodeItem(HTREEITEM item, NodeId node, const DirEntryRefCountPtr& folder);
  bool UnderDesktop(HTREEITEM parentItem) const;
  // Moves an item to where its (new) name sorts among its siblings.
  void Resort(HTREEITEM item);
  HTREEITEM InsertPosition(HTREEITEM parentItem, NodeId node, const std::string& name);
  void DeleteNodeItem(NodeId node);
  // An item is being deleted: nothing keeps pointing at it.
  void ForgetItem(HTREEITEM item);
  void RepaintNode(NodeId node);
  int IconOf(const DirEntryRefCountPtr& item);
  void OnItemExpanding(ui::NMTREEVIEW& nm, LRESULT& result);
  LRESULT OnBeginLabelEdit(ui::NMTVDISPINFO& info);
  LRESULT OnEndLabelEdit(ui::NMTVDISPINFO& info);
  void OnCustomDraw(ui::NMTVCUSTOMDRAW& cd, LRESULT& result);

  IBrowser* browser_;
  CFolderTree* model_;
  int rootFlags_;
  std::string favoritesName_;
  std::string offlineName_;
  std::string desktopName_;
  std::string documentsName_;
  bool built_ = false;
  int expandPending_ = 0;
  bool refreshing_ = false;
  NodeId expandNode_ = 0;
  HTREEITEM retryEditItem_ = nullptr;
  bool editCancelled_ = false;
  ui::ImageList images_{16, 16};
  QPixmap excludedOverlay_;
};

// What the context menu was opened on.
inline constexpr int kContextTargetOrdinary = 0;
inline constexpr int kContextTargetDisc = 1;     // a catalogued disc under Offline Media
inline constexpr int kContextTargetOffline = 2;  // the Offline Media root itself

// The folder tree's context menu resource.
inline constexpr UINT kFolderTreeMenu = 401;

class CFolderTreeCtrl : public CBaseFolderTreeCtrl, public CMyDropTargetHandler {
 public:
  CFolderTreeCtrl(IBrowser* browser, CFolderTree* model, CTreeCtrlSelector* selector,
                  QWidget* parent = nullptr);
  ~CFolderTreeCtrl() override;

  // Also listens to the browser and switches label editing on.
  bool Create(QWidget* parent, UINT id, DWORD style) override;
  const ui::MessageMap& GetMessageMap() const override;
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

  // ---- the folder commands the browser routes here while the Folders pane is active
  // (folder_tree_commands.cpp). Each acts on the drop-highlighted or caret item; without one
  // it only clears the drop highlight.
  void NewFolder();
  void NewShortcut();
  // Puts the selected folder on the clipboard, marked as cut (moved by a paste) or copied;
  // false when the item cannot be copied or is a file system's top.
  bool CutOrCopy(bool cut);
  // Pastes the clipboard into the selected folder; true when something was pasted.
  bool Paste();
  bool CanPaste();
  // Deletes the selected item by the file-operation options, Shift deleting for good and
  // Ctrl asking nothing; true when it is gone.
  bool DeleteSelected();
  void RenameSelected();
  void ExcludeSelected();
  // Makes shortcuts to the items in the Favorites folder (one item is named by the user
  // first) and tells the window of them; true when made. Also before any tree is made.
  static bool AddToFavourites(IBrowser* browser, QWidget* owner, const CDirRefTable& items);
  // Shows a disc item under Offline Media: browses it and brings the tree to it.
  void SelectPhotoDisc(const DirEntryRefCountPtr& disc);
  // Takes one folder out of the multi-selection; true when it was there.
  bool RemoveFromFolderSelection(const DirEntryRefCountPtr& folder);
  void ClearFolderSelection();
  bool CanDeleteSelected();
  bool CanRenameSelected();
  // The context menu at a screen point; (-1, -1) opens it from the keyboard at the caret.
  void ShowContextMenu(QPoint screen);
  int GetContextTargetKind() const { return contextKind_; }
  // What an item is for the context menu and drags (kContextTarget...).
  int TargetKindOf(HTREEITEM item) const;
  // A new folder made here waiting for its node: its label editing starts when it shows.
  const DirEntryRefCountPtr& GetPendingNewFolder() const { return pendingNewFolder_; }

  // ---- drag and drop (folder_tree_drop.cpp)
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) override;
  DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState, POINT point) override;
  int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) override;
  bool IsDragging() const { return dragging_; }

 protected:
  void OnSelChanged(ui::NMTREEVIEW& nm) override;
  bool OnTreeTimer(UINT id) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  // A press on a row and a move beyond the drag distance with a button still down drag the
  // row's folder (the rows' own click handling keeps the view from seeing the press).
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // ---- folder_tree_commands.cpp
  HTREEITEM CommandItem(DirEntryRefCountPtr* item = nullptr);
  void StartPendingEdit();
  LRESULT OnShowAfterDelete(WPARAM, LPARAM);
  // A double click on a file: an image opens in the viewer among its siblings, anything
  // else in its program. False for folders (the view expands them).
  bool OpenNonFolder(HTREEITEM item);
  // ---- folder_tree_drop.cpp
  void BeginDrag(HTREEITEM item);
  // The follow-ups of a drop that went through.
  void AfterDrop(const DirEntryRefCountPtr& target, DWORD effect);

  DirEntryRefCountPtr pendingNewFolder_;
  int pendingTicks_ = 0;
  int contextKind_ = kContextTargetOrdinary;
  bool browseAfterDelete_ = false;
  CMyDropTarget oleDropTarget_;
  DWORD lastKeyState_ = 0;
  bool dragging_ = false;
  HTREEITEM dragPressItem_ = nullptr;
  QPoint dragPressPos_;
  bool dropIsMove_ = false;

 private:
  LRESULT OnBrowseNode(WPARAM node, LPARAM);
  LRESULT OnSelectionSummary(WPARAM, LPARAM);
  LRESULT OnFolderChanged(WPARAM, LPARAM path);
  // The open folders are watched: what another program makes, renames
  // or removes in them shows without a restart.
  void WatchOpenFolders();
  // Shortcuts whose target is not a folder drop out, and plain files that are not archives.
  CDirRefTable BrowsableFolders(const CDirRefTable& items);

  std::unique_ptr<FolderChangeMonitor> watch_;
};
