#pragma once
// The FieldSetField table's in-memory index of its rows: by display name (with the order of
// addition) and by field-set-field ID. The ID collection owns the records.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class FieldSetFieldCache {
 public:
  FieldSetFieldCache() = default;
  FieldSetFieldCache(const FieldSetFieldCache&) = delete;
  FieldSetFieldCache& operator=(const FieldSetFieldCache&) = delete;
  ~FieldSetFieldCache() { Reset(); }

  // False when a record is present under the name already.
  bool AddByName(const std::string& displayName, CDBFieldSetFieldRec* rec);
  // 1 when the record entered both indexes, 0 when its name or its ID was taken. A record
  // whose name is new but whose ID is present stays in the name index only (the caller
  // keeps ownership of it then).
  int Add(const std::string& displayName, CDBFieldSetFieldRec* rec);
  CDBFieldSetFieldRec* FindByID(std::int64_t id) const { return byId_.Lookup(id); }
  CDBFieldSetFieldRec* FindByName(const std::string& displayName) const;
  const std::vector<CDBFieldSetFieldRec*>& InOrder() const { return order_; }

  void Clear();  // the name index and order (records deleted only when owning by name)
  void Reset();  // also the ID collection, deleting its records
  void SetOwnsRecords(bool owns) { ownsByName_ = owns; }

 private:
  std::map<std::string, CDBFieldSetFieldRec*> byName_;
  std::vector<CDBFieldSetFieldRec*> order_;
  bool ownsByName_ = false;
  foundation::CollectionClassBase<std::int64_t, CDBFieldSetFieldRec> byId_{true};
};

// A small growable array of pointers from the C heap: count, capacity 16 at start.
class GrowablePointerArray {
 public:
  GrowablePointerArray() { Init(); }
  GrowablePointerArray(const GrowablePointerArray&) = delete;
  GrowablePointerArray& operator=(const GrowablePointerArray&) = delete;
  ~GrowablePointerArray() { Free(); }

  void Init();
  void Free();
  void Reset() {
    Free();
    Init();
  }
  // False when the block could not grow (the array is unchanged).
  bool Add(void* p);
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  void* At(int i) const { return i >= 0 && i < count_ ? block_[i] : nullptr; }

 private:
  int count_ = 0;
  int capacity_ = 0;
  void** block_ = nullptr;
};

}  // namespace catalog
