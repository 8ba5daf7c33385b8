/*
 * Searches the category nodes and carries edits from them to the catalog. An edit first turns the
 * nodes given into catalog IDs, then calls the category manager, and touches nodes, names or the
 * icon map only after the manager reports success. At this boundary a null parent or destination
 * and the tree's root node both mean the top level. Merging and adding or removing items change no
 * node at all; they only pass IDs on. Without a manager, each operation that needs the catalog
 * fails and leaves the tree alone.
 */
#include "model/category_tree.h"

#include <cstdio>
#include <vector>

#include "model/category_manager.h"
#include "model/data_manager.h"
#include "platform/text_case.h"

namespace {

// The cast is unchecked, so it holds only while each node linked into this tree is a
// CCategoryTreeNode.
CCategoryTreeNode* AsNode(CTree::Node* node) {
  return static_cast<CCategoryTreeNode*>(node);
}

CCategory* CategoryOf(const CCategoryTreeNode* node) {
  return CCategoryTreeNode::GetCategory(node);
}

}  // namespace

// A null root is replaced by a locked placeholder with root ID and category ID 0, so IsModifiable
// answers false for it. With neither manager nor hub, manager_ stays null and the tree can still
// be searched and linked in memory.
CCategoryTree::CCategoryTree(CCategoryTreeNode* root, DataManager* hub, CCategoryManager* manager)
    : CTree(root ? root
                 : new CCategoryTreeNode(
                       std::make_unique<CCategory>(kRootName, 0, 0, CCategory::kAttribLocked))),
      hub_(hub),
      manager_(manager ? manager : (hub ? hub->GetCategoryManager() : nullptr)) {}

// ---------------------------------------------------------------- finding

CCategoryTreeNode* CCategoryTree::FindNode(CCategoryTreeNode* start, std::int64_t categoryId,
                                           bool recursive) const {
  if (!start) return nullptr;
  // A recursive search for ID 0 that starts at the placeholder root finds the placeholder itself,
  // so 0 can't serve as a "not found" probe.
  const auto matches = [categoryId](const CCategoryTreeNode* node) {
    const CCategory* category = CategoryOf(node);
    return category && category->GetCategoryID() == categoryId;
  };
  if (!recursive) {
    for (CCategoryTreeNode* child = GetFirstChild(start); child; child = GetNextSibling(child))
      if (matches(child)) return child;
    return nullptr;
  }
  // Depth first in sibling order, without recursion: the start node, then each child's
  // subtree in turn.
  std::vector<CCategoryTreeNode*> pending{start};
  while (!pending.empty()) {
    CCategoryTreeNode* node = pending.back();
    pending.pop_back();
    if (matches(node)) return node;
    // Children are pushed last to first because the stack pops from the back. For a root with
    // children A (holding A1) and B, the visits run root, A, A1, B; pushing first to last would
    // visit B before A and could change which duplicate is returned.
    for (CCategoryTreeNode* child = AsNode(node->lastChild); child;
         child = AsNode(child->prevSibling))
      pending.push_back(child);
  }
  return nullptr;
}

CCategoryTreeNode* CCategoryTree::FindChildByName(CCategoryTreeNode* parent,
                                                  const std::string& name) const {
  for (CCategoryTreeNode* child = GetFirstChild(parent ? parent : GetRootNode()); child;
       child = GetNextSibling(child)) {
    const CCategory* category = CategoryOf(child);
    // Names differing only in case count as equal, so MakeUniqueName also treats "trip" as taken
    // when "Trip" exists.
    if (category && platform::EqualsNoCase(category->GetName(), name)) return child;
  }
  return nullptr;
}

// Tries names until no direct child of the parent has one. With "Trip" and "Trip (2)" present,
// "Trip" becomes "Trip (3)"; a given "Trip (2)" becomes "Trip (2) (2)", since an existing suffix
// isn't parsed. The catalog isn't asked, so the result is only as current as the tree.
void CCategoryTree::MakeUniqueName(CCategoryTreeNode* parent, std::string& name) const {
  std::string candidate = name;
  // The suffix always goes on the given name, never on an earlier candidate.
  for (int counter = 2; FindChildByName(parent, candidate); ++counter) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, " (%d)", counter);
    candidate = name + suffix;
  }
  name = std::move(candidate);
}

CCategoryTreeNode* CCategoryTree::FindTopNodeByAttribute(std::int32_t mask) const {
  for (CCategoryTreeNode* child = GetFirstChild(GetRootNode()); child;
       child = GetNextSibling(child)) {
    const CCategory* category = CategoryOf(child);
    // Comparing with the mask demands all its bits, while extra bits do no harm: attributes 3
    // satisfy mask 2, attributes 1 do not. A mask of 0 would match the first root that has a
    // category.
    if (category && (category->GetAttributes() & mask) == mask) return child;
  }
  return nullptr;
}

// ---------------------------------------------------------------- links and names

std::string CCategoryTree::GetNodeName(const CCategoryTreeNode* node) {
  const CCategory* category = CategoryOf(node);
  return category ? category->GetName() : std::string();
}

CCategoryTreeNode* CCategoryTree::GetFirstChild(const CCategoryTreeNode* node) {
  return node ? AsNode(node->firstChild) : nullptr;
}

CCategoryTreeNode* CCategoryTree::GetNextSibling(const CCategoryTreeNode* node) {
  return node ? AsNode(node->nextSibling) : nullptr;
}

CCategoryTreeNode* CCategoryTree::GetPrevSibling(const CCategoryTreeNode* node) {
  return node ? AsNode(node->prevSibling) : nullptr;
}

CCategoryTreeNode* CCategoryTree::GetParent(const CCategoryTreeNode* node) {
  return node ? AsNode(node->parent) : nullptr;
}

bool CCategoryTree::IsCategoryRoot(const CCategoryTreeNode* node) const {
  return node && node->parent == GetRoot();
}

bool CCategoryTree::IsModifiable(const CCategoryTreeNode* node) {
  const CCategory* category = CategoryOf(node);
  return category && !(category->GetAttributes() & CCategory::kAttribLocked);
}

// ---------------------------------------------------------------- changes

void CCategoryTree::AppendNode(CCategoryTreeNode* parent, CCategoryTreeNode* node) {
  AppendChild(parent ? parent : GetRootNode(), node);
}

CCategoryTreeNode* CCategoryTree::CreateNode(CCategoryTreeNode* parent, const std::string& name,
                                             int iconId) {
  // The manager makes a new category root only for a null parent, so the tree's own root must not
  // reach it as an ordinary parent.
  if (parent == GetRootNode()) parent = nullptr;
  std::unique_ptr<CCategoryTreeNode> made;
  if (!manager_ || !manager_->CreateCategory(parent, name, made, iconId) || !made) return nullptr;
  CCategoryTreeNode* node = made.release();
  // A new root's ID is known only from the category the manager returned. Its icon is stored
  // before the node is linked, so the node never stands in the tree without one.
  if (!parent) SetRootIconById(CategoryOf(node)->GetRootID(), iconId);
  AppendNode(parent, node);
  return node;
}

bool CCategoryTree::DeleteNode(CCategoryTreeNode* node, bool write) {
  const CCategory* category = CategoryOf(node);
  if (!category || node == GetRootNode()) return false;
  if (write) {
    if (!manager_) return false;
    // A category root is deleted through its root row's ID, any other node through its category
    // ID. The two kinds of ID are not interchangeable, so this choice has to be made while the
    // node still has its parent.
    const bool deleted = IsCategoryRoot(node)
                             ? manager_->DeleteCategoryRoot(category->GetRootID())
                             : manager_->DeleteCategory(category->GetCategoryID(), true);
    if (!deleted) return false;
  }
  // The node owns the category, so `category` must not be used after this call.
  CTree::DeleteNode(node);
  return true;
}

bool CCategoryTree::RenameNode(CCategoryTreeNode* node, const std::string& name) {
  CCategory* category = CategoryOf(node);
  if (!category || node == GetRootNode() || !manager_) return false;
  const bool root = IsCategoryRoot(node);
  // The last argument tells the manager which kind of ID it was given; the ID and the flag must
  // change together.
  if (!manager_->RenameCategory(root ? category->GetRootID() : category->GetCategoryID(), name,
                                root))
    return false;
  category->SetName(name);
  return true;
}

// Where a move or copy of `node` goes: the destination's root and category IDs (0 and 0
// for the top level, null or the root given), and the icon of the node's own root as the
// catalog holds it. False for no node, the root, or no manager.
bool CCategoryTree::Placement(CCategoryTreeNode*& destination, const CCategoryTreeNode* node,
                              std::int64_t& rootId, std::int64_t& parentId, int& iconId) const {
  const CCategory* category = CategoryOf(node);
  if (!category || node == GetRootNode() || !manager_) return false;
  // The destination is a reference so that the caller sees the null too: MoveNode later tests it
  // to decide whether a new root's icon must be kept.
  if (destination == GetRootNode()) destination = nullptr;
  const CCategory* target = CategoryOf(destination);
  rootId = target ? target->GetRootID() : 0;
  parentId = target ? target->GetCategoryID() : 0;
  iconId = manager_->GetRootIcon(category->GetRootID());
  return true;
}

// Moves the catalog row first, then the node. For the top level, rootId and parentId go in as 0
// and rootId comes back as the new root's ID, say 7; the icon is then stored under 7 and the whole
// moved subtree takes root ID 7. Below an existing category, the root already has its icon entry,
// so none is written.
bool CCategoryTree::MoveNode(CCategoryTreeNode* destination, CCategoryTreeNode* node) {
  std::int64_t rootId = 0, parentId = 0;
  int iconId = 0;
  if (!Placement(destination, node, rootId, parentId, iconId) ||
      !manager_->MoveCategory(CategoryOf(node)->GetCategoryID(), rootId, parentId, iconId))
    return false;
  if (!destination) SetRootIconById(rootId, iconId);
  CTree::MoveNode(destination ? destination : GetRootNode(), node);
  SetRootIdRecursive(node, rootId);
  return true;
}

bool CCategoryTree::CopyNode(CCategoryTreeNode* destination, CCategoryTreeNode* node,
                             CCategoryTreeNode** copy) {
  // Cleared before anything can fail, so the caller never reads a stale node after a refusal.
  if (copy) *copy = nullptr;
  std::int64_t rootId = 0, parentId = 0, newId = 0;
  int iconId = 0;
  // The copied subtree comes into this tree, the one the copy was asked of.
  if (!Placement(destination, node, rootId, parentId, iconId) ||
      !manager_->CopyCategory(CategoryOf(node)->GetCategoryID(), rootId, parentId, iconId, &newId,
                              this) ||
      newId == 0)
    return false;
  // The manager links the copied nodes itself, so the copy is looked up by its new ID rather than
  // returned. The search is recursive, and the result can be null even when the method answers
  // true.
  if (copy) *copy = FindNode(destination ? destination : GetRootNode(), newId, true);
  return true;
}

bool CCategoryTree::MergeNodes(CCategoryTreeNode* a, CCategoryTreeNode* b) {
  const CCategory* from = CategoryOf(a);
  const CCategory* into = CategoryOf(b);
  return from && into && manager_ &&
         manager_->MergeCategories(from->GetCategoryID(), into->GetCategoryID());
}

bool CCategoryTree::AddItemsToCategory(CCategoryTreeNode* node, const CDirRefTable& items,
                                       const QuitToken* quit) {
  const CCategory* category = CategoryOf(node);
  return category && manager_ &&
         manager_->AddItemsToCategory(category->GetCategoryID(), items, quit);
}

bool CCategoryTree::RemoveItemsFromCategory(CCategoryTreeNode* node, const CDirRefTable& items) {
  const CCategory* category = CategoryOf(node);
  return category && manager_ &&
         manager_->RemoveItemsFromCategory(category->GetCategoryID(), items);
}

// An explicit stack replaces recursion, so deep trees cost no call depth. Visiting order doesn't
// matter because each node gets the same ID.
void CCategoryTree::SetRootIdRecursive(CCategoryTreeNode* node, std::int64_t rootId) {
  if (!node) return;
  std::vector<CCategoryTreeNode*> pending{node};
  while (!pending.empty()) {
    CCategoryTreeNode* n = pending.back();
    pending.pop_back();
    if (CCategory* category = CategoryOf(n)) category->SetRootID(rootId);
    for (CCategoryTreeNode* child = GetFirstChild(n); child; child = GetNextSibling(child))
      pending.push_back(child);
  }
}

// ---------------------------------------------------------------- root icons

void CCategoryTree::SetRootIcon(CCategoryTreeNode* node, int iconId, bool write) {
  const CCategory* category = CategoryOf(node);
  if (!category) return;
  // A failed catalog write returns before the map changes, so the map keeps the previous icon.
  if (write && (!manager_ || !manager_->SetRootIcon(category->GetRootID(), iconId))) return;
  SetRootIconById(category->GetRootID(), iconId);
}

int CCategoryTree::GetRootIconFromCatalog(const CCategoryTreeNode* node) const {
  const CCategory* category = CategoryOf(node);
  return category && manager_ ? manager_->GetRootIcon(category->GetRootID()) : 0;
}

bool CCategoryTree::LookupRootIcon(const CCategoryTreeNode* node, int& iconId) const {
  const CCategory* category = CategoryOf(node);
  return category && LookupRootIconById(category->GetRootID(), iconId);
}

// On a miss `iconId` keeps the caller's value and the catalog isn't asked. The bool is what
// separates a stored icon 0 from no entry, which GetRootIconFromCatalog can't do.
bool CCategoryTree::LookupRootIconById(std::int64_t rootId, int& iconId) const {
  const auto it = rootIcons_.find(rootId);
  if (it == rootIcons_.end()) return false;
  iconId = it->second;
  return true;
}
