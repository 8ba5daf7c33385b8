/*
 * Keeps each row once in rows_ and links it by raw pointer into one bucket per column, so a lookup
 * by any column scans a single bucket. Public methods check the column and row width where needed
 * and take the lock; the Locked helpers rely on both. Every change must update rows_ and all
 * column indexes under the same exclusive lock.
 */
#include "foundation/containers/blob_hash_table.h"

#include <algorithm>
#include <mutex>

namespace foundation {

BlobHashTable::BlobHashTable(unsigned columns, unsigned buckets)
    : columns_(columns),
      buckets_(buckets == 0 ? 1 : buckets),
      indexes_(columns, std::vector<Bucket>(buckets_)) {}

BlobHashTable::~BlobHashTable() = default;

std::uint32_t BlobHashTable::Hash(const ByteBlob& key) {
  std::uint32_t h = 0;
  const BYTE* data = key.GetData();
  // Weighting by position tells reordered bytes apart: "ab" gives 97 + 2 * 98 = 293, "ba" gives 98
  // + 2 * 97 = 292. An empty key gives 0.
  for (unsigned i = 1; i <= key.GetSize(); ++i) h += i * std::uint32_t(data[i - 1]);
  return h;
}

// Buckets are appended to, so among rows with equal keys the one added first is found.
BlobHashTable::Row* BlobHashTable::FindLocked(unsigned column, const ByteBlob& key) const {
  for (Row* row : indexes_[column][Hash(key) % buckets_]) {
    if (row->SlotAt(column)->Equals(key)) return row;
  }
  return nullptr;
}

void BlobHashTable::InsertLocked(const ByteBlobArray& row) {
  auto copy = std::make_unique<Row>(row);
  for (unsigned c = 0; c < columns_; ++c) {
    indexes_[c][Hash(*copy->SlotAt(c)) % buckets_].push_back(copy.get());
  }
  rows_.push_back(std::move(copy));
}

// Finds the buckets by hashing the row's slots again, so the row must still hold the contents it
// was inserted with.
void BlobHashTable::UnlinkLocked(Row* row) {
  for (unsigned c = 0; c < columns_; ++c) {
    Bucket& bucket = indexes_[c][Hash(*row->SlotAt(c)) % buckets_];
    bucket.erase(std::find(bucket.begin(), bucket.end(), row));
  }
}

int BlobHashTable::AddRow(const ByteBlobArray& row) {
  if (row.GetCount() < columns_) return 0;
  std::unique_lock guard(lock_);
  InsertLocked(row);
  return 1;
}

int BlobHashTable::FindOrAdd(unsigned column, const ByteBlob& key, ByteBlobArray& out,
                             const ByteBlobArray& newRow, int& found) {
  found = 0;
  if (column >= columns_) return 0;
  // Exclusive from the start: lookup and insertion form one step, so two threads asking for the
  // same missing key cannot both add it.
  std::unique_lock guard(lock_);
  if (Row* row = FindLocked(column, key)) {
    found = 1;
    out = *row;
    return 1;
  }
  if (newRow.GetCount() < columns_) return 0;
  InsertLocked(newRow);
  return 1;
}

ByteBlobArray BlobHashTable::RemoveRow(unsigned column, const ByteBlob& key) {
  if (column >= columns_) return {};
  std::unique_lock guard(lock_);
  Row* row = FindLocked(column, key);
  if (!row) return {};
  // Unlinking comes before the move below, which empties the slots that the hashes are computed
  // from.
  UnlinkLocked(row);
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.get() == row; });
  ByteBlobArray taken = std::move(**it);
  rows_.erase(it);
  return taken;
}

ByteBlobArray BlobHashTable::GetRow(unsigned column, const ByteBlob& key) const {
  if (column >= columns_) return {};
  std::shared_lock guard(lock_);
  const Row* row = FindLocked(column, key);
  return row ? *row : ByteBlobArray();
}

unsigned BlobHashTable::GetCount() const {
  std::shared_lock guard(lock_);
  return unsigned(rows_.size());
}

std::vector<ByteBlobArray> BlobHashTable::Snapshot() const {
  std::shared_lock guard(lock_);
  std::vector<ByteBlobArray> copies;
  copies.reserve(rows_.size());
  for (const auto& row : rows_) copies.push_back(*row);
  return copies;
}

std::vector<ByteBlobArray> BlobHashTable::TakeAll() {
  std::unique_lock guard(lock_);
  std::vector<ByteBlobArray> taken;
  taken.reserve(rows_.size());
  for (auto& row : rows_) taken.push_back(std::move(*row));
  rows_.clear();
  // The buckets still point at the rows just destroyed, so they are emptied before the lock is
  // released.
  for (auto& index : indexes_) {
    for (auto& bucket : index) bucket.clear();
  }
  return taken;
}

}  // namespace foundation
