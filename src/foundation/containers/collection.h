#pragma once
// A collection of records keyed by their id (a 64-bit record id, or text for some users) that
// also keeps the order in which records were added and can be walked with a cursor.
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

namespace foundation {

template <class Key, class T>
class CollectionClassBase {
 public:
  explicit CollectionClassBase(bool ownsRecords) : ownsRecords_(ownsRecords) {}
  CollectionClassBase(const CollectionClassBase&) = delete;
  CollectionClassBase& operator=(const CollectionClassBase&) = delete;
  virtual ~CollectionClassBase() { RemoveAll(); }

  // Enters `record` under `id` unless a record with that id is present (then false).
  bool Add(const Key& id, T* record) {
    if (!record) return false;
    // Records mostly come in id order (lists read along a tag): the end is looked at first,
    // and the record goes in with one step through the tree.
    auto at = byId_.end();
    if (!byId_.empty() && !(std::prev(at)->first < id)) {
      at = byId_.lower_bound(id);
      if (at != byId_.end() && !(id < at->first)) return false;
    }
    byId_.emplace_hint(at, id, record);
    inOrder_.push_back(record);
    return true;
  }

  T* Lookup(const Key& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  // Walk in the order of addition.
  T* GetFirst() {
    cursor_ = 0;
    return inOrder_.empty() ? nullptr : inOrder_[0];
  }
  T* GetNext() {
    if (cursor_ < int(byId_.size())) ++cursor_;
    return cursor_ < int(byId_.size()) ? inOrder_[std::size_t(cursor_)] : nullptr;
  }

  int GetCount() const { return int(byId_.size()); }
  bool OwnsRecords() const { return ownsRecords_; }

  // Hands every record over in the order of addition (the caller owns them from now on,
  // whether or not the collection owned them) and empties both indexes.
  std::vector<T*> DetachAll() {
    std::vector<T*> records;
    records.swap(inOrder_);
    byId_.clear();
    return records;
  }

  // Deletes the records (in id order) when owning and empties both indexes. The cursor stays.
  void RemoveAll() {
    if (ownsRecords_) {
      for (auto& [id, record] : byId_) delete record;
    }
    byId_.clear();
    inOrder_.clear();
  }

 private:
  std::map<Key, T*> byId_;
  std::vector<T*> inOrder_;
  int cursor_ = 0;
  bool ownsRecords_;
};

// The owning collection keyed by 64-bit record id.
template <class T>
class CollectionClass : public CollectionClassBase<std::int64_t, T> {
 public:
  CollectionClass() : CollectionClassBase<std::int64_t, T>(true) {}
};

}  // namespace foundation
