#pragma once
// A table of rows (ByteBlobArray, one blob per column) indexed by every column through
// hashing. Many threads may read at once; writers exclude readers and each other. The table
// keeps copies of what it is given and hands out copies, so callers use rows without a lock.
#include <cstdint>
#include <list>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "foundation/containers/byte_blob.h"

namespace foundation {

class BlobHashTable {
 public:
  BlobHashTable(unsigned columns, unsigned buckets);
  BlobHashTable(const BlobHashTable&) = delete;
  BlobHashTable& operator=(const BlobHashTable&) = delete;
  ~BlobHashTable();

  // Bucket hash: sum over i = 1..size of i * byte[i-1] (32-bit unsigned), then mod buckets.
  static std::uint32_t Hash(const ByteBlob& key);

  // Stores a copy of the row; 1, or 0 when the row has fewer slots than the table has columns.
  int AddRow(const ByteBlobArray& row);
  // When a row's slot `column` equals `key`, copies it to `out` (found = 1); otherwise adds
  // `newRow` (found = 0). 0 for a bad column.
  int FindOrAdd(unsigned column, const ByteBlob& key, ByteBlobArray& out,
                const ByteBlobArray& newRow, int& found);
  // Takes out the first matching row and returns it; an empty array when none matches.
  ByteBlobArray RemoveRow(unsigned column, const ByteBlob& key);
  ByteBlobArray GetRow(unsigned column, const ByteBlob& key) const;
  unsigned GetCount() const;
  // Copies of every row in insertion order.
  std::vector<ByteBlobArray> Snapshot() const;
  // Removes every row and returns them in insertion order.
  std::vector<ByteBlobArray> TakeAll();

  unsigned GetColumns() const { return columns_; }
  unsigned GetBuckets() const { return buckets_; }

 private:
  using Row = ByteBlobArray;
  using Bucket = std::vector<Row*>;

  Row* FindLocked(unsigned column, const ByteBlob& key) const;
  void InsertLocked(const ByteBlobArray& row);
  void UnlinkLocked(Row* row);

  unsigned columns_;
  unsigned buckets_;
  std::vector<std::vector<Bucket>> indexes_;  // [column][bucket]
  std::list<std::unique_ptr<Row>> rows_;      // insertion order; owns the rows
  mutable std::shared_mutex lock_;
};

}  // namespace foundation
