/*
 * Checks byte blobs, arrays of blobs, and the table that indexes such arrays by the content of
 * their columns. A blob is both the stored value and the key: a row is filled slot by slot, handed
 * to the table and fetched again through one column's blob. The larger table case is one long
 * sequence, where later expectations rely on the rows left by earlier steps.
 */
#include "foundation/containers/byte_blob.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/containers/blob_hash_table.h"

namespace {

using foundation::BlobHashTable;
using foundation::ByteBlob;
using foundation::ByteBlobArray;
using foundation::WorkerRecord;

TEST(ByteBlob, TextBlobsCountTextAndKeepTerminator) {
  // The cast selects the text constructor, which takes a null pointer as empty text.
  ByteBlob null(static_cast<const char*>(nullptr));
  EXPECT_EQ(null.GetSize(), 0u);
  EXPECT_EQ(null.Text(), "");
  ByteBlob hello("hello");
  EXPECT_EQ(hello.GetSize(), 5u);
  EXPECT_EQ(hello.GetData()[5], 0);
  ByteBlob joined = hello.Concat(" world");
  EXPECT_EQ(joined.Text(), "hello world");
  EXPECT_STREQ(reinterpret_cast<const char*>(joined.GetData()), "hello world");
}

TEST(ByteBlob, EqualityNeedsSameSizeAndBytes) {
  const unsigned char ab[] = {1, 2}, ac[] = {1, 3};
  EXPECT_TRUE(ByteBlob(ab, 2).Equals(ByteBlob(ab, 2)));
  EXPECT_FALSE(ByteBlob(ab, 2).Equals(ByteBlob(ac, 2)));
  EXPECT_FALSE(ByteBlob(ab, 2).Equals(ByteBlob(ab, 1)));
  EXPECT_TRUE(ByteBlob().Equals(ByteBlob(ab, 0)));
  ByteBlob copy;
  copy = ByteBlob(ab, 2);
  copy.Resize(4);
  EXPECT_EQ(copy.GetSize(), 4u);
  EXPECT_EQ(copy.GetData()[0], 0);  // resizing gives new zeroed bytes
}

TEST(ByteBlobArray, SlotsAreCopiedInAndOut) {
  ByteBlobArray row(2);
  EXPECT_EQ(row.SetAt(2, ByteBlob("x")), 0);
  EXPECT_EQ(row.SetAt(1, ByteBlob("x")), 1);
  EXPECT_EQ(row.GetAt(1).Text(), "x");
  EXPECT_EQ(row.GetAt(7).GetSize(), 0u);
  ByteBlobArray copy(row);
  row.SetAt(1, ByteBlob("y"));
  EXPECT_EQ(copy.GetAt(1).Text(), "x");
  WorkerRecord w(1234);
  EXPECT_EQ(w.GetWorkerId(), 1234u);
  EXPECT_EQ(WorkerRecord().GetWorkerId(), 0u);
}

TEST(BlobHashTable, HashWeighsBytesByPosition) {
  const unsigned char one[] = {1, 0, 0, 0}, two[] = {0, 1, 0, 0};
  // The first byte counts once and the second twice; read as a little-endian integer, the second
  // blob would give 256 instead of 2.
  EXPECT_EQ(BlobHashTable::Hash(ByteBlob(one, 4)), 1u);
  EXPECT_EQ(BlobHashTable::Hash(ByteBlob(two, 4)), 2u);
}

ByteBlobArray Row(const char* a, const char* b) {
  ByteBlobArray r(2);
  r.SetAt(0, ByteBlob(a));
  r.SetAt(1, ByteBlob(b));
  return r;
}

TEST(BlobHashTable, FindsRowsByAnyColumnAndRemovesFromEveryIndex) {
  BlobHashTable t(2, 3);  // few buckets so chains are shared
  ASSERT_EQ(t.AddRow(Row("k1", "v1")), 1);
  ASSERT_EQ(t.AddRow(Row("k2", "v2")), 1);
  EXPECT_EQ(t.GetRow(1, ByteBlob("v2")).GetAt(0).Text(), "k2");
  ByteBlobArray out;
  int found = -1;
  // The return value tells success and the last argument whether the key was already there. Since
  // k1 exists, its stored row comes out and the offered one is dropped.
  EXPECT_EQ(t.FindOrAdd(0, ByteBlob("k1"), out, Row("k1", "other"), found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(out.GetAt(1).Text(), "v1");
  EXPECT_EQ(t.GetCount(), 2u);
  // Column 2 is out of range in a table of two columns, so the call fails and adds nothing.
  EXPECT_EQ(t.FindOrAdd(2, ByteBlob("k1"), out, Row("k1", "x"), found), 0);
  EXPECT_TRUE(t.RemoveRow(0, ByteBlob("absent")).IsEmpty());
  EXPECT_EQ(t.GetCount(), 2u);
  EXPECT_EQ(t.RemoveRow(0, ByteBlob("k1")).GetAt(1).Text(), "v1");
  EXPECT_TRUE(t.GetRow(1, ByteBlob("v1")).IsEmpty());
  EXPECT_EQ(t.FindOrAdd(0, ByteBlob("k3"), out, Row("k3", "v3"), found), 1);
  EXPECT_EQ(found, 0);
  auto rows = t.Snapshot();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].GetAt(0).Text(), "k2");
  EXPECT_EQ(rows[1].GetAt(0).Text(), "k3");
  EXPECT_EQ(t.TakeAll().size(), 2u);
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_TRUE(t.GetRow(0, ByteBlob("k2")).IsEmpty());
}

TEST(BlobHashTable, ReadersAndWritersOnManyThreads) {
  BlobHashTable t(4, 4999);
  std::vector<std::thread> threads;
  // The three id ranges do not overlap, so no other thread can remove the row that a thread has
  // just added and looks up.
  for (DWORD base : {1000u, 2000u, 3000u}) {
    threads.emplace_back([&t, base] {
      for (DWORD id = base; id < base + 200; ++id) {
        t.AddRow(WorkerRecord(id));
        EXPECT_EQ(WorkerRecord().GetWorkerId(), 0u);
        EXPECT_FALSE(t.GetRow(0, ByteBlob::FromU32(id)).IsEmpty());
        if (id % 2) t.RemoveRow(0, ByteBlob::FromU32(id));
      }
    });
  }
  for (auto& th : threads) th.join();
  // Three threads add 200 rows each and take out the 100 with odd ids: 600 - 300 = 300.
  EXPECT_EQ(t.GetCount(), 300u);
}

}  // namespace
