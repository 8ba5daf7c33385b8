#pragma once
// A doubly linked list of pointers. It never owns the values it holds.
namespace foundation {

class PtrList {
 public:
  struct Node {
    void* value;
    Node* prev;
    Node* next;
  };

  PtrList() = default;
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;
  ~PtrList() { RemoveAll(); }

  // New node at the tail (Append) or head (Prepend); 0 when no node could be allocated.
  int Append(void* value);
  int Prepend(void* value);
  // Unlink the first or last node and return its value (null for an empty list).
  void* PopHead();
  void* PopTail();
  // Unlink the first node holding `value`; 1 when found.
  int Remove(void* value);
  // Unlink and free `node`; 0 for null.
  int RemoveNode(Node* node);
  void RemoveAll();

  Node* GetHead() const { return head_; }
  Node* GetTail() const { return tail_; }
  int GetCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};

}  // namespace foundation
