#pragma once
// The in-memory picture of the catalog's category hierarchy that the category panes,
// choosers, the search pane, the view filter and the disc wizard work on. Its root holds a
// placeholder category ("DummyRootCategory"); the root's children are the category roots
// of the catalog (each the top category of one root row), and below them the categories.
// The hub's category manager builds it from the catalog; every change of the tree first
// asks the manager to change the catalog and changes the nodes only when that succeeded,
// so the tree never shows what the catalog refused.
//
// A node is a category root exactly when its parent is the tree's root; the tree then
// addresses it in the catalog by its category-root ID, any other node by its category ID.
// The tree also keeps each root's icon id, keyed by the whole 64-bit root ID.
//
// The tree is worked on from one thread at a time (the window's); the manager hands the
// cached tree out under its own lock.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/threads/observer.h"
#include "foundation/threads/thread_store.h"
#include "model/item_fwd.h"
#include "model/tree.h"

class CCategoryManager;
class DataManager;

// One category of the catalog: its name, the root it belongs to, its own ID, its
// attributes and whether the photo web server shares it.
class CCategory {
 public:
  // Attribute bits: a category that may not be edited; the heads of the albums and of the
  // burned discs.
  static constexpr std::int32_t kAttribLocked = 1;
  static constexpr std::int32_t kAttribAlbums = 2;
  static constexpr std::int32_t kAttribDiscs = 4;
  // Shared states: not known yet, shared, not shared.
  static constexpr std::uint8_t kSharedUnknown = 0;
  static constexpr std::uint8_t kShared = 1;
  static constexpr std::uint8_t kNotShared = 255;

  CCategory(std::string name, std::int64_t rootId, std::int64_t categoryId, std::int32_t attributes)
      : name_(std::move(name)), rootId_(rootId), categoryId_(categoryId), attributes_(attributes) {}
  // A copy takes everything but the shared state, which it works out again.
  CCategory(const CCategory& other)
      : CCategory(other.name_, other.rootId_, other.categoryId_, other.attributes_) {}
  CCategory& operator=(const CCategory& other) {
    name_ = other.name_;
    rootId_ = other.rootId_;
    categoryId_ = other.categoryId_;
    attributes_ = other.attributes_;
    shared_ = kSharedUnknown;
    return *this;
  }
  virtual ~CCategory() = default;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The catalog ID of the root the category belongs to (a root's own for a category root).
  std::int64_t GetRootID() const { return rootId_; }
  void SetRootID(std::int64_t rootId) { rootId_ = rootId; }
  // The catalog's "CAT_ID"; 0 for the placeholder root.
  std::int64_t GetCategoryID() const { return categoryId_; }
  std::int32_t GetAttributes() const { return attributes_; }
  void SetAttributes(std::int32_t attributes) { attributes_ = attributes; }
  std::uint8_t GetSharedState() const { return shared_; }
  // 1 for a non-zero flag, 255 for 0.
  void SetShared(bool shared) { shared_ = shared ? kShared : kNotShared; }

 private:
  std::string name_;
  std::int64_t rootId_ = 0;
  std::int64_t categoryId_ = 0;
  std::int32_t attributes_ = 0;
  std::uint8_t shared_ = kSharedUnknown;
};

// A node of the category tree; it owns its category.
class CCategoryTreeNode : public CTree::Node {
 public:
  explicit CCategoryTreeNode(std::unique_ptr<CCategory> category)
      : category_(std::move(category)) {}
  // The node's category; null for a null node.
  static CCategory* GetCategory(const CCategoryTreeNode* node) {
    return node ? node->category_.get() : nullptr;
  }

 private:
  std::unique_ptr<CCategory> category_;
};

class CCategoryTree : public CTree, public foundation::Observable {
 public:
  using CCategoryTreeNode = ::CCategoryTreeNode;
  using QuitToken = foundation::CThreadStore::CQuitThread;
  static constexpr const char* kRootName = "DummyRootCategory";

  // Takes the root over. The catalog is changed through `manager`, or through the hub's
  // category manager when none is given.
  CCategoryTree(CCategoryTreeNode* root, DataManager* hub, CCategoryManager* manager = nullptr);
  ~CCategoryTree() override = default;

  CCategoryTreeNode* GetRootNode() const { return static_cast<CCategoryTreeNode*>(GetRoot()); }
  DataManager* GetHub() const { return hub_; }
  CCategoryManager* GetManager() const { return manager_; }

  // ---- finding
  // Without `recursive` the start node's children are compared; with it the start node
  // itself, then each child's subtree depth-first in sibling order. Null start: null.
  CCategoryTreeNode* FindNode(CCategoryTreeNode* start, std::int64_t categoryId,
                              bool recursive) const;
  // The first child (of the root for a null parent) whose name equals `name` without
  // regard to case (Unicode letters too).
  CCategoryTreeNode* FindChildByName(CCategoryTreeNode* parent, const std::string& name) const;
  // `name` itself while no child of the parent has it, else "name (2)", "name (3)" ...
  void MakeUniqueName(CCategoryTreeNode* parent, std::string& name) const;
  // The first category root whose attributes hold every bit of `mask`, or null.
  CCategoryTreeNode* FindTopNodeByAttribute(std::int32_t mask) const;
  CCategoryTreeNode* GetAttrib2Root() const { return FindTopNodeByAttribute(2); }
  CCategoryTreeNode* GetAttrib4Root() const { return FindTopNodeByAttribute(4); }

  // ---- links and names (null for a null node)
  static std::string GetNodeName(const CCategoryTreeNode* node);
  static CCategoryTreeNode* GetFirstChild(const CCategoryTreeNode* node);
  static CCategoryTreeNode* GetNextSibling(const CCategoryTreeNode* node);
  static CCategoryTreeNode* GetPrevSibling(const CCategoryTreeNode* node);
  static CCategoryTreeNode* GetParent(const CCategoryTreeNode* node);
  // Whether the node is a category root (its parent is the tree's root).
  bool IsCategoryRoot(const CCategoryTreeNode* node) const;
  // False for a null node and for a category whose attribute bit 1 is set.
  static bool IsModifiable(const CCategoryTreeNode* node);

  // ---- changes of the catalog and the tree. Each answers whether it was done; a refused
  // change leaves the tree as it was.
  // Links an unattached node below the parent (the root for null); the catalog is untouched.
  void AppendNode(CCategoryTreeNode* parent, CCategoryTreeNode* node);
  // A new category below the parent, or a new category root for a null parent (its icon
  // kept); the new node or null.
  CCategoryTreeNode* CreateNode(CCategoryTreeNode* parent, const std::string& name, int iconId);
  // With `write` the catalog's row goes first (a category root with its whole tree); then
  // the node with its subtree.
  bool DeleteNode(CCategoryTreeNode* node, bool write);
  bool RenameNode(CCategoryTreeNode* node, const std::string& name);
  // Below the destination (a category root of its own for null); the node and its subtree
  // take the root ID the catalog gave. A destination inside the node's own subtree is
  // refused by the catalog.
  bool MoveNode(CCategoryTreeNode* destination, CCategoryTreeNode* node);
  // A copy of the node's subtree below the destination (a new category root for null);
  // `copy` receives the copy's node, found below the destination.
  bool CopyNode(CCategoryTreeNode* destination, CCategoryTreeNode* node, CCategoryTreeNode** copy);
  // Gives B every asset of A; both stay.
  bool MergeNodes(CCategoryTreeNode* a, CCategoryTreeNode* b);
  // Gives the node's category the items (shortcuts followed); stops when `quit` is set.
  bool AddItemsToCategory(CCategoryTreeNode* node, const CDirRefTable& items,
                          const QuitToken* quit = nullptr);
  bool RemoveItemsFromCategory(CCategoryTreeNode* node, const CDirRefTable& items);
  // The root ID of the node's category and of every category below it.
  static void SetRootIdRecursive(CCategoryTreeNode* node, std::int64_t rootId);

  // ---- root icons
  // With `write` the icon goes to the catalog's root row first; then into the map.
  void SetRootIcon(CCategoryTreeNode* node, int iconId, bool write);
  // The icon the catalog's root row of the node's root holds (0 when none).
  int GetRootIconFromCatalog(const CCategoryTreeNode* node) const;
  bool LookupRootIcon(const CCategoryTreeNode* node, int& iconId) const;
  bool LookupRootIconById(std::int64_t rootId, int& iconId) const;
  // Into the map only.
  void SetRootIconById(std::int64_t rootId, int iconId) { rootIcons_[rootId] = iconId; }

 private:
  bool Placement(CCategoryTreeNode*& destination, const CCategoryTreeNode* node,
                 std::int64_t& rootId, std::int64_t& parentId, int& iconId) const;

  std::unordered_map<std::int64_t, int> rootIcons_;  // root ID -> icon id
  DataManager* hub_;
  CCategoryManager* manager_;
};
