/*
 * Stores a tree of items in a hash map, with parents and children linked by id instead of by
 * pointer. Add and Remove look nodes up with Find, edit the parent's child list and renumber the
 * siblings, then put the node into the map or take it out. Each node's index must match its place
 * in that list, because Remove erases by it.
 */
#include "editor/controls/pane_item_tree.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "editor/controls/collapsible_pane.h"

namespace editor {

namespace {

// Must stay in ascending order, as both the first-fit search and upper_bound rely on it.
constexpr std::array<std::size_t, 23> kPrimes{3,       7,       17,      37,       79,      163,
                                              331,     673,     1361,    2729,     5471,    10949,
                                              21911,   43853,   87719,   175447,   350899,  701819,
                                              1403641, 2807303, 5614657, 11229331, 22458671};

}  // namespace

std::size_t PaneItemTree::BucketCountFor(std::size_t size) {
  for (const std::size_t prime : kPrimes)
    if (prime >= size) return prime;
  return kPrimes.back();
}

PaneItemTree::PaneItemTree(std::size_t requestedBuckets)
    : buckets(BucketCountFor(requestedBuckets)) {
  auto root = std::make_unique<PaneNode>();
  root->id = nextId++;
  root->children.reserve(32);
  Insert(std::move(root));
}

// Defined here because the header only declares PaneItem, and destroying a unique_ptr needs the
// full type.
PaneItemTree::~PaneItemTree() = default;

std::size_t PaneItemTree::BucketOf(int key) const {
  // The sign is dropped after the remainder, so negative ids also get a valid bucket: -7 with 3
  // buckets gives 1.
  return std::size_t(std::abs(key % int(buckets.size())));
}

void PaneItemTree::Rebuild(std::size_t bucketCount) {
  std::vector<Bucket> old(bucketCount);
  // The new table must be in place before the loop, since BucketOf uses its size. Only the owning
  // pointers move, so PaneNode addresses stay valid.
  old.swap(buckets);
  for (Bucket& bucket : old)
    for (auto& entry : bucket)
      buckets[BucketOf(entry.first)].emplace_front(entry.first, std::move(entry.second));
}

void PaneItemTree::Insert(std::unique_ptr<PaneNode> node) {
  if (Find(node->id)) return;
  // With 2729 buckets the limit is 2456, so the 2458th node makes the map grow to 5471. At the
  // last prime it stops growing and the chains get longer.
  if (count > std::size_t(0.9 * double(buckets.size()))) {
    const auto next = std::upper_bound(kPrimes.begin(), kPrimes.end(), buckets.size());
    if (next != kPrimes.end()) Rebuild(*next);
  }
  const int key = node->id;
  buckets[BucketOf(key)].emplace_front(key, std::move(node));
  ++count;
}

std::unique_ptr<PaneNode> PaneItemTree::Extract(int key) {
  Bucket& bucket = buckets[BucketOf(key)];
  // A forward_list can erase only after a position, hence the trailing iterator.
  for (auto before = bucket.before_begin(), it = bucket.begin(); it != bucket.end();
       before = it++) {
    if (it->first != key) continue;
    std::unique_ptr<PaneNode> node = std::move(it->second);
    bucket.erase_after(before);
    --count;
    return node;
  }
  return nullptr;
}

PaneNode* PaneItemTree::Find(int id) const {
  for (const auto& entry : buckets[BucketOf(id)])
    if (entry.first == id) return entry.second.get();
  return nullptr;
}

PaneItem* PaneItemTree::ItemOf(int id) const {
  const PaneNode* node = Find(id);
  return node ? node->item.get() : nullptr;
}

int PaneItemTree::Add(int parentId, std::unique_ptr<PaneItem> item, int afterId) {
  PaneNode* parent = Find(parentId);
  if (!parent) return 0;
  auto node = std::make_unique<PaneNode>();
  node->id = nextId++;
  node->item = std::move(item);
  node->parent = parentId;
  node->children.reserve(32);
  std::vector<int>& siblings = parent->children;
  std::size_t at = siblings.size();
  if (afterId != 0) {
    const auto after = std::find(siblings.begin(), siblings.end(), afterId);
    if (after != siblings.end()) at = std::size_t(after - siblings.begin()) + 1;
  }
  siblings.insert(siblings.begin() + std::ptrdiff_t(at), node->id);
  // Inserting after 1001 in 1001, 1002, 1003 moves 1002 and 1003 to indexes 2 and 3. The new node
  // is not in the map yet, so its index is set directly.
  for (std::size_t i = at + 1; i < siblings.size(); ++i)
    if (PaneNode* moved = Find(siblings[i])) moved->index = int(i);
  node->index = int(at);
  const int id = node->id;
  Insert(std::move(node));
  return id;
}

bool PaneItemTree::Remove(int id) {
  PaneNode* node = Find(id);
  if (!node || id == kRootId) return false;
  while (!node->children.empty()) Remove(node->children.back());
  if (PaneNode* parent = Find(node->parent)) {
    std::vector<int>& siblings = parent->children;
    siblings.erase(siblings.begin() + node->index);
    for (std::size_t i = std::size_t(node->index); i < siblings.size(); ++i)
      if (PaneNode* moved = Find(siblings[i])) moved->index = int(i);
  }
  // The returned owner is dropped, which destroys the node and its item; node must not be used
  // after this.
  Extract(id);
  return true;
}

}  // namespace editor
