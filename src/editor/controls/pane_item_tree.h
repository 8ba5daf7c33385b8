#pragma once
// PaneItemTree: the collapsible pane's items by id. A chained hash map from id to node whose
// bucket count is a prime of a fixed table, grown to the next prime when an insertion finds
// the map more than nine tenths full; each node keeps its item, its parent, its index among
// its parent's children and the table of its own children's ids. Ids are given out from 1000
// (the root, which holds no item) upward and never reused.
#include <cstddef>
#include <forward_list>
#include <memory>
#include <utility>
#include <vector>

namespace editor {

class PaneItem;

struct PaneNode {
  int id = 0;
  std::unique_ptr<PaneItem> item;  // null for the root
  int parent = 0;                  // 0 for the root
  int index = 0;                   // among the parent's children
  std::vector<int> children;
};

class PaneItemTree {
 public:
  static constexpr int kRootId = 1000;
  // The bucket count the pane asks for.
  static constexpr std::size_t kPaneBuckets = 2729;

  explicit PaneItemTree(std::size_t requestedBuckets = kPaneBuckets);
  ~PaneItemTree();
  PaneItemTree(const PaneItemTree&) = delete;
  PaneItemTree& operator=(const PaneItemTree&) = delete;

  // The first prime of the table that is at least `size` (the largest for anything above).
  static std::size_t BucketCountFor(std::size_t size);

  // Adds an item under `parentId`, after its child `afterId` (at the end when 0 or not a
  // child of it); answers the new id, 0 when the parent is unknown.
  int Add(int parentId, std::unique_ptr<PaneItem> item, int afterId = 0);
  // Removes the node and, first, its descendants (last child first); the siblings after it
  // move up. Answers false for an unknown id or the root.
  bool Remove(int id);
  PaneNode* Find(int id) const;
  PaneItem* ItemOf(int id) const;

  std::size_t Size() const { return count; }
  std::size_t BucketCount() const { return buckets.size(); }

 private:
  using Bucket = std::forward_list<std::pair<int, std::unique_ptr<PaneNode>>>;
  std::size_t BucketOf(int key) const;
  // Inserts a node unless its key is present; the map grows first when full.
  void Insert(std::unique_ptr<PaneNode> node);
  std::unique_ptr<PaneNode> Extract(int key);
  void Rebuild(std::size_t bucketCount);

  std::vector<Bucket> buckets;
  std::size_t count = 0;
  int nextId = kRootId;
};

}  // namespace editor
