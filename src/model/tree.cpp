/*
 * Keeps the parent, child and sibling links of a tree consistent while nodes are appended, moved
 * and freed. A move is an unlink followed by an append, and descendants are freed one by one
 * through the virtual DestroyNode. Nothing here locks, so callers have to serialise their access.
 */
#include "model/tree.h"

#include <vector>

CTree::CTree(Node* root) : root_(root ? root : new Node) {}

CTree::~CTree() {
  DeleteChildren(root_);
  delete root_;
}

void CTree::AppendChild(Node* parent, Node* node) {
  if (!parent || !node) return;
  // Old links are overwritten, not repaired: a node still hanging elsewhere would stay reachable
  // from both places.
  node->parent = parent;
  node->prevSibling = parent->lastChild;
  node->nextSibling = nullptr;
  if (parent->lastChild)
    parent->lastChild->nextSibling = node;
  else
    parent->firstChild = node;
  parent->lastChild = node;
}

// Without recursion: folder trees can be deep enough to matter for the stack.
void CTree::DeleteChildren(Node* node) {
  if (!node) return;
  std::vector<Node*> pending;
  for (Node* c = node->firstChild; c; c = c->nextSibling) pending.push_back(c);
  node->firstChild = node->lastChild = nullptr;
  // Lists parents before their children. For children A and B, with C below B, it becomes B, C, A,
  // and the reverse walk frees A, C, B.
  std::vector<Node*> doomed;
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    doomed.push_back(n);
    for (Node* c = n->firstChild; c; c = c->nextSibling) pending.push_back(c);
  }
  // Children first, so a node is never freed while a node below it still points at it.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    Node* n = *it;
    n->parent = n->firstChild = n->lastChild = n->prevSibling = n->nextSibling = nullptr;
    DestroyNode(n);
  }
}

void CTree::Unlink(Node* node) {
  Node* parent = node->parent;
  // Without a previous sibling the node was the first child, so the parent's own pointer has to
  // move on.
  if (node->prevSibling)
    node->prevSibling->nextSibling = node->nextSibling;
  else if (parent)
    parent->firstChild = node->nextSibling;
  if (node->nextSibling)
    node->nextSibling->prevSibling = node->prevSibling;
  else if (parent)
    parent->lastChild = node->prevSibling;
  node->parent = node->prevSibling = node->nextSibling = nullptr;
}

bool CTree::IsInSubtree(const Node* ancestor, const Node* node) {
  for (const Node* n = node; n; n = n->parent)
    if (n == ancestor) return true;
  return false;
}

bool CTree::MoveNode(Node* newParent, Node* node) {
  if (!newParent || !node || node == root_ || IsInSubtree(node, newParent)) return false;
  Unlink(node);
  // The same parent is allowed: the node then becomes its last child.
  AppendChild(newParent, node);
  return true;
}

void CTree::DeleteNode(Node* node) {
  if (!node) return;
  DeleteChildren(node);
  if (node == root_) return;
  Unlink(node);
  DestroyNode(node);
}
