#pragma once
// The item trees of the model and the folder tree the folder panes show.
//
// CDirEntryTree is a CTree whose nodes hold one item each; it is an Observable (views
// listen to its FolderTreeEvents) and an Observer of the browser (scope changes reach the
// tree through it). CFolderTree fills itself lazily: a node's children are listed the first
// time a view expands it, whether a node has children at all is found out in the
// background, an item is revealed by listing its ancestors one by one, and a refresh pass
// walks the listed part of the tree.
//
// Views never hold node pointers. Every node has a 64-bit id that is never used again while
// the process runs; events carry ids, and every call a view makes with an id looks it up
// among the live nodes under the tree lock, so an id whose node was deleted (after the event
// naming it was posted) does nothing. Worker threads list folders and ask items questions
// without the tree lock and take it only to attach nodes or read and write node state, so
// no call from the window thread waits for a disk.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/containers/interlocked.h"
#include "foundation/containers/locked_shared.h"
#include "foundation/threads/observer.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/threads/thread_store.h"
#include "model/data_manager.h"
#include "model/folder_tree_source.h"
#include "model/tree.h"
#include "platform/messages.h"
#include "platform/sync.h"

// 0 names no node.
using FolderTreeNodeId = std::uint64_t;

// What a folder tree tells its views.
enum FolderTreeEventCode : int {
  kFolderTreeChildAdded = 1,      // nodeA parent, nodeB the new child
  kFolderTreeChildrenListed = 2,  // nodeA parent, nodes the new children
  kFolderTreePopulated = 3,       // target, nodeB
  kFolderTreeNodeRemoved = 4,     // nodeB, already deleted: an identity only
  kFolderTreeReveal = 5,          // target, nodeB (0 when the item got no node), value
  kFolderTreeNoChildren = 6,      // nodeB: no children, or its item is excluded
  kFolderTreeRefreshEnded = 7,
  kFolderTreeChildAnnounced = 8,  // nodeA parent, nodeB an existing child
  kFolderTreeNodesChanged = 9,    // nodes
  kFolderTreeSelect = 10,         // nodes, value
};

struct FolderTreeEvent : foundation::ObserverEvent {
  HWND target = nullptr;  // the notify window for codes 3 and 5
  FolderTreeNodeId nodeA = 0;
  FolderTreeNodeId nodeB = 0;
  std::vector<FolderTreeNodeId> nodes;
  std::int32_t reserved = 0;
  std::int32_t value = 0;
};

// The browser's events the item trees follow, and the record they come in.
enum BrowserScopeEventCode : int {
  kBrowserItemsAdded = 14,    // item: the folder, items: what was added to it
  kBrowserPathsRemoved = 15,  // paths
  kBrowserItemsChanged = 16,  // items
  kBrowserAttributesChanged = 17,
  kBrowserFolderScopeSet = 18,  // items
  kBrowserScopeSetByPath = 21,  // items, value
};

struct BrowserScopeEvent : foundation::ObserverEvent {
  DirEntryRefCountPtr item;
  CDirRefTable items;
  std::vector<std::string> paths;
  std::int32_t value = 0;
};

class CDirEntryTree : public CTree, public foundation::Observable, public foundation::Observer {
 public:
  class CDirEntryTreeNode : public CTree::Node {
   public:
    explicit CDirEntryTreeNode(DirEntryRefCountPtr item) : item(std::move(item)) {}
    // A copy of the node's item handle.
    void GetItem(DirEntryRefCountPtr& out) const { out = item; }
    DirEntryRefCountPtr item;
    FolderTreeNodeId id = 0;  // set when the node joins its tree's index
  };

  explicit CDirEntryTree(CDirEntryTreeNode* root);
  ~CDirEntryTree() override;

  // The window that events 3 and 5 name as their target; answers the previous one.
  HWND SetNotifyWindow(HWND window);
  HWND GetNotifyWindow() const;

  // Hands the browser's scope events to the operations below; 1 when handled.
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  virtual void OnItemsAdded(const DirEntryRefCountPtr& parent, const CDirRefTable& items) = 0;
  virtual int OnPathsRemoved(const std::vector<std::string>& paths) = 0;
  virtual void OnItemsChanged(const CDirRefTable& items) = 0;
  // The browser's scope became the items (events 18 and 21); a plain item tree ignores it.
  virtual void OnScopeSet(const CDirRefTable& items, int value);

  // ---- what the views ask of a node (a node gone answers "none")
  // A copy of the node's item handle; empty for an unknown node.
  virtual DirEntryRefCountPtr GetNodeItem(FolderTreeNodeId node) const;
  // The name of the node's item opened as a folder, else the item's own display name.
  std::string GetNodeText(FolderTreeNodeId node) const;
  // The item's icon index (its closed form); -1 for an unknown node.
  int GetNodeIconIndex(FolderTreeNodeId node) const;
  bool CanDeleteNode(FolderTreeNodeId node) const;
  bool CanRenameNode(FolderTreeNodeId node) const;
  // The node's item opens as a folder that takes drops.
  bool CanDropOnNode(FolderTreeNodeId node) const;

  // Copying and cutting tree nodes and making folders from a tree are not offered yet; the
  // answers say so in the trace.
  virtual bool CanCopyItem(FolderTreeNodeId node);
  virtual bool CanCutItem(FolderTreeNodeId node);
  virtual void CreateFolder(FolderTreeNodeId node);

 protected:
  // ---- the notifications, each raised to every view on the calling thread
  // 1: `node` was attached below `parent` (nodeA the parent, nodeB the new node).
  void NotifyNodeInserted(FolderTreeNodeId node, FolderTreeNodeId parent);
  // 2: `nodes` were attached below `node` in one listing.
  void NotifyChildrenAdded(FolderTreeNodeId node, std::vector<FolderTreeNodeId> nodes);
  // 3: the children of `node` are all there; addressed to the notify window.
  void NotifyChildrenComplete(FolderTreeNodeId node);
  // 4: `node` leaves the tree (raised while it still stands).
  void NotifyNodeRemoved(FolderTreeNodeId node);
  // 5: the load started for an item ended at `node` (0: the item got none), with the value
  // the load was started with; addressed to the notify window.
  void NotifyItemLoaded(FolderTreeNodeId node, std::int32_t value);
  // 9: the items of `nodes` changed.
  void NotifyNodesChanged(std::vector<FolderTreeNodeId> nodes);
  // Raises the event to every view, on the calling thread.
  void Raise(FolderTreeEvent& event);
  // Gives the node the next id and enters it in the index of live nodes; the tree lock is
  // held by the caller of both.
  void Index(CDirEntryTreeNode* node);
  CDirEntryTreeNode* Lookup(FolderTreeNodeId id) const;
  // Drops a node from the index before it is freed.
  void DestroyNode(CTree::Node* node) override;

 private:
  std::atomic<HWND> notifyWindow_{nullptr};
  FolderTreeNodeId nextId_ = 1;
  std::unordered_map<FolderTreeNodeId, CDirEntryTreeNode*> live_;
};

class CFolderTree : public CDirEntryTree {
 public:
  class CFolderTreeNode : public CDirEntryTreeNode {
   public:
    using CDirEntryTreeNode::CDirEntryTreeNode;
    std::int32_t populated = 0;
    std::int32_t followShortcuts = 0;
    std::int32_t hasChildren = 1;
    // Listings of this node running now without the tree lock.
    std::int32_t listing = 0;
    // The key of the node in the tree's path index.
    std::string pathKey;
  };

  struct Settings {
    bool includeArchives = false;
    bool acceptNonFolders = true;
    bool includeHidden = false;
  };

  using Token = foundation::CThreadStore::Token;

  // The source answers every question about items and must outlive the tree.
  CFolderTree(DirEntryRefCountPtr rootItem, FolderTreeSource& source, Settings settings);
  // Fills the hub's creation entry: a window's folder tree over the hub's own items
  // (HubFolderSource), rooted at the hub's top item.
  static void InstallServices();
  // Tells every worker and reveal thread to stop and returns once all have ended.
  ~CFolderTree() override;

  // ---- questions of the views; a dead or unknown id answers "none" ----
  FolderTreeNodeId GetRootId() const;
  bool IsLive(FolderTreeNodeId node) const;
  bool GetHasChildren(FolderTreeNodeId node) const;
  bool GetFollowShortcuts(FolderTreeNodeId node) const;
  bool IsPopulated(FolderTreeNodeId node) const;
  DirEntryRefCountPtr GetNodeItem(FolderTreeNodeId node) const override;
  // The name a view shows for the node; empty for a node gone.
  std::string GetNodeDisplayName(FolderTreeNodeId node) const;
  FolderTreeNodeId GetParent(FolderTreeNodeId node) const;
  std::vector<FolderTreeNodeId> GetChildren(FolderTreeNodeId node) const;
  Settings GetSettings() const;

  // ---- work handed to the background; each returns at once ----
  void QueueExpand(FolderTreeNodeId node);
  void QueueChildCheck(FolderTreeNodeId node);
  // Queues a refresh pass with new settings; ignored (settings too) while one is pending.
  void Refresh(bool includeArchives, bool includeHidden);
  // Announces the nodes of the items the tree holds (event 10) and reveals the others.
  void SelectItems(const CDirRefTable& items, int value);
  void OnScopeSet(const CDirRefTable& items, int value) override { SelectItems(items, value); }
  // Lists the item's ancestors on a thread of its own and announces its node (event 5).
  // Value 0 cancels the population in progress and every other reveal first.
  void RevealItem(const DirEntryRefCountPtr& item, int value);

  // ---- changes the browser reports ----
  void OnItemsAdded(const DirEntryRefCountPtr& parent, const CDirRefTable& items) override;
  // Deletes the nodes of the paths; answers the number of paths, found or not.
  int OnPathsRemoved(const std::vector<std::string>& paths) override;
  void OnItemsChanged(const CDirRefTable& items) override;

  // Adds a node for the item below the parent and answers its id; 0 when the item is filtered
  // out or the parent is gone. A parent not listed yet is listed first.
  FolderTreeNodeId AddChildNode(FolderTreeNodeId parent, const DirEntryRefCountPtr& item,
                                bool notify, bool followShortcuts);
  // Raises event 4 for the node, then deletes it with its subtree.
  bool RemoveNode(FolderTreeNodeId node);

  // ---- finding nodes (0 when none) ----
  FolderTreeNodeId FindNode(const DirEntryRefCountPtr& item) const;
  FolderTreeNodeId FindNodeForItem(FolderTreeNodeId start, const DirEntryRefCountPtr& item) const;
  // Case-insensitive path comparison, the start node included, depth first.
  FolderTreeNodeId FindNodeByPath(FolderTreeNodeId start, const std::string& path) const;
  // The start node's children only, or with `recursive` their subtrees too.
  FolderTreeNodeId FindByPath(FolderTreeNodeId start, const std::string& path,
                              bool recursive) const;
  // Event 8 for every node below `start` (0: the root), parents before children.
  void AnnounceSubtree(FolderTreeNodeId start);

  // The name of the folder whose shortcuts are followed when it sits right below the root.
  const std::string& GetFavouritesName() const { return favouritesName_; }
  // The shell's network folder's name; Linux has none.
  const std::string& GetNetworkName() const { return networkName_; }

 protected:
  // Stops every worker and reveal thread and returns once all have ended. The workers call
  // the tree's virtual functions, so a class derived from the tree calls this first in its
  // own destructor, before its part of the object goes; a second call does nothing.
  void StopWorkers();

 private:
  using IdQueue = std::deque<FolderTreeNodeId>;
  struct RevealRequest;
  // An item with what AddChildNode needs to know of it, found out before the lock is taken.
  struct Candidate {
    DirEntryRefCountPtr item;
    bool isFolder = false;
    bool isShortcut = false;
    std::string displayName;
    std::string path;
    std::string pathKey;
  };

  // What a background step on a node starts from, read under the tree's lock: the node's
  // item, whether it follows shortcuts, the tree's settings, and whether its children are
  // all listed (and any there).
  struct NodeStart {
    bool live = false;
    DirEntryRefCountPtr item;
    bool follow = false;
    Settings settings;
    bool listed = false;
    bool anyChild = false;
  };

  CFolderTreeNode* NodeOf(FolderTreeNodeId id) const;
  NodeStart StartOf(FolderTreeNodeId id) const;
  // What `read` answers of the live node under the tree's lock; `none` for a node gone.
  template <class T, class Read>
  T ReadNode(FolderTreeNodeId node, T none, Read read) const;
  CFolderTreeNode* Root() const;
  Candidate Examine(const DirEntryRefCountPtr& item, bool followShortcuts);
  bool PassesFilters(const DirEntryRefCountPtr& item, bool followShortcuts);
  bool PassesFilters(const DirEntryRefCountPtr& item, bool followShortcuts,
                     const Settings& settings);
  // Under the tree lock: attaches a node for a candidate that passed the filters.
  CFolderTreeNode* AttachLocked(CFolderTreeNode* parent, const Candidate& candidate, bool notify);
  CFolderTreeNode* ChildForItemLocked(CFolderTreeNode* parent, const DirEntryRefCountPtr& item);
  // The node below `scope` (a child, or anywhere in its subtree) whose item has the
  // candidate's path.
  CFolderTreeNode* NodeForPathLocked(CFolderTreeNode* scope, const Candidate& candidate,
                                     bool wholeSubtree) const;
  CFolderTreeNode* FindForItemLocked(CFolderTreeNode* start, const DirEntryRefCountPtr& item) const;
  CFolderTreeNode* WalkForItemLocked(CFolderTreeNode* start, const DirEntryRefCountPtr& item) const;
  CFolderTreeNode* FindByPathLocked(CFolderTreeNode* start, const std::string& path, bool recursive,
                                    bool includeStart) const;
  CFolderTreeNode* WalkByPathLocked(CFolderTreeNode* start, const std::string& path, bool recursive,
                                    bool includeStart) const;
  void IndexPathLocked(CFolderTreeNode* node, const std::string* key = nullptr);
  void DestroyNode(CTree::Node* node) override;
  void RemoveNodeLocked(CFolderTreeNode* node);

  bool PopulateNode(FolderTreeNodeId id, const Token& quit);
  // Tells the views that the node's children are all there (event kFolderTreePopulated).
  void RaisePopulated(FolderTreeNodeId id);
  bool ComputeHasChildren(FolderTreeNodeId id, bool& excluded);
  void RefreshChildren(FolderTreeNodeId id, const Token& quit);
  bool RevealWorker(const DirEntryRefCountPtr& item, int value, const Token& quit);

  bool StartThread(foundation::ThreadFunction function, void* data, int priority, const char* name,
                   const Token& token, DWORD* idOut);
  static int ChildCheckEntry(void* self);
  static int ExpandEntry(void* self);
  static int RefreshEntry(void* self);
  static int RevealEntry(void* request);
  void ChildCheckLoop();
  void ExpandLoop();
  void RefreshLoop();
  void ThreadDone();

  FolderTreeSource& source_;
  // Guards the nodes, the index, the settings and the thread bookkeeping below.
  mutable platform::CriticalSection treeLock_;

  IdQueue childCheckIds_;
  foundation::LockedShared<IdQueue> childCheckQueue_;
  foundation::CWhenZero<std::uint32_t> childCheckPending_;
  DWORD childCheckWorker_ = 0;
  Token childCheckQuit_;

  foundation::CThreadStore threadStore_;

  IdQueue expandIds_;
  foundation::LockedShared<IdQueue> expandQueue_;
  foundation::CWhenZero<std::uint32_t> expandPending_;
  DWORD expandWorker_ = 0;
  Token expandQuit_;
  Token currentPopulation_;

  foundation::CWhenZero<std::uint32_t> refreshPending_;
  DWORD refreshWorker_ = 0;
  Token refreshQuit_;

  foundation::CWhenZero<std::uint32_t> liveThreads_;
  // Every thread the tree started; the destructor waits until each function has returned.
  std::vector<DWORD> started_;

  // Nodes by the case-folded path of their items: finding the node of an item or a path
  // costs a look-up, not a walk over every node, in a tree of thousands of folders.
  std::unordered_multimap<std::string, CFolderTreeNode*> byPath_;

  Settings settings_;
  std::string favouritesName_;
  std::string networkName_;
};
