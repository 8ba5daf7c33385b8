#pragma once
// A chained hash map from a 32-bit integer key to a pointer-sized value, and the bucket
// function of the string-keyed tables of the item model.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace foundation {

// Bucket counts: 3, then each the smallest prime above twice the one before (23 in all).
inline constexpr std::uint32_t kHashPrimes[23] = {
    3,      7,      17,      37,      79,      163,      331,     673,
    1361,   2729,   5471,    10949,   21911,   43853,    87719,   175447,
    350899, 701819, 1403641, 2807303, 5614657, 11229331, 22458671};

// h = h * 256 + c * 33 over the text's bytes taken as signed, wrapping in 32 bits; then h mod n.
std::uint32_t HashString(const char* text, std::uint32_t bucketCount);

template <class V = void*>
class IntHashMap {
 public:
  // Starts with the first bucket count of the sequence not below `requestedSize`.
  explicit IntHashMap(int requestedSize = 0) {
    while (sizeStep_ + 1 < int(std::size(kHashPrimes)) &&
           kHashPrimes[sizeStep_] < std::uint32_t(requestedSize < 0 ? 0 : requestedSize)) {
      ++sizeStep_;
    }
    buckets_.resize(kHashPrimes[sizeStep_]);
  }

  int GetCount() const { return count_; }
  int GetBucketCount() const { return int(buckets_.size()); }
  static int BucketOf(int key, int bucketCount) { return std::abs(key % bucketCount); }

  // The address of the key's value, or null (found = false).
  V* Find(int key, bool& found) {
    found = false;
    if (count_ == 0) return nullptr;
    for (Node* n = buckets_[BucketOf(key, GetBucketCount())].get(); n; n = n->next.get()) {
      if (n->key == key) {
        found = true;
        return &n->value;
      }
    }
    return nullptr;
  }

  // Refused (false) for a key that is present. Grows past 90% load to the next bucket count.
  bool Insert(int key, V value) {
    bool found = false;
    Find(key, found);
    if (found) return false;
    PushFront(buckets_, key, std::move(value));
    ++count_;
    if (count_ * 10 > GetBucketCount() * 9 && sizeStep_ + 1 < int(std::size(kHashPrimes))) Rehash();
    return true;
  }

  // Removing while iterating is not supported (the walk may then skip pairs).
  bool Remove(int key) {
    auto* link = &buckets_[BucketOf(key, GetBucketCount())];
    while (*link) {
      if ((*link)->key == key) {
        if (link->get() == iterNode_) iterNode_ = nullptr;
        *link = std::move((*link)->next);
        --count_;
        return true;
      }
      link = &(*link)->next;
    }
    return false;
  }

  void RemoveAll() {
    for (auto& b : buckets_) b.reset();
    count_ = 0;
  }

  // Iteration over every pair, bucket by bucket; false at the end.
  bool GetFirst(int& key, V& value) {
    iterBucket_ = 0;
    iterNode_ = nullptr;
    return GetNext(key, value);
  }
  bool GetNext(int& key, V& value) {
    iterNode_ = iterNode_ ? iterNode_->next.get() : nullptr;
    while (!iterNode_ && iterBucket_ < buckets_.size()) iterNode_ = buckets_[iterBucket_++].get();
    if (!iterNode_) return false;
    key = iterNode_->key;
    value = iterNode_->value;
    return true;
  }

 private:
  struct Node {
    int key;
    V value;
    std::unique_ptr<Node> next;
  };
  using Buckets = std::vector<std::unique_ptr<Node>>;

  static void PushFront(Buckets& buckets, int key, V value) {
    auto& head = buckets[BucketOf(key, int(buckets.size()))];
    head = std::unique_ptr<Node>(new Node{key, std::move(value), std::move(head)});
  }

  void Rehash() {
    ++sizeStep_;
    Buckets grown(kHashPrimes[sizeStep_]);
    for (auto& head : buckets_) {
      while (head) {
        std::unique_ptr<Node> node = std::move(head);
        head = std::move(node->next);
        auto& target = grown[BucketOf(node->key, int(grown.size()))];
        node->next = std::move(target);
        target = std::move(node);
      }
    }
    buckets_ = std::move(grown);
    iterNode_ = nullptr;
    iterBucket_ = buckets_.size();
  }

  Buckets buckets_;
  int count_ = 0;
  int sizeStep_ = 0;
  std::size_t iterBucket_ = 0;
  Node* iterNode_ = nullptr;
};

}  // namespace foundation
