#pragma once
// A rooted tree of owned nodes with first/last child and sibling links: the shape the item
// trees, the category tree and the metadata field tree share. A node owns its children;
// the tree owns the root. Deleting goes through DestroyNode, so a derived tree can forget a
// node (an index of live nodes, say) before it is freed.
#include <cstddef>

class CTree {
 public:
  class Node {
   public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    Node* parent = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* prevSibling = nullptr;
    Node* nextSibling = nullptr;
  };

  // Takes the root over; a null root gets an empty node of the base class.
  explicit CTree(Node* root);
  CTree(const CTree&) = delete;
  CTree& operator=(const CTree&) = delete;
  // Deletes every descendant of the root, then the root. A derived tree that overrides
  // DestroyNode deletes its nodes in its own destructor (DeleteChildren(GetRoot())), since
  // the override is gone by the time this one runs.
  virtual ~CTree();

  Node* GetRoot() const { return root_; }

  // Links an unlinked node as the parent's last child.
  void AppendChild(Node* parent, Node* node);
  // Deletes every descendant of the node; its first and last child are null afterwards.
  void DeleteChildren(Node* node);
  // Unlinks the node and appends it to the new parent. Refused (false) when the new parent
  // is the node itself or lies below it, which would cut the subtree off in a loop, and for
  // the root.
  bool MoveNode(Node* newParent, Node* node);
  // Deletes the node's children, unlinks it and deletes it. The root is never deleted: for
  // it only the children go.
  void DeleteNode(Node* node);

  // Whether `node` is `ancestor` or lies below it.
  static bool IsInSubtree(const Node* ancestor, const Node* node);

 protected:
  // Frees one node that is already unlinked from its parent and siblings.
  virtual void DestroyNode(Node* node) { delete node; }

 private:
  static void Unlink(Node* node);
  Node* root_;
};
