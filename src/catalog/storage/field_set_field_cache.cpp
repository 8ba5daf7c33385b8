/*
 * Keeps records findable by display name and by ID, with a list in order of addition, and beside
 * that a pointer array on the C heap that doubles when full. Adding fills the name index before
 * the ID index, and clearing the names still consults the ID index.
 */
#include "catalog/storage/field_set_field_cache.h"

#include <cstdlib>

namespace catalog {

bool FieldSetFieldCache::AddByName(const std::string& displayName, CDBFieldSetFieldRec* rec) {
  auto it = byName_.find(displayName);
  if (it != byName_.end() && it->second) return false;
  byName_[displayName] = rec;
  order_.push_back(rec);
  return true;
}

int FieldSetFieldCache::Add(const std::string& displayName, CDBFieldSetFieldRec* rec) {
  if (!rec || !AddByName(displayName, rec)) return 0;
  return byId_.Add(rec->id, rec) ? 1 : 0;
}

CDBFieldSetFieldRec* FieldSetFieldCache::FindByName(const std::string& displayName) const {
  auto it = byName_.find(displayName);
  return it == byName_.end() ? nullptr : it->second;
}

void FieldSetFieldCache::Clear() {
  if (ownsByName_) {
    // Records held by the ID index are skipped, as that index deletes them itself; only those
    // known by name alone are freed here.
    for (CDBFieldSetFieldRec* r : order_)
      if (!byId_.Lookup(r->id) || byId_.Lookup(r->id) != r) delete r;
  }
  order_.clear();
  byName_.clear();
}

void FieldSetFieldCache::Reset() {
  // Must come before RemoveAll: Clear may read r->id, which RemoveAll would already have freed.
  Clear();
  byId_.RemoveAll();
}

void GrowablePointerArray::Init() {
  count_ = 0;
  capacity_ = 16;
  block_ = static_cast<void**>(std::calloc(16, sizeof(void*)));
  if (!block_) capacity_ = 0;
}

void GrowablePointerArray::Free() {
  std::free(block_);
  block_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

bool GrowablePointerArray::Add(void* p) {
  if (count_ == capacity_) {
    const int grown = capacity_ ? capacity_ * 2 : 16;
    // A temporary takes the result, so block_ survives a failed realloc. If Init got no memory,
    // block_ is null and this allocates afresh.
    void** b = static_cast<void**>(std::realloc(block_, std::size_t(grown) * sizeof(void*)));
    if (!b) return false;
    block_ = b;
    capacity_ = grown;
  }
  block_[count_++] = p;
  return true;
}

}  // namespace catalog
