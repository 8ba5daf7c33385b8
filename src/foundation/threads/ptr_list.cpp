/*
 * Links and unlinks heap nodes, with every removal going through RemoveNode so that both ends and
 * the count change together; nothing here locks, so callers that share a list must serialize
 * access.
 */
#include "foundation/threads/ptr_list.h"

#include <new>

namespace foundation {

int PtrList::Append(void* value) {
  Node* node = new (std::nothrow) Node{value, tail_, nullptr};
  if (!node) return 0;
  (tail_ ? tail_->next : head_) = node;
  tail_ = node;
  ++count_;
  return 1;
}

int PtrList::Prepend(void* value) {
  Node* node = new (std::nothrow) Node{value, nullptr, head_};
  if (!node) return 0;
  (head_ ? head_->prev : tail_) = node;
  head_ = node;
  ++count_;
  return 1;
}

// An end node has no neighbour on that side, so head_ or tail_ is rewritten instead; removing a
// sole node leaves both null. `node` must belong to this list.
int PtrList::RemoveNode(Node* node) {
  if (!node) return 0;
  (node->prev ? node->prev->next : head_) = node->next;
  (node->next ? node->next->prev : tail_) = node->prev;
  delete node;
  --count_;
  return 1;
}

void* PtrList::PopHead() {
  if (!head_) return nullptr;
  void* value = head_->value;
  RemoveNode(head_);
  return value;
}

void* PtrList::PopTail() {
  if (!tail_) return nullptr;
  void* value = tail_->value;
  RemoveNode(tail_);
  return value;
}

int PtrList::Remove(void* value) {
  for (Node* n = head_; n; n = n->next) {
    if (n->value == value) return RemoveNode(n);
  }
  return 0;
}

void PtrList::RemoveAll() {
  while (head_) RemoveNode(head_);
}

}  // namespace foundation
