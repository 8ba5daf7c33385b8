/*
 * Keeps a tree of folder nodes that is filled only where it is opened, and tells its observers of
 * changes through events. Views hold node ids, not pointers; an id is looked up again whenever the
 * tree lock has been let go. Requests go to a child-check, an expansion and a refresh worker, each
 * started at its first request, while a reveal gets a thread of its own. These threads read the
 * source without the tree lock, then take the lock to look the node up again, change the tree and
 * raise the events. StopWorkers has to finish before the nodes go.
 */
#include "model/folder_tree.h"

#include <algorithm>
#include <mutex>

#include "foundation/threads/thread_lib.h"
#include "model/hub_services.h"
#include "platform/text_case.h"
#include "platform/trace.h"
#include "resources/strings.h"

namespace {

using foundation::ThreadLib::SetPriority;

// Thread library priority levels.
constexpr int kBelowNormal = 1;
constexpr int kNormal = 2;
constexpr int kAboveNormal = 3;
constexpr unsigned kFavouritesNameId = 1111;
// Ended threads are forgotten once the list of started ones grows past this.
constexpr std::size_t kPruneStartedAt = 64;
// Nodes attached per hold of the tree lock while a listing is matched into the tree.
constexpr std::size_t kAttachBatch = 256;

// A null token counts as one on which nobody has asked to quit.
bool Quit(const foundation::CThreadStore::Token& token) {
  return token && token->IsQuitRequested();
}

}  // namespace

// ---- CDirEntryTree -----------------------------------------------------------------

CDirEntryTree::CDirEntryTree(CDirEntryTreeNode* root) : CTree(root) {
  // Gives the root its id only. The path index belongs to CFolderTree, whose constructor enters
  // the root there afterwards.
  Index(root);
}

CDirEntryTree::~CDirEntryTree() = default;

// Swaps in the new window and hands back the one set before, without taking the tree lock.
HWND CDirEntryTree::SetNotifyWindow(HWND window) {
  return notifyWindow_.exchange(window);
}

HWND CDirEntryTree::GetNotifyWindow() const {
  return notifyWindow_.load();
}

// Answers 1 for a handled event and 0 for a null or unknown one. The cast is unchecked: whoever
// sends one of the codes handled here has to send a BrowserScopeEvent.
int CDirEntryTree::OnNotify(foundation::Observable* /*source*/, foundation::ObserverEvent* event) {
  if (!event) return 0;
  auto* e = static_cast<BrowserScopeEvent*>(event);
  switch (event->code) {
    case kBrowserItemsAdded:
      OnItemsAdded(e->item, e->items);
      return 1;
    case kBrowserPathsRemoved:
      OnPathsRemoved(e->paths);
      return 1;
    case kBrowserItemsChanged:
    case kBrowserAttributesChanged:
      OnItemsChanged(e->items);
      return 1;
    case kBrowserFolderScopeSet:
      OnScopeSet(e->items, 0);
      return 1;
    case kBrowserScopeSetByPath:
      OnScopeSet(e->items, e->value);
      return 1;
    default:
      return 0;
  }
}

// No action at this level, though OnNotify still answers 1 for both scope codes. A scope set by
// items arrives with value 0, one set by path with the event's own value.
void CDirEntryTree::OnScopeSet(const CDirRefTable& /*items*/, int /*value*/) {}

DirEntryRefCountPtr CDirEntryTree::GetNodeItem(FolderTreeNodeId node) const {
  const CDirEntryTreeNode* n = Lookup(node);
  DirEntryRefCountPtr item;
  if (n) n->GetItem(item);
  return item;
}

// The folder's display name comes first; an item without a folder gives its own. An unknown id
// gives an empty text.
std::string CDirEntryTree::GetNodeText(FolderTreeNodeId node) const {
  const DirEntryRefCountPtr item = GetNodeItem(node);
  if (!item) return {};
  if (const FolderPtr folder = item->GetFolder()) return folder->GetDisplayName();
  return item->GetDisplayName();
}

// An id that is no longer in the tree gives -1, not an error.
int CDirEntryTree::GetNodeIconIndex(FolderTreeNodeId node) const {
  const DirEntryRefCountPtr item = GetNodeItem(node);
  return item ? item->GetIconIndex(false) : -1;
}

bool CDirEntryTree::CanDeleteNode(FolderTreeNodeId node) const {
  const DirEntryRefCountPtr item = GetNodeItem(node);
  return item && item->CanDelete();
}

bool CDirEntryTree::CanRenameNode(FolderTreeNodeId node) const {
  const DirEntryRefCountPtr item = GetNodeItem(node);
  return item && item->CanRename();
}

bool CDirEntryTree::CanDropOnNode(FolderTreeNodeId node) const {
  const DirEntryRefCountPtr item = GetNodeItem(node);
  if (!item) return false;
  const FolderPtr folder = item->GetFolder();
  return folder && folder->AcceptsDrop();
}

bool CDirEntryTree::CanCopyItem(FolderTreeNodeId /*node*/) {
  platform::OutputDebugString("CDirEntryTree::CanCopyItem - implement me!");
  return true;
}

bool CDirEntryTree::CanCutItem(FolderTreeNodeId /*node*/) {
  platform::OutputDebugString("CDirEntryTree::CanCutItem - implement me!");
  return true;
}

void CDirEntryTree::CreateFolder(FolderTreeNodeId /*node*/) {
  platform::OutputDebugString("CDirEntryTree::CreateFolder - implement me!");
}

// CFolderTree raises its events while it holds the tree lock, so they go out in the order of the
// changes. An observer must therefore not wait for another thread that needs that lock.
void CDirEntryTree::Raise(FolderTreeEvent& event) {
  NotifyObservers(&event);
}

void CDirEntryTree::NotifyNodeInserted(FolderTreeNodeId node, FolderTreeNodeId parent) {
  FolderTreeEvent e;
  e.code = kFolderTreeChildAdded;
  e.nodeA = parent;
  e.nodeB = node;
  Raise(e);
}

// One event for a whole listing: nodeA is the listed folder and `nodes` holds the ids newly
// attached below it, where NotifyNodeInserted sends one event per node.
void CDirEntryTree::NotifyChildrenAdded(FolderTreeNodeId node,
                                        std::vector<FolderTreeNodeId> nodes) {
  FolderTreeEvent e;
  e.code = kFolderTreeChildrenListed;
  e.nodeA = node;
  e.nodes = std::move(nodes);
  Raise(e);
}

void CDirEntryTree::NotifyChildrenComplete(FolderTreeNodeId node) {
  FolderTreeEvent e;
  e.code = kFolderTreePopulated;
  e.target = GetNotifyWindow();
  e.nodeB = node;
  Raise(e);
}

void CDirEntryTree::NotifyNodeRemoved(FolderTreeNodeId node) {
  FolderTreeEvent e;
  e.code = kFolderTreeNodeRemoved;
  e.nodeB = node;
  Raise(e);
}

void CDirEntryTree::NotifyItemLoaded(FolderTreeNodeId node, std::int32_t value) {
  FolderTreeEvent e;
  e.code = kFolderTreeReveal;
  e.target = GetNotifyWindow();
  e.nodeB = node;
  e.value = value;
  Raise(e);
}

void CDirEntryTree::NotifyNodesChanged(std::vector<FolderTreeNodeId> nodes) {
  FolderTreeEvent e;
  e.code = kFolderTreeNodesChanged;
  e.nodes = std::move(nodes);
  Raise(e);
}

// Ids count upwards and are not given out again, so an old id left in a queue or a view finds
// nothing instead of another node. 0 stands for "no node" in the queries, so the count has to
// start above it.
void CDirEntryTree::Index(CDirEntryTreeNode* node) {
  node->id = nextId_++;
  live_[node->id] = node;
}

CDirEntryTree::CDirEntryTreeNode* CDirEntryTree::Lookup(FolderTreeNodeId id) const {
  const auto it = live_.find(id);
  return it == live_.end() ? nullptr : it->second;
}

// The id is read from the node, so the map entry has to go before the node is deleted.
void CDirEntryTree::DestroyNode(CTree::Node* node) {
  live_.erase(static_cast<CDirEntryTreeNode*>(node)->id);
  delete node;
}

// ---- CFolderTree: construction and destruction -----------------------------------

struct CFolderTree::RevealRequest {
  // A plain pointer: StopWorkers waits for the reveal's thread before the tree is taken down.
  CFolderTree* tree;
  DirEntryRefCountPtr item;
  int value;
  Token quit;
};

// Starts no thread. The three tokens belong to the long-lived workers and, once set, stay set: the
// queueing methods refuse work from then on.
CFolderTree::CFolderTree(DirEntryRefCountPtr rootItem, FolderTreeSource& source, Settings settings)
    : CDirEntryTree(new CFolderTreeNode(std::move(rootItem))),
      source_(source),
      childCheckQuit_(new foundation::CThreadStore::CQuitThread),
      expandQuit_(new foundation::CThreadStore::CQuitThread),
      refreshQuit_(new foundation::CThreadStore::CQuitThread),
      settings_(settings),
      favouritesName_(resources::LoadString(kFavouritesNameId)) {
  childCheckQueue_.Reset(&childCheckIds_);
  expandQueue_.Reset(&expandIds_);
  // FindForItemLocked searches the path index alone, so without this entry a search for the root's
  // own item would find nothing.
  IndexPathLocked(Root());
}

// The children are deleted here, while byPath_ and this class's DestroyNode still exist, so that
// each node leaves both the path index and the id map.
CFolderTree::~CFolderTree() {
  StopWorkers();
  DeleteChildren(GetRoot());
}

// Asks the threads to quit, wakes them and waits until they have returned. A HubFolderTree gets
// here twice, from its own destructor and from the base one; the second call finds no worker ids
// and no live threads.
void CFolderTree::StopWorkers() {
  std::vector<DWORD> threads;
  {
    // The queueing methods test the tokens and start threads under this same lock. Once it is
    // released, a thread is either listed in started_ or will not be started.
    std::lock_guard lock(treeLock_);
    threadStore_.QuitAll(false);
    for (const Token* t : {&childCheckQuit_, &expandQuit_, &refreshQuit_, &currentPopulation_})
      if (*t) (*t)->SetQuit(1);
    // A higher priority brings a busy worker to its next quit test sooner.
    for (DWORD id : {childCheckWorker_, expandWorker_, refreshWorker_})
      if (id) SetPriority(id, kAboveNormal);
    // A worker asleep on its counter wakes up, finds its token set and ends.
    childCheckPending_.Increment();
    expandPending_.Increment();
    refreshPending_.Increment();
    childCheckWorker_ = expandWorker_ = 0;
    // Copied so that the waiting below needs no lock.
    threads = started_;
  }
  // Waited for without the tree lock: the expansion and refresh workers take that lock on their
  // way out, so holding it here would wait for ever.
  liveThreads_.WaitUntilZero();
  // The count reaches 0 as a thread's last step; its function still has to return before
  // the counters it touched may go.
  for (DWORD id : threads) foundation::ThreadLib::WaitForThreadExit(id, -1);
}

namespace {
// The source is made before the tree it serves and goes after it.
struct HubSourceHolder {
  explicit HubSourceHolder(DataManager& hub) : source(&hub) {}
  HubFolderSource source;
};
// The order of the bases matters. Bases are built from left to right and destroyed in reverse, so
// `source` already exists when CFolderTree's constructor asks it for the root's path, and still
// exists in CFolderTree's destructor.
class HubFolderTree : private HubSourceHolder, public CFolderTree {
 public:
  HubFolderTree(DataManager& hub, DirEntryRefCountPtr root, Settings settings)
      : HubSourceHolder(hub), CFolderTree(std::move(root), source, settings) {}
  // Ends the threads before any part of the object is taken down. CFolderTree's destructor makes
  // the same call for trees built without this class.
  ~HubFolderTree() override { StopWorkers(); }
};
}  // namespace

void CFolderTree::InstallServices() {
  // Registers a maker, so that a caller holding only a hub gets a tree without knowing
  // HubFolderTree, which is private to this file.
  DataManagerServices().folderTree = [](DataManager& hub, const DirEntryRefCountPtr& root,
                                        bool showArchives, bool showHidden) {
    return std::make_shared<HubFolderTree>(hub, root, Settings{showArchives, true, showHidden});
  };
}

// The caller holds the tree lock, which guards started_ and the worker ids. False means that no
// thread was made, and that whatever `data` points to still belongs to the caller.
bool CFolderTree::StartThread(foundation::ThreadFunction function, void* data, int priority,
                              const char* name, const Token& token, DWORD* idOut) {
  // A reveal adds a thread each time, so the list would grow with use. A wait of 0 only asks
  // whether the thread has ended, and those that have are dropped.
  if (started_.size() > kPruneStartedAt) {
    std::erase_if(started_,
                  [](DWORD id) { return foundation::ThreadLib::WaitForThreadExit(id, 0) == 1; });
  }
  // Counted before the thread exists, so that the count cannot read 0 while one is about to run. A
  // failed start takes the count back.
  liveThreads_.Increment();
  const DWORD id = foundation::ThreadLib::CreateThread(function, data, 0);
  if (!id) {
    liveThreads_.Decrement();
    return false;
  }
  // Only reveals pass a token, so threadStore_.QuitAll reaches them and leaves the three workers
  // alone.
  if (token) threadStore_.Add(token, id);
  foundation::ThreadLib::SetThreadName(id, name);
  SetPriority(id, priority);
  started_.push_back(id);
  if (idOut) *idOut = id;
  // Last on purpose: the thread must not run before its token, priority and id are recorded, or it
  // could end before StopWorkers can know of it.
  foundation::ThreadLib::ResumeThread(id);
  return true;
}

// Pairs with the increment in StartThread. A thread calls it once, after its last use of the tree;
// leaving it out would keep StopWorkers waiting for ever.
void CFolderTree::ThreadDone() {
  liveThreads_.Decrement();
}

// ---- questions of the views --------------------------------------------------------

CFolderTree::CFolderTreeNode* CFolderTree::NodeOf(FolderTreeNodeId id) const {
  // The caller holds the tree lock, and the pointer is good only as long as it does. After the
  // lock has been released, start again from the id.
  return static_cast<CFolderTreeNode*>(Lookup(id));
}

CFolderTree::CFolderTreeNode* CFolderTree::Root() const {
  return static_cast<CFolderTreeNode*>(GetRoot());
}

// Needs no lock: the root's id is set in the constructor, and RemoveNodeLocked refuses to remove
// the root.
FolderTreeNodeId CFolderTree::GetRootId() const {
  return Root()->id;
}

bool CFolderTree::IsLive(FolderTreeNodeId node) const {
  std::lock_guard lock(treeLock_);
  return NodeOf(node) != nullptr;
}

// Runs `read` under the tree lock and returns a copy of its answer, or `none` when the id is gone.
// `read` must not return a pointer or reference into the node.
template <class T, class Read>
T CFolderTree::ReadNode(FolderTreeNodeId node, T none, Read read) const {
  std::lock_guard lock(treeLock_);
  const CFolderTreeNode* n = NodeOf(node);
  return n ? read(*n) : none;
}

bool CFolderTree::GetHasChildren(FolderTreeNodeId node) const {
  return ReadNode(node, false, [](const CFolderTreeNode& n) { return n.hasChildren != 0; });
}

bool CFolderTree::GetFollowShortcuts(FolderTreeNodeId node) const {
  return ReadNode(node, false, [](const CFolderTreeNode& n) { return n.followShortcuts != 0; });
}

bool CFolderTree::IsPopulated(FolderTreeNodeId node) const {
  return ReadNode(node, false, [](const CFolderTreeNode& n) { return n.populated != 0; });
}

DirEntryRefCountPtr CFolderTree::GetNodeItem(FolderTreeNodeId node) const {
  return ReadNode(node, DirEntryRefCountPtr(), [](const CFolderTreeNode& n) { return n.item; });
}

std::string CFolderTree::GetNodeDisplayName(FolderTreeNodeId node) const {
  return ReadNode(node, std::string(), [this](const CFolderTreeNode& n) {
    return n.item ? source_.GetDisplayName(n.item) : std::string();
  });
}

// 0 means either that the node is the root or that the id is unknown; IsLive tells the two apart.
FolderTreeNodeId CFolderTree::GetParent(FolderTreeNodeId node) const {
  return ReadNode(node, FolderTreeNodeId(0), [](const CFolderTreeNode& n) {
    return n.parent ? static_cast<CFolderTreeNode*>(n.parent)->id : FolderTreeNodeId(0);
  });
}

std::vector<FolderTreeNodeId> CFolderTree::GetChildren(FolderTreeNodeId node) const {
  std::vector<FolderTreeNodeId> out;
  std::lock_guard lock(treeLock_);
  if (const CFolderTreeNode* n = NodeOf(node))
    for (const CTree::Node* c = n->firstChild; c; c = c->nextSibling)
      out.push_back(static_cast<const CFolderTreeNode*>(c)->id);
  return out;
}

CFolderTree::Settings CFolderTree::GetSettings() const {
  std::lock_guard lock(treeLock_);
  return settings_;
}

// ---- finding nodes -----------------------------------------------------------------

void CFolderTree::IndexPathLocked(CFolderTreeNode* node, const std::string* key) {
  // AttachLocked passes the key that Examine has already folded, which spares a call to the source
  // under the lock. The root comes without one, and a node without an item gets the empty key.
  if (key)
    node->pathKey = *key;
  else
    node->pathKey = node->item ? platform::FoldCase(source_.GetPath(node->item)) : std::string();
  // Several nodes may share a key: paths that differ only in case, such as /a/Docs and /a/docs,
  // fold to the same one. The key is stored in the node because DestroyNode has to find the entry
  // under exactly this text, even if the item's path has changed since.
  byPath_.emplace(node->pathKey, node);
}

void CFolderTree::DestroyNode(CTree::Node* node) {
  auto* n = static_cast<CFolderTreeNode*>(node);
  // Only this node's own entry goes; other nodes under the same key stay findable. It has to
  // happen before the base deletes the node, or the index would keep a dangling pointer.
  auto [first, last] = byPath_.equal_range(n->pathKey);
  for (auto it = first; it != last; ++it)
    if (it->second == n) {
      byPath_.erase(it);
      break;
    }
  CDirEntryTree::DestroyNode(node);
}

CFolderTree::CFolderTreeNode* CFolderTree::FindForItemLocked(
    CFolderTreeNode* start, const DirEntryRefCountPtr& item) const {
  if (!start || !item) return nullptr;
  CFolderTreeNode* found = nullptr;
  // The folded path only narrows the search; IsSameEntry decides, and IsInSubtree keeps out nodes
  // that lie elsewhere in the tree.
  auto [first, last] = byPath_.equal_range(platform::FoldCase(source_.GetPath(item)));
  for (auto it = first; it != last; ++it) {
    CFolderTreeNode* n = it->second;
    if (!source_.IsSameEntry(n->item, item) || !IsInSubtree(start, n)) continue;
    // Two nodes of one entry: the first in sibling order wins, as a walk finds it.
    if (found) return WalkForItemLocked(start, item);
    found = n;
  }
  return found;
}

// The slow way, through the whole subtree. It is needed because the path index does not know the
// order of siblings.
CFolderTree::CFolderTreeNode* CFolderTree::WalkForItemLocked(
    CFolderTreeNode* start, const DirEntryRefCountPtr& item) const {
  if (!start || !item) return nullptr;
  // Depth first in sibling order, without recursion.
  std::vector<CTree::Node*> pending{start};
  while (!pending.empty()) {
    auto* n = static_cast<CFolderTreeNode*>(pending.back());
    pending.pop_back();
    if (source_.IsSameEntry(n->item, item)) return n;
    // Pushed from last to first, so that the first child is popped next. For children A, B, C the
    // stack gets C, B, A; A is taken, and then everything below A before B.
    for (CTree::Node* c = n->lastChild; c; c = c->prevSibling) pending.push_back(c);
  }
  return nullptr;
}

// Compares exact paths node by node and does not use the index. Without `recursive` only the
// direct children of `start` are tested.
CFolderTree::CFolderTreeNode* CFolderTree::FindByPathLocked(CFolderTreeNode* start,
                                                            const std::string& path, bool recursive,
                                                            bool includeStart) const {
  if (!start) return nullptr;
  const auto matches = [&](const CFolderTreeNode* n) {
    return n->item && source_.GetPath(n->item) == path;  // paths keep their case
  };
  if (includeStart && matches(start)) return start;
  std::vector<CTree::Node*> pending;
  for (CTree::Node* c = start->lastChild; c; c = c->prevSibling) pending.push_back(c);
  while (!pending.empty()) {
    auto* n = static_cast<CFolderTreeNode*>(pending.back());
    pending.pop_back();
    if (matches(n)) return n;
    if (recursive)
      for (CTree::Node* c = n->lastChild; c; c = c->prevSibling) pending.push_back(c);
  }
  return nullptr;
}

CFolderTree::CFolderTreeNode* CFolderTree::ChildForItemLocked(CFolderTreeNode* parent,
                                                              const DirEntryRefCountPtr& item) {
  for (CTree::Node* c = parent->firstChild; c; c = c->nextSibling) {
    auto* n = static_cast<CFolderTreeNode*>(c);
    if (source_.IsSameEntry(n->item, item)) return n;
  }
  return nullptr;
}

CFolderTree::CFolderTreeNode* CFolderTree::NodeForPathLocked(CFolderTreeNode* scope,
                                                             const Candidate& candidate,
                                                             bool wholeSubtree) const {
  // The key finds the candidates and the exact path decides: /a/Docs is not taken for /a/docs
  // although both have one key. `scope` itself does not count, and without `wholeSubtree` neither
  // does anything below its direct children.
  auto [first, last] = byPath_.equal_range(candidate.pathKey);
  for (auto it = first; it != last; ++it) {
    CFolderTreeNode* n = it->second;
    const bool inScope = n != scope && (wholeSubtree ? IsInSubtree(scope, n) : n->parent == scope);
    if (inScope && n->item && source_.GetPath(n->item) == candidate.path) return n;
  }
  return nullptr;
}

FolderTreeNodeId CFolderTree::FindNode(const DirEntryRefCountPtr& item) const {
  std::lock_guard lock(treeLock_);
  const CFolderTreeNode* n = FindForItemLocked(Root(), item);
  return n ? n->id : 0;
}

FolderTreeNodeId CFolderTree::FindNodeForItem(FolderTreeNodeId start,
                                              const DirEntryRefCountPtr& item) const {
  std::lock_guard lock(treeLock_);
  const CFolderTreeNode* n = FindForItemLocked(NodeOf(start), item);
  return n ? n->id : 0;
}

FolderTreeNodeId CFolderTree::FindNodeByPath(FolderTreeNodeId start,
                                             const std::string& path) const {
  std::lock_guard lock(treeLock_);
  const CFolderTreeNode* n = FindByPathLocked(NodeOf(start), path, true, true);
  return n ? n->id : 0;
}

// Unlike FindNodeByPath, this leaves `start` itself out and goes below its children only when
// asked to.
FolderTreeNodeId CFolderTree::FindByPath(FolderTreeNodeId start, const std::string& path,
                                         bool recursive) const {
  std::lock_guard lock(treeLock_);
  const CFolderTreeNode* n = FindByPathLocked(NodeOf(start), path, recursive, false);
  return n ? n->id : 0;
}

// Announces what lies below `start`, not `start` itself; 0 stands for the root. A parent is
// announced before its children, so a view can hang each node under one it already has.
void CFolderTree::AnnounceSubtree(FolderTreeNodeId start) {
  std::lock_guard lock(treeLock_);
  CFolderTreeNode* from = start ? NodeOf(start) : Root();
  if (!from) return;
  std::vector<CTree::Node*> pending;
  for (CTree::Node* c = from->lastChild; c; c = c->prevSibling) pending.push_back(c);
  while (!pending.empty()) {
    auto* n = static_cast<CFolderTreeNode*>(pending.back());
    pending.pop_back();
    FolderTreeEvent e;
    e.code = kFolderTreeChildAnnounced;
    e.nodeA = static_cast<CFolderTreeNode*>(n->parent)->id;
    e.nodeB = n->id;
    Raise(e);
    for (CTree::Node* c = n->lastChild; c; c = c->prevSibling) pending.push_back(c);
  }
}

// ---- adding and removing nodes -----------------------------------------------------

bool CFolderTree::PassesFilters(const DirEntryRefCountPtr& item, bool followShortcuts) {
  // Takes the settings as they are now. Background listings use the other overload with a copy
  // taken at their start, so that one listing is judged by one set of settings.
  return PassesFilters(item, followShortcuts, GetSettings());
}

bool CFolderTree::PassesFilters(const DirEntryRefCountPtr& item, bool followShortcuts,
                                const Settings& s) {
  if (!item) return false;
  // Below the favourites archives pass whatever the setting says. The hidden setting holds
  // everywhere: with both settings off, a hidden archive among the favourites is still left out.
  if (!followShortcuts && !s.includeArchives && source_.IsArchive(item)) return false;
  if (!s.includeHidden && source_.IsHidden(item)) return false;
  return true;
}

// Gathers what AttachLocked needs from the source beforehand. Call it without the tree lock, since
// these questions may go to the disk.
CFolderTree::Candidate CFolderTree::Examine(const DirEntryRefCountPtr& item,
                                            bool /*followShortcuts*/) {
  Candidate c;
  c.item = item;
  // Folder-ness for the non-folder filter: archives do not count, shortcuts are followed.
  c.isFolder = source_.IsFolder(item, false, true);
  c.displayName = source_.GetDisplayName(item);
  c.path = source_.GetPath(item);
  c.pathKey = platform::FoldCase(c.path);
  c.isShortcut = source_.IsShortcut(item);
  // Fetched here so that the view finds the index cached when the node is announced.
  source_.GetIconIndex(item, c.isFolder);
  return c;
}

// Makes no test for duplicates: the caller looks for an existing node first, under the same hold
// of the lock. Null means that the tree takes folders only and the candidate is none.
CFolderTree::CFolderTreeNode* CFolderTree::AttachLocked(CFolderTreeNode* parent,
                                                        const Candidate& candidate, bool notify) {
  if (!settings_.acceptNonFolders && !candidate.isFolder) return nullptr;
  auto* node = new CFolderTreeNode(candidate.item);
  // Following starts at a child of the root that bears the favourites' name, and everything
  // attached below it inherits the flag.
  if (parent == Root())
    node->followShortcuts = candidate.displayName == favouritesName_ ? 1 : 0;
  else
    node->followShortcuts = parent->followShortcuts;
  // A shortcut is a leaf: what it points at is reached through its target, not below it.
  if (candidate.isShortcut) {
    // Marked as listed, so that an expansion finds it done and does not read the target's content
    // into the tree.
    node->populated = 1;
    node->hasChildren = 0;
  }
  // Linked and entered in both indexes before the event, so that an observer can look the new id
  // up at once.
  AppendChild(parent, node);
  Index(node);
  IndexPathLocked(node, &candidate.pathKey);
  // Listings pass false and report their nodes together in one event.
  if (notify) NotifyNodeInserted(node->id, parent->id);
  return node;
}

// Returns the id of the new node or of one already there for the item; 0 when the item is filtered
// out or the parent is gone. May read the disk, so call it without the tree lock.
FolderTreeNodeId CFolderTree::AddChildNode(FolderTreeNodeId parent, const DirEntryRefCountPtr& item,
                                           bool notify, bool followShortcuts) {
  if (!PassesFilters(item, followShortcuts)) return 0;
  const Candidate candidate = Examine(item, followShortcuts);
  {
    std::lock_guard lock(treeLock_);
    CFolderTreeNode* p = NodeOf(parent);
    if (!p) return 0;
    if (p->populated) {
      // A listing that ran without the lock may have attached the item meanwhile.
      if (CFolderTreeNode* existing = ChildForItemLocked(p, item)) return existing->id;
      CFolderTreeNode* n = AttachLocked(p, candidate, notify);
      return n ? n->id : 0;
    }
  }
  // A parent not listed yet is listed now; the item, already on disk, is among its children.
  PopulateNode(parent, Token(new foundation::CThreadStore::CQuitThread));
  // Looked up anew, because the listing let go of the lock in between: the parent may have been
  // removed, and the item may not be among the children that were attached.
  std::lock_guard lock(treeLock_);
  CFolderTreeNode* p = NodeOf(parent);
  CFolderTreeNode* existing = p ? ChildForItemLocked(p, item) : nullptr;
  return existing ? existing->id : 0;
}

// Null and the root are ignored, so a caller can pass the result of a lookup straight in.
void CFolderTree::RemoveNodeLocked(CFolderTreeNode* node) {
  if (!node || node == Root()) return;
  auto* parent = static_cast<CFolderTreeNode*>(node->parent);
  NotifyNodeRemoved(node->id);  // views hear of it while the node still stands
  DeleteNode(node);
  // With its last child gone, the parent loses its expand button.
  if (parent) parent->hasChildren = parent->firstChild ? 1 : 0;
}

bool CFolderTree::RemoveNode(FolderTreeNodeId node) {
  std::lock_guard lock(treeLock_);
  CFolderTreeNode* n = NodeOf(node);
  if (!n || n == Root()) return false;
  RemoveNodeLocked(n);
  return true;
}

// ---- changes the browser reports ---------------------------------------------------

void CFolderTree::OnItemsAdded(const DirEntryRefCountPtr& parent, const CDirRefTable& items) {
  // Copied out under the lock, because the source is asked below without it.
  FolderTreeNodeId id = 0;
  bool populated = false, follow = false;
  {
    std::lock_guard lock(treeLock_);
    const CFolderTreeNode* n = FindForItemLocked(Root(), parent);
    if (!n) return;
    id = n->id;
    populated = n->populated;
    follow = n->followShortcuts;
  }
  // A folder not listed before is listed as a whole, which takes in the new items too; adding them
  // alone would make a partial list look complete.
  if (!populated) {
    PopulateNode(id, Token(new foundation::CThreadStore::CQuitThread));
    return;
  }
  for (const DirEntryRefCountPtr& item : items) {
    // Below the favourites every item goes on to the filters. Elsewhere it has to be a folder
    // itself: archives do not count here and shortcuts are not followed.
    if (!item || !(follow || source_.IsFolder(item, false, follow))) continue;
    if (!PassesFilters(item, follow)) continue;
    const Candidate candidate = Examine(item, follow);
    const std::string path = source_.GetPath(item);
    // Taken once per item, so that views are not held up while the source is asked. The parent may
    // go between two rounds, hence the new lookup.
    std::lock_guard lock(treeLock_);
    CFolderTreeNode* n = NodeOf(id);
    if (!n) return;
    // A listing running at the same time may have attached the item already.
    if (FindByPathLocked(n, path, false, false)) continue;
    if (AttachLocked(n, candidate, true)) n->hasChildren = 1;
  }
}

int CFolderTree::OnPathsRemoved(const std::vector<std::string>& paths) {
  std::lock_guard lock(treeLock_);
  for (const std::string& path : paths)
    RemoveNodeLocked(FindByPathLocked(Root(), FileSystemFolderSource::Normalize(path), true, true));
  // The number of paths reported, not of nodes removed: three paths, of which the tree holds one,
  // give 3.
  return int(paths.size());
}

void CFolderTree::OnItemsChanged(const CDirRefTable& items) {
  std::lock_guard lock(treeLock_);
  std::vector<FolderTreeNodeId> nodes;
  for (const DirEntryRefCountPtr& item : items)
    if (const CFolderTreeNode* n = FindForItemLocked(Root(), item)) nodes.push_back(n->id);
  NotifyNodesChanged(std::move(nodes));  // also when empty: the views redraw what they show
}

void CFolderTree::SelectItems(const CDirRefTable& items, int value) {
  // RevealItem takes the same lock again on this thread, so the tree lock has to be a recursive
  // one.
  std::lock_guard lock(treeLock_);
  FolderTreeEvent e;
  e.code = kFolderTreeSelect;
  e.value = value;
  for (const DirEntryRefCountPtr& item : items) {
    if (const CFolderTreeNode* n = FindForItemLocked(Root(), item))
      e.nodes.push_back(n->id);
    else if (item)
      RevealItem(item, value);
  }
  // Only items already in the tree are selected here. The others are reported one by one when
  // their reveals reach them.
  if (!e.nodes.empty()) Raise(e);
}

// ---- background work: queueing ----------------------------------------------------

void CFolderTree::QueueExpand(FolderTreeNodeId node) {
  std::lock_guard lock(treeLock_);
  if (!NodeOf(node) || expandQuit_->IsQuitRequested()) return;
  // The worker starts with the first request. Its count is set to 0 before it exists, so it sleeps
  // until the increment below.
  if (!expandWorker_) {
    expandPending_ = 0;
    if (!StartThread(&CFolderTree::ExpandEntry, this, kBelowNormal, "FolderTreeExpand", {},
                     &expandWorker_))
      return;
  }
  // Id and count change under one hold of the tree lock, as they do in ExpandLoop, so its reset
  // cannot fall between the two.
  expandQueue_.Access()->push_back(node);
  expandPending_.Increment();
}

void CFolderTree::QueueChildCheck(FolderTreeNodeId node) {
  {
    std::lock_guard lock(treeLock_);
    if (!NodeOf(node) || childCheckQuit_->IsQuitRequested()) return;
    if (!childCheckWorker_) {
      childCheckPending_ = 0;
      if (!StartThread(&CFolderTree::ChildCheckEntry, this, kBelowNormal, "FolderTreeChildCheck",
                       {}, &childCheckWorker_))
        return;
    }
  }
  // Only the queue's lock: the worker may hold the tree lock for a while.
  childCheckQueue_.Access()->push_back(node);
  // Counted only once the id is in the list, so that the worker, when it wakes, finds it there.
  childCheckPending_.Increment();
}

void CFolderTree::Refresh(bool includeArchives, bool includeHidden) {
  std::lock_guard lock(treeLock_);
  if (refreshQuit_->IsQuitRequested()) return;
  if (!refreshWorker_) {
    refreshPending_ = 0;
    if (!StartThread(&CFolderTree::RefreshEntry, this, kNormal, "FolderTreeRefresh", {},
                     &refreshWorker_))
      return;
  }
  // A pass is queued or running: this call and its settings are dropped.
  if (refreshPending_.Get() != 0) return;
  // Stored in the tree, not handed to the pass: the pass reads them again at each level, and later
  // expansions go by them as well.
  settings_.includeArchives = includeArchives;
  settings_.includeHidden = includeHidden;
  // Stays above 0 until the pass has ended, because RefreshLoop counts down only then. That is
  // what makes the test above drop the calls in between.
  refreshPending_.Increment();
}

// With value 0 this reveal takes precedence: the expansion now running and the earlier reveals are
// asked to quit. With another value they carry on beside it.
void CFolderTree::RevealItem(const DirEntryRefCountPtr& item, int value) {
  std::lock_guard lock(treeLock_);
  if (!item || expandQuit_->IsQuitRequested()) return;
  if (value == 0) {
    if (currentPopulation_) {
      currentPopulation_->SetQuit(1);
      if (expandWorker_) SetPriority(expandWorker_, kAboveNormal);
    }
    threadStore_.QuitAll(false);
  }
  // Made after QuitAll, so that this reveal is not stopped by its own call.
  Token quit(new foundation::CThreadStore::CQuitThread);
  // Belongs to the thread once that has started, and RevealEntry deletes it; after a failed start
  // it is deleted here.
  auto* request = new RevealRequest{this, item, value, quit};
  if (!StartThread(&CFolderTree::RevealEntry, request, kAboveNormal, "FolderTreeReveal", quit,
                   nullptr))
    delete request;
}

// ---- background work: the threads ---------------------------------------------------

int CFolderTree::ChildCheckEntry(void* self) {
  static_cast<CFolderTree*>(self)->ChildCheckLoop();
  return 0;
}

int CFolderTree::ExpandEntry(void* self) {
  static_cast<CFolderTree*>(self)->ExpandLoop();
  return 0;
}

int CFolderTree::RefreshEntry(void* self) {
  static_cast<CFolderTree*>(self)->RefreshLoop();
  return 0;
}

int CFolderTree::RevealEntry(void* data) {
  auto* request = static_cast<RevealRequest*>(data);
  CFolderTree* tree = request->tree;
  // An exception must not leave the thread's function: the request would not be deleted, and
  // ThreadDone would not be reached.
  try {
    tree->RevealWorker(request->item, request->value, request->quit);
  } catch (...) {
    platform::OutputDebugString("CFolderTree: a reveal ended with an exception");
  }
  request->quit->Unregister();
  delete request;
  tree->ThreadDone();  // the last touch of the tree: its destructor may run from here on
  return 0;
}

void CFolderTree::ChildCheckLoop() {
  try {
    for (;;) {
      childCheckPending_.NonZeroEvent().Wait();
      childCheckPending_.Decrement();
      // Tested before the queue, since StopWorkers wakes the worker without adding an id.
      if (childCheckQuit_->IsQuitRequested()) break;
      FolderTreeNodeId id = 0;
      {
        auto queue = childCheckQueue_.Access();
        if (queue->empty()) continue;
        id = queue->front();
        queue->pop_front();
      }
      bool excluded = false;
      // Worked out without the tree lock, since it may read the disk; that is why the node is
      // looked up again below.
      const bool has = ComputeHasChildren(id, excluded);
      if (childCheckQuit_->IsQuitRequested()) break;
      std::lock_guard lock(treeLock_);
      CFolderTreeNode* n = NodeOf(id);
      if (!n) continue;  // deleted while its folder was being looked at
      n->hasChildren = has ? 1 : 0;
      // An excluded folder gets this event even when it has children: with has = true and excluded
      // = true, hasChildren becomes 1 and the event still goes out.
      if (!has || excluded) {
        FolderTreeEvent e;
        e.code = kFolderTreeNoChildren;
        e.nodeB = id;
        Raise(e);
      }
    }
  } catch (...) {
    platform::OutputDebugString("CFolderTree: the child check ended with an exception");
  }
  // Has to come before ThreadDone, after which the tree may be destroyed.
  childCheckQueue_.Access()->clear();
  ThreadDone();
}

void CFolderTree::ExpandLoop() {
  try {
    for (;;) {
      expandPending_.NonZeroEvent().Wait();
      FolderTreeNodeId id = 0;
      Token population;
      {
        std::lock_guard lock(treeLock_);
        // Counted down under the tree lock, so that the count and the queue agree with what
        // QueueExpand does under it.
        expandPending_.Decrement();
        if (expandQuit_->IsQuitRequested()) break;
        auto queue = expandQueue_.Access();
        if (queue->empty()) continue;
        id = queue->front();
        queue->pop_front();
        // A new token for each expansion, put where RevealItem can reach it. Setting it stops this
        // listing only; expandQuit_ ends the worker.
        currentPopulation_ = Token(new foundation::CThreadStore::CQuitThread);
        population = currentPopulation_;
      }
      PopulateNode(id, population);
      std::lock_guard lock(treeLock_);
      if (expandQuit_->IsQuitRequested()) break;
      if (population->IsQuitRequested()) {
        // A reveal took over: what was queued for expansion no longer matters.
        expandQueue_.Access()->clear();
        expandPending_ = 0;
      }
      // Taken away again, so that a later reveal does not try to stop an expansion that is already
      // over.
      currentPopulation_ = Token();
    }
  } catch (...) {
    platform::OutputDebugString("CFolderTree: the expansion ended with an exception");
  }
  {
    std::lock_guard lock(treeLock_);
    expandQueue_.Access()->clear();
    expandPending_ = 0;
  }
  ThreadDone();
}

void CFolderTree::RefreshLoop() {
  try {
    for (;;) {
      refreshPending_.NonZeroEvent().Wait();
      if (refreshQuit_->IsQuitRequested()) break;
      RefreshChildren(GetRootId(), refreshQuit_);
      if (refreshQuit_->IsQuitRequested()) break;
      std::lock_guard lock(treeLock_);
      FolderTreeEvent e;
      e.code = kFolderTreeRefreshEnded;
      Raise(e);
      // Counted down after the pass and its event, both under the lock; a Refresh from another
      // thread that comes before this is dropped, a later one starts a new pass.
      refreshPending_.Decrement();
    }
  } catch (...) {
    platform::OutputDebugString("CFolderTree: the refresh ended with an exception");
  }
  {
    std::lock_guard lock(treeLock_);
    refreshPending_ = 0;
    // Also raised on the way out, so that a view waiting for the end of a pass hears of it when
    // the pass was cut short.
    FolderTreeEvent e;
    e.code = kFolderTreeRefreshEnded;
    Raise(e);
  }
  ThreadDone();
}

// ---- background work: what the threads do ------------------------------------------

CFolderTree::NodeStart CFolderTree::StartOf(FolderTreeNodeId id) const {
  // Read in one hold of the lock, so that the fields fit together. A node counts as listed only
  // when no listing is still running: populated = 1 with listing = 1 means its children may be
  // incomplete.
  return ReadNode(id, NodeStart(), [this](const CFolderTreeNode& n) {
    return NodeStart{true,
                     n.item,
                     n.followShortcuts != 0,
                     settings_,
                     n.populated && n.listing == 0,
                     n.firstChild != nullptr};
  });
}

// Marks the node, reads the disk without the lock, then attaches what is new. True means that the
// children are in place and the completion event was raised; false that the node is gone, a
// followed shortcut has no target, or `quit` was set.
bool CFolderTree::PopulateNode(FolderTreeNodeId id, const Token& quit) {
  const NodeStart start = StartOf(id);
  if (!start.live) return false;
  const DirEntryRefCountPtr& item = start.item;
  const bool follow = start.follow;
  const Settings& settings = start.settings;
  source_.GetIconIndex(item, source_.IsFolder(item, false, true));
  if (follow && source_.IsShortcut(item) && !source_.GetShortcutTarget(item)) return false;
  {
    std::lock_guard lock(treeLock_);
    CFolderTreeNode* n = NodeOf(id);
    if (!n) return false;
    // Already complete: the children are announced again and the completion event follows, so that
    // the asker gets its end signal without a new listing.
    if (n->populated && n->listing == 0) {
      for (CTree::Node* c = n->firstChild; c; c = c->nextSibling) {
        FolderTreeEvent e;
        e.code = kFolderTreeChildAnnounced;
        e.nodeA = id;
        e.nodeB = static_cast<CFolderTreeNode*>(c)->id;
        Raise(e);
      }
      RaisePopulated(id);
      return true;
    }
    // Set before listing, so that items the browser adds meanwhile attach directly.
    n->populated = 1;
    // Counts listings, since two threads may list one node at a time. With two at work it goes 1,
    // 2, 1, 0, and only at 0 does the node count as fully listed.
    ++n->listing;
  }

  // The disk is read without the tree lock.
  CDirRefTable listed;
  source_.EnumerateAsFolder(item, quit, settings.includeArchives, follow, listed);
  std::vector<Candidate> candidates;
  for (const DirEntryRefCountPtr& child : listed) {
    if (Quit(quit)) break;
    if (PassesFilters(child, follow, settings)) candidates.push_back(Examine(child, follow));
  }

  // Attached in batches, so that a view's call waits at most for one batch, not for
  // thousands of nodes.
  std::vector<FolderTreeNodeId> added;
  // One hold of the lock per round. For 600 candidates the rounds cover 0 to 255, 256 to 511 and
  // 512 to 599, and the node is looked up anew in each.
  for (std::size_t next = 0;;) {
    std::lock_guard lock(treeLock_);
    CFolderTreeNode* n = NodeOf(id);
    if (!n) return false;  // removed while it was listed
    if (Quit(quit)) {
      // The listing announces nothing: the nodes made so far go again (with event 4, in
      // case another thread made them known), and the next expansion lists the folder anew.
      for (FolderTreeNodeId a : added) RemoveNodeLocked(NodeOf(a));
      // If another listing of the node is still at work, populated stays 1 and is left to that
      // one.
      if (--n->listing == 0) n->populated = 0;
      return false;
    }
    const std::size_t end = std::min(candidates.size(), next + kAttachBatch);
    for (; next < end; ++next) {
      const Candidate& c = candidates[next];
      // Usually none: children the browser added, or another listing attached, meanwhile.
      if (NodeForPathLocked(n, c, false)) continue;
      if (CFolderTreeNode* child = AttachLocked(n, c, false)) added.push_back(child->id);
    }
    // Ends the round and with it the hold of the lock, so that waiting threads get their turn.
    if (next < candidates.size()) continue;

    --n->listing;
    n->hasChildren = listed.empty() ? 0 : 1;
    // Nodes of earlier rounds may have been removed while the lock was free, so only the living
    // ones are reported.
    std::vector<FolderTreeNodeId> listedNodes;
    for (FolderTreeNodeId a : added)
      if (NodeOf(a)) listedNodes.push_back(a);
    NotifyChildrenAdded(id, std::move(listedNodes));
    RaisePopulated(id);
    return true;
  }
}

void CFolderTree::RaisePopulated(FolderTreeNodeId id) {
  NotifyChildrenComplete(id);
}

// Goes from cheap answers to dear ones and reads the folder only at the end. `excluded` is set
// only for a node that still has to be looked at; for one gone or already listed it stays as the
// caller passed it.
bool CFolderTree::ComputeHasChildren(FolderTreeNodeId id, bool& excluded) {
  const NodeStart start = StartOf(id);
  if (!start.live) return false;
  if (start.listed) return start.anyChild;
  const DirEntryRefCountPtr& item = start.item;
  const bool follow = start.follow;
  const Settings& settings = start.settings;
  excluded = source_.IsExcluded(item);
  const DirEntryRefCountPtr parent = source_.GetParentItem(item);
  if (!parent) return false;
  // Everything in the favourites folder shows as expandable without its target being read.
  if (source_.GetDisplayName(parent) == favouritesName_) return true;
  // The two flags swap roles: outside the favourites archives count as folders and shortcuts do
  // not, below them it is the other way round.
  if (!source_.IsFolder(item, !follow, follow)) return false;
  if (source_.IsArchive(item)) return true;
  // A slow or empty drive is not read just to draw an expand button.
  const UINT drive = source_.GetDriveType(item);
  // Only the root of such a drive is taken for expandable unread; a folder further down on it is
  // looked into like any other.
  if ((drive == platform::DRIVE_REMOVABLE || drive == platform::DRIVE_REMOTE ||
       drive == platform::DRIVE_CDROM) &&
      source_.IsRoot(item))
    return true;
  // Below the favourites files are shown too, so a single entry of whatever kind is enough.
  // Elsewhere only subfolders count.
  if (follow) return source_.HasAnyEntry(item);
  return source_.HasSubfolders(item, settings.includeArchives, settings.includeHidden);
}

// Brings the children of a node up to date with the disk: their expand buttons and, where they
// have been opened, the nodes below them, level by level. A child not opened yet gets only its
// button, so the pass goes no deeper than the tree does.
void CFolderTree::RefreshChildren(FolderTreeNodeId id, const Token& quit) {
  struct Child {
    FolderTreeNodeId id;
    DirEntryRefCountPtr item;
    bool follow;
  };
  // Called with the tree lock held. The copies keep the items alive, so that the loops can work
  // through them without the lock.
  const auto childrenOf = [this](FolderTreeNodeId parent) {
    std::vector<Child> out;
    if (const CFolderTreeNode* n = NodeOf(parent))
      for (const CTree::Node* c = n->firstChild; c; c = c->nextSibling) {
        const auto* cn = static_cast<const CFolderTreeNode*>(c);
        out.push_back({cn->id, cn->item, cn->followShortcuts != 0});
      }
    return out;
  };
  const auto isSlowDrive = [this](const DirEntryRefCountPtr& item) {
    const UINT drive = source_.GetDriveType(item);
    return drive == platform::DRIVE_REMOTE || drive == platform::DRIVE_REMOVABLE;
  };

  std::vector<Child> children;
  Settings settings;
  {
    std::lock_guard lock(treeLock_);
    children = childrenOf(id);
    settings = settings_;
  }
  for (const Child& child : children) {
    if (Quit(quit)) return;
    // Remote and removable drives, the network and archives are never listed by a pass.
    if (!child.item || isSlowDrive(child.item) || source_.IsNetworkFolder(child.item) ||
        (source_.IsArchive(child.item) && !source_.IsShortcut(child.item))) {
      std::lock_guard lock(treeLock_);
      if (CFolderTreeNode* n = NodeOf(child.id)) n->hasChildren = 1;
      continue;
    }
    CDirRefTable listed;
    source_.EnumerateAsFolder(child.item, quit, settings.includeArchives, child.follow, listed);
    // A listing that was cut short is not used, as it would make a full folder look empty.
    if (Quit(quit)) return;
    const bool has = !listed.empty() && source_.HasSubfolders(child.item, settings.includeArchives,
                                                              settings.includeHidden);
    std::vector<Child> grandchildren;
    {
      std::lock_guard lock(treeLock_);
      CFolderTreeNode* n = NodeOf(child.id);
      if (!n) continue;
      n->hasChildren = has ? 1 : 0;
      // Its children will be read when it is expanded.
      if (!n->populated) continue;
      grandchildren = childrenOf(child.id);
    }
    // Nodes whose items went away, or that the settings now hide.
    for (const Child& g : grandchildren) {
      if (Quit(quit)) return;
      bool remove = !g.item;
      // Not being found is not enough to remove a node: drives that are slow or offline, roots,
      // the computer and the network may fail to answer and still belong in the tree.
      if (!remove && !isSlowDrive(g.item) && !source_.Exists(g.item) &&
          !source_.IsOffline(g.item) && !source_.IsComputerFolder(g.item) &&
          !source_.IsNetworkFolder(g.item) && !source_.IsRoot(g.item))
        remove = true;
      if (!remove && !settings.includeArchives && source_.IsArchive(g.item)) remove = true;
      if (!remove && !settings.includeHidden && source_.IsHidden(g.item)) remove = true;
      if (!remove) continue;
      // Taken per node, after the questions to the source. The node may have gone meanwhile;
      // RemoveNodeLocked ignores the null.
      std::lock_guard lock(treeLock_);
      RemoveNodeLocked(NodeOf(g.id));
    }
    // Items that are new since the node was listed.
    std::vector<Candidate> candidates;
    for (const DirEntryRefCountPtr& item : listed) {
      if (Quit(quit)) return;
      if (PassesFilters(item, child.follow, settings))
        candidates.push_back(Examine(item, child.follow));
    }
    {
      std::lock_guard lock(treeLock_);
      CFolderTreeNode* n = NodeOf(child.id);
      if (!n) continue;
      std::vector<FolderTreeNodeId> added;
      for (const Candidate& c : candidates) {
        // Searches the whole subtree, where PopulateNode looks at direct children only: an item
        // already shown further down is not added again.
        if (NodeForPathLocked(n, c, true)) continue;
        if (CFolderTreeNode* node = AttachLocked(n, c, false)) added.push_back(node->id);
      }
      if (!added.empty()) NotifyChildrenAdded(child.id, std::move(added));
    }
    // Reads the children anew under the lock, so the nodes just added are covered too.
    RefreshChildren(child.id, quit);
  }
  std::lock_guard lock(treeLock_);
  // Has the last word over the flag set from the disk: a node left without child nodes shows no
  // expand button.
  if (CFolderTreeNode* n = NodeOf(id); n && !n->firstChild) n->hasChildren = 0;
}

bool CFolderTree::RevealWorker(const DirEntryRefCountPtr& item, int value, const Token& quit) {
  if (Quit(quit)) return false;
  FolderTreeNodeId node = FindNode(item);
  if (!node) {
    // Up to the nearest ancestor the tree holds, then down again listing each level.
    std::vector<DirEntryRefCountPtr> path;
    FolderTreeNodeId anchor = 0;
    // Climbs until a parent is found in the tree. For /a/b/c/d with only /a in the tree, `path`
    // becomes /a/b/c, /a/b and the anchor is /a. Running out of parents means that the item lies
    // outside this tree.
    for (DirEntryRefCountPtr current = item; !anchor;) {
      if (Quit(quit)) return false;
      DirEntryRefCountPtr parent = source_.GetParentItem(current);
      if (!parent) return false;
      anchor = FindNode(parent);
      if (!anchor) path.push_back(parent);
      current = std::move(parent);
    }
    PopulateNode(anchor, quit);
    if (Quit(quit)) return false;
    FolderTreeNodeId last = anchor;
    while (!path.empty()) {
      // Taken from the back, so the way down starts next to the anchor: /a/b is listed, then
      // /a/b/c, and then d can be looked up below it.
      const FolderTreeNodeId next = FindNodeForItem(last, path.back());
      if (!next) return false;  // hidden, or not shown by this tree
      PopulateNode(next, quit);
      if (Quit(quit)) return false;
      last = next;
      path.pop_back();
    }
    node = FindNodeForItem(last, item);
  }
  std::lock_guard lock(treeLock_);
  // Sent even when the last search found nothing, so views have to be ready for node 0 here.
  NotifyItemLoaded(node, value);
  return true;
}
